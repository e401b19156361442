#pragma once
// The one-line edits (plain, masked, IP address) and the up-down arrows tied to an
// edit. Part of the standard controls (StdControls.h).

#include "platform/controls/Control.h"

#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------------------------
// Edits
enum class EditType {
    String,    // any text
    Numeric,   // digits; '-' first when Signed
    Float,     // digits, one decimal separator; '-' first when Signed
    Hex,       // 0-9 A-F (typed lower case becomes upper case)
};

// A one-line edit with an optional caption label beside it.
// The operator's typing goes key by key through OnKeyPress (which may change or
// zero the key), then the type's filter and MaxLength (typing only; text set from
// code is kept as it is, never reformatted or cut). Getting the focus selects the
// whole text, so typing replaces it. Enter reaches OnKeyPress as 13 and is not
// inserted. OnChange runs for operator edits only.
class Edit : public Control {
public:
    explicit Edit(Container& parent, std::string labelCaption = {}, EditType type = EditType::String);

    const std::string& Text() const { return FText; }
    void setText(std::string text);
    EditType Type() const { return FType; }
    void setType(EditType type) { FType = type; }
    bool Signed() const { return FSigned; }
    void setSigned(bool isSigned) { FSigned = isSigned; }
    int Precision() const { return FPrecision; }
    void setPrecision(int precision) { FPrecision = precision; }
    int MaxLength() const { return FMaxLength; }        // 0 = no limit
    void setMaxLength(int length) { FMaxLength = length; }
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly);
    Alignment TextAlignment() const { return FAlignment; }
    void setAlignment(Alignment alignment);
    const std::string& LabelCaption() const { return FLabelCaption; }
    void setLabelCaption(std::string caption);
    int LabelMargin() const { return FLabelMargin; }    // gap between label and field
    void setLabelMargin(int margin);
    bool PasswordMode() const { return FPassword; }
    void setPasswordMode(bool password);

    // Caret and selection (character positions).
    int SelStart() const { return FSelStart; }
    int SelLength() const { return FSelLength; }
    void setSelection(int start, int length);   // clamped to the text
    void selectAll() { setSelection(0, static_cast<int>(FText.size())); }

    Event<Control&> OnChange;
    Event<Control&, char&> OnKeyPress;

    // Operator: types the characters one by one (taking the focus first if needed).
    void type(std::string_view text);
    // Operator: Enter, Backspace, Delete, Home, End, Left, Right, Escape, ...
    void pressKey(int key, unsigned shift = ssNone) override;
    // Would this character be accepted at the caret now (filter and MaxLength)?
    bool accepts(char c) const;

protected:
    void focusEntered() override;
    void keyDown(int key, unsigned shift) override;
    // Enter is about to reach OnKeyPress (pressed, or typed as 13): a field that
    // settles its text when it is left settles it here too, so the handler that
    // Enter runs sees the same text as the exit handler would.
    virtual void enterPressing() {}
    // Inserts one character after OnKeyPress; returns true if the text changed.
    virtual bool insertChar(char c);
    virtual bool deleteBack();
    virtual bool deleteForward();
    virtual bool filterAllows(const std::string& newText, char c) const;
    void operatorChanged();

    std::string FText;
    EditType FType;
    bool FSigned = false;
    int FPrecision = 0;
    int FMaxLength = 0;
    bool FReadOnly = false;
    Alignment FAlignment = Alignment::Left;
    std::string FLabelCaption;
    int FLabelMargin = 4;
    bool FPassword = false;
    int FSelStart = 0;
    int FSelLength = 0;
};

// Edit with a fixed mask. Supported mask characters: '0' required digit, '9' optional
// digit (blank when empty), 'L'/'l' letter, 'A'/'a' letter or digit, 'C'/'c' any
// character, '\' literal next, '!' leading blanks (fields are right-aligned when the
// field is left); other characters are literals kept in the text. The mask is
// "<mask>;<save literals 0/1>;<blank char>", e.g. "!90:00;1; " (time of day: " 7:05").
// Typing overwrites position by position, skipping the literals; typing the next
// literal (":") jumps past it, so "7:05" typed after focusing gives " 7:05" on leaving
// the field or on Enter in it.
class MaskEdit : public Edit {
public:
    MaskEdit(Container& parent, std::string labelCaption = {}, std::string mask = "!90:00;1; ");
    const std::string& EditMask() const { return FMask; }
    void setEditMask(std::string mask);
    // The mask applied to an empty field ("  :  " for the time mask).
    std::string emptyText() const;
    // Lines the fields up as leaving the field does ("7 :30" -> " 7:30"); for a
    // command that takes the text while the operator is still in the field.
    void lineUpFields();

protected:
    void focusEntered() override;
    void focusLeaving() override;
    void enterPressing() override;
    bool insertChar(char c) override;
    bool deleteBack() override;
    bool deleteForward() override;

private:
    struct Slot { char kind; bool literal; char literalChar; };
    void parseMask();
    void alignFields();
    void blankSelection();
    std::string FMask;
    std::vector<Slot> FSlots;
    char FBlank = ' ';
    bool FRightAlign = false;
};

// IPv4 address edit "a.b.c.d". Typing accepts digits and dots, never an octet above
// 255 or a fifth part. Octet(i) of a part that is missing or empty reads 0.
class IPEdit : public Edit {
public:
    explicit IPEdit(Container& parent, std::string labelCaption = {});
    int Octet(int index) const;               // index 0..3, first to last
    void setOctet(int index, int value);      // value 0..255 (clamped), from code
    void setOctets(int a, int b, int c, int d);
    // "a.b.c.d" as the four fields show them. The raw text is not an address to hand to
    // a resolver: it reads "010" as octal and "10.5" as 10.0.0.5, another board than the
    // one shown (and saved in the ini).
    std::string Address() const;

protected:
    bool filterAllows(const std::string& newText, char c) const override;
};

enum class UpDownDirection { None, Up, Down };
enum class UDBtnType { Next, Prev };

// Up-down arrows, usually tied to an edit (Associate) that shows Position.
// An operator step starts from the edit's number when it is a valid whole number
// (else from Position), raises OnChanging(AllowChange) and then
// OnChangingEx(AllowChange, NewValue, Direction) with the new value, which may lie one
// step outside Min..Max; when allowed, Position becomes the value limited to the range
// (or wrapped with Wrap), the edit shows it, and OnClick runs.
// Setting Position from code limits it and updates the edit, raising nothing.
class UpDown : public Control {
public:
    explicit UpDown(Container& parent, Edit* associate = nullptr);
    int Min() const { return FMin; }
    void setMin(int v);
    int Max() const { return FMax; }
    void setMax(int v);
    int Position() const { return FPosition; }
    void setPosition(int position);
    int Increment() const { return FIncrement; }
    void setIncrement(int increment) { FIncrement = increment; }
    bool Wrap() const { return FWrap; }
    void setWrap(bool wrap) { FWrap = wrap; }
    Edit* Associate() const { return FAssociate; }
    void setAssociate(Edit* edit);

    Event<Control&, bool&> OnChanging;
    Event<Control&, bool&, int, UpDownDirection> OnChangingEx;
    Event<Control&, UDBtnType> OnClick;

    void stepUp();     // operator
    void stepDown();   // operator

private:
    void step(int sign);
    void showInAssociate();
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FIncrement = 1;
    bool FWrap = false;
    Edit* FAssociate = nullptr;
};

} // namespace platform
