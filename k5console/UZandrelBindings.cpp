// The parameter binding table of the K5 controller: for every one of the 140 parameter
// items, where it lies on the controller and how its registers show on the pages and
// are taken back from them.
//
// The definition file lists the items in the order of the table; row i shows and takes
// exactly the registers of item i. The page decoders walk the same rows over a page's
// read block, so a value looks alike whether a page read or a parameter set brought it.
//
// Each row's Apply and Collect are plain functions (what a binding row must be); they
// hand the item's values to the window's ItemBinding of that item, built below from the
// encodings both consoles share (boardconsole/ParameterFields.h).

#include "k5console/UZandrel.h"

#include "platform/core/Numbers.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace zandrel {

using namespace boardconsole;

namespace {

// Each row gives an item's name, its first register, how many consecutive registers it spans, and
// its page. Within a run each row starts where the previous one ends: Timers starts at 525 and
// spans 3, so ActiveControl starts at 528; StopControl starts at 538 and spans 4, so
// StopControlInv starts at 542. Some registers belong to no row, such as 534, 1056 and 1308 to
// 1311. Row order is the item order that every other table follows, so inserting or moving a row
// moves the binding found at that index.
constexpr std::array<ParameterItemPlace, ParameterItemCount> Places = {{
    {"SupplySP", 512, 1, "Settings"},
    {"SupplySensor", 513, 1, "Settings"},
    {"OutdoorSensor", 514, 1, "Settings"},
    {"ExhaustSensor", 515, 1, "Settings"},
    {"AntiFreezingTemp", 516, 1, "Settings"},
    {"AntiFreezingSensor", 517, 1, "Settings"},
    {"AnRotorOutput", 518, 1, "Settings"},
    {"DiRotorOutput", 519, 1, "Settings"},
    {"RotorTime", 520, 1, "Settings"},
    {"RotorPeriod", 521, 1, "Settings"},
    {"RotorSPW", 522, 1, "Settings"},
    {"RotorKp", 523, 1, "Settings"},
    {"RotorKi", 524, 1, "Settings"},
    {"Timers", 525, 3, "Settings"},
    {"ActiveControl", 528, 1, "Settings"},
    {"WaterPump", 529, 1, "Settings"},
    {"Din", 530, 1, "Settings"},
    {"Ain", 531, 1, "Settings"},
    {"Mode", 532, 1, "Settings"},
    {"SeasonMode", 533, 1, "Settings"},
    {"HeaterControl", 535, 1, "Settings"},
    {"HeaterControlInv", 536, 1, "Settings"},
    {"HeaterControlInput", 537, 1, "Settings"},
    {"StopControl", 538, 4, "Settings"},
    {"StopControlInv", 542, 4, "Settings"},
    {"StopControlUin", 546, 4, "Settings"},
    {"StopControlValue", 550, 4, "Settings"},
    {"StopControlCode", 554, 4, "Settings"},
    {"OutputControl", 558, 4, "Settings"},
    {"OutputControlInv", 562, 4, "Settings"},
    {"OutputControlInput", 566, 4, "Settings"},
    {"OutputControlValue", 570, 4, "Settings"},
    {"OutputControlOutput", 574, 4, "Settings"},
    {"WHMode", 578, 1, "Heating"},
    {"WHPeriod", 579, 1, "Heating"},
    {"WHOutput", 580, 1, "Heating"},
    {"UOff", 581, 1, "Heating"},
    {"WHPISPW", 582, 1, "Heating"},
    {"WHPIKp", 583, 1, "Heating"},
    {"WHPIKi", 584, 1, "Heating"},
    {"EHMode", 585, 1, "Heating"},
    {"EHPeriod", 586, 1, "Heating"},
    {"EHPISPW", 587, 1, "Heating"},
    {"EHPIKp", 588, 1, "Heating"},
    {"EHPIKi", 589, 1, "Heating"},
    {"Stage", 590, 1, "Heating"},
    {"Power", 591, 3, "Heating"},
    {"AnOutput", 594, 3, "Heating"},
    {"DigOutput", 597, 2, "Heating"},
    {"HeatingSequence", 599, 1, "Heating"},
    {"WCMode", 600, 1, "Cooling"},
    {"WCPeriod", 601, 1, "Cooling"},
    {"WCOutput", 602, 1, "Cooling"},
    {"WCPISPW", 603, 1, "Cooling"},
    {"WCPIKp", 604, 1, "Cooling"},
    {"WCPIKi", 605, 1, "Cooling"},
    {"ECMode", 606, 1, "Cooling"},
    {"ECOutput", 607, 2, "Cooling"},
    {"ECTime", 609, 1, "Cooling"},
    {"RegulationMode", 768, 1, "Cascade"},
    {"RegulationTempDiff", 769, 1, "Cascade"},
    {"RoomAir", 770, 1, "Cascade"},
    {"RoomSensorNo", 771, 1, "Cascade"},
    {"SupplyAirMinLimit", 772, 1, "Cascade"},
    {"SupplyAirMaxLimit", 773, 1, "Cascade"},
    {"MaximumDiff", 774, 1, "Cascade"},
    {"WCCascPeriod", 775, 1, "Cascade"},
    {"WCCascSPW", 776, 1, "Cascade"},
    {"WCCascKp", 777, 1, "Cascade"},
    {"WCCascKi", 778, 1, "Cascade"},
    {"RcEnabled", 779, 1, "Cascade"},
    {"RcStopFan", 780, 1, "Cascade"},
    {"RcStopRotor", 781, 1, "Cascade"},
    {"RecycleActive", 782, 1, "Cascade"},
    {"RecycleStart", 783, 1, "Cascade"},
    {"RecycleStop", 784, 1, "Cascade"},
    {"IAnalog", 785, 10, "InOut"},
    {"IAnalogAM", 795, 10, "InOut"},
    {"OAnalog", 805, 8, "InOut"},
    {"OAnalogAM", 813, 8, "InOut"},
    {"IDigitalI", 821, 1, "InOut"},
    {"IDigital", 822, 1, "InOut"},
    {"IDigitalAM", 823, 1, "InOut"},
    {"ODigitalI", 824, 1, "InOut"},
    {"ODigital", 825, 1, "InOut"},
    {"ODigitalAM", 826, 1, "InOut"},
    {"SimT", 827, 3, "InOut"},
    {"SimMode", 830, 1, "InOut"},
    {"AlarmOutput", 831, 1, "InOut"},
    {"ScheduleTimes", 832, 42, "Timers"},
    {"ScheduleLevels", 874, 21, "Timers"},
    {"TCorValue", 895, 1, "Timers"},
    {"TCorStart", 896, 1, "Timers"},
    {"TCorStop", 897, 1, "Timers"},
    {"SerialNo", 898, 1, "Timers"},
    {"BoardAddr", 899, 1, "Timers"},
    {"FanMode", 1024, 1, "Ventilation"},
    {"VentOutput", 1025, 6, "Ventilation"},
    {"SFanOutput", 1031, 1, "Ventilation"},
    {"EFanOutput", 1032, 1, "Ventilation"},
    {"CorOn", 1033, 1, "Ventilation"},
    {"CorrectionMode", 1034, 1, "Ventilation"},
    {"CorInput", 1035, 1, "Ventilation"},
    {"CorKp", 1036, 1, "Ventilation"},
    {"Value", 1037, 1, "Ventilation"},
    {"Influence", 1038, 1, "Ventilation"},
    {"SPControlInput", 1039, 1, "Ventilation"},
    {"EPControlInput", 1040, 1, "Ventilation"},
    {"SPControlSPW", 1041, 1, "Ventilation"},
    {"SPControlPeriod", 1042, 1, "Ventilation"},
    {"SPControlKp", 1043, 1, "Ventilation"},
    {"SPControlKi", 1044, 1, "Ventilation"},
    {"EPControlSPW", 1045, 1, "Ventilation"},
    {"EPControlPeriod", 1046, 1, "Ventilation"},
    {"EPControlKp", 1047, 1, "Ventilation"},
    {"EPControlKi", 1048, 1, "Ventilation"},
    {"Speed", 1049, 1, "Ventilation"},
    {"VIS", 1050, 3, "Ventilation"},
    {"VIE", 1053, 3, "Ventilation"},
    {"HearthValue", 1057, 1, "Ventilation"},
    {"HearthTime", 1058, 1, "Ventilation"},
    {"AVMode", 1059, 1, "Ventilation"},
    {"SInput", 1060, 1, "Ventilation"},
    {"SSPW", 1061, 1, "Ventilation"},
    {"SPeriod", 1062, 1, "Ventilation"},
    {"SKp", 1063, 1, "Ventilation"},
    {"SKi", 1064, 1, "Ventilation"},
    {"SU100", 1065, 1, "Ventilation"},
    {"EInput", 1066, 1, "Ventilation"},
    {"ESPW", 1067, 1, "Ventilation"},
    {"EPeriod", 1068, 1, "Ventilation"},
    {"EKp", 1069, 1, "Ventilation"},
    {"EKi", 1070, 1, "Ventilation"},
    {"EU100", 1071, 1, "Ventilation"},
    {"RemoteControl", 1072, 1, "Ventilation"},
    {"VIS4", 1073, 1, "Ventilation"},
    {"VIE4", 1074, 1, "Ventilation"},
    {"Plim", 1304, 2, "Calibration"},
    {"Pmax", 1306, 2, "Calibration"},
    {"Coef", 1312, 2, "Calibration"},
}};

// Expands the index pack once per row. Row i gets ApplyRow and CollectRow instantiated with i, so
// each row has its own plain function pointer and no stored state. Places[i] supplies its register
// place. Being constexpr lets the result initialise the constinit table below.
template <std::size_t... Row>
constexpr std::array<ParameterBinding, ParameterItemCount> BindingsOf(std::index_sequence<Row...>)
{
    // The bindings come out in the order of Row..., which make_index_sequence yields as 0, 1, 2
    // and so on. So binding i always carries the first register and count of Places[i].
    return {{ParameterBinding{&ApplyRow<TForm1, Form1, Row>, &CollectRow<TForm1, Form1, Row>, Places[Row].FirstRegister, Places[Row].Registers}...}};
}

// The stage count: stage I always on, II from 2 stages, III from 3 (a count of 0 shows
// stage I alone, 5 all three); taken back as the number of boxes checked.
RegisterField StageCount(platform::CheckBox& stage1, platform::CheckBox& stage2, platform::CheckBox& stage3)
{
    return {[&stage1, &stage2, &stage3](std::int16_t v) {
                stage1.setChecked(true);
                stage2.setChecked(v > 1);
                stage3.setChecked(v > 2);
            },
            TakeSum({WhenChecked(stage1, 1), WhenChecked(stage2, 1), WhenChecked(stage3, 1)})};
}

// The correction values of TCorValueColumnComboBox's items, "9" first.
std::vector<int> CorrectionValues()
{
    // Counts down from 9 to -9 in steps of 1, giving 19 entries. Index 0 holds 9, index 9 holds 0
    // and index 18 holds -9. ItemOf receives this list for the TCorValue row.
    std::vector<int> values;
    for (int v = 9; v >= -9; --v)
        values.push_back(v);
    return values;
}

} // namespace

