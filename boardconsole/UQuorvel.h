#pragma once
// The Quorvel console's main window for the J7 ventilation controller board.
//
// One window talks to one board through one of its two clients (serial line or
// Ethernet), polls the live block every ReadTimer tick and shows it. The class is split
// by concern over several files; the connection, the clients' events, the error-window
// latch, the period edit and the program ini are the frame both consoles share
// (boardconsole::TConsoleForm):
//   UQuorvel.cpp            start-up, program ini, board type, keys
//   UQuorvelLayout.cpp      the controls and their design-time settings
//   UQuorvelConnection.cpp  the address edit and the page reads
//   UQuorvelLive.cpp        the poll, the live-block decoders and the clock button
//
// Program start (what main() and the tests do): CreateQuorvelForms(app) creates the
// main window and then the splash window; showing the main window shows the splash
// modally and then enables the poll.

#include "boardconsole/ConsoleForm.h"
#include "boardconsole/LiveBlock.h"
#include "boardconsole/UError.h"
#include "boardconsole/UInfo.h"
#include "platform/controls/Controls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

using boardconsole::TErrorForm;
using boardconsole::TInfo;

class TForm1;

// Unit-level references: the main window, the splash and the open error window.
extern TForm1* Form1;
extern TInfo* Info;
extern TErrorForm* ErrorForm;

// Creates the main window (the application's main form) and then the splash window.
TForm1& CreateQuorvelForms(platform::Application& app);

class TForm1 : public boardconsole::TConsoleForm {
public:
    explicit TForm1(platform::Application& app);
    ~TForm1() override;

    // --- window events -----------------------------------------------------------
    void FormCreate();
    void FormClose(platform::CloseAction& Action);
    void FormKeyDown(int& Key, unsigned Shift);
    void ApplyBoardType();

    // --- connection (the rest is the shared frame's) -------------------------------
    void AddressAdvEditExit();
    void AddressAdvEditKeyPress(char& Key);
    // Reads what the visible tab shows (runs on a tab change, on every connect and
    // after F1/F2). The live tabs are filled by the poll and read nothing here.
    void MainPageControlChange() override;

