// The parameter binding tables of the J7 board: for every parameter item, where it lies
// on the board and how its registers show on the tabs and are taken back from them.
//
// A definition file lists the items of a board type in the order of its table; row i
// of the table shows and takes exactly the registers of item i. Boards with
// temperature correction have three more items (TCorValue, TCorStart, TCorStop),
// which come before the last four.
//
// Each row's Apply and Collect are plain functions (what a binding row must be); they
// hand the item's values to the window's ItemBinding of that item, built below from the
// same show functions the tab decoders use.

#include "boardconsole/UQuorvel.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quorvel {

using namespace boardconsole;

namespace {

// Builds the board's parameter binding tables at compile time and fills the window's per-item
// bindings at run time. Places holds all 77 items in table order, each with its first register and
// register count. ItemsOfRows maps each table row to an item, and BindingsOf turns every row into
// a ParameterBinding whose Apply and Collect are ApplyRow and CollectRow instantiated for that
// item's index. Those functions reach the window's FParameterItems, which BuildParameterBindings
// fills in Places order, so it must run before any row is applied or collected.
// ParameterBindingTables then exposes the two tables as spans.
constexpr std::array<ParameterItemPlace, 77> Places = {{
    {"AutoMode", 20, 1},
    {"SupplyAir", 29, 1},
    {"SensorNo", 30, 1},
    {"ReturnSN", 32, 1},
    {"AntiFreezing", 33, 1},
    {"AntiFreezingSN", 34, 1},
    {"TimerValues", 169, 12},
    {"TZone", 37, 1},
    {"OutNo", 38, 1},
    {"DeltaU", 39, 1},
    {"DeltaT", 31, 1},
    {"THiLim", 40, 1},
    {"TLoLim", 41, 1},
    {"CascadeOn", 55, 1},
    {"Speed", 42, 1},
    {"FanOutNo", 43, 1},
    {"InputMask", 28, 1},
    {"Ain5Function", 47, 1},
    {"Ain6Function", 48, 1},
    {"StopAin5", 45, 1},
    {"StopAin6", 46, 1},
    {"WHMode", 60, 1},
    {"WHPeriod", 59, 1},
    {"WHOutput", 61, 1},
    {"UOff", 62, 1},
    {"WHPISPW", 56, 1},
    {"WHPIKp", 57, 1},
    {"WHPIKi", 58, 1},
    {"EHMode", 67, 1},
    {"EH3XPWM", 73, 1},
    {"EHPeriod", 66, 1},
    {"EHOutput", 68, 1},
    {"EHPISPW", 63, 1},
    {"EHPIKp", 64, 1},
    {"EHPIKi", 65, 1},
    {"Stages", 69, 1},
    {"StageOutputs", 70, 3},
    {"StagePowers", 74, 3},
    {"WCMode", 85, 1},
    {"WCPeriod", 84, 1},
    {"WCOutput", 86, 1},
    {"WCPISPW", 77, 1},
    {"WCPIKp", 78, 1},
    {"WCPIKi", 79, 1},
    {"ECMode", 87, 1},
    {"ECOutput", 88, 1},
    {"RoomAir", 52, 1},
    {"RoomSensorNo", 54, 1},
    {"SupplyAirMaxLimit", 50, 1},
    {"SupplyAirMinLimit", 49, 1},
    {"MaximumDiff", 51, 1},
    {"DiffSupplyAirRoom", 53, 1},
    {"WCCascPeriod", 80, 1},
    {"WCCascSPW", 81, 1},
    {"WCCascKp", 82, 1},
    {"WCCascKi", 83, 1},
    {"Season", 206, 1},
    {"AnalogInputValues", 181, 6},
    {"AnalogInputModes", 187, 6},
    {"InputInversion", 207, 1},
    {"DigitalInputValues", 202, 1},
    {"DigitalInputModes", 203, 1},
    {"AnalogOutputValues", 162, 7},
    {"AnalogOutputModes", 155, 7},
    {"DigitalOutputValues", 205, 1},
    {"DigitalOutputModes", 204, 1},
    {"SimulationTimes", 152, 3},
    {"SimulationModes", 36, 1},
    {"ScheduleTimes", 89, 42},
    {"ScheduleLevels", 131, 21},
    {"TCorValue", 260, 1},
    {"TCorStart", 262, 1},
    {"TCorStop", 263, 1},
    {"FanSpeeds", 193, 3},
    {"ActiveControl", 199, 1},
    {"AFHeater", 200, 1},
    {"WaterPump", 201, 1},
}};

// Where the three correction items stand; boards without correction skip them.
constexpr std::size_t FirstCorrectionItem = 70;
// FirstCorrectionItem and this count must agree with Places: items 70, 71 and 72 there are
// TCorValue, TCorStart and TCorStop, and the last four follow at 73 to 76.
constexpr std::size_t CorrectionItemCount = 3;

// Returns, for each of N rows, the index into Places of the item that row shows and takes.
template <std::size_t N>
constexpr std::array<std::size_t, N> ItemsOfRows(bool correction)
{
    // Zero-initialised first, because a constexpr function cannot leave array elements
    // uninitialised.
    std::array<std::size_t, N> items{};
    // Parsed as (correction || row < FirstCorrectionItem) ? row : row + 3. With correction every
    // row is its own item. Without it, rows 0 to 69 keep their index and later rows jump the three
    // correction items: row 70 gives item 73 (FanSpeeds) and row 73 gives item 76 (WaterPump).
    for (std::size_t row = 0; row < N; ++row)
        items[row] = correction || row < FirstCorrectionItem ? row : row + CorrectionItemCount;
    // N must be 74 when correction is false; a larger N would map past item 76, and
    // Places[items[row]] in PlacesOf and BindingsOf would then fail constant evaluation.
    return items;
}
// Both maps live at namespace scope with static storage, which BindingsOf needs because it takes
// them by reference as template arguments.
constexpr std::array<std::size_t, 74> ItemsWithoutCorrection = ItemsOfRows<74>(false);
// With correction the map is the identity 0 to 76, so this table's rows follow Places exactly.
constexpr std::array<std::size_t, 77> ItemsWithCorrection = ItemsOfRows<77>(true);

// The Row pack expands to one ParameterBinding per table row. Because Items[Row] is a constant
// expression, each row gets its own ApplyRow and CollectRow instantiation carrying the item index
// as a template argument, which lets Apply and Collect be plain function pointers with no captured
// state.
template <std::size_t N, const std::array<std::size_t, N>& Items, std::size_t... Row>
constexpr std::array<ParameterBinding, N> BindingsOf(std::index_sequence<Row...>)
{
    // Each row carries the item index into the window's bindings, plus the item's first register
    // and register count taken from Places. In the 74-row table, row 70 therefore reads and writes
    // FanSpeeds' three registers starting at 193.
    return {{ParameterBinding{&ApplyRow<TForm1, Form1, Items[Row]>, &CollectRow<TForm1, Form1, Items[Row]>, Places[Items[Row]].FirstRegister,
                              Places[Items[Row]].Registers}...}};
}

// Copies the Places entry of each row's item, so the place list stays row for row with the binding
// table built from the same map.
template <std::size_t N>
constexpr std::array<ParameterItemPlace, N> PlacesOf(const std::array<std::size_t, N>& items)
{
    std::array<ParameterItemPlace, N> places{};
    for (std::size_t row = 0; row < N; ++row)
        places[row] = Places[items[row]];
    return places;
}

// "Off" for 0, the second box for 1, the third for 2; another value changes nothing.
RegisterField ThreeWay(platform::CheckBox& off, platform::CheckBox& second, platform::CheckBox& third)
{
    // Used for the electric-heating and electric-cooling modes, where register values 0, 1 and 2
    // each select one of three boxes.
    return Choice({{0, &off}, {1, &second}, {2, &third}});
}

// The list's item in the low seven bits, the INV box in bit 7; a list without a
// selection keeps the value.
RegisterField Function(platform::ComboBox& list, platform::CheckBox& inv)
{
    // Shown with mask 0x7F for the list and 0x80 for the box. A register of 0x85 therefore selects
    // list item 5 and checks INV, while 0x05 selects the same item with INV cleared.
    return {ShowAll({ShowItem(list, 0x7F), ShowChecked(inv, 0x80)}), TakeItemIndex(list, {WhenChecked(inv, 0x80)})};
}

} // namespace

