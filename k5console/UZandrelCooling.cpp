// The "Cooling" page: the water cooler and the DX cooling (registers 600 .. 609).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

// Lays out the cooling page, plans its read of registers 600 .. 609 as one block, and binds its
// controls to register writes. BuildCoolingPage sets the layout, the list defaults, the mode boxes
// and the Tags, then queues a plan whose decoder, DecodeCoolingPage, hands the reply to
// ApplyPageBlock. BuildCoolingEdits then ties each field to a register that a parameter item
// holds, so a typed entry or a click writes that item's Collect word.
void TForm1::BuildCoolingPage()
{
    WCPIGroupBox.setColumns(2);
    DesignDecimalEdits({&WCPISPWAdvEdit, &WCPIKpAdvEdit}, 4);
    DesignWholeEdits({&WCPeriodAdvEdit, &WCPIKiAdvEdit, &ECTimeAdvEdit}, 3);
    WCOutputColumnComboBox.setLabelCaption("Output");
    ECOutput1ColumnComboBox.setLabelCaption("Output I");
    ECOutput2ColumnComboBox.setLabelCaption("Output II");
    for (platform::ComboBox* c : {&WCOutputColumnComboBox, &ECOutput1ColumnComboBox, &ECOutput2ColumnComboBox})
        c->setItemIndex(0);
    // All four mode boxes get group index 1, and both modes start on None.
    for (platform::CheckBox* b : {&WCNonedxfCheckBox, &WCPIdxfCheckBox, &ECNonedxfCheckBox, &ECOndxfCheckBox})
        b->setGroupIndex(1);
    WCNonedxfCheckBox.setChecked(true);
    ECNonedxfCheckBox.setChecked(true);
    // SetTags gives the two DX output lists their own Tags, since they share one handler name.
    SetTags({&ECOutput1ColumnComboBox, &ECOutput2ColumnComboBox});
    // The switching time is read with the page but never shown.
    ECTimedxfGroupBox.setVisible(false);

    // One plan for the tab: ten registers read from 600, decoded by DecodeCoolingPage.
    FPagePlans.push_back({&CoolingTabSheet, nullptr, {{"DecodeCoolingPage", 600, 10, &TForm1::DecodeCoolingPage}}});
}

void TForm1::DecodeCoolingPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // The base and count must stay equal to the plan's 600 and 10.
    ApplyPageBlock(600, 10, pMsg, Length);
}

void TForm1::BuildCoolingEdits()
{
    // Any register here that no parameter item holds makes add throw std::logic_error while the
    // page is built.
    FItemEdits.add({
        ItemNumberRow{"WCPeriodAdvEditExit", &WCPeriodAdvEdit, 601, WholeNumber(1, 255)},
        ItemNumberRow{"WCPISPWAdvEditExit", &WCPISPWAdvEdit, 603, Number(0, 1)},
        ItemNumberRow{"WCPIKpAdvEditExit", &WCPIKpAdvEdit, 604, Number(0, 20)},
        ItemNumberRow{"WCPIKiAdvEditExit", &WCPIKiAdvEdit, 605, Number(0, 655)},
    });
    // The DX switching time (609) is read but never shown, so never written from here.
    FItemEdits.add({
        ItemChangeRow{"WCModedxfCheckBoxClick", {&WCNonedxfCheckBox, &WCPIdxfCheckBox}, 600},
        ItemChangeRow{"WCOutputColumnComboBoxChange", {&WCOutputColumnComboBox}, 602},
        ItemChangeRow{"ECModedxfCheckBoxClick", {&ECNonedxfCheckBox, &ECOndxfCheckBox}, 606},
        ItemChangeRow{"ECOutputColumnComboBoxChange", {&ECOutput1ColumnComboBox}, 607},
        ItemChangeRow{"ECOutputColumnComboBoxChange", {&ECOutput2ColumnComboBox}, 608},
    });
}

} // namespace zandrel
