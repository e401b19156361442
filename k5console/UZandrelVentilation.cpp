// The "Ventilation" page: fan mode and outputs, fan speed correction, outdoor
// temperature influence, pressure control, speed, ventilation intensities, hearth, the
// air volume loops, and the remote control that only newer boards have (registers
// 1024 .. 1074).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

void TForm1::BuildVentilationPage()
{
    for (platform::CheckBox* b : {&ThreeSpeeddxfCheckBox, &FixedValdxfCheckBox, &PControldxfCheckBox,
                                  &WithoutExhaustdxfCheckBox})
        b->setGroupIndex(1);
    ThreeSpeeddxfCheckBox.setChecked(true);
    for (platform::CheckBox* b : {&AbovedxfCheckBox, &BelowdxfCheckBox})
        b->setGroupIndex(1);
    AbovedxfCheckBox.setChecked(true);
    for (platform::CheckBox* b : {&StartStopdxfCheckBox, &KitchenHooddxfCheckBox})
        b->setGroupIndex(1);
    StartStopdxfCheckBox.setChecked(true);

    PressureControlGroupBox.setColumns(3);
    HearthGroupBox.setColumns(2);
    IntensityGroupBox.setColumns(4);
    DesignDecimalEdits({&CorKpAdvEdit, &ValueAdvEdit, &SPControlSPWAdvEdit, &SPControlKpAdvEdit, &SPControlKiAdvEdit,
                        &EPControlSPWAdvEdit, &EPControlKpAdvEdit, &EPControlKiAdvEdit, &SSPWAdvEdit, &SKpAdvEdit,
                        &ESPWAdvEdit, &EKpAdvEdit, &SU100AdvEdit, &EU100AdvEdit},
                       4);
    DesignWholeEdits({&SPControlPeriodAdvEdit, &EPControlPeriodAdvEdit, &SPeriodAdvEdit, &SKiAdvEdit, &EPeriodAdvEdit,
                      &EKiAdvEdit, &HearthValueAdvEdit, &HearthTimeAdvEdit, &VIS1AdvEdit, &VIS2AdvEdit, &VIS3AdvEdit,
                      &VIE1AdvEdit, &VIE2AdvEdit, &VIE3AdvEdit, &VIS4AdvEdit, &VIE4AdvEdit},
                     3);
    HearthValueAdvEdit.setSigned(true);
    for (platform::Edit* e : {&VIS1AdvEdit, &VIS2AdvEdit, &VIS3AdvEdit, &VIE1AdvEdit, &VIE2AdvEdit, &VIE3AdvEdit,
                              &VIS4AdvEdit, &VIE4AdvEdit})
        e->setText("20");

    SFanOutputColumnComboBox.setLabelCaption("Ysupply");
    EFanOutputColumnComboBox.setLabelCaption("Yexhaust");
    CorInputColumnComboBox.setLabelCaption("Input");
    AVModeColumnComboBox.setLabelCaption("Mode");
    for (platform::ComboBox* c :
         {&VentOutput1ColumnComboBox, &VentOutput2ColumnComboBox, &VentOutput3ColumnComboBox,
          &VentOutput4ColumnComboBox, &VentOutput5ColumnComboBox, &VentOutput6ColumnComboBox,
          &SFanOutputColumnComboBox, &EFanOutputColumnComboBox, &CorInputColumnComboBox,
          &SPControlInputColumnComboBox, &EPControlInputColumnComboBox, &SpeedColumnComboBox, &AVModeColumnComboBox,
          &SInputColumnComboBox, &EInputColumnComboBox})
        c->setItemIndex(0);

    SetTags({&VentOutput1ColumnComboBox, &VentOutput2ColumnComboBox, &VentOutput3ColumnComboBox,
             &VentOutput4ColumnComboBox, &VentOutput5ColumnComboBox, &VentOutput6ColumnComboBox});
    SetTags({&SPControlSPWAdvEdit, &SPControlPeriodAdvEdit, &SPControlKpAdvEdit, &SPControlKiAdvEdit,
             &EPControlSPWAdvEdit, &EPControlPeriodAdvEdit, &EPControlKpAdvEdit, &EPControlKiAdvEdit});
    SetTags({&SSPWAdvEdit, &SPeriodAdvEdit, &SKpAdvEdit, &SKiAdvEdit});
    SetTags({&ESPWAdvEdit, &EPeriodAdvEdit, &EKpAdvEdit, &EKiAdvEdit});
    SetTags({&VIS1AdvEdit, &VIS2AdvEdit, &VIS3AdvEdit, &VIS4AdvEdit});
    SetTags({&VIE1AdvEdit, &VIE2AdvEdit, &VIE3AdvEdit, &VIE4AdvEdit});

    // 1056 (the hearth's start word) lies in the block and has no row: never shown.
    FPagePlans.push_back({&VentilationTabSheet,
                          nullptr,
                          {{"DecodeVentilationPage", 1024, 48, &TForm1::DecodeVentilationPage},
                           {"DecodeRemoteControl", 1072, 3, &TForm1::DecodeRemoteControl,
                            &TForm1::OnRemoteControlRejected}}});
}

void TForm1::DecodeVentilationPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    ApplyPageBlock(1024, 48, pMsg, Length);
}

void TForm1::DecodeRemoteControl(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // The board has the remote control: its controls can be used.
    for (platform::Control* c : std::initializer_list<platform::Control*>{&StartStopdxfCheckBox,
                                                                           &KitchenHooddxfCheckBox, &VIS4AdvEdit,
                                                                           &VIE4AdvEdit})
        c->setEnabled(true);
    ApplyPageBlock(1072, 3, pMsg, Length);
}

void TForm1::OnRemoteControlRejected(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t)
{
    for (platform::Control* c : std::initializer_list<platform::Control*>{&StartStopdxfCheckBox,
                                                                           &KitchenHooddxfCheckBox, &VIS4AdvEdit,
                                                                           &VIE4AdvEdit})
        c->setEnabled(false);
}

void TForm1::BuildVentilationEdits()
{
    // The page's writes: rows of FEdits (boardconsole/SettingEdits.h), one per control
    // or family, each with its register, check and encoding.
}

} // namespace zandrel
