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
constexpr std::uint8_t Unit = ConverterUnit;
// The log page would otherwise grow without limit over a long session (every frame is
// two lines); the oldest lines go first.
constexpr int LogMemoMaxLines = 50000;
constexpr int DefaultKeepDays = 7;

// A whole number of at least 1, or the default keep-days.
int KeepDays(const std::string& text) {
    auto v = platform::TryStrToInt(text);
    return v && *v >= 1 ? *v : DefaultKeepDays;
}
} // namespace

TMainForm::TMainForm(platform::Application& app) : Form(app) {
    setClientSize(641, 396);
    setBorderStyle(platform::BorderStyle::Single);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize);
    setPosition(platform::FormPosition::ScreenCenter);

    // Connection
    ConnectionVrUserLed.setActive(false);
    SerialdxfCheckBox.setGroupIndex(1);
    SerialdxfCheckBox.setAllowAllUp(false);
    EthernetdxfCheckBox.setGroupIndex(1);
    EthernetdxfCheckBox.setAllowAllUp(false);
    SerialdxfCheckBox.setChecked(true);
    IPumIPEdit.setWidth(130);
    AddressAdvEdit.setMaxLength(3);
    AddressAdvEdit.setVisible(false);
    LogAdvEdit.setMaxLength(3);
    LogGroupBox.setVisible(false);

    // Label margins of the labelled edits.
    StaticPrefixAdvEdit.setLabelMargin(10);
    CurrentPrefixAdvEdit.setLabelMargin(18);
    PeriodAdvEdit.setLabelMargin(10);
    for (platform::Edit* e : {&DeviceIDAdvEdit, &DeviceNameAdvEdit, &CompilationAdvEdit}) e->setLabelMargin(8);
    for (platform::Edit* e : {&SocketTimeoutAdvEdit, &TCPTimeoutAdvEdit, &MinAddressAdvEdit, &MaxAddressAdvEdit,
                              &HardwareVersionAdvEdit, &SerialNumberAdvEdit, &MacAddressAdvEdit,
                              &CurrentMacAddressAdvEdit, &AddressAdvEdit})
        e->setLabelMargin(6);
    for (platform::IPEdit* e : {&StaticIPumIPEdit, &StaticSubnetumIPEdit, &StaticGateumIPEdit, &CurrentIPumIPEdit,
                                &CurrentSubnetumIPEdit, &CurrentGateumIPEdit}) {
        e->setOctets(1, 1, 1, 1);
        e->setOctets(0, 0, 0, 0);
    }
    IPumIPEdit.setOctets(0, 0, 0, 0);

    // Configuration page
    for (platform::Edit* e : {&HardwareVersionAdvEdit, &SerialNumberAdvEdit, &StaticPrefixAdvEdit,
                              &TCPTimeoutAdvEdit, &MinAddressAdvEdit, &MaxAddressAdvEdit})
        e->setMaxLength(5);
    StaticPrefixAdvEdit.setSigned(true);
    TCPTimeoutAdvEdit.setSigned(true);
    SocketTimeoutAdvEdit.setMaxLength(5);
    MacAddressAdvEdit.setMaxLength(12);
    CurrentMacAddressAdvEdit.setMaxLength(12);   // as wide as the static one
    CurrentPrefixAdvEdit.setReadOnly(true);
    CurrentMacAddressAdvEdit.setReadOnly(true);
    for (platform::IPEdit* e : {&CurrentIPumIPEdit, &CurrentSubnetumIPEdit, &CurrentGateumIPEdit})
        e->setReadOnly(true);
    TINIReadVrDemoButton.setEnabled(false);
    TINIWriteVrDemoButton.setEnabled(false);
    SetStaticConfigVrDemoButton.setEnabled(false);

    // Info page
    for (platform::CheckBox* c : {&Reset1dxfCheckBox, &Reset2dxfCheckBox, &Reset3dxfCheckBox, &Reset4dxfCheckBox,
                                  &Reset5dxfCheckBox, &Reset6dxfCheckBox})
        c->setEnabled(false);   // they show the board's reset causes; a click changes nothing
    for (platform::Edit* e : {&DeviceIDAdvEdit, &DeviceNameAdvEdit, &CompilationAdvEdit}) {
        e->setReadOnly(true);
        e->setWidth(140);   // a 20-character name or "Mmm dd yyyy hh:mm:ss"
    }
    ReadVrDemoButton.setEnabled(false);

    // Download page
    StatusMemo.setReadOnly(true);
    StatusMemo.setWidth(300);
    DownloaddxfProgressBar.setMin(0);
    DownloaddxfProgressBar.setMax(131072);
    DownloaddxfProgressBar.setPosition(0);
    DownloaddxfProgressBar.setShowPercentage(true);
    DownloadVrDemoButton.setEnabled(false);
    GetCrcVrDemoButton.setEnabled(false);
    StopVrDemoButton.setEnabled(false);
    // A long file name is shortened in the middle rather than widening the window.
    CodedxfLabel.setAutoSize(false);
    CodedxfLabel.setWidth(190);
    FileOpenDialog.setTitle("Load Program File");
    FileOpenDialog.setFilter("HEX files(*.hex)|*.hex");
    FileOpenDialog.setFileName("*.hex");
    FileOpenDialog.setDefaultExt("bin");
    LogDirOpenDialog.setTitle("Select Log File Directory");

    // Log page
    LogMemo.setReadOnly(true);
    LogMemo.setMaxLines(LogMemoMaxLines);

    // Board Data and Debug pages: never shown.
    PeriodAdvEdit.setText("2");
    PeriodAdvEdit.setMaxLength(2);
    for (int i = 1; i <= 6; ++i) make<platform::Label>(AnalogGrid, "AIN" + std::to_string(i)).setName("AIN" + std::to_string(i) + "Label");
    for (int i = 1; i <= 8; ++i) make<platform::Led>(DigitalGrid).setCaption("DIN" + std::to_string(i));
    for (int n = 0; n < 20; ++n) {
        make<platform::Label>(DebugGrid, '#' + std::to_string(n + 1));
        DVDStaticText[n] = &make<platform::Label>(DebugGrid, "0");
        DVDStaticText[n]->setName("DV" + std::to_string(n + 1) + "DStaticText");
        DVHStaticText[n] = &make<platform::Label>(DebugGrid, "0x0000");
        DVHStaticText[n]->setName("DV" + std::to_string(n + 1) + "HStaticText");
    }
    BoardDataTabSheet.setTabVisible(false);
    BoardDataTabSheet.setEnabled(false);
    DebugTabSheet.setTabVisible(false);
    DebugTabSheet.setEnabled(false);
    PageControl1.setActivePageIndex(0);

    MainStatusBar.setPanels({{" SW Version:", 310}, {" Requests: ", 110}, {" Responses: ", 110}, {" Exceptions: ", 110}});

    ReadTimer.setEnabled(false);
    SocketTimer.setEnabled(false);
    ReadTimer.setOnTimer(platform::guard([this] { ReadTimerTimer(); }));
    SocketTimer.setOnTimer(platform::guard([this] { SocketTimerTimer(); }));

    // Handlers
    SerialdxfCheckBox.OnClick = [this] { SerialdxfCheckBoxClick(); };
    EthernetdxfCheckBox.OnClick = [this] { EthernetdxfCheckBoxClick(); };
    IPumIPEdit.OnExit = [this] { IPumIPEditExit(); };
    IPumIPEdit.OnKeyPress = [this](char& key) { IPumIPEditKeyPress(key); };
    COMPortColumnComboBox.OnChange = [this] { COMPortColumnComboBoxChange(); };
    ConnectVrButton.OnClick = [this] { ConnectVrButtonClick(); };
    for (platform::Edit* e : {&AddressAdvEdit, &MinAddressAdvEdit, &MaxAddressAdvEdit, &LogAdvEdit})
        e->OnKeyPress = [this](Control& sender, char& key) { LogAdvEditKeyPress(sender, key); };
    AddressAdvEdit.OnExit = [this] { AddressAdvEditExit(); };
    LogAdvEdit.OnExit = [this] { LogAdvEditExit(); };
    LogdxfCheckBox.OnClick = [this] { LogdxfCheckBoxClick(); };
    TINIReadVrDemoButton.OnClick = [this] { TINIReadVrDemoButtonClick(); };
    TINIWriteVrDemoButton.OnClick = [this] { TINIWriteVrDemoButtonClick(); };
    SetStaticConfigVrDemoButton.OnClick = [this] { SetStaticConfigVrDemoButtonClick(); };
    MinAddressAdvEdit.OnExit = [this] { MinAddressAdvEditExit(); };
    MaxAddressAdvEdit.OnExit = [this] { MaxAddressAdvEditExit(); };
    SocketdxfCheckBox.OnClick = [this] { SocketdxfCheckBoxClick(); };
    ReadVrDemoButton.OnClick = [this] { ReadVrDemoButtonClick(); };
    ReaddxfCheckBox.OnClick = [this] { ReaddxfCheckBoxClick(); };
    PeriodAdvEdit.OnExit = [this] { PeriodAdvEditExit(); };
    PeriodAdvEdit.OnKeyPress = [this](char& key) {
        if (key == 13) PeriodAdvEditExit();
    };
    PageControl1.OnChange = [this] { PageControl1Change(); };
    CodeButton.OnClick = [this] { CodeButtonClick(); };
    DownloadVrDemoButton.OnClick = [this] { DownloadVrDemoButtonClick(); };
    StopVrDemoButton.OnClick = [this] { StopVrDemoButtonClick(); };
    GetCrcVrDemoButton.OnClick = [this] { GetCrcVrDemoButtonClick(); };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](Control&, platform::CloseAction& action) { FormClose(action); };

    // The firmware download engine works the Download page through these hooks.
    TFirmwareDownloadHooks h;
    h.Status = {[this](const std::string& s) { StatusMemo.addLine(s); },
                [this](const std::string& s) { AppendStatus(s); }};
    h.SetProgressPosition = [this](int p) { DownloaddxfProgressBar.setPosition(p); };
    h.SetProgressMax = [this](int m) { DownloaddxfProgressBar.setMax(m); };
    h.StopwatchReset = [this] { DownloaddxfTimer.reset(); };
    h.StopwatchStart = [this] { DownloaddxfTimer.start(); };
    h.StopwatchStop = [this] { DownloaddxfTimer.stop(); };
    h.SetButtons = [this](bool stop, bool download) {
        StopVrDemoButton.setEnabled(stop);
        // A download that ends after the board dropped the link leaves them as a
        // Disconnect does: disabled until the next identification.
        download = download && LinkUp();
        DownloadVrDemoButton.setEnabled(download);
        GetCrcVrDemoButton.setEnabled(download);
    };
    h.SetDownloadRunning = [this](bool running) { SetDownloadRunning(running); };
    h.ShowProgramCrc = [this](const std::string& s) { ProgramCrcdxfLabel.setCaption(s); };
    h.ShowIntFlashCrc = [this](const std::string& s) { FirstFlashCrcdxfLabel.setCaption(s); };
    h.ShowExtFlashCrc = [this](const std::string& s) { SecondFlashCrcdxfLabel.setCaption(s); };
    h.SetWindowFunctions = [this](const FunctionsStr& f) { Functions = f; };
    h.ModbusExceptionReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ModbusExceptionReply(s, u, p, l);
    };
    h.ModbusTimeout = [this](TModbusClient* s) { ModbusTimeout(s); };
    h.CloseLink = [this] {
        if (FClient) FClient->Close();
    };
    h.OpenLink = [this] { ConnectVrButtonClick(); };
    FDownload = std::make_unique<TFirmwareDownload>(loop(), std::move(h));
    FDownload->Unit = Unit;
    FDownload->RequestTimeout = RequestTimeout;

    created();
}