// constinit forces constant initialisation. Code in other translation units that runs during
// static initialisation therefore already sees the filled table, whatever the initialisation
// order.
constinit const std::array<ParameterItemPlace, ParameterItemCount> ParameterItemPlaces = Places;
// One binding per row of Places, produced at compile time by BindingsOf over the indices 0 up to
// ParameterItemCount - 1.
constinit const std::array<ParameterBinding, ParameterItemCount> ParameterBindings =
    BindingsOf(std::make_index_sequence<ParameterItemCount>{});
// Both spans view the same ParameterBindings array, so either index reaches identical rows,
// functions and register places.
constinit const std::array<std::span<const ParameterBinding>, 2> ParameterBindingTables = {ParameterBindings,
                                                                                         ParameterBindings};

// Does nothing while Form1 is null. Otherwise the register value becomes the combo's item index
// with no offset, so a value of 2 selects the third item.
void ApplySeason(const std::int16_t* values)
{
    if (Form1)
        Form1->SeasonColumnComboBox.setItemIndex(values[0]);
}

// With no window, values[0] is left as the caller put it.
void CollectSeason(std::int16_t* values)
{
    // The selected index is narrowed to 16 bits and stored without any offset, mirroring
    // ApplySeason.
    if (Form1)
        values[0] = static_cast<std::int16_t>(Form1->SeasonColumnComboBox.ItemIndex());
}

