#pragma once
// How the registers of one parameter item appear on a console's pages: the two halves
// of a binding row (ParameterFiles.h), written once for both consoles. Nothing here
// knows a register number; each console lists its items as fields.
//
// A field is one register: how it is shown (a ShowValue of SettingEdits.h, the same
// functions the tab decoders use, so a value looks alike whether a tab read it or a
// parameter set brought it) and how it is taken back (a TakeValue). Taking back gets
// the item's current value, so a control that shows nothing (a list without a
// selection) keeps it instead of inventing one.
//
//     boardconsole::ItemBinding speeds = boardconsole::RegisterFields({
//         {ShowScaled(MinSpeedAdvEdit, 100), TakeScaled(MinSpeedAdvEdit, 100)},
//         {ShowScaled(MaxSpeedAdvEdit, 100), TakeScaled(MaxSpeedAdvEdit, 100)}});
//
// Showing runs none of the controls' own handlers (setting a text, a box, a selection
// or a position from code never writes to a board). A text that is not a number makes
// taking it back throw platform::EConvertError with the platform's message.

#include "boardconsole/SettingEdits.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boardconsole {

// A register taken back from the controls, given the item's current value.
using TakeValue = std::function<std::int16_t(std::int16_t current)>;

// How a field's register is read when it is shown: as a signed number (-32768 ..
// 32767) or an unsigned one (0 .. 65535). A value taken back must lie in that range:
// cut to 16 bits it would be another value than the page shows ("400" in a signed
// hundredths field would be stored as -25536), and a later Load would write that to a
// board.
enum class FieldRange { Signed, Unsigned };

// The decimal text × scale (1, 10, 100 ...), computed from its digits and truncated
// toward zero, as a 16-bit pattern: "-20.47" at 100 gives -2047, "12,7" at 1 gives 12.
// A value outside the field's range throws platform::EConvertError ("'400' does not
// fit its register").
TakeValue TakeScaled(const platform::Edit& edit, int scale, FieldRange range);
// The whole number in the text × multiplier + offset, as a 16-bit pattern: the sensor
// shown as "1" is stored as 0 (offset -1); a time shown in minutes is stored in seconds
// (multiplier 60); 6000 tenths of a second are stored as 60000 (the pattern of -5536,
// an unsigned field). The stored value must lie in the field's range, or
// platform::EConvertError is thrown.
TakeValue TakeNumber(const platform::Edit& edit, FieldRange range, int offset = 0, int multiplier = 1);
// The sum of the values whose condition holds (the boxes of a mask, a pair, a choice
// of boxes, or a count of boxes when each adds 1).
TakeValue TakeSum(std::vector<MaskBit> bits);
// values[the selected item]; without a selection (or beyond the values) the current value.
TakeValue TakeItemValue(const platform::ComboBox& list, std::vector<std::uint16_t> values);
// The selected item's index plus the flags that hold; without a selection the current value.
TakeValue TakeItemIndex(const platform::ComboBox& list, std::vector<MaskBit> flags = {});
// The value kept in a field of the window (a time of day accepted by its edit).
TakeValue TakeKept(const std::int16_t& field);

// The value + offset in the edit and as the up-down's position (the up-down limits its
// position to its range and shows that in the edit).
ShowValue ShowPosition(platform::Edit& edit, platform::UpDown& upDown, int offset = 0);
// Every one of them, in order (several controls show bits of one register).
ShowValue ShowAll(std::vector<ShowValue> shows);

struct RegisterField {
    ShowValue Show;
    TakeValue Take;
};

// The two halves of a binding row over an item of Registers values.
struct ItemBinding {
    std::function<void(const std::int16_t* values)> Apply;
    std::function<void(std::int16_t* values)> Collect;
    std::int32_t Registers = 0;
    // Register k alone, taken from its own control (given its current value), so that
    // a field that writes one register of a longer item does not depend on the texts
    // of the item's other fields. Empty for items not made of one field per register.
    std::function<std::int16_t(std::size_t k, std::int16_t current)> CollectAt = {};
};
// An item of one register per field, in register order.
ItemBinding RegisterFields(std::vector<RegisterField> fields);
// An item of one register.
ItemBinding One(RegisterField field);
// An item of several registers, one field each, made by `field` from the k-th control
// of each list: Each([](Edit& e) { return Hundredths(e); }, {&Min, &Mid, &Max}).
template <class Field, class... Controls>
ItemBinding Each(Field field, std::initializer_list<Controls*>... controls)
{
    std::vector<RegisterField> fields;
    const std::size_t n = std::max({controls.size()...});
    for (std::size_t k = 0; k < n; ++k)
        fields.push_back(field(*(controls.begin()[k])...));
    return RegisterFields(std::move(fields));
}

