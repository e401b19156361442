// The main window's controls and their design-time settings.

#include "k5console/UZandrel.h"

namespace zandrel {

namespace {

const char* const InputUnits[10] = {"\xC2\xB0""C", "\xC2\xB0""C", "\xC2\xB0""C", "\xC2\xB0""C", "V", "V", "V", "V",
                                    "%", "%"};
const char* const OutputUnits[8] = {"V", "V", "V", "V", "V", "%", "%", "%"};

// Turns an edit into a right-aligned, read-only value box of the given width. The state texts on
// the "Control" page do not use it: they set read-only and a width of 200 only.
void ReadOnlyValue(platform::Edit& e, int width)
{
    e.setReadOnly(true);
    e.setWidth(width);
    e.setAlignment(platform::Alignment::Right);
}

} // namespace

void TForm1::BuildLayout()
{
    setCaption("Zandrel");
    setBorderStyle(platform::BorderStyle::Single);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize | platform::biHelp);
    setClientSize(720, 620);
    setPosition(platform::FormPosition::DesktopCenter);
    setKeyPreview(true);

    TimeVrButton.setWidth(50);
    FanSpeedVrLabel.setFontBold(true);
    StartStopVrButton.setWidth(50);
    ValuesGrid.setSpacing(2);
    ChartVrButton.setWidth(110);

    // The R and A columns: a name, the two values and the unit on each row.
    auto analogColumns = [this](platform::Grid& grid, const char* name, const char* prefix, const char* const* units,
                                auto& rEdits, auto& aEdits) {
        // The header row has one cell for each of the four controls that every channel row adds:
        // an empty cell over the names, R and A over the two values, and an empty cell over the
        // units.
        for (const char* c : {"", "R", "A", ""})
            make<platform::Label>(grid, c);
        // The channel count comes from rEdits, so aEdits and units must hold at least as many
        // entries: 10 for the inputs and 8 for the outputs.
        for (std::size_t k = 0; k < rEdits.size(); ++k) {
            const std::string n = std::to_string(k + 1);
            make<platform::Label>(grid, name + n);
            for (auto* column : {&rEdits, &aEdits}) {
                // The new edit's address goes into the R or A array at index k. ShowAnalogColumn
                // later writes the polled values through these arrays by channel index.
                auto& e = make<platform::Edit>(grid);
                // The names are the prefix, the channel number and the column, such as
                // Ain3RAdvEdit or Aout8AAdvEdit.
                e.setName(prefix + n + (column == &rEdits ? "RAdvEdit" : "AAdvEdit"));
                ReadOnlyValue(e, 52);
                e.setText("0.0");
                (*column)[k] = &e;
            }
            // units[0] belongs to channel 1. Output channels 6 .. 8 take "%", which matches
            // ShowAnalogColumn, where outputs with k >= 5 use the percent rule.
            make<platform::Label>(grid, units[k]);
        }
    };
    analogColumns(InputsGrid, "Input ", "Ain", InputUnits, FInputREdits, FInputAEdits);
    analogColumns(OutputsGrid, "Output ", "Aout", OutputUnits, FOutputREdits, FOutputAEdits);
    // DecodeLiveValues shows these four through RoundedRule, so they start at "0" rather than
    // "0.0".
    for (platform::Edit* e : {&Pa9AdvEdit, &AirFlow9AdvEdit, &Pa10AdvEdit, &AirFlow10AdvEdit}) {
        ReadOnlyValue(*e, 52);
        e->setText("0");
        e->setLabelMargin(6);
    }

    // Digital inputs and outputs: one lamp per channel, the R row above the A row.
    auto lampRows = [this](platform::Grid& grid, auto& rLeds, auto& aLeds, const char* prefix) {
        grid.setSpacing(4);
        make<platform::Label>(grid, "");
        // After an empty corner cell, the header puts one number over each lamp column, 1 .. N.
        for (std::size_t i = 0; i < rLeds.size(); ++i)
            make<platform::Label>(grid, std::to_string(i + 1)).setAlignment(platform::Alignment::Center);
        for (auto* leds : {&rLeds, &aLeds}) {
            const bool r = leds == &rLeds;
            make<platform::Label>(grid, r ? "R" : "A");
            // Each lamp is named like Din5RVrUserLed and stored at index i, where the poll's
            // ShowBits calls find it.
            for (std::size_t i = 0; i < leds->size(); ++i) {
                auto& led = make<platform::Led>(grid);
                led.setName(prefix + std::to_string(i + 1) + (r ? "RVrUserLed" : "AVrUserLed"));
                (*leds)[i] = &led;
            }
        }
    };
    lampRows(DigitalInputsGrid, FDinRLeds, FDinALeds, "Din");
    lampRows(DigitalOutputsGrid, FDoutRLeds, FDoutALeds, "Dout");