TMainForm::~TMainForm() {
    // The client first: its destructor closes the link without raising events, so no
    // handler of this window runs while the controls go.
    FClient.reset();
    FDownload.reset();
}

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
    AddressAdvEdit.setText("255");
    LogLevel = ini.ReadInteger("Log File", "Level", 1);
    // A keep-days value that is not a whole number of at least 1 would make the client
    // delete every older log file at the next new day: keep a week instead.
    LogAdvEdit.setText(std::to_string(KeepDays(ini.ReadString("Log File", "Exists", "7"))));
    LogdxfCheckBox.setChecked(ini.ReadBool("Log File", "Enabled", false));
    HexFileName = ini.ReadString("Files", "HexFileName", "");
    CodedxfLabel.setCaption(platform::extractFileName(HexFileName));

    FDownload->CheckHexFile(HexFilePath(ExeFolder, HexFileName));

    CreateClient(serial);
    Functions = FunctionsStr{nullptr,
                             [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
                                 ModbusExceptionReply(s, u, p, l);
                             },
                             [this](TModbusClient* s) { ModbusTimeout(s); }};
    RequestTimeout = 3000;
    FDownload->RequestTimeout = RequestTimeout;
    ReadTimerPeriod = platform::StrToIntDef(PeriodAdvEdit.Text(), 2);
}

