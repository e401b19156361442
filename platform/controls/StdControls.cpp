/*
 * Implements the standard controls' state and the operator actions that drive them. Property
 * setters store a value and call changed(); several return early when nothing differs. Operator
 * methods (click, selectItem, type, keyDown, scroll, step) first check canOperate(). Many then
 * take the focus through takeFocusForClick() and check again, because an exit handler may have
 * disabled the control, before they update state and raise events. Edit keeps a text with a
 * selection, and MaskEdit and IPEdit change how characters are inserted, deleted or filtered.
 * TabSheet and PageControl keep the page list in step through the sheet's constructor and
 * destructor.
 */
#include "platform/controls/StdControls.h"

#include "platform/controls/Form.h"
#include "platform/core/Numbers.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {
// Removes '&' accelerator marks; a doubled '&&' becomes one literal '&', and a lone trailing '&'
// is dropped. For example, "Save && &Exit" becomes "Save & Exit".
std::string stripAccelerators(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Tests ASCII '0'..'9' only, with no locale involved.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

// --- Label -----------------------------------------------------------------------
Label::Label(Container& parent, std::string caption) : Control(parent), FCaption(std::move(caption)) {}

// An equal caption returns early, so no changed() notification is raised for it.
void Label::setCaption(std::string caption) {
    if (FCaption == caption) return;
    FCaption = std::move(caption);
    changed();
}

void Label::setAlignment(Alignment alignment) {
    FAlignment = alignment;
    changed();
}

void Label::setWordWrap(bool wrap) {
    FWordWrap = wrap;
    changed();
}

void Label::setAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    changed();
}

// Gives the caption as displayed, with accelerator marks removed; FCaption keeps them.
std::string Label::displayCaption() const { return stripAccelerators(FCaption); }

void Label::click() {
    if (!canOperate()) return;
    OnClick(*this);
}

// --- Led -------------------------------------------------------------------------
Led::Led(Container& parent, Color onColor, Color offColor)
    : Control(parent), FOnColor(onColor), FOffColor(offColor) {}

void Led::setActive(bool active) {
    if (FActive == active) return;
    FActive = active;
    changed();
}

void Led::setOnColor(Color color) {
    FOnColor = color;
    changed();
}

void Led::setOffColor(Color color) {
    FOffColor = color;
    changed();
}

void Led::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

// --- Button ----------------------------------------------------------------------
Button::Button(Container& parent, std::string caption, Kind kind)
    : Control(parent, true), FCaption(std::move(caption)), FKind(kind) {}

void Button::setCaption(std::string caption) {
    if (FCaption == caption) return;
    FCaption = std::move(caption);
    changed();
}

bool Button::CanFocus() const { return Control::CanFocus(); }

// Only a Standard button takes the focus before it acts. A non-zero FModalResult is handed to the
// form first, which closes a modally running form, and OnClick still runs afterwards.
void Button::click() {
    if (!canOperate()) return;
    if (FKind == Kind::Standard && !takeFocusForClick()) return;
    if (!canOperate()) return;   // the exit handler that ran may have disabled it
    if (FModalResult != mrNone) form().setModalResult(FModalResult);
    OnClick(*this);
}

// Enter and Space both act as a click and are consumed; every other key goes to the base handling.
void Button::keyDown(int key, unsigned shift) {
    if (key == keys::Enter || key == keys::Space) {
        click();
        return;
    }
    Control::keyDown(key, shift);
}

// --- PowerButton -----------------------------------------------------------------
PowerButton::PowerButton(Container& parent, std::string caption)
    : Control(parent), FCaption(std::move(caption)) {}

void PowerButton::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

void PowerButton::setActive(bool active) {
    if (FActive == active) return;
    FActive = active;
    changed();
}

// Flips FActive before OnClick, so the handler reads the new state; setActive from code raises no
// OnClick.
void PowerButton::click() {
    if (!canOperate()) return;
    FActive = !FActive;
    changed();
    OnClick(*this);
}

// --- CheckBox --------------------------------------------------------------------
CheckBox::CheckBox(Container& parent, std::string caption)
    : Control(parent, true), FCaption(std::move(caption)) {}

void CheckBox::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

// Checking a box with a non-zero group index unchecks every other checked CheckBox among the
// parent's direct children that has the same index, which gives radio-like groups; group 0 means
// independent. Boxes of one index placed in different containers do not affect each other.
// Unchecking touches only this box.
void CheckBox::applyChecked(bool checked) {
    if (checked && FGroupIndex != 0 && Parent() != nullptr) {
        for (Control* c : Parent()->children()) {
            auto* box = dynamic_cast<CheckBox*>(c);
            if (box && box != this && box->FGroupIndex == FGroupIndex && box->FChecked) {
                box->FChecked = false;
                box->changed();
            }
        }
    }
    if (FChecked != checked) {
        FChecked = checked;
        changed();
    }
}

void CheckBox::setChecked(bool checked) { applyChecked(checked); }

// Re-applying a check after the index changes unchecks any sibling already checked in the new
// group, leaving this box as that group's checked one.
void CheckBox::setGroupIndex(int index) {
    FGroupIndex = index;
    if (FChecked) applyChecked(true);
}

