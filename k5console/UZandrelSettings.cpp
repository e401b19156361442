// The "Settings" page: supply air, sensors, anti-freezing, rotor, timers, output
// numbers, stop inputs, mode, season, heater control, stop control and output control
// (registers 512 .. 577).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

namespace {

// The timers T1 .. T3 by Tag, in seconds.
constexpr std::uint16_t TimerMin[3] = {0, 0, 0};
// These are indexed by timer 0 .. 2. T3 alone reaches 300 s.
constexpr std::uint16_t TimerMax[3] = {200, 200, 300};
// All multipliers are 1, so the product that gets checked is the entered value itself. For
// example, 250 fails for T1 and T2 but passes for T3.
constexpr std::uint16_t TimerMultiplier[3] = {1, 1, 1};

} // namespace

void TForm1::BuildSettingsPage()
{
    // These six groups lay their controls out in two columns. The three groups below use three or
    // six columns.
    for (platform::GroupBox* g : {&SupplyAirGroupBox, &AntiFreezingGroupBox, &RotorStopGroupBox, &RotorPIGroupBox,
                                  &SettingsTimersGroupBox, &SettingsStopGroupBox})
        g->setColumns(2);
    HeaterControlGroupBox.setColumns(3);
    StopControlGroupBox.setColumns(6);
    OutputControlGroupBox.setColumns(6);

    // These are the edits whose rows in BuildSettingsEdits take decimal numbers. The anti-freezing
    // edit gets its own call because it also needs a sign.
    DesignDecimalEdits({&SupplySPAdvEdit, &RotorSPWAdvEdit, &RotorKpAdvEdit, &StopControlValue1AdvEdit,
                        &StopControlValue2AdvEdit, &StopControlValue3AdvEdit, &StopControlValue4AdvEdit,
                        &OutputControlValue1AdvEdit, &OutputControlValue2AdvEdit, &OutputControlValue3AdvEdit,
                        &OutputControlValue4AdvEdit},
                       4);
    DesignDecimalEdits({&AntiFreezingTempAdvEdit}, 5);
    // Its range in BuildSettingsEdits is -10 .. 10, which is the only range with a negative bound
    // among this page's number rows.
    AntiFreezingTempAdvEdit.setSigned(true);
    DesignWholeEdits({&RotorTimeAdvEdit}, 1);
    // These edits are the whole-number rows. The range of T1 .. T3 comes from the timer tables at
    // the top, by index.
    DesignWholeEdits({&RotorPeriodAdvEdit, &RotorKiAdvEdit, &T1AdvEdit, &T2AdvEdit, &T3AdvEdit}, 3);

    SupplySensorColumnComboBox.setLabelCaption("Sens. No");
    OutdoorSensorColumnComboBox.setLabelCaption("Outdoor");
    ExhaustSensorColumnComboBox.setLabelCaption("Outlet");
    AntiFreezingSensorColumnComboBox.setLabelCaption("Sens. No");
    AnRotorOutputColumnComboBox.setLabelCaption("AOut");
    DiRotorOutputColumnComboBox.setLabelCaption("DOut");
    ActiveControlColumnComboBox.setLabelCaption("Active Control");
    WaterPumpColumnComboBox.setLabelCaption("Water Pump");
    SeasonModeColumnComboBox.setLabelCaption("Mode");
    SeasonColumnComboBox.setLabelCaption("Season");
    HeaterControlInputColumnComboBox.setLabelCaption("Input");
    // Every list starts on its first entry until a page read or the operator changes it.
    for (platform::ComboBox* c :
         {&SupplySensorColumnComboBox, &OutdoorSensorColumnComboBox, &ExhaustSensorColumnComboBox,
          &AntiFreezingSensorColumnComboBox, &AnRotorOutputColumnComboBox, &DiRotorOutputColumnComboBox,
          &ActiveControlColumnComboBox, &WaterPumpColumnComboBox, &SeasonModeColumnComboBox, &SeasonColumnComboBox,
          &HeaterControlInputColumnComboBox, &StopControlUin1ColumnComboBox, &StopControlUin2ColumnComboBox,
          &StopControlUin3ColumnComboBox, &StopControlUin4ColumnComboBox, &StopControlCode1ColumnComboBox,
          &StopControlCode2ColumnComboBox, &StopControlCode3ColumnComboBox, &StopControlCode4ColumnComboBox,
          &OutputControlInput1ColumnComboBox, &OutputControlInput2ColumnComboBox, &OutputControlInput3ColumnComboBox,
          &OutputControlInput4ColumnComboBox, &OutputControlOutput1ColumnComboBox,
          &OutputControlOutput2ColumnComboBox, &OutputControlOutput3ColumnComboBox,
          &OutputControlOutput4ColumnComboBox})
        c->setItemIndex(0);
    // Filled by the page read, never shown: the operator cannot change them here.
    ExhaustSensorColumnComboBox.setVisible(false);
    SeasonColumnComboBox.setVisible(false);

    // Both mode boxes are in group 1 and write register 532 as one ItemChangeRow. Manual is the
    // box that is checked before any read.
    ModeMandxfCheckBox.setGroupIndex(1);
    ModeAutdxfCheckBox.setGroupIndex(1);
    ModeMandxfCheckBox.setChecked(true);

    // Each SetTags call covers one family of like controls, which share one handler name in
    // BuildSettingsEdits. For example, T1 .. T3 all use TAdvEditExit.
    SetTags({&T1AdvEdit, &T2AdvEdit, &T3AdvEdit});
    SetTags({&StopControl1dxfCheckBox, &StopControl2dxfCheckBox, &StopControl3dxfCheckBox, &StopControl4dxfCheckBox});
    SetTags({&StopControlInv1dxfCheckBox, &StopControlInv2dxfCheckBox, &StopControlInv3dxfCheckBox,
             &StopControlInv4dxfCheckBox});
    SetTags({&StopControlUin1ColumnComboBox, &StopControlUin2ColumnComboBox, &StopControlUin3ColumnComboBox,
             &StopControlUin4ColumnComboBox});
    SetTags({&StopControlValue1AdvEdit, &StopControlValue2AdvEdit, &StopControlValue3AdvEdit,
             &StopControlValue4AdvEdit});
    SetTags({&StopControlCode1ColumnComboBox, &StopControlCode2ColumnComboBox, &StopControlCode3ColumnComboBox,
             &StopControlCode4ColumnComboBox});
    SetTags({&OutputControl1dxfCheckBox, &OutputControl2dxfCheckBox, &OutputControl3dxfCheckBox,
             &OutputControl4dxfCheckBox});
    SetTags({&OutputControlInv1dxfCheckBox, &OutputControlInv2dxfCheckBox, &OutputControlInv3dxfCheckBox,
             &OutputControlInv4dxfCheckBox});
    SetTags({&OutputControlInput1ColumnComboBox, &OutputControlInput2ColumnComboBox,
             &OutputControlInput3ColumnComboBox, &OutputControlInput4ColumnComboBox});
    SetTags({&OutputControlValue1AdvEdit, &OutputControlValue2AdvEdit, &OutputControlValue3AdvEdit,
             &OutputControlValue4AdvEdit});
    SetTags({&OutputControlOutput1ColumnComboBox, &OutputControlOutput2ColumnComboBox,
             &OutputControlOutput3ColumnComboBox, &OutputControlOutput4ColumnComboBox});

    // One read of 66 registers from 512 covers the page, which is 512 .. 577. Register 577 is the
    // fourth output-control output (574 + 3). The plan has no Before step. To grow the page past
    // 577, the count must change both here and in DecodeSettingsPage.
    FPagePlans.push_back({&SettingsTabSheet, nullptr, {{"DecodeSettingsPage", 512, 66, &TForm1::DecodeSettingsPage}}});
}

