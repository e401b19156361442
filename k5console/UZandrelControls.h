/*
 * Declares each designed control of the Zandrel window as a member that is initialised with its
 * parent container. C++ builds members in declaration order, so every parent exists before the
 * controls placed in it. A grid takes its children one cell at a time in that order. Spacers and
 * unit labels pad the rows so that every row fills the same number of cells. The page files find
 * these controls by member name and tie them to controller registers; the clock, cascade and
 * calibration code in this document are examples.
 */
#pragma once
// The Zandrel main window's designed controls: the live area beside the pages, the
// page control with its twelve pages, and the status bar. Their declaration order is
// the layout and the tab order.
//
// TZandrelControls sits between the frame both consoles share (boardconsole::
// TConsoleForm: the outer layout, the connection group, the clients and the poll
// timer, declared before these controls) and the window TForm1 (UZandrel.h: the
// handlers, the state, the edit rows, the transfer). As a base class its controls are
// made before any member of TForm1 and destroyed after all of them: members that bind
// controls (the transfer) can name them in their initialisers, and TForm1's destructor
// takes the controls out of the operator's reach before its members go. Design-time
// settings, the controls made at run time and the event bindings are in
// UZandrelLayout.cpp and the page files.

#include "boardconsole/ConsoleForm.h"
#include "platform/controls/Controls.h"

#include <string>
#include <vector>

namespace zandrel {

// Items of the pages' lists: "1" .. "4", the stop codes, the correction values "9" .. "-9".
std::vector<std::string> NumberItems(int first, int last);
std::vector<std::string> StopCodeItems();
std::vector<std::string> CorrectionItems();
// The literal is split in two so that the letter C is not read as part of the hex escape before
// it, which would otherwise swallow it.
inline constexpr const char* DegreesCelsius = "\xC2\xB0""C";

// A control is laid out when it is constructed, so moving a member to another place moves it on
// screen and in the tab order, and may change which grid cell it fills.
class TZandrelControls : public boardconsole::TConsoleForm {
protected:
    // TForm1 makes it with the console's unit (program ini, splash, error window).
    using boardconsole::TConsoleForm::TConsoleForm;

public:
    // --- controls (declaration order is layout and tab order; the connection group
    // and the clients are the shared frame's) --------------------------------------
    platform::GroupBox DateTimeGroupBox{LeftColumn, " Date && Time "};
    // DateRow and DayRow are two rows of the same group, so the date and time labels sit above the
    // day label and the Set button.
    platform::Row DateRow{DateTimeGroupBox};
    platform::Label YearDateStaticText{DateRow, "2004-01-01"};
    platform::Label TimeStaticText{DateRow, "00:00:00"};
    platform::Row DayRow{DateTimeGroupBox};
    platform::Label DayStaticText{DayRow, "Sunday"};
    // TimeVrButtonClick, in the clock file, writes the PC's local time as four words starting at
    // register 256.
    platform::Button TimeVrButton{DayRow, "Set", platform::Button::Kind::Graphic};

    platform::Row FanStartRow{LeftColumn};
    platform::GroupBox FanSpeedGroupBox{FanStartRow, " Fan speed "};
    platform::Label FanSpeedVrLabel{FanSpeedGroupBox, "0"};
    // The Row layout puts the lamp and the button side by side in the group, not one above the
    // other.
    platform::GroupBox StartStopGroupBox{FanStartRow, " Start/Stop ", platform::Container::Layout::Row};
    platform::Led StartStopVrUserLed{StartStopGroupBox};
    // StartStopVrButtonClick compares the caption with "Start" to choose between writing 1 and 0
    // to register 314, then swaps the caption. This initial text is therefore the toggle's
    // starting state, and it must match that comparison exactly.
    platform::Button StartStopVrButton{StartStopGroupBox, "Start", platform::Button::Kind::Graphic};

    platform::GroupBox ValuesdxfGroupBox{LeftColumn, " Values "};
    // Each row has four cells: name, value, unit and lamp. Spacers fill the unit or lamp cell
    // where a row has none, so removing one would shift every later cell into the wrong column.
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

    // The tab sheets that follow are all made inside this control, so their order in this class is
    // the order of the pages.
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
    // Three columns: a header row (an empty cell, then Pa and the air flow unit), then one row per
    // input with its label, its pressure edit and its air flow edit.
    platform::Grid PressureGrid{PressureGroupBox, 3};
    // The uncaptioned header label holds the corner cell so that the two unit headings sit above
    // the two edit columns.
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
    // StopColumns holds two columns side by side. The DIN, warning and error groups stack in the
    // left column; the AIN and Stop groups stack in the right.
    platform::Row StopColumns{StopTabSheet};
    platform::Column StopLeftColumn{StopColumns};
    platform::GroupBox DINStopGroupBox{StopLeftColumn, " DIN Stop "};
    // The eight DIN boxes are declared in input order, so they appear top to bottom as DIN1 ..
    // DIN8.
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
    // The ten AIN boxes follow the same pattern for AIN1 .. AIN10, which is two more inputs than
    // the DIN group has.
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
    // The uncaptioned boxes are still constructed, so they keep their places among the Stop
    // group's children.
    platform::CheckBox Stop1dxfCheckBox{StopGroupBox};   // hidden, not driven
    platform::CheckBox Stop2dxfCheckBox{StopGroupBox};   // hidden, not driven
    platform::CheckBox Stop3dxfCheckBox{StopGroupBox, "Supply air low temp."};
    platform::CheckBox Stop4dxfCheckBox{StopGroupBox, "Supply air overheating"};
    platform::CheckBox Stop5dxfCheckBox{StopGroupBox};   // hidden, not driven
    platform::CheckBox StopCntrl1dxfCheckBox{StopGroupBox, "Stop control"};
    platform::CheckBox StopCntrl2dxfCheckBox{StopGroupBox, "Electric heater overheating"};
    platform::CheckBox StopCntrl3dxfCheckBox{StopGroupBox, "Return water low temp."};
    platform::CheckBox StopCntrl4dxfCheckBox{StopGroupBox, "Frost possibility"};

    // The parameter pages: their controls, read plans and decoders are in the page
    // files; grids fill row by row.
    using Layout = platform::Container::Layout;