void CheckBox::click() {
    if (!canOperate()) return;
    if (!takeFocusForClick() || !canOperate()) return;
    // With FAllowAllUp, clicking a checked grouped box unchecks it, so the group can end with none
    // checked.
    if (FChecked && FGroupIndex != 0 && !FAllowAllUp) {
        // A checked box of an exclusive group stays checked; the click still counts.
    } else {
        applyChecked(!FChecked);
    }
    OnClick(*this);
}

// Only Space clicks a check box; Enter goes to the base handling.
void CheckBox::keyDown(int key, unsigned shift) {
    if (key == keys::Space) {
        click();
        return;
    }
    Control::keyDown(key, shift);
}

// --- RadioGroup ------------------------------------------------------------------
RadioGroup::RadioGroup(Container& parent, std::string caption)
    : Control(parent, true), FCaption(std::move(caption)) {}

void RadioGroup::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

// A selection past the new list's end becomes -1 (none). A smaller index is kept and may now name
// a different item; for example, index 3 with a new list of 3 items gives -1.
void RadioGroup::setItems(std::vector<std::string> items) {
    FItems = std::move(items);
    if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
    changed();
}

// Any index outside the list, negative or too large, means no selection (-1); setting from code
// raises no OnClick.
void RadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) index = -1;
    if (FItemIndex == index) return;
    FItemIndex = index;
    changed();
}

// Columns never go below 1; zero or a negative value gives 1.
void RadioGroup::setColumns(int columns) {
    FColumns = std::max(1, columns);
    changed();
}

// An out-of-range index is ignored rather than clearing the selection, and it is rejected before
// the focus moves. Clicking the item already selected changes nothing and raises no OnClick.
void RadioGroup::selectItem(int index) {
    if (!canOperate() || index < 0 || index >= static_cast<int>(FItems.size())) return;
    if (!takeFocusForClick() || !canOperate()) return;
    if (FItemIndex == index) return;
    FItemIndex = index;
    changed();
    OnClick(*this);
}

// --- ComboBox --------------------------------------------------------------------
ComboBox::ComboBox(Container& parent, std::vector<std::string> items)
    : Control(parent, true), FItems(std::move(items)) {}

void ComboBox::setItems(std::vector<std::string> items) {
    FItems = std::move(items);
    if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
    changed();
}

void ComboBox::addItem(std::string item) {
    FItems.push_back(std::move(item));
    changed();
}

// Clearing the list also clears the selection, so FItemIndex never points past the items.
void ComboBox::clearItems() {
    FItems.clear();
    FItemIndex = -1;
    changed();
}

void ComboBox::setItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) index = -1;
    if (FItemIndex == index) return;
    FItemIndex = index;
    changed();
}

// Returns empty with no selection. setItems, clearItems, setItemIndex and selectItem keep
// FItemIndex inside the list, so the indexing here stays in range.
std::string ComboBox::Text() const {
    return FItemIndex >= 0 ? FItems[static_cast<std::size_t>(FItemIndex)] : std::string{};
}

void ComboBox::setLabelCaption(std::string caption) {
    FLabelCaption = std::move(caption);
    changed();
}

void ComboBox::selectItem(int index) {
    if (!canOperate() || index < 0 || index >= static_cast<int>(FItems.size())) return;
    if (!takeFocusForClick() || !canOperate()) return;
    if (FItemIndex == index) return;
    FItemIndex = index;
    changed();
    OnChange(*this);
}

// Up and Down step through selectItem, so they take the focus and raise OnChange. Down with no
// selection (-1) picks item 0. Up with no selection, or either key at the end of the list, is
// consumed and changes nothing.
void ComboBox::keyDown(int key, unsigned shift) {
    if (key == keys::Down) {
        if (FItemIndex + 1 < static_cast<int>(FItems.size())) selectItem(FItemIndex + 1);
        return;
    }
    if (key == keys::Up) {
        if (FItemIndex > 0) selectItem(FItemIndex - 1);
        return;
    }
    Control::keyDown(key, shift);
}

// --- Edit ------------------------------------------------------------------------
Edit::Edit(Container& parent, std::string labelCaption, EditType type)
    : Control(parent, true), FType(type), FLabelCaption(std::move(labelCaption)) {}

// Keeps the selection inside the new text. For example, start 5 and length 3 on a new 4-character
// text become start 4 and length 0. A focused edit instead selects the whole new text. Only
// changed() is raised, never OnChange.
void Edit::setText(std::string text) {
    FText = std::move(text);
    int n = static_cast<int>(FText.size());
    FSelStart = std::min(FSelStart, n);
    FSelLength = std::min(FSelLength, n - FSelStart);
    if (Focused()) {
        FSelStart = 0;
        FSelLength = n;
    }
    changed();
}

void Edit::setReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    changed();
}

void Edit::setAlignment(Alignment alignment) {
    FAlignment = alignment;
    changed();
}

void Edit::setLabelCaption(std::string caption) {
    FLabelCaption = std::move(caption);
    changed();
}

void Edit::setLabelMargin(int margin) {
    FLabelMargin = margin;
    changed();
}

void Edit::setPasswordMode(bool password) {
    FPassword = password;
    changed();
}

