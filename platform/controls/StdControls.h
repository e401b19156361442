#pragma once
// The standard controls. See Controls.h for how forms use them.

#include "platform/controls/Control.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Jpeg.h"

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------
// Text display
class Label : public Control {
public:
    Label(Container& parent, std::string caption = {});
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    Alignment TextAlignment() const { return FAlignment; }
    void setAlignment(Alignment alignment);
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool wrap);
    // On (the default), the label is as wide as its caption; off, it keeps its Width and
    // a caption too long for it is shortened in the middle ("C:/fw/...5.hex").
    bool AutoSize() const { return FAutoSize; }
    void setAutoSize(bool autoSize);
    // The caption as shown: "&&" becomes "&", a single '&' (accelerator marker) is dropped.
    std::string displayCaption() const;

    Event<Control&> OnClick;
    void click();   // operator

private:
    std::string FCaption;
    Alignment FAlignment = Alignment::Left;
    bool FWordWrap = false;
    bool FAutoSize = true;
};

// An on/off lamp.
class Led : public Control {
public:
    explicit Led(Container& parent, Color onColor = clLime, Color offColor = 0x004000);
    bool Active() const { return FActive; }
    void setActive(bool active);
    Color OnColor() const { return FOnColor; }
    void setOnColor(Color color);
    Color OffColor() const { return FOffColor; }
    void setOffColor(Color color);
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);

private:
    bool FActive = false;
    Color FOnColor;
    Color FOffColor;
    std::string FCaption;
};

// ---------------------------------------------------------------------------------
// Buttons and boxes
class Button : public Control {
public:
    // Standard: a click takes the focus first (the edited field's OnExit runs before
    // OnClick; if that handler keeps the focus, the click is dropped, as a refused
    // focus change swallows a real click). Graphic: a click leaves the focus where
    // it is and runs no OnExit; SetFocus still works on it.
    enum class Kind { Standard, Graphic };
    Button(Container& parent, std::string caption, Kind kind = Kind::Standard);
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    Kind ButtonKind() const { return FKind; }
    bool Default() const { return FDefault; }      // Enter in the window clicks it
    void setDefault(bool v) { FDefault = v; }
    bool Cancel() const { return FCancel; }        // Escape in the window clicks it
    void setCancel(bool v) { FCancel = v; }
    ModalResult ButtonModalResult() const { return FModalResult; }  // set on the form when clicked
    void setModalResult(ModalResult result) { FModalResult = result; }

    Event<Control&> OnClick;
    void click();   // operator
    bool CanFocus() const override;

protected:
    void keyDown(int key, unsigned shift) override;

private:
    std::string FCaption;
    Kind FKind;
    bool FDefault = false;
    bool FCancel = false;
    ModalResult FModalResult = mrNone;
};

// A graphic on/off button: a click toggles Active, then raises OnClick. Off at creation.
class PowerButton : public Control {
public:
    PowerButton(Container& parent, std::string caption = {});
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    bool Active() const { return FActive; }
    void setActive(bool active);

    Event<Control&> OnClick;
    void click();   // operator

private:
    std::string FCaption;
    bool FActive = false;
};

// Check box. Boxes with the same non-zero GroupIndex under the same parent are
// exclusive. With AllowAllUp off, clicking a checked grouped box leaves it checked
// (OnClick still runs). Setting Checked from code clears the partners, silently.
class CheckBox : public Control {
public:
    CheckBox(Container& parent, std::string caption = {});
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    bool Checked() const { return FChecked; }
    void setChecked(bool checked);
    int GroupIndex() const { return FGroupIndex; }
    void setGroupIndex(int index);
    bool AllowAllUp() const { return FAllowAllUp; }
    void setAllowAllUp(bool allow) { FAllowAllUp = allow; }

    Event<Control&> OnClick;
    void click();   // operator (Space on a focused box does the same)

protected:
    void keyDown(int key, unsigned shift) override;

private:
    void applyChecked(bool checked);
    std::string FCaption;
    bool FChecked = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
};

// A framed group of radio buttons; ItemIndex -1 = none.
class RadioGroup : public Control {
public:
    RadioGroup(Container& parent, std::string caption = {});
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    const std::vector<std::string>& Items() const { return FItems; }
    void setItems(std::vector<std::string> items);
    int ItemIndex() const { return FItemIndex; }
    void setItemIndex(int index);   // out of range -> -1
    int Columns() const { return FColumns; }
    void setColumns(int columns);

    Event<Control&> OnClick;
    void selectItem(int index);     // operator: OnClick when the choice changed

private:
    std::string FCaption;
    std::vector<std::string> FItems;
    int FItemIndex = -1;
    int FColumns = 1;
};