// Does nothing while Form1 is null. Note that it writes to SerialNo1AdvEdit, not to the
// SerialNoAdvEdit that the SerialNo row binds.
void ApplySeries(const std::int16_t* values)
{
    // The register is read as unsigned before being turned into text, so -1 shows as 65535 and the
    // whole 16-bit range appears without a sign.
    if (Form1)
        Form1->SerialNo1AdvEdit.setText(platform::IntToStr(static_cast<std::uint16_t>(values[0])));
}

// Reads back from SerialNo1AdvEdit, the same edit ApplySeries writes. Nothing is written while
// Form1 is null.
void CollectSeries(std::int16_t* values)
{
    // Take receives the register's current value along with the edit, and its result replaces
    // values[0].
    if (Form1)
        values[0] = UnsignedInteger(Form1->SerialNo1AdvEdit).Take(values[0]);
}

// Shows the registers of one item on the window. The item is a row number of Places, and values
// points at that row's Registers consecutive registers.
void TForm1::ApplyParameterItem(std::size_t item, const std::int16_t* values)
{
    // at is the checked accessor rather than []. FParameterItems must already have been filled by
    // BuildParameterBindings.
    FParameterItems.at(item).Apply(values);
}

// Fills values with the item's registers taken from the window, one per register of that row of
// Places.
void TForm1::CollectParameterItem(std::size_t item, std::int16_t* values)
{
    // Same checked lookup as ApplyParameterItem, so both directions reach the one binding per
    // item.
    FParameterItems.at(item).Collect(values);
}