// Start is limited to 0..text length and length to what remains after start. For example, a
// 5-character text with setSelection(-2, 9) gives start 0 and length 5. It raises no changed(), so
// callers that need a repaint call it themselves.
void Edit::setSelection(int start, int length) {
    int n = static_cast<int>(FText.size());
    start = std::clamp(start, 0, n);
    length = std::clamp(length, 0, n - start);
    FSelStart = start;
    FSelLength = length;
}

void Edit::focusEntered() { selectAll(); }

// Runs after each operator edit: notifies the view, then raises OnChange, which code-side setText
// does not.
void Edit::operatorChanged() {
    changed();
    OnChange(*this);
}

// Judges the text as it would be after the keystroke. String takes codes 32 and up except 127. Hex
// takes digits and upper-case A-F. Numeric and Float take digits; a '-' only with FSigned and when
// it is the text's single '-' at position 0; and for Float, a decimal separator only when the
// result holds exactly one.
bool Edit::filterAllows(const std::string& newText, char c) const {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (FType) {
    case EditType::String:
        return u >= 32 && u != 127;
    case EditType::Hex:
        return isDigit(c) || (c >= 'A' && c <= 'F');
    case EditType::Numeric:
    case EditType::Float: {
        if (isDigit(c)) return true;
        if (c == '-') return FSigned && newText.find('-') == 0 && newText.find('-', 1) == std::string::npos;
        if (FType == EditType::Float && c == decimalSeparator())
            return std::count(newText.begin(), newText.end(), c) == 1;
        return false;
    }
    }
    return false;
}

// Normalises the character as insertChar does, then builds the candidate text with the selection
// replaced by it. For example, with FMaxLength 4 and text "1234" with nothing selected, the
// candidate has 5 characters and is refused; with one character selected it stays at 4 and goes on
// to the filter.
bool Edit::accepts(char c) const {
    if (FReadOnly) return false;
    if (FType == EditType::Float && (c == '.' || c == ',')) c = decimalSeparator();
    if (FType == EditType::Hex && c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    std::string next = FText;
    next.replace(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength), 1, c);
    if (FMaxLength > 0 && static_cast<int>(next.size()) > FMaxLength) return false;
    return filterAllows(next, c);
}

// The normalisation repeats here so the stored character is the one accepts tested. On success the
// selection is replaced and the caret sits just after the new character with nothing selected;
// raising OnChange is left to the caller.
bool Edit::insertChar(char c) {
    if (FReadOnly) return false;
    if (FType == EditType::Float && (c == '.' || c == ',')) c = decimalSeparator();
    if (FType == EditType::Hex && c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!accepts(c)) return false;
    FText.replace(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength), 1, c);
    FSelStart += 1;
    FSelLength = 0;
    return true;
}

// With a selection, removes it and leaves the caret at its start. Otherwise removes the character
// before the caret. At position 0 with nothing selected it returns false and changes nothing.
bool Edit::deleteBack() {
    if (FReadOnly) return false;
    if (FSelLength > 0) {
        FText.erase(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength));
        FSelLength = 0;
        return true;
    }
    if (FSelStart == 0) return false;
    FText.erase(static_cast<std::size_t>(FSelStart - 1), 1);
    --FSelStart;
    return true;
}

// A selection is removed as Backspace would remove it. Otherwise the character at the caret goes
// and the caret stays put. At the end of the text nothing happens.
bool Edit::deleteForward() {
    if (FReadOnly) return false;
    if (FSelLength > 0) return deleteBack();
    if (FSelStart >= static_cast<int>(FText.size())) return false;
    FText.erase(static_cast<std::size_t>(FSelStart), 1);
    return true;
}

// The edit first takes the focus and stops if that fails or the focus lands elsewhere. Each
// character then passes OnKeyPress, which may rewrite it or set it to 0 to drop it. Carriage
// return and 27 are dropped, '\b' deletes, and anything else is inserted; each real change raises
// OnChange. canOperate() is checked per character because a handler may disable the control
// midway.
void Edit::type(std::string_view text) {
    if (!canOperate()) return;
    if (!Focused()) {
        if (!takeFocusForClick() || !Focused()) return;
    }
    for (char ch : text) {
        if (!canOperate()) return;
        char key = ch;
        OnKeyPress(*this, key);
        if (key == 0 || key == '\r' || key == 27) continue;
        bool changedText = key == '\b' ? deleteBack() : insertChar(key);
        if (changedText) operatorChanged();
    }
}

void Edit::pressKey(int key, unsigned shift) { Control::pressKey(key, shift); }

// Enter, Escape and Backspace go through OnKeyPress as characters; Enter and Escape do nothing
// unless a handler rewrites them into another character, which is then inserted. Home, End, Left
// and Right clear the selection. With a selection, Left goes to its start and Right to its end
// instead of one step. Left at 0 is held at 0 by setSelection. Caret moves repaint but raise no
// OnChange.
void Edit::keyDown(int key, unsigned shift) {
    switch (key) {
    case keys::Enter:
    case keys::Escape:
    case keys::Backspace: {
        char c = static_cast<char>(key);
        OnKeyPress(*this, c);
        if (c == 0) return;
        if (c == '\b') {
            if (deleteBack()) operatorChanged();
        } else if (c != '\r' && c != 27) {
            if (insertChar(c)) operatorChanged();
        }
        return;
    }
    case keys::Delete:
        if (deleteForward()) operatorChanged();
        return;
    case keys::Home:
        setSelection(0, 0);
        changed();
        return;
    case keys::End:
        setSelection(static_cast<int>(FText.size()), 0);
        changed();
        return;
    case keys::Left:
        setSelection(FSelLength > 0 ? FSelStart : FSelStart - 1, 0);
        changed();
        return;
    case keys::Right:
        setSelection(FSelLength > 0 ? FSelStart + FSelLength : FSelStart + 1, 0);
        changed();
        return;
    default:
        Control::keyDown(key, shift);
    }
}

