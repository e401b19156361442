// The "Cascade" page: regulation mode and limits, the water cascade loop and the
// recirculation with its daily recycle times (registers 768 .. 784).

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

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

    DesignTimeOfDay(RecycleStartAdvMaskEdit, "08:00", FRecycleStart);
    DesignTimeOfDay(RecycleStopAdvMaskEdit, "18:00", FRecycleStop);

    FPagePlans.push_back({&CascadeTabSheet, nullptr, {{"DecodeCascadePage", 768, 17, &TForm1::DecodeCascadePage}}});
}

void TForm1::DecodeCascadePage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    ApplyPageBlock(768, 17, pMsg, Length);
}

void TForm1::BuildCascadeEdits()
{
    // The page's writes: rows of FEdits (boardconsole/SettingEdits.h), one per control
    // or family, each with its register, check and encoding.
}

} // namespace zandrel