// The start and count passed to ApplyPageBlock must equal the plan's 512 and 66. When
// ApplyPageBlock returns false, the season is left untouched as well.
void TForm1::DecodeSettingsPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // T1 .. T3 (525 .. 527) show as signed whole numbers, which is their row's encoding.
    if (!ApplyPageBlock(512, 66, pMsg, Length))
        return;
    // The season (534) has no row: its list shows it.
    const std::int16_t season = ReplyRegister(pMsg, 534 - 512);
    // The season at register 534 is word 22 of the block. ApplySeason receives a pointer to that
    // one value.
    ApplySeason(&season);
}

void TForm1::BuildSettingsEdits()
{
    // These rows are numeric edits, each with its register and accepted range, and each is known
    // by the name of its exit handler. No row here uses register 515.
    FItemEdits.add({
        ItemNumberRow{"SupplySPAdvEditExit", &SupplySPAdvEdit, 512, Number(10, 55)},
        ItemNumberRow{"AntiFreezingTempAdvEditExit", &AntiFreezingTempAdvEdit, 516, Number(-10, 10)},
        ItemNumberRow{"RotorTimeAdvEditExit", &RotorTimeAdvEdit, 520, WholeNumber(1, 6)},
        ItemNumberRow{"RotorPeriodAdvEditExit", &RotorPeriodAdvEdit, 521, WholeNumber(1, 255)},
        ItemNumberRow{"RotorSPWAdvEditExit", &RotorSPWAdvEdit, 522, Number(0, 1)},
        ItemNumberRow{"RotorKpAdvEditExit", &RotorKpAdvEdit, 523, Number(0, 20)},
        ItemNumberRow{"RotorKiAdvEditExit", &RotorKiAdvEdit, 524, Number(0, 655)},
    });
    // Each row writes one register, however many controls it lists. Register 530 takes the eight
    // digital stop-input boxes, 531 the ten analog ones and 532 the two mode boxes.
    FItemEdits.add({
        ItemChangeRow{"SupplySensorColumnComboBoxChange", {&SupplySensorColumnComboBox}, 513},
        ItemChangeRow{"OutdoorSensorColumnComboBoxChange", {&OutdoorSensorColumnComboBox}, 514},
        ItemChangeRow{"AntiFreezingSensorColumnComboBoxChange", {&AntiFreezingSensorColumnComboBox}, 517},
        ItemChangeRow{"AnRotorOutputColumnComboBoxChange", {&AnRotorOutputColumnComboBox}, 518},
        ItemChangeRow{"DiRotorOutputColumnComboBoxChange", {&DiRotorOutputColumnComboBox}, 519},
        ItemChangeRow{"ActiveControlColumnComboBoxChange", {&ActiveControlColumnComboBox}, 528},
        ItemChangeRow{"WaterPumpColumnComboBoxChange", {&WaterPumpColumnComboBox}, 529},
        ItemChangeRow{"DindxfCheckBoxClick",
                      {&Din1dxfCheckBox, &Din2dxfCheckBox, &Din3dxfCheckBox, &Din4dxfCheckBox, &Din5dxfCheckBox,
                       &Din6dxfCheckBox, &Din7dxfCheckBox, &Din8dxfCheckBox},
                      530},
        ItemChangeRow{"AindxfCheckBoxClick",
                      {&Ain1dxfCheckBox, &Ain2dxfCheckBox, &Ain3dxfCheckBox, &Ain4dxfCheckBox, &Ain5dxfCheckBox,
                       &Ain6dxfCheckBox, &Ain7dxfCheckBox, &Ain8dxfCheckBox, &Ain9dxfCheckBox, &Ain10dxfCheckBox},
                      531},
        ItemChangeRow{"ModedxfCheckBoxClick", {&ModeMandxfCheckBox, &ModeAutdxfCheckBox}, 532},
        ItemChangeRow{"SeasonModeColumnComboBoxChange", {&SeasonModeColumnComboBox}, 533},
    });
    // T1 .. T3: the whole product is checked, so nothing wraps into range.
    const std::array<platform::Edit*, 3> timers = {&T1AdvEdit, &T2AdvEdit, &T3AdvEdit};
    // Timer t writes register 525 + t: T1 writes 525, T2 writes 526 and T3 writes 527.
    for (std::size_t t = 0; t < timers.size(); ++t)
        FItemEdits.add(NumberRow{"TAdvEditExit", timers[t], static_cast<std::uint16_t>(525 + t),
                                 Whole(TimerMin[t], TimerMax[t], TimerMultiplier[t])});

    // Heater, stop and output control write their controls' own state; the inputs
    // "5" .. "8" are stored as 4 .. 7 (input number - 1), the codes "STOP" .. "FROST" as
    // 25 .. 28.
    FItemEdits.add(SwitchRow{"HeaterControldxfCheckBoxClick", &HeaterControldxfCheckBox, 535});
    FItemEdits.add(SwitchRow{"HeaterControlInvdxfCheckBoxClick", &HeaterControlInvdxfCheckBox, 536});
    // Index 2 of this list is stored as 6, which is input 7.
    FItemEdits.add(ListRow{"HeaterControlInputColumnComboBoxChange", &HeaterControlInputColumnComboBox, 537, {}, 4});
    // Each of the ten arrays holds the controls of the four lanes in lane order, so index k in the
    // loop below picks lane k + 1 across all of them.
    const std::array<platform::CheckBox*, 4> stopEnables = {&StopControl1dxfCheckBox, &StopControl2dxfCheckBox,
                                                            &StopControl3dxfCheckBox, &StopControl4dxfCheckBox};
    const std::array<platform::CheckBox*, 4> stopInversions = {
        &StopControlInv1dxfCheckBox, &StopControlInv2dxfCheckBox, &StopControlInv3dxfCheckBox,
        &StopControlInv4dxfCheckBox};
    const std::array<platform::ComboBox*, 4> stopInputs = {
        &StopControlUin1ColumnComboBox, &StopControlUin2ColumnComboBox, &StopControlUin3ColumnComboBox,
        &StopControlUin4ColumnComboBox};
    const std::array<platform::Edit*, 4> stopValues = {&StopControlValue1AdvEdit, &StopControlValue2AdvEdit,
                                                       &StopControlValue3AdvEdit, &StopControlValue4AdvEdit};
    const std::array<platform::ComboBox*, 4> stopCodes = {
        &StopControlCode1ColumnComboBox, &StopControlCode2ColumnComboBox, &StopControlCode3ColumnComboBox,
        &StopControlCode4ColumnComboBox};
    const std::array<platform::CheckBox*, 4> outputEnables = {&OutputControl1dxfCheckBox, &OutputControl2dxfCheckBox,
                                                              &OutputControl3dxfCheckBox, &OutputControl4dxfCheckBox};
    const std::array<platform::CheckBox*, 4> outputInversions = {
        &OutputControlInv1dxfCheckBox, &OutputControlInv2dxfCheckBox, &OutputControlInv3dxfCheckBox,
        &OutputControlInv4dxfCheckBox};
    const std::array<platform::ComboBox*, 4> outputInputs = {
        &OutputControlInput1ColumnComboBox, &OutputControlInput2ColumnComboBox, &OutputControlInput3ColumnComboBox,
        &OutputControlInput4ColumnComboBox};
    const std::array<platform::Edit*, 4> outputValues = {&OutputControlValue1AdvEdit, &OutputControlValue2AdvEdit,
                                                         &OutputControlValue3AdvEdit, &OutputControlValue4AdvEdit};
    const std::array<platform::ComboBox*, 4> outputOutputs = {
        &OutputControlOutput1ColumnComboBox, &OutputControlOutput2ColumnComboBox,
        &OutputControlOutput3ColumnComboBox, &OutputControlOutput4ColumnComboBox};
    // Each lane k takes one register from each block of four. For k = 2 these are 540, 544, 548,
    // 552, 556, 560, 564, 568, 572 and 576. The blocks run back to back from 538 to 577, so adding
    // a lane means moving every base.
    for (std::uint16_t k = 0; k < 4; ++k) {
        FItemEdits.add(SwitchRow{"StopControldxfCheckBoxClick", stopEnables[k], static_cast<std::uint16_t>(538 + k)});
        FItemEdits.add(SwitchRow{"StopControlInvdxfCheckBoxClick", stopInversions[k],
                                 static_cast<std::uint16_t>(542 + k)});
        FItemEdits.add(ListRow{"StopControlUinColumnComboBoxChange", stopInputs[k],
                               static_cast<std::uint16_t>(546 + k), {}, 4});
        // The stop value uses the same Decimal(0, 655, 100) rule as the output value at 570 + k.
        FItemEdits.add(NumberRow{"StopControlValueAdvEditExit", stopValues[k], static_cast<std::uint16_t>(550 + k),
                                 Decimal(0, 655, 100)});
        // The order of the code list must match the stored codes, because index i is written as 25
        // + i.
        FItemEdits.add(ListRow{"StopControlCodeColumnComboBoxChange", stopCodes[k],
                               static_cast<std::uint16_t>(554 + k), {}, 25});
        FItemEdits.add(SwitchRow{"OutputControldxfCheckBoxClick", outputEnables[k],
                                 static_cast<std::uint16_t>(558 + k)});
        FItemEdits.add(SwitchRow{"OutputControlInvdxfCheckBoxClick", outputInversions[k],
                                 static_cast<std::uint16_t>(562 + k)});
        FItemEdits.add(ListRow{"OutputControlInputColumnComboBoxChange", outputInputs[k],
                               static_cast<std::uint16_t>(566 + k), {}, 4});
        FItemEdits.add(NumberRow{"OutputControlValueAdvEditExit", outputValues[k],
                                 static_cast<std::uint16_t>(570 + k), Decimal(0, 655, 100)});
        // Here the offset is 0, so the output list's index is stored as it is, unlike the input
        // lists, which add 4.
        FItemEdits.add(ListRow{"OutputControlOutputColumnComboBoxChange", outputOutputs[k],
                               static_cast<std::uint16_t>(574 + k), {}, 0});
    }
}

} // namespace zandrel