    // "Settings"
    platform::TabSheet SettingsTabSheet{MainPageControl, "Settings"};
    platform::Row SettingsTopRow{SettingsTabSheet};
    platform::Column SettingsColumn1{SettingsTopRow};
    // In a Grid group, each edit is followed by its unit label and then by the next control, so
    // the cell order is edit, unit, combo box.
    platform::GroupBox SupplyAirGroupBox{SettingsColumn1, " Supply Air ", Layout::Grid};
    platform::Edit SupplySPAdvEdit{SupplyAirGroupBox, "Temp.", platform::EditType::Float};
    platform::Label SupplySPUnitLabel{SupplyAirGroupBox, DegreesCelsius};
    // NumberItems(1, 4) supplies the items "1" .. "4"; the anti-freezing sensor list further down
    // starts at 0 instead.
    platform::ComboBox SupplySensorColumnComboBox{SupplyAirGroupBox, NumberItems(1, 4)};
    platform::GroupBox SensorsGroupBox{SettingsColumn1, " Sensors "};
    platform::ComboBox OutdoorSensorColumnComboBox{SensorsGroupBox, NumberItems(1, 4)};
    platform::ComboBox ExhaustSensorColumnComboBox{SensorsGroupBox, NumberItems(1, 4)};   // hidden
    platform::GroupBox AntiFreezingGroupBox{SettingsColumn1, " Anti-freezing ", Layout::Grid};
    platform::Edit AntiFreezingTempAdvEdit{AntiFreezingGroupBox, "Temp.", platform::EditType::Float};
    platform::Label AntiFreezingTempUnitLabel{AntiFreezingGroupBox, DegreesCelsius};
    // This sensor list runs from 0 to 4, one item more than the supply and outdoor lists.
    platform::ComboBox AntiFreezingSensorColumnComboBox{AntiFreezingGroupBox, NumberItems(0, 4)};
    platform::GroupBox RotorGroupBox{SettingsColumn1, " Rotor "};
    platform::ComboBox AnRotorOutputColumnComboBox{RotorGroupBox, NumberItems(1, 5)};
    // The digital rotor output offers 0 .. 11, while the analog rotor output above offers 1 .. 5.
    platform::ComboBox DiRotorOutputColumnComboBox{RotorGroupBox, NumberItems(0, 11)};
    platform::Column SettingsColumn2{SettingsTopRow};
    platform::GroupBox RotorStopGroupBox{SettingsColumn2, " Rotor Stop ", Layout::Grid};
    // The edit has an empty caption and is followed by its "min" unit label, so the minutes cell
    // sits beside it.
    platform::Edit RotorTimeAdvEdit{RotorStopGroupBox, "", platform::EditType::Numeric};
    platform::Label RotorTimeUnitLabel{RotorStopGroupBox, "min"};
    platform::Edit RotorPeriodAdvEdit{RotorStopGroupBox, "Period", platform::EditType::Numeric};
    platform::Label RotorPeriodUnitLabel{RotorStopGroupBox, "sec"};
    platform::GroupBox RotorPIGroupBox{SettingsColumn2, " PI ", Layout::Grid};
    platform::Edit RotorSPWAdvEdit{RotorPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer RotorSPWUnit{RotorPIGroupBox};
    platform::Edit RotorKpAdvEdit{RotorPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer RotorKpUnit{RotorPIGroupBox};
    // Ki is a Numeric edit while SPW and Kp are Float edits; the water heater, water cooler and
    // cascade PI groups use the same split.
    platform::Edit RotorKiAdvEdit{RotorPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label RotorKiUnitLabel{RotorPIGroupBox, "sec"};
    platform::GroupBox SettingsTimersGroupBox{SettingsColumn2, " Timers ", Layout::Grid};
    // Each timer takes two cells, its edit and its "sec" label, for the three timers T1, T2 and
    // T3.
    platform::Edit T1AdvEdit{SettingsTimersGroupBox, "T1", platform::EditType::Numeric};
    platform::Label T1UnitLabel{SettingsTimersGroupBox, "sec"};
    platform::Edit T2AdvEdit{SettingsTimersGroupBox, "T2", platform::EditType::Numeric};
    platform::Label T2UnitLabel{SettingsTimersGroupBox, "sec"};
    platform::Edit T3AdvEdit{SettingsTimersGroupBox, "T3", platform::EditType::Numeric};
    platform::Label T3UnitLabel{SettingsTimersGroupBox, "sec"};
    platform::Column SettingsColumn3{SettingsTopRow};
    platform::GroupBox OutputNoGroupBox{SettingsColumn3, " Output No "};
    platform::ComboBox ActiveControlColumnComboBox{OutputNoGroupBox, NumberItems(1, 11)};
    platform::ComboBox WaterPumpColumnComboBox{OutputNoGroupBox, NumberItems(1, 11)};
    // The Row layout places the Manual and Auto boxes side by side.
    platform::GroupBox SettingsModeGroupBox{SettingsColumn3, " Mode ", Layout::Row};
    platform::CheckBox ModeMandxfCheckBox{SettingsModeGroupBox, "Manual"};
    platform::CheckBox ModeAutdxfCheckBox{SettingsModeGroupBox, "Auto"};
    platform::GroupBox SeasonGroupBox{SettingsColumn3, " Season "};
    // SeasonModeColumnComboBox has a third item, "Auto", that SeasonColumnComboBox does not have.
    platform::ComboBox SeasonModeColumnComboBox{SeasonGroupBox, {"Summer", "Winter", "Auto"}};
    platform::ComboBox SeasonColumnComboBox{SeasonGroupBox, {"Summer", "Winter"}};   // hidden
    platform::GroupBox HeaterControlGroupBox{SettingsColumn3, " Heater Control ", Layout::Grid};
    platform::CheckBox HeaterControldxfCheckBox{HeaterControlGroupBox, "1"};
    platform::CheckBox HeaterControlInvdxfCheckBox{HeaterControlGroupBox, "Inv."};
    // Inputs 5 .. 8 are offered here, as for the stop and output control inputs below.
    platform::ComboBox HeaterControlInputColumnComboBox{HeaterControlGroupBox, NumberItems(5, 8)};
    // One row per stop and output control: enable, inversion, input, value, code or output.
    platform::Row SettingsBottomRow{SettingsTabSheet};
    platform::Column SettingsControlColumn{SettingsBottomRow};
    // Each row of the grid has six cells: the row number, enable, inversion, input, value and
    // code. The header spacer fills the row-number column so that the five headings sit above
    // their controls.
    platform::GroupBox StopControlGroupBox{SettingsControlColumn, " Stop Control ", Layout::Grid};
    platform::Spacer StopControlHeader{StopControlGroupBox};
    platform::Label StopControlEnLabel{StopControlGroupBox, "En."};
    platform::Label StopControlInvLabel{StopControlGroupBox, "Inv."};
    platform::Label StopControlUinLabel{StopControlGroupBox, "Input"};
    platform::Label StopControlValueLabel{StopControlGroupBox, "Value"};
    platform::Label StopControlCodeLabel{StopControlGroupBox, "Code"};
    // Each row begins with its number label. Adding a column means adding a header label and one
    // control at the same position in each of the four rows.
    platform::Label StopControl1Label{StopControlGroupBox, "1"};
    platform::CheckBox StopControl1dxfCheckBox{StopControlGroupBox};
    platform::CheckBox StopControlInv1dxfCheckBox{StopControlGroupBox};
    platform::ComboBox StopControlUin1ColumnComboBox{StopControlGroupBox, NumberItems(5, 8)};
    platform::Edit StopControlValue1AdvEdit{StopControlGroupBox, "", platform::EditType::Float};
    // StopCodeItems supplies the code list for every stop row.
    platform::ComboBox StopControlCode1ColumnComboBox{StopControlGroupBox, StopCodeItems()};
    platform::Label StopControl2Label{StopControlGroupBox, "2"};
    platform::CheckBox StopControl2dxfCheckBox{StopControlGroupBox};
    platform::CheckBox StopControlInv2dxfCheckBox{StopControlGroupBox};
    platform::ComboBox StopControlUin2ColumnComboBox{StopControlGroupBox, NumberItems(5, 8)};
    platform::Edit StopControlValue2AdvEdit{StopControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox StopControlCode2ColumnComboBox{StopControlGroupBox, StopCodeItems()};
    platform::Label StopControl3Label{StopControlGroupBox, "3"};
    platform::CheckBox StopControl3dxfCheckBox{StopControlGroupBox};
    platform::CheckBox StopControlInv3dxfCheckBox{StopControlGroupBox};
    platform::ComboBox StopControlUin3ColumnComboBox{StopControlGroupBox, NumberItems(5, 8)};
    platform::Edit StopControlValue3AdvEdit{StopControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox StopControlCode3ColumnComboBox{StopControlGroupBox, StopCodeItems()};
    platform::Label StopControl4Label{StopControlGroupBox, "4"};
    platform::CheckBox StopControl4dxfCheckBox{StopControlGroupBox};
    platform::CheckBox StopControlInv4dxfCheckBox{StopControlGroupBox};
    platform::ComboBox StopControlUin4ColumnComboBox{StopControlGroupBox, NumberItems(5, 8)};
    platform::Edit StopControlValue4AdvEdit{StopControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox StopControlCode4ColumnComboBox{StopControlGroupBox, StopCodeItems()};
    // This grid has the same six-cell rows as Stop Control, but its last column holds output combo
    // boxes with items 1 .. 11 in place of stop codes.
    platform::GroupBox OutputControlGroupBox{SettingsControlColumn, " Output Control ", Layout::Grid};
    platform::Spacer OutputControlHeader{OutputControlGroupBox};
    platform::Label OutputControlEnLabel{OutputControlGroupBox, "En."};
    platform::Label OutputControlInvLabel{OutputControlGroupBox, "Inv."};
    platform::Label OutputControlInputLabel{OutputControlGroupBox, "Input"};
    platform::Label OutputControlValueLabel{OutputControlGroupBox, "Value"};
    platform::Label OutputControlOutputLabel{OutputControlGroupBox, "Output"};
    platform::Label OutputControl1Label{OutputControlGroupBox, "1"};
    platform::CheckBox OutputControl1dxfCheckBox{OutputControlGroupBox};
    platform::CheckBox OutputControlInv1dxfCheckBox{OutputControlGroupBox};
    platform::ComboBox OutputControlInput1ColumnComboBox{OutputControlGroupBox, NumberItems(5, 8)};
    platform::Edit OutputControlValue1AdvEdit{OutputControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox OutputControlOutput1ColumnComboBox{OutputControlGroupBox, NumberItems(1, 11)};
    platform::Label OutputControl2Label{OutputControlGroupBox, "2"};
    platform::CheckBox OutputControl2dxfCheckBox{OutputControlGroupBox};
    platform::CheckBox OutputControlInv2dxfCheckBox{OutputControlGroupBox};
    platform::ComboBox OutputControlInput2ColumnComboBox{OutputControlGroupBox, NumberItems(5, 8)};
    platform::Edit OutputControlValue2AdvEdit{OutputControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox OutputControlOutput2ColumnComboBox{OutputControlGroupBox, NumberItems(1, 11)};
    platform::Label OutputControl3Label{OutputControlGroupBox, "3"};
    platform::CheckBox OutputControl3dxfCheckBox{OutputControlGroupBox};
    platform::CheckBox OutputControlInv3dxfCheckBox{OutputControlGroupBox};
    platform::ComboBox OutputControlInput3ColumnComboBox{OutputControlGroupBox, NumberItems(5, 8)};
    platform::Edit OutputControlValue3AdvEdit{OutputControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox OutputControlOutput3ColumnComboBox{OutputControlGroupBox, NumberItems(1, 11)};
    platform::Label OutputControl4Label{OutputControlGroupBox, "4"};
    platform::CheckBox OutputControl4dxfCheckBox{OutputControlGroupBox};
    platform::CheckBox OutputControlInv4dxfCheckBox{OutputControlGroupBox};
    platform::ComboBox OutputControlInput4ColumnComboBox{OutputControlGroupBox, NumberItems(5, 8)};
    platform::Edit OutputControlValue4AdvEdit{OutputControlGroupBox, "", platform::EditType::Float};
    platform::ComboBox OutputControlOutput4ColumnComboBox{OutputControlGroupBox, NumberItems(1, 11)};
    // DIN1 .. DIN8 down the first column, AIN1 .. AIN10 down the second.
    platform::GroupBox SettingsStopGroupBox{SettingsBottomRow, " Stop ", Layout::Grid};
    // Din and Ain boxes alternate in declaration order, so a grid filled row by row puts the DIN
    // boxes in the first column and the AIN boxes in the second.
    platform::CheckBox Din1dxfCheckBox{SettingsStopGroupBox, "DIN1"};
    platform::CheckBox Ain1dxfCheckBox{SettingsStopGroupBox, "AIN1"};
    platform::CheckBox Din2dxfCheckBox{SettingsStopGroupBox, "DIN2"};
    platform::CheckBox Ain2dxfCheckBox{SettingsStopGroupBox, "AIN2"};
    platform::CheckBox Din3dxfCheckBox{SettingsStopGroupBox, "DIN3"};
    platform::CheckBox Ain3dxfCheckBox{SettingsStopGroupBox, "AIN3"};
    platform::CheckBox Din4dxfCheckBox{SettingsStopGroupBox, "DIN4"};
    platform::CheckBox Ain4dxfCheckBox{SettingsStopGroupBox, "AIN4"};
    platform::CheckBox Din5dxfCheckBox{SettingsStopGroupBox, "DIN5"};
    platform::CheckBox Ain5dxfCheckBox{SettingsStopGroupBox, "AIN5"};
    platform::CheckBox Din6dxfCheckBox{SettingsStopGroupBox, "DIN6"};
    platform::CheckBox Ain6dxfCheckBox{SettingsStopGroupBox, "AIN6"};
    platform::CheckBox Din7dxfCheckBox{SettingsStopGroupBox, "DIN7"};
    platform::CheckBox Ain7dxfCheckBox{SettingsStopGroupBox, "AIN7"};
    platform::CheckBox Din8dxfCheckBox{SettingsStopGroupBox, "DIN8"};
    platform::CheckBox Ain8dxfCheckBox{SettingsStopGroupBox, "AIN8"};
    // There are no DIN9 or DIN10 boxes. The two spacers fill the first-column cells so that AIN9
    // and AIN10 stay in the second column.
    platform::Spacer Din9Place{SettingsStopGroupBox};
    platform::CheckBox Ain9dxfCheckBox{SettingsStopGroupBox, "AIN9"};
    platform::Spacer Din10Place{SettingsStopGroupBox};
    platform::CheckBox Ain10dxfCheckBox{SettingsStopGroupBox, "AIN10"};

    // "Heating": the water heater, the electric heater with its stages, the sequence.
    platform::TabSheet HeatingTabSheet{MainPageControl, "Heating"};
    platform::Row HeatingColumns{HeatingTabSheet};
    platform::Column HeatingWaterColumn{HeatingColumns};
    platform::GroupBox WaterHeaterGroupBox{HeatingWaterColumn, " Water "};
    // The Row layout places the Off and On boxes side by side.
    platform::GroupBox WHModeGroupBox{WaterHeaterGroupBox, " Mode ", Layout::Row};
    platform::CheckBox WHNonedxfCheckBox{WHModeGroupBox, "Off"};
    platform::CheckBox WHPIdxfCheckBox{WHModeGroupBox, "On"};
    // Two columns: each field with its unit. WHOutputUnit fills the unit cell after the output
    // combo so that U Off starts a new row.
    platform::Grid WHGrid{WaterHeaterGroupBox, 2};
    platform::Edit WHPeriodAdvEdit{WHGrid, "Period", platform::EditType::Numeric};
    platform::Label WHPeriodUnitLabel{WHGrid, "sec"};
    // The water heater output offers 1 .. 5, while the electric stages' analog outputs below offer
    // 1 .. 8.
    platform::ComboBox WHOutputColumnComboBox{WHGrid, NumberItems(1, 5)};
    platform::Spacer WHOutputUnit{WHGrid};
    platform::Edit UOffAdvEdit{WHGrid, "U Off", platform::EditType::Float};
    platform::Label UOffUnitLabel{WHGrid, "V"};
    platform::GroupBox WHPIGroupBox{WaterHeaterGroupBox, " PI ", Layout::Grid};
    platform::Edit WHPISPWAdvEdit{WHPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer WHPISPWUnit{WHPIGroupBox};
    platform::Edit WHPIKpAdvEdit{WHPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer WHPIKpUnit{WHPIGroupBox};
    platform::Edit WHPIKiAdvEdit{WHPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label WHPIKiUnitLabel{WHPIGroupBox, "sec"};
    platform::GroupBox HeatingSequenceGroupBox{HeatingWaterColumn, " Heating Sequence "};
    // The two items name the two possible orders of the water and electric heaters.
    platform::ComboBox HeatingSequenceColumnComboBox{HeatingSequenceGroupBox, {"WATER-ELECTRIC", "ELECTRIC-WATER"}};
    platform::Column HeatingElectricColumn{HeatingColumns};
    platform::GroupBox ElectricHeaterGroupBox{HeatingElectricColumn, " Electric "};
    // With two columns, the four mode boxes form two rows of two.
    platform::Grid EHModeGrid{ElectricHeaterGroupBox, 2};
    platform::CheckBox EHNonedxfCheckBox{EHModeGrid, "Off"};
    platform::CheckBox EHAnalogdxfCheckBox{EHModeGrid, "Analog"};
    platform::CheckBox EHAnDigdxfCheckBox{EHModeGrid, "An+Dig"};
    platform::CheckBox EHpwm3dxfCheckBox{EHModeGrid, "3xPWM"};
    platform::Grid EHGrid{ElectricHeaterGroupBox, 2};
    platform::Edit EHPeriodAdvEdit{EHGrid, "Period", platform::EditType::Numeric};
    platform::Label EHPeriodUnitLabel{EHGrid, "sec"};
    platform::GroupBox EHPIGroupBox{ElectricHeaterGroupBox, " PI ", Layout::Grid};
    platform::Edit EHPISPWAdvEdit{EHPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer EHPISPWUnit{EHPIGroupBox};
    platform::Edit EHPIKpAdvEdit{EHPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer EHPIKpUnit{EHPIGroupBox};
    platform::Edit EHPIKiAdvEdit{EHPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label EHPIKiUnitLabel{EHPIGroupBox, "sec"};
    // One row per stage: its box, its power, its analog and digital outputs.
    platform::GroupBox StagesGroupBox{ElectricHeaterGroupBox, " Stages ", Layout::Grid};
    // Each stage row has five cells: its box, its power edit, the "%" label, its analog output and
    // its digital output. The two header spacers cover the box column and the power unit column.
    platform::Spacer StagesHeader{StagesGroupBox};
    platform::Label PowerLabel{StagesGroupBox, "Power"};
    platform::Spacer PowerUnitHeader{StagesGroupBox};
    platform::Label AnOutputLabel{StagesGroupBox, "An. Output"};
    platform::Label DigOutputLabel{StagesGroupBox, "Dig. Output"};
    platform::CheckBox Stage1dxfCheckBox{StagesGroupBox, "Stage I"};
    platform::Edit Power1AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::Label Power1UnitLabel{StagesGroupBox, "%"};
    platform::ComboBox AnOutput1ColumnComboBox{StagesGroupBox, NumberItems(1, 8)};
    platform::Spacer DigOutput1Place{StagesGroupBox};
    platform::CheckBox Stage2dxfCheckBox{StagesGroupBox, "Stage II"};
    platform::Edit Power2AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::Label Power2UnitLabel{StagesGroupBox, "%"};
    platform::ComboBox AnOutput2ColumnComboBox{StagesGroupBox, NumberItems(1, 8)};
    platform::ComboBox DigOutput2ColumnComboBox{StagesGroupBox, NumberItems(1, 11)};
    platform::CheckBox Stage3dxfCheckBox{StagesGroupBox, "Stage III"};
    platform::Edit Power3AdvEdit{StagesGroupBox, "", platform::EditType::Numeric};
    platform::Label Power3UnitLabel{StagesGroupBox, "%"};
    platform::ComboBox AnOutput3ColumnComboBox{StagesGroupBox, NumberItems(1, 8)};
    platform::ComboBox DigOutput3ColumnComboBox{StagesGroupBox, NumberItems(1, 11)};

    // "Cooling": the water cooler and the DX cooling.
    platform::TabSheet CoolingTabSheet{MainPageControl, "Cooling"};
    platform::Row CoolingColumns{CoolingTabSheet};
    platform::GroupBox WaterCoolerGroupBox{CoolingColumns, " Water "};
    platform::GroupBox WCModeGroupBox{WaterCoolerGroupBox, " Mode ", Layout::Row};
    platform::CheckBox WCNonedxfCheckBox{WCModeGroupBox, "Off"};
    platform::CheckBox WCPIdxfCheckBox{WCModeGroupBox, "On"};
    // Two columns: the period and its unit, then the output combo box alone in the last row.
    platform::Grid WCGrid{WaterCoolerGroupBox, 2};
    platform::Edit WCPeriodAdvEdit{WCGrid, "Period", platform::EditType::Numeric};
    platform::Label WCPeriodUnitLabel{WCGrid, "sec"};
    platform::ComboBox WCOutputColumnComboBox{WCGrid, NumberItems(1, 5)};
    platform::GroupBox WCPIGroupBox{WaterCoolerGroupBox, " PI ", Layout::Grid};
    platform::Edit WCPISPWAdvEdit{WCPIGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer WCPISPWUnit{WCPIGroupBox};
    platform::Edit WCPIKpAdvEdit{WCPIGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer WCPIKpUnit{WCPIGroupBox};
    platform::Edit WCPIKiAdvEdit{WCPIGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label WCPIKiUnitLabel{WCPIGroupBox, "sec"};
    platform::GroupBox DXCoolingGroupBox{CoolingColumns, " DX cooling "};
    platform::GroupBox ECModeGroupBox{DXCoolingGroupBox, " Mode ", Layout::Row};
    platform::CheckBox ECNonedxfCheckBox{ECModeGroupBox, "Off"};
    platform::CheckBox ECOndxfCheckBox{ECModeGroupBox, "On"};
    platform::ComboBox ECOutput1ColumnComboBox{DXCoolingGroupBox, NumberItems(1, 11)};
    // The second DX output list starts at 0, while the first starts at 1.
    platform::ComboBox ECOutput2ColumnComboBox{DXCoolingGroupBox, NumberItems(0, 11)};
    platform::GroupBox ECTimedxfGroupBox{DXCoolingGroupBox, " Time ", Layout::Row};   // hidden
    platform::Edit ECTimeAdvEdit{ECTimedxfGroupBox, "I->II", platform::EditType::Numeric};
    platform::Label ECTimeUnitLabel{ECTimedxfGroupBox, "min"};

    // "Cascade": regulation mode and limits, the water cascade loop, recirculation.
    platform::TabSheet CascadeTabSheet{MainPageControl, "Cascade"};
    platform::Row CascadeColumns{CascadeTabSheet};
    platform::GroupBox CascadeGroupBox{CascadeColumns, " Cascade "};
    // Two columns: each control with its unit. The spacers fill the unit cell wherever a control
    // has none.
    platform::Grid CascadeGrid{CascadeGroupBox, 2};
    // BuildCascadePage captions this list "Mode" and selects its first item. Changing the
    // selection writes the item's position to register 768.
    platform::ComboBox RegulationModeColumnComboBox{CascadeGrid, {"FIXED SP", "CASCADE", "AUTO"}};
    platform::Spacer RegulationModeUnit{CascadeGrid};
    // Leaving this edit writes register 769; the accepted range is 0 .. 5.
    platform::Edit RegulationTempDiffAdvEdit{CascadeGrid, "Temp. Diff.", platform::EditType::Float};
    platform::Spacer RegulationTempDiffUnit{CascadeGrid};
    platform::Edit RoomAirAdvEdit{CascadeGrid, "Room Air", platform::EditType::Float};
    platform::Label RoomAirUnitLabel{CascadeGrid, DegreesCelsius};
    // BuildCascadePage captions this list "Sensor No" and starts it on "1"; changes go to register
    // 771.
    platform::ComboBox RoomSensorNoColumnComboBox{CascadeGrid, NumberItems(1, 4)};
    platform::Spacer RoomSensorNoUnit{CascadeGrid};
    platform::Edit SupplyAirMinLimitAdvEdit{CascadeGrid, "Supply Air Min Limit", platform::EditType::Float};
    platform::Label SupplyAirMinLimitUnitLabel{CascadeGrid, DegreesCelsius};
    platform::Edit SupplyAirMaxLimitAdvEdit{CascadeGrid, "Supply Air Max Limit", platform::EditType::Float};
    platform::Label SupplyAirMaxLimitUnitLabel{CascadeGrid, DegreesCelsius};
    platform::Edit MaximumDiffAdvEdit{CascadeGrid, "Maximum Diff.", platform::EditType::Float};
    platform::Label MaximumDiffUnitLabel{CascadeGrid, DegreesCelsius};
    // The nested grid gets its two columns from BuildCascadePage. Its period, SPW, Kp and Ki are
    // written to registers 775 .. 778.
    platform::GroupBox WCCascGroupBox{CascadeGroupBox, " Cascade ", Layout::Grid};
    platform::Edit WCCascPeriodAdvEdit{WCCascGroupBox, "Period", platform::EditType::Numeric};
    platform::Label WCCascPeriodUnitLabel{WCCascGroupBox, "sec"};
    platform::Edit WCCascSPWAdvEdit{WCCascGroupBox, "SPW", platform::EditType::Float};
    platform::Spacer WCCascSPWUnit{WCCascGroupBox};
    platform::Edit WCCascKpAdvEdit{WCCascGroupBox, "Kp", platform::EditType::Float};
    platform::Spacer WCCascKpUnit{WCCascGroupBox};
    platform::Edit WCCascKiAdvEdit{WCCascGroupBox, "Ki", platform::EditType::Numeric};
    platform::Label WCCascKiUnitLabel{WCCascGroupBox, "sec"};
    platform::GroupBox RecirculationGroupBox{CascadeColumns, " Recirculation "};
    // These four boxes write registers 779 .. 782 when clicked.
    platform::CheckBox RcEnableddxfCheckBox{RecirculationGroupBox, "Enabled"};
    platform::CheckBox RcStopFandxfCheckBox{RecirculationGroupBox, "Stop Exhaust Fan"};
    platform::CheckBox RcStopRotordxfCheckBox{RecirculationGroupBox, "Stop Rotor"};
    platform::CheckBox RecycleActivedxfCheckBox{RecirculationGroupBox, "Active"};
    // BuildCascadePage designs both edits as times of day kept in FRecycleStart and FRecycleStop.
    // Leaving an edit writes register 783 for the start or 784 for the stop.
    platform::MaskEdit RecycleStartAdvMaskEdit{RecirculationGroupBox, "Start"};
    platform::MaskEdit RecycleStopAdvMaskEdit{RecirculationGroupBox, "Stop"};

    // "In/Out": manual values, A/M switches and inversions of every input and output
    // (made at run time, see IAnalog(k)), the simulation timers and the alarm output.
    platform::TabSheet InOutTabSheet{MainPageControl, "In/Out"};
    platform::Row InOutColumns{InOutTabSheet};
    platform::Column InOutAnalogColumn{InOutColumns};
    // The two header spacers and the A and M buttons form the heading row; the per-input rows are
    // made at run time.
    platform::GroupBox AnalogInputsGroupBox{InOutAnalogColumn, " Analog Inputs ", Layout::Grid};
    platform::Spacer IAnalogHeader{AnalogInputsGroupBox};
    platform::Spacer IAnalogUnitHeader{AnalogInputsGroupBox};
    platform::Button IAnalogAButton{AnalogInputsGroupBox, "A"};
    platform::Button IAnalogMButton{AnalogInputsGroupBox, "M"};
    platform::GroupBox AnalogOutputsGroupBox{InOutAnalogColumn, " Analog Outputs ", Layout::Grid};
    platform::Spacer OAnalogHeader{AnalogOutputsGroupBox};
    platform::Spacer OAnalogUnitHeader{AnalogOutputsGroupBox};
    platform::Button OAnalogAButton{AnalogOutputsGroupBox, "A"};
    platform::Button OAnalogMButton{AnalogOutputsGroupBox, "M"};
    platform::Column InOutDigitalColumn{InOutColumns};
    platform::GroupBox InOutDigitalInputsGroupBox{InOutDigitalColumn, " Digital Inputs ", Layout::Grid};
    platform::Spacer IDigitalHeader{InOutDigitalInputsGroupBox};
    platform::Button IDigitalAButton{InOutDigitalInputsGroupBox, "A"};
    platform::Button IDigitalMButton{InOutDigitalInputsGroupBox, "M"};
    // The digital groups have a third heading button, Inv, that the analog groups do not have.
    platform::Button IDigitalIButton{InOutDigitalInputsGroupBox, "Inv"};
    platform::GroupBox InOutDigitalOutputsGroupBox{InOutDigitalColumn, " Digital Outputs ", Layout::Grid};
    platform::Spacer ODigitalHeader{InOutDigitalOutputsGroupBox};
    platform::Button ODigitalAButton{InOutDigitalOutputsGroupBox, "A"};
    platform::Button ODigitalMButton{InOutDigitalOutputsGroupBox, "M"};
    platform::Button ODigitalIButton{InOutDigitalOutputsGroupBox, "Inv"};
    platform::Column InOutSimColumn{InOutColumns};
    // Each timer's time, then its "ON/OFF" and "PWM" boxes (one group per timer).
    platform::GroupBox SimGroupBox{InOutSimColumn, " SIM ", Layout::Grid};
    platform::Edit SimT1AdvEdit{SimGroupBox, "T1", platform::EditType::Numeric};
    platform::Label SimT1UnitLabel{SimGroupBox, "sec"};
    platform::CheckBox Sim1OnOffdxfCheckBox{SimGroupBox, "ON/OFF"};
    platform::CheckBox Sim1PwmdxfCheckBox{SimGroupBox, "PWM"};
    platform::Edit SimT2AdvEdit{SimGroupBox, "T2", platform::EditType::Numeric};
    platform::Label SimT2UnitLabel{SimGroupBox, "sec"};
    platform::CheckBox Sim2OnOffdxfCheckBox{SimGroupBox, "ON/OFF"};
    platform::CheckBox Sim2PwmdxfCheckBox{SimGroupBox, "PWM"};
    platform::Edit SimT3AdvEdit{SimGroupBox, "T3", platform::EditType::Numeric};
    platform::Label SimT3UnitLabel{SimGroupBox, "sec"};
    platform::CheckBox Sim3OnOffdxfCheckBox{SimGroupBox, "ON/OFF"};
    platform::CheckBox Sim3PwmdxfCheckBox{SimGroupBox, "PWM"};
    // The alarm output list is placed straight in the column, outside the SIM grid, and offers 0
    // .. 11.
    platform::ComboBox AlarmOutputColumnComboBox{InOutSimColumn, NumberItems(0, 11)};

    // "Timers": the week schedule, the temperature correction, the board's number,
    // series and address.
    platform::TabSheet TimersTabSheet{MainPageControl, "Timers"};
    platform::Row TimersColumns{TimersTabSheet};
    platform::Column ScheduleColumn{TimersColumns};
    // The week schedule: one day's three intervals (start, stop, level) at a time.
    platform::GroupBox TimerGroupBox{ScheduleColumn, " Week Schedule "};
    platform::RadioGroup DayRadioGroup{TimerGroupBox, " Day "};
    // Four columns: a header row, then for each interval its number, its start mask, its stop mask
    // and a level list with items 0 .. 3.
    platform::Grid IntervalGrid{TimerGroupBox, 4};
    platform::Spacer IntervalHeader{IntervalGrid};
    platform::Label StartLabel{IntervalGrid, "Start"};
    platform::Label StopLabel{IntervalGrid, "Stop"};
    platform::Label LevelLabel{IntervalGrid, "Level"};
    platform::Label Interval1Label{IntervalGrid, "1"};
    platform::MaskEdit Int11AdvMaskEdit{IntervalGrid};
    platform::MaskEdit Int12AdvMaskEdit{IntervalGrid};
    platform::ComboBox Int1ColumnComboBox{IntervalGrid, NumberItems(0, 3)};
    platform::Label Interval2Label{IntervalGrid, "2"};
    platform::MaskEdit Int21AdvMaskEdit{IntervalGrid};
    platform::MaskEdit Int22AdvMaskEdit{IntervalGrid};
    platform::ComboBox Int2ColumnComboBox{IntervalGrid, NumberItems(0, 3)};
    platform::Label Interval3Label{IntervalGrid, "3"};
    platform::MaskEdit Int31AdvMaskEdit{IntervalGrid};
    platform::MaskEdit Int32AdvMaskEdit{IntervalGrid};
    platform::ComboBox Int3ColumnComboBox{IntervalGrid, NumberItems(0, 3)};
    // With two columns, Read and Write form the first row and the two day-group buttons the
    // second.
    platform::Grid ScheduleButtonGrid{TimerGroupBox, 2};
    platform::Button ReadVrButton{ScheduleButtonGrid, "Read", platform::Button::Kind::Graphic};
    platform::Button WriteVrButton{ScheduleButtonGrid, "Write", platform::Button::Kind::Graphic};
    platform::Button MonFriVrDemoButton{ScheduleButtonGrid, "Mon-Fri", platform::Button::Kind::Graphic};
    platform::Button SatSunVrDemoButton{ScheduleButtonGrid, "Sat,Sun", platform::Button::Kind::Graphic};
    platform::Column TimersRightColumn{TimersColumns};
    platform::GroupBox TCordxfGroupBox{TimersRightColumn, " Temperature Correction "};
    // CorrectionItems supplies the values "9" down to "-9".
    platform::ComboBox TCorValueColumnComboBox{TCordxfGroupBox, CorrectionItems()};
    platform::MaskEdit TCorStartAdvMaskEdit{TCordxfGroupBox, "Start"};
    platform::MaskEdit TCorStopAdvMaskEdit{TCordxfGroupBox, "Stop"};
    // Each row pairs an edit with its own Set button: the board number, then the series.
    platform::GroupBox BoardIdentificationGroupBox{TimersRightColumn, " Board Identification ", Layout::Grid};
    platform::Edit SerialNoAdvEdit{BoardIdentificationGroupBox, "Board No", platform::EditType::Numeric};
    platform::Button SetVrButton{BoardIdentificationGroupBox, "Set", platform::Button::Kind::Graphic};
    platform::Edit SerialNo1AdvEdit{BoardIdentificationGroupBox, "Series", platform::EditType::Numeric};
    platform::Button Set1VrDemoButton{BoardIdentificationGroupBox, "Set", platform::Button::Kind::Graphic};
    platform::GroupBox AddressGroupBox{TimersRightColumn, " Address ", Layout::Row};
    platform::Edit BoardAddrAdvEdit{AddressGroupBox, "Address", platform::EditType::Numeric};
    platform::Button AddressVrDemoButton{AddressGroupBox, "Set", platform::Button::Kind::Graphic};

    // "Ventilation": fans, speed correction, pressure control, intensities, hearth, air
    // volume and, on boards that have it, the remote control.
    platform::TabSheet VentilationTabSheet{MainPageControl, "Ventilation"};
    platform::Row VentilationColumns{VentilationTabSheet};
    platform::Column VentilationColumn1{VentilationColumns};
    platform::GroupBox FanModeGroupBox{VentilationColumn1, " Mode "};
    // The caption begins with a space, unlike the other three mode boxes.
    platform::CheckBox ThreeSpeeddxfCheckBox{FanModeGroupBox, " 3 Speed"};
    platform::CheckBox FixedValdxfCheckBox{FanModeGroupBox, "Fixed Values"};
    platform::CheckBox PControldxfCheckBox{FanModeGroupBox, "Pressure Control"};
    platform::CheckBox WithoutExhaustdxfCheckBox{FanModeGroupBox, "Without Exhaust"};
    platform::GroupBox VentOutputsGroupBox{VentilationColumn1, " Outputs "};
    // Three columns: the I, II and III headings, then the six output lists fill two rows of three.
    platform::Grid VentOutputGrid{VentOutputsGroupBox, 3};
    platform::Label VentOutputILabel{VentOutputGrid, "I"};
    platform::Label VentOutputIILabel{VentOutputGrid, "II"};
    platform::Label VentOutputIIILabel{VentOutputGrid, "III"};
    platform::ComboBox VentOutput1ColumnComboBox{VentOutputGrid, NumberItems(0, 11)};
    platform::ComboBox VentOutput2ColumnComboBox{VentOutputGrid, NumberItems(0, 11)};
    platform::ComboBox VentOutput3ColumnComboBox{VentOutputGrid, NumberItems(0, 11)};
    platform::ComboBox VentOutput4ColumnComboBox{VentOutputGrid, NumberItems(0, 11)};
    platform::ComboBox VentOutput5ColumnComboBox{VentOutputGrid, NumberItems(0, 11)};
    platform::ComboBox VentOutput6ColumnComboBox{VentOutputGrid, NumberItems(0, 11)};
    // The supply and exhaust fan outputs sit below the grid and offer 1 .. 5.
    platform::ComboBox SFanOutputColumnComboBox{VentOutputsGroupBox, NumberItems(1, 5)};
    platform::ComboBox EFanOutputColumnComboBox{VentOutputsGroupBox, NumberItems(1, 5)};
    platform::GroupBox SpeedGroupBox{VentilationColumn1, " Speed "};
    platform::ComboBox SpeedColumnComboBox{SpeedGroupBox, NumberItems(1, 3)};
    platform::GroupBox InfluenceGroupBox{VentilationColumn1, " Outdoor Temp. Influence "};
    platform::CheckBox InfluencedxfCheckBox{InfluenceGroupBox, "On"};
    platform::Column VentilationColumn2{VentilationColumns};
    platform::GroupBox FanSpeedCorrectionGroupBox{VentilationColumn2, " Fan Speed Correction "};
    platform::Row CorrectionModeRow{FanSpeedCorrectionGroupBox};
    platform::CheckBox CorOndxfCheckBox{CorrectionModeRow, "On"};
    platform::CheckBox AbovedxfCheckBox{CorrectionModeRow, "Above"};
    platform::CheckBox BelowdxfCheckBox{CorrectionModeRow, "Below"};
    platform::Grid CorrectionGrid{FanSpeedCorrectionGroupBox, 2};
    // The correction input offers 5 .. 8. Its spacer fills the unit cell so that Kp starts a new
    // row.
    platform::ComboBox CorInputColumnComboBox{CorrectionGrid, NumberItems(5, 8)};
    platform::Spacer CorInputUnit{CorrectionGrid};
    platform::Edit CorKpAdvEdit{CorrectionGrid, "Kp", platform::EditType::Float};
    platform::Spacer CorKpUnit{CorrectionGrid};
    platform::Edit ValueAdvEdit{CorrectionGrid, "Value", platform::EditType::Float};
    platform::Label ValueUnitLabel{CorrectionGrid, "V"};
    // The loops side by side: supply in the first column, exhaust in the second.
    platform::GroupBox PressureControlGroupBox{VentilationColumn2, " Pressure Control ", Layout::Grid};
    // The header spacer covers the row-name column, so each row has three cells: its name, the
    // supply control and the exhaust control.
    platform::Spacer PressureControlHeader{PressureControlGroupBox};
    platform::Label PressureSupplyLabel{PressureControlGroupBox, "Supply"};
    platform::Label PressureExhaustLabel{PressureControlGroupBox, "Exhaust"};
    platform::Label PressureInputLabel{PressureControlGroupBox, "Input"};
    // The input lists offer only 9 and 10, the two pressure inputs.
    platform::ComboBox SPControlInputColumnComboBox{PressureControlGroupBox, NumberItems(9, 10)};
    platform::ComboBox EPControlInputColumnComboBox{PressureControlGroupBox, NumberItems(9, 10)};
    platform::Label PressureSPWLabel{PressureControlGroupBox, "SPW"};
    platform::Edit SPControlSPWAdvEdit{PressureControlGroupBox, "", platform::EditType::Float};
    platform::Edit EPControlSPWAdvEdit{PressureControlGroupBox, "", platform::EditType::Float};
    platform::Label PressurePeriodLabel{PressureControlGroupBox, "Period"};
    platform::Edit SPControlPeriodAdvEdit{PressureControlGroupBox, "", platform::EditType::Numeric};
    platform::Edit EPControlPeriodAdvEdit{PressureControlGroupBox, "", platform::EditType::Numeric};
    platform::Label PressureKpLabel{PressureControlGroupBox, "Kp"};
    platform::Edit SPControlKpAdvEdit{PressureControlGroupBox, "", platform::EditType::Float};
    platform::Edit EPControlKpAdvEdit{PressureControlGroupBox, "", platform::EditType::Float};
    platform::Label PressureKiLabel{PressureControlGroupBox, "Ki"};
    platform::Edit SPControlKiAdvEdit{PressureControlGroupBox, "", platform::EditType::Numeric};
    platform::Edit EPControlKiAdvEdit{PressureControlGroupBox, "", platform::EditType::Numeric};
    // Two columns: the Start and Stop buttons fill the first row, then Value with a spacer and
    // Time with its "min" label.
    platform::GroupBox HearthGroupBox{VentilationColumn2, " Hearth ", Layout::Grid};
    platform::Button HearthStartVrDemoButton{HearthGroupBox, "Start", platform::Button::Kind::Graphic};
    platform::Button HearthStopVrDemoButton{HearthGroupBox, "Stop", platform::Button::Kind::Graphic};
    platform::Edit HearthValueAdvEdit{HearthGroupBox, "Value", platform::EditType::Numeric};
    platform::Spacer HearthValueUnit{HearthGroupBox};
    platform::Edit HearthTimeAdvEdit{HearthGroupBox, "Time", platform::EditType::Numeric};
    platform::Label HearthTimeUnitLabel{HearthGroupBox, "min"};
    platform::Column VentilationColumn3{VentilationColumns};
    platform::GroupBox IntensityGroupBox{VentilationColumn3, " Ventilation Intensity ", Layout::Grid};
    // Four columns: the header spacer and the I, II and III headings, then the Supply and Exhaust
    // rows with three edits each.
    platform::Spacer IntensityHeader{IntensityGroupBox};
    platform::Label IntensityILabel{IntensityGroupBox, "I"};
    platform::Label IntensityIILabel{IntensityGroupBox, "II"};
    platform::Label IntensityIIILabel{IntensityGroupBox, "III"};
    platform::Label IntensitySupplyLabel{IntensityGroupBox, "Supply"};
    platform::Edit VIS1AdvEdit{IntensityGroupBox, "", platform::EditType::Numeric};
    platform::Edit VIS2AdvEdit{IntensityGroupBox, "", platform::EditType::Numeric};
    platform::Edit VIS3AdvEdit{IntensityGroupBox, "", platform::EditType::Numeric};
    platform::Label IntensityExhaustLabel{IntensityGroupBox, "Exhaust"};
    platform::Edit VIE1AdvEdit{IntensityGroupBox, "", platform::EditType::Numeric};
    platform::Edit VIE2AdvEdit{IntensityGroupBox, "", platform::EditType::Numeric};
    platform::Edit VIE3AdvEdit{IntensityGroupBox, "", platform::EditType::Numeric};
    // The two loops side by side, as the pressure control's.
    platform::GroupBox AirVolumeGroupBox{VentilationColumn3, " Air Volume "};
    // The mode list sits above the grid and has two items.
    platform::ComboBox AVModeColumnComboBox{AirVolumeGroupBox, {"CAV", "VAV"}};
    // Each row: its name, the supply and exhaust fields, its unit.
    platform::Grid AirVolumeGrid{AirVolumeGroupBox, 4};
    // The header spacers fill the name and unit cells so that the Supply and Exhaust headings sit
    // above their columns.
    platform::Spacer AirVolumeHeader{AirVolumeGrid};
    platform::Label AirVolumeSupplyLabel{AirVolumeGrid, "Supply"};
    platform::Label AirVolumeExhaustLabel{AirVolumeGrid, "Exhaust"};
    platform::Spacer AirVolumeUnitHeader{AirVolumeGrid};
    platform::Label AirVolumeInputLabel{AirVolumeGrid, "In"};
    // The air volume inputs offer 5 .. 8, unlike the pressure control lists, which offer 9 .. 10.
    platform::ComboBox SInputColumnComboBox{AirVolumeGrid, NumberItems(5, 8)};
    platform::ComboBox EInputColumnComboBox{AirVolumeGrid, NumberItems(5, 8)};
    platform::Spacer AirVolumeInputUnit{AirVolumeGrid};
    platform::Label AirVolumeSPWLabel{AirVolumeGrid, "SPW"};
    platform::Edit SSPWAdvEdit{AirVolumeGrid, "", platform::EditType::Float};
    platform::Edit ESPWAdvEdit{AirVolumeGrid, "", platform::EditType::Float};
    platform::Spacer AirVolumeSPWUnit{AirVolumeGrid};
    platform::Label AirVolumePeriodLabel{AirVolumeGrid, "T"};
    platform::Edit SPeriodAdvEdit{AirVolumeGrid, "", platform::EditType::Numeric};
    platform::Edit EPeriodAdvEdit{AirVolumeGrid, "", platform::EditType::Numeric};
    platform::Label AirVolumePeriodUnitLabel{AirVolumeGrid, "sec"};
    platform::Label AirVolumeKpLabel{AirVolumeGrid, "Kp"};
    platform::Edit SKpAdvEdit{AirVolumeGrid, "", platform::EditType::Float};
    platform::Edit EKpAdvEdit{AirVolumeGrid, "", platform::EditType::Float};
    platform::Spacer AirVolumeKpUnit{AirVolumeGrid};
    platform::Label AirVolumeKiLabel{AirVolumeGrid, "Ki"};
    platform::Edit SKiAdvEdit{AirVolumeGrid, "", platform::EditType::Numeric};
    platform::Edit EKiAdvEdit{AirVolumeGrid, "", platform::EditType::Numeric};
    platform::Label AirVolumeKiUnitLabel{AirVolumeGrid, "sec"};
    platform::Label AirVolumeU100Label{AirVolumeGrid, "U100"};
    platform::Edit SU100AdvEdit{AirVolumeGrid, "", platform::EditType::Float};
    platform::Edit EU100AdvEdit{AirVolumeGrid, "", platform::EditType::Float};
    platform::Label AirVolumeU100UnitLabel{AirVolumeGrid, "V"};
    platform::Row AirVolumeCalibrationRow{AirVolumeGroupBox};
    platform::Label AirVolumeCalibrationLabel{AirVolumeCalibrationRow, "Calibration"};
    platform::Button CalibrationVrDemoButton{AirVolumeCalibrationRow, "Start", platform::Button::Kind::Graphic};
    // VIS4 and VIE4 continue the numbering of the three intensities VIS1 .. VIS3 and VIE1 .. VIE3.
    platform::GroupBox RemoteControlGroupBox{VentilationColumn3, " Remote Control "};
    platform::CheckBox StartStopdxfCheckBox{RemoteControlGroupBox, "Start/Stop"};
    platform::CheckBox KitchenHooddxfCheckBox{RemoteControlGroupBox, "Kitchen Hood"};
    platform::Row RemoteIntensityRow{RemoteControlGroupBox};
    platform::Edit VIS4AdvEdit{RemoteIntensityRow, "Supply", platform::EditType::Numeric};
    platform::Edit VIE4AdvEdit{RemoteIntensityRow, "Exhaust", platform::EditType::Numeric};

    // "Calibration": analog inputs with the pressure inputs 9 and 10, analog outputs,
    // the calibration mode.
    platform::TabSheet CalibrationTabSheet{MainPageControl, "Calibration"};
    platform::GroupBox CalibrationInputsGroupBox{CalibrationTabSheet, " Inputs "};
    // BuildCalibrationPage fills this group with AIN1 .. AIN8 in eight columns and selects AIN1.
    // The selection chooses which entry of the limit tables applies: 1750 mV for AIN1 .. AIN4,
    // 10000 mV for AIN5 .. AIN8.
    platform::RadioGroup InputRadioGroup{CalibrationInputsGroupBox, " Analog input "};
    platform::Row CalibrationInputsRow{CalibrationInputsGroupBox};
    // Three columns: each voltage edit, its "mV" label and its button.
    platform::Grid InputLimitGrid{CalibrationInputsRow, 3};
    platform::Edit LoLimitAdvEdit{InputLimitGrid, "Lo Voltage", platform::EditType::Numeric};
    platform::Label LoLimitUnitLabel{InputLimitGrid, "mV"};
    platform::Button LoLimitVrDemoButton{InputLimitGrid, "Lo Limit", platform::Button::Kind::Graphic};
    platform::Edit HiLimitAdvEdit{InputLimitGrid, "Hi Voltage", platform::EditType::Numeric};
    platform::Label HiLimitUnitLabel{InputLimitGrid, "mV"};
    platform::Button HiLimitVrDemoButton{InputLimitGrid, "Hi Limit", platform::Button::Kind::Graphic};
    // Inputs 9 and 10 side by side; the gains are read but never shown.
    platform::Grid PressureCalibrationGrid{CalibrationInputsRow, 4};
    platform::Spacer PressureCalibrationHeader{PressureCalibrationGrid};
    platform::Label Input9Label{PressureCalibrationGrid, "9"};
    platform::Label Input10Label{PressureCalibrationGrid, "10"};
    platform::Spacer PressureUnitHeader{PressureCalibrationGrid};
    platform::Label PlimLabel{PressureCalibrationGrid, "Plim"};
    // The Plim row is checked against 0 .. 10000 before it is written from base 1304.
    platform::Edit Plim9AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Edit Plim10AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Label PlimUnitLabel{PressureCalibrationGrid, "Pa"};
    platform::Label QmaxLabel{PressureCalibrationGrid, "Qmax"};
    // The Qmax row accepts 0 .. 65535 and writes from base 1306.
    platform::Edit Pmax9AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Edit Pmax10AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Label QmaxUnitLabel{PressureCalibrationGrid, "m\xC2\xB3/h"};
    platform::Label OffsetLabel{PressureCalibrationGrid, "Offset"};
    // BuildCalibrationPage makes these edits signed and three digits wide. They accept -100 .. 100
    // and write 1308 plus the Tag, the same words DecodeCalibrationPage fills.
    platform::Edit Offset9AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Edit Offset10AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Label OffsetUnitLabel{PressureCalibrationGrid, "Pa"};
    platform::Label CoefLabel{PressureCalibrationGrid, "Coef."};
    // The coefficients accept 1 .. 1233 and write from base 1312.
    platform::Edit Coef9AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Edit Coef10AdvEdit{PressureCalibrationGrid, "", platform::EditType::Numeric};
    platform::Spacer CoefUnit{PressureCalibrationGrid};
    // BuildCalibrationPage sets the label, both gain edits and the spacer invisible. The edits
    // still receive registers 1310 and 1311 divided by 10000, so a reading of 12345 shows as
    // 1.2345.
    platform::Label GainLabel{PressureCalibrationGrid, "Gain"};                          // hidden
    platform::Edit Gain9AdvEdit{PressureCalibrationGrid, "", platform::EditType::Float};    // hidden
    platform::Edit Gain10AdvEdit{PressureCalibrationGrid, "", platform::EditType::Float};   // hidden
    platform::Spacer GainUnit{PressureCalibrationGrid};
    // The lamps and their captions are made at run time. Sixteen columns hold all eight inputs, as
    // a lamp and a caption each (8 × 2), on one row.
    platform::GroupBox InputStatusGroupBox{CalibrationInputsGroupBox, " Status ", Layout::Grid};
    platform::Row CalibrationOutputsRow{CalibrationTabSheet};
    platform::GroupBox CalibrationOutputsGroupBox{CalibrationOutputsRow, " Outputs "};
    platform::RadioGroup OutputRadioGroup{CalibrationOutputsGroupBox, " Analog output "};
    // Five columns per row: voltage edit, "mV" label, code edit, its up-down and the limit button.
    platform::Grid OutputCalibrationGrid{CalibrationOutputsGroupBox, 5};
    platform::Edit LoVoltageAdvEdit{OutputCalibrationGrid, "Lo Voltage", platform::EditType::Numeric};
    platform::Label LoVoltageUnitLabel{OutputCalibrationGrid, "mV"};
    platform::Edit LoCodeAdvEdit{OutputCalibrationGrid, "Code", platform::EditType::Numeric};
    // The up-down is bound to the code edit. TCalibrationEditor designs the code up-downs.
    platform::UpDown LoCodeUpDown{OutputCalibrationGrid, &LoCodeAdvEdit};
    platform::Button LoLimitVrButton{OutputCalibrationGrid, "Lo Limit", platform::Button::Kind::Graphic};
    platform::Edit HiVoltageAdvEdit{OutputCalibrationGrid, "Hi Voltage", platform::EditType::Numeric};
    platform::Label HiVoltageUnitLabel{OutputCalibrationGrid, "mV"};
    platform::Edit HiCodeAdvEdit{OutputCalibrationGrid, "Code", platform::EditType::Numeric};
    platform::UpDown HiCodeUpDown{OutputCalibrationGrid, &HiCodeAdvEdit};
    platform::Button HiLimitVrButton{OutputCalibrationGrid, "Hi Limit", platform::Button::Kind::Graphic};
    // The output lamps use ten columns, two cells for each of the five outputs, so they also fit
    // on one row.
    platform::GroupBox OutputStatusGroupBox{CalibrationOutputsGroupBox, " Status ", Layout::Grid};
    platform::GroupBox CalibrationModeGroupBox{CalibrationOutputsRow, " On/Off "};
    // DecodeCalibrationMode checks the box when register 1334 is not zero, and a click writes the
    // box's state back to 1334.
    platform::CheckBox CalibrationdxfCheckBox{CalibrationModeGroupBox, "Calibration"};

    // "Parameters": whole parameter sets between the controller and configuration files.
    platform::TabSheet ParametersTabSheet{MainPageControl, "Parameters"};
    platform::GroupBox HistoryGroupBox{ParametersTabSheet, " History "};
    // The spacer comes last in the row, after the four buttons.
    platform::Row ParametersButtonRow{HistoryGroupBox};
    platform::Button SaveButton{ParametersButtonRow, "Save"};
    platform::Button LoadButton{ParametersButtonRow, "Load"};
    platform::Button VerifyButton{ParametersButtonRow, "Verify"};
    platform::Button CompareButton{ParametersButtonRow, "Compare"};
    platform::Spacer ParametersButtonStretch{ParametersButtonRow};
    platform::Memo ParametersMemo{HistoryGroupBox};
    platform::ProgressBar WritedxfProgressBar{HistoryGroupBox};

    // "Control": the controller's states and the debug variables.
    platform::TabSheet ControlTabSheet{MainPageControl, "Control"};
    platform::GroupBox StatesGroupBox{ControlTabSheet, " States "};
    // Two columns: each state edit with its unit. The states without a unit get a spacer so that
    // the next edit starts a new row.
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
    // Each lamp is followed by its caption label, and the spacer ends the row.
    platform::Led HeatingVrUserLed{RegulationLedRow};
    platform::Label HeatingLabel{RegulationLedRow, "Heating"};
    platform::Led CoolingVrUserLed{RegulationLedRow};
    platform::Label CoolingLabel{RegulationLedRow, "Cooling"};
    platform::Spacer RegulationLedStretch{RegulationLedRow};
    platform::GroupBox DebugVariablesGroupBox{ControlTabSheet, " Debug Variables "};
    platform::Grid DebugVariablesGrid{DebugVariablesGroupBox, 6};
    // The clock test buttons: today's date with a fixed time of day.
    platform::Row ClockTestRow{ControlTabSheet};
    // The caption matches VrDemoButton1Click, which writes today's date at hour 0 and minute 14.
    // The caption and that call must be changed together.
    platform::Button VrDemoButton1{ClockTestRow, "Set 00:14:00", platform::Button::Kind::Graphic};
    // VrDemoButton2Click writes today's date at 5:59, the time given in this caption.
    platform::Button VrDemoButton2{ClockTestRow, "Set 05:59:00", platform::Button::Kind::Graphic};

    // The status bar's parent is the window itself rather than a page or column. It is declared
    // last and so is constructed after every other control.
    platform::StatusBar StatusBar{*this};
};

} // namespace zandrel