    // "Stop": display only; the boxes the controller does not drive stay hidden.
    FDinStopBoxes = {&DI1dxfCheckBox, &DI2dxfCheckBox, &DI3dxfCheckBox, &DI4dxfCheckBox,
                     &DI5dxfCheckBox, &DI6dxfCheckBox, &DI7dxfCheckBox, &DI8dxfCheckBox};
    // There are ten boxes, but the poll fills only the first eight, from bits 8 .. 15 of register
    // 311. AI9 and AI10 come from bits 0 and 1 of register 310.
    FAinStopBoxes = {&AI1dxfCheckBox, &AI2dxfCheckBox, &AI3dxfCheckBox, &AI4dxfCheckBox, &AI5dxfCheckBox,
                     &AI6dxfCheckBox, &AI7dxfCheckBox, &AI8dxfCheckBox, &AI9dxfCheckBox, &AI10dxfCheckBox};
    // Stop3 and Stop4 stay visible because DecodeLiveValues checks them for stop codes 19 and 20.
    for (platform::CheckBox* b : {&Stop1dxfCheckBox, &Stop2dxfCheckBox, &Stop5dxfCheckBox})
        b->setVisible(false);
    ReadOnlyValue(StopCodeAdvEdit, 52);
    StopCodeAdvEdit.setText("0");

    // The parameter pages.
    BuildSettingsPage();
    BuildHeatingPage();
    BuildCoolingPage();
    BuildCascadePage();
    BuildInOutPage();
    BuildTimersPage();
    BuildVentilationPage();
    BuildCalibrationPage();
    BuildParametersPage();
    BuildParameterBindings();

    // "Control": the state texts and the ten debug variables.
    for (platform::Edit* e : {&TRecuAdvEdit, &RtPowerAdvEdit, &RtStateAdvEdit, &RtControlStateAdvEdit,
                              &ControlStateAdvEdit, &HRCControlStateAdvEdit, &ControlStatusAdvEdit}) {
        e->setReadOnly(true);
        e->setWidth(200);
        e->setLabelMargin(6);
    }
    // Two columns of five: #1 .. #5 on the left, #6 .. #10 on the right.
    for (int row = 0; row < 5; ++row) {
        for (int k : {row, row + 5}) {
            const std::string n = std::to_string(k + 1);
            make<platform::Label>(DebugVariablesGrid, "#" + n);
            FDebugDecimalTexts[k] = &make<platform::Label>(DebugVariablesGrid, "0");
            FDebugDecimalTexts[k]->setName("DV" + n + "DStaticText");
            FDebugDecimalTexts[k]->setAlignment(platform::Alignment::Right);
            FDebugDecimalTexts[k]->setWidth(50);
            FDebugHexTexts[k] = &make<platform::Label>(DebugVariablesGrid, "0x0000");
            FDebugHexTexts[k]->setName("DV" + n + "HStaticText");
            FDebugHexTexts[k]->setWidth(90);
        }
    }

    // The Calibration page is the one shown first.
    MainPageControl.setActivePage(&CalibrationTabSheet);

    // The panel order matters: DecodeVersionAndBoardNo writes panel 1 (series), panel 2 (board
    // number) and panel 3 (version). Panel 0 is the wide panel without a label.
    StatusBar.setPanels({{"", 230}, {"Series:", 130}, {"Board No.:", 130}, {"Version:", 130}, {"", 50}});
    StatusBar.setRightToLeft(true);
}

void TForm1::BindEvents()
{
    OnCreate = [this] { FormCreate(); };
    OnClose = [this](platform::CloseAction& Action) { FormClose(Action); };
    MainPageControl.OnChange = [this] { MainPageControlChange(); };
    OnKeyDown = [this](int& Key, unsigned Shift) { FormKeyDown(Key, Shift); };
    ChartVrButton.OnClick = [this] { ChartVrButtonClick(); };
    TimeVrButton.OnClick = [this] { TimeVrButtonClick(); };
    StartStopVrButton.OnClick = [this] { StartStopVrButtonClick(); };
    VrDemoButton1.OnClick = [this] { VrDemoButton1Click(); };
    VrDemoButton2.OnClick = [this] { VrDemoButton2Click(); };
    // Each Build<Page>Edits call registers that page's controls as rows of FItemEdits, each with
    // the register it writes.
    BuildSettingsEdits();
    BuildHeatingEdits();
    BuildCoolingEdits();
    BuildCascadeEdits();
    BuildInOutEdits();
    BuildTimersEdits();
    BuildVentilationEdits();
    BuildCalibrationEdits();
}

} // namespace zandrel