// --- MaskEdit --------------------------------------------------------------------
MaskEdit::MaskEdit(Container& parent, std::string labelCaption, std::string mask)
    : Edit(parent, std::move(labelCaption)), FMask(std::move(mask)) {
    parseMask();
    // Starts as the blank form of the mask: literals in place and fields filled with the blank
    // character.
    FText = emptyText();
}

// Re-parses the mask but keeps FText; a text whose length no longer matches the slots is refitted
// by focusEntered or by the next edit.
void MaskEdit::setEditMask(std::string mask) {
    FMask = std::move(mask);
    parseMask();
    changed();
}

// Builds one slot per displayed character. A trailing ";x;y" makes y the blank and is dropped; a
// trailing ";0" or ";1" alone is dropped. '!' turns on right alignment, a backslash makes the next
// character literal, and 0 9 L l A a C c # make input slots of that kind. '<' and '>' are skipped,
// and anything else is a literal. For example, "99:99;1;_" gives digit, digit, ':', digit, digit
// with '_' as blank.
void MaskEdit::parseMask() {
    FSlots.clear();
    FRightAlign = false;
    FBlank = ' ';
    std::string body = FMask;
    // "<mask>;<save literals>;<blank>": the last two fields are optional.
    std::size_t last = body.rfind(';');
    if (last != std::string::npos && last + 2 == body.size() && last >= 2 && body[last - 2] == ';') {
        FBlank = body[last + 1];
        body = body.substr(0, last - 2);
    } else if (last != std::string::npos && last + 2 == body.size() && (body[last + 1] == '0' || body[last + 1] == '1')) {
        body = body.substr(0, last);
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '!') {
            FRightAlign = true;
            continue;
        }
        if (c == '\\' && i + 1 < body.size()) {
            FSlots.push_back({0, true, body[++i]});
            continue;
        }
        if (c == '0' || c == '9' || c == 'L' || c == 'l' || c == 'A' || c == 'a' || c == 'C' || c == 'c' || c == '#')
            FSlots.push_back({c, false, 0});
        else if (c == '<' || c == '>')
            continue;
        else
            FSlots.push_back({0, true, c});
    }
}

// Input slots show the blank and literals their character; for example, mask "99:99" with blank
// '_' gives "__:__".
std::string MaskEdit::emptyText() const {
    std::string s;
    for (const auto& slot : FSlots) s += slot.literal ? slot.literalChar : FBlank;
    return s;
}

void MaskEdit::focusEntered() {
    // A text set from code in another shape ("8:00") is brought to the mask for
    // editing: each part between the literals goes into its field.
    if (FText.size() != FSlots.size()) {
        // Example: mask "99:99" with blank ' ' and text "8:00". The first field takes "8" up to
        // ':', giving "8 :00", or " 8:00" with '!'. A part longer than its field is cut to fit.
        std::string t = emptyText();
        std::size_t j = 0;   // position in FText
        std::size_t i = 0;   // slot
        while (i < FSlots.size()) {
            if (FSlots[i].literal) {
                if (j < FText.size() && FText[j] == FSlots[i].literalChar) ++j;
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < FSlots.size() && !FSlots[end].literal) ++end;
            const char stop = end < FSlots.size() ? FSlots[end].literalChar : '\0';
            std::string part;
            while (j < FText.size() && FText[j] != stop) part += FText[j++];
            if (part.size() > end - i) part.resize(end - i);
            const std::size_t pad = (end - i) - part.size();
            for (std::size_t k = 0; k < part.size(); ++k) t[i + (FRightAlign ? pad : 0) + k] = part[k];
            i = end;
        }
        FText = t;
        changed();
    }
    selectAll();
}

