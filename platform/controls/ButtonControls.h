#pragma once
// Buttons and boxes: push and on/off buttons, check boxes, radio groups, drop-down
// lists. Part of the standard controls (StdControls.h).

#include "platform/controls/Control.h"
#include "platform/controls/Dialogs.h"

#include <string>
#include <vector>

namespace platform {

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

} // namespace platform
