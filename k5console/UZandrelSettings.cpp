// The "Settings" page: supply air, sensors, anti-freezing, rotor, timers, output
// numbers, stop inputs, mode, season, heater control, stop control and output control
// (registers 512 .. 577).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

void TForm1::BuildSettingsPage()
{
    for (platform::GroupBox* g : {&SupplyAirGroupBox, &AntiFreezingGroupBox, &RotorStopGroupBox, &RotorPIGroupBox,
                                  &SettingsTimersGroupBox, &SettingsStopGroupBox})
        g->setColumns(2);
    HeaterControlGroupBox.setColumns(3);
    StopControlGroupBox.setColumns(6);
    OutputControlGroupBox.setColumns(6);

    DesignDecimalEdits({&SupplySPAdvEdit, &RotorSPWAdvEdit, &RotorKpAdvEdit, &StopControlValue1AdvEdit,
                        &StopControlValue2AdvEdit, &StopControlValue3AdvEdit, &StopControlValue4AdvEdit,
                        &OutputControlValue1AdvEdit, &OutputControlValue2AdvEdit, &OutputControlValue3AdvEdit,
                        &OutputControlValue4AdvEdit},
                       4);
    DesignDecimalEdits({&AntiFreezingTempAdvEdit}, 5);
    AntiFreezingTempAdvEdit.setSigned(true);
    DesignWholeEdits({&RotorTimeAdvEdit}, 1);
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

    ModeMandxfCheckBox.setGroupIndex(1);
    ModeAutdxfCheckBox.setGroupIndex(1);
    ModeMandxfCheckBox.setChecked(true);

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

    FPagePlans.push_back({&SettingsTabSheet, nullptr, {{"DecodeSettingsPage", 512, 66, &TForm1::DecodeSettingsPage}}});
}

void TForm1::DecodeSettingsPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // T1 .. T3 (525 .. 527) show as signed whole numbers, which is their row's encoding.
    if (!ApplyPageBlock(512, 66, pMsg, Length))
        return;
    // The season (534) has no row: its list shows it.
    const std::int16_t season = ReplyRegister(pMsg, 534 - 512);
    ApplySeason(&season);
}

void TForm1::BuildSettingsEdits()
{
    // The page's writes: rows of FEdits (boardconsole/SettingEdits.h), one per control
    // or family, each with its register, check and encoding.
}

} // namespace zandrel
