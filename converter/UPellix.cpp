// The converter manager's start-up and settings file, its client with the connection
// events, the log page with the status bar counters, and the range checks of the
// numbers typed into its fields.

#include "converter/UPellix.h"

#include "comm/ModbusHelpers.h"
#include "converter/IntelHex.h"
#include "converter/UInfo.h"

#if PELLIX_HAVE_SERIAL
#include "comm/serial/SerialModbusClient.h"
#endif

#include <algorithm>
#include <cstdio>

namespace pellix {

using platform::Control;

namespace {
// This value is used when the stored or typed keep-days is not a whole number of at least 1.
constexpr int DefaultKeepDays = 7;

// A whole number of at least 1, or the default keep-days.
int KeepDays(const std::string& text) {
    // For example, "30" gives 30, while "0", "-2", "abc" and "" all give 7.
    auto v = platform::TryStrToInt(text);
    return v && *v >= 1 ? *v : DefaultKeepDays;
}
} // namespace

// ---- start-up, settings ---------------------------------------------------------------

void TMainForm::FormCreate() {
    setCaption("Vexo Manager v" + platform::FloatToStrF(ProgramVersion, 2));
    // The folder of the settings, the firmware file and the logs: the program folder,
    // or the user's own one for an installed program (platform/core/Paths.h).
    ExeFolder = platform::programWriteFolder();

    platform::IniFile ini(platform::joinPath(ExeFolder, IniFileName));
    bool serial = ini.ReadBool("Connection", "Mode", false);
    // Setting one box of the pair from code clears its partner.
    SerialdxfCheckBox.setChecked(serial);
    EthernetdxfCheckBox.setChecked(!serial);
    IPumIPEdit.setOctets(ini.ReadInteger("Connection", "IP1", 0), ini.ReadInteger("Connection", "IP2", 0),
                         ini.ReadInteger("Connection", "IP3", 0), ini.ReadInteger("Connection", "IP4", 0));
    int port = ini.ReadInteger("Connection", "COM Port", 0);
    // An index that names none of the four ports falls back to COM1.
    COMPortColumnComboBox.setItemIndex(port >= 0 && port < 4 ? port : 0);
    // The unit address field always starts at 255, the same as the download engine's default Unit.
    AddressAdvEdit.setText("255");
    LogLevel = ini.ReadInteger("Log File", "Level", 1);
    // A keep-days value that is not a whole number of at least 1 would make the client
    // delete every older log file at the next new day: keep a week instead.
    LogAdvEdit.setText(std::to_string(KeepDays(ini.ReadString("Log File", "Exists", "7"))));
    LogdxfCheckBox.setChecked(ini.ReadBool("Log File", "Enabled", false));
    HexFileName = ini.ReadString("Files", "HexFileName", "");
    CodedxfLabel.setCaption(platform::extractFileName(HexFileName));

    // This shows the hex file's status lines, program CRC label and progress maximum, and frees
    // the image at once. It runs before any client exists because a load sends no request.
    FDownload->CheckHexFile(HexFilePath(ExeFolder, HexFileName));

    // CreateClient also passes the new client and its mode to the download engine.
    CreateClient(serial);
    // This record holds no reply handler and the window's own exception and time-out log handlers.
    // The engine puts it back through SetWindowFunctions when a download ends.
    Functions = FunctionsStr{nullptr,
                             [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
                                 ModbusExceptionReply(s, u, p, l);
                             },
                             [this](TModbusClient* s) { ModbusTimeout(s); }};
    RequestTimeout = 3000;
    // The engine's request time-out is kept equal to the window's.
    FDownload->RequestTimeout = RequestTimeout;
    // When the period field is not a number, the period is 2.
    ReadTimerPeriod = platform::StrToIntDef(PeriodAdvEdit.Text(), 2);
}

void TMainForm::FormShow() {
    // Only an info dialog that has not been shown and is not waiting to be freed is shown modally,
    // so a later FormShow never shows it again or touches one that was freed.
    for (platform::Form* f : app().forms()) {
        if (auto* info = dynamic_cast<TInfo*>(f); info && !info->Shown() && !info->releasePending()) {
            info->ShowModal();
            break;
        }
    }
}

void TMainForm::FormClose(platform::CloseAction&) {
    // When FormCreate has not set ExeFolder, the settings go to the program's write folder.
    platform::IniFile ini(platform::joinPath(ExeFolder.empty() ? platform::programWriteFolder() : ExeFolder, IniFileName));
    // One write of the whole file: a failure leaves the old file as it was.
    ini.beginUpdate();
    ini.WriteBool("Connection", "Mode", SerialdxfCheckBox.Checked());
    for (int i = 0; i < 4; ++i) ini.WriteInteger("Connection", "IP" + std::to_string(i + 1), IPumIPEdit.Octet(i));
    ini.WriteInteger("Connection", "COM Port", COMPortColumnComboBox.ItemIndex());
    ini.WriteInteger("Log File", "Level", LogLevel);
    ini.WriteString("Log File", "Exists", LogAdvEdit.Text());
    ini.WriteBool("Log File", "Enabled", LogdxfCheckBox.Checked());
    ini.WriteString("Files", "HexFileName", HexFileName);
    // When the address field is not a number, the Unit ID is stored as 255.
    ini.WriteInteger("Connection", "Unit ID", platform::StrToIntDef(AddressAdvEdit.Text(), 255));
    // When endUpdate fails the old file is left as it was, so the operator is warned with the
    // reason.
    if (!ini.endUpdate()) app().MessageBox("The settings could not be saved: " + ini.lastError(), "Warning",
                                           platform::MB_OK | platform::MB_ICONWARNING);
}

// ---- client ---------------------------------------------------------------------------

void TMainForm::CreateClient(bool serial) {
    // The old client, with all its handlers, is destroyed before the new one is made. Without
    // serial support a serial mode leaves FClient null.
    FClient.reset();
    if (serial) {
#if PELLIX_HAVE_SERIAL
        auto c = std::make_unique<TSerialModbusClient>(loop(), CommVersion::Current);
        c->SetOnConnect([this](TCommPort* s, int e) { SerialClientConnect(s, e); });
        c->SetOnDisconnect([this](TCommPort* s) { SerialClientDisconnect(s); });
        FClient = std::move(c);
#endif
    } else {
        auto c = std::make_unique<TTCPModbusClient>(loop(), CommVersion::Current);
        c->OnConnect = [this](void* s, comm::ClientSocket* sock) { TCPClientConnect(s, sock); };
        c->OnDisconnect = [this](void* s, comm::ClientSocket* sock) { TCPClientDisconnect(s, sock); };
        c->OnClose = [this](void* s) { TCPClientClose(s); };
        // The server address is set from the IP field here, but the port is set only by Connect.
        c->SetServerAddress(IPumIPEdit.Address());
        c->OnEvent = [this](void* s, const std::string& m) { TCPClientEvent(s, m); };
        FClient = std::move(c);
    }
    // The logging and counter handlers are common to both client kinds, so they are attached only
    // when a client exists.
    if (FClient) {
        FClient->OnSend = [this](TModbusClient* s, const std::uint8_t* d, std::uint16_t n) { ClientSend(s, d, n); };
        FClient->OnReceiv = [this](TModbusClient* s, const std::uint8_t* d, std::uint16_t n) { ClientReceive(s, d, n); };
        FClient->OnError = [this](TModbusClient* s, const std::string& m) { ClientError(s, m); };
        FClient->OnRequest = [this](TModbusClient* s, std::uint32_t c) { ClientRequest(s, c); };
        FClient->OnResponse = [this](TModbusClient* s, std::uint32_t c) { ClientResponse(s, c); };
        FClient->OnException = [this](TModbusClient* s, std::uint32_t c) { ClientException(s, c); };
        ApplyLogSettings();
    }
    // The engine is given every new client, including a null one, so it never keeps the destroyed
    // one. Ethernet is the opposite of serial.
    FDownload->SetClient(FClient.get(), !serial);
    SetModeControls();
}

void TMainForm::ApplyLogSettings() {
    if (!FClient) return;
    FClient->SetLogFileLevel(LogLevel);
    FClient->SetLogFileExistTime(KeepDays(LogAdvEdit.Text()));
    FClient->SetLogFileEnabled(LogdxfCheckBox.Checked());
    // The daily log files go beside the program, not into whatever folder is current.
    FClient->SetLogFilePath(ExeFolder);
}

void TMainForm::SetModeControls() {
    bool serial = SerialdxfCheckBox.Checked();
    IPumIPEdit.setEnabled(!serial);
    COMPortColumnComboBox.setEnabled(serial);
    AddressAdvEdit.setEnabled(serial);
}

// Setting one box clears its partner. Only the click that leaves a box checked re-creates the
// client, so each mode change builds exactly one client.
void TMainForm::SerialdxfCheckBoxClick() {
    if (SerialdxfCheckBox.Checked()) CreateClient(true);
}

void TMainForm::EthernetdxfCheckBoxClick() {
    if (EthernetdxfCheckBox.Checked()) CreateClient(false);
}

void TMainForm::IPumIPEditExit() {
    if (!EthernetdxfCheckBox.Checked()) return;
    // A new address reaches only a TCP client in Ethernet mode, and it takes effect at the next
    // Open.
    if (auto* tcp = dynamic_cast<TTCPModbusClient*>(FClient.get())) tcp->SetServerAddress(IPumIPEdit.Address());
}

void TMainForm::IPumIPEditKeyPress(char& key) {
    // Enter (13) applies the address the same way leaving the field does.
    if (key == 13) IPumIPEditExit();
}

void TMainForm::ConnectVrButtonClick() {
    if (!FClient) return;
    // The caption decides the action: "Connect" means closed. The download engine's OpenLink
    // relies on this to reopen the link after its Ethernet pause.
    if (ConnectVrButton.Caption() == "Connect") {
        if (SerialdxfCheckBox.Checked()) {
#if PELLIX_HAVE_SERIAL
            if (auto* serial = dynamic_cast<TSerialModbusClient*>(FClient.get()))
                serial->SetCommNumber(COMPortColumnComboBox.ItemIndex() + 1);
#endif
        } else if (auto* tcp = dynamic_cast<TTCPModbusClient*>(FClient.get())) {
            tcp->SetServerAddress(IPumIPEdit.Address());
            // 502 is the standard Modbus TCP port.
            tcp->SetServerPort(502);
        }
        FClient->ClearCounters();
        // Before the open, panels 1 to 3 keep only their label text.
        for (int panel = 1; panel <= 3; ++panel) SetCounterPanel(panel, nullptr);
        FClient->Open();
#if PELLIX_HAVE_SERIAL
        // On Linux COMn is a device of our own choosing: when it cannot be opened, say
        // which device and why, in the log and in a box (the window stays as it was).
        if (auto* serial = dynamic_cast<TSerialModbusClient*>(FClient.get()); serial && !serial->IsActive()) {
            const std::string message = SerialOpenFailureMessage(serial->GetCommNumber(), serial->LastOpenDevice(),
                                                                 serial->LastOpenError());
            LogLine(message);
            app().MessageBox(message, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        }
#endif
    } else {
        // The link is closed first, and then the engine ends any download or flash-CRC read it was
        // running.
        FClient->Close();
        // Ends a running download or flash-CRC read ("Download Stopped!"); progress 0.
        FDownload->OperatorDisconnect();
        DownloaddxfProgressBar.setPosition(0);
    }
}

// ---- connection events ----------------------------------------------------------------

void TMainForm::TCPClientConnect(void*, comm::ClientSocket* socket) {
    LogLine("TCPModbusClientSocket OnConnect Event");
    // With no socket both endpoints are empty. The remote fields then fall back to the socket's
    // configured address and port when the live endpoint gives none.
    const auto local = socket ? socket->localEndpoint() : comm::ClientSocket::Endpoint{};
    const auto remote = socket ? socket->remoteEndpoint() : comm::ClientSocket::Endpoint{};
    bool connected = socket && socket->connected();
    LogMemo.addLine(std::string("   Connected = ") + (connected ? "1" : "0"));
    LogMemo.addLine("   LocalAddress = " + local.Address);
    LogMemo.addLine("   LocalPort = " + std::to_string(local.Port));
    LogMemo.addLine("   RemoteAddress = " + (remote.Address.empty() && socket ? socket->address() : remote.Address));
    LogMemo.addLine("   RemotePort = " + std::to_string(remote.Port != 0 || !socket ? remote.Port : socket->port()));
    SetConnectedState();
    // Identification follows each connect. Its version reply calls DeviceIdentified, which resumes
    // a download after the Ethernet pause.
    IdentifyDevice();
}

void TMainForm::SerialClientConnect(void*, int) {
    LogLine("SerialModbusClient OnConnect Event");
    SetConnectedState();
    IdentifyDevice();
}

void TMainForm::TCPClientDisconnect(void*, comm::ClientSocket*) {
    LogLine("TCPModbusClientSocket OnDisconnect Event");
    SetDisconnectedState();
}

void TMainForm::TCPClientClose(void*) {
    LogLine("TCPModbusClient OnClose Event");
    SetClosedState();
}

void TMainForm::SerialClientDisconnect(void*) {
    LogLine("SerialModbusClient OnDisconnect Event");
    SetDisconnectedState();
    // A serial client has no separate close event, so its disconnection also sets the closed
    // state.
    SetClosedState();
}

void TMainForm::TCPClientEvent(void*, const std::string& message) { LogLine(message); }

void TMainForm::SetConnectedState() {
    ConnectionVrUserLed.setActive(true);
    // The mode and connection fields stay locked while connected, and only Disconnect stays
    // available. Download and Get Flash CRC are not enabled here.
    SerialdxfCheckBox.setEnabled(false);
    EthernetdxfCheckBox.setEnabled(false);
    IPumIPEdit.setEnabled(false);
    COMPortColumnComboBox.setEnabled(false);
    AddressAdvEdit.setEnabled(false);
    ConnectVrButton.setCaption("Disconnect");
    ConnectVrButton.setEnabled(true);
    TINIReadVrDemoButton.setEnabled(true);
    TINIWriteVrDemoButton.setEnabled(true);
    SetStaticConfigVrDemoButton.setEnabled(true);
}

void TMainForm::SetDisconnectedState() {
    ConnectionVrUserLed.setActive(false);
    TINIReadVrDemoButton.setEnabled(false);
    TINIWriteVrDemoButton.setEnabled(false);
    SetStaticConfigVrDemoButton.setEnabled(false);
    RemoveTitleSuffix();
    // Download and Get Flash CRC are disabled on every disconnection, including the download's own
    // Ethernet pause.
    DownloadVrDemoButton.setEnabled(false);
    GetCrcVrDemoButton.setEnabled(false);
    ReadVrDemoButton.setEnabled(false);
    ConnectVrButton.setCaption("Connect");
}

void TMainForm::SetClosedState() {
    ConnectVrButton.setCaption("Connect");
    // During the Ethernet pause of a download the link is closed on purpose; the
    // download opens it again, so the operator may not change the connection meanwhile.
    bool running = FDownload && FDownload->Running();
    // While a download runs, its pause reopens the link itself. Connect and the mode fields
    // therefore stay disabled. Otherwise they return according to the chosen mode.
    SerialdxfCheckBox.setEnabled(!running);
    EthernetdxfCheckBox.setEnabled(!running);
    bool serial = SerialdxfCheckBox.Checked();
    IPumIPEdit.setEnabled(!running && !serial);
    COMPortColumnComboBox.setEnabled(!running && serial);
    AddressAdvEdit.setEnabled(!running && serial);
    ConnectVrButton.setEnabled(!running);
}

void TMainForm::SetDownloadRunning(bool running) {
    // The file choice is locked for the whole download.
    CodeButton.setEnabled(!running);
    bool closed = ConnectVrButton.Caption() == "Connect";
    // With the link closed this mirrors SetClosedState. With the link open the mode fields are
    // already disabled, and only Disconnect is kept enabled.
    if (closed) {
        ConnectVrButton.setEnabled(!running);
        SerialdxfCheckBox.setEnabled(!running);
        EthernetdxfCheckBox.setEnabled(!running);
        bool serial = SerialdxfCheckBox.Checked();
        IPumIPEdit.setEnabled(!running && !serial);
        COMPortColumnComboBox.setEnabled(!running && serial);
        AddressAdvEdit.setEnabled(!running && serial);
    } else {
        ConnectVrButton.setEnabled(true);
    }
}

// ---- log memo and status bar ----------------------------------------------------------

void TMainForm::LogLine(const std::string& text) { LogMemo.addLine(CurrentDateTimeStr() + text); }

void TMainForm::ClientSend(TModbusClient*, const std::uint8_t* data, std::uint16_t length) {
    LogLine("S: " + BytesToHexStr(data, length));
}

void TMainForm::ClientReceive(TModbusClient*, const std::uint8_t* data, std::uint16_t length) {
    LogLine("R: " + BytesToHexStr(data, length));
}

void TMainForm::ClientError(TModbusClient*, const std::string& message) { LogLine(message); }

// The panel keeps its text up to the colon plus one more character and appends the count:
// "Requests: 12" with "13" becomes "Requests: 13". With a null count only the label remains. The
// min keeps all the text when the colon is its last character.
void TMainForm::SetCounterPanel(int panel, const std::string* count) {
    std::string text = MainStatusBar.PanelText(panel);
    auto colon = text.find(':');
    if (colon != std::string::npos) text = text.substr(0, std::min(text.size(), colon + 2));
    if (count) text += *count;
    MainStatusBar.setPanelText(panel, text);
}

void TMainForm::ClientRequest(TModbusClient*, std::uint32_t count) {
    std::string c = std::to_string(count);
    // Panels 1, 2 and 3 count requests, responses and exceptions, in that order.
    SetCounterPanel(1, &c);
}

void TMainForm::ClientResponse(TModbusClient*, std::uint32_t count) {
    std::string c = std::to_string(count);
    SetCounterPanel(2, &c);
}

void TMainForm::ClientException(TModbusClient*, std::uint32_t count) {
    std::string c = std::to_string(count);
    SetCounterPanel(3, &c);
}

void TMainForm::ModbusExceptionReply(TModbusClient*, std::uint8_t unit, const std::uint8_t*, std::uint16_t) {
    LogLine("Exception: UnitID=" + std::to_string(unit));
}

void TMainForm::ModbusTimeout(TModbusClient*) { LogLine("Timeout"); }

// The suffix is removed before a new one is added, so suffixes replace each other instead of
// piling up.
std::string TMainForm::BaseCaption() const { return pellix::RemoveTitleSuffix(Caption()); }

void TMainForm::RemoveTitleSuffix() { setCaption(BaseCaption()); }

void TMainForm::AppendTitleSuffix(const std::string& name) { setCaption(BaseCaption() + " [" + name + "]"); }

void TMainForm::AppendStatus(const std::string& text) {
    // On an empty memo the text becomes the first line; otherwise it is joined to the last line,
    // so "Reading HEX File..." becomes "Reading HEX File...OK!".
    if (StatusMemo.LineCount() == 0)
        StatusMemo.addLine(text);
    else
        StatusMemo.replaceLastLine(StatusMemo.Lines().back() + text);
}

// ---- range checks ---------------------------------------------------------------------

void TMainForm::RangeError(Control& field) {
    app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    // Focus goes back to the field so the operator corrects it straight away.
    field.SetFocus();
}

void TMainForm::LogAdvEditKeyPress(Control& sender, char& key) {
    if (key != 13) return;
    // Enter in one of these four fields runs that field's exit check; Enter from any other sender
    // does nothing.
    if (&sender == &AddressAdvEdit) AddressAdvEditExit();
    else if (&sender == &MinAddressAdvEdit) MinAddressAdvEditExit();
    else if (&sender == &MaxAddressAdvEdit) MaxAddressAdvEditExit();
    else if (&sender == &LogAdvEdit) LogAdvEditExit();
}

void TMainForm::AddressAdvEditExit() {
    int v = platform::StrToInt(AddressAdvEdit.Text());
    // Valid unit addresses are 1 to 255.
    if (v < 1 || v > 255) RangeError(AddressAdvEdit);
}

void TMainForm::LogAdvEditExit() {
    int v = platform::StrToInt(LogAdvEdit.Text());
    // A value below 1 is refused, and the client keeps its previous keep-days.
    if (v < 1) {
        RangeError(LogAdvEdit);
        return;
    }
    if (FClient) FClient->SetLogFileExistTime(v);
}

void TMainForm::LogdxfCheckBoxClick() {
    if (FClient) FClient->SetLogFileEnabled(LogdxfCheckBox.Checked());
}

void TMainForm::MinAddressAdvEditExit() {
    int v = platform::StrToInt(MinAddressAdvEdit.Text());
    // Valid values here are 1 to 253, and the same range applies to the maximum address.
    if (v < 1 || v > 253) RangeError(MinAddressAdvEdit);
}

void TMainForm::MaxAddressAdvEditExit() {
    int v = platform::StrToInt(MaxAddressAdvEdit.Text());
    if (v < 1 || v > 253) RangeError(MaxAddressAdvEdit);
}

void TMainForm::PeriodAdvEditExit() {
    int v = platform::StrToInt(PeriodAdvEdit.Text());
    // The period is accepted from 1 to 99 seconds; for example, 5 becomes a 5000 ms interval.
    if (v < 1 || v > 99) {
        RangeError(PeriodAdvEdit);
        return;
    }
    ReadTimerPeriod = v;
    // Only an enabled timer with a nonzero interval is changed at once. Otherwise the new period
    // is only stored in ReadTimerPeriod.
    if (ReadTimer.Enabled() && ReadTimer.Interval() > 0)
        ReadTimer.setInterval(static_cast<unsigned>(ReadTimerPeriod) * 1000u);
}

} // namespace pellix
