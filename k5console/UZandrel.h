#pragma once
// The Zandrel console's main window for the K5 ventilation controller.
//
// One window talks to one controller through one of its two clients (serial line or
// Ethernet), reads six register blocks every ReadTimer tick and the firmware version
// every tenth, and shows them with their state names. The connection, the clients'
// events, the error-window latch, the period edit and the program ini are the frame
// both consoles share (boardconsole::TConsoleForm); the class is split by concern:
//   UZandrel.cpp        start-up, program ini, connect and disconnect steps of its own
//   UZandrelLayout.cpp  the controls and their design-time settings
//   UZandrelPoll.cpp    the poll and its reply handlers
//   UChart.cpp, UTempChart.cpp  the trend windows, with the Chart button and F1 that open them
//
// Program start (what main() and the tests do): CreateZandrelForms(app) creates the
// main window and then the splash window; showing the main window shows the splash
// modally and then enables the poll. The communication components come from the
// shared library libcorvane.so.

#include "boardconsole/ConsoleForm.h"
#include "boardconsole/UError.h"
#include "boardconsole/UInfo.h"
#include "boardconsole/WeekdayNames.h"
#include "k5console/StatusDecoder.h"
#include "platform/controls/Controls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zandrel {

using boardconsole::TErrorForm;
using boardconsole::TInfo;
using boardconsole::WeekdayNames;

class TForm1;

// Unit-level references: the main window, the splash and the open error window.
extern TForm1* Form1;
extern TInfo* Info;
extern TErrorForm* ErrorForm;

// The Zandrel splash picture (705 x 401 in a 712 x 481 window).
boardconsole::SplashDesign ZandrelSplash();

// Creates the main window (the application's main form) and then the splash window.
TForm1& CreateZandrelForms(platform::Application& app);

class TForm1 : public boardconsole::TConsoleForm {
public:
    explicit TForm1(platform::Application& app);
    ~TForm1() override;

    // --- window events -----------------------------------------------------------
    void FormCreate();
    void FormClose(platform::CloseAction& Action);
    // F1 opens the "Temp Chart" window unless one is visible; other keys do nothing here.
    void FormKeyDown(int& Key, unsigned Shift);
    // Opens another trend window "Chart" (UChart.cpp).
    void ChartVrButtonClick();

    // Reads what the visible page shows (runs on a page change and on every connect).
    // The live pages are filled by the poll and read nothing here.
    void MainPageControlChange() override;

