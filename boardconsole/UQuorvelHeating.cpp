// The "Heating" tab: the water heater with its PI controller, the electric heater with
// its PI controller and its three stages.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

using namespace boardconsole;

// Designs the water and electric heater controls and adds their write rows. It also adds a read
// plan for HeatingTabSheet that decodes 56 .. 62 and 63 .. 76 in two block reads. The three stage
// boxes bypass FEdits and are handled by StagedxfCheckBoxClick.
void TForm1::BuildHeatingTab()
{
    WHNonedxfCheckBox.setGroupIndex(1);
    WHPIdxfCheckBox.setGroupIndex(1);
    WHNonedxfCheckBox.setChecked(true);
    EHNonedxfCheckBox.setGroupIndex(1);
    EHPIdxfCheckBox.setGroupIndex(1);
    EHStagesdxfCheckBox.setGroupIndex(1);
    // None starts checked for both heaters until registers 60 and 67 are read.
    EHNonedxfCheckBox.setChecked(true);
    Stage1dxfCheckBox.setChecked(true);
    SetTags({&WHNonedxfCheckBox, &WHPIdxfCheckBox});
    SetTags({&EHNonedxfCheckBox, &EHPIdxfCheckBox, &EHStagesdxfCheckBox});
    SetTags({&EHPeriodAdvEdit, &EHPISPWAdvEdit, &EHPIKpAdvEdit, &EHPIKiAdvEdit});
    // Stage boxes get Tags 0 .. 2. StagedxfCheckBoxClick hands the clicked box's Tag to
    // ApplyStageRule.
    SetTags({&Stage1dxfCheckBox, &Stage2dxfCheckBox, &Stage3dxfCheckBox});
    // The stage up-downs and power edits get the same 0 .. 2 numbering as their stage boxes.
    SetTags({&Stage1UpDown, &Stage2UpDown, &Stage3UpDown});
    SetTags({&Power1AdvEdit, &Power2AdvEdit, &Power3AdvEdit});
    DesignDecimalEdits({&UOffAdvEdit, &WHPISPWAdvEdit, &WHPIKpAdvEdit, &EHPISPWAdvEdit, &EHPIKpAdvEdit}, 4);
    DesignWholeEdits({&WHPeriodAdvEdit, &WHPIKiAdvEdit, &EHPeriodAdvEdit, &EHPIKiAdvEdit, &Power1AdvEdit,
                      &Power2AdvEdit, &Power3AdvEdit},
                     3);
    DesignUpDown(WHOutputUpDown, 1, 4);
    // The electric heater output runs 1 .. 7 against register 68's 0 .. 6.
    DesignUpDown(EHOutputUpDown, 1, 7);
    // Stage up-downs run 5 .. 7 against registers 70 .. 72's 4 .. 6, so 6 is written as 5.
    DesignUpDown(Stage1UpDown, 5, 7);
    DesignUpDown(Stage2UpDown, 5, 7);
    DesignUpDown(Stage3UpDown, 5, 7);
    StagesGroupBox.setColumns(4);

    FEdits.add(ChoiceRow{"WHdxfCheckBoxClick", {&WHNonedxfCheckBox, &WHPIdxfCheckBox}, 60});
    FEdits.add(ChoiceRow{"EHdxfCheckBoxClick", {&EHNonedxfCheckBox, &EHPIdxfCheckBox, &EHStagesdxfCheckBox}, 67});
    // Register 73 follows the 3XPWM box alone.
    FEdits.add(SwitchRow{"EH3XPWMdxfCheckBoxClick", &EH3XPWMdxfCheckBox, 73});
    // Each water heater row has its own handler name, and its period is a Whole value. The four
    // electric heater rows share "EHAdvEditExit" and tell their registers apart by Tags 0 .. 3.
    // The powers are whole percentages 0 .. 100.
    FEdits.add({
        NumberRow{"WHPeriodAdvEditExit", &WHPeriodAdvEdit, 59, Whole(1, 999)},
        NumberRow{"UOffAdvEditExit", &UOffAdvEdit, 62, Decimal(0, 10, 100)},
        NumberRow{"WHPISPWAdvEditExit", &WHPISPWAdvEdit, 56, Decimal(0, 1, 100)},
        NumberRow{"WHPIKpAdvEditExit", &WHPIKpAdvEdit, 57, Decimal(0, 20, 100)},
        NumberRow{"WHPIKiAdvEditExit", &WHPIKiAdvEdit, 58, Decimal(0, 250, 100)},
        // ElectricHeaterRegisters, ElectricHeaterMin/Max by Tag 0 .. 3; the period unscaled.
        NumberRow{"EHAdvEditExit", &EHPeriodAdvEdit, 66, Decimal(1, 999, 1)},
        NumberRow{"EHAdvEditExit", &EHPISPWAdvEdit, 63, Decimal(0, 1, 100)},
        NumberRow{"EHAdvEditExit", &EHPIKpAdvEdit, 64, Decimal(0, 20, 100)},
        NumberRow{"EHAdvEditExit", &EHPIKiAdvEdit, 65, Decimal(0, 250, 100)},
        NumberRow{"PowerAdvEditExit", &Power1AdvEdit, 74, Whole(0, 100)},
        NumberRow{"PowerAdvEditExit", &Power2AdvEdit, 75, Whole(0, 100)},
        NumberRow{"PowerAdvEditExit", &Power3AdvEdit, 76, Whole(0, 100)},
    });
    FEdits.add({
        PositionRow{"WHOutputUpDownChangingEx", &WHOutputUpDown, 61, -1, 0, 3},
        PositionRow{"EHOutputUpDownChangingEx", &EHOutputUpDown, 68, -1, 0, 6},
        PositionRow{"StageUpDownChangingEx", &Stage1UpDown, 70, -1, 4, 6},
        PositionRow{"StageUpDownChangingEx", &Stage2UpDown, 71, -1, 4, 6},
        PositionRow{"StageUpDownChangingEx", &Stage3UpDown, 72, -1, 4, 6},
    });
    // Register 69 holds a stage count, not a bit mask, so stage clicks do not go through an FEdits
    // row. Instead, the handler applies the stage rule and counts the checked boxes.
    for (platform::CheckBox* stage : {&Stage1dxfCheckBox, &Stage2dxfCheckBox, &Stage3dxfCheckBox})
        stage->OnClick = [this](platform::Control& Sender) { StagedxfCheckBoxClick(Sender); };

    // Stage I is always on; 1, 2 or 3 stages in all, anything else leaves II and III.
    auto showStages = [this](std::int16_t v) {
        // On reading back, 1 clears II and III, 2 checks II and clears III, and 3 checks both. A
        // value of 0, or anything above 3, leaves II and III as they were.
        Stage1dxfCheckBox.setChecked(true);
        if (v >= 1 && v <= 3) {
            Stage2dxfCheckBox.setChecked(v >= 2);
            Stage3dxfCheckBox.setChecked(v == 3);
        }
    };
    // Register 69 goes through showStages. For register 67, 0 checks None, 1 checks PI, and any
    // other value falls to Stages.
    FTabPlans.push_back({&HeatingTabSheet,
                         {
                             {"DecodeWaterHeater", 56, 7,
                              {{56, ShowScaled(WHPISPWAdvEdit, 100)},
                               {57, ShowScaled(WHPIKpAdvEdit, 100)},
                               {58, ShowScaled(WHPIKiAdvEdit, 100)},
                               {59, ShowNumber(WHPeriodAdvEdit)},
                               {60, ShowChoice({{0, &WHNonedxfCheckBox}}, &WHPIdxfCheckBox)},
                               {61, ShowNumber(WHOutputAdvEdit, 1)},
                               {62, ShowScaled(UOffAdvEdit, 100)}}},
                             {"DecodeElectricHeater", 63, 14,
                              {{63, ShowScaled(EHPISPWAdvEdit, 100)},
                               {64, ShowScaled(EHPIKpAdvEdit, 100)},
                               {65, ShowScaled(EHPIKiAdvEdit, 100)},
                               {66, ShowNumber(EHPeriodAdvEdit)},
                               {67, ShowChoice({{0, &EHNonedxfCheckBox}, {1, &EHPIdxfCheckBox}}, &EHStagesdxfCheckBox)},
                               {68, ShowNumber(EHOutputAdvEdit, 1)},
                               {69, showStages},
                               {70, ShowNumber(Stage1AdvEdit, 1)},
                               {71, ShowNumber(Stage2AdvEdit, 1)},
                               {72, ShowNumber(Stage3AdvEdit, 1)},
                               {73, ShowChecked(EH3XPWMdxfCheckBox)},
                               {74, ShowNumber(Power1AdvEdit)},
                               {75, ShowNumber(Power2AdvEdit)},
                               {76, ShowNumber(Power3AdvEdit)}}},
                         },
                         nullptr});
}

// Handles a click on any of the three stage boxes.
void TForm1::StagedxfCheckBoxClick(platform::Control& Sender)
{
    // When ApplyStageRule declines the clicked stage, nothing is written and register 69 keeps its
    // value.
    if (!ApplyStageRule(Stage1dxfCheckBox, Stage2dxfCheckBox, Stage3dxfCheckBox, Sender.Tag()))
        return;
    int stages = 0;
    for (const platform::CheckBox* stage : {&Stage1dxfCheckBox, &Stage2dxfCheckBox, &Stage3dxfCheckBox})
        stages += stage->Checked() ? 1 : 0;
    FEdits.Write(69, static_cast<std::uint16_t>(stages));
}

} // namespace quorvel
