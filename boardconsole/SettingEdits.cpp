/*
 * Turns the operator's edits on the console's setting controls into register writes, and register
 * values back into those controls. SettingEdits stores each added row and binds its control's
 * event (exit or Enter, click, change) to a handler that derives a 16-bit word from the control's
 * state and passes it, with the row's register and write function, to the RegisterWriter given at
 * construction. WriteThrough builds such a writer over the console link. The free helpers convert
 * typed text under a NumberRule, build mask bits and design the controls, and the Show* factories
 * return functions that put a signed register value into a control.
 */
#include "boardconsole/SettingEdits.h"

#include "boardconsole/WeekSchedule.h"
#include "platform/core/Numbers.h"

#include <algorithm>

namespace boardconsole {

namespace {

// 1 -> 0, 10 -> 1, 100 -> 2 ...; a factor that is no power of ten has none.
std::optional<int> PowerOfTen(int factor)
{
    // Strips trailing zeros one factor of ten at a time: 100 gives power 2 and ends at factor 1;
    // 20 stops at factor 2 and gives none; 0 or a negative factor never enters the loop and also
    // gives none.
    int power = 0;
    for (; factor > 1 && factor % 10 == 0; factor /= 10)
        ++power;
    return factor == 1 ? std::optional<int>(power) : std::nullopt;
}

bool Within(double value, const NumberRule& rule)
{
    // Both bounds are inclusive.
    return value >= rule.Min && value <= rule.Max;
}

} // namespace

void BindExit(platform::Edit& edit, const std::function<void()>& handler)
{
    // Both ways of leaving the edit run the handler, so pressing Enter and then leaving the field
    // runs it, and writes, twice.
    edit.OnExit = handler;
    edit.OnKeyPress = [handler](char& Key) {
        if (Key == platform::keys::Enter)
            handler();
    };
}

// Gives no word when the value lies outside the rule; a conversion error is left to the caller
// (Accept catches EConvertError). The range is checked in different units for the two kinds of
// text.
std::optional<std::uint16_t> ConvertNumber(std::string_view text, const NumberRule& rule)
{
    if (rule.Text == NumberText::Whole) {
        // The product in full: a four-digit minute count times 60 must not wrap into range.
        const std::int64_t product = static_cast<std::int64_t>(platform::StrToInt(text)) * rule.Factor;
        // Whole text is checked after the factor: Factor 60, Max 1440 and text "25" give 1500,
        // which is refused even though 25 alone would fit.
        if (!Within(static_cast<double>(product), rule))
            return std::nullopt;
        return RegisterWord(product);
    }
    // Other text is checked as typed, before scaling: with Factor 10, "12.5" is compared with Min
    // and Max as 12.5 and only then sent scaled.
    const double number = platform::StrToFloat(text);
    if (!Within(number, rule))
        return std::nullopt;
    return RegisterWord(ScaledNumber(text, rule.Factor));
}

std::int64_t ScaledNumber(std::string_view text, int scale)
{
    platform::StrToFloat(text);   // the platform's message for text that is no number
    // A scale that is no power of ten, such as 60, has no power, so even a valid number is refused
    // with EConvertError; only whole text, which ConvertNumber multiplies, works with such
    // factors.
    const std::optional<int> power = PowerOfTen(scale);
    // The exact scaler reads plain notation only; a number in another form ("3E1")
    // is refused as text that cannot be sent exactly.
    const std::optional<std::int64_t> scaled = power ? platform::ScaleDecimal(text, *power) : std::nullopt;
    if (!scaled)
        throw platform::EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return *scaled;
}

RegisterWriter WriteThrough(ConsoleLink link)
{
    // The writer owns its copy of the link and asks it for the client on every call, so a write
    // while the link has no client is dropped; an empty value list sends nothing.
    return [link = std::move(link)](std::uint16_t first, std::span<const std::uint16_t> values, WriteFunction function) {
        TModbusClient* client = link.Client();
        if (!client || values.empty())
            return;
        FunctionsStr callbacks = link.Callbacks();
        // The link's good-reply handler is cleared for these writes, so a setting write's reply
        // does not reach it; the link's other callbacks stay.
        callbacks.OnGoodReply = nullptr;
        // A single value asked for as Single uses the single-register write; anything else,
        // including one value asked for as Multiple, uses the multiple-register write with the
        // count cut to 16 bits.
        if (function == WriteFunction::Single && values.size() == 1)
            client->WriteSingleRegister(link.SlaveAddress(), first, values[0], link.RequestTimeout(), &callbacks);
        else
            client->WriteMultipleRegisters(link.SlaveAddress(), first, static_cast<std::uint16_t>(values.size()),
                                           values.data(), link.RequestTimeout(), &callbacks);
    };
}

MaskBit WhenChecked(const platform::CheckBox& box, std::uint16_t value)
{
    // The box is held by reference and read when MaskValue runs, not when the bit is built, so the
    // box must outlive the mask row.
    return {[&box] { return box.Checked(); }, value};
}

MaskBit WhenUnchecked(const platform::CheckBox& box, std::uint16_t value)
{
    return {[&box] { return !box.Checked(); }, value};
}

MaskBit WhenSelected(const platform::ComboBox& list, int item, std::uint16_t value)
{
    return {[&list, item] { return list.ItemIndex() == item; }, value};
}

std::vector<MaskBit> TagBits(std::span<platform::CheckBox* const> boxes, bool whenChecked)
{
    std::vector<MaskBit> bits;
    for (const platform::CheckBox* box : boxes) {
        // Each box's Tag is the bit it stands for, cut to 16 bits; whenChecked picks whether a
        // checked or an unchecked box contributes it.
        const auto value = static_cast<std::uint16_t>(box->Tag());
        bits.push_back(whenChecked ? WhenChecked(*box, value) : WhenUnchecked(*box, value));
    }
    return bits;
}

std::uint16_t MaskValue(const MaskRow& row)
{
    // ORs the values of the bits whose condition holds at call time: bits 1 and 4 set and 2 clear
    // give 5; no bits give 0.
    std::uint16_t value = 0;
    for (const MaskBit& bit : row.Bits)
        if (bit.Set())
            value |= bit.Value;
    return value;
}

// ---------------------------------------------------------------------------------

SettingEdits::SettingEdits(platform::Application& app, RegisterWriter write) : FApp(app), FWrite(std::move(write)) {}

const NumberRow& SettingEdits::add(NumberRow row)
{
    const NumberRow& kept = FNumbers.emplace_back(std::move(row));
    // The handler refers to the row as stored in the container, not to the argument, so it stays
    // valid only while the stored row keeps its address; the same holds for every add below.
    BindExit(*kept.Edit, [this, &kept] { NumberExit(kept); });
    return kept;
}

const PositionRow& SettingEdits::add(PositionRow row)
{
    const PositionRow& kept = FPositions.emplace_back(std::move(row));
    // The allow flag is left untouched; the write uses the new position the control reports,
    // before it is shown.
    kept.UpDown->OnChangingEx = [this, &kept](bool&, int NewValue, platform::UpDownDirection) {
        PositionChanging(kept, NewValue);
    };
    return kept;
}

const SwitchRow& SettingEdits::add(SwitchRow row)
{
    const SwitchRow& kept = FSwitches.emplace_back(std::move(row));
    kept.Box->OnClick = [this, &kept] { SwitchClick(kept); };
    return kept;
}

const ChoiceRow& SettingEdits::add(ChoiceRow row)
{
    const ChoiceRow& kept = FChoices.emplace_back(std::move(row));
    for (platform::CheckBox* box : kept.Boxes)
        box->OnClick = [this, &kept](platform::Control& Sender) { ChoiceClick(kept, Sender); };
    return kept;
}

const MaskRow& SettingEdits::add(MaskRow row)
{
    const MaskRow& kept = FMasks.emplace_back(std::move(row));
    // Only the ClickedBy boxes trigger a write, but the word comes from all of the row's Bits,
    // which may read other controls.
    for (platform::CheckBox* box : kept.ClickedBy)
        box->OnClick = [this, &kept] { MaskClick(kept); };
    return kept;
}

const ListRow& SettingEdits::add(ListRow row)
{
    const ListRow& kept = FLists.emplace_back(std::move(row));
    kept.List->OnChange = [this, &kept] { ListChange(kept); };
    return kept;
}

const TimeRow& SettingEdits::add(TimeRow row)
{
    const TimeRow& kept = FTimes.emplace_back(std::move(row));
    BindExit(*kept.Edit, [this, &kept] { TimeExit(kept); });
    return kept;
}

const ColumnButton& SettingEdits::add(ColumnButton row)
{
    const ColumnButton& kept = FColumnButtons.emplace_back(std::move(row));
    kept.Button->OnClick = [this, &kept] { ColumnButtonClick(kept); };
    return kept;
}

void SettingEdits::add(const ModeColumn& column)
{
    // Pairs A and M boxes up to the shorter of the two lists, row k on register First + k; the A
    // box gets 0, 1 and the M box 1, 0 as its two switch values, so the pair writes opposite words
    // for the same check state.
    for (std::size_t k = 0; k < column.A.size() && k < column.M.size(); ++k) {
        const auto reg = static_cast<std::uint16_t>(column.First + k);
        add(SwitchRow{column.AHandler, column.A[k], reg, 0, 1});
        add(SwitchRow{column.MHandler, column.M[k], reg, 1, 0});
    }
    // Both column buttons end with this block write built from the A boxes only: 0 for each
    // checked A box, 1 otherwise, from register First; the A list is copied into the lambda.
    auto writeColumn = [this, first = column.First, a = column.A] {
        std::vector<std::uint16_t> modes;
        for (const platform::CheckBox* box : a)
            modes.push_back(box->Checked() ? 0 : 1);
        Write(first, modes, WriteFunction::Multiple);
    };
    add(ColumnButton{column.AButtonHandler, column.AButton, column.A, ColumnAction::Check, writeColumn});
    add(ColumnButton{column.MButtonHandler, column.MButton, column.M, ColumnAction::Check, writeColumn});
}

std::optional<std::uint16_t> SettingEdits::Accept(const NumberRow& row)
{
    std::optional<std::uint16_t> word;
    // A conversion error returns none without Refuse, so focus is not moved; a value out of range
    // goes through Refuse. In both cases NumberExit writes nothing.
    try {
        word = ConvertNumber(row.Edit->Text(), row.Rule);
    } catch (const platform::EConvertError& error) {
        // The platform's own message; the focus stays where the operator moved it.
        FApp.ShowException(error);
        return std::nullopt;
    }
    if (!word)
        Refuse(*row.Edit);
    return word;
}

void SettingEdits::NumberExit(const NumberRow& row)
{
    if (const std::optional<std::uint16_t> word = Accept(row))
        Write(row.Register, *word, row.Function);
}

void SettingEdits::PositionChanging(const PositionRow& row, int newPosition)
{
    // The offset is added in 64 bits and the sum clamped to Lo .. Hi: position 3, Offset 1 and Hi
    // 3 give 3.
    const std::int64_t value = std::clamp<std::int64_t>(static_cast<std::int64_t>(newPosition) + row.Offset, row.Lo, row.Hi);
    Write(row.Register, RegisterWord(value), row.Function);
}

void SettingEdits::SwitchClick(const SwitchRow& row)
{
    Write(row.Register, row.Box->Checked() ? row.On : row.Off, row.Function);
}

void SettingEdits::ChoiceClick(const ChoiceRow& row, const platform::Control& clicked)
{
    Write(row.Register, RegisterWord(clicked.Tag()), row.Function);
}

void SettingEdits::MaskClick(const MaskRow& row)
{
    Write(row.Register, MaskValue(row), row.Function);
}

void SettingEdits::ListChange(const ListRow& row)
{
    const int index = row.List->ItemIndex();
    // No selection (-1) writes nothing.
    if (index < 0)
        return;
    // Without a value table the word is the index plus Offset (index 2, Offset 1 writes 3); with
    // one, the index picks the value, and an index past its end writes nothing.
    if (row.Values.empty())
        Write(row.Register, RegisterWord(index + row.Offset), row.Function);
    else if (static_cast<std::size_t>(index) < row.Values.size())
        Write(row.Register, row.Values[static_cast<std::size_t>(index)], row.Function);
}

void SettingEdits::TimeExit(const TimeRow& row)
{
    int minutes = 0;
    try {
        // A time that CheckTimeOfDay rejects is shown, focus returns to the edit and Keep holds
        // its earlier minutes; only a valid time updates Keep, before the write.
        minutes = CheckTimeOfDay(row.Edit->Text());
    } catch (const std::exception& error) {
        FApp.ShowException(error);
        row.Edit->SetFocus();
        return;
    }
    *row.Keep = static_cast<std::int16_t>(minutes);
    Write(row.Register, RegisterWord(minutes), row.Function);
}

void SettingEdits::ColumnButtonClick(const ColumnButton& row)
{
    for (platform::CheckBox* box : row.Boxes)
        box->setChecked(row.Action == ColumnAction::Check || !box->Checked());
    if (row.Then)
        row.Then();
}

void SettingEdits::Refuse(platform::Control& field)
{
    // Used for out-of-range values only; conversion errors show the platform's own message
    // instead.
    FApp.MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    field.SetFocus();
}

void SettingEdits::Write(std::uint16_t first, std::span<const std::uint16_t> values, WriteFunction function)
{
    // With no writer given at construction, edits change only the controls.
    if (FWrite)
        FWrite(first, values, function);
}

void SettingEdits::Write(std::uint16_t reg, std::uint16_t value, WriteFunction function)
{
    // The span covers the parameter itself, so it is valid only during this call; the writer must
    // not keep it.
    Write(reg, std::span<const std::uint16_t>(&value, 1), function);
}

void SetTags(std::initializer_list<platform::Control*> controls, int first)
{
    // Consecutive tags from first: three controls and first 5 get 5, 6 and 7.
    for (platform::Control* control : controls)
        control->setTag(first++);
}

void DesignDecimalEdits(std::initializer_list<platform::Edit*> edits, int maxLength, int decimals)
{
    // The start text has one zero after the platform's separator whatever decimals is: decimals 2
    // with a point gives "0.0".
    const std::string zero = decimals > 0 ? std::string("0") + platform::decimalSeparator() + "0" : "0";
    for (platform::Edit* e : edits) {
        e->setType(platform::EditType::Float);
        e->setMaxLength(maxLength);
        e->setPrecision(decimals);
        e->setText(zero);
        e->setAlignment(platform::Alignment::Right);
    }
}

void DesignWholeEdits(std::initializer_list<platform::Edit*> edits, int maxLength)
{
    for (platform::Edit* e : edits) {
        e->setSigned(false);
        e->setMaxLength(maxLength);
        e->setText("0");
        e->setAlignment(platform::Alignment::Right);
    }
}

void DesignUpDown(platform::UpDown& upDown, int min, int max)
{
    upDown.setMin(min);
    upDown.setMax(max);
    // Starts at min; the read-only edit means the value changes only through the arrows, where a
    // PositionRow's handler writes.
    upDown.setPosition(min);
    if (platform::Edit* edit = upDown.Associate()) {
        edit->setReadOnly(true);
        edit->setAlignment(platform::Alignment::Right);
        edit->setWidth(32);
    }
}

void DesignTimeOfDay(platform::MaskEdit& edit, const std::string& text, std::int16_t& keep)
{
    edit.setText(text);
    edit.setWidth(48);
    // Keep starts at the minutes of the starting text, matching the edit before the first change;
    // a text CheckTimeOfDay rejects throws from here.
    keep = static_cast<std::int16_t>(CheckTimeOfDay(text));
}

bool ApplyStageRule(platform::CheckBox& stage1, platform::CheckBox& stage2, platform::CheckBox& stage3, int clicked)
{
    // Keeps the stages cumulative (1, 1+2 or 1+2+3): stage 1 cannot be unchecked, unchecking stage
    // 2 clears stage 3, checking stage 3 checks stage 2. Returns true only for clicks on stage 2
    // or 3.
    switch (clicked) {
    case 0:
        if (!stage1.Checked())
            stage1.setChecked(true);
        return false;
    case 1:
        if (!stage2.Checked() && stage3.Checked())
            stage3.setChecked(false);
        return true;
    case 2:
        if (stage3.Checked() && !stage2.Checked())
            stage2.setChecked(true);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------

std::string ScaledValueText(std::int16_t value, int scale)
{
    // A division rounds once, to the double nearest the exact quotient.
    return platform::FloatToStr(static_cast<double>(value) / scale, 15);
}

ShowValue ShowScaled(platform::Edit& edit, int scale)
{
    // 125 with scale 10 shows 12.5; the value is signed, so -125 shows -12.5.
    return [&edit, scale](std::int16_t v) { edit.setText(ScaledValueText(v, scale)); };
}

ShowValue ShowNumber(platform::Edit& edit, int offset)
{
    return [&edit, offset](std::int16_t v) { edit.setText(platform::IntToStr(v + offset)); };
}

ShowValue ShowQuotient(platform::Edit& edit, int divisor)
{
    // Integer division truncates toward zero: -7 with divisor 2 shows -3.
    return [&edit, divisor](std::int16_t v) { edit.setText(platform::IntToStr(v / divisor)); };
}

ShowValue ShowUnsigned(platform::Edit& edit, int divisor)
{
    // The word is read unsigned first: -1 shows 65535 divided by the divisor.
    return [&edit, divisor](std::int16_t v) { edit.setText(platform::IntToStr(static_cast<std::uint16_t>(v) / divisor)); };
}

ShowValue ShowScaledUnsigned(platform::Edit& edit, int scale)
{
    return [&edit, scale](std::int16_t v) {
        // Same unsigned reading, then scaled: -1 with scale 10 shows 6553.5.
        edit.setText(platform::FloatToStr(static_cast<double>(static_cast<std::uint16_t>(v)) / scale, 15));
    };
}

ShowValue ShowChecked(platform::CheckBox& box, std::uint16_t bits)
{
    // Checked when any of the bits is set in the value.
    return [&box, bits](std::int16_t v) { box.setChecked((static_cast<std::uint16_t>(v) & bits) != 0); };
}

ShowValue ShowPair(platform::CheckBox& whenSet, platform::CheckBox& whenClear, std::uint16_t bits)
{
    return [&whenSet, &whenClear, bits](std::int16_t v) {
        // Only ever checks one of the two boxes; neither is unchecked here.
        if ((static_cast<std::uint16_t>(v) & bits) != 0)
            whenSet.setChecked(true);
        else
            whenClear.setChecked(true);
    };
}

ShowValue ShowChoice(std::vector<std::pair<int, platform::CheckBox*>> boxes, platform::CheckBox* otherwise)
{
    return [boxes = std::move(boxes), otherwise](std::int16_t v) {
        // The first pair whose value equals v is checked; with no match, otherwise is checked when
        // given, else nothing changes.
        for (const auto& [value, box] : boxes)
            if (value == v) {
                box->setChecked(true);
                return;
            }
        if (otherwise)
            otherwise->setChecked(true);
    };
}

ShowValue ShowItemOf(platform::ComboBox& list, std::vector<int> values)
{
    return [&list, values = std::move(values)](std::int16_t v) {
        const auto it = std::find(values.begin(), values.end(), v);
        // A value not in the table leaves the current selection.
        if (it != values.end())
            list.setItemIndex(static_cast<int>(it - values.begin()));
    };
}

ShowValue ShowItem(platform::ComboBox& list, std::uint16_t bits)
{
    // The masked bits are the index, with no range check: 0x13 with bits 0x03 selects item 3.
    return [&list, bits](std::int16_t v) { list.setItemIndex(static_cast<std::uint16_t>(v) & bits); };
}

ShowValue ShowItemAt(platform::ComboBox& list, int offset)
{
    return [&list, offset](std::int16_t v) {
        const int index = v + offset;
        // An index out of range, negative included, clears the selection: v 5, offset -1 and a
        // 3-item list give -1.
        list.setItemIndex(index >= 0 && index < static_cast<int>(list.Items().size()) ? index : -1);
    };
}

ShowValue ShowStages(platform::CheckBox& stage1, platform::CheckBox& stage2, platform::CheckBox& stage3)
{
    return [&stage1, &stage2, &stage3](std::int16_t v) {
        // Stage 1 is always checked; values 1 .. 3 set stages 2 and 3 (2 checks stage 2 only),
        // other values leave them as they were.
        stage1.setChecked(true);
        if (v >= 1 && v <= 3) {
            stage2.setChecked(v >= 2);
            stage3.setChecked(v == 3);
        }
    };
}

} // namespace boardconsole
