/*
 * Implements the one-line edit, its masked and IPv4 variants, and the up-down arrows that drive an
 * edit. Operator input enters through type() or keyDown(), passes OnKeyPress, then reaches the
 * virtual insertChar, deleteBack and deleteForward, which the subclasses override. Only a true
 * return from those raises OnChange, through operatorChanged(). Setters called from code, such as
 * setText, only call changed() and never OnChange. MaskEdit keeps FText one character per mask
 * slot while it is edited and reshapes a text of another length; UpDown reads and writes its
 * associate through Text() and setText().
 */
#include "platform/controls/EditControls.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {
// An ASCII digit test that does not depend on the locale, unlike std::isdigit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

// --- Edit ------------------------------------------------------------------------
Edit::Edit(Container& parent, std::string labelCaption, EditType type)
    : Control(parent, true), FType(type), FLabelCaption(std::move(labelCaption)) {}

void Edit::setText(std::string text) {
    FText = std::move(text);
    int n = static_cast<int>(FText.size());
    // The selection is clamped to the new length so it never points past the text: with the caret
    // at 5 and a 3-character text, the start becomes 3 and the length 0.
    FSelStart = std::min(FSelStart, n);
    FSelLength = std::min(FSelLength, n - FSelStart);
    // A focused edit then has the whole new text selected, as on entering the field, so the next
    // keystroke replaces it.
    if (Focused()) {
        FSelStart = 0;
        FSelLength = n;
    }
    // Only changed() runs here; OnChange is kept for operator edits.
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

// Does not call changed(); the key handlers that move the caret call it themselves.
void Edit::setSelection(int start, int length) {
    int n = static_cast<int>(FText.size());
    // The start is clamped first, so the limit n - start on the length is never negative:
    // setSelection(10, 5) on "abc" gives start 3 and length 0.
    start = std::clamp(start, 0, n);
    length = std::clamp(length, 0, n - start);
    FSelStart = start;
    FSelLength = length;
}

// Entering the field selects everything, so typing replaces the old text.
void Edit::focusEntered() { selectAll(); }

// Runs only after an operator action reported a text change; changed() comes before OnChange.
void Edit::operatorChanged() {
    changed();
    OnChange(*this);
}

// Judges c against newText, the text as it would be after the insertion, so the rules on position
// and count look at the result.
bool Edit::filterAllows(const std::string& newText, char c) const {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (FType) {
    case EditType::String:
        // Accepts every byte from 32 upward except 127, so control characters are refused but
        // bytes above 127 pass.
        return u >= 32 && u != 127;
    case EditType::Hex:
        // Only upper-case letters need testing because the callers fold 'a'..'f' before they get
        // here.
        return isDigit(c) || (c >= 'A' && c <= 'F');
    case EditType::Numeric:
    case EditType::Float: {
        if (isDigit(c)) return true;
        // '-' passes only when Signed, at position 0 of the result and nowhere else: with the
        // caret at 0 in "12" the result "-12" passes; with the caret at 1, "1-2" fails.
        if (c == '-') return FSigned && newText.find('-') == 0 && newText.find('-', 1) == std::string::npos;
        // The count is taken on the result, so a second separator gives a count of 2 and is
        // refused.
        if (FType == EditType::Float && c == decimalSeparator())
            return std::count(newText.begin(), newText.end(), c) == 1;
        return false;
    }
    }
    // Reached by no listed type; it keeps every path returning a value.
    return false;
}

// Builds the would-be text by replacing the selection with c, then checks MaxLength and the filter
// against it, without touching FText.
bool Edit::accepts(char c) const {
    if (FReadOnly) return false;
    // Both '.' and ',' become the decimal separator, so either key types it in a Float edit.
    if (FType == EditType::Float && (c == '.' || c == ',')) c = decimalSeparator();
    if (FType == EditType::Hex && c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    std::string next = FText;
    next.replace(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength), 1, c);
    // MaxLength counts the result: with MaxLength 3 and all of "abc" selected, a key is still
    // accepted because the replacement leaves 1 character.
    if (FMaxLength > 0 && static_cast<int>(next.size()) > FMaxLength) return false;
    return filterAllows(next, c);
}

// Folds the key the same way accepts does, so the folded character is the one stored: 'b' typed
// into a Hex edit stores 'B'.
bool Edit::insertChar(char c) {
    if (FReadOnly) return false;
    if (FType == EditType::Float && (c == '.' || c == ',')) c = decimalSeparator();
    if (FType == EditType::Hex && c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!accepts(c)) return false;
    // The selection is replaced by the one character, and the caret lands just after it with
    // nothing selected.
    FText.replace(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength), 1, c);
    FSelStart += 1;
    FSelLength = 0;
    return true;
}