// The text is first refitted to the mask if needed. A selection then has its input slots blanked,
// literals kept, and collapses to its start. Literal slots at the caret are skipped before the
// character is tried. Returns true only when a character was written.
bool MaskEdit::insertChar(char c) {
    if (FReadOnly) return false;
    if (FText.size() != FSlots.size()) focusEntered();
    if (FSelLength > 0) {
        for (int i = FSelStart; i < FSelStart + FSelLength && i < static_cast<int>(FSlots.size()); ++i)
            if (!FSlots[static_cast<std::size_t>(i)].literal) FText[static_cast<std::size_t>(i)] = FBlank;
        FSelLength = 0;
    }
    int pos = FSelStart;
    while (pos < static_cast<int>(FSlots.size()) && FSlots[static_cast<std::size_t>(pos)].literal) {
        // Typing the literal itself just moves past it.
        if (FSlots[static_cast<std::size_t>(pos)].literalChar == c) {
            FSelStart = pos + 1;
            return false;
        }
        ++pos;
    }
    if (pos >= static_cast<int>(FSlots.size())) return false;
    // Typing the next separator (the ':' of a time) closes the field: the caret
    // moves past it, so "7:05" can be typed as the person reads it.
    for (int k = pos + 1; k < static_cast<int>(FSlots.size()); ++k) {
        if (!FSlots[static_cast<std::size_t>(k)].literal) continue;
        if (FSlots[static_cast<std::size_t>(k)].literalChar == c) {
            FSelStart = k + 1;
            return false;
        }
        // Only the first literal after the current slot is compared; a character matching a later
        // separator is refused by the slot check instead.
        break;
    }
    // Letters are ASCII only. '0' needs a digit; '9' a digit or space; '#' also '+' or '-';
    // 'L'/'l' a letter; 'A'/'a' a letter or digit; 'C', 'c' and any other kind take any code from
    // 32 up. After writing, the caret skips following literals.
    const Slot& slot = FSlots[static_cast<std::size_t>(pos)];
    const unsigned char u = static_cast<unsigned char>(c);
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    bool ok = false;
    switch (slot.kind) {
    case '0': ok = isDigit(c); break;
    case '9': ok = isDigit(c) || c == ' '; break;
    case '#': ok = isDigit(c) || c == ' ' || c == '+' || c == '-'; break;
    case 'L': case 'l': ok = letter; break;
    case 'A': case 'a': ok = letter || isDigit(c); break;
    default: ok = u >= 32; break;
    }
    if (!ok) return false;
    FText[static_cast<std::size_t>(pos)] = c;
    ++pos;
    while (pos < static_cast<int>(FSlots.size()) && FSlots[static_cast<std::size_t>(pos)].literal) ++pos;
    FSelStart = pos;
    return true;
}

// Blanks instead of erasing, so the text keeps one character per slot. Example with "12:34", blank
// '_' and the caret at 3: the ':' is skipped, slot 1 becomes '_' giving "1_:34", and the caret
// moves to 1.
bool MaskEdit::deleteBack() {
    if (FReadOnly) return false;
    if (FText.size() != FSlots.size()) focusEntered();
    if (FSelLength > 0) {
        for (int i = FSelStart; i < FSelStart + FSelLength && i < static_cast<int>(FSlots.size()); ++i)
            if (!FSlots[static_cast<std::size_t>(i)].literal) FText[static_cast<std::size_t>(i)] = FBlank;
        FSelLength = 0;
        return true;
    }
    int pos = FSelStart - 1;
    while (pos >= 0 && FSlots[static_cast<std::size_t>(pos)].literal) --pos;
    if (pos < 0) return false;
    FText[static_cast<std::size_t>(pos)] = FBlank;
    FSelStart = pos;
    return true;
}

// Blanks the first input slot at or after the caret without moving the caret; a selection is
// handled as in deleteBack.
bool MaskEdit::deleteForward() {
    if (FReadOnly) return false;
    if (FText.size() != FSlots.size()) focusEntered();
    if (FSelLength > 0) return deleteBack();
    int pos = FSelStart;
    while (pos < static_cast<int>(FSlots.size()) && FSlots[static_cast<std::size_t>(pos)].literal) ++pos;
    if (pos >= static_cast<int>(FSlots.size())) return false;
    FText[static_cast<std::size_t>(pos)] = FBlank;
    return true;
}

// Acts only for masks with '!' and a text that matches the slots. Non-blank characters keep their
// order, so the field "8 " with blank ' ' becomes " 8".
void MaskEdit::alignFields() {
    if (!FRightAlign || FText.size() != FSlots.size()) return;
    std::size_t i = 0;
    while (i < FSlots.size()) {
        if (FSlots[i].literal) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < FSlots.size() && !FSlots[j].literal) ++j;
        // Field i..j-1: its characters moved to the right end, blanks in front.
        std::string chars;
        for (std::size_t k = i; k < j; ++k)
            if (FText[k] != FBlank) chars += FText[k];
        std::string field(j - i - chars.size(), FBlank);
        field += chars;
        FText.replace(i, j - i, field);
        i = j;
    }
}

// Compares with the text before alignment so a repaint is requested only when a field actually
// moved.
void MaskEdit::focusLeaving() {
    std::string before = FText;
    alignFields();
    if (FText != before) changed();
}

// --- IPEdit ----------------------------------------------------------------------
IPEdit::IPEdit(Container& parent, std::string labelCaption) : Edit(parent, std::move(labelCaption)) {
    FText = "0.0.0.0";
}