// Drop-down list (fixed items). ItemIndex -1 = none; an index out of range from code
// gives -1. OnChange only on an operator choice that changes the index.
class ComboBox : public Control {
public:
    explicit ComboBox(Container& parent, std::vector<std::string> items = {});
    const std::vector<std::string>& Items() const { return FItems; }
    void setItems(std::vector<std::string> items);   // keeps ItemIndex if still valid
    void addItem(std::string item);
    void clearItems();
    int ItemIndex() const { return FItemIndex; }
    void setItemIndex(int index);
    // The selected item's text ("" for none).
    std::string Text() const;
    const std::string& LabelCaption() const { return FLabelCaption; }
    void setLabelCaption(std::string caption);

    Event<Control&> OnChange;
    void selectItem(int index);   // operator

protected:
    void keyDown(int key, unsigned shift) override;   // Up/Down step through the items

private:
    std::vector<std::string> FItems;
    int FItemIndex = -1;
    std::string FLabelCaption;
};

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
// literal (":") jumps past it, so "7:05" typed after focusing gives " 7:05" on leaving.
class MaskEdit : public Edit {
public:
    MaskEdit(Container& parent, std::string labelCaption = {}, std::string mask = "!90:00;1; ");
    const std::string& EditMask() const { return FMask; }
    void setEditMask(std::string mask);
    // The mask applied to an empty field ("  :  " for the time mask).
    std::string emptyText() const;

protected:
    void focusEntered() override;
    void focusLeaving() override;
    bool insertChar(char c) override;
    bool deleteBack() override;
    bool deleteForward() override;

private:
    struct Slot { char kind; bool literal; char literalChar; };
    void parseMask();
    void alignFields();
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

// Multi-line text; the log windows append lines and rewrite the last one.
class Memo : public Control {
public:
    explicit Memo(Container& parent);
    const std::vector<std::string>& Lines() const { return FLines; }
    void setLines(std::vector<std::string> lines);
    int LineCount() const { return static_cast<int>(FLines.size()); }
    void addLine(std::string line);
    // Replaces the last line (adds one when empty).
    void replaceLastLine(std::string line);
    void setLine(int index, std::string line);   // ignored out of range
    void clear();
    std::string Text() const;                    // lines joined with '\n'
    void setText(const std::string& text);       // split at '\n'
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly);
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool wrap);
    // Lines beyond this are dropped from the top (0 = no limit).
    int MaxLines() const { return FMaxLines; }
    void setMaxLines(int maxLines);

    Event<Control&> OnChange;
    // Operator: the whole text as edited (not read-only memos only).
    void edit(const std::string& text);
    // Bumped by every change; resetCount() only by changes other than appending a
    // line or replacing the last one, so the view can follow a log incrementally.
    std::uint64_t revision() const { return FRevision; }
    std::uint64_t resetCount() const { return FResetCount; }

private:
    void trim();
    std::vector<std::string> FLines;
    bool FReadOnly = false;
    bool FWordWrap = true;
    int FMaxLines = 0;
    std::uint64_t FRevision = 0;
    std::uint64_t FResetCount = 0;
};

// ---------------------------------------------------------------------------------
// Progress and time
class ProgressBar : public Control {
public:
    explicit ProgressBar(Container& parent);
    int Min() const { return FMin; }
    void setMin(int v);
    int Max() const { return FMax; }
    void setMax(int v);
    int Position() const { return FPosition; }
    void setPosition(int v);                     // limited to Min..Max
    bool ShowPercentage() const { return FShowPercentage; }
    void setShowPercentage(bool show);
    // (Position - Min) * 100 / (Max - Min), integer; 0 when Max <= Min.
    int Percent() const;
    // What the bar shows: "37%" (or "" when percentages are off).
    std::string Text() const;
    void stepBy(int delta) { setPosition(FPosition + delta); }

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    bool FShowPercentage = true;
};

// Stopwatch display: counts loop time while started.
class Stopwatch : public Control {
public:
    explicit Stopwatch(Container& parent);
    void reset();          // zero; keeps running if it was
    void start();
    void stop();
    bool Running() const { return FRunning; }
    Millis Elapsed() const;          // ms
    // Shown time "hh:mm:ss".
    std::string Text() const;

private:
    Millis FAccumulated = 0;
    Millis FStartedAt = 0;
    bool FRunning = false;
};

struct StatusPanel {
    std::string Text;
    int Width = 50;           // pixels; the last panel takes the rest
    Alignment TextAlignment = Alignment::Left;
};

