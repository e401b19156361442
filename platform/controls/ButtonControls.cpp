/*
 * Implements the push button, power button, check box, radio group and combo box on top of
 * Control. Setters store the new value and call changed(). User paths (click, selectItem, keyDown)
 * first check canOperate, usually take focus, then check canOperate again, because the focus move
 * may disable the control. Only after that do they raise OnClick or OnChange; the setters shown
 * never raise those events. Check boxes with the same nonzero group index under one parent form an
 * exclusive group.
 */
#include "platform/controls/ButtonControls.h"

#include "platform/controls/Form.h"

#include <algorithm>

namespace platform {

// --- Button ----------------------------------------------------------------------
Button::Button(Container& parent, std::string caption, Kind kind)
    : Control(parent, true), FCaption(std::move(caption)), FKind(kind) {}

void Button::setCaption(std::string caption) {
    // An equal caption returns early, so changed() is not called.
    if (FCaption == caption) return;
    FCaption = std::move(caption);
    changed();
}

bool Button::CanFocus() const { return Control::CanFocus(); }

void Button::click() {
    if (!canOperate()) return;
    // Only Standard buttons take focus before acting, and the click is dropped if they cannot;
    // other kinds act without moving focus.
    if (FKind == Kind::Standard && !takeFocusForClick()) return;
    if (!canOperate()) return;   // the exit handler that ran may have disabled it
    // A modal result is set on the owning form before OnClick runs, so the handler already sees
    // it.
    if (FModalResult != mrNone) form().setModalResult(FModalResult);
    OnClick(*this);
}

void Button::keyDown(int key, unsigned shift) {
    // Enter and Space both press the button; every other key goes to Control's default handling.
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

void PowerButton::click() {
    if (!canOperate()) return;
    // The toggle and changed() come before OnClick, so the handler reads the new state; setActive
    // changes the state without raising OnClick.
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

void CheckBox::applyChecked(bool checked) {
    // Checking a grouped box unchecks each other checked sibling of the same group, with no
    // OnClick for them. With A and B in group 1 and A checked, checking B clears A and then sets
    // B. Unchecking touches this box only.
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

void CheckBox::setGroupIndex(int index) {
    FGroupIndex = index;
    // Re-applying the check makes the group exclusive at once: a box that is already checked and
    // joins a group clears the checked boxes of that group.
    if (FChecked) applyChecked(true);
}

void CheckBox::click() {
    if (!canOperate()) return;
    if (!takeFocusForClick() || !canOperate()) return;
    // Without FAllowAllUp, a grouped box cannot be unchecked by a click, so one box of the group
    // stays checked.
    if (FChecked && FGroupIndex != 0 && !FAllowAllUp) {
        // A checked box of an exclusive group stays checked; the click still counts.
    } else {
        applyChecked(!FChecked);
    }
    // OnClick fires even when the state was kept.
    OnClick(*this);
}

void CheckBox::keyDown(int key, unsigned shift) {
    // Only Space toggles a check box; Enter goes on to Control.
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

void RadioGroup::setItems(std::vector<std::string> items) {
    FItems = std::move(items);
    // An index past the new list becomes -1. A lower index is kept, even if it now names a
    // different item.
    if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
    changed();
}

void RadioGroup::setItemIndex(int index) {
    // An out-of-range index clears the selection: setItemIndex(5) on three items gives -1.
    if (index < 0 || index >= static_cast<int>(FItems.size())) index = -1;
    if (FItemIndex == index) return;
    FItemIndex = index;
    changed();
}

void RadioGroup::setColumns(int columns) {
    // Zero or negative column counts become 1.
    FColumns = std::max(1, columns);
    changed();
}

void RadioGroup::selectItem(int index) {
    if (!canOperate() || index < 0 || index >= static_cast<int>(FItems.size())) return;
    if (!takeFocusForClick() || !canOperate()) return;
    // Choosing the selected item again raises no OnClick.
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
    // Adding an item keeps the current selection.
    FItems.push_back(std::move(item));
    changed();
}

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

std::string ComboBox::Text() const {
    // With nothing selected, Text is empty.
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

void ComboBox::keyDown(int key, unsigned shift) {
    if (key == keys::Down) {
        // At the last item Down does nothing, and at the first Up does nothing; both keys are
        // still consumed. With nothing selected, Down selects item 0.
        if (FItemIndex + 1 < static_cast<int>(FItems.size())) selectItem(FItemIndex + 1);
        return;
    }
    if (key == keys::Up) {
        if (FItemIndex > 0) selectItem(FItemIndex - 1);
        return;
    }
    Control::keyDown(key, shift);
}

} // namespace platform
