#pragma once
// How a console's setting pages show a register and write it back, written once for
// both consoles. Nothing here knows a register number: each console describes its
// pages as tables of rows and hands them to SettingEdits.
//
// Write side. A setting control writes its holding register as soon as the operator
// leaves the field (or presses Enter in it) or changes the control; there is no apply
// step. Each family of controls has a row type, and one generic handler per family
// walks the row:
//   NumberRow    edit: the typed text converted, range-checked, scaled -> one register
//   PositionRow  up-down: the position it is about to take, offset and clamped
//   SwitchRow    one check box: one value when checked, another when not
//   ChoiceRow    exclusive boxes of one group: the Tag of the box clicked
//   MaskRow      boxes (and other sources), one bit each: the sum, written whole
//   ListRow      drop-down list: a value looked up by the item index (or index + offset)
//   TimeRow      "HH:MM" mask edit: minutes since midnight, also kept in a field
//   ColumnButton a button that checks or inverts a column of boxes, then writes it
//   ModeColumn   automatic/manual pairs, a register each, with the column's A and M buttons
// A refused number gives the "Input range error!" box titled "Warning" and puts the
// focus back into the field; text that is no number gives the platform's conversion
// message in the application's error box. Nothing is written in either case.
//
// Every row names the handler the window binds, e.g. "SupplyAirAdvEditExit": that is
// the handler's name in the console's description, kept so that it can be found.
//
// Writes go out through a RegisterWriter; WriteThrough(link) makes the one every
// console uses: the window's callback record without its reply handler, so the reply
// to a write is never decoded while its time-out goes where a read's would.
//
// Read side. ShowValue functions put a register value into a control from code, so
// showing a value never runs the control's own handlers and never writes.

#include "boardconsole/ConsoleLink.h"
#include "platform/controls/Controls.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boardconsole {

// Modbus function of a write: 6 (one register) or 16 (a block).
enum class WriteFunction : std::uint8_t { Single = 6, Multiple = 16 };

using RegisterWriter =
    std::function<void(std::uint16_t first, std::span<const std::uint16_t> values, WriteFunction function)>;

// Writes to the link's unit: function 6 for one register unless function 16 is asked
// for, the link's time-out, its callbacks with the reply handler cleared. A request
// the client refuses (link closed, queue full) is dropped without a word.
RegisterWriter WriteThrough(ConsoleLink link);

// The low 16 bits of a value, so that a negative value goes out as its two's
// complement (-1 as 65535).
constexpr std::uint16_t RegisterWord(std::int64_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
}

// ---------------------------------------------------------------------------------
// Converting typed text

enum class NumberText {
    Decimal,   // a decimal number in the locale's notation; bounds apply to it as typed,
               // then it is multiplied by the scale exactly and truncated toward zero
    Whole,     // a whole number; it is multiplied by the factor in full and the bounds
               // apply to the product (the register's units), so nothing wraps into range
};

struct NumberRule {
    NumberText Text = NumberText::Decimal;
    double Min = 0;   // inclusive
    double Max = 0;   // inclusive
    int Factor = 1;   // Decimal: scale, a power of ten (1, 10, 100, 10000); Whole: multiplier
};

// A decimal number within min..max, sent as number x scale: Decimal(0, 30, 100).
constexpr NumberRule Decimal(double min, double max, int scale) { return {NumberText::Decimal, min, max, scale}; }
// A whole number; number x multiplier within min..max is sent: Whole(60, 1800, 60).
constexpr NumberRule Whole(double min, double max, int multiplier = 1)
{
    return {NumberText::Whole, min, max, multiplier};
}

// The register word for the typed text, or nullopt when the number lies outside the
// rule's bounds. Text that is no number throws platform::EConvertError with the
// platform's message. "0.7" at scale 100 gives 70, "-0.05" gives 0xFFFB: the digits
// are scaled as written, never through binary floating point.
std::optional<std::uint16_t> ConvertNumber(std::string_view text, const NumberRule& rule);
// The decimal text times scale (a power of ten), exactly and truncated toward zero, in
// full (not cut to 16 bits). Text that is no number, or that cannot be scaled exactly
// ("3E1"), throws platform::EConvertError with the platform's message.
std::int64_t ScaledNumber(std::string_view text, int scale);

// ---------------------------------------------------------------------------------
// Rows of the write side

struct NumberRow {
    const char* Handler;            // e.g. "SupplyAirAdvEditExit"
    platform::Edit* Edit;
    std::uint16_t Register;
    NumberRule Rule;
    WriteFunction Function = WriteFunction::Single;
};

// An up-down tied to a read-only edit that shows its position. The value sent is
// computed from the position the up-down is about to take (which can lie one step
// beyond its range when the operator steps against an end): position + Offset,
// clamped to Lo..Hi. The step is always allowed.
struct PositionRow {
    const char* Handler;
    platform::UpDown* UpDown;
    std::uint16_t Register;
    int Offset;                     // -1: the board counts from 0 where the window counts from 1
    int Lo, Hi;
    WriteFunction Function = WriteFunction::Single;
};

