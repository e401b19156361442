// The "Ventilation" page: fan mode and outputs, fan speed correction, outdoor
// temperature influence, pressure control, speed, ventilation intensities, hearth, the
// air volume loops, and the remote control that only newer boards have (registers
// 1024 .. 1074).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

namespace {

// The loop tables by the edit's Tag: the pressure control loops use all eight entries
// (supply 0 .. 3, exhaust 4 .. 7), the air volume loops entries 0 .. 3.
constexpr std::array<double, 8> LoopMin = {0, 1, 0, 0, 0, 1, 0, 0};
constexpr std::array<double, 8> LoopMax = {1, 255, 20, 655, 1, 255, 20, 655};
constexpr std::array<int, 8> LoopMultiplier = {100, 1, 100, 100, 100, 1, 100, 100};

// The check of a loop edit: the number as the edit holds it (decimal or whole) within
// the Tag's bounds, sent times the Tag's multiplier.
NumberRule LoopRule(const platform::Edit& edit)
{
    const auto tag = static_cast<std::size_t>(edit.Tag());
    if (edit.Type() == platform::EditType::Float)
        return Decimal(LoopMin[tag], LoopMax[tag], LoopMultiplier[tag]);
    return Whole(LoopMin[tag] * LoopMultiplier[tag], LoopMax[tag] * LoopMultiplier[tag], LoopMultiplier[tag]);
}

// A button that writes a fixed word each time it is pressed.
struct CommandButton {
    const char* Handler;
    platform::Button* Button;
    std::uint16_t Register;
    std::uint16_t Value;
};

} // namespace

