// The "Cascade" page: regulation mode and limits, the water cascade loop and the
// recirculation with its daily recycle times (registers 768 .. 784).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

// Sets up the page's controls and registers its single read. WCCascGroupBox gets two columns, both
// combo boxes get their captions and start on their first item, and the two recycle times get
// their defaults.
void TForm1::BuildCascadePage()
{
    WCCascGroupBox.setColumns(2);
    DesignDecimalEdits({&RoomAirAdvEdit, &SupplyAirMinLimitAdvEdit, &SupplyAirMaxLimitAdvEdit, &MaximumDiffAdvEdit,
                        &WCCascSPWAdvEdit, &WCCascKpAdvEdit},
                       4);
    DesignDecimalEdits({&RegulationTempDiffAdvEdit}, 1, 0);
    DesignWholeEdits({&WCCascPeriodAdvEdit, &WCCascKiAdvEdit}, 3);
    RegulationModeColumnComboBox.setLabelCaption("Mode");
    RoomSensorNoColumnComboBox.setLabelCaption("Sensor No");
    RegulationModeColumnComboBox.setItemIndex(0);
    RoomSensorNoColumnComboBox.setItemIndex(0);

    // These are the same FRecycleStart and FRecycleStop fields that the TimeRows of
    // BuildCascadeEdits use for registers 783 and 784, so both places share the kept time of day.
    DesignTimeOfDay(RecycleStartAdvMaskEdit, "08:00", FRecycleStart);
    DesignTimeOfDay(RecycleStopAdvMaskEdit, "18:00", FRecycleStop);

    // One read of 17 registers from 768 covers 768 .. 784 (768 + 17 − 1), which are exactly the
    // registers the rows of BuildCascadeEdits write. A row added at 785 would need the count
    // raised to 18.
    FPagePlans.push_back({&CascadeTabSheet, nullptr, {{"DecodeCascadePage", 768, 17, &TForm1::DecodeCascadePage}}});
}

// The success result is not checked because this page decodes nothing beyond the block, unlike
// DecodeCalibrationPage, which must stop before reading its extra words.
void TForm1::DecodeCascadePage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    ApplyPageBlock(768, 17, pMsg, Length);
}

// Each register from 768 to 784 belongs to exactly one row: the number edits take 769, 770 and 772
// .. 778, the lists and boxes take 768, 771 and 779 .. 782, and the times take 783 and 784.
void TForm1::BuildCascadeEdits()
{
    FItemEdits.add({
        ItemNumberRow{"RegulationTempDiffAdvEditExit", &RegulationTempDiffAdvEdit, 769, Number(0, 5)},
        ItemNumberRow{"RoomAirAdvEditExit", &RoomAirAdvEdit, 770, Number(10, 55)},
        ItemNumberRow{"SupplyAirMinLimitAdvEditExit", &SupplyAirMinLimitAdvEdit, 772, Number(0, 50)},
        ItemNumberRow{"SupplyAirMaxLimitAdvEditExit", &SupplyAirMaxLimitAdvEdit, 773, Number(0, 55)},
        ItemNumberRow{"MaximumDiffAdvEditExit", &MaximumDiffAdvEdit, 774, Number(0, 30)},
        // The period is a whole number of seconds like the other periods, unscaled.
        ItemNumberRow{"WCCascPeriodAdvEditExit", &WCCascPeriodAdvEdit, 775, WholeNumber(1, 255)},
        ItemNumberRow{"WCCascSPWAdvEditExit", &WCCascSPWAdvEdit, 776, Number(0, 1)},
        ItemNumberRow{"WCCascKpAdvEditExit", &WCCascKpAdvEdit, 777, Number(0, 20)},
        ItemNumberRow{"WCCascKiAdvEditExit", &WCCascKiAdvEdit, 778, Number(0, 655)},
    });
    FItemEdits.add({
        ItemChangeRow{"RegulationModeColumnComboBoxChange", {&RegulationModeColumnComboBox}, 768},
        ItemChangeRow{"RoomSensorNoColumnComboBoxChange", {&RoomSensorNoColumnComboBox}, 771},
        ItemChangeRow{"RcEnableddxfCheckBoxClick", {&RcEnableddxfCheckBox}, 779},
        ItemChangeRow{"RcStopFandxfCheckBoxClick", {&RcStopFandxfCheckBox}, 780},
        ItemChangeRow{"RcStopRotordxfCheckBoxClick", {&RcStopRotordxfCheckBox}, 781},
        ItemChangeRow{"RecycleActivedxfCheckBoxClick", {&RecycleActivedxfCheckBox}, 782},
    });
    // A time of day kept in its field (what a parameter set collects), then written.
    FItemEdits.add({
        TimeRow{"RecycleStartAdvMaskEditExit", &RecycleStartAdvMaskEdit, 783, &FRecycleStart},
        TimeRow{"RecycleStopAdvMaskEditExit", &RecycleStopAdvMaskEdit, 784, &FRecycleStop},
    });
}

} // namespace zandrel
