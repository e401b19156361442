// The "Cooling" tab: the water cooler with its PI controller and the two-stage
// electric cooler.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

using namespace boardconsole;

// Designs the water and electric cooler controls, adds their write rows and adds a read plan for
// CoolingTabSheet. The water cooler's PI edits share "WCAdvEditExit" with the cascade's edits, and
// the two sets are told apart by Tag.
void TForm1::BuildCoolingTab()
{
    WCNonedxfCheckBox.setGroupIndex(1);
    WCPIdxfCheckBox.setGroupIndex(1);
    // The water cooler's None starts checked and stays so until register 85 is read.
    WCNonedxfCheckBox.setChecked(true);
    ECNonedxfCheckBox.setGroupIndex(1);
    ECIdxfCheckBox.setGroupIndex(1);
    ECIIdxfCheckBox.setGroupIndex(1);
    // The electric cooler's None also starts checked until register 87 is read.
    ECNonedxfCheckBox.setChecked(true);
    SetTags({&WCNonedxfCheckBox, &WCPIdxfCheckBox});
    SetTags({&ECNonedxfCheckBox, &ECIdxfCheckBox, &ECIIdxfCheckBox});
    // These edits get Tags 0 .. 3, and the cascade edits 4 .. 7, so one handler can map either set
    // to its register.
    SetTags({&WCPeriodAdvEdit, &WCPISPWAdvEdit, &WCPIKpAdvEdit, &WCPIKiAdvEdit});
    DesignDecimalEdits({&WCPISPWAdvEdit, &WCPIKpAdvEdit}, 4);
    DesignWholeEdits({&WCPeriodAdvEdit, &WCPIKiAdvEdit}, 3);
    DesignUpDown(WCOutputUpDown, 1, 4);
    DesignUpDown(ECOutputUpDown, 1, 4);

    // Register 85 is read back through ShowChoice: 0 checks None, and any other value falls to PI.
    FEdits.add(ChoiceRow{"WCdxfCheckBoxClick", {&WCNonedxfCheckBox, &WCPIdxfCheckBox}, 85});
    FEdits.add(ChoiceRow{"ECdxfCheckBoxClick", {&ECNonedxfCheckBox, &ECIdxfCheckBox, &ECIIdxfCheckBox}, 87});
    // WaterCoolerRegisters, WaterCoolerMin/Max by Tag 0 .. 3 (4 .. 7 are the water
    // cascade's, on the "Cascade" tab); the period unscaled.
    FEdits.add({
        NumberRow{"WCAdvEditExit", &WCPeriodAdvEdit, 84, Decimal(1, 999, 1)},
        NumberRow{"WCAdvEditExit", &WCPISPWAdvEdit, 77, Decimal(0, 1, 100)},
        NumberRow{"WCAdvEditExit", &WCPIKpAdvEdit, 78, Decimal(0, 20, 100)},
        NumberRow{"WCAdvEditExit", &WCPIKiAdvEdit, 79, Decimal(0, 250, 100)},
    });
    // Both up-downs run 1 .. 4 and write 0 .. 3, so output 4 goes out as 3. The read plan adds 1
    // when it shows registers 86 and 88.
    FEdits.add({
        PositionRow{"WCOutputUpDownChangingEx", &WCOutputUpDown, 86, -1, 0, 3},
        PositionRow{"ECOutputUpDownChangingEx", &ECOutputUpDown, 88, -1, 0, 3},
    });

    // The water cooler's read covers 77 .. 86; 80 .. 83 belong to the "Cascade" tab.
    FTabPlans.push_back({&CoolingTabSheet,
                         {
                             {"DecodeWaterCooler", 77, 10,
                              {{77, ShowScaled(WCPISPWAdvEdit, 100)},
                               {78, ShowScaled(WCPIKpAdvEdit, 100)},
                               {79, ShowScaled(WCPIKiAdvEdit, 100)},
                               {84, ShowNumber(WCPeriodAdvEdit)},
                               {85, ShowChoice({{0, &WCNonedxfCheckBox}}, &WCPIdxfCheckBox)},
                               {86, ShowNumber(WCOutputAdvEdit, 1)}}},
                             {"DecodeElectricCooler", 87, 2,
                              {{87, ShowChoice({{0, &ECNonedxfCheckBox}, {1, &ECIdxfCheckBox}, {2, &ECIIdxfCheckBox}})},
                               {88, ShowNumber(ECOutputAdvEdit, 1)}}},
                         },
                         nullptr});
}

} // namespace quorvel