class StatusBar : public Control {
public:
    explicit StatusBar(Container& parent);
    const std::vector<StatusPanel>& Panels() const { return FPanels; }
    void setPanels(std::vector<StatusPanel> panels);
    void addPanel(std::string text, int width);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    // Empty text for an index out of range; setting one out of range is ignored.
    std::string PanelText(int index) const;
    void setPanelText(int index, std::string text);
    bool RightToLeft() const { return FRightToLeft; }
    void setRightToLeft(bool rtl);
    const std::string& SimpleText() const { return FSimpleText; }   // shown when no panels
    void setSimpleText(std::string text);

private:
    std::vector<StatusPanel> FPanels;
    bool FRightToLeft = false;
    std::string FSimpleText;
};

// ---------------------------------------------------------------------------------
// Scrolling
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Position, Track, Top, Bottom, EndScroll };
enum class ScrollBarKind { Horizontal, Vertical };

// OnScroll(Sender, Code, Pos) gets the position the action leads to (by reference:
// the handler may rewrite it); the bar then takes Pos (limited to Min..Max) and
// raises OnChange if it moved. LineUp/LineDown move by SmallChange, PageUp/PageDown by
// LargeChange, Top/Bottom to the ends; Track/Position carry the thumb's position.
class ScrollBar : public Control {
public:
    explicit ScrollBar(Container& parent, ScrollBarKind kind = ScrollBarKind::Horizontal);
    ScrollBarKind Kind() const { return FKind; }
    int Min() const { return FMin; }
    void setMin(int v);
    int Max() const { return FMax; }
    void setMax(int v);
    int Position() const { return FPosition; }
    void setPosition(int v);
    int SmallChange() const { return FSmallChange; }
    void setSmallChange(int v) { FSmallChange = v; }
    int LargeChange() const { return FLargeChange; }
    void setLargeChange(int v);

    Event<Control&, ScrollCode, int&> OnScroll;
    Event<Control&> OnChange;

    void scroll(ScrollCode code);            // operator: arrows, page areas, ends, end of scroll
    void scroll(ScrollCode code, int pos);   // operator: thumb at pos (Track, Position)

private:
    ScrollBarKind FKind;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
};

// ---------------------------------------------------------------------------------
// Containers with a face
class GroupBox : public Container {
public:
    GroupBox(Container& parent, std::string caption = {}, Layout layout = Layout::Column);
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);

private:
    std::string FCaption;
};

class PageControl;

class TabSheet : public Container {
public:
    TabSheet(PageControl& parent, std::string caption);
    ~TabSheet() override;
    PageControl& pageControl() const { return FPageControl; }
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    // "&&" shows one '&'; a single '&' marks the accelerator and is not shown.
    std::string displayCaption() const;
    bool TabVisible() const { return FTabVisible; }
    void setTabVisible(bool visible);
    int PageIndex() const;

private:
    PageControl& FPageControl;
    std::string FCaption;
    bool FTabVisible = true;
};

// Pages with tabs. The first page added is active. OnChanging(AllowChange) and
// OnChange run when the operator picks another page (selectPage), never when
// ActivePage is set from code.
class PageControl : public Container {
public:
    explicit PageControl(Container& parent);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TabSheet& Pages(int index) const { return *FPages.at(static_cast<std::size_t>(index)); }
    TabSheet* ActivePage() const { return FActive; }
    void setActivePage(TabSheet* page);
    int ActivePageIndex() const;           // -1 when none
    void setActivePageIndex(int index);
    Alignment TabAlignment() const { return FTabAlignment; }   // Right = tabs on the right side
    void setTabAlignment(Alignment alignment);

    Event<Control&, bool&> OnChanging;
    Event<Control&> OnChange;

    void selectPage(int index);    // operator: ignores hidden or disabled tabs
    void selectPage(TabSheet& page);

private:
    friend class TabSheet;
    void addPage(TabSheet& page);
    void removePage(TabSheet& page);
    std::vector<TabSheet*> FPages;
    TabSheet* FActive = nullptr;
    Alignment FTabAlignment = Alignment::Left;
};

// ---------------------------------------------------------------------------------
// Picture
class Image : public Control {
public:
    explicit Image(Container& parent);
    const Picture& picture() const { return FPicture; }
    void setPicture(Picture picture);
    // Decodes a JPEG file; on failure the picture is cleared and false returned.
    bool loadFromFile(const std::string& path, std::string* error = nullptr);
    bool loadFromMemory(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    bool Stretch() const { return FStretch; }
    void setStretch(bool stretch);
    bool Center() const { return FCenter; }
    void setCenter(bool center);

    Event<Control&> OnClick;
    void click();

private:
    Picture FPicture;
    bool FStretch = false;
    bool FCenter = false;
};

} // namespace platform