// Checks the whole candidate text, not just the key: only digits and dots, at most four parts, at
// most three digits per part, and no part above 255. Empty parts pass, so "1..2" or a trailing dot
// is allowed while typing. "192.168.300" is refused once the third part reaches 300.
bool IPEdit::filterAllows(const std::string& newText, char c) const {
    if (!isDigit(c) && c != '.') return false;
    int parts = 1, digits = 0, value = 0;
    for (char ch : newText) {
        if (ch == '.') {
            if (++parts > 4) return false;
            digits = value = 0;
        } else if (isDigit(ch)) {
            if (++digits > 3) return false;
            value = value * 10 + (ch - '0');
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Skips index dots and parses the part up to the next dot. A missing part, a failed parse or a
// value outside 0..255 gives 0. For example, "10.0.5" gives Octet(2) = 5 and Octet(3) = 0.
int IPEdit::Octet(int index) const {
    if (index < 0 || index > 3) return 0;
    int part = 0;
    std::size_t start = 0;
    while (part < index) {
        start = FText.find('.', start);
        if (start == std::string::npos) return 0;
        ++start;
        ++part;
    }
    std::size_t end = FText.find('.', start);
    std::string s = FText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto v = TryStrToInt(s);
    return v && *v >= 0 && *v <= 255 ? *v : 0;
}

// Rebuilds the whole address from the four current octets, so unreadable parts are written back as
// 0 and the text takes the full four-part form.
void IPEdit::setOctet(int index, int value) {
    if (index < 0 || index > 3) return;
    int o[4] = {Octet(0), Octet(1), Octet(2), Octet(3)};
    o[index] = std::clamp(value, 0, 255);
    setOctets(o[0], o[1], o[2], o[3]);
}

// Each value is limited to 0..255 and goes through setText, so a focused edit gets its whole text
// selected.
void IPEdit::setOctets(int a, int b, int c, int d) {
    auto v = [](int x) { return std::to_string(std::clamp(x, 0, 255)); };
    setText(v(a) + "." + v(b) + "." + v(c) + "." + v(d));
}

// --- UpDown ----------------------------------------------------------------------
UpDown::UpDown(Container& parent, Edit* associate) : Control(parent), FAssociate(associate) {}

void UpDown::setMin(int v) {
    FMin = v;
    changed();
}

void UpDown::setMax(int v) {
    FMax = v;
    changed();
}

// Limits the value to the span between the smaller and larger of Min and Max and writes it into
// the associated edit; no OnChanging or OnClick runs.
void UpDown::setPosition(int position) {
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    FPosition = std::clamp(position, lo, hi);
    showInAssociate();
    changed();
}

// Attaching an edit overwrites its text with the current position at once.
void UpDown::setAssociate(Edit* edit) {
    FAssociate = edit;
    showInAssociate();
}

void UpDown::showInAssociate() {
    if (FAssociate) FAssociate->setText(std::to_string(FPosition));
}

void UpDown::stepUp() { step(+1); }
void UpDown::stepDown() { step(-1); }

// Steps from the associated edit's number when it parses, so a typed value counts; otherwise from
// the stored position. The sum is taken in 64 bits and limited to the int range, so 2147483647
// plus 1 stays 2147483647. OnChanging may veto, then OnChangingEx may veto or rewrite the value.
// With Wrap, Min 0 and Max 10, stepping up from 10 gives 0; without it, the value is clamped.
// OnClick runs even when nothing moved.
void UpDown::step(int sign) {
    if (!canOperate()) return;
    int base = FPosition;
    if (FAssociate) {
        if (auto v = TryStrToInt(FAssociate->Text())) base = *v;
    }
    const long long wide = static_cast<long long>(base) + static_cast<long long>(sign) * FIncrement;
    int next = static_cast<int>(std::clamp<long long>(wide, INT32_MIN, INT32_MAX));
    bool allow = true;
    OnChanging(*this, allow);
    if (!allow) return;
    OnChangingEx(*this, allow, next, sign > 0 ? UpDownDirection::Up : UpDownDirection::Down);
    if (!allow) return;
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    if (FWrap) {
        if (next > hi) next = lo;
        if (next < lo) next = hi;
    }
    FPosition = std::clamp(next, lo, hi);
    showInAssociate();
    changed();
    OnClick(*this, sign > 0 ? UDBtnType::Next : UDBtnType::Prev);
}

// --- Memo ------------------------------------------------------------------------
Memo::Memo(Container& parent) : Control(parent, true) {}

// With a positive FMaxLines, drops the oldest lines from the front; for example, 5 lines with a
// limit of 3 keep the last 3.
void Memo::trim() {
    if (FMaxLines > 0 && static_cast<int>(FLines.size()) > FMaxLines) {
        FLines.erase(FLines.begin(), FLines.begin() + (static_cast<int>(FLines.size()) - FMaxLines));
        ++FResetCount;
    }
}

// FRevision rises on every content change; FResetCount also rises on setLines, setLine and
// trimming, but not on a plain addLine or replaceLastLine.
void Memo::setLines(std::vector<std::string> lines) {
    FLines = std::move(lines);
    trim();
    ++FRevision;
    ++FResetCount;
    changed();
}

void Memo::addLine(std::string line) {
    FLines.push_back(std::move(line));
    trim();
    ++FRevision;
    changed();
}

// An empty memo gets the line appended instead.
void Memo::replaceLastLine(std::string line) {
    if (FLines.empty()) FLines.push_back(std::move(line));
    else FLines.back() = std::move(line);
    ++FRevision;
    changed();
}

void Memo::setLine(int index, std::string line) {
    if (index < 0 || index >= static_cast<int>(FLines.size())) return;
    FLines[static_cast<std::size_t>(index)] = std::move(line);
    ++FRevision;
    ++FResetCount;
    changed();
}

void Memo::clear() { setLines({}); }

// Joins lines with '\n', with none after the last.
std::string Memo::Text() const {
    std::string out;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (i) out += '\n';
        out += FLines[i];
    }
    return out;
}

// Splits on '\n' and drops one '\r' before each break, so "a\r\nb" gives "a" and "b". A trailing
// newline gives an empty last line, so "a\n" gives "a" and "". An empty text gives no lines at all
// rather than one empty line.
void Memo::setText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (text.empty()) lines.clear();
    setLines(std::move(lines));
}

void Memo::setReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    changed();
}