struct SwitchRow {
    const char* Handler;
    platform::CheckBox* Box;
    std::uint16_t Register;
    std::uint16_t On = 1;
    std::uint16_t Off = 0;
    WriteFunction Function = WriteFunction::Single;
};

// Exclusive boxes of one group; a click on any sends the Tag of the box clicked
// (clicking the box already chosen sends it again).
struct ChoiceRow {
    const char* Handler;
    std::vector<platform::CheckBox*> Boxes;
    std::uint16_t Register;
    WriteFunction Function = WriteFunction::Single;
};

// One bit of a mask register and what sets it.
struct MaskBit {
    std::function<bool()> Set;
    std::uint16_t Value;
};
MaskBit WhenChecked(const platform::CheckBox& box, std::uint16_t value);
MaskBit WhenUnchecked(const platform::CheckBox& box, std::uint16_t value);
MaskBit WhenSelected(const platform::ComboBox& list, int item, std::uint16_t value);
// A column of boxes whose Tags are their bit values (1, 2, 4 ...): a bit each, set
// when its box is checked (or, with whenChecked false, when it is not).
std::vector<MaskBit> TagBits(std::span<platform::CheckBox* const> boxes, bool whenChecked = true);

// A register made of bits; a click on any of ClickedBy sends the sum of the bits whose
// source holds, computed from the state of all of them.
struct MaskRow {
    const char* Handler;
    std::vector<platform::CheckBox*> ClickedBy;
    std::uint16_t Register;
    std::vector<MaskBit> Bits;
    WriteFunction Function = WriteFunction::Single;
};
std::uint16_t MaskValue(const MaskRow& row);

// A list whose item index chooses the value: Values[index], or index + Offset when
// Values is empty. An index without a value sends nothing.
struct ListRow {
    const char* Handler;
    platform::ComboBox* List;
    std::uint16_t Register;
    std::vector<std::uint16_t> Values;
    int Offset = 0;
    WriteFunction Function = WriteFunction::Single;
};

// A time of day: checked as the week schedule's fields are (CheckTimeOfDay), kept in
// *Keep (the window's own field), then written.
struct TimeRow {
    const char* Handler;
    platform::MaskEdit* Edit;
    std::uint16_t Register;
    std::int16_t* Keep;
    WriteFunction Function = WriteFunction::Single;
};

// A button over a column of boxes ("A", "M", "Inv"): it checks every box, or inverts
// each, from code (so no box writes on its own), then runs Then once: the column's
// write from the boxes' new state.
enum class ColumnAction { Check, Invert };
struct ColumnButton {
    const char* Handler;
    platform::Button* Button;
    std::vector<platform::CheckBox*> Boxes;
    ColumnAction Action;
    std::function<void()> Then;
};

// A column of automatic/manual pairs of boxes, one register per channel from First
// (0 automatic, 1 manual). The pairs are exclusive and a checked box stays checked, so
// a click on either box of a pair writes its channel's state. The A and M buttons
// check their boxes, then write the whole column in one block (function 16).
struct ModeColumn {
    const char* AHandler;          // the A boxes' click, e.g. "IAnalogAdxfCheckBoxClick"
    const char* MHandler;
    std::vector<platform::CheckBox*> A;
    std::vector<platform::CheckBox*> M;
    std::uint16_t First;
    const char* AButtonHandler;    // e.g. "IAnalogAButtonClick"
    platform::Button* AButton;
    const char* MButtonHandler;
    platform::Button* MButton;
};

// ---------------------------------------------------------------------------------
// The generic handlers

class SettingEdits {
public:
    SettingEdits(platform::Application& app, RegisterWriter write);
    SettingEdits(const SettingEdits&) = delete;
    SettingEdits& operator=(const SettingEdits&) = delete;

    // Keeps the row and binds its control's events to the family's handler: exit and
    // Enter for edits, OnChangingEx for up-downs, click for boxes, change for lists.
    // Returns the kept row (its address stays valid as long as this object lives).
    const NumberRow& add(NumberRow row);
    const PositionRow& add(PositionRow row);
    const SwitchRow& add(SwitchRow row);
    const ChoiceRow& add(ChoiceRow row);
    const MaskRow& add(MaskRow row);
    const ListRow& add(ListRow row);
    const TimeRow& add(TimeRow row);
    const ColumnButton& add(ColumnButton row);
    void add(const ModeColumn& column);
    template <class Row>
    void add(std::initializer_list<Row> rows)
    {
        for (const Row& row : rows)
            add(row);
    }

    // Converts and checks the edit's text: the word to send, or nullopt when it was
    // refused (out of range: the "Input range error!" box and the focus back; no
    // number: the conversion message). For handlers that send something else once
    // the number is accepted.
    std::optional<std::uint16_t> Accept(const NumberRow& row);

    void NumberExit(const NumberRow& row);
    void PositionChanging(const PositionRow& row, int newPosition);
    void SwitchClick(const SwitchRow& row);
    void ChoiceClick(const ChoiceRow& row, const platform::Control& clicked);
    void MaskClick(const MaskRow& row);
    void ListChange(const ListRow& row);
    void TimeExit(const TimeRow& row);
    void ColumnButtonClick(const ColumnButton& row);

