// The "Settings" tab: supply air, outside air and anti-freezing sensors, the dead zone,
// the fan, the stop enables, the 0-10 V inputs, cascade and the twelve timers.

#include "boardconsole/UQuorvel.h"

#include "platform/core/Numbers.h"

namespace quorvel {

using namespace boardconsole;

namespace {

// Timers T1 .. T12 in seconds, and the seconds per displayed unit ("sec" or "min").
constexpr std::uint16_t TimerMin[12] = {1, 1, 60, 5, 60, 60, 60, 60, 120, 120, 120, 60};
// T3, for example, is shown in minutes, so its 60 .. 3600 s range is 1 .. 60 in the edit.
constexpr std::uint16_t TimerMax[12] = {180, 20, 3600, 200, 300, 1800, 3600, 3600, 600, 600, 600, 3600};
// A multiplier of 1 means the edit shows seconds and 60 means minutes; T1, T2 and T4 are the only
// timers in seconds.
constexpr std::uint16_t TimerMultiplier[12] = {1, 1, 60, 1, 60, 60, 60, 60, 60, 60, 60, 60};

// Register 39 in 0.01 V for the items of the delta U list.
const std::vector<std::uint16_t> DeltaUValues = {10, 20, 50, 100, 200};

} // namespace

// Index t is timer T(t+1) everywhere: in its Tag, in its register 169 + t and in its entries of
// the three tables.
std::array<platform::Edit*, 12> TForm1::TimerEdits()
{
    return {&T1AdvEdit, &T2AdvEdit, &T3AdvEdit, &T4AdvEdit,  &T5AdvEdit,  &T6AdvEdit,
            &T7AdvEdit, &T8AdvEdit, &T9AdvEdit, &T10AdvEdit, &T11AdvEdit, &T12AdvEdit};
}

// Sets up the controls, adds the write rows to FEdits and pushes the Settings tab's read plan onto
// FTabPlans. MainPageControlChange runs that plan when this tab is made active while connected.
void TForm1::BuildSettingsTab()
{
    const std::array<platform::Edit*, 12> timers = TimerEdits();

    DesignDecimalEdits({&SupplyAirAdvEdit, &DeltaTAdvEdit, &AntiFreezingAdvEdit, &TZoneAdvEdit, &THiLimAdvEdit,
                        &TLoLimAdvEdit, &StopAin5AdvEdit, &StopAin6AdvEdit},
                       4);
    for (platform::Edit* timer : timers)
        DesignWholeEdits({timer}, 4);
    DesignUpDown(SensorNoUpDown, 1, 4);
    DesignUpDown(ReturnUpDown, 1, 4);
    DesignUpDown(AntiFreezingUpDown, 0, 4);
    DesignUpDown(OutNoUpDown, 1, 7);
    DesignUpDown(SpeedUpDown, 0, 3);
    DesignUpDown(FanOutNoUpDown, 1, 4);
    DeltaUColumnComboBox.setLabelCaption("Delta U");
    AinInputsGroupBox.setColumns(4);
    TimersGroupBox.setColumns(4);
    SetTags({&StopAin5AdvEdit, &StopAin6AdvEdit});
    // AIN56ColumnComboBoxChange treats Tag 0 as the AIN5 control and any other Tag as AIN6.
    SetTags({&AIN5ColumnComboBox, &AIN6ColumnComboBox});
    SetTags({&AInv5dxfCheckBox, &AInv6dxfCheckBox});
    // A timer's Tag is its index, 0 for T1 through 11 for T12.
    for (int t = 0; t < 12; ++t)
        timers[t]->setTag(t);

    // The two stop-level rows share one handler name but write different registers, 45 and 46.
    FEdits.add({
        NumberRow{"SupplyAirAdvEditExit", &SupplyAirAdvEdit, 29, Decimal(0, 30, 100)},
        NumberRow{"DeltaTAdvEditExit", &DeltaTAdvEdit, 31, Decimal(0.5, 10, 100)},
        NumberRow{"AntiFreezingAdvEditExit", &AntiFreezingAdvEdit, 33, Decimal(3, 10, 100)},
        NumberRow{"TZoneAdvEditExit", &TZoneAdvEdit, 37, Decimal(0, 5, 100)},
        NumberRow{"THiLimAdvEditExit", &THiLimAdvEdit, 40, Decimal(1, 25, 100)},
        NumberRow{"TLoLimAdvEditExit", &TLoLimAdvEdit, 41, Decimal(1, 15, 100)},
        NumberRow{"StopAin56AdvEditExit", &StopAin5AdvEdit, 45, Decimal(0, 10, 100)},
        NumberRow{"StopAin56AdvEditExit", &StopAin6AdvEdit, 46, Decimal(0, 10, 100)},
    });
    // The timer rule: the number in the label's unit times the multiplier, checked in seconds.
    for (int t = 0; t < 12; ++t)
        FEdits.add(NumberRow{"TAdvEditExit", timers[t], static_cast<std::uint16_t>(169 + t),
                             Whole(TimerMin[t], TimerMax[t], TimerMultiplier[t])});
    // Each row ties an up-down to a register, for example register 30 for the sensor number and 42
    // for the speed.
    FEdits.add({
        PositionRow{"SensorNoUpDownChangingEx", &SensorNoUpDown, 30, -1, 0, 3},
        PositionRow{"ReturnUpDownChangingEx", &ReturnUpDown, 32, -1, 0, 3},
        PositionRow{"AntiFreezingUpDownChangingEx", &AntiFreezingUpDown, 34, -1, -1, 3},
        PositionRow{"OutNoUpDownChangingEx", &OutNoUpDown, 38, -1, 0, 6},
        PositionRow{"SpeedUpDownChangingEx", &SpeedUpDown, 42, 0, 0, 3},
        PositionRow{"FanOutNoUpDownChangingEx", &FanOutNoUpDown, 43, -1, 0, 3},
    });
    // An item index picks the value from DeltaUValues, so item 2 sends 50, which is 0.50 V. The
    // read plan below lists the same five numbers, so the two lists change together.
    FEdits.add(ListRow{"DeltaUColumnComboBoxChange", &DeltaUColumnComboBox, 39, DeltaUValues});
    FEdits.add(SwitchRow{"CascadedxfCheckBoxClick", &CascadedxfCheckBox, 55});

    // The stop mask: the sixteen bits come from the fourteen boxes and the two lists.
    platform::CheckBox* const dins[8] = {&Din1dxfCheckBox, &Din2dxfCheckBox, &Din3dxfCheckBox, &Din4dxfCheckBox,
                                         &Din5dxfCheckBox, &Din6dxfCheckBox, &Din7dxfCheckBox, &Din8dxfCheckBox};
    platform::CheckBox* const ains[6] = {&Ain1dxfCheckBox, &Ain2dxfCheckBox, &Ain3dxfCheckBox,
                                         &Ain4dxfCheckBox, &Ain5dxfCheckBox, &Ain6dxfCheckBox};
    // In register 28, bits 0 .. 7 come from Din1 .. Din8 and bits 8 .. 13 from Ain1 .. Ain6. Bits
    // 14 and 15 are set when the AIN5 or AIN6 list is on item 1. With Din3 and Ain1 checked and
    // both lists elsewhere, the value is 0x0004 | 0x0100 = 0x0104.
    MaskRow stopMask{"DindxfCheckBoxClick", {}, 28, {}};
    for (int i = 0; i < 8; ++i) {
        stopMask.ClickedBy.push_back(dins[i]);
        stopMask.Bits.push_back(WhenChecked(*dins[i], static_cast<std::uint16_t>(1u << i)));
    }
    for (int i = 0; i < 6; ++i) {
        stopMask.ClickedBy.push_back(ains[i]);
        stopMask.Bits.push_back(WhenChecked(*ains[i], static_cast<std::uint16_t>(1u << (8 + i))));
    }
    stopMask.Bits.push_back(WhenSelected(AIN5ColumnComboBox, 1, 1u << 14));   // "STOP"
    stopMask.Bits.push_back(WhenSelected(AIN6ColumnComboBox, 1, 1u << 15));
    FStopMask = &FEdits.add(std::move(stopMask));

    // Both lists share one handler and both INV boxes share another, and each uses the Sender to
    // pick channel 5 or 6.
    AIN5ColumnComboBox.OnChange = [this](platform::Control& Sender) { AIN56ColumnComboBoxChange(Sender); };
    AIN6ColumnComboBox.OnChange = [this](platform::Control& Sender) { AIN56ColumnComboBoxChange(Sender); };
    AInv5dxfCheckBox.OnClick = [this](platform::Control& Sender) { AInv56dxfCheckBoxClick(Sender); };
    AInv6dxfCheckBox.OnClick = [this](platform::Control& Sender) { AInv56dxfCheckBoxClick(Sender); };

    // The read side.
    std::vector<RegisterShown> inputMask;
    // The read side checks the same fourteen boxes from register 28 with the same bit masks; the
    // two lists are set from registers 47 and 48 instead.
    for (int i = 0; i < 8; ++i)
        inputMask.push_back({28, ShowChecked(*dins[i], static_cast<std::uint16_t>(1u << i))});
    for (int i = 0; i < 6; ++i)
        inputMask.push_back({28, ShowChecked(*ains[i], static_cast<std::uint16_t>(1u << (8 + i)))});
    std::vector<RegisterShown> timerShown;
    // Minute timers show the quotient of the register by 60, so 300 in register 171 shows as 5 in
    // T3.
    for (int t = 0; t < 12; ++t)
        timerShown.push_back({static_cast<std::uint16_t>(169 + t),
                              TimerMultiplier[t] == 1 ? ShowNumber(*timers[t]) : ShowQuotient(*timers[t], 60)});
    // Builds a shower for a stop level that, like DecodeStopLevels, keeps the value in
    // FChartRib[k] as hundredths and shows it in the edit scaled by 100.
    auto stopLevel = [this](int k, platform::Edit& edit) {
        return [this, k, &edit](std::int16_t v) {
            FChartRib[static_cast<std::size_t>(k)] = static_cast<float>(v * 0.01);
            edit.setText(ScaledValueText(v, 100));
        };
    };

    // Seven reads in one plan. Registers 47 and 48 each feed a list from their low seven bits and
    // an INV box from bit 7, mirroring the write in AIN56ColumnComboBoxChange.
    FTabPlans.push_back({&SettingsTabSheet,
                         {
                             {"DecodeSupplyAirSettings", 29, 6,
                              {{29, ShowScaled(SupplyAirAdvEdit, 100)},
                               {30, ShowNumber(SensorNoAdvEdit, 1)},
                               {31, ShowScaled(DeltaTAdvEdit, 100)},
                               {32, ShowNumber(ReturnSNAdvEdit, 1)},
                               {33, ShowScaled(AntiFreezingAdvEdit, 100)},
                               {34, ShowNumber(AntiFreezingSNAdvEdit, 1)}}},
                             {"DecodeTimerSettings", 169, 12, std::move(timerShown)},
                             {"DecodeZoneSettings", 37, 5,
                              {{37, ShowScaled(TZoneAdvEdit, 100)},
                               {38, ShowNumber(OutNoAdvEdit, 1)},
                               {39, ShowItemOf(DeltaUColumnComboBox, {10, 20, 50, 100, 200})},
                               {40, ShowScaled(THiLimAdvEdit, 100)},
                               {41, ShowScaled(TLoLimAdvEdit, 100)}}},
                             {"DecodeCascadeFlag", 55, 1, {{55, ShowChecked(CascadedxfCheckBox)}}},
                             {"DecodeFanSettings", 42, 2,
                              {{42, ShowNumber(SpeedAdvEdit)}, {43, ShowNumber(FanOutNoAdvEdit, 1)}}},
                             {"DecodeInputMask", 28, 1, std::move(inputMask)},
                             {"DecodeAinStopSettings", 45, 4,
                              {{45, stopLevel(0, StopAin5AdvEdit)},
                               {46, stopLevel(1, StopAin6AdvEdit)},
                               {47, ShowItem(AIN5ColumnComboBox, 0x7F)},
                               {47, ShowChecked(AInv5dxfCheckBox, 0x80)},
                               {48, ShowItem(AIN6ColumnComboBox, 0x7F)},
                               {48, ShowChecked(AInv6dxfCheckBox, 0x80)}}},
                         },
                         nullptr});
}

void TForm1::DindxfCheckBoxClick()
{
    FEdits.MaskClick(*FStopMask);
}

// Register 47 holds AIN5's function and 48 holds AIN6's, each as the list index plus 128 when INV
// is checked: item 3 with INV sends 131, and without it sends 3.
void TForm1::AIN56ColumnComboBoxChange(platform::Control& Sender)
{
    const bool ain5 = Sender.Tag() == 0;
    const platform::ComboBox& list = ain5 ? AIN5ColumnComboBox : AIN6ColumnComboBox;
    const platform::CheckBox& inv = ain5 ? AInv5dxfCheckBox : AInv6dxfCheckBox;
    // A list without a selection has no function to send: the INV box alone would
    // put 127 (or 65535) into the function register.
    if (list.ItemIndex() < 0)
        return;
    FEdits.Write(ain5 ? 47 : 48, static_cast<std::uint16_t>(list.ItemIndex() + (inv.Checked() ? 128 : 0)));
    DindxfCheckBoxClick();   // bits 14 and 15 of the stop mask follow the lists
}

// An INV click goes through the list handler by passing that channel's list, whose Tag then picks
// the register.
void TForm1::AInv56dxfCheckBoxClick(platform::Control& Sender)
{
    AIN56ColumnComboBoxChange(Sender.Tag() == 0 ? AIN5ColumnComboBox : AIN6ColumnComboBox);
}

// Only fills the edits; nothing is written to the board here. Each timer gets its minimum in its
// own unit, so T3 gets 60 / 60 = 1 and T9 gets 120 / 60 = 2.
void TForm1::SetDefaultSettings()
{
    SupplyAirAdvEdit.setText(platform::FloatToStr(0));
    AntiFreezingAdvEdit.setText(platform::FloatToStr(0));
    SensorNoAdvEdit.setText("1");
    ReturnSNAdvEdit.setText("1");
    AntiFreezingSNAdvEdit.setText("0");
    const std::array<platform::Edit*, 12> timers = TimerEdits();
    for (int t = 0; t < 12; ++t)
        timers[t]->setText(platform::IntToStr(TimerMin[t] / TimerMultiplier[t]));
    OutNoAdvEdit.setText("1");
    SpeedAdvEdit.setText("1");
}

} // namespace quorvel