void TMainForm::FormShow() {
    for (platform::Form* f : app().forms()) {
        if (auto* info = dynamic_cast<TInfo*>(f); info && !info->Shown() && !info->releasePending()) {
            info->ShowModal();
            break;
        }
    }
}

void TMainForm::FormClose(platform::CloseAction&) {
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
    ini.WriteInteger("Connection", "Unit ID", platform::StrToIntDef(AddressAdvEdit.Text(), 255));
    if (!ini.endUpdate()) app().MessageBox("The settings could not be saved: " + ini.lastError(), "Warning",
                                           platform::MB_OK | platform::MB_ICONWARNING);
}

// ---- client ---------------------------------------------------------------------------

void TMainForm::CreateClient(bool serial) {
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
        c->SetServerAddress(IPumIPEdit.Address());
        c->OnEvent = [this](void* s, const std::string& m) { TCPClientEvent(s, m); };
        FClient = std::move(c);
    }
    if (FClient) {
        FClient->OnSend = [this](TModbusClient* s, const std::uint8_t* d, std::uint16_t n) { ClientSend(s, d, n); };
        FClient->OnReceiv = [this](TModbusClient* s, const std::uint8_t* d, std::uint16_t n) { ClientReceive(s, d, n); };
        FClient->OnError = [this](TModbusClient* s, const std::string& m) { ClientError(s, m); };
        FClient->OnRequest = [this](TModbusClient* s, std::uint32_t c) { ClientRequest(s, c); };
        FClient->OnResponse = [this](TModbusClient* s, std::uint32_t c) { ClientResponse(s, c); };
        FClient->OnException = [this](TModbusClient* s, std::uint32_t c) { ClientException(s, c); };
        ApplyLogSettings();
    }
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