// The item bindings given by item name, in the order of a console's table of item
// places (each with Name and Registers). A name the table lacks, a register count
// other than the place's, or a place left without a binding is a fault of the
// program and throws std::logic_error.
using NamedBinding = std::pair<const char*, ItemBinding>;
template <class Places>
std::vector<ItemBinding> InTableOrder(const Places& places, std::span<const NamedBinding> named)
{
    std::vector<ItemBinding> ordered(places.size());
    for (const auto& [name, binding] : named) {
        const auto place = std::find_if(places.begin(), places.end(),
                                        [name](const auto& p) { return std::string_view(p.Name) == name; });
        if (place == places.end() || place->Registers != binding.Registers)
            throw std::logic_error(std::string("parameter item ") + name + " does not match its place");
        ordered[static_cast<std::size_t>(place - places.begin())] = binding;
    }
    for (std::size_t i = 0; i < places.size(); ++i)
        if (!ordered[i].Apply)
            throw std::logic_error(std::string("parameter item ") + places[i].Name + " has no binding");
    return ordered;
}

// The plain functions of binding row `Row` (ParameterFiles.h): they hand the item's
// values to the console's one main window `Window` (of class F, with
// ApplyParameterItem and CollectParameterItem), when it exists.
template <class F, F*& Window, std::size_t Row>
void ApplyRow(const std::int16_t* values)
{
    if (Window)
        Window->ApplyParameterItem(Row, values);
}
template <class F, F*& Window, std::size_t Row>
void CollectRow(std::int16_t* values)
{
    if (Window)
        Window->CollectParameterItem(Row, values);
}

// ---------------------------------------------------------------------------------
// The encodings of one register that the consoles' binding rows share.

// The signed value in hundredths (tenths): 2150 shows "21.5", -250 "-2.5"; the text
// taken back x 100 (x 10), truncated toward zero: "21.559" gives 2155.
RegisterField Hundredths(platform::Edit& edit);
RegisterField Tenths(platform::Edit& edit);
// Hundredths of the unsigned value: 65500 shows "655" and comes back as 65500.
RegisterField UnsignedHundredths(platform::Edit& edit);
// A whole number, signed; with an up-down, also its position.
RegisterField Integer(platform::Edit& edit);
RegisterField Integer(platform::Edit& edit, platform::UpDown& upDown);
// A whole number of 0 .. 65535.
RegisterField UnsignedInteger(platform::Edit& edit);
// Shown from 1 (the edit and the up-down's position), stored from 0.
RegisterField FromOne(platform::Edit& edit, platform::UpDown& upDown);
// Tenths of a second shown in whole seconds of the unsigned value (60000 shows 6000,
// 125 shows 12); the seconds taken back x 10.
RegisterField SecondsFromTenths(platform::Edit& edit);
// One box: checked for a value other than 0; taken back as 1 or 0.
RegisterField Box(platform::CheckBox& box);
// Two exclusive boxes: a value other than 0 checks the first, 0 the second; taken
// back as 1 when the first is checked, else 0.
RegisterField Pair(platform::CheckBox& first, platform::CheckBox& second);
// Exclusive boxes, each standing for a value: the box of the value is checked (a
// value without a box changes nothing); taken back as the sum of the values of the
// checked boxes.
RegisterField Choice(std::vector<std::pair<int, platform::CheckBox*>> boxes);
// Bit firstBit + k is box k, checked when set; taken back as the bits of the checked boxes.
RegisterField Bits(std::initializer_list<platform::CheckBox*> boxes, int firstBit = 0);
// Pairs of exclusive boxes, pair k for bit k: a set bit checks whenSet[k], a clear one
// whenClear[k]. A bit is taken back as set when whenSet[k] is checked, or (the other
// rule) when whenClear[k] is not; the two differ only for a pair with neither checked.
enum class PairBit { SetBoxChecked, ClearBoxUnchecked };
RegisterField BitPairs(std::initializer_list<platform::CheckBox*> whenSet,
                       std::initializer_list<platform::CheckBox*> whenClear, PairBit takenAs);
// The list's item value + offset (a value whose item does not exist leaves no item
// selected); taken back as the item index - offset, so -1 - offset without a selection.
RegisterField ItemAt(platform::ComboBox& list, int offset);
// The item that stands for the value (values[i] belongs to item i; another value leaves
// the selection); taken back as the selected item's value, or the current value
// without a selection.
RegisterField ItemOf(platform::ComboBox& list, std::vector<int> values);
// A time of day in minutes: the mask edit shows it as the time fields do (" 7:05"),
// and the window's field keeps it; it is taken back from the field, which the edit's
// own check also sets, never from the text.
RegisterField Minutes(platform::MaskEdit& edit, std::int16_t& field);

} // namespace boardconsole