void TForm1::BuildVentilationPage()
{
    // Each group's boxes carry the code of their choice in their Tag.
    for (platform::CheckBox* b : {&ThreeSpeeddxfCheckBox, &FixedValdxfCheckBox, &PControldxfCheckBox,
                                  &WithoutExhaustdxfCheckBox})
        b->setGroupIndex(1);
    SetTags({&ThreeSpeeddxfCheckBox, &FixedValdxfCheckBox, &PControldxfCheckBox, &WithoutExhaustdxfCheckBox});
    ThreeSpeeddxfCheckBox.setChecked(true);
    for (platform::CheckBox* b : {&AbovedxfCheckBox, &BelowdxfCheckBox})
        b->setGroupIndex(1);
    SetTags({&AbovedxfCheckBox, &BelowdxfCheckBox});
    AbovedxfCheckBox.setChecked(true);
    for (platform::CheckBox* b : {&StartStopdxfCheckBox, &KitchenHooddxfCheckBox})
        b->setGroupIndex(1);
    SetTags({&StartStopdxfCheckBox, &KitchenHooddxfCheckBox});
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
    // Exclusive choices write the code of the box clicked, switches their state.
    FEdits.add({
        ChoiceRow{"FanModedxfCheckBoxClick",
                  {&ThreeSpeeddxfCheckBox, &FixedValdxfCheckBox, &PControldxfCheckBox, &WithoutExhaustdxfCheckBox},
                  1024},
        ChoiceRow{"CorrectionModedxfCheckBoxClick", {&AbovedxfCheckBox, &BelowdxfCheckBox}, 1034},
        ChoiceRow{"RemoteControldxfCheckBoxClick", {&StartStopdxfCheckBox, &KitchenHooddxfCheckBox}, 1072},
    });
    FEdits.add({
        SwitchRow{"CorOndxfCheckBoxClick", &CorOndxfCheckBox, 1033},
        SwitchRow{"InfluencedxfCheckBoxClick", &InfluencedxfCheckBox, 1038},
    });

    // Lists: the item index plus the offset that makes it the stored number. The
    // outputs offer "0" for none (-1); inputs and outputs are stored from 0, the
    // speed as itself.
    for (platform::ComboBox* output : {&VentOutput1ColumnComboBox, &VentOutput2ColumnComboBox,
                                       &VentOutput3ColumnComboBox, &VentOutput4ColumnComboBox,
                                       &VentOutput5ColumnComboBox, &VentOutput6ColumnComboBox})
        FEdits.add(ListRow{"VentOutputColumnComboBoxChange", output, static_cast<std::uint16_t>(1025 + output->Tag()),
                           {}, -1});
    FEdits.add({
        ListRow{"SFanOutputColumnComboBoxChange", &SFanOutputColumnComboBox, 1031, {}, 0},
        ListRow{"EFanOutputColumnComboBoxChange", &EFanOutputColumnComboBox, 1032, {}, 0},
        ListRow{"CorInputColumnComboBoxChange", &CorInputColumnComboBox, 1035, {}, 4},
        ListRow{"SPControlInputColumnComboBoxChange", &SPControlInputColumnComboBox, 1039, {}, 8},
        ListRow{"EPControlInputColumnComboBoxChange", &EPControlInputColumnComboBox, 1040, {}, 8},
        ListRow{"SpeedColumnComboBoxChange", &SpeedColumnComboBox, 1049, {}, 1},
        ListRow{"AVModeColumnComboBoxChange", &AVModeColumnComboBox, 1059, {}, 0},
        ListRow{"SInputColumnComboBoxChange", &SInputColumnComboBox, 1060, {}, 4},
        ListRow{"EInputColumnComboBoxChange", &EInputColumnComboBox, 1066, {}, 4},
    });

    // Tested numbers. The U100 voltages are taken only when their hundredths fit the
    // register's signed range: 400 would be stored as 40000 and read back as -255.36.
    FEdits.add({
        NumberRow{"CorKpAdvEditExit", &CorKpAdvEdit, 1036, Decimal(-100, 100, 100)},
        NumberRow{"ValueAdvEditExit", &ValueAdvEdit, 1037, Decimal(0, 10, 10)},
        NumberRow{"HearthValueAdvEditExit", &HearthValueAdvEdit, 1057, Whole(-50, 50)},
        NumberRow{"HearthTimeAdvEditExit", &HearthTimeAdvEdit, 1058, Whole(0, 99)},
        NumberRow{"SU100AdvEditExit", &SU100AdvEdit, 1065, Decimal(-327.68, 327.67, 100)},
        NumberRow{"EU100AdvEditExit", &EU100AdvEdit, 1071, Decimal(-327.68, 327.67, 100)},
    });
    // Edits of one handler told apart by Tag: register First + Tag. The intensities
    // I .. III are elements of their item; the fourth (Tag 3, the remote control's)
    // has a register of its own.
    struct EditGroup {
        const char* Handler;
        std::uint16_t First;
        std::vector<platform::Edit*> Edits;
        std::uint16_t Fourth = 0;
    };
    const EditGroup intensities[] = {
        {"VIS1AdvEditExit", 1050, {&VIS1AdvEdit, &VIS2AdvEdit, &VIS3AdvEdit, &VIS4AdvEdit}, 1073},
        {"VIEAdvEditExit", 1053, {&VIE1AdvEdit, &VIE2AdvEdit, &VIE3AdvEdit, &VIE4AdvEdit}, 1074},
    };
    for (const EditGroup& group : intensities)
        for (platform::Edit* edit : group.Edits)
            FEdits.add(NumberRow{group.Handler, edit,
                                 edit->Tag() == 3 ? group.Fourth : static_cast<std::uint16_t>(group.First + edit->Tag()),
                                 Whole(20, 120)});
    // The loops: bounds and multiplier from the loop tables by Tag.
    const EditGroup loops[] = {
        {"PCAdvEditExit", 1041,
         {&SPControlSPWAdvEdit, &SPControlPeriodAdvEdit, &SPControlKpAdvEdit, &SPControlKiAdvEdit,
          &EPControlSPWAdvEdit, &EPControlPeriodAdvEdit, &EPControlKpAdvEdit, &EPControlKiAdvEdit}},
        {"SSPWAdvEditExit", 1061, {&SSPWAdvEdit, &SPeriodAdvEdit, &SKpAdvEdit, &SKiAdvEdit}},
        {"ESPWAdvEditExit", 1067, {&ESPWAdvEdit, &EPeriodAdvEdit, &EKpAdvEdit, &EKiAdvEdit}},
    };
    for (const EditGroup& group : loops)
        for (platform::Edit* edit : group.Edits)
            FEdits.add(NumberRow{group.Handler, edit, static_cast<std::uint16_t>(group.First + edit->Tag()),
                                 LoopRule(*edit)});

    // The hearth's start word (1 starts, 0 stops) and the air volume calibration start.
    const CommandButton commands[] = {
        {"HearthStartVrDemoButtonClick", &HearthStartVrDemoButton, 1056, 1},
        {"HearthStopVrDemoButtonClick", &HearthStopVrDemoButton, 1056, 0},
        {"CalibrationVrDemoButtonClick", &CalibrationVrDemoButton, 1279, 1},
    };
    for (const CommandButton& command : commands)
        command.Button->OnClick = [this, command] { FEdits.Write(command.Register, command.Value); };
}

} // namespace zandrel