// With a selection, the selection is deleted and the caret stays at its start; otherwise the
// character before the caret goes.
bool Edit::deleteBack() {
    if (FReadOnly) return false;
    if (FSelLength > 0) {
        FText.erase(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength));
        FSelLength = 0;
        return true;
    }
    // At the start of the text there is nothing before the caret; returning false keeps OnChange
    // from running.
    if (FSelStart == 0) return false;
    FText.erase(static_cast<std::size_t>(FSelStart - 1), 1);
    --FSelStart;
    return true;
}

bool Edit::deleteForward() {
    if (FReadOnly) return false;
    // A selection is deleted as Backspace deletes it; without one, the character at the caret goes
    // and the caret stays put.
    if (FSelLength > 0) return deleteBack();
    // At the end of the text there is nothing to delete.
    if (FSelStart >= static_cast<int>(FText.size())) return false;
    FText.erase(static_cast<std::size_t>(FSelStart), 1);
    return true;
}

// Plays the operator typing: without the focus it tries to take it as a click would, and gives up
// if the focus did not arrive.
void Edit::type(std::string_view text) {
    if (!canOperate()) return;
    if (!Focused()) {
        if (!takeFocusForClick() || !Focused()) return;
    }
    for (char ch : text) {
        // Checked again for each character because a handler run by an earlier key may disable or
        // hide the control.
        if (!canOperate()) return;
        char key = ch;
        // Enter lets a field settle its text first (MaskEdit lines up its fields), so OnKeyPress
        // sees the settled text.
        if (key == '\r') enterPressing();
        OnKeyPress(*this, key);
        // OnKeyPress may rewrite the key; 0 swallows it, and Enter and Escape are never inserted.
        if (key == 0 || key == '\r' || key == 27) continue;
        // Backspace deletes instead of inserting; any other key, possibly replaced by the handler,
        // goes through insertChar and its filter.
        bool changedText = key == '\b' ? deleteBack() : insertChar(key);
        if (changedText) operatorChanged();
    }
}

void Edit::pressKey(int key, unsigned shift) { Control::pressKey(key, shift); }

// Enter, Escape and Backspace reach OnKeyPress as characters, as in type(), so the handler can
// swallow one by setting it to 0 or replace it with another character, which is then inserted.
void Edit::keyDown(int key, unsigned shift) {
    switch (key) {
    case keys::Enter:
    case keys::Escape:
    case keys::Backspace: {
        char c = static_cast<char>(key);
        if (key == keys::Enter) enterPressing();
        OnKeyPress(*this, c);
        if (c == 0) return;
        if (c == '\b') {
            if (deleteBack()) operatorChanged();
        } else if (c != '\r' && c != 27) {
            if (insertChar(c)) operatorChanged();
        }
        return;
    }
    // Delete does not pass through OnKeyPress.
    case keys::Delete:
        if (deleteForward()) operatorChanged();
        return;
    // Caret moves collapse the selection and call changed() themselves, because setSelection does
    // not.
    case keys::Home:
        setSelection(0, 0);
        changed();
        return;
    case keys::End:
        setSelection(static_cast<int>(FText.size()), 0);
        changed();
        return;
    // Left with a selection collapses it to its start; otherwise the caret moves back one, and the
    // clamp in setSelection holds it at 0.
    case keys::Left:
        setSelection(FSelLength > 0 ? FSelStart : FSelStart - 1, 0);
        changed();
        return;
    // Right with a selection collapses it to its end; at the end of the text the clamp holds the
    // caret there.
    case keys::Right:
        setSelection(FSelLength > 0 ? FSelStart + FSelLength : FSelStart + 1, 0);
        changed();
        return;
    // Other keys, Tab included, go to the base control.
    default:
        Control::keyDown(key, shift);
    }
}

// --- MaskEdit --------------------------------------------------------------------
MaskEdit::MaskEdit(Container& parent, std::string labelCaption, std::string mask)
    : Edit(parent, std::move(labelCaption)), FMask(std::move(mask)) {
    // The slots must exist before emptyText() runs; the first text is the blank mask, for example
    // "  :  " for the default time mask.
    parseMask();
    FText = emptyText();
}

// Only the slots are rebuilt; FText keeps its old content, and a length that no longer matches is
// reshaped the next time the field is focused or edited.
void MaskEdit::setEditMask(std::string mask) {
    FMask = std::move(mask);
    parseMask();
    changed();
}