// constinit makes the compiler finish these tables during constant initialisation, so code running
// during dynamic initialisation can already read them.
constinit const std::array<ParameterItemPlace, 74> ParameterItemsWithoutCorrection = PlacesOf(ItemsWithoutCorrection);
// The table with correction is Places itself, since its row-to-item map is the identity.
constinit const std::array<ParameterItemPlace, 77> ParameterItemsWithCorrection = Places;

// Both binding tables come from the same template, so a row's Apply, Collect and register span
// always refer to the same item.
constinit const std::array<ParameterBinding, 74> ParameterBindingsWithoutCorrection =
    BindingsOf<74, ItemsWithoutCorrection>(std::make_index_sequence<74>{});
constinit const std::array<ParameterBinding, 77> ParameterBindingsWithCorrection =
    BindingsOf<77, ItemsWithCorrection>(std::make_index_sequence<77>{});
// Index 0 gives the 74-row table without correction items; indices 1, 2 and 3 all view the same
// 77-row table. The spans point at the static arrays above, so they stay valid for the whole
// program.
constinit const std::array<std::span<const ParameterBinding>, 4> ParameterBindingTables = {
    ParameterBindingsWithoutCorrection, ParameterBindingsWithCorrection, ParameterBindingsWithCorrection,
    ParameterBindingsWithCorrection};