void TMainForm::SerialdxfCheckBoxClick() {
    if (SerialdxfCheckBox.Checked()) CreateClient(true);
}

void TMainForm::EthernetdxfCheckBoxClick() {
    if (EthernetdxfCheckBox.Checked()) CreateClient(false);
}

void TMainForm::IPumIPEditExit() {
    if (!EthernetdxfCheckBox.Checked()) return;
    if (auto* tcp = dynamic_cast<TTCPModbusClient*>(FClient.get())) tcp->SetServerAddress(IPumIPEdit.Address());
}

void TMainForm::IPumIPEditKeyPress(char& key) {
    if (key == 13) IPumIPEditExit();
}

void TMainForm::ConnectVrButtonClick() {
    if (!FClient) return;
    if (ConnectVrButton.Caption() == "Connect") {
        if (SerialdxfCheckBox.Checked()) {
#if PELLIX_HAVE_SERIAL
            if (auto* serial = dynamic_cast<TSerialModbusClient*>(FClient.get()))
                serial->SetCommNumber(COMPortColumnComboBox.ItemIndex() + 1);
#endif
        } else if (auto* tcp = dynamic_cast<TTCPModbusClient*>(FClient.get())) {
            tcp->SetServerAddress(IPumIPEdit.Address());
            tcp->SetServerPort(502);
        }
        FClient->ClearCounters();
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
        FClient->Close();
        // Ends a running download or flash-CRC read ("Download Stopped!"); progress 0.
        FDownload->OperatorDisconnect();
        DownloaddxfProgressBar.setPosition(0);
    }
}

// ---- connection events ----------------------------------------------------------------

void TMainForm::TCPClientConnect(void*, comm::ClientSocket* socket) {
    LogLine("TCPModbusClientSocket OnConnect Event");
    const auto local = socket ? socket->localEndpoint() : comm::ClientSocket::Endpoint{};
    const auto remote = socket ? socket->remoteEndpoint() : comm::ClientSocket::Endpoint{};
    bool connected = socket && socket->connected();
    LogMemo.addLine(std::string("   Connected = ") + (connected ? "1" : "0"));
    LogMemo.addLine("   LocalAddress = " + local.Address);
    LogMemo.addLine("   LocalPort = " + std::to_string(local.Port));
    LogMemo.addLine("   RemoteAddress = " + (remote.Address.empty() && socket ? socket->address() : remote.Address));
    LogMemo.addLine("   RemotePort = " + std::to_string(remote.Port != 0 || !socket ? remote.Port : socket->port()));
    SetConnectedState();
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
    SetClosedState();
}

