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

// The check of a loop edit: the number within the Tag's bounds, sent times the Tag's
// multiplier. A scaled entry is read as a decimal number even in a whole-number edit:
// the board's hundredths show there as a fraction ("123.45" for 12345, as the rotor's
// Ki shows them), and a field filled from the board must be left without an error.
NumberRule LoopRule(const platform::Edit& edit)
{
    const auto tag = static_cast<std::size_t>(edit.Tag());
    if (LoopMultiplier[tag] != 1)
        return Decimal(LoopMin[tag], LoopMax[tag], LoopMultiplier[tag]);
    return Whole(LoopMin[tag], LoopMax[tag]);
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
    // Boxes and lists write their item's word at once: the code of the box chosen, a
    // switch's state, a list's number as stored (outputs "0": none, -1).
    FItemEdits.add({
        ItemChangeRow{"FanModedxfCheckBoxClick",
                      {&ThreeSpeeddxfCheckBox, &FixedValdxfCheckBox, &PControldxfCheckBox, &WithoutExhaustdxfCheckBox},
                      1024},
        ItemChangeRow{"SFanOutputColumnComboBoxChange", {&SFanOutputColumnComboBox}, 1031},
        ItemChangeRow{"EFanOutputColumnComboBoxChange", {&EFanOutputColumnComboBox}, 1032},
        ItemChangeRow{"CorOndxfCheckBoxClick", {&CorOndxfCheckBox}, 1033},
        ItemChangeRow{"CorrectionModedxfCheckBoxClick", {&AbovedxfCheckBox, &BelowdxfCheckBox}, 1034},
        ItemChangeRow{"CorInputColumnComboBoxChange", {&CorInputColumnComboBox}, 1035},
        ItemChangeRow{"InfluencedxfCheckBoxClick", {&InfluencedxfCheckBox}, 1038},
        ItemChangeRow{"SPControlInputColumnComboBoxChange", {&SPControlInputColumnComboBox}, 1039},
        ItemChangeRow{"EPControlInputColumnComboBoxChange", {&EPControlInputColumnComboBox}, 1040},
        ItemChangeRow{"SpeedColumnComboBoxChange", {&SpeedColumnComboBox}, 1049},
        ItemChangeRow{"AVModeColumnComboBoxChange", {&AVModeColumnComboBox}, 1059},
        ItemChangeRow{"SInputColumnComboBoxChange", {&SInputColumnComboBox}, 1060},
        ItemChangeRow{"EInputColumnComboBoxChange", {&EInputColumnComboBox}, 1066},
        ItemChangeRow{"RemoteControldxfCheckBoxClick", {&StartStopdxfCheckBox, &KitchenHooddxfCheckBox}, 1072},
    });
    for (platform::ComboBox* output : {&VentOutput1ColumnComboBox, &VentOutput2ColumnComboBox,
                                       &VentOutput3ColumnComboBox, &VentOutput4ColumnComboBox,
                                       &VentOutput5ColumnComboBox, &VentOutput6ColumnComboBox})
        FItemEdits.add(ItemChangeRow{"VentOutputColumnComboBoxChange", {output},
                                     static_cast<std::uint16_t>(1025 + output->Tag())});

    // Numbers checked as typed, then written as their item's word. The intensities I ..
    // III are elements of their item (1050, 1053 + Tag); the fourth (Tag 3, the remote
    // control's) has an item of its own. The U100 voltages are taken only when their
    // hundredths fit the register: 400 would be stored as 40000 and read back as -255.36.
    FItemEdits.add({
        ItemNumberRow{"CorKpAdvEditExit", &CorKpAdvEdit, 1036, Number(-100, 100)},
        ItemNumberRow{"ValueAdvEditExit", &ValueAdvEdit, 1037, Number(0, 10)},
        ItemNumberRow{"HearthValueAdvEditExit", &HearthValueAdvEdit, 1057, WholeNumber(-50, 50)},
        ItemNumberRow{"HearthTimeAdvEditExit", &HearthTimeAdvEdit, 1058, WholeNumber(0, 99)},
        ItemNumberRow{"SU100AdvEditExit", &SU100AdvEdit, 1065, FitsSignedWord(100)},
        ItemNumberRow{"EU100AdvEditExit", &EU100AdvEdit, 1071, FitsSignedWord(100)},
    });
    struct Intensities {
        const char* Handler;
        std::uint16_t First;
        std::uint16_t Fourth;
        std::array<platform::Edit*, 4> Edits;
    };
    const Intensities intensities[] = {
        {"VIS1AdvEditExit", 1050, 1073, {&VIS1AdvEdit, &VIS2AdvEdit, &VIS3AdvEdit, &VIS4AdvEdit}},
        {"VIEAdvEditExit", 1053, 1074, {&VIE1AdvEdit, &VIE2AdvEdit, &VIE3AdvEdit, &VIE4AdvEdit}},
    };
    for (const Intensities& group : intensities)
        for (platform::Edit* edit : group.Edits)
            FItemEdits.add(ItemNumberRow{
                group.Handler, edit,
                edit->Tag() == 3 ? group.Fourth : static_cast<std::uint16_t>(group.First + edit->Tag()),
                WholeNumber(20, 120)});

    // The loops scale by themselves: register base + Tag, bounds and multiplier from
    // the loop tables by Tag.
    struct Loop {
        const char* Handler;
        std::uint16_t First;
        std::vector<platform::Edit*> Edits;
    };
    const Loop loops[] = {
        {"PCAdvEditExit", 1041,
         {&SPControlSPWAdvEdit, &SPControlPeriodAdvEdit, &SPControlKpAdvEdit, &SPControlKiAdvEdit,
          &EPControlSPWAdvEdit, &EPControlPeriodAdvEdit, &EPControlKpAdvEdit, &EPControlKiAdvEdit}},
        {"SSPWAdvEditExit", 1061, {&SSPWAdvEdit, &SPeriodAdvEdit, &SKpAdvEdit, &SKiAdvEdit}},
        {"ESPWAdvEditExit", 1067, {&ESPWAdvEdit, &EPeriodAdvEdit, &EKpAdvEdit, &EKiAdvEdit}},
    };
    for (const Loop& loop : loops)
        for (platform::Edit* edit : loop.Edits)
            FItemEdits.add(NumberRow{loop.Handler, edit, static_cast<std::uint16_t>(loop.First + edit->Tag()),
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