    // The refusal of an entry: message box, then the focus back into the field.
    void Refuse(platform::Control& field);
    void Write(std::uint16_t first, std::span<const std::uint16_t> values,
               WriteFunction function = WriteFunction::Single);
    void Write(std::uint16_t reg, std::uint16_t value, WriteFunction function = WriteFunction::Single);

private:
    platform::Application& FApp;
    RegisterWriter FWrite;
    std::deque<NumberRow> FNumbers;
    std::deque<PositionRow> FPositions;
    std::deque<SwitchRow> FSwitches;
    std::deque<ChoiceRow> FChoices;
    std::deque<MaskRow> FMasks;
    std::deque<ListRow> FLists;
    std::deque<TimeRow> FTimes;
    std::deque<ColumnButton> FColumnButtons;
};

// Binds a validated edit's handler to leaving the field and to Enter in it (the
// key-press handler that runs the exit handler on Enter).
void BindExit(platform::Edit& edit, const std::function<void()>& handler);

// Gives the controls the Tags first, first + 1, ... in the order listed (the shared
// handlers of a console tell their controls apart by Tag).
void SetTags(std::initializer_list<platform::Control*> controls, int first = 0);

// Design settings of the setting pages' fields. Decimal edits: right-aligned, the
// given decimals, design text "0,0" in the locale's notation ("0" without decimals);
// whole-number edits: right-aligned, unsigned, design text "0"; neither gets a width,
// so the view makes the field as wide as its longest value. An up-down gets its range
// and its first position, and its edit only shows the position.
void DesignDecimalEdits(std::initializer_list<platform::Edit*> edits, int maxLength, int decimals = 1);
void DesignWholeEdits(std::initializer_list<platform::Edit*> edits, int maxLength);
void DesignUpDown(platform::UpDown& upDown, int min, int max);
// A time-of-day edit with its design text ("08:00"), and the window's field that keeps
// its minutes: they agree from the start, so a parameter set collected before any read
// or entry holds the time the edit shows.
void DesignTimeOfDay(platform::MaskEdit& edit, const std::string& text, std::int16_t& keep);

// The heater stage boxes after the operator clicked box `clicked` (0 = stage I,
// 1 = II, 2 = III) and it toggled: stage I stays on, stage III is on only together
// with stage II. True when the stage setting is to be written (a click on II or III).
bool ApplyStageRule(platform::CheckBox& stage1, platform::CheckBox& stage2, platform::CheckBox& stage3, int clicked);

// ---------------------------------------------------------------------------------
// The read side: a register value shown in a control (signed 16-bit value given).

using ShowValue = std::function<void(std::int16_t)>;

// value / scale as the shortest decimal text (15 significant digits, the locale's
// separator): 455 at scale 100 shows "4.55".
std::string ScaledValueText(std::int16_t value, int scale);
ShowValue ShowScaled(platform::Edit& edit, int scale);
// value + offset as a signed whole number (offset 1: the window counts from 1).
ShowValue ShowNumber(platform::Edit& edit, int offset = 0);
// value / divisor, truncated toward zero (seconds shown as minutes).
ShowValue ShowQuotient(platform::Edit& edit, int divisor);
// The value read as unsigned 16-bit, / divisor.
ShowValue ShowUnsigned(platform::Edit& edit, int divisor = 1);
// The value read as unsigned 16-bit, / scale, as ScaledValueText writes it: 65500 at
// scale 100 shows "655".
ShowValue ShowScaledUnsigned(platform::Edit& edit, int scale);
// Checked when value AND bits is not 0 (one bit, or the whole value).
ShowValue ShowChecked(platform::CheckBox& box, std::uint16_t bits = 0xFFFF);
// Of a pair of exclusive boxes: whenSet checked when value AND bits is not 0, else whenClear.
ShowValue ShowPair(platform::CheckBox& whenSet, platform::CheckBox& whenClear, std::uint16_t bits = 0xFFFF);
// The box listed for the value is checked; another value checks `otherwise`, or
// changes nothing when there is none.
ShowValue ShowChoice(std::vector<std::pair<int, platform::CheckBox*>> boxes, platform::CheckBox* otherwise = nullptr);
// The item whose value it is (values[i] belongs to item i); another value leaves the
// selection as it is.
ShowValue ShowItemOf(platform::ComboBox& list, std::vector<int> values);
// Item (value AND bits); an index beyond the list leaves no item selected.
ShowValue ShowItem(platform::ComboBox& list, std::uint16_t bits = 0xFFFF);
// Item value + offset (the signed value); an index outside the list leaves no item
// selected, never one past the list.
ShowValue ShowItemAt(platform::ComboBox& list, int offset);
// The heater stages: stage I always checked; 1, 2 or 3 stages in all check II and III
// accordingly; another value leaves II and III as they are.
ShowValue ShowStages(platform::CheckBox& stage1, platform::CheckBox& stage2, platform::CheckBox& stage3);

} // namespace boardconsole