void TMainForm::TCPClientEvent(void*, const std::string& message) { LogLine(message); }

void TMainForm::SetConnectedState() {
    ConnectionVrUserLed.setActive(true);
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
    SerialdxfCheckBox.setEnabled(!running);
    EthernetdxfCheckBox.setEnabled(!running);
    bool serial = SerialdxfCheckBox.Checked();
    IPumIPEdit.setEnabled(!running && !serial);
    COMPortColumnComboBox.setEnabled(!running && serial);
    AddressAdvEdit.setEnabled(!running && serial);
    ConnectVrButton.setEnabled(!running);
}

void TMainForm::SetDownloadRunning(bool running) {
    CodeButton.setEnabled(!running);
    bool closed = ConnectVrButton.Caption() == "Connect";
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

void TMainForm::SetCounterPanel(int panel, const std::string* count) {
    std::string text = MainStatusBar.PanelText(panel);
    auto colon = text.find(':');
    if (colon != std::string::npos) text = text.substr(0, std::min(text.size(), colon + 2));
    if (count) text += *count;
    MainStatusBar.setPanelText(panel, text);
}

void TMainForm::ClientRequest(TModbusClient*, std::uint32_t count) {
    std::string c = std::to_string(count);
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

std::string TMainForm::BaseCaption() const { return pellix::RemoveTitleSuffix(Caption()); }

void TMainForm::RemoveTitleSuffix() { setCaption(BaseCaption()); }

void TMainForm::AppendTitleSuffix(const std::string& name) { setCaption(BaseCaption() + " [" + name + "]"); }

void TMainForm::AppendStatus(const std::string& text) {
    if (StatusMemo.LineCount() == 0)
        StatusMemo.addLine(text);
    else
        StatusMemo.replaceLastLine(StatusMemo.Lines().back() + text);
}

// ---- range checks ---------------------------------------------------------------------

void TMainForm::RangeError(Control& field) {
    app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    field.SetFocus();
}

void TMainForm::LogAdvEditKeyPress(Control& sender, char& key) {
    if (key != 13) return;
    if (&sender == &AddressAdvEdit) AddressAdvEditExit();
    else if (&sender == &MinAddressAdvEdit) MinAddressAdvEditExit();
    else if (&sender == &MaxAddressAdvEdit) MaxAddressAdvEditExit();
    else if (&sender == &LogAdvEdit) LogAdvEditExit();
}

void TMainForm::AddressAdvEditExit() {
    int v = platform::StrToInt(AddressAdvEdit.Text());
    if (v < 1 || v > 255) RangeError(AddressAdvEdit);
}

void TMainForm::LogAdvEditExit() {
    int v = platform::StrToInt(LogAdvEdit.Text());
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
    if (v < 1 || v > 253) RangeError(MinAddressAdvEdit);
}

void TMainForm::MaxAddressAdvEditExit() {
    int v = platform::StrToInt(MaxAddressAdvEdit.Text());
    if (v < 1 || v > 253) RangeError(MaxAddressAdvEdit);
}

void TMainForm::PeriodAdvEditExit() {
    int v = platform::StrToInt(PeriodAdvEdit.Text());
    if (v < 1 || v > 99) {
        RangeError(PeriodAdvEdit);
        return;
    }
    ReadTimerPeriod = v;
    if (ReadTimer.Enabled() && ReadTimer.Interval() > 0)
        ReadTimer.setInterval(static_cast<unsigned>(ReadTimerPeriod) * 1000u);
}

// ---- identification -------------------------------------------------------------------

void TMainForm::IdentifyDevice() {
    if (!FClient) return;
    DeviceName.clear();
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowDeviceName(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::DeviceName, reg::DeviceNameCount, RequestTimeout, &Functions);
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowSoftwareVersion(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::SwVersion, 1, RequestTimeout, &Functions);
}

void TMainForm::ShowDeviceName(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    DeviceName = r.text(0, reg::DeviceNameCount);
    AppendTitleSuffix(DeviceName);
    // While a download runs its own buttons stay as the download sets them.
    if (!FDownload->Busy()) {
        DownloadVrDemoButton.setEnabled(true);
        GetCrcVrDemoButton.setEnabled(true);
    }
    ReadVrDemoButton.setEnabled(true);
}

void TMainForm::ShowSoftwareVersion(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    if (!r.has(1)) return;
    SwVersion = static_cast<std::int16_t>(r.word(0));
    MainStatusBar.setPanelText(0, SwVersionPanelText(r.word(0)));
    // After the Ethernet pause of a download this resumes it with the internal CRC check.
    FDownload->DeviceIdentified();
    bool vexo = IsVexo();
    MacAddressAdvEdit.setVisible(vexo);
    CurrentMacAddressAdvEdit.setVisible(vexo);
    MinAddressAdvEdit.setVisible(vexo);
    MaxAddressAdvEdit.setVisible(vexo);
    InfodxfGroupBox.setVisible(vexo);
    DownloadTabSheet.setTabVisible(vexo);
    StaticPrefixAdvEdit.setVisible(!vexo);
    CurrentPrefixAdvEdit.setVisible(!vexo);
    if (!vexo) AppendTitleSuffix("TINI");
}

// ---- Configuration page -----------------------------------------------------------------

void TMainForm::TINIReadVrDemoButtonClick() {
    if (!FClient) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowConfiguration(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::SwVersion, 21, RequestTimeout, &Functions);
    if (IsVexo()) {
        Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
            ShowMacAndAddresses(s, u, p, l);
        };
        FClient->ReadHoldingRegisters(Unit, reg::MacAddress, 8, RequestTimeout, &Functions);
    } else {
        MacAddressAdvEdit.setText("000000000000");
    }
}

namespace {
void ShowOctets(platform::IPEdit& edit, const std::array<int, 4>& o) { edit.setOctets(o[0], o[1], o[2], o[3]); }
} // namespace

void TMainForm::ShowConfiguration(TModbusClient*, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length) {
    LogLine("On Good Reply 3");
    auto c = DecodeConfiguration(ReplyRegisters(pMsg, length));
    if (!c) return;
    SwVersion = static_cast<std::int16_t>(c->SwVersion);
    MainStatusBar.setPanelText(0, SwVersionPanelText(c->SwVersion));
    HardwareVersionAdvEdit.setText(std::to_string(c->HardwareVersion));
    SerialNumberAdvEdit.setText(std::to_string(c->SerialNumber));
    ShowOctets(StaticIPumIPEdit, c->StaticIP);
    ShowOctets(StaticSubnetumIPEdit, c->StaticSubnet);
    ShowOctets(StaticGateumIPEdit, c->StaticGate);
    StaticPrefixAdvEdit.setText(std::to_string(c->StaticPrefix));
    ShowOctets(CurrentIPumIPEdit, c->CurrentIP);
    ShowOctets(CurrentSubnetumIPEdit, c->CurrentSubnet);
    ShowOctets(CurrentGateumIPEdit, c->CurrentGate);
    CurrentPrefixAdvEdit.setText(std::to_string(c->CurrentPrefix));
    DHCPdxfCheckBox.setChecked(c->Dhcp);
    SocketTimeoutAdvEdit.setText(std::to_string(c->SocketTimeoutMinutes));
    if (IsVexo() || SwVersion >= 107) {
        TCPTimeoutAdvEdit.setEnabled(true);
        Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
            ShowTCPTimeout(s, u, p, l);
        };
        if (FClient) FClient->ReadHoldingRegisters(unit, reg::TcpTimeout, 1, RequestTimeout, &Functions);
    } else {
        TCPTimeoutAdvEdit.setEnabled(false);
    }
}