// Builds the window's binding for every item and stores them in row order. It must run before
// ApplyParameterItem or CollectParameterItem is used.
void TForm1::BuildParameterBindings()
{
    // Each applies one maker to every control in its list; wrapping Integer in a lambda gives it
    // that single maker for edits.
    auto integer = [](platform::Edit& e) { return Integer(e); };
    // Same wrapping for Box, for lists of check boxes with one register per box.
    auto box = [](platform::CheckBox& b) { return Box(b); };
    // Fixes the offset first and then yields a maker for combos. For example, itemAt(-4) binds all
    // four StopControlUin combos with the same offset -4.
    auto itemAt = [](int offset) { return [offset](platform::ComboBox& c) { return ItemAt(c, offset); }; };
    // A/M pairs of the analog channels: a value other than 0 is manual.
    auto manual = [](platform::CheckBox& m, platform::CheckBox& a) { return Pair(m, a); };
    // m and a are member-function pointers that return the k-th box, with k counting from 1. Each
    // channel becomes one field and so one register, which gives IAnalogAM 10 registers and
    // OAnalogAM 8, as in Places.
    auto analogModes = [&](auto m, auto a, std::size_t n) {
        std::vector<RegisterField> fields;
        // The M box is passed first and the A box second, as manual expects.
        for (std::size_t k = 1; k <= n; ++k)
            fields.push_back(manual((this->*m)(static_cast<int>(k)), (this->*a)(static_cast<int>(k))));
        return RegisterFields(std::move(fields));
    };
    // Bit k of a digital word: the k-th box of a column (value, inversion).
    auto digitalBits = [this](platform::CheckBox& (TForm1::*box)(int) const, int n) {
        // Shows and takes are built side by side for the same boxes, so a word is shown and
        // collected through one set of bits.
        std::vector<ShowValue> shows;
        std::vector<MaskBit> bits;
        for (int k = 1; k <= n; ++k) {
            // Box k maps to bit k - 1: k = 1 gives 0x0001, k = 3 gives 0x0004 and k = 11 gives
            // 0x0400. A word of 0x0005 checks boxes 1 and 3, and collecting with those two checked
            // sums 1 + 4 = 5.
            const auto bit = static_cast<std::uint16_t>(1u << (k - 1));
            shows.push_back(ShowChecked((this->*box)(k), bit));
            bits.push_back(WhenChecked((this->*box)(k), bit));
        }
        // One packs the whole column into a single register. The 8-box and 11-box columns below
        // therefore each fill the one register of their row.
        return One({ShowAll(std::move(shows)), TakeSum(std::move(bits))});
    };
    // The A/M bits of a digital column: a set bit is automatic (the A box).
    auto digitalModes = [this](platform::CheckBox& (TForm1::*a)(int) const, platform::CheckBox& (TForm1::*m)(int) const,
                               int n) {
        // Builds one show and one take per channel, with channel k on bit k - 1, just as in
        // digitalBits.
        std::vector<ShowValue> shows;
        std::vector<MaskBit> bits;
        for (int k = 1; k <= n; ++k) {
            const auto bit = static_cast<std::uint16_t>(1u << (k - 1));
            // ShowPair receives the A box, then the M box, with the channel's bit, so one bit
            // drives both boxes of a channel.
            shows.push_back(ShowPair((this->*a)(k), (this->*m)(k), bit));
            // Only the A boxes are summed on collect, so the word is rebuilt from them alone. For
            // example, A checked on channels 2 and 4 gives 2 + 8 = 0x000A, whatever the M boxes
            // show.
            bits.push_back(WhenChecked((this->*a)(k), bit));
        }
        return One({ShowAll(std::move(shows)), TakeSum(std::move(bits))});
    };

    // Each entry pairs an item name with its fields; keep every name identical to its row in
    // Places, because the two lists meet only in InTableOrder. Each entry must also cover its
    // row's register count: Timers uses 3 edits for 3 registers, Din packs 8 boxes into One for 1
    // register, ECOutput has two fields for 2, and DigOutput binds combos 2 and 3 to its 2
    // registers. ScheduleTimes and ScheduleLevels forward to FSchedule with ScheduleTimeCount and
    // ScheduleLevelCount, which must equal their rows' 42 and 21.
    const NamedBinding items[] = {
        // "Settings"
        {"SupplySP", One(Hundredths(SupplySPAdvEdit))},
        {"SupplySensor", One(ItemAt(SupplySensorColumnComboBox, 0))},
        {"OutdoorSensor", One(ItemAt(OutdoorSensorColumnComboBox, 0))},
        {"ExhaustSensor", One(ItemAt(ExhaustSensorColumnComboBox, 0))},
        {"AntiFreezingTemp", One(Hundredths(AntiFreezingTempAdvEdit))},
        // -1 (no sensor) is the item "0".
        {"AntiFreezingSensor", One(ItemAt(AntiFreezingSensorColumnComboBox, 1))},
        {"AnRotorOutput", One(ItemAt(AnRotorOutputColumnComboBox, 0))},
        {"DiRotorOutput", One(ItemAt(DiRotorOutputColumnComboBox, 1))},
        {"RotorTime", One(Integer(RotorTimeAdvEdit))},
        {"RotorPeriod", One(Integer(RotorPeriodAdvEdit))},
        {"RotorSPW", One(Hundredths(RotorSPWAdvEdit))},
        {"RotorKp", One(Hundredths(RotorKpAdvEdit))},
        {"RotorKi", One(UnsignedHundredths(RotorKiAdvEdit))},
        {"Timers", Each(integer, {&T1AdvEdit, &T2AdvEdit, &T3AdvEdit})},
        {"ActiveControl", One(ItemAt(ActiveControlColumnComboBox, 0))},
        {"WaterPump", One(ItemAt(WaterPumpColumnComboBox, 0))},
        {"Din", One(Bits({&Din1dxfCheckBox, &Din2dxfCheckBox, &Din3dxfCheckBox, &Din4dxfCheckBox, &Din5dxfCheckBox,
                          &Din6dxfCheckBox, &Din7dxfCheckBox, &Din8dxfCheckBox}))},
        {"Ain", One(Bits({&Ain1dxfCheckBox, &Ain2dxfCheckBox, &Ain3dxfCheckBox, &Ain4dxfCheckBox, &Ain5dxfCheckBox,
                          &Ain6dxfCheckBox, &Ain7dxfCheckBox, &Ain8dxfCheckBox, &Ain9dxfCheckBox, &Ain10dxfCheckBox}))},
        {"Mode", One(Pair(ModeAutdxfCheckBox, ModeMandxfCheckBox))},
        {"SeasonMode", One(ItemAt(SeasonModeColumnComboBox, 0))},
        {"HeaterControl", One(Box(HeaterControldxfCheckBox))},
        {"HeaterControlInv", One(Box(HeaterControlInvdxfCheckBox))},
        // Inputs "5" .. "8" are stored as 4 .. 7.
        {"HeaterControlInput", One(ItemAt(HeaterControlInputColumnComboBox, -4))},
        {"StopControl", Each(box, {&StopControl1dxfCheckBox, &StopControl2dxfCheckBox, &StopControl3dxfCheckBox,
                                   &StopControl4dxfCheckBox})},
        {"StopControlInv", Each(box, {&StopControlInv1dxfCheckBox, &StopControlInv2dxfCheckBox,
                                      &StopControlInv3dxfCheckBox, &StopControlInv4dxfCheckBox})},
        {"StopControlUin", Each(itemAt(-4), {&StopControlUin1ColumnComboBox, &StopControlUin2ColumnComboBox,
                                             &StopControlUin3ColumnComboBox, &StopControlUin4ColumnComboBox})},
        {"StopControlValue",
         Each([](platform::Edit& e) { return UnsignedHundredths(e); },
              {&StopControlValue1AdvEdit, &StopControlValue2AdvEdit, &StopControlValue3AdvEdit,
               &StopControlValue4AdvEdit})},
        // "STOP" .. "FROST" are the codes 25 .. 28.
        {"StopControlCode", Each(itemAt(-25), {&StopControlCode1ColumnComboBox, &StopControlCode2ColumnComboBox,
                                               &StopControlCode3ColumnComboBox, &StopControlCode4ColumnComboBox})},
        {"OutputControl", Each(box, {&OutputControl1dxfCheckBox, &OutputControl2dxfCheckBox,
                                     &OutputControl3dxfCheckBox, &OutputControl4dxfCheckBox})},
        {"OutputControlInv", Each(box, {&OutputControlInv1dxfCheckBox, &OutputControlInv2dxfCheckBox,
                                        &OutputControlInv3dxfCheckBox, &OutputControlInv4dxfCheckBox})},
        {"OutputControlInput",
         Each(itemAt(-4), {&OutputControlInput1ColumnComboBox, &OutputControlInput2ColumnComboBox,
                           &OutputControlInput3ColumnComboBox, &OutputControlInput4ColumnComboBox})},
        {"OutputControlValue",
         Each([](platform::Edit& e) { return UnsignedHundredths(e); },
              {&OutputControlValue1AdvEdit, &OutputControlValue2AdvEdit, &OutputControlValue3AdvEdit,
               &OutputControlValue4AdvEdit})},
        {"OutputControlOutput",
         Each(itemAt(0), {&OutputControlOutput1ColumnComboBox, &OutputControlOutput2ColumnComboBox,
                          &OutputControlOutput3ColumnComboBox, &OutputControlOutput4ColumnComboBox})},

        // "Heating"
        {"WHMode", One(Pair(WHPIdxfCheckBox, WHNonedxfCheckBox))},
        {"WHPeriod", One(Integer(WHPeriodAdvEdit))},
        {"WHOutput", One(ItemAt(WHOutputColumnComboBox, 0))},
        {"UOff", One(Hundredths(UOffAdvEdit))},
        {"WHPISPW", One(Hundredths(WHPISPWAdvEdit))},
        {"WHPIKp", One(Hundredths(WHPIKpAdvEdit))},
        {"WHPIKi", One(UnsignedHundredths(WHPIKiAdvEdit))},
        {"EHMode", One(Choice({{0, &EHNonedxfCheckBox}, {1, &EHAnalogdxfCheckBox}, {2, &EHAnDigdxfCheckBox},
                               {3, &EHpwm3dxfCheckBox}}))},
        {"EHPeriod", One(Integer(EHPeriodAdvEdit))},
        {"EHPISPW", One(Hundredths(EHPISPWAdvEdit))},
        {"EHPIKp", One(Hundredths(EHPIKpAdvEdit))},
        {"EHPIKi", One(UnsignedHundredths(EHPIKiAdvEdit))},
        {"Stage", One(StageCount(Stage1dxfCheckBox, Stage2dxfCheckBox, Stage3dxfCheckBox))},
        {"Power", Each(integer, {&Power1AdvEdit, &Power2AdvEdit, &Power3AdvEdit})},
        {"AnOutput", Each(itemAt(0), {&AnOutput1ColumnComboBox, &AnOutput2ColumnComboBox, &AnOutput3ColumnComboBox})},
        {"DigOutput", Each(itemAt(0), {&DigOutput2ColumnComboBox, &DigOutput3ColumnComboBox})},
        {"HeatingSequence", One(ItemAt(HeatingSequenceColumnComboBox, 0))},

        // "Cooling"
        {"WCMode", One(Pair(WCPIdxfCheckBox, WCNonedxfCheckBox))},
        {"WCPeriod", One(Integer(WCPeriodAdvEdit))},
        {"WCOutput", One(ItemAt(WCOutputColumnComboBox, 0))},
        {"WCPISPW", One(Hundredths(WCPISPWAdvEdit))},
        {"WCPIKp", One(Hundredths(WCPIKpAdvEdit))},
        {"WCPIKi", One(UnsignedHundredths(WCPIKiAdvEdit))},
        {"ECMode", One(Pair(ECOndxfCheckBox, ECNonedxfCheckBox))},
        // Output I counts from "1"; output II offers "0" for none.
        {"ECOutput", RegisterFields({ItemAt(ECOutput1ColumnComboBox, 0), ItemAt(ECOutput2ColumnComboBox, 1)})},
        {"ECTime", One(Integer(ECTimeAdvEdit))},

        // "Cascade"
        {"RegulationMode", One(ItemAt(RegulationModeColumnComboBox, 0))},
        {"RegulationTempDiff", One(Integer(RegulationTempDiffAdvEdit))},
        {"RoomAir", One(Hundredths(RoomAirAdvEdit))},
        {"RoomSensorNo", One(ItemAt(RoomSensorNoColumnComboBox, 0))},
        {"SupplyAirMinLimit", One(Hundredths(SupplyAirMinLimitAdvEdit))},
        {"SupplyAirMaxLimit", One(Hundredths(SupplyAirMaxLimitAdvEdit))},
        {"MaximumDiff", One(Hundredths(MaximumDiffAdvEdit))},
        {"WCCascPeriod", One(Integer(WCCascPeriodAdvEdit))},
        {"WCCascSPW", One(Hundredths(WCCascSPWAdvEdit))},
        {"WCCascKp", One(Hundredths(WCCascKpAdvEdit))},
        {"WCCascKi", One(UnsignedHundredths(WCCascKiAdvEdit))},
        {"RcEnabled", One(Box(RcEnableddxfCheckBox))},
        {"RcStopFan", One(Box(RcStopFandxfCheckBox))},
        {"RcStopRotor", One(Box(RcStopRotordxfCheckBox))},
        {"RecycleActive", One(Box(RecycleActivedxfCheckBox))},
        {"RecycleStart", One(Minutes(RecycleStartAdvMaskEdit, FRecycleStart))},
        {"RecycleStop", One(Minutes(RecycleStopAdvMaskEdit, FRecycleStop))},

        // "In/Out": analog outputs 1 .. 5 in hundredths of a volt, 6 .. 8 in tenths of a percent.
        {"IAnalog", [this] {
             // The lambda is invoked at once, so the entry holds its ready fields.
             std::vector<RegisterField> fields;
             // One Hundredths field per input, k from 1 to 10, matching the 10 registers of the
             // IAnalog row.
             for (int k = 1; k <= 10; ++k)
                 fields.push_back(Hundredths(IAnalog(k)));
             // Wrapping the fields keeps them in k order, so register j of the row belongs to
             // input j + 1.
             return RegisterFields(std::move(fields));
         }()},
        {"IAnalogAM", analogModes(&TForm1::IAnalogM, &TForm1::IAnalogA, 10)},
        {"OAnalog", [this] {
             // The lambda is invoked at once and builds the 8 fields of the OAnalog row.
             std::vector<RegisterField> fields;
             // The split falls between 5 and 6: OAnalog(5) is read in hundredths and OAnalog(6) in
             // tenths.
             for (int k = 1; k <= 8; ++k)
                 fields.push_back(k <= 5 ? Hundredths(OAnalog(k)) : Tenths(OAnalog(k)));
             // Fields stay in k order, so register j of the row belongs to output j + 1.
             return RegisterFields(std::move(fields));
         }()},
        {"OAnalogAM", analogModes(&TForm1::OAnalogM, &TForm1::OAnalogA, 8)},
        {"IDigitalI", digitalBits(&TForm1::IDigitalI, 8)},
        {"IDigital", digitalBits(&TForm1::IDigital, 8)},
        {"IDigitalAM", digitalModes(&TForm1::IDigitalA, &TForm1::IDigitalM, 8)},
        {"ODigitalI", digitalBits(&TForm1::ODigitalI, 11)},
        {"ODigital", digitalBits(&TForm1::ODigital, 11)},
        {"ODigitalAM", digitalModes(&TForm1::ODigitalA, &TForm1::ODigitalM, 11)},
        {"SimT", Each([](platform::Edit& e) { return SecondsFromTenths(e); }, {&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit})},
        // A set bit is the "PWM" box of its timer.
        {"SimMode", One(BitPairs({&Sim1PwmdxfCheckBox, &Sim2PwmdxfCheckBox, &Sim3PwmdxfCheckBox},
                                 {&Sim1OnOffdxfCheckBox, &Sim2OnOffdxfCheckBox, &Sim3OnOffdxfCheckBox},
                                 PairBit::SetBoxChecked))},
        {"AlarmOutput", One(ItemAt(AlarmOutputColumnComboBox, 1))},

        // "Timers": the week in memory (the selected day is shown), the correction, the
        // board's number and address.
        {"ScheduleTimes", {[this](const std::int16_t* v) { FSchedule->ApplyScheduleTimes(v); },
                           [this](std::int16_t* v) { FSchedule->CollectScheduleTimes(v); }, ScheduleTimeCount}},
        {"ScheduleLevels", {[this](const std::int16_t* v) { FSchedule->ApplyScheduleLevels(v); },
                            [this](std::int16_t* v) { FSchedule->CollectScheduleLevels(v); }, ScheduleLevelCount}},
        {"TCorValue", One(ItemOf(TCorValueColumnComboBox, CorrectionValues()))},
        {"TCorStart", One(Minutes(TCorStartAdvMaskEdit, FCorrectionStart))},
        {"TCorStop", One(Minutes(TCorStopAdvMaskEdit, FCorrectionStop))},
        {"SerialNo", One(UnsignedInteger(SerialNoAdvEdit))},
        {"BoardAddr", One(Integer(BoardAddrAdvEdit))},

        // "Ventilation"
        {"FanMode", One(Choice({{0, &ThreeSpeeddxfCheckBox}, {1, &FixedValdxfCheckBox}, {2, &PControldxfCheckBox},
                                {3, &WithoutExhaustdxfCheckBox}}))},
        {"VentOutput", Each(itemAt(1), {&VentOutput1ColumnComboBox, &VentOutput2ColumnComboBox,
                                        &VentOutput3ColumnComboBox, &VentOutput4ColumnComboBox,
                                        &VentOutput5ColumnComboBox, &VentOutput6ColumnComboBox})},
        {"SFanOutput", One(ItemAt(SFanOutputColumnComboBox, 0))},
        {"EFanOutput", One(ItemAt(EFanOutputColumnComboBox, 0))},
        {"CorOn", One(Box(CorOndxfCheckBox))},
        {"CorrectionMode", One(Choice({{0, &AbovedxfCheckBox}, {1, &BelowdxfCheckBox}}))},
        {"CorInput", One(ItemAt(CorInputColumnComboBox, -4))},
        {"CorKp", One(Hundredths(CorKpAdvEdit))},
        {"Value", One(Tenths(ValueAdvEdit))},
        {"Influence", One(Box(InfluencedxfCheckBox))},
        // Inputs "9" and "10" are stored as 8 and 9.
        {"SPControlInput", One(ItemAt(SPControlInputColumnComboBox, -8))},
        {"EPControlInput", One(ItemAt(EPControlInputColumnComboBox, -8))},
        {"SPControlSPW", One(Hundredths(SPControlSPWAdvEdit))},
        {"SPControlPeriod", One(Integer(SPControlPeriodAdvEdit))},
        {"SPControlKp", One(Hundredths(SPControlKpAdvEdit))},
        {"SPControlKi", One(UnsignedHundredths(SPControlKiAdvEdit))},
        {"EPControlSPW", One(Hundredths(EPControlSPWAdvEdit))},
        {"EPControlPeriod", One(Integer(EPControlPeriodAdvEdit))},
        {"EPControlKp", One(Hundredths(EPControlKpAdvEdit))},
        {"EPControlKi", One(UnsignedHundredths(EPControlKiAdvEdit))},
        // The speed itself, 1 .. 3.
        {"Speed", One(ItemAt(SpeedColumnComboBox, -1))},
        {"VIS", Each(integer, {&VIS1AdvEdit, &VIS2AdvEdit, &VIS3AdvEdit})},
        {"VIE", Each(integer, {&VIE1AdvEdit, &VIE2AdvEdit, &VIE3AdvEdit})},
        {"HearthValue", One(Integer(HearthValueAdvEdit))},
        {"HearthTime", One(Integer(HearthTimeAdvEdit))},
        {"AVMode", One(ItemAt(AVModeColumnComboBox, 0))},
        {"SInput", One(ItemAt(SInputColumnComboBox, -4))},
        {"SSPW", One(Hundredths(SSPWAdvEdit))},
        {"SPeriod", One(Integer(SPeriodAdvEdit))},
        {"SKp", One(Hundredths(SKpAdvEdit))},
        {"SKi", One(UnsignedHundredths(SKiAdvEdit))},
        {"SU100", One(Hundredths(SU100AdvEdit))},
        {"EInput", One(ItemAt(EInputColumnComboBox, -4))},
        {"ESPW", One(Hundredths(ESPWAdvEdit))},
        {"EPeriod", One(Integer(EPeriodAdvEdit))},
        {"EKp", One(Hundredths(EKpAdvEdit))},
        {"EKi", One(UnsignedHundredths(EKiAdvEdit))},
        {"EU100", One(Hundredths(EU100AdvEdit))},
        {"RemoteControl", One(Choice({{0, &StartStopdxfCheckBox}, {1, &KitchenHooddxfCheckBox}}))},
        {"VIS4", One(Integer(VIS4AdvEdit))},
        {"VIE4", One(Integer(VIE4AdvEdit))},

        // "Calibration": inputs 9 and 10.
        {"Plim", Each(integer, {&Plim9AdvEdit, &Plim10AdvEdit})},
        {"Pmax", Each([](platform::Edit& e) { return UnsignedInteger(e); }, {&Pmax9AdvEdit, &Pmax10AdvEdit})},
        {"Coef", Each(integer, {&Coef9AdvEdit, &Coef10AdvEdit})},
    };

    // InTableOrder receives Places together with the named list. The result becomes
    // FParameterItems, which ApplyParameterItem and CollectParameterItem index by row number.
    FParameterItems = InTableOrder(Places, items);
}

} // namespace zandrel
