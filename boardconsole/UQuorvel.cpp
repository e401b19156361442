// Start-up, the program ini file, the board type and the window's keys.

#include "boardconsole/UQuorvel.h"

#include "boardconsole/ConnectionIni.h"

namespace quorvel {

TForm1* Form1 = nullptr;
TInfo* Info = nullptr;
TErrorForm* ErrorForm = nullptr;

namespace {
const char* const IniFileName = "Quorvel.ini";
const double ProgramVersion = 3.05;
} // namespace

TForm1& CreateQuorvelForms(platform::Application& app)
{
    TForm1& form = app.CreateForm<TForm1>();
    Info = &app.CreateForm<TInfo>(boardconsole::QuorvelSplash(), Info);
    return form;
}

TForm1::TForm1(platform::Application& app) : Form(app)
{
    Form1 = this;
    BuildLayout();
    BindEvents();
    BuildMainWindowEdits();
    BuildSettingsTab();
    BuildHeatingTab();
    BuildCoolingTab();
    BuildCascadeTab();
    BuildInOutTab();
    BuildTimersTab();
    BuildCalibrationTab();
    FDefinitionPath.clear();
    FIniDirectory.clear();
    FSetupAddress = 254;
    FConnected = false;
    FCommOk = false;
    created();
}

TForm1::~TForm1()
{
    *FAlive = false;
    ReadTimer.setEnabled(false);
    if (Form1 == this)
        Form1 = nullptr;
}

std::string TForm1::IniPath() const
{
    return platform::joinPath(FIniDirectory, IniFileName);
}

void TForm1::FormCreate()
{
    setCaption("Ventilation v" + platform::FloatToStrF(ProgramVersion, 2));

    FIniDirectory = platform::currentDirectory();
    const boardconsole::ConnectionSettings ini = boardconsole::ReadConnectionIni(platform::IniFile(IniPath()));

    // Only the check state changes here; the IP edit and the COM list stay enabled
    // until a box is clicked or the link closes.
    if (ini.serial) {
        SerialdxfCheckBox.setChecked(true);
#if QUORVEL_HAS_SERIAL
        FModbusClient = &SerialModbusClient;
#else
        FModbusClient = &TCPModbusClient;
#endif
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
    // No range check at start: an address of 300 addresses unit 44 until the edit is left.
    FSlaveAddress = static_cast<std::uint8_t>(platform::StrToIntDef(AddressAdvEdit.Text(), 1));

    ApplyBoardType();

    SetCalibrationDefaults();
    SetDefaultSettings();
    TCorStartAdvMaskEdit.setLabelMargin(10);
    TCorStopAdvMaskEdit.setLabelMargin(10);

    // No range check at start either; the timer stays disabled until the window shows.
    const int period = platform::StrToIntDef(PeriodAdvEdit.Text(), 1);
    ReadTimer.setInterval(period > 0 ? static_cast<unsigned>(period) * 1000u : 0u);

    FFirmwareVersion = 0;
    FRequestTimeout = 3000;
}

void TForm1::FormShow()
{
    if (Info)
        Info->ShowModal();
    ConnectVrButton.SetFocus();
    ReadTimer.setEnabled(true);
}

void TForm1::FormClose(platform::CloseAction&)
{
    platform::IniFile ini(IniPath());
    boardconsole::ConnectionIniWrite w;
    w.serial = SerialdxfCheckBox.Checked();
    for (int i = 0; i < 4; ++i)
        w.ip[i] = static_cast<std::uint8_t>(IPumIPEdit.Octet(i));
    w.comPort = COMPortColumnComboBox.ItemIndex();
    // An empty or unreadable period or address keeps its old value in the file
    // instead of stopping the close half-way.
    if (auto period = platform::TryStrToInt(PeriodAdvEdit.Text()))
        w.readPeriod = *period;
    if (auto address = platform::TryStrToInt(AddressAdvEdit.Text()))
        w.address = *address;
    w.boardType = FBoardType;
    // The operator learns that the settings are lost; the program still ends (the
    // close action stays the default).
    if (!boardconsole::WriteConnectionIni(ini, w))
        app().MessageBox("The settings could not be saved: " + ini.lastError(), "Warning",
                         platform::MB_OK | platform::MB_ICONWARNING);
}

void TForm1::ApplyBoardType()
{
    std::string title = Caption();
    const std::size_t bracket = title.find('[');
    if (bracket != std::string::npos) {
        const std::size_t from = bracket > 0 ? bracket - 1 : 0;
        title.erase(from, 100);
    }
    const bool correction = FBoardType == 1;
    if (FBoardType == 0 || FBoardType == 1) {
        title += correction ? " [With Temperature Correction]" : " [Without Temperature Correction]";
        for (platform::Control* c : std::initializer_list<platform::Control*>{
                 &TCordxfGroupBox, &TCorValueAdvEdit, &TCorValueUpDown, &TCorStartAdvMaskEdit, &TCorStopAdvMaskEdit})
            c->setVisible(correction);
        FDefinitionPath = platform::programFolder() + "deffiles/" +
                          (correction ? "j7_1parameters.def" : "j7_0parameters.def");
    }
    setCaption(title);
}

void TForm1::FormKeyDown(int& Key, unsigned)
{
    if (Key == platform::keys::F1)
        FBoardType = 0;
    else if (Key == platform::keys::F2)
        FBoardType = 1;
    else
        return;
    ApplyBoardType();
    MainPageControlChange();
}

} // namespace quorvel