void Memo::setWordWrap(bool wrap) {
    FWordWrap = wrap;
    changed();
}

void Memo::setMaxLines(int maxLines) {
    FMaxLines = std::max(0, maxLines);
    trim();
    changed();
}

// Operator editing replaces the whole text and raises OnChange; a disabled or read-only memo
// ignores it.
void Memo::edit(const std::string& text) {
    if (!canOperate() || FReadOnly) return;
    setText(text);
    OnChange(*this);
}

// --- ProgressBar -----------------------------------------------------------------
ProgressBar::ProgressBar(Container& parent) : Control(parent) {}

void ProgressBar::setMin(int v) {
    FMin = v;
    // Only pulls the position up to the new Min; Max is left as it is.
    FPosition = std::max(FPosition, FMin);
    changed();
}

void ProgressBar::setMax(int v) {
    FMax = v;
    // The position is lowered to the new Max only while the range is not reversed.
    if (FMax >= FMin) FPosition = std::min(FPosition, FMax);
    changed();
}

void ProgressBar::setPosition(int v) {
    // With Max below Min, every value maps to Min.
    int p = FMax >= FMin ? std::clamp(v, FMin, FMax) : FMin;
    if (p == FPosition) return;
    FPosition = p;
    changed();
}

void ProgressBar::setShowPercentage(bool show) {
    FShowPercentage = show;
    changed();
}

// Uses 64-bit arithmetic so wide ranges cannot overflow, and truncates: Min 0, Max 3 and Position
// 2 give 66. An empty or reversed range gives 0.
int ProgressBar::Percent() const {
    if (FMax <= FMin) return 0;
    return static_cast<int>((static_cast<long long>(FPosition) - FMin) * 100 / (static_cast<long long>(FMax) - FMin));
}

std::string ProgressBar::Text() const { return FShowPercentage ? std::to_string(Percent()) + "%" : std::string{}; }

// --- Stopwatch -------------------------------------------------------------------
Stopwatch::Stopwatch(Container& parent) : Control(parent) {}

// Adds the running interval, read from the form's event-loop clock, to the total of earlier runs.
Millis Stopwatch::Elapsed() const {
    Millis e = FAccumulated;
    if (FRunning) e += form().loop().now() - FStartedAt;
    return e;
}

// Zeroes the total without stopping; a running stopwatch restarts its interval from now.
void Stopwatch::reset() {
    FAccumulated = 0;
    if (FRunning) FStartedAt = form().loop().now();
    changed();
}

void Stopwatch::start() {
    if (FRunning) return;
    FRunning = true;
    FStartedAt = form().loop().now();
    changed();
}

void Stopwatch::stop() {
    if (!FRunning) return;
    FAccumulated += form().loop().now() - FStartedAt;
    FRunning = false;
    changed();
}

// Shows whole seconds as hh:mm:ss with hours not wrapped, so 90061000 gives "25:01:01".
std::string Stopwatch::Text() const {
    long long s = Elapsed() / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

// --- StatusBar -------------------------------------------------------------------
StatusBar::StatusBar(Container& parent) : Control(parent) {}

void StatusBar::setPanels(std::vector<StatusPanel> panels) {
    FPanels = std::move(panels);
    changed();
}

void StatusBar::addPanel(std::string text, int width) {
    FPanels.push_back({std::move(text), width, Alignment::Left});
    changed();
}

// An out-of-range index gives an empty string here and is ignored by setPanelText.
std::string StatusBar::PanelText(int index) const {
    if (index < 0 || index >= static_cast<int>(FPanels.size())) return {};
    return FPanels[static_cast<std::size_t>(index)].Text;
}

void StatusBar::setPanelText(int index, std::string text) {
    if (index < 0 || index >= static_cast<int>(FPanels.size())) return;
    FPanels[static_cast<std::size_t>(index)].Text = std::move(text);
    changed();
}

void StatusBar::setRightToLeft(bool rtl) {
    FRightToLeft = rtl;
    changed();
}

void StatusBar::setSimpleText(std::string text) {
    FSimpleText = std::move(text);
    changed();
}

// --- ScrollBar -------------------------------------------------------------------
ScrollBar::ScrollBar(Container& parent, ScrollBarKind kind) : Control(parent, true), FKind(kind) {}

void ScrollBar::setMin(int v) {
    FMin = v;
    changed();
}

void ScrollBar::setMax(int v) {
    FMax = v;
    changed();
}

void ScrollBar::setPosition(int v) {
    int p = std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
    if (p == FPosition) return;
    FPosition = p;
    changed();
}

void ScrollBar::setLargeChange(int v) {
    FLargeChange = v;
    changed();
}

void ScrollBar::scroll(ScrollCode code) { scroll(code, FPosition); }

// Line and Page codes step from the current position, Top and Bottom go to the ends, EndScroll
// stays, and Position or Track keep the given pos. The target is limited before OnScroll sees it.
// Example: Min 0, Max 100, position 95, LargeChange 10, PageDown: OnScroll receives 100.
void ScrollBar::scroll(ScrollCode code, int pos) {
    if (!canOperate()) return;
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    switch (code) {
    case ScrollCode::LineUp: pos = FPosition - FSmallChange; break;
    case ScrollCode::LineDown: pos = FPosition + FSmallChange; break;
    case ScrollCode::PageUp: pos = FPosition - FLargeChange; break;
    case ScrollCode::PageDown: pos = FPosition + FLargeChange; break;
    case ScrollCode::Top: pos = lo; break;
    case ScrollCode::Bottom: pos = hi; break;
    case ScrollCode::EndScroll: pos = FPosition; break;
    case ScrollCode::Position:
    case ScrollCode::Track: break;
    }
    pos = std::clamp(pos, lo, hi);
    OnScroll(*this, code, pos);
    // Limited again because the handler may write any value.
    pos = std::clamp(pos, lo, hi);
    if (pos != FPosition) {
        FPosition = pos;
        changed();
        OnChange(*this);
    }
}

// --- GroupBox, TabSheet, PageControl ---------------------------------------------
GroupBox::GroupBox(Container& parent, std::string caption, Layout layout)
    : Container(parent, layout), FCaption(std::move(caption)) {}

void GroupBox::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

TabSheet::TabSheet(PageControl& parent, std::string caption)
    : Container(parent), FPageControl(parent), FCaption(std::move(caption)) {
    // The sheet registers itself on construction and removes itself in its destructor, so a
    // destroyed sheet leaves the list. The first sheet added becomes active.
    parent.addPage(*this);
}

TabSheet::~TabSheet() { FPageControl.removePage(*this); }

void TabSheet::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
    // The owning PageControl is notified as well as the sheet.
    FPageControl.changed();
}