void TMainForm::ShowTCPTimeout(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    if (r.has(1)) TCPTimeoutAdvEdit.setText(std::to_string(static_cast<std::int16_t>(r.word(0))));
}

void TMainForm::ShowMacAndAddresses(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    auto m = DecodeMacAndAddresses(ReplyRegisters(pMsg, length));
    if (!m) return;
    MacAddressAdvEdit.setText(m->StaticMac);
    CurrentMacAddressAdvEdit.setText(m->CurrentMac);
    MinAddressAdvEdit.setText(std::to_string(m->MinAddress));
    MaxAddressAdvEdit.setText(std::to_string(m->MaxAddress));
}

ConfigurationInput TMainForm::CollectConfiguration() const {
    ConfigurationInput in;
    in.Vexo = IsVexo();
    in.SwVersion = SwVersion;
    in.HardwareVersion = HardwareVersionAdvEdit.Text();
    in.SerialNumber = SerialNumberAdvEdit.Text();
    auto octets = [](const platform::IPEdit& e) {
        return std::array<int, 4>{e.Octet(0), e.Octet(1), e.Octet(2), e.Octet(3)};
    };
    in.StaticIP = octets(StaticIPumIPEdit);
    in.StaticSubnet = octets(StaticSubnetumIPEdit);
    in.StaticGate = octets(StaticGateumIPEdit);
    in.StaticPrefix = StaticPrefixAdvEdit.Text();
    in.Dhcp = DHCPdxfCheckBox.Checked();
    in.SocketTimeoutMinutes = SocketTimeoutAdvEdit.Text();
    in.MacAddress = MacAddressAdvEdit.Text();
    in.TcpTimeout = TCPTimeoutAdvEdit.Text();
    in.MinAddress = MinAddressAdvEdit.Text();
    in.MaxAddress = MaxAddressAdvEdit.Text();
    return in;
}

