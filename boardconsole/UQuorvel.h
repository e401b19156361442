/*
 * Declares the console's main window on the shared frame, together with the free functions and
 * tables its parameter bindings use and the unit-level pointers the other windows reach it by.
 * Control enters through the controls' handlers and the frame's overrides (poll, firmware read,
 * lost link, tab change) and runs into the split files. Data comes back through the private
 * fields, chiefly the chart fields that the chart window copies, the setting rows and the
 * Parameters transfer. Controls are plain members, so they live as long as the window and are
 * built in the order written.
 */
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
//   UQuorvelConnection.cpp  the address edit
//   UQuorvelLive.cpp        the poll, the live-block decoders and the clock button
//   UQuorvelTabs.cpp        the tab read plans (MainPageControlChange), the writes of
//                           settings, the main window's Man/Aut and Start/Stop
//   UQuorvelSettings.cpp, UQuorvelHeating.cpp, UQuorvelCooling.cpp,
//   UQuorvelCascade.cpp, UQuorvelInOut.cpp, UQuorvelTimers.cpp,
//   UQuorvelCalibration.cpp
//                           one setting tab each: design settings, the reads that fill
//                           it and the rows that write it back (boardconsole/SettingEdits.h)
//   UQuorvelBindings.cpp    the parameter binding tables: how each parameter item shows
//                           on the tabs and is taken back from them
//   UQuorvelParameters.cpp  the "Parameters" tab on the shared transfer, the definition
//                           file of the board type
//
// Program start (what main() and the tests do): CreateQuorvelForms(app) creates the
// main window and then the splash window; showing the main window shows the splash
// modally and then enables the poll.

#include "boardconsole/CalibrationEdits.h"
#include "boardconsole/ConsoleForm.h"
#include "boardconsole/LiveBlock.h"
#include "boardconsole/ParameterFields.h"
#include "boardconsole/ParameterTransfer.h"
#include "boardconsole/SettingEdits.h"
#include "boardconsole/UError.h"
#include "boardconsole/UInfo.h"
#include "boardconsole/WeekSchedule.h"
#include "platform/controls/Controls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

using boardconsole::TErrorForm;
using boardconsole::TInfo;

class TForm1;

// Unit-level references: the main window, the splash and the open error window.
extern TForm1* Form1;
// Handed by reference to the splash window, which clears it on destruction while it still names
// that window, so it reads null once the splash is gone.
extern TInfo* Info;
// Handed to each TErrorForm as its reference. Closing or destroying that window clears it while it
// still names that window.
extern TErrorForm* ErrorForm;

// Creates the main window (the application's main form) and then the splash window.
TForm1& CreateQuorvelForms(platform::Application& app);

// The temperature-correction rows of the parameter binding: each shows its register
// value (given as the first of the item's values) in the window's controls.
void ApplyTCorValue(const std::int16_t* values);
void ApplyTCorStart(const std::int16_t* values);
void ApplyTCorStop(const std::int16_t* values);

// Timers T1 .. T12 are kept in seconds and shown in their label's unit: seconds per unit.
inline constexpr std::array<std::uint16_t, 12> TimerMultiplier = {1, 1, 60, 1, 60, 60, 60, 60, 60, 60, 60, 60};
// Register 39 in 0.01 V for the items of the delta U list ("0,1 V" .. "2,0V").
inline constexpr std::array<std::uint16_t, 5> DeltaUValues = {10, 20, 50, 100, 200};

// One parameter item of the J7 board: its name (the binding row's functions are
// Apply<Name> and Collect<Name>), its first register and its register count.
struct ParameterItemPlace {
    const char* Name;
    std::uint16_t FirstRegister;
    // Counts the consecutive 16-bit registers the item covers from FirstRegister; for example, an
    // item with FirstRegister 100 and Registers 3 spans registers 100, 101 and 102.
    std::int32_t Registers;
};
// The items in definition-file order, for boards without and with temperature
// correction ("j7_0parameters.def", "j7_1parameters.def").
extern const std::array<ParameterItemPlace, 74> ParameterItemsWithoutCorrection;
// This array is three items longer (77 against 74), so indexes 74 .. 76 fit only here.
// ApplyParameterItem and CollectParameterItem take indexes into this longer array.
extern const std::array<ParameterItemPlace, 77> ParameterItemsWithCorrection;
// The binding tables: row i shows and takes the registers of definition item i.
extern const std::array<boardconsole::ParameterBinding, 74> ParameterBindingsWithoutCorrection;
// Each table has exactly as many rows as the item array of the same board kind (74 and 77), which
// keeps row i and definition item i in step.
extern const std::array<boardconsole::ParameterBinding, 77> ParameterBindingsWithCorrection;
// By FBoardType: 0 without correction; 1, 2 and 3 with it.
extern const std::array<std::span<const boardconsole::ParameterBinding>, 4> ParameterBindingTables;

// On top of the shared frame, the window overrides the live poll, the tab change, the firmware
// read and the lost-link notice; the other work hangs on the handlers declared below.
class TForm1 : public boardconsole::TConsoleForm {
public:
    // Sets Form1 to this window first. It then builds the layout, binds the events and builds the
    // main-window edits, the seven setting tabs and the parameter bindings, in that order. Finally
    // it clears the definition path, sets the setup address to 254 and calls created() last.
    explicit TForm1(platform::Application& app);
    // Clears Form1 only while it still names this window. A chart window fed afterwards then finds
    // no main window and appends nothing, instead of reading a destroyed one.
    ~TForm1() override;

    // --- window events -----------------------------------------------------------
    void FormCreate();
    // Writes the program ini and then frees the parameter items. The close action is left at its
    // default, so closing this window ends the program.
    void FormClose(platform::CloseAction& Action);
    // Acts only on F1 (board type 0, without correction) and F2 (type 1, with correction), and not
    // while the transfer's chain runs. It then retitles the window, sets the definition path,
    // re-reads the visible tab, frees the items and reads the new definition file, in that order,
    // so the tab re-read still runs over the old items.
    void FormKeyDown(int& Key, unsigned Shift);
    // Cuts the caption from the character before the first '[' onward (at most 100 characters), so
    // "Name [Old tag]" becomes "Name"; a '[' at index 0 cuts from 0. Only board types 0 and 1 get
    // a new tag, a definition path under the program folder's deffiles, and the correction
    // controls shown (type 1) or hidden (type 0). Any other type leaves the caption untagged and
    // the path as it was.
    void ApplyBoardType();

    // --- connection (the rest is the shared frame's) -------------------------------
    void AddressAdvEditExit();
    void AddressAdvEditKeyPress(char& Key);
    // Opens a new chart window (UChart.cpp).
    void ChartVrButtonClick();
    // Reads what the visible tab shows (runs on a tab change, on every connect and
    // after F1/F2). The live tabs are filled by the poll and read nothing here.
    void MainPageControlChange() override;
    // Reads the calibration status LEDs (firmware 1000 and later, while connected).
    void RequestCalibrationStatus();

    // --- setting edits with logic of their own (the others are rows of FEdits) -----
    void StartStopVrButtonClick();
    void DindxfCheckBoxClick();
    void AIN56ColumnComboBoxChange(platform::Control& Sender);
    void AInv56dxfCheckBoxClick(platform::Control& Sender);
    void StagedxfCheckBoxClick(platform::Control& Sender);
    // "Calibration": choosing an input puts its default limits into the limit edits,
    // choosing an output sets up its code range and design codes; nothing is sent.
    void InputRadioGroupClick();
    void OutputRadioGroupClick();
    void SetVrButtonClick();
    void AddressVrDemoButtonClick();
    void DecodeNewBoardAddress(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                               std::uint16_t Length);
    // Initial texts of the Settings edits; writes nothing.
    void SetDefaultSettings();