std::string TabSheet::displayCaption() const { return stripAccelerators(FCaption); }

void TabSheet::setTabVisible(bool visible) {
    FTabVisible = visible;
    changed();
    FPageControl.changed();
}

// Gives the position in the owning control's page list, or -1 if the sheet is absent.
int TabSheet::PageIndex() const {
    const auto& pages = FPageControl.FPages;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

PageControl::PageControl(Container& parent) : Container(parent) {}

void PageControl::addPage(TabSheet& page) {
    FPages.push_back(&page);
    if (FActive == nullptr) FActive = &page;
    changed();
}

void PageControl::removePage(TabSheet& page) {
    FPages.erase(std::remove(FPages.begin(), FPages.end(), &page), FPages.end());
    // If the active page goes, the first remaining page becomes active, or none when the list is
    // empty.
    if (FActive == &page) FActive = FPages.empty() ? nullptr : FPages.front();
    changed();
}

// Switches from code: a page not in this control is ignored, and nullptr clears the active page.
// No OnChanging or OnChange runs, and hidden or disabled tabs can be activated this way.
void PageControl::setActivePage(TabSheet* page) {
    if (page != nullptr && std::find(FPages.begin(), FPages.end(), page) == FPages.end()) return;
    if (FActive == page) return;
    FActive = page;
    changed();
}

int PageControl::ActivePageIndex() const { return FActive ? FActive->PageIndex() : -1; }

void PageControl::setActivePageIndex(int index) {
    // An out-of-range index clears the active page rather than being ignored.
    if (index < 0 || index >= PageCount()) {
        setActivePage(nullptr);
        return;
    }
    setActivePage(FPages[static_cast<std::size_t>(index)]);
}

void PageControl::setTabAlignment(Alignment alignment) {
    FTabAlignment = alignment;
    changed();
}

void PageControl::selectPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    selectPage(*FPages[static_cast<std::size_t>(index)]);
}

// Switches for the operator: hidden or disabled tabs and foreign pages are ignored, OnChanging may
// veto, and OnChange follows only a real switch. No focus is taken.
void PageControl::selectPage(TabSheet& page) {
    if (!canOperate() || !page.TabVisible() || !page.Enabled()) return;
    if (std::find(FPages.begin(), FPages.end(), &page) == FPages.end()) return;
    if (FActive == &page) return;
    bool allow = true;
    OnChanging(*this, allow);
    if (!allow) return;
    FActive = &page;
    changed();
    OnChange(*this);
}

// --- Image -----------------------------------------------------------------------
Image::Image(Container& parent) : Control(parent) {}

void Image::setPicture(Picture picture) {
    FPicture = std::move(picture);
    changed();
}

// The picture is replaced even when loading fails, and the return value tells whether it worked.
bool Image::loadFromFile(const std::string& path, std::string* error) {
    Picture p;
    bool ok = loadJpegFile(path, p, error);
    setPicture(std::move(p));
    return ok;
}

bool Image::loadFromMemory(const std::uint8_t* data, std::size_t size, std::string* error) {
    Picture p;
    bool ok = decodeJpeg(data, size, p, error);
    setPicture(std::move(p));
    return ok;
}

void Image::setStretch(bool stretch) {
    FStretch = stretch;
    changed();
}

void Image::setCenter(bool center) {
    FCenter = center;
    changed();
}

void Image::click() {
    if (!canOperate()) return;
    OnClick(*this);
}

} // namespace platform
