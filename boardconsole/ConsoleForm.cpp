#include "boardconsole/ConsoleForm.h"

#include "boardconsole/ConnectionIni.h"

namespace boardconsole {

TConsoleForm::TConsoleForm(platform::Application& app, ConsoleUnit unit) : Form(app), FUnit(std::move(unit))
{
    LeftColumn.setWidth(190);
    ConnectionVrUserLed.setCaption("");
    ConnectVrButton.setWidth(110);
    SerialdxfCheckBox.setGroupIndex(1);
    SerialdxfCheckBox.setAllowAllUp(false);
    EthernetdxfCheckBox.setGroupIndex(1);
    EthernetdxfCheckBox.setAllowAllUp(false);
    SerialdxfCheckBox.setChecked(true);
    COMPortColumnComboBox.setItemIndex(0);
    for (platform::Edit* e : {&PeriodAdvEdit, &AddressAdvEdit}) {
        e->setSigned(false);
        e->setMaxLength(3);
        e->setText("1");
        e->setWidth(40);
    }

    ReadTimer.setEnabled(false);
    ReadTimer.setInterval(5000);

    TCPModbusClient.SetReconnect(true);
    TCPModbusClient.SetReconnectInterval(10000);
    for (TModbusClient* client : std::initializer_list<TModbusClient*>{&TCPModbusClient, &SerialModbusClient}) {
        client->SetLogFileLevel(2);
        client->SetLogFileExistTime(7);
    }
    BindEvents();
    FIniDirectory.clear();
    FConnected = false;
    FCommOk = false;
}

TConsoleForm::~TConsoleForm()
{
    *FAlive = false;
    ReadTimer.setEnabled(false);
}

void TConsoleForm::BindEvents()
{
    OnShow = [this] { FormShow(); };
    SerialdxfCheckBox.OnClick = [this] { SerialdxfCheckBoxClick(); };
    EthernetdxfCheckBox.OnClick = [this] { EthernetdxfCheckBoxClick(); };
    IPumIPEdit.OnExit = [this] { IPumIPEditExit(); };
    IPumIPEdit.OnKeyPress = [this](char& Key) { IPumIPEditKeyPress(Key); };
    ConnectVrButton.OnClick = [this] { ConnectVrButtonClick(); };
    PeriodAdvEdit.OnExit = [this] { PeriodeAdvEditExit(); };
    PeriodAdvEdit.OnKeyPress = [this](char& Key) { PeriodeAdvEditKeyPress(Key); };
    ReadTimer.setOnTimer(platform::guard([this] { ReadTimerTimer(); }));

    auto response = [this](TModbusClient* Sender, std::uint32_t Count) { TCPModbusClientResponse(Sender, Count); };
    TCPModbusClient.OnConnect = [this](void*, comm::ClientSocket*) { TCPModbusClientConnect(); };
    TCPModbusClient.OnDisconnect = [this](void*, comm::ClientSocket*) { TCPModbusClientDisconnect(); };
    TCPModbusClient.OnClose = [this](void*) { TCPModbusClientClose(); };
    TCPModbusClient.OnResponse = response;
    SerialModbusClient.SetOnConnect([this](void*, int) { SerialModbusClientConnect(); });
    SerialModbusClient.SetOnDisconnect([this](void*) { SerialModbusClientDisconnect(); });
    SerialModbusClient.OnResponse = response;
}

std::string TConsoleForm::IniPath() const
{
    return platform::joinPath(FIniDirectory, FUnit.iniFileName);
}

void TConsoleForm::ReadProgramIni()
{
    FIniDirectory = platform::currentWriteFolder();
    const ConnectionSettings ini = ReadConnectionIni(platform::IniFile(IniPath()));

    // Only the check state changes here; the IP edit and the COM list stay enabled
    // until a box is clicked or the link closes.
    if (ini.serial) {
        SerialdxfCheckBox.setChecked(true);
        FModbusClient = &SerialModbusClient;
    } else {
        EthernetdxfCheckBox.setChecked(true);
        FModbusClient = &TCPModbusClient;
    }
    IPumIPEdit.setOctets(ini.ip[0], ini.ip[1], ini.ip[2], ini.ip[3]);
    COMPortColumnComboBox.setItemIndex(ini.comPort);

    // The log keys go to the chosen client only; the other keeps logging off.
    FModbusClient->SetLogFileEnabled(ini.logFileEnabled);
    FModbusClient->SetLogFileExistTime(ini.logFileExistTime);
    FModbusClient->SetLogFileLevel(ini.logFileLevel);

    PeriodAdvEdit.setText(platform::IntToStr(ini.readPeriod));
    AddressAdvEdit.setText(platform::IntToStr(ini.address));
    FBoardType = ini.boardType;
    // No range check at start: an address of 300 addresses unit 44.
    FSlaveAddress = static_cast<std::uint8_t>(platform::StrToIntDef(AddressAdvEdit.Text(), 1));
}

void TConsoleForm::SetReadTimerInterval()
{
    // No range check at start either; the timer stays disabled until the window shows.
    const int period = platform::StrToIntDef(PeriodAdvEdit.Text(), 1);
    ReadTimer.setInterval(period > 0 ? static_cast<unsigned>(period) * 1000u : 0u);
}

void TConsoleForm::WriteProgramIni()
{
    platform::IniFile ini(IniPath());
    ConnectionIniWrite w;
    w.serial = SerialdxfCheckBox.Checked();
    for (int i = 0; i < 4; ++i)
        w.ip[i] = static_cast<std::uint8_t>(IPumIPEdit.Octet(i));
    w.comPort = COMPortColumnComboBox.ItemIndex();
    if (auto period = platform::TryStrToInt(PeriodAdvEdit.Text()))
        w.readPeriod = *period;
    if (auto address = platform::TryStrToInt(AddressAdvEdit.Text()))
        w.address = *address;
    w.boardType = FBoardType;
    // The operator learns that the settings are lost; the program still ends.
    if (!WriteConnectionIni(ini, w))
        WarnSettingsNotSaved(app(), ini);
}

void TConsoleForm::FormShow()
{
    if (FUnit.info)
        FUnit.info->ShowModal();
    ConnectVrButton.SetFocus();
    ReadTimer.setEnabled(true);
}

void TConsoleForm::SerialdxfCheckBoxClick()
{
    if (SerialdxfCheckBox.Checked()) {
        IPumIPEdit.setEnabled(false);
        COMPortColumnComboBox.setEnabled(true);
    }
}

void TConsoleForm::EthernetdxfCheckBoxClick()
{
    if (EthernetdxfCheckBox.Checked()) {
        IPumIPEdit.setEnabled(true);
        COMPortColumnComboBox.setEnabled(false);
    }
}

void TConsoleForm::IPumIPEditExit()
{
    TCPModbusClient.SetServerAddress(IPumIPEdit.Address());
}

void TConsoleForm::IPumIPEditKeyPress(char& Key)
{
    if (Key == platform::keys::Enter)
        IPumIPEditExit();
}

void TConsoleForm::ConnectVrButtonClick()
{
    if (ConnectVrButton.Caption() == "Connect") {
        BeforeConnect();
        if (SerialdxfCheckBox.Checked()) {
            SerialModbusClient.SetCommNumber(COMPortColumnComboBox.ItemIndex() + 1);
            FModbusClient = &SerialModbusClient;
        } else {
            TCPModbusClient.SetServerAddress(IPumIPEdit.Address());
            FModbusClient = &TCPModbusClient;
        }
        // The serial client reports the open link from inside Open and the connect
        // handler reads the visible page at once: the time-out callback and the log
        // folder must be in place before, or the first reads' time-outs go unseen.
        FModbusClient->SetLogFilePath(platform::programWriteFolder());
        FCallbacks.OnExceptionReply = nullptr;
        FCallbacks.OnReplyTimeout = [this](TModbusClient* Sender) { OnRequestTimeout(Sender); };
        // Success arrives as the client's OnConnect. A serial port that cannot be
        // opened raises no event, so the window stays idle; on Linux COMn is a device
        // of our own choosing, so say which device was tried and why it failed.
        FModbusClient->Open();
        FModbusClient->ClearCounters();
        if (FModbusClient == &SerialModbusClient && !SerialModbusClient.IsActive())
            app().MessageBox(SerialOpenFailureMessage(SerialModbusClient.GetCommNumber(),
                                                      SerialModbusClient.LastOpenDevice(),
                                                      SerialModbusClient.LastOpenError()),
                             "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    } else {
        FConnected = false;
        LinkLost();
        FModbusClient->Close();
        AfterDisconnect();
    }
}

void TConsoleForm::SetConnectionControlsEnabled(bool enabled)
{
    SerialdxfCheckBox.setEnabled(enabled);
    EthernetdxfCheckBox.setEnabled(enabled);
    IPumIPEdit.setEnabled(enabled && EthernetdxfCheckBox.Checked());
    COMPortColumnComboBox.setEnabled(enabled && SerialdxfCheckBox.Checked());
    PeriodAdvEdit.setEnabled(enabled);
    AddressAdvEdit.setEnabled(enabled);
}

void TConsoleForm::ConnectedState()
{
    FConnected = true;
    ConnectionVrUserLed.setActive(true);
    SetConnectionControlsEnabled(false);
    ConnectVrButton.setCaption("Disconnect");
}

void TConsoleForm::CloseErrorForm()
{
    if (TErrorForm* window = FUnit.errorForm) {
        FUnit.errorForm = nullptr;
        window->Close();   // it frees itself
    }
}

void TConsoleForm::TCPModbusClientConnect()
{
    ConnectedState();
    CloseErrorForm();
    FCommOk = true;
    FVersionCountdown = 1;
    MainPageControlChange();
}

void TConsoleForm::SerialModbusClientConnect()
{
    // Unlike a TCP reconnect, an error window that is still open stays open.
    ConnectedState();
    FCommOk = true;
    FVersionCountdown = 1;
    MainPageControlChange();
}

void TConsoleForm::TCPModbusClientDisconnect()
{
    // The caption stays: the client may be reconnecting by itself, and the poll
    // pauses until it does. A parameter transfer does not wait for that: it ends.
    FConnected = false;
    ConnectionVrUserLed.setActive(false);
    LinkLost();
}

void TConsoleForm::TCPModbusClientClose()
{
    SetConnectionControlsEnabled(true);
    ConnectVrButton.setCaption("Connect");
}

void TConsoleForm::SerialModbusClientDisconnect()
{
    FConnected = false;
    ConnectionVrUserLed.setActive(false);
    LinkLost();
    TCPModbusClientClose();
}

void TConsoleForm::TCPModbusClientResponse(TModbusClient*, std::uint32_t)
{
    if (!FCommOk) {
        FCommOk = true;
        CloseErrorForm();
    }
}

void TConsoleForm::OnRequestTimeout(TModbusClient*)
{
    if (!FCommOk)
        return;
    FCommOk = false;
    try {
        std::weak_ptr<bool> alive = FAlive;
        auto setOk = [this, alive] {
            if (auto a = alive.lock(); a && *a)
                SetConnectionOk();
        };
        FUnit.errorForm = &app().CreateForm<TErrorForm>(std::function<void()>(setOk), FUnit.errorForm);
        FUnit.errorForm->Show();
    } catch (...) {
        // A window that cannot be shown must not stop the requests behind this one.
    }
}

void TConsoleForm::SetConnectionOk()
{
    FCommOk = true;
}

void TConsoleForm::ReadTimerTimer()
{
    PollLiveValues();
    FVersionCountdown = static_cast<std::int16_t>(FVersionCountdown - 1);
    if (FVersionCountdown == 0) {
        FVersionCountdown = 10;
        ReadFirmwareVersion();
    }
}

void TConsoleForm::PeriodeAdvEditExit()
{
    const int period = platform::StrToInt(PeriodAdvEdit.Text());
    if (period > 500 || period < 0) {
        app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        PeriodAdvEdit.SetFocus();
        return;
    }
    // A period of 0 leaves the timer without ticks until 1 .. 500 is entered.
    ReadTimer.setEnabled(false);
    ReadTimer.setInterval(static_cast<unsigned>(period) * 1000u);
    ReadTimer.setEnabled(true);
}

void TConsoleForm::PeriodeAdvEditKeyPress(char& Key)
{
    if (Key == platform::keys::Enter)
        PeriodeAdvEditExit();
}

} // namespace boardconsole
