// The converter manager's main window: its design-time settings, the events bound to
// its handlers and the firmware download engine's hooks (the constructor), and the
// order in which it goes (the destructor).

#include "converter/UPellix.h"

namespace pellix {

using platform::Control;

namespace {
// The converter's Modbus unit, handed to the download engine below.
constexpr std::uint8_t Unit = ConverterUnit;
// The log page would otherwise grow without limit over a long session (every frame is
// two lines); the oldest lines go first.
constexpr int LogMemoMaxLines = 50000;
} // namespace

// Sets every design-time property in one pass. It then builds the hidden pages' generated
// controls, stops the timers and binds each event. Last it creates the download engine with hooks
// back into this window.
TMainForm::TMainForm(platform::Application& app) : Form(app) {
    // The window's single border offers only the system menu and minimize, around this fixed
    // client size.
    setClientSize(641, 396);
    setBorderStyle(platform::BorderStyle::Single);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize);
    setPosition(platform::FormPosition::ScreenCenter);

    // Connection
    ConnectionVrUserLed.setActive(false);
    // Serial and Ethernet form group 1 and may not both be up. Serial is the starting choice.
    SerialdxfCheckBox.setGroupIndex(1);
    SerialdxfCheckBox.setAllowAllUp(false);
    EthernetdxfCheckBox.setGroupIndex(1);
    EthernetdxfCheckBox.setAllowAllUp(false);
    SerialdxfCheckBox.setChecked(true);
    IPumIPEdit.setWidth(130);
    // Addresses take at most three digits.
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
    // Prefix and TCP timeout accept a sign, because PlanConfigurationWrite parses both with
    // ParseSignedRegisterValue, which takes -32768 to 65535.
    StaticPrefixAdvEdit.setSigned(true);
    TCPTimeoutAdvEdit.setSigned(true);
    // Five digits cover the largest socket timeout ParseSocketTimeoutMs accepts, 71582 minutes.
    SocketTimeoutAdvEdit.setMaxLength(5);
    // Twelve characters are the twelve hex digits that ParseMac takes and FormatMac produces.
    MacAddressAdvEdit.setMaxLength(12);
    CurrentMacAddressAdvEdit.setMaxLength(12);   // as wide as the static one
    // The current values are what the board reports, so they are only shown.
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
    // 131072 is only the starting range. The engine sets its own maximum through the
    // SetProgressMax hook.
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
    // The Board Data page gets six analog labels named AIN1Label to AIN6Label and eight LEDs
    // captioned DIN1 to DIN8.
    for (int i = 1; i <= 6; ++i) make<platform::Label>(AnalogGrid, "AIN" + std::to_string(i)).setName("AIN" + std::to_string(i) + "Label");
    for (int i = 1; i <= 8; ++i) make<platform::Led>(DigitalGrid).setCaption("DIN" + std::to_string(i));
    // Each of the 20 debug rows gets a number label, a decimal label and a hex label. The value
    // labels go into DVDStaticText and DVHStaticText, which ShowDebugVariables fills in register
    // order.
    for (int n = 0; n < 20; ++n) {
        make<platform::Label>(DebugGrid, '#' + std::to_string(n + 1));
        DVDStaticText[n] = &make<platform::Label>(DebugGrid, "0");
        DVDStaticText[n]->setName("DV" + std::to_string(n + 1) + "DStaticText");
        DVHStaticText[n] = &make<platform::Label>(DebugGrid, "0x0000");
        DVHStaticText[n]->setName("DV" + std::to_string(n + 1) + "HStaticText");
    }
    // Both pages are built and filled, but their tabs are hidden and the pages disabled. The
    // window starts on the first page.
    BoardDataTabSheet.setTabVisible(false);
    BoardDataTabSheet.setEnabled(false);
    DebugTabSheet.setTabVisible(false);
    DebugTabSheet.setEnabled(false);
    PageControl1.setActivePageIndex(0);

    MainStatusBar.setPanels({{" SW Version:", 310}, {" Requests: ", 110}, {" Responses: ", 110}, {" Exceptions: ", 110}});

    // Both timers start stopped. The Socket and Read check boxes start and stop them.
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
    // The four address and log edits share one key filter, which is told which edit raised the
    // event.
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
        // Enter (character 13) applies the period at once, as leaving the field does.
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
    // The first status function adds a line to StatusMemo directly. The second goes through
    // AppendStatus.
    h.Status = {[this](const std::string& s) { StatusMemo.addLine(s); },
                [this](const std::string& s) { AppendStatus(s); }};
    h.SetProgressPosition = [this](int p) { DownloaddxfProgressBar.setPosition(p); };
    h.SetProgressMax = [this](int m) { DownloaddxfProgressBar.setMax(m); };
    h.StopwatchReset = [this] { DownloaddxfTimer.reset(); };
    h.StopwatchStart = [this] { DownloaddxfTimer.start(); };
    h.StopwatchStop = [this] { DownloaddxfTimer.stop(); };
    // stop drives the Stop button. download drives Download and Get CRC together.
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
    // The engine replaces this window's reply table, the same Functions the Info and Debug reads
    // set before each request. This way replies to its requests reach its own handlers.
    h.SetWindowFunctions = [this](const FunctionsStr& f) { Functions = f; };
    // The engine's exception replies and timeouts go to the same handlers as the window's own
    // requests.
    h.ModbusExceptionReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ModbusExceptionReply(s, u, p, l);
    };
    h.ModbusTimeout = [this](TModbusClient* s) { ModbusTimeout(s); };
    // CloseLink closes the client only when one exists. OpenLink reconnects through the Connect
    // button's own handler.
    h.CloseLink = [this] {
        if (FClient) FClient->Close();
    };
    h.OpenLink = [this] { ConnectVrButtonClick(); };
    FDownload = std::make_unique<TFirmwareDownload>(loop(), std::move(h));
    // The engine uses the same unit and request timeout as the window's own reads.
    FDownload->Unit = Unit;
    FDownload->RequestTimeout = RequestTimeout;

    // Called last, once every control, handler and the engine are set up.
    created();
}

TMainForm::~TMainForm() {
    // The client first: its destructor closes the link without raising events, so no
    // handler of this window runs while the controls go.
    FClient.reset();
    // The engine goes next, since its hooks all capture this window.
    FDownload.reset();
}

} // namespace pellix