    // --- parameter sets ----------------------------------------------------------
    // The definition file at FDefinitionPath into the item arrays, bound to the table
    // of FBoardType (a file that does not fit it is refused whole, with a memo line).
    void ReadDefinitionFile();
    // FormKeyDown calls this between the tab re-read and ReadDefinitionFile, and FormClose calls
    // it after the program ini is written.
    void FreeParameterItems();
    // The two halves of binding row `item` (an index into ParameterItemsWithCorrection):
    // what the rows of both tables call.
    void ApplyParameterItem(std::size_t item, const std::int16_t* values);
    // Both halves take an index into ParameterItemsWithCorrection (0 .. 76), whichever table the
    // calling row belongs to. Apply only reads the values it is given, while Collect gets a
    // writable pointer for the item's registers.
    void CollectParameterItem(std::size_t item, std::int16_t* values);
    // The Parameters page's controller (items, chains, files).
    boardconsole::TParameterTransfer& Transfer() { return FTransfer; }
    // How each parameter item shows on the tabs, in the order of ParameterItemsWithCorrection.
    const std::vector<boardconsole::ItemBinding>& ParameterItemBindings() const { return FParameterItems; }

    // --- live values poll --------------------------------------------------------
    void PollLiveValues() override;
    // Each decoder takes the client that answered, the unit address, the reply bytes and their
    // count, the same shape as DecodeNewBoardAddress.
    void DecodeLiveValues(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeStopLevels(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeVersionAndSerial(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                std::uint16_t Length);
    void TimeVrButtonClick();

    // --- read-only views of the state, for the chart window and the tests ----------
    std::uint8_t SetupAddress() const { return FSetupAddress; }
    // The path ApplyBoardType last set: deffiles/j7_0parameters.def or j7_1parameters.def under
    // the program folder. It is empty when the board type has been neither 0 nor 1 since start-up,
    // because the constructor clears it.
    const std::string& DefinitionPath() const { return FDefinitionPath; }
    // FormCreate sets this to 0, and it stays 0 until the board's version has been read.
    std::uint16_t FirmwareVersion() const { return FFirmwareVersion; }
    std::int16_t CorrectionStart() const { return FCorrectionStart; }
    std::int16_t CorrectionStop() const { return FCorrectionStop; }
    // TChartForm::AppendChartSample copies this view and the six below into one ChartSample at
    // each feed. The Tin and Ain values start as the no-value marker.
    const std::array<float, 4>& ChartTin() const { return FChartTin; }
    float ChartTupd() const { return FChartTupd; }
    float ChartTupt() const { return FChartTupt; }
    const std::array<float, 2>& ChartAin() const { return FChartAin; }
    const std::array<float, 2>& ChartRib() const { return FChartRib; }
    const std::array<float, 4>& ChartOut() const { return FChartOut; }
    // Rel1 .. Rel4 then Sim1 .. Sim3. The chart turns flag i into value 14 + i, drawn at its row's
    // on or off level.
    const std::array<bool, 7>& ChartRelays() const { return FChartRelays; }
    // The week schedule of the "Timers" tab: its memory (FScheduleTimes,
    // FScheduleLevels), its controls' handlers and the binding rows' way in.
    boardconsole::TScheduleEditor& Schedule() { return *FSchedule; }

    // One read of a tab's plan: the block, the decoder's name and what it shows.
    struct RegisterShown {
        std::uint16_t Register;
        boardconsole::ShowValue Show;
    };
    struct TabRead {
        const char* Decoder;
        // The block asked for is registers First .. First + Count - 1; for example, First 40 with
        // Count 6 covers registers 40 to 45.
        std::uint16_t First;
        std::uint16_t Count;
        std::vector<RegisterShown> Shown;
        std::function<bool()> When = {};   // issued only while this holds (empty: always)
    };
    struct TabPlan {
        const platform::TabSheet* Tab;
        std::vector<TabRead> Reads;
        std::function<void()> After = {};    // runs after the reads are queued
        std::function<void()> Before = {};   // runs first, also while the link is down
    };
    // The reads of every setting tab, in the order MainPageControlChange issues them.
    const std::vector<TabPlan>& TabPlans() const { return FTabPlans; }

protected:
    void ReadFirmwareVersion() override;
    // Passes the frame's lost-link notice on to the Parameters transfer and does nothing else.
    void LinkLost() override { FTransfer.LinkLost(); }

private:
    // The constructor calls BuildLayout, BindEvents and BuildMainWindowEdits first, then the seven
    // tab builders from Settings to Calibration, and BuildParameterBindings last, after every
    // tab's controls and rows exist.
    void BuildLayout();
    void BindEvents();
    // Each setting tab: design settings, its rows in FEdits, its plan in FTabPlans.
    void BuildSettingsTab();
    void BuildHeatingTab();
    void BuildCoolingTab();
    void BuildCascadeTab();
    void BuildInOutTab();
    void BuildTimersTab();
    // The constructor does not call this one directly.
    void BuildWeekSchedule();
    void BuildCalibrationTab();
    void BuildMainWindowEdits();
    void BuildParameterBindings();
    // T1AdvEdit .. T12AdvEdit; Ain1VrUserLed .. Ain6VrUserLed, Aout1VrUserLed .. Aout4VrUserLed.
    std::array<platform::Edit*, 12> TimerEdits();
    // Six input LEDs and then four output LEDs, 6 + 4 = 10; the Status grid has no AOUT5 or AOUT6
    // LED.
    std::array<platform::Led*, 10> CalibrationLeds();
    // FormCreate's start values of the calibration edits.
    void SetCalibrationDefaults();
    void IssueRead(const TabRead& read);
    void ShowRead(const TabRead& read, const std::uint8_t* pMsg, std::uint16_t Length);
    // How the shared pieces reach the board: this window's client, unit, time-out,
    // link state and callback record as they stand at each request.
    boardconsole::ConsoleLink Link();
    // Design settings shared by the tabs: decimal edits (design text "0,0" in the
    // locale's notation), whole-number edits, and up-downs whose read-only edit shows
    // the position.
    static void DesignDecimalEdits(std::initializer_list<platform::Edit*> edits, int maxLength);
    static void DesignWholeEdits(std::initializer_list<platform::Edit*> edits, int maxLength);
    static void DesignUpDown(platform::UpDown& upDown, int min, int max);
    void ShowLiveValues(const LiveValues& v);

    // The private fields of the window, in the order the other parts of the console
    // name them; FModbusClient, FSlaveAddress, FRequestTimeout, FCallbacks,
    // FConnected, FIniDirectory, FBoardType, FVersionCountdown and FCommOk are the
    // shared frame's.
    std::uint8_t FSetupAddress = 0;
    // The week schedule in memory (FScheduleTimes, FScheduleLevels) is FSchedule's,
    // made with the Timers tab (declared with the edit rows, before the controls).
    std::string FDefinitionPath;
    // The item count, both item arrays, the transfer index and the chains' completions
    // are kept by FTransfer (below the controls).
    std::uint16_t FFirmwareVersion = 0;
    std::int16_t FCorrectionStart = 0;
    std::int16_t FCorrectionStop = 0;
    // Temperatures and analog inputs start as the no-value marker, so their ValueOrGap chart rows
    // draw gaps until real values arrive. Tupd and Tupt are also ValueOrGap rows, but they start
    // at 0 and so draw 0.
    std::array<float, 4> FChartTin{NoChartValue, NoChartValue, NoChartValue, NoChartValue};
    float FChartTupd = 0;
    float FChartTupt = 0;
    std::array<float, 2> FChartAin{NoChartValue, NoChartValue};
    // The Rib and Out values have Value rows in the chart, which draw whatever is here; that is 0
    // before anything is stored.
    std::array<float, 2> FChartRib{};
    std::array<float, 4> FChartOut{};
    // Seven flags, which the chart window turns into values 14 .. 20 as 1 or 0.
    std::array<bool, 7> FChartRelays{};

    // The setting rows of every tab and their generic handlers; declared before the
    // controls whose events call them.
    boardconsole::SettingEdits FEdits{app(), boardconsole::WriteThrough(Link())};
    const boardconsole::MaskRow* FStopMask = nullptr;
    // Schedule() dereferences this without a check, so the editor must exist before Schedule() is
    // first called.
    std::unique_ptr<boardconsole::TScheduleEditor> FSchedule;
    std::unique_ptr<boardconsole::TCalibrationEditor> FCalibration;
    // Filled by the tab builders; TabPlans() hands it out read-only.
    std::vector<TabPlan> FTabPlans;
    TabRead FCalibrationStatusRead;

    // The binding functions get only the item's values and no window, so they are declared friends
    // to reach the window's private state.
    friend void ApplyTCorValue(const std::int16_t* values);
    friend void ApplyTCorStart(const std::int16_t* values);
    friend void ApplyTCorStop(const std::int16_t* values);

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

    // Each click opens a further chart window through ChartVrButtonClick; the earlier window stays
    // open.
    platform::Button ChartVrButton{LeftColumn, "Chart", platform::Button::Kind::Graphic};
    platform::Spacer LeftStretch{LeftColumn};

    // Pages appear in declaration order: Inputs && Outputs, Stop, Settings, Heating, Cooling,
    // Cascade, In/Out, Timers, Calibration, Parameters.
    platform::PageControl MainPageControl{Body};

    // "Inputs && Outputs"
    platform::TabSheet InputsOutputsTabSheet{MainPageControl, "Inputs && Outputs"};
    platform::Row IOColumns{InputsOutputsTabSheet};
    platform::GroupBox InputsGroupBox{IOColumns, " Inputs "};
    // Two columns: each input's edit and then its unit label. The four sensors are in C, and
    // inputs 5 and 6 in V.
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
    // Each row holds an LED and then its caption, IN1 .. IN8, which gives eight rows against the
    // six edits above.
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
    // Seven rows of edit and unit: four analog outputs in V, then three Simistor outputs in %.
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
    // Seven LED rows: Relay 1 .. 4, then Simistor 5 .. 7.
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
    // Eight boxes, one for each of DIN1 .. DIN8, the same count that FDinStopBoxes holds.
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
    // AI7 and AI8 are the limit-overflow boxes of AIN5 and AIN6, so eight boxes cover six inputs.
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

    // "Settings" (grids fill row by row: a caption+edit cell, then its up-down or unit)
    platform::TabSheet SettingsTabSheet{MainPageControl, "Settings"};
    platform::Row SettingsTopRow{SettingsTabSheet};
    platform::Column SettingsSensorColumn{SettingsTopRow};
    // Two cells per row: Temp. with °C, Sens. No with its up-down, Delta T with °C.
    platform::GroupBox SupplyAirGroupBox{SettingsSensorColumn, " Supply Air ", platform::Container::Layout::Grid};
    platform::Edit SupplyAirAdvEdit{SupplyAirGroupBox, "Temp.", platform::EditType::Float};
    platform::Label SupplyAirUnitLabel{SupplyAirGroupBox, "°C"};
    platform::Edit SensorNoAdvEdit{SupplyAirGroupBox, "Sens. No", platform::EditType::Numeric};
    platform::UpDown SensorNoUpDown{SupplyAirGroupBox, &SensorNoAdvEdit};
    platform::Edit DeltaTAdvEdit{SupplyAirGroupBox, "Delta T", platform::EditType::Float};
    platform::Label DeltaTUnitLabel{SupplyAirGroupBox, "°C"};
    platform::GroupBox ReturnGroupBox{SettingsSensorColumn, " Outside Air ", platform::Container::Layout::Grid};
    platform::Edit ReturnSNAdvEdit{ReturnGroupBox, "Sens. No", platform::EditType::Numeric};
    platform::UpDown ReturnUpDown{ReturnGroupBox, &ReturnSNAdvEdit};
    platform::GroupBox AntiFreezingGroupBox{SettingsSensorColumn, " Anti-freezing ", platform::Container::Layout::Grid};
    platform::Edit AntiFreezingAdvEdit{AntiFreezingGroupBox, "Temp.", platform::EditType::Float};
    platform::Label AntiFreezingUnitLabel{AntiFreezingGroupBox, "°C"};
    platform::Edit AntiFreezingSNAdvEdit{AntiFreezingGroupBox, "Sens. No", platform::EditType::Numeric};
    platform::UpDown AntiFreezingUpDown{AntiFreezingGroupBox, &AntiFreezingSNAdvEdit};
    platform::Spacer SettingsSensorStretch{SettingsSensorColumn};
    platform::Column SettingsZoneColumn{SettingsTopRow};
    platform::GroupBox ZoneGroupBox{SettingsZoneColumn, " Zone ", platform::Container::Layout::Grid};
    platform::Edit TZoneAdvEdit{ZoneGroupBox, "D zone", platform::EditType::Float};
    platform::Label TZoneUnitLabel{ZoneGroupBox, "°C"};
    platform::Edit OutNoAdvEdit{ZoneGroupBox, "Out No", platform::EditType::Numeric};
    platform::UpDown OutNoUpDown{ZoneGroupBox, &OutNoAdvEdit};
    // The five items match DeltaUValues in order. Item 2, "0,5V", stands for 50, which is 0.50 V
    // in register 39's 0.01 V steps.
    platform::ComboBox DeltaUColumnComboBox{ZoneGroupBox, {"0,1 V", "0,2 V", "0,5V", "1,0V", "2,0V"}};
    // Fills the second cell of the combo box's grid row, since the combo box has no unit or
    // up-down beside it.
    platform::Spacer DeltaUSpacer{ZoneGroupBox};
    platform::Edit THiLimAdvEdit{ZoneGroupBox, "T Hi Lim", platform::EditType::Float};
    platform::Label THiLimUnitLabel{ZoneGroupBox, "°C"};
    platform::Edit TLoLimAdvEdit{ZoneGroupBox, "T Lo Lim", platform::EditType::Float};
    platform::Label TLoLimUnitLabel{ZoneGroupBox, "°C"};
    // Speed and Out No, each with its up-down in the second cell.
    platform::GroupBox FanGroupBox{SettingsZoneColumn, " Fan ", platform::Container::Layout::Grid};
    platform::Edit SpeedAdvEdit{FanGroupBox, "Speed", platform::EditType::Numeric};
    platform::UpDown SpeedUpDown{FanGroupBox, &SpeedAdvEdit};
    platform::Edit FanOutNoAdvEdit{FanGroupBox, "Out No", platform::EditType::Numeric};
    platform::UpDown FanOutNoUpDown{FanGroupBox, &FanOutNoAdvEdit};
    platform::Spacer SettingsZoneStretch{SettingsZoneColumn};
    platform::Column SettingsStopColumn{SettingsTopRow};
    // DIN1 .. DIN8 down the first column, AIN1 .. AIN6 down the second.
    platform::GroupBox DinStopGroupBox{SettingsStopColumn, " Stop ", platform::Container::Layout::Grid};
    // DIN and AIN boxes alternate, so DINn lands in the first column with AINn beside it. With no
    // AIN7, DinStopSpacer7 takes the second cell, so DIN8 starts a new row in the first column.
    platform::CheckBox Din1dxfCheckBox{DinStopGroupBox, "DIN1"};
    platform::CheckBox Ain1dxfCheckBox{DinStopGroupBox, "AIN1"};
    platform::CheckBox Din2dxfCheckBox{DinStopGroupBox, "DIN2"};
    platform::CheckBox Ain2dxfCheckBox{DinStopGroupBox, "AIN2"};
    platform::CheckBox Din3dxfCheckBox{DinStopGroupBox, "DIN3"};
    platform::CheckBox Ain3dxfCheckBox{DinStopGroupBox, "AIN3"};
    platform::CheckBox Din4dxfCheckBox{DinStopGroupBox, "DIN4"};
    platform::CheckBox Ain4dxfCheckBox{DinStopGroupBox, "AIN4"};
    platform::CheckBox Din5dxfCheckBox{DinStopGroupBox, "DIN5"};
    platform::CheckBox Ain5dxfCheckBox{DinStopGroupBox, "AIN5"};
    platform::CheckBox Din6dxfCheckBox{DinStopGroupBox, "DIN6"};
    platform::CheckBox Ain6dxfCheckBox{DinStopGroupBox, "AIN6"};
    platform::CheckBox Din7dxfCheckBox{DinStopGroupBox, "DIN7"};
    platform::Spacer DinStopSpacer7{DinStopGroupBox};
    platform::CheckBox Din8dxfCheckBox{DinStopGroupBox, "DIN8"};
    platform::Spacer SettingsStopStretch{SettingsStopColumn};
    platform::Spacer SettingsTopRowStretch{SettingsTopRow};
    platform::Row SettingsBottomRow{SettingsTabSheet};
    platform::Column SettingsInputsColumn{SettingsBottomRow};
    // In order for each input: the level edit, the V label, the choice list and the INV box.
    platform::GroupBox AinInputsGroupBox{SettingsInputsColumn, " O-10V Inputs ", platform::Container::Layout::Grid};
    platform::Edit StopAin5AdvEdit{AinInputsGroupBox, "AIN5", platform::EditType::Float};
    platform::Label StopAin5UnitLabel{AinInputsGroupBox, "V"};
    // Seven choices. AIN6's list is the same except the last item, WATER here and HEATER there.
    platform::ComboBox AIN5ColumnComboBox{AinInputsGroupBox,
                                          {"OFF", "STOP", "REL1", "REL2", "REL3", "REL4", "WATER"}};
    platform::CheckBox AInv5dxfCheckBox{AinInputsGroupBox, "INV5"};
    platform::Edit StopAin6AdvEdit{AinInputsGroupBox, "AIN6", platform::EditType::Float};
    platform::Label StopAin6UnitLabel{AinInputsGroupBox, "V"};
    platform::ComboBox AIN6ColumnComboBox{AinInputsGroupBox,
                                          {"OFF", "STOP", "REL1", "REL2", "REL3", "REL4", "HEATER"}};
    platform::CheckBox AInv6dxfCheckBox{AinInputsGroupBox, "INV6"};
    platform::CheckBox CascadedxfCheckBox{SettingsInputsColumn, "Cascade"};
    platform::Spacer SettingsInputsStretch{SettingsInputsColumn};
    // T1 .. T6 down the first pair of columns, T7 .. T12 down the second.
    platform::Column SettingsTimersColumn{SettingsBottomRow};
    platform::GroupBox TimersGroupBox{SettingsTimersColumn, " Timers ", platform::Container::Layout::Grid};
    // T1 and T7 share a row, then T2 and T8, and so on, four cells per row. The units follow
    // TimerMultiplier: T1, T2 and T4 are in seconds (multiplier 1) and the rest in minutes (60),
    // so 5 in T3 stands for 300 seconds kept.
    platform::Edit T1AdvEdit{TimersGroupBox, "T1", platform::EditType::Numeric};
    platform::Label T1UnitLabel{TimersGroupBox, "sec"};
    platform::Edit T7AdvEdit{TimersGroupBox, "T7", platform::EditType::Numeric};
    platform::Label T7UnitLabel{TimersGroupBox, "min"};
    platform::Edit T2AdvEdit{TimersGroupBox, "T2", platform::EditType::Numeric};
    platform::Label T2UnitLabel{TimersGroupBox, "sec"};
    platform::Edit T8AdvEdit{TimersGroupBox, "T8", platform::EditType::Numeric};
    platform::Label T8UnitLabel{TimersGroupBox, "min"};
    platform::Edit T3AdvEdit{TimersGroupBox, "T3", platform::EditType::Numeric};
    platform::Label T3UnitLabel{TimersGroupBox, "min"};
    platform::Edit T9AdvEdit{TimersGroupBox, "T9", platform::EditType::Numeric};
    platform::Label T9UnitLabel{TimersGroupBox, "min"};
    platform::Edit T4AdvEdit{TimersGroupBox, "T4", platform::EditType::Numeric};
    platform::Label T4UnitLabel{TimersGroupBox, "sec"};
    platform::Edit T10AdvEdit{TimersGroupBox, "T10", platform::EditType::Numeric};
    platform::Label T10UnitLabel{TimersGroupBox, "min"};
    platform::Edit T5AdvEdit{TimersGroupBox, "T5", platform::EditType::Numeric};
    platform::Label T5UnitLabel{TimersGroupBox, "min"};
    platform::Edit T11AdvEdit{TimersGroupBox, "T11", platform::EditType::Numeric};
    platform::Label T11UnitLabel{TimersGroupBox, "min"};
    platform::Edit T6AdvEdit{TimersGroupBox, "T6", platform::EditType::Numeric};
    platform::Label T6UnitLabel{TimersGroupBox, "min"};
    platform::Edit T12AdvEdit{TimersGroupBox, "T12", platform::EditType::Numeric};
    platform::Label T12UnitLabel{TimersGroupBox, "min"};
    platform::Spacer SettingsTimersStretch{SettingsTimersColumn};
    platform::Spacer SettingsBottomRowStretch{SettingsBottomRow};
    platform::Spacer SettingsStretch{SettingsTabSheet};

    // "Heating"
    platform::TabSheet HeatingTabSheet{MainPageControl, "Heating"};
    platform::Row HeatingColumns{HeatingTabSheet};
    platform::Column HeatingWaterColumn{HeatingColumns};
    platform::GroupBox WaterHeaterGroupBox{HeatingWaterColumn, " Water Heater "};
    platform::Row WHModeRow{WaterHeaterGroupBox};
    platform::CheckBox WHNonedxfCheckBox{WHModeRow, "Off"};
    platform::CheckBox WHPIdxfCheckBox{WHModeRow, "On"};
    // Two columns: Period with sec, Output with its up-down, U Off with V.
    platform::Grid WHGrid{WaterHeaterGroupBox, 2};
    platform::Edit WHPeriodAdvEdit{WHGrid, "Period", platform::EditType::Numeric};
    platform::Label WHPeriodUnitLabel{WHGrid, "sec"};
    platform::Edit WHOutputAdvEdit{WHGrid, "Output", platform::EditType::Numeric};
    platform::UpDown WHOutputUpDown{WHGrid, &WHOutputAdvEdit};
    platform::Edit UOffAdvEdit{WHGrid, "U Off", platform::EditType::Float};
    platform::Label UOffUnitLabel{WHGrid, "V"};
    // Two cells per row: each edit, then a spacer or the Ki unit, so the three edits line up in
    // one column.
    platform::GroupBox WHPIGroupBox{WaterHeaterGroupBox, " PI ", platform::Container::Layout::Grid};
    platform::Edit WHPISPWAdvEdit{WHPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer WHPISPWSpacer{WHPIGroupBox};
    platform::Edit WHPIKpAdvEdit{WHPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer WHPIKpSpacer{WHPIGroupBox};
    platform::Edit WHPIKiAdvEdit{WHPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label WHPIKiUnitLabel{WHPIGroupBox, "sec"};
    platform::Spacer HeatingWaterStretch{HeatingWaterColumn};
    platform::Column HeatingElectricColumn{HeatingColumns};
    platform::GroupBox ElectricHeaterGroupBox{HeatingElectricColumn, " Electric Heater "};
    platform::Row EHModeRow{ElectricHeaterGroupBox};
    platform::CheckBox EHNonedxfCheckBox{EHModeRow, "Off"};
    platform::CheckBox EHPIdxfCheckBox{EHModeRow, "PI"};
    platform::CheckBox EHStagesdxfCheckBox{EHModeRow, "Stages"};
    // Holds only Period and Output; the electric heater has no U Off row.
    platform::Grid EHGrid{ElectricHeaterGroupBox, 2};
    platform::Edit EHPeriodAdvEdit{EHGrid, "Period", platform::EditType::Numeric};
    platform::Label EHPeriodUnitLabel{EHGrid, "sec"};
    platform::Edit EHOutputAdvEdit{EHGrid, "Output", platform::EditType::Numeric};
    platform::UpDown EHOutputUpDown{EHGrid, &EHOutputAdvEdit};
    platform::GroupBox EHPIGroupBox{ElectricHeaterGroupBox, " PI ", platform::Container::Layout::Grid};
    platform::Edit EHPISPWAdvEdit{EHPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer EHPISPWSpacer{EHPIGroupBox};
    platform::Edit EHPIKpAdvEdit{EHPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer EHPIKpSpacer{EHPIGroupBox};
    platform::Edit EHPIKiAdvEdit{EHPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label EHPIKiUnitLabel{EHPIGroupBox, "sec"};
    // One row per stage: its box, its output with the up-down, its power.
    platform::GroupBox StagesGroupBox{ElectricHeaterGroupBox, " Stages ", platform::Container::Layout::Grid};
    // Four columns. The header's spacers sit above the stage box and the up-down, so Output and
    // Power % head their edit columns. Each stage row then gives the box, the output edit, its
    // up-down and the power edit.
    platform::Spacer StagesHeaderSpacer{StagesGroupBox};
    platform::Label StageOutputLabel{StagesGroupBox, "Output"};
    platform::Spacer StagesHeaderUpDownSpacer{StagesGroupBox};
    platform::Label StagePowerLabel{StagesGroupBox, "Power %"};
    platform::CheckBox Stage1dxfCheckBox{StagesGroupBox, "Stage I"};
    // Has no caption, because the check box at the start of the row names the stage.
    platform::Edit Stage1AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::UpDown Stage1UpDown{StagesGroupBox, &Stage1AdvEdit};
    platform::Edit Power1AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::CheckBox Stage2dxfCheckBox{StagesGroupBox, "Stage II"};
    platform::Edit Stage2AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::UpDown Stage2UpDown{StagesGroupBox, &Stage2AdvEdit};
    platform::Edit Power2AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::CheckBox Stage3dxfCheckBox{StagesGroupBox, "Stage III"};
    platform::Edit Stage3AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::UpDown Stage3UpDown{StagesGroupBox, &Stage3AdvEdit};
    platform::Edit Power3AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::CheckBox EH3XPWMdxfCheckBox{ElectricHeaterGroupBox, "3"};
    platform::Spacer HeatingElectricStretch{HeatingElectricColumn};
    platform::Spacer HeatingColumnsStretch{HeatingColumns};

    // "Cooling"
    platform::TabSheet CoolingTabSheet{MainPageControl, "Cooling"};
    platform::Row CoolingColumns{CoolingTabSheet};
    platform::Column CoolingColumn{CoolingColumns};
    platform::GroupBox WaterCoolerGroupBox{CoolingColumn, " Water Cooler "};
    platform::Row WCModeRow{WaterCoolerGroupBox};
    platform::CheckBox WCNonedxfCheckBox{WCModeRow, "Off"};
    platform::CheckBox WCPIdxfCheckBox{WCModeRow, "On"};
    platform::Grid WCGrid{WaterCoolerGroupBox, 2};
    platform::Edit WCPeriodAdvEdit{WCGrid, "Period", platform::EditType::Numeric};
    platform::Label WCPeriodUnitLabel{WCGrid, "sec"};
    platform::Edit WCOutputAdvEdit{WCGrid, "Output", platform::EditType::Numeric};
    platform::UpDown WCOutputUpDown{WCGrid, &WCOutputAdvEdit};
    platform::GroupBox WCPIGroupBox{WaterCoolerGroupBox, " PI ", platform::Container::Layout::Grid};
    platform::Edit WCPISPWAdvEdit{WCPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer WCPISPWSpacer{WCPIGroupBox};
    platform::Edit WCPIKpAdvEdit{WCPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer WCPIKpSpacer{WCPIGroupBox};
    platform::Edit WCPIKiAdvEdit{WCPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label WCPIKiUnitLabel{WCPIGroupBox, "sec"};
    platform::GroupBox ElectricCoolerGroupBox{CoolingColumn, " Electric Cooler "};
    platform::Row ECModeRow{ElectricCoolerGroupBox};
    platform::CheckBox ECNonedxfCheckBox{ECModeRow, "Off"};
    platform::CheckBox ECIdxfCheckBox{ECModeRow, "I"};
    platform::CheckBox ECIIdxfCheckBox{ECModeRow, "II"};
    // Holds only the output number, with its up-down.
    platform::Grid ECGrid{ElectricCoolerGroupBox, 2};
    platform::Edit ECOutputAdvEdit{ECGrid, "Output", platform::EditType::Numeric};
    platform::UpDown ECOutputUpDown{ECGrid, &ECOutputAdvEdit};
    platform::Spacer CoolingStretch{CoolingColumn};
    platform::Spacer CoolingColumnsStretch{CoolingColumns};

    // "Cascade"
    platform::TabSheet CascadeTabSheet{MainPageControl, "Cascade"};
    platform::Row CascadeColumns{CascadeTabSheet};
    platform::Column CascadeLeftColumn{CascadeColumns};
    // Five temperature rows in °C, then the room sensor number with its up-down.
    platform::GroupBox CascadeGroupBox{CascadeLeftColumn, " Cascade ", platform::Container::Layout::Grid};
    platform::Edit SupplyAirMinLimitAdvEdit{CascadeGroupBox, "Supply Air Min Limit", platform::EditType::Float};
    platform::Label SupplyAirMinLimitUnitLabel{CascadeGroupBox, "°C"};
    platform::Edit SupplyAirMaxLimitAdvEdit{CascadeGroupBox, "Supply Air Max Limit", platform::EditType::Float};
    platform::Label SupplyAirMaxLimitUnitLabel{CascadeGroupBox, "°C"};
    platform::Edit MaximumDiffAdvEdit{CascadeGroupBox, "Maximum Diff.", platform::EditType::Float};
    platform::Label MaximumDiffUnitLabel{CascadeGroupBox, "°C"};
    platform::Edit RoomAirAdvEdit{CascadeGroupBox, "Room Air", platform::EditType::Float};
    platform::Label RoomAirUnitLabel{CascadeGroupBox, "°C"};
    platform::Edit DiffSuplyAirRoomAdvEdit{CascadeGroupBox, "Diff. Supply Air Room", platform::EditType::Float};
    platform::Label DiffSuplyAirRoomUnitLabel{CascadeGroupBox, "°C"};
    platform::Edit RoomSensorNoAdvEdit{CascadeGroupBox, "Sensor No", platform::EditType::Numeric};
    platform::UpDown RoomSensorNoUpDown{CascadeGroupBox, &RoomSensorNoAdvEdit};
    platform::GroupBox SeasonGroupBox{CascadeLeftColumn, " Season ", platform::Container::Layout::Row};
    platform::CheckBox SummerdxfCheckBox{SeasonGroupBox, "Summer"};
    platform::CheckBox WinterdxfCheckBox{SeasonGroupBox, "Winter"};
    platform::Spacer CascadeLeftStretch{CascadeLeftColumn};
    platform::Column CascadeRightColumn{CascadeColumns};
    // Two cells per row: Period with sec, SPW and Kp with spacers, Ki with sec.
    platform::GroupBox GroupBox5{CascadeRightColumn, " Water Cascade ", platform::Container::Layout::Grid};
    platform::Edit WCCascPeriodAdvEdit{GroupBox5, "Period", platform::EditType::Numeric};
    platform::Label WCCascPeriodUnitLabel{GroupBox5, "sec"};
    platform::Edit WCCascSPWAdvEdit{GroupBox5, "SPW", platform::EditType::Float};
    platform::Spacer WCCascSPWSpacer{GroupBox5};
    platform::Edit WCCascKpAdvEdit{GroupBox5, "Kp", platform::EditType::Float};
    platform::Spacer WCCascKpSpacer{GroupBox5};
    platform::Edit WCCascKiAdvEdit{GroupBox5, "Ki", platform::EditType::Numeric};
    platform::Label WCCascKiUnitLabel{GroupBox5, "sec"};
    platform::Spacer CascadeRightStretch{CascadeRightColumn};
    platform::Spacer CascadeColumnsStretch{CascadeColumns};

    // "In/Out": manual values and automatic/manual switches. Each A/M pair is a group
    // of its own (group index = row number within its box).
    platform::TabSheet InOutTabSheet{MainPageControl, "In/Out"};
    platform::Row InOutColumns{InOutTabSheet};
    platform::Column InOutAnalogColumn{InOutColumns};
    platform::GroupBox AnalogInputsGroupBox{InOutAnalogColumn, " Analog Inputs ", platform::Container::Layout::Grid};
    // The header row has four cells: two spacers over the edit and unit columns, then the A and M
    // buttons over the box columns. Each input row holds the edit, the unit, the A box and the M
    // box; AIN1 .. AIN4 are in °C, AIN5 and AIN6 in V.
    platform::Spacer IAnalogHeaderSpacer{AnalogInputsGroupBox};
    platform::Spacer IAnalogHeaderUnitSpacer{AnalogInputsGroupBox};
    platform::Button IAnalogAButton{AnalogInputsGroupBox, "A"};
    platform::Button IAnalogMButton{AnalogInputsGroupBox, "M"};
    platform::Edit IAnalog1AdvEdit{AnalogInputsGroupBox, "AIN1", platform::EditType::Float};
    platform::Label IAnalog1UnitLabel{AnalogInputsGroupBox, "°C"};
    // The A and M boxes carry no caption; the header row's A and M buttons name their columns.
    platform::CheckBox IAnalogA1dxfCheckBox{AnalogInputsGroupBox};
    platform::CheckBox IAnalogM1dxfCheckBox{AnalogInputsGroupBox};
    platform::Edit IAnalog2AdvEdit{AnalogInputsGroupBox, "AIN2", platform::EditType::Float};
    platform::Label IAnalog2UnitLabel{AnalogInputsGroupBox, "°C"};
    platform::CheckBox IAnalogA2dxfCheckBox{AnalogInputsGroupBox};
    platform::CheckBox IAnalogM2dxfCheckBox{AnalogInputsGroupBox};
    platform::Edit IAnalog3AdvEdit{AnalogInputsGroupBox, "AIN3", platform::EditType::Float};
    platform::Label IAnalog3UnitLabel{AnalogInputsGroupBox, "°C"};
    platform::CheckBox IAnalogA3dxfCheckBox{AnalogInputsGroupBox};
    platform::CheckBox IAnalogM3dxfCheckBox{AnalogInputsGroupBox};
    platform::Edit IAnalog4AdvEdit{AnalogInputsGroupBox, "AIN4", platform::EditType::Float};
    platform::Label IAnalog4UnitLabel{AnalogInputsGroupBox, "°C"};
    platform::CheckBox IAnalogA4dxfCheckBox{AnalogInputsGroupBox};
    platform::CheckBox IAnalogM4dxfCheckBox{AnalogInputsGroupBox};
    platform::Edit IAnalog5AdvEdit{AnalogInputsGroupBox, "AIN5", platform::EditType::Float};
    platform::Label IAnalog5UnitLabel{AnalogInputsGroupBox, "V"};
    platform::CheckBox IAnalogA5dxfCheckBox{AnalogInputsGroupBox};
    platform::CheckBox IAnalogM5dxfCheckBox{AnalogInputsGroupBox};
    platform::Edit IAnalog6AdvEdit{AnalogInputsGroupBox, "AIN6", platform::EditType::Float};
    platform::Label IAnalog6UnitLabel{AnalogInputsGroupBox, "V"};
    platform::CheckBox IAnalogA6dxfCheckBox{AnalogInputsGroupBox};
    platform::CheckBox IAnalogM6dxfCheckBox{AnalogInputsGroupBox};
    platform::GroupBox AnalogOutputsGroupBox{InOutAnalogColumn, " Analog Outputs ", platform::Container::Layout::Grid};
    // Uses the same four-cell rows as the inputs above, with OUT1 .. OUT4 in V and OUT5 .. OUT7 in
    // %.
    platform::Spacer OAnalogHeaderSpacer{AnalogOutputsGroupBox};
    platform::Spacer OAnalogHeaderUnitSpacer{AnalogOutputsGroupBox};
    platform::Button OAnalogAButton{AnalogOutputsGroupBox, "A"};
    platform::Button OAnalogMButton{AnalogOutputsGroupBox, "M"};
    platform::Edit OAnalog1AdvEdit{AnalogOutputsGroupBox, "OUT1", platform::EditType::Float};
    platform::Label OAnalog1UnitLabel{AnalogOutputsGroupBox, "V"};
    platform::CheckBox OAnalogA1dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM1dxfCheckBox{AnalogOutputsGroupBox};
    platform::Edit OAnalog2AdvEdit{AnalogOutputsGroupBox, "OUT2", platform::EditType::Float};
    platform::Label OAnalog2UnitLabel{AnalogOutputsGroupBox, "V"};
    platform::CheckBox OAnalogA2dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM2dxfCheckBox{AnalogOutputsGroupBox};
    platform::Edit OAnalog3AdvEdit{AnalogOutputsGroupBox, "OUT3", platform::EditType::Float};
    platform::Label OAnalog3UnitLabel{AnalogOutputsGroupBox, "V"};
    platform::CheckBox OAnalogA3dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM3dxfCheckBox{AnalogOutputsGroupBox};
    platform::Edit OAnalog4AdvEdit{AnalogOutputsGroupBox, "OUT4", platform::EditType::Float};
    platform::Label OAnalog4UnitLabel{AnalogOutputsGroupBox, "V"};
    platform::CheckBox OAnalogA4dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM4dxfCheckBox{AnalogOutputsGroupBox};
    platform::Edit OAnalog5AdvEdit{AnalogOutputsGroupBox, "OUT5", platform::EditType::Float};
    platform::Label OAnalog5UnitLabel{AnalogOutputsGroupBox, "%"};
    platform::CheckBox OAnalogA5dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM5dxfCheckBox{AnalogOutputsGroupBox};
    platform::Edit OAnalog6AdvEdit{AnalogOutputsGroupBox, "OUT6", platform::EditType::Float};
    platform::Label OAnalog6UnitLabel{AnalogOutputsGroupBox, "%"};
    platform::CheckBox OAnalogA6dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM6dxfCheckBox{AnalogOutputsGroupBox};
    platform::Edit OAnalog7AdvEdit{AnalogOutputsGroupBox, "OUT7", platform::EditType::Float};
    platform::Label OAnalog7UnitLabel{AnalogOutputsGroupBox, "%"};
    platform::CheckBox OAnalogA7dxfCheckBox{AnalogOutputsGroupBox};
    platform::CheckBox OAnalogM7dxfCheckBox{AnalogOutputsGroupBox};
    platform::Spacer InOutAnalogStretch{InOutAnalogColumn};
    platform::Column InOutDigitalColumn{InOutColumns};
    platform::GroupBox DigitalInputsGroupBox{InOutDigitalColumn, " Digital Inputs ", platform::Container::Layout::Grid};
    // Four cells: a spacer over the DIN boxes, then A, M, and the Inv. label over the invert
    // boxes. Each row holds the DIN box, its A and M boxes and its invert box.
    platform::Spacer IDigitalHeaderSpacer{DigitalInputsGroupBox};
    platform::Button IDigitalAButton{DigitalInputsGroupBox, "A"};
    platform::Button IDigitalMButton{DigitalInputsGroupBox, "M"};
    platform::Label InvLabel{DigitalInputsGroupBox, "Inv."};
    platform::CheckBox IDigital1dxfCheckBox{DigitalInputsGroupBox, "DIN1"};
    platform::CheckBox IDigitalA1dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM1dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv1dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital2dxfCheckBox{DigitalInputsGroupBox, "DIN2"};
    platform::CheckBox IDigitalA2dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM2dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv2dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital3dxfCheckBox{DigitalInputsGroupBox, "DIN3"};
    platform::CheckBox IDigitalA3dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM3dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv3dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital4dxfCheckBox{DigitalInputsGroupBox, "DIN4"};
    platform::CheckBox IDigitalA4dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM4dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv4dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital5dxfCheckBox{DigitalInputsGroupBox, "DIN5"};
    platform::CheckBox IDigitalA5dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM5dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv5dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital6dxfCheckBox{DigitalInputsGroupBox, "DIN6"};
    platform::CheckBox IDigitalA6dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM6dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv6dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital7dxfCheckBox{DigitalInputsGroupBox, "DIN7"};
    platform::CheckBox IDigitalA7dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM7dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv7dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigital8dxfCheckBox{DigitalInputsGroupBox, "DIN8"};
    platform::CheckBox IDigitalA8dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox IDigitalM8dxfCheckBox{DigitalInputsGroupBox};
    platform::CheckBox Inv8dxfCheckBox{DigitalInputsGroupBox};
    platform::GroupBox DigitalOutputsGroupBox{InOutDigitalColumn, " Digital Outputs ", platform::Container::Layout::Grid};
    // Three cells: a spacer over the output boxes, then A and M, followed by rows for REL1 .. REL4
    // and SIM1 .. SIM3.
    platform::Spacer ODigitalHeaderSpacer{DigitalOutputsGroupBox};
    platform::Button ODigitalAButton{DigitalOutputsGroupBox, "A"};
    platform::Button ODigitalMButton{DigitalOutputsGroupBox, "M"};
    platform::CheckBox ODigital1dxfCheckBox{DigitalOutputsGroupBox, "REL1"};
    platform::CheckBox ODigitalA1dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM1dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigital2dxfCheckBox{DigitalOutputsGroupBox, "REL2"};
    platform::CheckBox ODigitalA2dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM2dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigital3dxfCheckBox{DigitalOutputsGroupBox, "REL3"};
    platform::CheckBox ODigitalA3dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM3dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigital4dxfCheckBox{DigitalOutputsGroupBox, "REL4"};
    platform::CheckBox ODigitalA4dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM4dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigital5dxfCheckBox{DigitalOutputsGroupBox, "SIM1"};
    platform::CheckBox ODigitalA5dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM5dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigital6dxfCheckBox{DigitalOutputsGroupBox, "SIM2"};
    platform::CheckBox ODigitalA6dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM6dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigital7dxfCheckBox{DigitalOutputsGroupBox, "SIM3"};
    platform::CheckBox ODigitalA7dxfCheckBox{DigitalOutputsGroupBox};
    platform::CheckBox ODigitalM7dxfCheckBox{DigitalOutputsGroupBox};
    platform::Spacer InOutDigitalStretch{InOutDigitalColumn};
    platform::Column InOutSimColumn{InOutColumns};
    // Each output's time, then its "PWM" and "ON/OFF" boxes (one group per output).
    platform::GroupBox SimGroupBox{InOutSimColumn, " SIM ", platform::Container::Layout::Grid};
    // Four cells per row: the output's time, its sec unit, PWM and ON/OFF.
    platform::Edit SimT1AdvEdit{SimGroupBox, "T1", platform::EditType::Numeric};
    platform::Label SimT1UnitLabel{SimGroupBox, "sec"};
    platform::CheckBox Sim1PwmdxfCheckBox{SimGroupBox, "PWM"};
    platform::CheckBox Sim1OnOffdxfCheckBox{SimGroupBox, "ON/OFF"};
    platform::Edit SimT2AdvEdit{SimGroupBox, "T2", platform::EditType::Numeric};
    platform::Label SimT2UnitLabel{SimGroupBox, "sec"};
    platform::CheckBox Sim2PwmdxfCheckBox{SimGroupBox, "PWM"};
    platform::CheckBox Sim2OnOffdxfCheckBox{SimGroupBox, "ON/OFF"};
    platform::Edit SimT3AdvEdit{SimGroupBox, "T3", platform::EditType::Numeric};
    platform::Label SimT3UnitLabel{SimGroupBox, "sec"};
    platform::CheckBox Sim3PwmdxfCheckBox{SimGroupBox, "PWM"};
    platform::CheckBox Sim3OnOffdxfCheckBox{SimGroupBox, "ON/OFF"};
    platform::ComboBox AlarmOutputColumnComboBox{InOutSimColumn, {"0", "1", "2", "3", "4", "5", "6", "7"}};
    platform::Spacer InOutSimStretch{InOutSimColumn};
    platform::Spacer InOutColumnsStretch{InOutColumns};

    // "Timers": the left column is the week schedule's.
    platform::TabSheet TimersTabSheet{MainPageControl, "Timers"};
    platform::Row TimersColumns{TimersTabSheet};
    platform::Column ScheduleColumn{TimersColumns};
    // The week schedule: one day's three intervals (start, stop, level) at a time.
    platform::GroupBox TimerGroupBox{ScheduleColumn, " Week Schedule "};
    platform::RadioGroup DayRadioGroup{TimerGroupBox, " Day "};
    // Three columns: the Start, Stop and Level headings, then one row per interval. Each start
    // edit carries the interval's number as its caption, and the level lists offer 0 .. 3.
    platform::Grid IntervalGrid{TimerGroupBox, 3};
    platform::Label IntStartLabel{IntervalGrid, "Start"};
    platform::Label IntStopLabel{IntervalGrid, "Stop"};
    platform::Label IntLevelLabel{IntervalGrid, "Level"};
    platform::MaskEdit Int11AdvMaskEdit{IntervalGrid, "1"};
    platform::MaskEdit Int12AdvMaskEdit{IntervalGrid};
    platform::ComboBox Int1ColumnComboBox{IntervalGrid, {"0", "1", "2", "3"}};
    platform::MaskEdit Int21AdvMaskEdit{IntervalGrid, "2"};
    platform::MaskEdit Int22AdvMaskEdit{IntervalGrid};
    platform::ComboBox Int2ColumnComboBox{IntervalGrid, {"0", "1", "2", "3"}};
    platform::MaskEdit Int31AdvMaskEdit{IntervalGrid, "3"};
    platform::MaskEdit Int32AdvMaskEdit{IntervalGrid};
    platform::ComboBox Int3ColumnComboBox{IntervalGrid, {"0", "1", "2", "3"}};
    platform::Row ScheduleButtonRow{TimerGroupBox};
    platform::Button ReadVrButton{ScheduleButtonRow, "Read", platform::Button::Kind::Graphic};
    platform::Button WriteVrButton{ScheduleButtonRow, "Write", platform::Button::Kind::Graphic};
    platform::Spacer ScheduleStretch{ScheduleColumn};
    platform::Column TimersRightColumn{TimersColumns};
    platform::GroupBox FanSpeeddxfGroupBox{TimersRightColumn, " Fan Speed Value ", platform::Container::Layout::Grid};
    // The three fan speed values, each in V.
    platform::Edit MinSpeedAdvEdit{FanSpeeddxfGroupBox, "MIN", platform::EditType::Float};
    platform::Label MinSpeedUnitLabel{FanSpeeddxfGroupBox, "V"};
    platform::Edit MidSpeedAdvEdit{FanSpeeddxfGroupBox, "MID", platform::EditType::Float};
    platform::Label MidSpeedUnitLabel{FanSpeeddxfGroupBox, "V"};
    platform::Edit MaxSpeedAdvEdit{FanSpeeddxfGroupBox, "MAX", platform::EditType::Float};
    platform::Label MaxSpeedUnitLabel{FanSpeeddxfGroupBox, "V"};
    // Three output numbers, each with its up-down, UpDown4 .. UpDown6 in that order.
    platform::GroupBox OutputNoGroupBox{TimersRightColumn, " Output No ", platform::Container::Layout::Grid};
    platform::Edit ActiveControlAdvEdit{OutputNoGroupBox, "Active Control", platform::EditType::Numeric};
    platform::UpDown UpDown4{OutputNoGroupBox, &ActiveControlAdvEdit};
    platform::Edit AFHeaterAdvEdit{OutputNoGroupBox, "AF Heater", platform::EditType::Numeric};
    platform::UpDown UpDown5{OutputNoGroupBox, &AFHeaterAdvEdit};
    platform::Edit WaterPumpAdvEdit{OutputNoGroupBox, "Water Pump", platform::EditType::Numeric};
    platform::UpDown UpDown6{OutputNoGroupBox, &WaterPumpAdvEdit};
    platform::GroupBox AddressGroupBox{TimersRightColumn, " Address ", platform::Container::Layout::Row};
    platform::Edit BoardAddrAdvEdit{AddressGroupBox, "", platform::EditType::Numeric};
    platform::Button AddressVrDemoButton{AddressGroupBox, "Set", platform::Button::Kind::Graphic};
    platform::GroupBox SerialNoGroupBox{TimersRightColumn, " Serial No ", platform::Container::Layout::Row};
    platform::Edit SerialNoAdvEdit{SerialNoGroupBox, "", platform::EditType::Numeric};
    platform::Button SetVrButton{SerialNoGroupBox, "Set", platform::Button::Kind::Graphic};
    // ApplyBoardType shows this box, TCorValueAdvEdit, its up-down and the start and stop edits
    // for board type 1. It hides them for type 0 and leaves them as they are for any other type.
    platform::GroupBox TCordxfGroupBox{TimersRightColumn, " Temperature Correction ", platform::Container::Layout::Grid};
    platform::Edit TCorValueAdvEdit{TCordxfGroupBox, "Value", platform::EditType::Numeric};
    platform::UpDown TCorValueUpDown{TCordxfGroupBox, &TCorValueAdvEdit};
    // FormCreate gives this edit and the stop edit a label margin of 10.
    platform::MaskEdit TCorStartAdvMaskEdit{TCordxfGroupBox, "Start"};
    platform::Spacer TCorStartSpacer{TCordxfGroupBox};
    platform::MaskEdit TCorStopAdvMaskEdit{TCordxfGroupBox, "Stop"};
    platform::Spacer TimersRightStretch{TimersRightColumn};
    platform::Spacer TimersColumnsStretch{TimersColumns};

    // "Calibration"
    platform::TabSheet CalibrationTabSheet{MainPageControl, "Calibration"};
    platform::CheckBox CalibrationdxfCheckBox{CalibrationTabSheet, "Calibration"};
    platform::RadioGroup InputRadioGroup{CalibrationTabSheet, " Analog input "};
    platform::Row InputLimitRow{CalibrationTabSheet};
    platform::Edit LoLimitAdvEdit{InputLimitRow, "Low", platform::EditType::Numeric};
    platform::Label LoLimitUnitLabel{InputLimitRow, "mV"};
    platform::Button LoLimitVrDemoButton{InputLimitRow, "Lo Limit", platform::Button::Kind::Graphic};
    platform::Edit HiLimitAdvEdit{InputLimitRow, "High", platform::EditType::Numeric};
    platform::Label HiLimitUnitLabel{InputLimitRow, "mV"};
    platform::Button HiLimitVrDemoButton{InputLimitRow, "Hi Limit", platform::Button::Kind::Graphic};
    platform::RadioGroup OutputRadioGroup{CalibrationTabSheet, " Analog output "};
    // Six cells per row: the voltage edit, mV, the code edit, its up-down, the limit button and a
    // spacer, with Low on the first row and High on the second.
    platform::Grid OutputCalibrationGrid{CalibrationTabSheet, 6};
    platform::Edit LoVoltageAdvEdit{OutputCalibrationGrid, "Low", platform::EditType::Numeric};
    platform::Label LoVoltageUnitLabel{OutputCalibrationGrid, "mV"};
    platform::Edit LoCodeAdvEdit{OutputCalibrationGrid, "Code", platform::EditType::Numeric};
    platform::UpDown LoCodeUpDown{OutputCalibrationGrid, &LoCodeAdvEdit};
    platform::Button LoLimitVrButton{OutputCalibrationGrid, "Lo Limit", platform::Button::Kind::Graphic};
    platform::Spacer LoLimitSpacer{OutputCalibrationGrid};
    platform::Edit HiVoltageAdvEdit{OutputCalibrationGrid, "High", platform::EditType::Numeric};
    platform::Label HiVoltageUnitLabel{OutputCalibrationGrid, "mV"};
    platform::Edit HiCodeAdvEdit{OutputCalibrationGrid, "Code", platform::EditType::Numeric};
    platform::UpDown HiCodeUpDown{OutputCalibrationGrid, &HiCodeAdvEdit};
    platform::Button HiLimitVrButton{OutputCalibrationGrid, "Hi Limit", platform::Button::Kind::Graphic};
    platform::Spacer HiLimitSpacer{OutputCalibrationGrid};
    // Inputs down the first pair of columns, outputs down the second.
    platform::GroupBox StatusGroupBox{CalibrationTabSheet, " Status ", platform::Container::Layout::Grid};
    // Four cells per row: an input's LED and label, then an output's. Row 5 has two spacers where
    // an AOUT5 pair would be, and AIN6 ends the grid alone, which matches CalibrationLeds' six
    // inputs and four outputs.
    platform::Led Ain1VrUserLed{StatusGroupBox};
    platform::Label Ain1StatusLabel{StatusGroupBox, "AIN1"};
    platform::Led Aout1VrUserLed{StatusGroupBox};
    platform::Label Aout1StatusLabel{StatusGroupBox, "AOUT1"};
    platform::Led Ain2VrUserLed{StatusGroupBox};
    platform::Label Ain2StatusLabel{StatusGroupBox, "AIN2"};
    platform::Led Aout2VrUserLed{StatusGroupBox};
    platform::Label Aout2StatusLabel{StatusGroupBox, "AOUT2"};
    platform::Led Ain3VrUserLed{StatusGroupBox};
    platform::Label Ain3StatusLabel{StatusGroupBox, "AIN3"};
    platform::Led Aout3VrUserLed{StatusGroupBox};
    platform::Label Aout3StatusLabel{StatusGroupBox, "AOUT3"};
    platform::Led Ain4VrUserLed{StatusGroupBox};
    platform::Label Ain4StatusLabel{StatusGroupBox, "AIN4"};
    platform::Led Aout4VrUserLed{StatusGroupBox};
    platform::Label Aout4StatusLabel{StatusGroupBox, "AOUT4"};
    platform::Led Ain5VrUserLed{StatusGroupBox};
    platform::Label Ain5StatusLabel{StatusGroupBox, "AIN5"};
    platform::Spacer StatusSpacer5a{StatusGroupBox};
    platform::Spacer StatusSpacer5b{StatusGroupBox};
    platform::Led Ain6VrUserLed{StatusGroupBox};
    platform::Label Ain6StatusLabel{StatusGroupBox, "AIN6"};
    platform::Spacer CalibrationStretch{CalibrationTabSheet};

    // "Parameters"
    platform::TabSheet ParametersTabSheet{MainPageControl, "Parameters"};
    platform::GroupBox HistoryGroupBox{ParametersTabSheet, " History "};
    platform::Row ParametersButtonRow{HistoryGroupBox};
    // These four buttons, the memo and the progress bar are handed to the Parameters transfer when
    // it is built.
    platform::Button SaveButton{ParametersButtonRow, "Save"};
    platform::Button LoadButton{ParametersButtonRow, "Load"};
    platform::Button VerifyButton{ParametersButtonRow, "Verify"};
    platform::Button CompareButton{ParametersButtonRow, "Compare"};
    platform::Spacer ParametersButtonStretch{ParametersButtonRow};
    platform::Memo ParametersMemo{HistoryGroupBox};
    platform::ProgressBar WritedxfProgressBar{HistoryGroupBox};

    platform::StatusBar StatusBar{*this};

private:
    // The shared controller of the Parameters page, after the controls it binds.
    boardconsole::TParameterTransfer FTransfer{
        *this,
        {&SaveButton, &LoadButton, &VerifyButton, &CompareButton, &ParametersMemo, &WritedxfProgressBar},
        Link()};
    // How each parameter item shows on the tabs (BuildParameterBindings).
    std::vector<boardconsole::ItemBinding> FParameterItems;

    // Sized to the controls the arrays stand for: six input edits, seven output edits, eight input
    // LEDs and seven output LEDs. Every slot starts null.
    std::array<platform::Edit*, 6> FInputEdits{};
    std::array<platform::Edit*, 7> FOutputEdits{};
    std::array<platform::Led*, 8> FInputLeds{};
    std::array<platform::Led*, 7> FOutputLeds{};
    // The Stop tab's boxes: eight DIN, eight AIN (AI7 and AI8 included) and five stop boxes. Every
    // slot starts null.
    std::array<platform::CheckBox*, 8> FDinStopBoxes{};
    std::array<platform::CheckBox*, 8> FAinStopBoxes{};
    std::array<platform::CheckBox*, 5> FStopBoxes{};
};

} // namespace quorvel