Control* TMainForm::FieldControl(ConfigField field) {
    switch (field) {
    case ConfigField::HardwareVersion: return &HardwareVersionAdvEdit;
    case ConfigField::SerialNumber: return &SerialNumberAdvEdit;
    case ConfigField::StaticIP: return &StaticIPumIPEdit;
    case ConfigField::StaticSubnet: return &StaticSubnetumIPEdit;
    case ConfigField::StaticGate: return &StaticGateumIPEdit;
    case ConfigField::StaticPrefix: return &StaticPrefixAdvEdit;
    case ConfigField::SocketTimeout: return &SocketTimeoutAdvEdit;
    case ConfigField::MacAddress: return &MacAddressAdvEdit;
    case ConfigField::TcpTimeout: return &TCPTimeoutAdvEdit;
    case ConfigField::MinAddress: return &MinAddressAdvEdit;
    case ConfigField::MaxAddress: return &MaxAddressAdvEdit;
    case ConfigField::None: break;
    }
    return nullptr;
}

void TMainForm::TINIWriteVrDemoButtonClick() {
    if (!FClient) return;
    // Every field is checked before the first write is queued: a field that does not
    // fit its registers must not leave half a configuration on the board.
    ConfigField bad = ConfigField::None;
    auto plan = PlanConfigurationWrite(CollectConfiguration(), &bad);
    if (!plan) {
        app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        // A hidden field (the prefix of a VEXO) cannot take the focus; SetFocus ignores it.
        if (Control* field = FieldControl(bad)) field->SetFocus();
        return;
    }
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        MultipleWriteReply(s, u, p, l);
    };
    for (const RegisterWrite& w : *plan) {
        if (w.Function == 16)
            FClient->WriteMultipleRegisters(Unit, w.Address, static_cast<std::uint16_t>(w.Values.size()),
                                            w.Values.data(), RequestTimeout, &Functions);
        else
            FClient->WriteSingleRegister(Unit, w.Address, w.Values.at(0), RequestTimeout, &Functions);
    }
}

void TMainForm::MultipleWriteReply(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
    LogLine("On Good Reply 16");
}

void TMainForm::SetStaticConfigVrDemoButtonClick() {
    if (!FClient) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        SingleWriteReply(s, u, p, l);
    };
    FClient->WriteSingleRegister(Unit, reg::SetStaticConfig, 1, RequestTimeout, &Functions);
}

void TMainForm::SingleWriteReply(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
    LogLine("On Good Reply 6");
}

// ---- Info page --------------------------------------------------------------------------

void TMainForm::SocketdxfCheckBoxClick() {
    if (SocketdxfCheckBox.Checked()) {
        SocketTimerTimer();
        SocketTimer.setInterval(2000);
        SocketTimer.setEnabled(true);
    } else {
        SocketTimer.setEnabled(false);
        SocketTimer.setInterval(0);
    }
}

void TMainForm::SocketTimerTimer() {
    if (!FClient || !FClient->IsActive()) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowSocketCount(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::SocketCount, 1, RequestTimeout, &Functions);
}

void TMainForm::ShowSocketCount(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    if (r.has(1)) NoOfSocketsVrLabel.setCaption(std::to_string(static_cast<std::int16_t>(r.word(0))));
}

