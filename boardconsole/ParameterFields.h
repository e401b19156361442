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

#include <cstdint>
#include <functional>
#include <vector>

namespace boardconsole {

// A register taken back from the controls, given the item's current value.
using TakeValue = std::function<std::int16_t(std::int16_t current)>;

// The decimal text × scale (1, 10, 100 ...), computed from its digits and truncated
// toward zero, low 16 bits: "-20.47" at 100 gives -2047, "12,7" at 1 gives 12.
TakeValue TakeScaled(const platform::Edit& edit, int scale);
// The whole number in the text × multiplier + offset, low 16 bits: the sensor shown as
// "1" is stored as 0 (offset -1); a time shown in minutes is stored in seconds
// (multiplier 60); 6000 tenths of a second are stored as 60000 (the pattern of -5536).
TakeValue TakeNumber(const platform::Edit& edit, int offset = 0, int multiplier = 1);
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
};
// An item of one register per field, in register order.
ItemBinding RegisterFields(std::vector<RegisterField> fields);

} // namespace boardconsole