// For the default "!90:00;1; ", the last ';' is at 8 with one character after it and another ';'
// two places before it. So the blank is ' ', the body is "!90:00", and the slots are 9, 0, ':', 0,
// 0 with right alignment.
void MaskEdit::parseMask() {
    FSlots.clear();
    FRightAlign = false;
    FBlank = ' ';
    std::string body = FMask;
    // "<mask>;<save literals>;<blank>": the last two fields are optional.
    std::size_t last = body.rfind(';');
    // The three-field form needs exactly one blank character after the last ';' and one character
    // between the two ';'.
    if (last != std::string::npos && last + 2 == body.size() && last >= 2 && body[last - 2] == ';') {
        FBlank = body[last + 1];
        body = body.substr(0, last - 2);
    } else if (last != std::string::npos && last + 2 == body.size() && (body[last + 1] == '0' || body[last + 1] == '1')) {
        // In the two-field form, such as "00:00;1", only the mask part is kept and the blank stays
        // ' '.
        body = body.substr(0, last);
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        // '!' takes no slot; it only turns on right alignment of the fields.
        if (c == '!') {
            FRightAlign = true;
            continue;
        }
        // A backslash makes the next character a literal slot even when it is a mask character; a
        // trailing backslash falls through and becomes a literal itself.
        if (c == '\\' && i + 1 < body.size()) {
            FSlots.push_back({0, true, body[++i]});
            continue;
        }
        // A kind character keeps its own letter as the slot kind; '<' and '>' take no slot, and
        // every other character becomes a literal in the text.
        if (c == '0' || c == '9' || c == 'L' || c == 'l' || c == 'A' || c == 'a' || c == 'C' || c == 'c' || c == '#')
            FSlots.push_back({c, false, 0});
        else if (c == '<' || c == '>')
            continue;
        else
            FSlots.push_back({0, true, c});
    }
}

std::string MaskEdit::emptyText() const {
    std::string s;
    // Literal slots show their character, and input slots show the blank.
    for (const auto& slot : FSlots) s += slot.literal ? slot.literalChar : FBlank;
    return s;
}

void MaskEdit::focusEntered() {
    // A text set from code in another shape ("8:00") is brought to the mask for
    // editing: each part between the literals goes into its field.
    if (FText.size() != FSlots.size()) {
        // With the time mask and the text "8:00", the first field reads up to ':' and gets "8",
        // which lands right-aligned at slot 1. The ':' in the text is consumed against the literal
        // slot. The last field has no stop and reads "00", giving " 8:00".
        std::string t = emptyText();
        std::size_t j = 0;   // position in FText
        std::size_t i = 0;   // slot
        while (i < FSlots.size()) {
            if (FSlots[i].literal) {
                // A matching literal in the text is consumed; when it is absent, nothing is
                // consumed and the next field reads on from the same place.
                if (j < FText.size() && FText[j] == FSlots[i].literalChar) ++j;
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < FSlots.size() && !FSlots[end].literal) ++end;
            // The field ends at the next literal slot; the last field has '\0' as its stop, so it
            // takes the rest of the text.
            const char stop = end < FSlots.size() ? FSlots[end].literalChar : '\0';
            std::string part;
            while (j < FText.size() && FText[j] != stop) part += FText[j++];
            // A part longer than its field is cut from the right: "123" in a two-slot field keeps
            // "12".
            if (part.size() > end - i) part.resize(end - i);
            const std::size_t pad = (end - i) - part.size();
            // Right alignment shifts the part by pad so the blanks come first; otherwise the part
            // starts at the field's first slot.
            for (std::size_t k = 0; k < part.size(); ++k) t[i + (FRightAlign ? pad : 0) + k] = part[k];
            i = end;
        }
        FText = t;
        changed();
    }
    // Selects after reshaping so typing replaces the whole mask, as in the plain edit.
    selectAll();
}

// The selected slots become blanks (literals stay) and the selection collapses to its start.
void MaskEdit::blankSelection() {
    // The loop also stops at the slot count, so a selection running past the mask does not index
    // past the slots.
    for (int i = FSelStart; i < FSelStart + FSelLength && i < static_cast<int>(FSlots.size()); ++i)
        if (!FSlots[static_cast<std::size_t>(i)].literal) FText[static_cast<std::size_t>(i)] = FBlank;
    FSelLength = 0;
}

