#pragma once
// Base of every headless control, and the layout containers.
//
// A control is constructed with its parent container (a Form, GroupBox, TabSheet,
// Row, Column, Grid, Panel); it registers with that parent in construction order,
// which is also the layout and tab order. Controls are normally data members of the
// form class, declared after their parent; Form::make<T>() creates extra ones owned
// by the form. A control that is destroyed leaves its parent and its form.
//
// State changes from code never raise the control's click/change/exit events.
// The view (Qt) watches a control through ControlObserver and repaints from its state.

#include "platform/controls/Event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Control;
class Container;
class Form;

// Colours as 0x00BBGGRR values (the numbers the forms were designed with).
using Color = std::uint32_t;
constexpr Color clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr Color clDefault = 0xFF000000;   // "the platform's own colour"
// System colours: the view's palette decides what they look like.
constexpr Color clSystemColor = 0x80000000;
constexpr Color clWindow = clSystemColor | 5, clWindowText = clSystemColor | 8,
                clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15;

// Key codes (virtual keys) and the characters that OnKeyPress sees.
namespace keys {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27, Space = 32, PageUp = 33,
              PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
              Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117,
              F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
}
// Shift state of a key event (bit set).
enum ShiftState : unsigned { ssNone = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };

enum class Alignment { Left, Center, Right };

// Implemented by the view; one observer per control at most.
class ControlObserver {
public:
    virtual ~ControlObserver() = default;
    // Any state of the control changed (text, enabled, items, children, ...).
    virtual void controlChanged(Control& control) = 0;
    // The control is being destroyed; the observer must forget it.
    virtual void controlDestroyed(Control& control) = 0;
};

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    Container* Parent() const { return FParent; }
    Form& form() const { return *FForm; }

    const std::string& Name() const { return FName; }
    void setName(std::string name) { FName = std::move(name); }
    int Tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }
    const std::string& Hint() const { return FHint; }
    void setHint(std::string hint);

    bool Enabled() const { return FEnabled; }
    void setEnabled(bool enabled);
    bool Visible() const { return FVisible; }
    void setVisible(bool visible);
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    // Visible, and every parent up to the form visible (the form itself need not be shown).
    bool Showing() const;
    // Enabled and Showing, and every parent enabled: operator actions are accepted.
    bool canOperate() const;

    // Size in pixels; 0 = the natural size. A width or height given is kept as given
    // (the field of an edit with a caption label; the label comes on top).
    int Width() const { return FWidth; }
    void setWidth(int width);
    int Height() const { return FHeight; }
    void setHeight(int height);
    // A fixed place in the parent's client area: the view puts the control at (left, top)
    // with the given size instead of laying it out among its siblings.
    void setBounds(int left, int top, int width, int height);
    bool Positioned() const { return FPositioned; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }

    Color FontColor() const { return FFontColor; }
    void setFontColor(Color color);
    bool FontBold() const { return FFontBold; }
    void setFontBold(bool bold);
    // Character height in pixels (a form's font height without its sign); 0 = the view's.
    int FontHeight() const { return FFontHeight; }
    void setFontHeight(int pixels);
    Color BackColor() const { return FBackColor; }
    void setBackColor(Color color);

    // Focus. A control that cannot take the focus (labels, containers, hidden or
    // disabled controls) ignores SetFocus. SetFocus runs the OnExit of the control
    // that loses the focus (as when the operator moves it); if that handler puts the
    // focus back (SetFocus on itself), the focus stays there.
    bool Focused() const;
    virtual bool CanFocus() const;
    void SetFocus();
    bool TabStop() const { return FTabStop; }
    void setTabStop(bool tabStop) { FTabStop = tabStop; }

    Event<Control&> OnEnter;
    Event<Control&> OnExit;

    // Operator: moves the focus to the next control of the form (Tab key).
    // Runs this control's OnExit; a handler that refocuses the control keeps the focus.
    void leave();
    // Operator: puts the focus into this control (a mouse click on it).
    void focus();
    // Operator: a key pressed while this control has the focus (virtual key code).
    // The form's OnKeyDown sees it first when KeyPreview is on.
    virtual void pressKey(int key, unsigned shift = ssNone);

    void setObserver(ControlObserver* observer) { FObserver = observer; }
    ControlObserver* observer() const { return FObserver; }

protected:
    explicit Control(Container& parent, bool focusable = false);
    // The form itself (no parent).
    explicit Control(Form& self);

    // Tells the view that the state changed.
    void changed();
    // Hooks for the focus machinery: the control got the focus / is losing it
    // (called before its OnExit).
    virtual void focusEntered() {}
    virtual void focusLeaving() {}
    // Key handling after the form's preview; returns true when used.
    virtual void keyDown(int key, unsigned shift);
    // Operator clicks that take the focus first (standard controls) call this;
    // returns false when the focus could not be taken (an exit handler kept it).
    bool takeFocusForClick();
    bool FFocusable = false;

private:
    friend class Container;
    friend class Form;
    Form* FForm = nullptr;
    Container* FParent = nullptr;
    std::string FName;
    std::string FHint;
    int FTag = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FTabStop = true;
    int FWidth = 0;
    int FHeight = 0;
    bool FPositioned = false;
    int FLeft = 0;
    int FTop = 0;
    Color FFontColor = clDefault;
    bool FFontBold = false;
    int FFontHeight = 0;
    Color FBackColor = clDefault;
    ControlObserver* FObserver = nullptr;
};

// A control holding other controls, laid out as a column, a row, or a grid filled
// row by row.
class Container : public Control {
public:
    enum class Layout { Column, Row, Grid };

    ~Container() override;

    const std::vector<Control*>& children() const { return FChildren; }
    Layout layout() const { return FLayout; }
    void setLayout(Layout layout);
    int Columns() const { return FColumns; }          // for Layout::Grid
    void setColumns(int columns);
    int Spacing() const { return FSpacing; }          // pixels between children; -1 = default
    void setSpacing(int spacing);

protected:
    explicit Container(Container& parent, Layout layout = Layout::Column);
    explicit Container(Form& self);

private:
    friend class Control;
    void addChild(Control& child);
    void removeChild(Control& child);
    std::vector<Control*> FChildren;
    Layout FLayout = Layout::Column;
    int FColumns = 2;
    int FSpacing = -1;
};

// An invisible container (no frame, no caption).
class Panel : public Container {
public:
    explicit Panel(Container& parent, Layout layout = Layout::Column) : Container(parent, layout) {}
};
class Row : public Panel {
public:
    explicit Row(Container& parent) : Panel(parent, Layout::Row) {}
};
class Column : public Panel {
public:
    explicit Column(Container& parent) : Panel(parent, Layout::Column) {}
};
class Grid : public Panel {
public:
    Grid(Container& parent, int columns) : Panel(parent, Layout::Grid) { setColumns(columns); }
};
// Empty space that takes what is left in a row or column.
class Spacer : public Control {
public:
    explicit Spacer(Container& parent) : Control(parent) {}
};

} // namespace platform
