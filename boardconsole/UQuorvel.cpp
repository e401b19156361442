// Start-up, the program ini file, the board type and the window's keys.

#include "boardconsole/UQuorvel.h"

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
    return boardconsole::CreateConsoleForms<TForm1>(app, boardconsole::QuorvelSplash(), Info);
}

TForm1::TForm1(platform::Application& app)
    : TConsoleForm(app, boardconsole::ConsoleUnit{IniFileName, Info, ErrorForm})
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
    BuildParameterBindings();
    FDefinitionPath.clear();
    FSetupAddress = 254;
    created();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    setCaption("Ventilation v" + platform::FloatToStrF(ProgramVersion, 2));
    // Until the address edit is left, an address of 300 in the ini addresses unit 44.
    ReadProgramIni();
    ApplyBoardType();

    SetCalibrationDefaults();
    SetDefaultSettings();
    TCorStartAdvMaskEdit.setLabelMargin(10);
    TCorStopAdvMaskEdit.setLabelMargin(10);

    SetReadTimerInterval();

    ReadDefinitionFile();
    FFirmwareVersion = 0;
    FRequestTimeout = 3000;
}

void TForm1::FormClose(platform::CloseAction&)
{
    // Writes what goes back into the ini; a file that cannot be written is reported.
    // The close action stays the default, so the program ends.
    WriteProgramIni();
    FreeParameterItems();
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
    if (Key != platform::keys::F1 && Key != platform::keys::F2)
        return;
    // A new board type replaces the parameter items that a running transfer is using:
    // the key waits until the transfer has ended.
    if (FTransfer.ChainRunning())
        return;
    FBoardType = Key == platform::keys::F1 ? 0 : 1;
    ApplyBoardType();
    MainPageControlChange();
    FreeParameterItems();
    ReadDefinitionFile();
}

} // namespace quorvel