    // --- live values poll --------------------------------------------------------
    void PollLiveValues() override;
    void DecodeLiveValues(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeStopLevels(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeVersionAndSerial(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                std::uint16_t Length);
    void TimeVrButtonClick();

    // --- read-only views of the state, for the chart window and the tests ----------
    std::uint8_t SetupAddress() const { return FSetupAddress; }
    const std::string& DefinitionPath() const { return FDefinitionPath; }
    std::uint16_t FirmwareVersion() const { return FFirmwareVersion; }
    const std::array<float, 4>& ChartTin() const { return FChartTin; }
    float ChartTupd() const { return FChartTupd; }
    float ChartTupt() const { return FChartTupt; }
    const std::array<float, 2>& ChartAin() const { return FChartAin; }
    const std::array<float, 2>& ChartRib() const { return FChartRib; }
    const std::array<float, 4>& ChartOut() const { return FChartOut; }
    const std::array<bool, 7>& ChartRelays() const { return FChartRelays; }

protected:
    void ReadFirmwareVersion() override;

private:
    void BuildLayout();
    void BindEvents();
    void ShowLiveValues(const LiveValues& v);

    // The private fields of the window, in the order the other parts of the console
    // name them; FModbusClient, FSlaveAddress, FRequestTimeout, FCallbacks,
    // FConnected, FIniDirectory, FBoardType, FVersionCountdown and FCommOk are the
    // shared frame's.
    std::uint8_t FSetupAddress = 0;
    std::array<std::int32_t, 42> FScheduleTimes{};
    std::array<std::uint16_t, 21> FScheduleLevels{};
    std::string FDefinitionPath;
    std::int32_t FItemCount = 0;
    std::int32_t FTransferIndex = 0;
    std::uint16_t FFirmwareVersion = 0;
    std::int16_t FCorrectionStart = 0;
    std::int16_t FCorrectionStop = 0;
    std::function<void()> FReadAllDone;
    std::function<void()> FWriteAllDone;
    std::array<float, 4> FChartTin{NoChartValue, NoChartValue, NoChartValue, NoChartValue};
    float FChartTupd = 0;
    float FChartTupt = 0;
    std::array<float, 2> FChartAin{NoChartValue, NoChartValue};
    std::array<float, 2> FChartRib{};
    std::array<float, 4> FChartOut{};
    std::array<bool, 7> FChartRelays{};

public:
    // --- controls (declaration order is layout and tab order; the connection group
    // and the clients are the shared frame's) --------------------------------------
    platform::GroupBox DateTimeGroupBox{LeftColumn, " Date && Time "};
    platform::Label YearDateStaticText{DateTimeGroupBox, "2004-01-01"};
    platform::Label TimeStaticText{DateTimeGroupBox, "00:00:00"};
    platform::Row DayRow{DateTimeGroupBox};
    platform::Label DayStaticText{DayRow, "Sunday"};
    platform::Button TimeVrButton{DayRow, "Set", platform::Button::Kind::Graphic};

    platform::Row ModeFanRow{LeftColumn};
    platform::GroupBox ModeGroupBox{ModeFanRow, " Mode "};
    platform::CheckBox ModeMandxfCheckBox{ModeGroupBox, "Man"};
    platform::CheckBox ModeAutdxfCheckBox{ModeGroupBox, "Aut"};
    platform::GroupBox FanSpeedGroupBox{ModeFanRow, " Fan speed "};
    platform::Label FanSpeedVrLabel{FanSpeedGroupBox, "0"};

    platform::GroupBox StartStopGroupBox{LeftColumn, " Start/Stop ", platform::Container::Layout::Row};
    platform::Led StartStopVrUserLed{StartStopGroupBox};
    platform::Button StartStopVrButton{StartStopGroupBox, "Start", platform::Button::Kind::Graphic};

    platform::Button ChartVrButton{LeftColumn, "Chart", platform::Button::Kind::Graphic};
    platform::Spacer LeftStretch{LeftColumn};

    platform::PageControl MainPageControl{Body};

    // "Inputs && Outputs"
    platform::TabSheet InputsOutputsTabSheet{MainPageControl, "Inputs && Outputs"};
    platform::Row IOColumns{InputsOutputsTabSheet};
    platform::GroupBox InputsGroupBox{IOColumns, " Inputs "};
    platform::Grid InputEditsGrid{InputsGroupBox, 2};
    platform::Edit IN1AdvEdit{InputEditsGrid, "Sensor 1"};
    platform::Label IN1UnitLabel{InputEditsGrid, "C"};
    platform::Edit IN2AdvEdit{InputEditsGrid, "Sensor 2"};
    platform::Label IN2UnitLabel{InputEditsGrid, "C"};
    platform::Edit IN3AdvEdit{InputEditsGrid, "Sensor 3"};
    platform::Label IN3UnitLabel{InputEditsGrid, "C"};
    platform::Edit IN4AdvEdit{InputEditsGrid, "Sensor 4"};
    platform::Label IN4UnitLabel{InputEditsGrid, "C"};
    platform::Edit IN5AdvEdit{InputEditsGrid, "Input    5"};
    platform::Label IN5UnitLabel{InputEditsGrid, "V"};
    platform::Edit IN6AdvEdit{InputEditsGrid, "Input    6"};
    platform::Label IN6UnitLabel{InputEditsGrid, "V"};
    platform::Grid InputLedGrid{InputsGroupBox, 2};
    platform::Led IN1VrUserLed{InputLedGrid};
    platform::Label IN1LedLabel{InputLedGrid, "Supply air fan overheat"};
    platform::Led IN2VrUserLed{InputLedGrid};
    platform::Label IN2LedLabel{InputLedGrid, "Exhaust air fan overheat"};
    platform::Led IN3VrUserLed{InputLedGrid};
    platform::Label IN3LedLabel{InputLedGrid, "Electric heater overheat"};
    platform::Led IN4VrUserLed{InputLedGrid};
    platform::Label IN4LedLabel{InputLedGrid, "Rotor stop"};
    platform::Led IN5VrUserLed{InputLedGrid};
    platform::Label IN5LedLabel{InputLedGrid, "Stop signal"};
    platform::Led IN6VrUserLed{InputLedGrid};
    platform::Label IN6LedLabel{InputLedGrid, "Change supply air filter"};
    platform::Led IN7VrUserLed{InputLedGrid};
    platform::Label IN7LedLabel{InputLedGrid, "Change exhaust air filter"};
    platform::Led IN8VrUserLed{InputLedGrid};
    platform::Label IN8LedLabel{InputLedGrid, "Fire alarm"};
    platform::GroupBox OutputsGroupBox{IOColumns, " Outputs "};
    platform::Grid OutputEditsGrid{OutputsGroupBox, 2};
    platform::Edit OUT1AdvEdit{OutputEditsGrid, "AOutput 1"};
    platform::Label OUT1UnitLabel{OutputEditsGrid, "V"};
    platform::Edit OUT2AdvEdit{OutputEditsGrid, "AOutput 2"};
    platform::Label OUT2UnitLabel{OutputEditsGrid, "V"};
    platform::Edit OUT3AdvEdit{OutputEditsGrid, "AOutput 3"};
    platform::Label OUT3UnitLabel{OutputEditsGrid, "V"};
    platform::Edit OUT4AdvEdit{OutputEditsGrid, "AOutput 4"};
    platform::Label OUT4UnitLabel{OutputEditsGrid, "V"};
    platform::Edit OUT5AdvEdit{OutputEditsGrid, "Simistor  5"};
    platform::Label OUT5UnitLabel{OutputEditsGrid, "%"};
    platform::Edit OUT6AdvEdit{OutputEditsGrid, "Simistor  6"};
    platform::Label OUT6UnitLabel{OutputEditsGrid, "%"};
    platform::Edit OUT7AdvEdit{OutputEditsGrid, "Simistor  7"};
    platform::Label OUT7UnitLabel{OutputEditsGrid, "%"};
    platform::Grid OutputLedGrid{OutputsGroupBox, 2};
    platform::Led OUT1VrUserLed{OutputLedGrid};
    platform::Label OUT1LedLabel{OutputLedGrid, "Relay     1"};
    platform::Led OUT2VrUserLed{OutputLedGrid};
    platform::Label OUT2LedLabel{OutputLedGrid, "Relay     2"};
    platform::Led OUT3VrUserLed{OutputLedGrid};
    platform::Label OUT3LedLabel{OutputLedGrid, "Relay     3"};
    platform::Led OUT4VrUserLed{OutputLedGrid};
    platform::Label OUT4LedLabel{OutputLedGrid, "Relay     4"};
    platform::Led OUT5VrUserLed{OutputLedGrid};
    platform::Label OUT5LedLabel{OutputLedGrid, "Simistor 5"};
    platform::Led OUT6VrUserLed{OutputLedGrid};
    platform::Label OUT6LedLabel{OutputLedGrid, "Simistor 6"};
    platform::Led OUT7VrUserLed{OutputLedGrid};
    platform::Label OUT7LedLabel{OutputLedGrid, "Simistor 7"};

    // "Stop"
    platform::TabSheet StopTabSheet{MainPageControl, "Stop"};
    platform::Row StopColumns{StopTabSheet};
    platform::GroupBox DINStopGroupBox{StopColumns, " DIN Stop "};
    platform::CheckBox DI1dxfCheckBox{DINStopGroupBox, "DIN1 Supply air fan overh."};
    platform::CheckBox DI2dxfCheckBox{DINStopGroupBox, "DIN2 Exhaust air fan overh."};
    platform::CheckBox DI3dxfCheckBox{DINStopGroupBox, "DIN3 Electric heater overh."};
    platform::CheckBox DI4dxfCheckBox{DINStopGroupBox, "DIN4 Rotor stop"};
    platform::CheckBox DI5dxfCheckBox{DINStopGroupBox, "DIN5 Stop signal"};
    platform::CheckBox DI6dxfCheckBox{DINStopGroupBox, "DIN6 Change supply air filter"};
    platform::CheckBox DI7dxfCheckBox{DINStopGroupBox, "DIN7 Change exhaust air filter"};
    platform::CheckBox DI8dxfCheckBox{DINStopGroupBox, "DIN8 Fire alarm"};
    platform::Column StopRightColumn{StopColumns};
    platform::GroupBox AINStopGroupBox{StopRightColumn, " AIN Stop "};
    platform::CheckBox AI1dxfCheckBox{AINStopGroupBox, "AIN1 Controller error"};
    platform::CheckBox AI2dxfCheckBox{AINStopGroupBox, "AIN2 Controller error"};
    platform::CheckBox AI3dxfCheckBox{AINStopGroupBox, "AIN3 Controller error"};
    platform::CheckBox AI4dxfCheckBox{AINStopGroupBox, "AIN4 Controller error"};
    platform::CheckBox AI5dxfCheckBox{AINStopGroupBox, "AIN5 Controller error"};
    platform::CheckBox AI6dxfCheckBox{AINStopGroupBox, "AIN6 Controller error"};
    platform::CheckBox AI7dxfCheckBox{AINStopGroupBox, "AIN5 Limit overflow"};
    platform::CheckBox AI8dxfCheckBox{AINStopGroupBox, "AIN6 Limit overflow"};
    platform::GroupBox StopGroupBox{StopRightColumn, " Stop "};
    platform::CheckBox Stop1dxfCheckBox{StopGroupBox, "Return water low temp."};
    platform::CheckBox Stop2dxfCheckBox{StopGroupBox, "Frost possibility"};
    platform::CheckBox Stop3dxfCheckBox{StopGroupBox, "Supply air low temp."};
    platform::CheckBox Stop4dxfCheckBox{StopGroupBox, "Supply air overheating"};
    platform::CheckBox Stop5dxfCheckBox{StopGroupBox, "Electric heater overheating"};
    platform::GroupBox ErrorsGroupBox{StopGroupBox, " Errors "};
    platform::Edit StopCodeAdvEdit{ErrorsGroupBox, "StopCode"};

    // The setting tabs; their controls come with their read plans and edits.
    platform::TabSheet SettingsTabSheet{MainPageControl, "Settings"};
    platform::TabSheet HeatingTabSheet{MainPageControl, "Heating"};
    platform::TabSheet CoolingTabSheet{MainPageControl, "Cooling"};
    platform::TabSheet CascadeTabSheet{MainPageControl, "Cascade"};
    platform::TabSheet InOutTabSheet{MainPageControl, "In/Out"};
    platform::TabSheet TimersTabSheet{MainPageControl, "Timers"};
    platform::GroupBox TCordxfGroupBox{TimersTabSheet, " Temperature Correction "};
    platform::Row TCorValueRow{TCordxfGroupBox};
    platform::Edit TCorValueAdvEdit{TCorValueRow, "Value", platform::EditType::Numeric};
    platform::UpDown TCorValueUpDown{TCorValueRow, &TCorValueAdvEdit};
    platform::MaskEdit TCorStartAdvMaskEdit{TCordxfGroupBox, "Start"};
    platform::MaskEdit TCorStopAdvMaskEdit{TCordxfGroupBox, "Stop"};
    platform::TabSheet CalibrationTabSheet{MainPageControl, "Calibration"};
    platform::TabSheet ParametersTabSheet{MainPageControl, "Parameters"};

    platform::StatusBar StatusBar{*this};

private:
    std::array<platform::Edit*, 6> FInputEdits{};
    std::array<platform::Edit*, 7> FOutputEdits{};
    std::array<platform::Led*, 8> FInputLeds{};
    std::array<platform::Led*, 7> FOutputLeds{};
    std::array<platform::CheckBox*, 8> FDinStopBoxes{};
    std::array<platform::CheckBox*, 8> FAinStopBoxes{};
    std::array<platform::CheckBox*, 5> FStopBoxes{};
};

} // namespace quorvel