void TMainForm::ReadVrDemoButtonClick() {
    if (!FClient || !IsVexo()) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowBoardInfo(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::BoardInfo, reg::BoardInfoCount, RequestTimeout, &Functions);
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowDeviceIdentity(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::DeviceId, reg::DeviceIdentityCount, RequestTimeout, &Functions);
}

void TMainForm::ShowBoardInfo(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    auto b = DecodeBoardInfo(ReplyRegisters(pMsg, length));
    if (!b) return;
    platform::CheckBox* boxes[] = {&Reset1dxfCheckBox, &Reset2dxfCheckBox, &Reset3dxfCheckBox,
                                   &Reset4dxfCheckBox, &Reset5dxfCheckBox, &Reset6dxfCheckBox};
    for (int i = 0; i < 6; ++i) boxes[i]->setChecked(b->ResetCauses[i]);
    FlashStatusdxfLabel.setCaption(b->FlashStatus);
    OsTimedxfLabel.setCaption(b->OsTime);
    TasksdxfLabel.setCaption(b->Tasks);
    LinkSpeeddxfLabel.setCaption(b->LinkSpeed);
    LinkStatusdxfLabel.setCaption(b->LinkStatus);
    FlashManufacturerdxfLabel.setCaption(b->FlashManufacturer);
    FlashTypedxfLabel.setCaption(b->FlashType);
}

void TMainForm::ShowDeviceIdentity(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    auto d = DecodeDeviceIdentity(ReplyRegisters(pMsg, length));
    if (!d) return;
    DeviceIDAdvEdit.setText(std::to_string(d->DeviceId));
    DeviceNameAdvEdit.setText(d->DeviceName);
    CompilationAdvEdit.setText(d->Compilation);
}

// ---- debug read (pages never shown) ---------------------------------------------------

void TMainForm::ReaddxfCheckBoxClick() {
    if (ReaddxfCheckBox.Checked()) {
        ReadTimerTimer();
        ReadTimer.setInterval(static_cast<unsigned>(ReadTimerPeriod) * 1000u);
        ReadTimer.setEnabled(true);
    } else {
        ReadTimer.setEnabled(false);
        ReadTimer.setInterval(0);
    }
}

void TMainForm::PageControl1Change() {
    platform::TabSheet* page = PageControl1.ActivePage();
    if (!page) return;
    if (page != &LogTabSheet) {
        for (int i = 0; i < PageControl1.PageCount(); ++i) PageControl1.Pages(i).setTag(0);
        page->setTag(1);
    }
    if (page == &DebugTabSheet) ReadTimerTimer();
}

void TMainForm::ReadTimerTimer() {
    if (!FClient) return;
    if (PageControl1.ActivePage() != &DebugTabSheet && DebugTabSheet.Tag() != 1) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowDebugVariables(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::DebugVariables, reg::DebugVariableCount, RequestTimeout, &Functions);
}

void TMainForm::ShowDebugVariables(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    for (std::size_t n = 0; n < DVDStaticText.size() && r.has(n + 1); ++n) {
        DVDStaticText[n]->setCaption(DebugDecimalText(r.word(n)));
        DVHStaticText[n]->setCaption(DebugHexText(r.word(n)));
    }
}

// ---- Download page --------------------------------------------------------------------

void TMainForm::CodeButtonClick() {
    FileOpenDialog.setInitialDir(platform::extractFilePath(HexFilePath(ExeFolder, HexFileName)));
    if (!FileOpenDialog.Execute()) return;
    std::string path = FileOpenDialog.FileName();
    if (!platform::fileExists(path)) return;
    // A file in the program folder is kept by its name; one chosen elsewhere by its
    // whole path, so that it is read from where the operator chose it.
    HexFileName = platform::extractFilePath(path) == ExeFolder ? platform::extractFileName(path) : path;
    CodedxfLabel.setCaption(platform::extractFileName(path));
    FDownload->CheckHexFile(HexFilePath(ExeFolder, HexFileName));
}

void TMainForm::DownloadVrDemoButtonClick() { FDownload->DownloadVrDemoButtonClick(HexFilePath(ExeFolder, HexFileName)); }

void TMainForm::StopVrDemoButtonClick() { FDownload->StopVrDemoButtonClick(); }

void TMainForm::GetCrcVrDemoButtonClick() { FDownload->GetCrcVrDemoButtonClick(); }

} // namespace pellix
