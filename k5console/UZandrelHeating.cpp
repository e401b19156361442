// The "Heating" page: the water heater, the electric heater with its stages, and the
// heating sequence (registers 578 .. 599).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

// Lays out the heating page, plans its read of registers 578 .. 599 as one block of 22, and binds
// its fields to register writes. BuildHeatingPage sets the groups, the edit layouts, the list
// defaults, the mode boxes and the Tags. DecodeHeatingPage passes the reply to ApplyPageBlock with
// the same base and count. BuildHeatingEdits then maps each field to a register that a parameter
// item holds, so entries and clicks write that item's Collect word; only the stage boxes pass a
// When rule first.
void TForm1::BuildHeatingPage()
{
    for (platform::GroupBox* g : {&WHPIGroupBox, &EHPIGroupBox})
        g->setColumns(2);
    StagesGroupBox.setColumns(5);

    // The set points, the Kp values and UOff are decimal edits; the periods, the Ki values and the
    // three powers are whole-number edits.
    DesignDecimalEdits({&UOffAdvEdit, &WHPISPWAdvEdit, &WHPIKpAdvEdit, &EHPISPWAdvEdit, &EHPIKpAdvEdit}, 4);
    DesignWholeEdits({&WHPeriodAdvEdit, &WHPIKiAdvEdit, &EHPeriodAdvEdit, &EHPIKiAdvEdit, &Power1AdvEdit,
                      &Power2AdvEdit, &Power3AdvEdit},
                     3);
    WHOutputColumnComboBox.setLabelCaption("Output");
    // Every output list and the sequence list start on their first item.
    for (platform::ComboBox* c : {&WHOutputColumnComboBox, &HeatingSequenceColumnComboBox, &AnOutput1ColumnComboBox,
                                  &AnOutput2ColumnComboBox, &AnOutput3ColumnComboBox, &DigOutput2ColumnComboBox,
                                  &DigOutput3ColumnComboBox})
        c->setItemIndex(0);

    // The water heater's two mode boxes and the electric heater's four mode boxes each get group
    // index 1.
    for (platform::CheckBox* b : {&WHNonedxfCheckBox, &WHPIdxfCheckBox})
        b->setGroupIndex(1);
    for (platform::CheckBox* b : {&EHNonedxfCheckBox, &EHAnalogdxfCheckBox, &EHAnDigdxfCheckBox, &EHpwm3dxfCheckBox})
        b->setGroupIndex(1);
    // Both heaters start in None.
    WHNonedxfCheckBox.setChecked(true);
    EHNonedxfCheckBox.setChecked(true);
    // Stage I is always on.
    Stage1dxfCheckBox.setChecked(true);

    // The stage boxes, the power edits and the output lists get Tags by position; the stage rule
    // reads the clicked box's Tag to learn which stage changed.
    SetTags({&Stage1dxfCheckBox, &Stage2dxfCheckBox, &Stage3dxfCheckBox});
    SetTags({&Power1AdvEdit, &Power2AdvEdit, &Power3AdvEdit});
    SetTags({&AnOutput1ColumnComboBox, &AnOutput2ColumnComboBox, &AnOutput3ColumnComboBox});
    SetTags({&DigOutput2ColumnComboBox, &DigOutput3ColumnComboBox});

    // One plan for the tab: 22 registers read from 578, decoded by DecodeHeatingPage.
    FPagePlans.push_back({&HeatingTabSheet, nullptr, {{"DecodeHeatingPage", 578, 22, &TForm1::DecodeHeatingPage}}});
}

void TForm1::DecodeHeatingPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // The base and count must stay equal to the plan's 578 and 22.
    ApplyPageBlock(578, 22, pMsg, Length);
}

void TForm1::BuildHeatingEdits()
{
    // Typed fields cover registers 579 .. 593; a power of 150 fails WholeNumber(0, 100), so
    // nothing is written.
    FItemEdits.add({
        ItemNumberRow{"WHPeriodAdvEditExit", &WHPeriodAdvEdit, 579, WholeNumber(1, 255)},
        ItemNumberRow{"UOffAdvEditExit", &UOffAdvEdit, 581, Number(0, 10)},
        ItemNumberRow{"WHPISPWAdvEditExit", &WHPISPWAdvEdit, 582, Number(0, 1)},
        ItemNumberRow{"WHPIKpAdvEditExit", &WHPIKpAdvEdit, 583, Number(0, 20)},
        ItemNumberRow{"WHPIKiAdvEditExit", &WHPIKiAdvEdit, 584, Number(0, 655)},
        ItemNumberRow{"EHPeriodAdvEditExit", &EHPeriodAdvEdit, 586, WholeNumber(1, 255)},
        ItemNumberRow{"EHPISPWAdvEditExit", &EHPISPWAdvEdit, 587, Number(0, 1)},
        ItemNumberRow{"EHPIKpAdvEditExit", &EHPIKpAdvEdit, 588, Number(0, 20)},
        ItemNumberRow{"EHPIKiAdvEditExit", &EHPIKiAdvEdit, 589, Number(0, 655)},
        // Each power edit writes its own element of the item.
        ItemNumberRow{"PowerAdvEditExit", &Power1AdvEdit, 591, WholeNumber(0, 100)},
        ItemNumberRow{"PowerAdvEditExit", &Power2AdvEdit, 592, WholeNumber(0, 100)},
        ItemNumberRow{"PowerAdvEditExit", &Power3AdvEdit, 593, WholeNumber(0, 100)},
    });
    // Mode, output and sequence changes write at once to 578, 580, 585, 590 and 594 .. 599.
    FItemEdits.add({
        ItemChangeRow{"WHModedxfCheckBoxClick", {&WHNonedxfCheckBox, &WHPIdxfCheckBox}, 578},
        ItemChangeRow{"WHOutputColumnComboBoxChange", {&WHOutputColumnComboBox}, 580},
        ItemChangeRow{"EHModedxfCheckBoxClick",
                      {&EHNonedxfCheckBox, &EHAnalogdxfCheckBox, &EHAnDigdxfCheckBox, &EHpwm3dxfCheckBox},
                      585},
        // Stage I stays on and stage III needs stage II; a click on stage I writes nothing.
        ItemChangeRow{"StagedxfCheckBoxClick",
                      {&Stage1dxfCheckBox, &Stage2dxfCheckBox, &Stage3dxfCheckBox},
                      590,
                      [this](platform::Control& Sender) {
                          // ApplyStageRule gets all three boxes and the clicked box's Tag, and its
                          // result decides whether register 590 is written.
                          return ApplyStageRule(Stage1dxfCheckBox, Stage2dxfCheckBox, Stage3dxfCheckBox,
                                                Sender.Tag());
                      }},
        ItemChangeRow{"AnOutputColumnComboBoxChange", {&AnOutput1ColumnComboBox}, 594},
        ItemChangeRow{"AnOutputColumnComboBoxChange", {&AnOutput2ColumnComboBox}, 595},
        ItemChangeRow{"AnOutputColumnComboBoxChange", {&AnOutput3ColumnComboBox}, 596},
        ItemChangeRow{"DigOutputColumnComboBoxChange", {&DigOutput2ColumnComboBox}, 597},
        ItemChangeRow{"DigOutputColumnComboBoxChange", {&DigOutput3ColumnComboBox}, 598},
        ItemChangeRow{"HeatingSequenceColumnComboBoxChange", {&HeatingSequenceColumnComboBox}, 599},
    });
}

} // namespace zandrel