// Overwrites instead of inserting: the text keeps one character per slot, and the caret marks the
// next slot to fill.
bool MaskEdit::insertChar(char c) {
    if (FReadOnly) return false;
    // Text set from code in another shape is reshaped first, so slot positions line up with FText.
    if (FText.size() != FSlots.size()) focusEntered();
    // A selection is blanked first, and the character then goes to its first input slot.
    if (FSelLength > 0) blankSelection();
    int pos = FSelStart;
    // When the key is consumed as a move past a literal, false is returned, so no OnChange runs
    // even though the caret moved.
    while (pos < static_cast<int>(FSlots.size()) && FSlots[static_cast<std::size_t>(pos)].literal) {
        // Typing the literal itself just moves past it.
        if (FSlots[static_cast<std::size_t>(pos)].literalChar == c) {
            FSelStart = pos + 1;
            return false;
        }
        ++pos;
    }
    // At or past the last slot the mask is full, and the key is dropped.
    if (pos >= static_cast<int>(FSlots.size())) return false;
    // Typing the next separator (the ':' of a time) closes the field: the caret
    // moves past it, so "7:05" can be typed as the person reads it.
    for (int k = pos + 1; k < static_cast<int>(FSlots.size()); ++k) {
        if (!FSlots[static_cast<std::size_t>(k)].literal) continue;
        if (FSlots[static_cast<std::size_t>(k)].literalChar == c) {
            FSelStart = k + 1;
            return false;
        }
        // Only the first literal after pos is compared, so a separator further on never jumps
        // across a whole field.
        break;
    }
    const Slot& slot = FSlots[static_cast<std::size_t>(pos)];
    const unsigned char u = static_cast<unsigned char>(c);
    // Letters are ASCII only, so bytes above 127 fail the 'L' and 'A' slots.
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    bool ok = false;
    switch (slot.kind) {
    // With the time mask, '7' at slot 0 (kind '9') passes, while 'x' there is refused.
    case '0': ok = isDigit(c); break;
    case '9': ok = isDigit(c) || c == ' '; break;
    case '#': ok = isDigit(c) || c == ' ' || c == '+' || c == '-'; break;
    case 'L': case 'l': ok = letter; break;
    case 'A': case 'a': ok = letter || isDigit(c); break;
    // 'C', 'c' and any other kind take every byte from 32 upward, including those above 127.
    default: ok = u >= 32; break;
    }
    if (!ok) return false;
    FText[static_cast<std::size_t>(pos)] = c;
    // After the write, the caret skips any literals that follow: '5' typed at slot 1 of "  :  "
    // leaves the caret at 3, past the ':'.
    ++pos;
    while (pos < static_cast<int>(FSlots.size()) && FSlots[static_cast<std::size_t>(pos)].literal) ++pos;
    FSelStart = pos;
    return true;
}

// Blanks instead of erasing, so the length stays fixed; with a selection, the selected input slots
// are blanked.
bool MaskEdit::deleteBack() {
    if (FReadOnly) return false;
    if (FText.size() != FSlots.size()) focusEntered();
    if (FSelLength > 0) {
        blankSelection();
        return true;
    }
    // Literals before the caret are stepped over: with the caret at 3 in " 7:05", the ':' at 2 is
    // skipped, the '7' at 1 becomes blank, and the caret ends at 1.
    int pos = FSelStart - 1;
    while (pos >= 0 && FSlots[static_cast<std::size_t>(pos)].literal) --pos;
    if (pos < 0) return false;
    FText[static_cast<std::size_t>(pos)] = FBlank;
    FSelStart = pos;
    return true;
}

// Blanks the first input slot at or after the caret, skipping literals, and leaves the caret where
// it was.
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

// Does nothing unless the mask had '!' and the text is in mask form. Each run of input slots
// between literals is packed to its right end without inner blanks: "7 :30" becomes " 7:30", and
// "1 2" in a three-slot field becomes " 12".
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
        // A character equal to the blank counts as empty, so a space typed into a '9' slot with
        // the blank ' ' is dropped from the field's characters.
        for (std::size_t k = i; k < j; ++k)
            if (FText[k] != FBlank) chars += FText[k];
        std::string field(j - i - chars.size(), FBlank);
        field += chars;
        FText.replace(i, j - i, field);
        i = j;
    }
}

// changed() runs only when aligning altered the text; OnChange is never raised here.
void MaskEdit::lineUpFields() {
    std::string before = FText;
    alignFields();
    if (FText != before) changed();
}

// Leaving the field and pressing Enter both line up the fields, so OnExit and Enter handlers read
// the aligned text.
void MaskEdit::focusLeaving() { lineUpFields(); }

void MaskEdit::enterPressing() { lineUpFields(); }