// item is an index in Places order (0 to 76), not a row number: row 70 of the table without
// correction arrives here as item 73. FParameterItems is empty until BuildParameterBindings has
// run.
void TForm1::ApplyParameterItem(std::size_t item, const std::int16_t* values)
{
    // Goes through at(), so the index is range-checked against the built bindings rather than used
    // unchecked.
    FParameterItems.at(item).Apply(values);
}

// values must have room for the item's register count from Places; Collect writes the values taken
// from the controls there.
void TForm1::CollectParameterItem(std::size_t item, std::int16_t* values)
{
    FParameterItems.at(item).Collect(values);
}

// Binds every item by name. InTableOrder places each binding by its name in Places, so the list
// below may follow the window's tabs rather than table order: TimerValues appears late here but is
// item 6.
void TForm1::BuildParameterBindings()
{
    // Stages is taken back as the number of checked stage boxes, so checking stages 1 and 3 gives
    // 2. The three correction items are applied from a local copy of the register and taken back
    // from TCorValueAdvEdit and the kept FCorrectionStart and FCorrectionStop. The schedule items
    // hand the whole register block straight to FSchedule.
    const NamedBinding items[] = {
        // The main window and "Settings".
        {"AutoMode", One(Pair(ModeAutdxfCheckBox, ModeMandxfCheckBox))},
        {"SupplyAir", One(Hundredths(SupplyAirAdvEdit))},
        {"SensorNo", One(FromOne(SensorNoAdvEdit, SensorNoUpDown))},
        {"ReturnSN", One(FromOne(ReturnSNAdvEdit, ReturnUpDown))},
        {"AntiFreezing", One(Hundredths(AntiFreezingAdvEdit))},
        {"AntiFreezingSN", One(FromOne(AntiFreezingSNAdvEdit, AntiFreezingUpDown))},
        {"TZone", One(Hundredths(TZoneAdvEdit))},
        {"OutNo", One(FromOne(OutNoAdvEdit, OutNoUpDown))},
        {"DeltaU", One(ItemOf(DeltaUColumnComboBox, {DeltaUValues.begin(), DeltaUValues.end()}))},
        {"DeltaT", One(Hundredths(DeltaTAdvEdit))},
        {"THiLim", One(Hundredths(THiLimAdvEdit))},
        {"TLoLim", One(Hundredths(TLoLimAdvEdit))},
        {"CascadeOn", One(Box(CascadedxfCheckBox))},
        {"Speed", One(Integer(SpeedAdvEdit, SpeedUpDown))},
        {"FanOutNo", One(FromOne(FanOutNoAdvEdit, FanOutNoUpDown))},
        // Bits 14 and 15 come from the AIN5 and AIN6 lists and are not shown: the word
        // taken back is the one the stop boxes write.
        {"InputMask",
         One({ShowAll({Bits({&Din1dxfCheckBox, &Din2dxfCheckBox, &Din3dxfCheckBox, &Din4dxfCheckBox, &Din5dxfCheckBox,
                             &Din6dxfCheckBox, &Din7dxfCheckBox, &Din8dxfCheckBox})
                           .Show,
                       Bits({&Ain1dxfCheckBox, &Ain2dxfCheckBox, &Ain3dxfCheckBox, &Ain4dxfCheckBox, &Ain5dxfCheckBox,
                             &Ain6dxfCheckBox},
                            8)
                           .Show}),
              [this](std::int16_t) { return static_cast<std::int16_t>(MaskValue(*FStopMask)); }})},
        {"Ain5Function", One(Function(AIN5ColumnComboBox, AInv5dxfCheckBox))},
        {"Ain6Function", One(Function(AIN6ColumnComboBox, AInv6dxfCheckBox))},
        {"StopAin5", One(Hundredths(StopAin5AdvEdit))},
        {"StopAin6", One(Hundredths(StopAin6AdvEdit))},
        {"TimerValues", [this] {
             // Built inside an immediately invoked lambda, so the twelve timer fields can be made
             // in a loop while the entry still sits in the braced list.
             std::vector<RegisterField> timers;
             // Twelve edits, one for each of the twelve TimerValues registers starting at 169;
             // field t binds register 169 + t.
             const std::array<platform::Edit*, 12> edits = TimerEdits();
             // Edit t shows its register through ShowQuotient with TimerMultiplier[t], and takes
             // its number back through TakeNumber with that same multiplier.
             for (std::size_t t = 0; t < edits.size(); ++t)
                 timers.push_back(
                     {ShowQuotient(*edits[t], TimerMultiplier[t]), TakeNumber(*edits[t], FieldRange::Signed, 0, TimerMultiplier[t])});
             // The vector is moved into the item's fields in the same order, so edit order decides
             // register order.
             return RegisterFields(std::move(timers));
         }()},

        // "Heating"
        {"WHMode", One(Pair(WHPIdxfCheckBox, WHNonedxfCheckBox))},
        {"WHPeriod", One(Integer(WHPeriodAdvEdit))},
        {"WHOutput", One(FromOne(WHOutputAdvEdit, WHOutputUpDown))},
        {"UOff", One(Hundredths(UOffAdvEdit))},
        {"WHPISPW", One(Hundredths(WHPISPWAdvEdit))},
        {"WHPIKp", One(Hundredths(WHPIKpAdvEdit))},
        {"WHPIKi", One(Hundredths(WHPIKiAdvEdit))},
        {"EHMode", One(ThreeWay(EHNonedxfCheckBox, EHPIdxfCheckBox, EHStagesdxfCheckBox))},
        {"EH3XPWM", One(Box(EH3XPWMdxfCheckBox))},
        {"EHPeriod", One(Integer(EHPeriodAdvEdit))},
        {"EHOutput", One(FromOne(EHOutputAdvEdit, EHOutputUpDown))},
        {"EHPISPW", One(Hundredths(EHPISPWAdvEdit))},
        {"EHPIKp", One(Hundredths(EHPIKpAdvEdit))},
        {"EHPIKi", One(Hundredths(EHPIKiAdvEdit))},
        {"Stages", One({ShowStages(Stage1dxfCheckBox, Stage2dxfCheckBox, Stage3dxfCheckBox),
                        TakeSum({WhenChecked(Stage1dxfCheckBox, 1), WhenChecked(Stage2dxfCheckBox, 1),
                                 WhenChecked(Stage3dxfCheckBox, 1)})})},
        {"StageOutputs", Each([](platform::Edit& e, platform::UpDown& u) { return FromOne(e, u); },
                              {&Stage1AdvEdit, &Stage2AdvEdit, &Stage3AdvEdit},
                              {&Stage1UpDown, &Stage2UpDown, &Stage3UpDown})},
        {"StagePowers",
         Each([](platform::Edit& e) { return Integer(e); }, {&Power1AdvEdit, &Power2AdvEdit, &Power3AdvEdit})},

        // "Cooling"
        {"WCMode", One(Pair(WCPIdxfCheckBox, WCNonedxfCheckBox))},
        {"WCPeriod", One(Integer(WCPeriodAdvEdit))},
        {"WCOutput", One(FromOne(WCOutputAdvEdit, WCOutputUpDown))},
        {"WCPISPW", One(Hundredths(WCPISPWAdvEdit))},
        {"WCPIKp", One(Hundredths(WCPIKpAdvEdit))},
        {"WCPIKi", One(Hundredths(WCPIKiAdvEdit))},
        {"ECMode", One(ThreeWay(ECNonedxfCheckBox, ECIdxfCheckBox, ECIIdxfCheckBox))},
        {"ECOutput", One(FromOne(ECOutputAdvEdit, ECOutputUpDown))},

        // "Cascade"
        {"RoomAir", One(Hundredths(RoomAirAdvEdit))},
        {"RoomSensorNo", One(FromOne(RoomSensorNoAdvEdit, RoomSensorNoUpDown))},
        {"SupplyAirMaxLimit", One(Hundredths(SupplyAirMaxLimitAdvEdit))},
        {"SupplyAirMinLimit", One(Hundredths(SupplyAirMinLimitAdvEdit))},
        {"MaximumDiff", One(Hundredths(MaximumDiffAdvEdit))},
        {"DiffSupplyAirRoom", One(Hundredths(DiffSuplyAirRoomAdvEdit))},
        // The period's text is read as a decimal number and truncated.
        {"WCCascPeriod", One({ShowNumber(WCCascPeriodAdvEdit), TakeScaled(WCCascPeriodAdvEdit, 1, FieldRange::Signed)})},
        {"WCCascSPW", One(Hundredths(WCCascSPWAdvEdit))},
        {"WCCascKp", One(Hundredths(WCCascKpAdvEdit))},
        {"WCCascKi", One(Hundredths(WCCascKiAdvEdit))},
        {"Season", One(Pair(WinterdxfCheckBox, SummerdxfCheckBox))},

        // "In/Out"
        {"AnalogInputValues", Each([](platform::Edit& e) { return Hundredths(e); },
                                   {&IAnalog1AdvEdit, &IAnalog2AdvEdit, &IAnalog3AdvEdit, &IAnalog4AdvEdit,
                                    &IAnalog5AdvEdit, &IAnalog6AdvEdit})},
        {"AnalogInputModes", Each([](platform::CheckBox& m, platform::CheckBox& a) { return Pair(m, a); },
                                  {&IAnalogM1dxfCheckBox, &IAnalogM2dxfCheckBox, &IAnalogM3dxfCheckBox,
                                   &IAnalogM4dxfCheckBox, &IAnalogM5dxfCheckBox, &IAnalogM6dxfCheckBox},
                                  {&IAnalogA1dxfCheckBox, &IAnalogA2dxfCheckBox, &IAnalogA3dxfCheckBox,
                                   &IAnalogA4dxfCheckBox, &IAnalogA5dxfCheckBox, &IAnalogA6dxfCheckBox})},
        {"InputInversion", One(Bits({&Inv1dxfCheckBox, &Inv2dxfCheckBox, &Inv3dxfCheckBox, &Inv4dxfCheckBox,
                                     &Inv5dxfCheckBox, &Inv6dxfCheckBox, &Inv7dxfCheckBox, &Inv8dxfCheckBox}))},
        {"DigitalInputValues",
         One(Bits({&IDigital1dxfCheckBox, &IDigital2dxfCheckBox, &IDigital3dxfCheckBox, &IDigital4dxfCheckBox,
                   &IDigital5dxfCheckBox, &IDigital6dxfCheckBox, &IDigital7dxfCheckBox, &IDigital8dxfCheckBox}))},
        {"DigitalInputModes",
         One(BitPairs({&IDigitalM1dxfCheckBox, &IDigitalM2dxfCheckBox, &IDigitalM3dxfCheckBox, &IDigitalM4dxfCheckBox,
                       &IDigitalM5dxfCheckBox, &IDigitalM6dxfCheckBox, &IDigitalM7dxfCheckBox, &IDigitalM8dxfCheckBox},
                      {&IDigitalA1dxfCheckBox, &IDigitalA2dxfCheckBox, &IDigitalA3dxfCheckBox, &IDigitalA4dxfCheckBox,
                       &IDigitalA5dxfCheckBox, &IDigitalA6dxfCheckBox, &IDigitalA7dxfCheckBox,
                       &IDigitalA8dxfCheckBox},
                      PairBit::ClearBoxUnchecked))},
        // Volts in hundredths, the triac outputs in tenths of a percent.
        {"AnalogOutputValues",
         RegisterFields({Hundredths(OAnalog1AdvEdit), Hundredths(OAnalog2AdvEdit), Hundredths(OAnalog3AdvEdit),
                         Hundredths(OAnalog4AdvEdit), Tenths(OAnalog5AdvEdit), Tenths(OAnalog6AdvEdit),
                         Tenths(OAnalog7AdvEdit)})},
        {"AnalogOutputModes", Each([](platform::CheckBox& m, platform::CheckBox& a) { return Pair(m, a); },
                                   {&OAnalogM1dxfCheckBox, &OAnalogM2dxfCheckBox, &OAnalogM3dxfCheckBox,
                                    &OAnalogM4dxfCheckBox, &OAnalogM5dxfCheckBox, &OAnalogM6dxfCheckBox,
                                    &OAnalogM7dxfCheckBox},
                                   {&OAnalogA1dxfCheckBox, &OAnalogA2dxfCheckBox, &OAnalogA3dxfCheckBox,
                                    &OAnalogA4dxfCheckBox, &OAnalogA5dxfCheckBox, &OAnalogA6dxfCheckBox,
                                    &OAnalogA7dxfCheckBox})},
        {"DigitalOutputValues",
         One(Bits({&ODigital1dxfCheckBox, &ODigital2dxfCheckBox, &ODigital3dxfCheckBox, &ODigital4dxfCheckBox,
                   &ODigital5dxfCheckBox, &ODigital6dxfCheckBox, &ODigital7dxfCheckBox}))},
        {"DigitalOutputModes",
         One(BitPairs({&ODigitalM1dxfCheckBox, &ODigitalM2dxfCheckBox, &ODigitalM3dxfCheckBox, &ODigitalM4dxfCheckBox,
                       &ODigitalM5dxfCheckBox, &ODigitalM6dxfCheckBox, &ODigitalM7dxfCheckBox},
                      {&ODigitalA1dxfCheckBox, &ODigitalA2dxfCheckBox, &ODigitalA3dxfCheckBox, &ODigitalA4dxfCheckBox,
                       &ODigitalA5dxfCheckBox, &ODigitalA6dxfCheckBox, &ODigitalA7dxfCheckBox},
                      PairBit::ClearBoxUnchecked))},
        // Tenths of a second, shown from the unsigned register: 60000 shows 6000.
        {"SimulationTimes",
         Each([](platform::Edit& e) { return SecondsFromTenths(e); }, {&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit})},
        // Set: the "PWM" box; taken back as set when "PWM" is checked.
        {"SimulationModes", One(BitPairs({&Sim1PwmdxfCheckBox, &Sim2PwmdxfCheckBox, &Sim3PwmdxfCheckBox},
                                         {&Sim1OnOffdxfCheckBox, &Sim2OnOffdxfCheckBox, &Sim3OnOffdxfCheckBox},
                                         PairBit::SetBoxChecked))},

        // "Timers": the week in memory (the selected day is shown), the correction, the
        // fan speeds and the auxiliary outputs.
        {"ScheduleTimes", {[this](const std::int16_t* v) { FSchedule->ApplyScheduleTimes(v); },
                           [this](std::int16_t* v) { FSchedule->CollectScheduleTimes(v); }, ScheduleTimeCount}},
        {"ScheduleLevels", {[this](const std::int16_t* v) { FSchedule->ApplyScheduleLevels(v); },
                            [this](std::int16_t* v) { FSchedule->CollectScheduleLevels(v); }, ScheduleLevelCount}},
        {"TCorValue", One({[](std::int16_t v) { ApplyTCorValue(&v); }, TakeNumber(TCorValueAdvEdit, FieldRange::Signed)})},
        {"TCorStart", One({[](std::int16_t v) { ApplyTCorStart(&v); }, TakeKept(FCorrectionStart)})},
        {"TCorStop", One({[](std::int16_t v) { ApplyTCorStop(&v); }, TakeKept(FCorrectionStop)})},
        {"FanSpeeds", Each([](platform::Edit& e) { return Hundredths(e); },
                           {&MinSpeedAdvEdit, &MidSpeedAdvEdit, &MaxSpeedAdvEdit})},
        {"ActiveControl", One(FromOne(ActiveControlAdvEdit, UpDown4))},
        {"AFHeater", One(FromOne(AFHeaterAdvEdit, UpDown5))},
        {"WaterPump", One(FromOne(WaterPumpAdvEdit, UpDown6))},
    };

    // Bindings are built for all 77 items, including the three correction items. The table without
    // correction never reaches items 70 to 72, because its rows map past them.
    FParameterItems = InTableOrder(Places, items);
}

} // namespace quorvel
