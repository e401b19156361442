// The "Cascade" tab: supply air limits and room air control, the water cascade's PI
// controller and the season.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

using namespace boardconsole;

// Designs the cascade controls, adds one FEdits write row per control, and adds one read plan for
// CascadeTabSheet. Registers 49 .. 54, 80 .. 83 and 206 are written from these controls and
// decoded back into the same controls.
void TForm1::BuildCascadeTab()
{
    // Group index 1 makes Summer and Winter exclusive. Summer stays checked until register 206 has
    // been read.
    SummerdxfCheckBox.setGroupIndex(1);
    WinterdxfCheckBox.setGroupIndex(1);
    SummerdxfCheckBox.setChecked(true);
    SetTags({&SummerdxfCheckBox, &WinterdxfCheckBox});
    SetTags({&RoomAirAdvEdit, &SupplyAirMaxLimitAdvEdit, &SupplyAirMinLimitAdvEdit, &MaximumDiffAdvEdit,
             &DiffSuplyAirRoomAdvEdit});
    // The water cascade edits start at Tag 4, after the water cooler's 0 .. 3 on the "Cooling"
    // tab. Both sets go through the "WCAdvEditExit" handler.
    SetTags({&WCCascPeriodAdvEdit, &WCCascSPWAdvEdit, &WCCascKpAdvEdit, &WCCascKiAdvEdit}, 4);
    DesignDecimalEdits({&RoomAirAdvEdit, &SupplyAirMaxLimitAdvEdit, &SupplyAirMinLimitAdvEdit, &MaximumDiffAdvEdit,
                        &DiffSuplyAirRoomAdvEdit, &WCCascSPWAdvEdit, &WCCascKpAdvEdit},
                       4);
    DesignWholeEdits({&WCCascPeriodAdvEdit, &WCCascKiAdvEdit}, 3);
    DesignUpDown(RoomSensorNoUpDown, 1, 4);

    // CascadeRegisters, CascadeMin/Max by Tag 0 .. 4.
    FEdits.add({
        NumberRow{"CascadeAdvEditExit", &RoomAirAdvEdit, 52, Decimal(0, 30, 100)},
        NumberRow{"CascadeAdvEditExit", &SupplyAirMaxLimitAdvEdit, 50, Decimal(0, 50, 100)},
        NumberRow{"CascadeAdvEditExit", &SupplyAirMinLimitAdvEdit, 49, Decimal(0, 50, 100)},
        NumberRow{"CascadeAdvEditExit", &MaximumDiffAdvEdit, 51, Decimal(0, 30, 100)},
        NumberRow{"CascadeAdvEditExit", &DiffSuplyAirRoomAdvEdit, 53, Decimal(0, 20, 100)},
        // WaterCoolerRegisters, WaterCoolerMin/Max by Tag 4 .. 7; the period unscaled.
        NumberRow{"WCAdvEditExit", &WCCascPeriodAdvEdit, 80, Decimal(1, 999, 1)},
        NumberRow{"WCAdvEditExit", &WCCascSPWAdvEdit, 81, Decimal(0, 1, 100)},
        NumberRow{"WCAdvEditExit", &WCCascKpAdvEdit, 82, Decimal(0, 20, 100)},
        NumberRow{"WCAdvEditExit", &WCCascKiAdvEdit, 83, Decimal(0, 250, 100)},
    });
    // The up-down runs 1 .. 4 and the register 0 .. 3, so sensor 3 is written as 2. The read side
    // adds 1 back through ShowNumber(RoomSensorNoAdvEdit, 1).
    FEdits.add(PositionRow{"RoomSensorNoUpDownChangingEx", &RoomSensorNoUpDown, 54, -1, 0, 3});
    // Register 206 follows "Winter" whichever box was clicked (the pair is exclusive).
    FEdits.add(ChoiceRow{"SummerWinterdxfCheckBoxClick", {&SummerdxfCheckBox, &WinterdxfCheckBox}, 206});

    // Two block reads cover 49 .. 54 and 80 .. 83, and one single read covers 206. 2150 in
    // register 52 shows 21.50 in RoomAirAdvEdit. This is the inverse of Decimal(0, 30, 100), which
    // writes 21.50 as 2150.
    FTabPlans.push_back({&CascadeTabSheet,
                         {
                             {"DecodeRoomCascade", 49, 6,
                              {{49, ShowScaled(SupplyAirMinLimitAdvEdit, 100)},
                               {50, ShowScaled(SupplyAirMaxLimitAdvEdit, 100)},
                               {51, ShowScaled(MaximumDiffAdvEdit, 100)},
                               {52, ShowScaled(RoomAirAdvEdit, 100)},
                               {53, ShowScaled(DiffSuplyAirRoomAdvEdit, 100)},
                               {54, ShowNumber(RoomSensorNoAdvEdit, 1)}}},
                             {"DecodeWaterCascade", 80, 4,
                              {{80, ShowNumber(WCCascPeriodAdvEdit)},
                               {81, ShowScaled(WCCascSPWAdvEdit, 100)},
                               {82, ShowScaled(WCCascKpAdvEdit, 100)},
                               {83, ShowScaled(WCCascKiAdvEdit, 100)}}},
                             {"DecodeSeason", 206, 1, {{206, ShowPair(WinterdxfCheckBox, SummerdxfCheckBox)}}},
                         },
                         nullptr});
}

} // namespace quorvel
