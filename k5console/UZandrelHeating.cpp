// The "Heating" page: the water heater, the electric heater with its stages, and the
// heating sequence (registers 578 .. 599).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

void TForm1::BuildHeatingPage()
{
    for (platform::GroupBox* g : {&WHPIGroupBox, &EHPIGroupBox})
        g->setColumns(2);
    StagesGroupBox.setColumns(5);

    DesignDecimalEdits({&UOffAdvEdit, &WHPISPWAdvEdit, &WHPIKpAdvEdit, &EHPISPWAdvEdit, &EHPIKpAdvEdit}, 4);
    DesignWholeEdits({&WHPeriodAdvEdit, &WHPIKiAdvEdit, &EHPeriodAdvEdit, &EHPIKiAdvEdit, &Power1AdvEdit,
                      &Power2AdvEdit, &Power3AdvEdit},
                     3);
    WHOutputColumnComboBox.setLabelCaption("Output");
    for (platform::ComboBox* c : {&WHOutputColumnComboBox, &HeatingSequenceColumnComboBox, &AnOutput1ColumnComboBox,
                                  &AnOutput2ColumnComboBox, &AnOutput3ColumnComboBox, &DigOutput2ColumnComboBox,
                                  &DigOutput3ColumnComboBox})
        c->setItemIndex(0);

    for (platform::CheckBox* b : {&WHNonedxfCheckBox, &WHPIdxfCheckBox})
        b->setGroupIndex(1);
    for (platform::CheckBox* b : {&EHNonedxfCheckBox, &EHAnalogdxfCheckBox, &EHAnDigdxfCheckBox, &EHpwm3dxfCheckBox})
        b->setGroupIndex(1);
    WHNonedxfCheckBox.setChecked(true);
    EHNonedxfCheckBox.setChecked(true);
    // Stage I is always on.
    Stage1dxfCheckBox.setChecked(true);

    SetTags({&Stage1dxfCheckBox, &Stage2dxfCheckBox, &Stage3dxfCheckBox});
    SetTags({&Power1AdvEdit, &Power2AdvEdit, &Power3AdvEdit});
    SetTags({&AnOutput1ColumnComboBox, &AnOutput2ColumnComboBox, &AnOutput3ColumnComboBox});
    SetTags({&DigOutput2ColumnComboBox, &DigOutput3ColumnComboBox});

    FPagePlans.push_back({&HeatingTabSheet, nullptr, {{"DecodeHeatingPage", 578, 22, &TForm1::DecodeHeatingPage}}});
}

void TForm1::DecodeHeatingPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    ApplyPageBlock(578, 22, pMsg, Length);
}

void TForm1::BuildHeatingEdits()
{
    // The page's writes: rows of FEdits (boardconsole/SettingEdits.h), one per control
    // or family, each with its register, check and encoding.
}

} // namespace zandrel