// --- IPEdit ----------------------------------------------------------------------
IPEdit::IPEdit(Container& parent, std::string labelCaption) : Edit(parent, std::move(labelCaption)) {
    // Set directly, so construction raises no changed().
    FText = "0.0.0.0";
}

bool IPEdit::filterAllows(const std::string& newText, char c) const {
    if (!isDigit(c) && c != '.') return false;
    int parts = 1, digits = 0, value = 0;
    for (char ch : newText) {
        if (ch == '.') {
            if (++parts > 4) return false;
            // Each dot starts a new part, so its digit count and value start again from 0.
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

// Built from Octet(), so each field is written as the decimal text of its parsed value, and a
// missing or unreadable part shows as 0.
std::string IPEdit::Address() const {
    std::string address;
    for (int i = 0; i < 4; ++i) {
        if (i) address += '.';
        address += std::to_string(Octet(i));
    }
    return address;
}

// Finds part index by skipping index dots; too few dots means the part is missing, and it reads 0.
// The part runs to the next dot or to the end; any value that TryStrToInt rejects, or that lies
// outside 0..255, reads 0.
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

void IPEdit::setOctet(int index, int value) {
    if (index < 0 || index > 3) return;
    // The other three octets are read back and the whole text is rebuilt, so unreadable parts come
    // out as 0.
    int o[4] = {Octet(0), Octet(1), Octet(2), Octet(3)};
    o[index] = std::clamp(value, 0, 255);
    setOctets(o[0], o[1], o[2], o[3]);
}

void IPEdit::setOctets(int a, int b, int c, int d) {
    // The text goes through setText, so a focused edit gets the whole new address selected, and no
    // OnChange is raised.
    auto v = [](int x) { return std::to_string(std::clamp(x, 0, 255)); };
    setText(v(a) + "." + v(b) + "." + v(c) + "." + v(d));
}

// --- UpDown ----------------------------------------------------------------------
UpDown::UpDown(Container& parent, Edit* associate) : Control(parent), FAssociate(associate) {}

// Neither setMin nor setMax clamps Position again; it keeps its value until the next setPosition
// or step.
void UpDown::setMin(int v) {
    FMin = v;
    changed();
}

void UpDown::setMax(int v) {
    FMax = v;
    changed();
}

// Min and Max are ordered first, so with Min 10 and Max 0 a position of 20 becomes 10.
void UpDown::setPosition(int position) {
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    FPosition = std::clamp(position, lo, hi);
    showInAssociate();
    changed();
}

// Shows the current position in the new edit at once; a null edit detaches it.
void UpDown::setAssociate(Edit* edit) {
    FAssociate = edit;
    showInAssociate();
}

void UpDown::showInAssociate() {
    // The edit gets its text through setText, so the edit raises no OnChange.
    if (FAssociate) FAssociate->setText(std::to_string(FPosition));
}

void UpDown::stepUp() { step(+1); }
void UpDown::stepDown() { step(-1); }

// The base is the edit's text when TryStrToInt accepts it, so a number the operator typed counts
// even before it was applied.
void UpDown::step(int sign) {
    if (!canOperate()) return;
    int base = FPosition;
    if (FAssociate) {
        if (auto v = TryStrToInt(FAssociate->Text())) base = *v;
    }
    // Computed in 64 bits and clamped to the int range, so INT32_MAX plus 1 stays INT32_MAX
    // instead of overflowing.
    const long long wide = static_cast<long long>(base) + static_cast<long long>(sign) * FIncrement;
    int next = static_cast<int>(std::clamp<long long>(wide, INT32_MIN, INT32_MAX));
    bool allow = true;
    // Either handler can veto by clearing allow. OnChangingEx sees next before range and wrap
    // apply, for example 101 when stepping up from 100 with Max 100.
    OnChanging(*this, allow);
    if (!allow) return;
    OnChangingEx(*this, allow, next, sign > 0 ? UpDownDirection::Up : UpDownDirection::Down);
    if (!allow) return;
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    // Wrap tests the unclamped value: in 0..10 at 10, a step up gives 11 and wraps to 0; with
    // Increment 3 at 9, the result 12 also wraps to 0.
    if (FWrap) {
        if (next > hi) next = lo;
        if (next < lo) next = hi;
    }
    // Without wrap, the value stops at the ends of the range.
    FPosition = std::clamp(next, lo, hi);
    showInAssociate();
    changed();
    // OnClick follows the update, so its handler reads the new Position.
    OnClick(*this, sign > 0 ? UDBtnType::Next : UDBtnType::Prev);
}

} // namespace platform
