/*
 * Builds the show-and-take closures that tie one register to edits, boxes or lists, and joins them
 * into item bindings. Controls are held by reference and read at each call, so they must outlive
 * the closures. Number fields convert the text, range-check the whole value in FittingWord, and
 * only then cut it to a 16-bit word.
 */
#include "boardconsole/ParameterFields.h"

#include "boardconsole/WeekSchedule.h"
#include "platform/core/Numbers.h"

#include <limits>
#include <memory>

namespace boardconsole {

namespace {

// RegisterWord's 16-bit pattern is read as signed, so 60000 comes back as -5536.
std::int16_t LowBits(std::int64_t value)
{
    return static_cast<std::int16_t>(RegisterWord(value));
}

// A value taken from a field for a parameter set must fit its register as the field
// shows it, read signed or unsigned: cut to 16 bits it would be another value than the
// page shows (1094 minutes would be saved as 104 s), and a later Load would write that
// to a board.
std::int16_t FittingWord(std::int64_t value, const std::string& text, FieldRange range)
{
    // The check is on the whole value before cutting: 40000 passes in an unsigned field and is
    // stored as -25536, but throws in a signed one.
    const bool fits = range == FieldRange::Signed ? value >= -32768 && value <= 32767 : value >= 0 && value <= 65535;
    if (!fits)
        throw platform::EConvertError("'" + text + "' does not fit its register");
    return LowBits(value);
}

std::int64_t SumOf(const std::vector<MaskBit>& bits)
{
    std::int64_t sum = 0;
    for (const MaskBit& bit : bits)
        if (bit.Set())
            sum += bit.Value;
    return sum;
}

} // namespace

TakeValue TakeScaled(const platform::Edit& edit, int scale, FieldRange range)
{
    // No field bounds: a parameter set keeps what the page shows, as long as its
    // register can hold it. The conversion is the edit rows' own, so a set and a typed
    // entry turn one text into one register value.
    return [&edit, scale, range](std::int16_t) {
        // The text is read anew at each call and the current value is ignored, so a text that is
        // not a number throws rather than keeping the register.
        return FittingWord(ScaledNumber(edit.Text(), scale), edit.Text(), range);
    };
}

TakeValue TakeNumber(const platform::Edit& edit, FieldRange range, int offset, int multiplier)
{
    return [&edit, range, offset, multiplier](std::int16_t) {
        // The number is widened to 64 bits before the multiplier and offset are applied, so the
        // range check sees the true result: "6000" × 10 fits an unsigned field, while "6554" × 10
        // = 65540 throws.
        return FittingWord(static_cast<std::int64_t>(platform::StrToInt(edit.Text())) * multiplier + offset,
                           edit.Text(), range);
    };
}

TakeValue TakeSum(std::vector<MaskBit> bits)
{
    // Set() is asked anew at each call, so the sum follows the boxes as they stand when taken
    // back.
    return [bits = std::move(bits)](std::int16_t) { return LowBits(SumOf(bits)); };
}

TakeValue TakeItemValue(const platform::ComboBox& list, std::vector<std::uint16_t> values)
{
    return [&list, values = std::move(values)](std::int16_t current) {
        const int index = list.ItemIndex();
        // Both a missing selection (-1) and an index past the list of values keep the current
        // register value.
        if (index < 0 || static_cast<std::size_t>(index) >= values.size())
            return current;
        return static_cast<std::int16_t>(values[static_cast<std::size_t>(index)]);
    };
}

TakeValue TakeItemIndex(const platform::ComboBox& list, std::vector<MaskBit> flags)
{
    return [&list, flags = std::move(flags)](std::int16_t current) {
        const int index = list.ItemIndex();
        // Only a missing selection keeps the current value. Any other index is taken as it is and
        // the flags that hold are added: index 2 with a flag of 16 set gives 18.
        if (index < 0)
            return current;
        return LowBits(index + SumOf(flags));
    };
}

TakeValue TakeKept(const std::int16_t& field)
{
    return [&field](std::int16_t) { return field; };
}

ShowValue ShowPosition(platform::Edit& edit, platform::UpDown& upDown, int offset)
{
    // The text first, then the position: the up-down decides what its edit shows.
    return [&edit, &upDown, offset](std::int16_t v) {
        edit.setText(platform::IntToStr(v + offset));
        upDown.setPosition(v + offset);
    };
}

ShowValue ShowAll(std::vector<ShowValue> shows)
{
    return [shows = std::move(shows)](std::int16_t v) {
        for (const ShowValue& show : shows)
            show(v);
    };
}

ItemBinding RegisterFields(std::vector<RegisterField> fields)
{
    const auto registers = static_cast<std::int32_t>(fields.size());
    // The fields move into one shared list that all three closures hold, so copies of the binding
    // keep the list alive and share it.
    auto shared = std::make_shared<const std::vector<RegisterField>>(std::move(fields));
    // Apply reads one value per field, so the array must hold at least Registers entries.
    // CollectAt uses at(), so a k past the fields throws std::out_of_range.
    return {[shared](const std::int16_t* values) {
                for (std::size_t k = 0; k < shared->size(); ++k)
                    (*shared)[k].Show(values[k]);
            },
            [shared](std::int16_t* values) {
                // Each field is given its own register's old value as current and overwrites that
                // value in place.
                for (std::size_t k = 0; k < shared->size(); ++k)
                    values[k] = (*shared)[k].Take(values[k]);
            },
            registers,
            [shared](std::size_t k, std::int16_t current) { return shared->at(k).Take(current); }};
}

ItemBinding One(RegisterField field)
{
    return RegisterFields({std::move(field)});
}

// ---------------------------------------------------------------------------------

RegisterField Hundredths(platform::Edit& edit)
{
    return {ShowScaled(edit, 100), TakeScaled(edit, 100, FieldRange::Signed)};
}
RegisterField Tenths(platform::Edit& edit) { return {ShowScaled(edit, 10), TakeScaled(edit, 10, FieldRange::Signed)}; }
RegisterField UnsignedHundredths(platform::Edit& edit)
{
    return {ShowScaledUnsigned(edit, 100), TakeScaled(edit, 100, FieldRange::Unsigned)};
}
RegisterField Integer(platform::Edit& edit) { return {ShowNumber(edit), TakeNumber(edit, FieldRange::Signed)}; }
RegisterField Integer(platform::Edit& edit, platform::UpDown& upDown)
{
    return {ShowPosition(edit, upDown), TakeNumber(edit, FieldRange::Signed)};
}
RegisterField UnsignedInteger(platform::Edit& edit) { return {ShowUnsigned(edit), TakeNumber(edit, FieldRange::Unsigned)}; }
// The register is shown signed (plus one), so the stored value is a signed one.
RegisterField FromOne(platform::Edit& edit, platform::UpDown& upDown)
{
    // The value is shown as register + 1 and taken back as the text - 1, within the signed range:
    // "1" is stored as 0.
    return {ShowPosition(edit, upDown, 1), TakeNumber(edit, FieldRange::Signed, -1)};
}
RegisterField SecondsFromTenths(platform::Edit& edit)
{
    // The seconds are taken back × 10 within 0 .. 65535, so "6553" is the largest text accepted.
    return {ShowUnsigned(edit, 10), TakeNumber(edit, FieldRange::Unsigned, 0, 10)};
}
RegisterField Box(platform::CheckBox& box) { return {ShowChecked(box), TakeSum({WhenChecked(box, 1)})}; }

RegisterField Pair(platform::CheckBox& first, platform::CheckBox& second)
{
    // Only the first box counts when taken back: 1 when it is checked, else 0, whatever the second
    // box shows.
    return {ShowPair(first, second), TakeSum({WhenChecked(first, 1)})};
}

RegisterField Choice(std::vector<std::pair<int, platform::CheckBox*>> boxes)
{
    std::vector<MaskBit> values;
    for (const auto& [value, box] : boxes)
        values.push_back(WhenChecked(*box, static_cast<std::uint16_t>(value)));
    return {ShowChoice(std::move(boxes)), TakeSum(std::move(values))};
}

RegisterField Bits(std::initializer_list<platform::CheckBox*> boxes, int firstBit)
{
    std::vector<ShowValue> shows;
    std::vector<MaskBit> bits;
    // Box k gets the mask 1 << (firstBit + k): with firstBit 2, three boxes get 4, 8 and 16, and
    // checking the first and third takes back 20.
    auto bit = static_cast<std::uint16_t>(1u << firstBit);
    for (platform::CheckBox* box : boxes) {
        shows.push_back(ShowChecked(*box, bit));
        bits.push_back(WhenChecked(*box, bit));
        bit = static_cast<std::uint16_t>(bit << 1);
    }
    return {ShowAll(std::move(shows)), TakeSum(std::move(bits))};
}

RegisterField BitPairs(std::initializer_list<platform::CheckBox*> whenSet,
                       std::initializer_list<platform::CheckBox*> whenClear, PairBit takenAs)
{
    std::vector<ShowValue> shows;
    std::vector<MaskBit> bits;
    std::uint16_t bit = 1;
    // The pairs run in step over both lists and stop at the shorter one; pair k has the mask 1 <<
    // k.
    for (auto set = whenSet.begin(), clear = whenClear.begin(); set != whenSet.end() && clear != whenClear.end();
         ++set, ++clear) {
        shows.push_back(ShowPair(**set, **clear, bit));
        bits.push_back(takenAs == PairBit::SetBoxChecked ? WhenChecked(**set, bit) : WhenUnchecked(**clear, bit));
        bit = static_cast<std::uint16_t>(bit << 1);
    }
    return {ShowAll(std::move(shows)), TakeSum(std::move(bits))};
}

RegisterField ItemAt(platform::ComboBox& list, int offset)
{
    return {ShowItemAt(list, offset), [&list, offset](std::int16_t) {
                // Any selected index is taken as index - offset: with offset 1, item 3 comes back
                // as 2, and no selection as -2.
                return LowBits(static_cast<std::int64_t>(list.ItemIndex()) - offset);
            }};
}

RegisterField ItemOf(platform::ComboBox& list, std::vector<int> values)
{
    std::vector<std::uint16_t> words;
    for (int v : values)
        words.push_back(RegisterWord(v));
    return {ShowItemOf(list, std::move(values)), TakeItemValue(list, std::move(words))};
}

RegisterField Minutes(platform::MaskEdit& edit, std::int16_t& field)
{
    return {[&edit, &field](std::int16_t v) {
                edit.setText(TimeFieldText(v));
                // Showing also stores the value in the window's field, which is the only place the
                // take side reads from.
                field = v;
            },
            TakeKept(field)};
}

} // namespace boardconsole
