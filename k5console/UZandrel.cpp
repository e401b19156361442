// Start-up, the program ini file, and the steps of this console around Connect and
// Disconnect.

#include "k5console/UZandrel.h"

namespace zandrel {

TForm1* Form1 = nullptr;
TInfo* Info = nullptr;
TErrorForm* ErrorForm = nullptr;

namespace {
const char* const IniFileName = "D5Urizaz.ini";
const double ProgramVersion = 2.07;
} // namespace

TForm1& CreateZandrelForms(platform::Application& app)
{
    return boardconsole::CreateConsoleForms<TForm1>(app, ZandrelSplash(), Info);
}

TForm1::TForm1(platform::Application& app)
    : TZandrelControls(app, boardconsole::ConsoleUnit{IniFileName, Info, ErrorForm})
{
    Form1 = this;
    BuildLayout();
    BindEvents();
    created();
}

TForm1::~TForm1()
{
    // The controls (TZandrelControls) outlive this class's members: the edit rows, the
    // schedule and calibration editors, the transfer. A view that moves its focus away
    // from a control being destroyed would run the next field's OnEnter and OnExit with
    // those gone; a disabled window takes no focus, so no handler runs from here on.
    Body.setEnabled(false);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    setCaption("K5 Ventilation v" + platform::FloatToStrF(ProgramVersion, 2));
    // "BoardTypeIndex" is only kept and written back: it changes neither the title
    // nor the definition file.
    ReadProgramIni();
    SetReadTimerInterval();
    FFirmwareVersion = 0;
    FRequestTimeout = 3000;
    // Until a version has been read the controller counts as one with the extended
    // parameter items, so that an offline save holds the whole set.
    ReadDefinitionFile();
}

void TForm1::FormClose(platform::CloseAction&)
{
    WriteProgramIni();
    // The close action stays the default, so the program ends.
}

void TForm1::BeforeConnect()
{
    // No range check: 300 addresses unit 44, 0 the broadcast unit. A text that is no
    // number ends the click here with the conversion's message; nothing is opened.
    FSlaveAddress = static_cast<std::uint8_t>(platform::StrToInt(AddressAdvEdit.Text()));
}

void TForm1::AfterDisconnect()
{
    // The values beside the pages describe a running link; the pages keep theirs.
    FanSpeedVrLabel.setCaption("0");
    StartStopVrUserLed.setActive(false);
    StartStopVrButton.setCaption("Start");
    for (platform::Label* l : {&ModeValVrLabel, &SeasonValVrLabel, &SVentValVrLabel, &EVentValVrLabel})
        l->setCaption("");
    HearthVrUserLed.setActive(false);
    HearthValVrLabel.setCaption("");
}


} // namespace zandrel