    // --- poll and its reply handlers ---------------------------------------------
    void PollLiveValues() override;
    void DecodeLiveValues(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeInputsOutputsA(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                              std::uint16_t Length);
    void DecodeRegulationMode(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                              std::uint16_t Length);
    void DecodeControlStates(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeDiagnosticValues(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                std::uint16_t Length);
    void DecodeSupplyVariables(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                               std::uint16_t Length);
    void DecodeVersionAndBoardNo(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                 std::uint16_t Length);
    void DecodeSeries(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);

    // --- read-only views of the state, for the trend windows and the tests ---------
    std::uint16_t FirmwareVersion() const { return FFirmwareVersion; }
    bool ExtendedSupported() const { return FExtendedSupported; }
    float SupplySetpoint() const { return FSupplySetpoint; }
    float RoomSetpoint() const { return FRoomSetpoint; }
    const std::array<float, 10>& ChartInputs() const { return FChartInputs; }
    const std::array<float, 8>& ChartOutputs() const { return FChartOutputs; }
    const std::array<bool, 11>& ChartDigitalOutputs() const { return FChartDigitalOutputs; }
    const std::array<float, 8>& SupplyVariables() const { return FSupplyVariables; }

    // The controls of the "Inputs && Outputs" and "Control" pages made at run time,
    // numbered from 1 as their names are: Ain1RAdvEdit is InputR(1), Dout11AVrUserLed
    // is DoutA(11), DV3HStaticText is DebugHex(3).
    platform::Edit& InputR(int k) const { return *FInputREdits.at(k - 1); }
    platform::Edit& InputA(int k) const { return *FInputAEdits.at(k - 1); }
    platform::Edit& OutputR(int k) const { return *FOutputREdits.at(k - 1); }
    platform::Edit& OutputA(int k) const { return *FOutputAEdits.at(k - 1); }
    platform::Led& DinR(int k) const { return *FDinRLeds.at(k - 1); }
    platform::Led& DinA(int k) const { return *FDinALeds.at(k - 1); }
    platform::Led& DoutR(int k) const { return *FDoutRLeds.at(k - 1); }
    platform::Led& DoutA(int k) const { return *FDoutALeds.at(k - 1); }
    platform::Label& DebugDecimal(int k) const { return *FDebugDecimalTexts.at(k - 1); }
    platform::Label& DebugHex(int k) const { return *FDebugHexTexts.at(k - 1); }

protected:
    void ReadFirmwareVersion() override;
    // Connect takes the unit address from its edit first (low 8 bits, no range check).
    void BeforeConnect() override;
    // Disconnect blanks the values beside the pages.
    void AfterDisconnect() override;

private:
    void BuildLayout();
    void BindEvents();
    // One analog column (R or A): inputs 1 .. 10 and outputs 1 .. 8 from the floats
    // at byte offsets `inputs` and `outputs` of a reply; what the edits show goes to
    // chartIn and chartOut when given.
    void ShowAnalogColumn(const std::uint8_t* pMsg, int inputs, int outputs, const std::array<platform::Edit*, 10>& in,
                          const std::array<platform::Edit*, 8>& out, std::array<float, 10>* chartIn,
                          std::array<float, 8>* chartOut);
    // Bits 0 .. n-1 of a word to a row of lamps.
    template <std::size_t N>
    static void ShowBits(std::uint16_t word, const std::array<platform::Led*, N>& leds)
    {
        for (std::size_t i = 0; i < N; ++i)
            leds[i]->setActive((word >> i) & 1);
    }

    // The private fields of the window, in the order the other parts of the console
    // name them; FModbusClient, FSlaveAddress, FRequestTimeout, FCallbacks,
    // FConnected, FIniDirectory, FBoardType, FVersionCountdown and FCommOk are the
    // shared frame's.
    std::array<std::int32_t, 42> FScheduleTimes{};
    std::array<std::uint16_t, 21> FScheduleLevels{};
    std::string FDefinitionPath;
    std::int32_t FActiveItemCount = 0;
    std::int32_t FItemCount = 0;
    bool FExtendedSupported = false;
    bool FExtendedInFile = false;
    std::int32_t FTransferIndex = 0;
    std::uint16_t FFirmwareVersion = 0;
    std::int16_t FCorrectionStart = 0;
    std::int16_t FCorrectionStop = 0;
    std::int16_t FRecycleStart = 0;
    std::int16_t FRecycleStop = 0;
    std::function<void()> FReadAllDone;
    std::function<void()> FWriteAllDone;
    float FSupplySetpoint = 0;
    float FRoomSetpoint = 0;
    std::array<float, 10> FChartInputs{};
    std::array<float, 8> FChartOutputs{};
    std::array<bool, 11> FChartDigitalOutputs{};
    std::array<float, 8> FSupplyVariables{};

public:
    // --- controls (declaration order is layout and tab order; the connection group
    // and the clients are the shared frame's) --------------------------------------
    platform::GroupBox DateTimeGroupBox{LeftColumn, " Date && Time "};
    platform::Row DateRow{DateTimeGroupBox};
    platform::Label YearDateStaticText{DateRow, "2004-01-01"};
    platform::Label TimeStaticText{DateRow, "00:00:00"};
    platform::Row DayRow{DateTimeGroupBox};
    platform::Label DayStaticText{DayRow, "Sunday"};
    platform::Button TimeVrButton{DayRow, "Set", platform::Button::Kind::Graphic};

    platform::Row FanStartRow{LeftColumn};
    platform::GroupBox FanSpeedGroupBox{FanStartRow, " Fan speed "};
    platform::Label FanSpeedVrLabel{FanSpeedGroupBox, "0"};
    platform::GroupBox StartStopGroupBox{FanStartRow, " Start/Stop ", platform::Container::Layout::Row};
    platform::Led StartStopVrUserLed{StartStopGroupBox};
    platform::Button StartStopVrButton{StartStopGroupBox, "Start", platform::Button::Kind::Graphic};

    platform::GroupBox ValuesdxfGroupBox{LeftColumn, " Values "};
    platform::Grid ValuesGrid{ValuesdxfGroupBox, 4};
    platform::Label ModeLabel{ValuesGrid, "Mode"};
    platform::Label ModeValVrLabel{ValuesGrid};
    platform::Spacer ModeUnit{ValuesGrid};
    platform::Led RegulationModeVrLed{ValuesGrid};
    platform::Label SeasonLabel{ValuesGrid, "Season"};
    platform::Label SeasonValVrLabel{ValuesGrid};
    platform::Spacer SeasonUnit{ValuesGrid};
    platform::Spacer SeasonLamp{ValuesGrid};
    platform::Label SVentLabel{ValuesGrid, "Supply"};
    platform::Label SVentValVrLabel{ValuesGrid};
    platform::Label SVentUnitLabel{ValuesGrid, "%"};
    platform::Spacer SVentLamp{ValuesGrid};
    platform::Label EVentLabel{ValuesGrid, "Exhaust"};
    platform::Label EVentValVrLabel{ValuesGrid};
    platform::Label EVentUnitLabel{ValuesGrid, "%"};
    platform::Spacer EVentLamp{ValuesGrid};
    platform::Label HearthLabel{ValuesGrid, "Hearth"};
    platform::Label HearthValVrLabel{ValuesGrid};
    platform::Label HearthUnitLabel{ValuesGrid, "min"};
    platform::Led HearthVrUserLed{ValuesGrid};

    platform::Button ChartVrButton{LeftColumn, "Chart", platform::Button::Kind::Graphic};
    platform::Spacer LeftStretch{LeftColumn};

    platform::PageControl MainPageControl{Body};

    // "Inputs && Outputs": the R column (live block) and the A column.
    platform::TabSheet InputsOutputsTabSheet{MainPageControl, "Inputs && Outputs"};
    platform::Row AnalogRow{InputsOutputsTabSheet};
    platform::GroupBox InputsGroupBox{AnalogRow, " Inputs "};
    platform::Grid InputsGrid{InputsGroupBox, 4};
    platform::Column OutputsColumn{AnalogRow};
    platform::GroupBox OutputsGroupBox{OutputsColumn, " Outputs "};
    platform::Grid OutputsGrid{OutputsGroupBox, 4};
    platform::GroupBox PressureGroupBox{OutputsColumn, " Inputs 9 and 10 "};
    platform::Grid PressureGrid{PressureGroupBox, 3};
    platform::Label PressureHeader{PressureGrid};
    platform::Label PaHeader{PressureGrid, "Pa"};
    platform::Label AirFlowHeader{PressureGrid, "m\xC2\xB3/h"};
    platform::Label Pressure9Label{PressureGrid, "Input 9"};
    platform::Edit Pa9AdvEdit{PressureGrid};
    platform::Edit AirFlow9AdvEdit{PressureGrid};
    platform::Label Pressure10Label{PressureGrid, "Input 10"};
    platform::Edit Pa10AdvEdit{PressureGrid};
    platform::Edit AirFlow10AdvEdit{PressureGrid};
    platform::Row DigitalRow{InputsOutputsTabSheet};
    platform::GroupBox DigitalInputsGroupBox{DigitalRow, " Digital inputs "};
    platform::Grid DigitalInputsGrid{DigitalInputsGroupBox, 9};
    platform::GroupBox DigitalOutputsGroupBox{DigitalRow, " Digital outputs "};
    platform::Grid DigitalOutputsGrid{DigitalOutputsGroupBox, 12};

    // "Stop": stop causes, sensor errors, warnings and the stop code.
    platform::TabSheet StopTabSheet{MainPageControl, "Stop"};
    platform::Row StopColumns{StopTabSheet};
    platform::Column StopLeftColumn{StopColumns};
    platform::GroupBox DINStopGroupBox{StopLeftColumn, " DIN Stop "};
    platform::CheckBox DI1dxfCheckBox{DINStopGroupBox, "DIN1 Supply air fan overh."};
    platform::CheckBox DI2dxfCheckBox{DINStopGroupBox, "DIN2 Exhaust air fan overh."};
    platform::CheckBox DI3dxfCheckBox{DINStopGroupBox, "DIN3 Rotor stop"};
    platform::CheckBox DI4dxfCheckBox{DINStopGroupBox, "DIN4 Electric heater overh."};
    platform::CheckBox DI5dxfCheckBox{DINStopGroupBox, "DIN5 Start/Stop"};
    platform::CheckBox DI6dxfCheckBox{DINStopGroupBox, "DIN6 Fire alarm"};
    platform::CheckBox DI7dxfCheckBox{DINStopGroupBox, "DIN7 Change supply air filter"};
    platform::CheckBox DI8dxfCheckBox{DINStopGroupBox, "DIN8 Change exhaust air filter"};
    platform::GroupBox WarningsGroupBox{StopLeftColumn, " Warnings "};
    platform::CheckBox DIN3WarningdxfCheckBox{WarningsGroupBox, "DIN3 Rotor stop"};
    platform::CheckBox HCWarningdxfCheckBox{WarningsGroupBox, "Heater Off"};
    platform::GroupBox ErrorsGroupBox{StopLeftColumn, " Errors "};
    platform::Edit StopCodeAdvEdit{ErrorsGroupBox, "StopCode"};
    platform::Column StopRightColumn{StopColumns};
    platform::GroupBox AINStopGroupBox{StopRightColumn, " AIN Stop "};
    platform::CheckBox AI1dxfCheckBox{AINStopGroupBox, "AIN1 Sensor error"};
    platform::CheckBox AI2dxfCheckBox{AINStopGroupBox, "AIN2 Sensor error"};
    platform::CheckBox AI3dxfCheckBox{AINStopGroupBox, "AIN3 Sensor error"};
    platform::CheckBox AI4dxfCheckBox{AINStopGroupBox, "AIN4 Sensor error"};
    platform::CheckBox AI5dxfCheckBox{AINStopGroupBox, "AIN5 Sensor error"};
    platform::CheckBox AI6dxfCheckBox{AINStopGroupBox, "AIN6 Sensor error"};
    platform::CheckBox AI7dxfCheckBox{AINStopGroupBox, "AIN7 Sensor error"};
    platform::CheckBox AI8dxfCheckBox{AINStopGroupBox, "AIN8 Sensor error"};
    platform::CheckBox AI9dxfCheckBox{AINStopGroupBox, "AIN9 Sensor error"};
    platform::CheckBox AI10dxfCheckBox{AINStopGroupBox, "AIN10 Sensor error"};
    platform::GroupBox StopGroupBox{StopRightColumn, " Stop "};
    platform::CheckBox Stop1dxfCheckBox{StopGroupBox};   // hidden, not driven
    platform::CheckBox Stop2dxfCheckBox{StopGroupBox};   // hidden, not driven
    platform::CheckBox Stop3dxfCheckBox{StopGroupBox, "Supply air low temp."};
    platform::CheckBox Stop4dxfCheckBox{StopGroupBox, "Supply air overheating"};
    platform::CheckBox Stop5dxfCheckBox{StopGroupBox};   // hidden, not driven
    platform::CheckBox StopCntrl1dxfCheckBox{StopGroupBox, "Stop control"};
    platform::CheckBox StopCntrl2dxfCheckBox{StopGroupBox, "Electric heater overheating"};
    platform::CheckBox StopCntrl3dxfCheckBox{StopGroupBox, "Return water low temp."};
    platform::CheckBox StopCntrl4dxfCheckBox{StopGroupBox, "Frost possibility"};

    // The parameter pages; their controls come with their read plans and edits.
    platform::TabSheet SettingsTabSheet{MainPageControl, "Settings"};
    platform::TabSheet HeatingTabSheet{MainPageControl, "Heating"};
    platform::TabSheet CoolingTabSheet{MainPageControl, "Cooling"};
    platform::TabSheet CascadeTabSheet{MainPageControl, "Cascade"};
    platform::TabSheet InOutTabSheet{MainPageControl, "In/Out"};
    platform::TabSheet TimersTabSheet{MainPageControl, "Timers"};
    platform::GroupBox BoardIdentificationGroupBox{TimersTabSheet, " Board Identification ",
                                                   platform::Container::Layout::Row};
    platform::Edit SerialNo1AdvEdit{BoardIdentificationGroupBox, "Series", platform::EditType::Numeric};
    platform::Button Set1VrDemoButton{BoardIdentificationGroupBox, "Set", platform::Button::Kind::Graphic};
    platform::TabSheet VentilationTabSheet{MainPageControl, "Ventilation"};
    platform::GroupBox FanModeGroupBox{VentilationTabSheet, " Mode "};
    platform::CheckBox ThreeSpeeddxfCheckBox{FanModeGroupBox, " 3 Speed"};
    platform::CheckBox FixedValdxfCheckBox{FanModeGroupBox, "Fixed Values"};
    platform::CheckBox PControldxfCheckBox{FanModeGroupBox, "Pressure Control"};
    platform::CheckBox WithoutExhaustdxfCheckBox{FanModeGroupBox, "Without Exhaust"};
    platform::TabSheet CalibrationTabSheet{MainPageControl, "Calibration"};
    platform::TabSheet ParametersTabSheet{MainPageControl, "Parameters"};

    // "Control": the controller's states and the debug variables.
    platform::TabSheet ControlTabSheet{MainPageControl, "Control"};
    platform::GroupBox StatesGroupBox{ControlTabSheet, " States "};
    platform::Grid StatesGrid{StatesGroupBox, 2};
    platform::Edit TRecuAdvEdit{StatesGrid, "trecu"};
    platform::Label TRecuUnitLabel{StatesGrid, "%"};
    platform::Edit RtPowerAdvEdit{StatesGrid, "rt_power"};
    platform::Label RtPowerUnitLabel{StatesGrid, "%"};
    platform::Edit RtStateAdvEdit{StatesGrid, "rt_state"};
    platform::Spacer RtStateUnit{StatesGrid};
    platform::Edit RtControlStateAdvEdit{StatesGrid, "rt_control_state"};
    platform::Spacer RtControlStateUnit{StatesGrid};
    platform::Edit ControlStateAdvEdit{StatesGrid, "control_state"};
    platform::Spacer ControlStateUnit{StatesGrid};
    platform::Edit HRCControlStateAdvEdit{StatesGrid, "hrc_control_state"};
    platform::Spacer HRCControlStateUnit{StatesGrid};
    platform::Edit ControlStatusAdvEdit{StatesGrid, "control_status"};
    platform::Spacer ControlStatusUnit{StatesGrid};
    platform::Row RegulationLedRow{StatesGroupBox};
    platform::Led HeatingVrUserLed{RegulationLedRow};
    platform::Label HeatingLabel{RegulationLedRow, "Heating"};
    platform::Led CoolingVrUserLed{RegulationLedRow};
    platform::Label CoolingLabel{RegulationLedRow, "Cooling"};
    platform::Spacer RegulationLedStretch{RegulationLedRow};
    platform::GroupBox DebugVariablesGroupBox{ControlTabSheet, " Debug Variables "};
    platform::Grid DebugVariablesGrid{DebugVariablesGroupBox, 6};

    platform::StatusBar StatusBar{*this};

private:
    // Controls made at run time (owned by the window) and the families the handlers walk.
    std::array<platform::Edit*, 10> FInputREdits{};
    std::array<platform::Edit*, 10> FInputAEdits{};
    std::array<platform::Edit*, 8> FOutputREdits{};
    std::array<platform::Edit*, 8> FOutputAEdits{};
    std::array<platform::Led*, 8> FDinRLeds{};
    std::array<platform::Led*, 8> FDinALeds{};
    std::array<platform::Led*, 11> FDoutRLeds{};
    std::array<platform::Led*, 11> FDoutALeds{};
    std::array<platform::CheckBox*, 8> FDinStopBoxes{};
    std::array<platform::CheckBox*, 10> FAinStopBoxes{};
    std::array<platform::Label*, 10> FDebugDecimalTexts{};
    std::array<platform::Label*, 10> FDebugHexTexts{};
};

} // namespace zandrel
