/*
 * Implements the base control and the layout containers. A control joins its parent's child list
 * when constructed. When destroyed it tells its observer, leaves its parent and tells its form, in
 * that order. Each state change goes through changed(), which forwards to the one observer if one
 * is set. Operator actions check canOperate and go through the form's focus handling (moveFocus,
 * focusNext, pressKey).
 */
#include "platform/controls/Control.h"

#include "platform/controls/Form.h"

#include <algorithm>

namespace platform {

// The form pointer comes from the parent, so every control in a tree shares its root form.
Control::Control(Container& parent, bool focusable) : FFocusable(focusable), FForm(&parent.form()), FParent(&parent) {
    parent.addChild(*this);
}

// The form's own base: it has no parent and its FForm points to itself.
Control::Control(Form& self) : FForm(&self) {}

Control::~Control() {
    if (FObserver) FObserver->controlDestroyed(*this);
    if (FParent) FParent->removeChild(*this);
    // The form is itself a Control, so this comparison keeps a form that is being destroyed from
    // reporting itself gone to itself.
    if (FForm && static_cast<const void*>(FForm) != static_cast<const void*>(this)) FForm->controlGone(*this);
}

void Control::changed() {
    if (FObserver) FObserver->controlChanged(*this);
}

void Control::setHint(std::string hint) {
    FHint = std::move(hint);
    changed();
}

void Control::setEnabled(bool enabled) {
    // Setters that compare first only notify the view on a real change; setBounds notifies on
    // every call.
    if (FEnabled == enabled) return;
    FEnabled = enabled;
    changed();
}

void Control::setVisible(bool visible) {
    if (FVisible == visible) return;
    FVisible = visible;
    changed();
}

bool Control::Showing() const {
    for (const Control* c = this; c != nullptr; c = c->FParent) {
        // The walk stops at the form, so the form's own Visible and Enabled do not count: a button
        // in a hidden panel is not Showing, but one on a hidden form is.
        if (static_cast<const void*>(c) == static_cast<const void*>(FForm)) break;
        if (!c->FVisible) return false;
    }
    return true;
}

bool Control::canOperate() const {
    for (const Control* c = this; c != nullptr; c = c->FParent) {
        if (static_cast<const void*>(c) == static_cast<const void*>(FForm)) break;
        if (!c->FVisible || !c->FEnabled) return false;
    }
    return true;
}

void Control::setWidth(int width) {
    if (FWidth == width) return;
    FWidth = width;
    changed();
}

void Control::setHeight(int height) {
    if (FHeight == height) return;
    FHeight = height;
    changed();
}

void Control::setBounds(int left, int top, int width, int height) {
    FPositioned = true;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    changed();
}

void Control::setFontHeight(int pixels) {
    if (FFontHeight == pixels) return;
    FFontHeight = pixels;
    changed();
}

void Control::setFontColor(Color color) {
    if (FFontColor == color) return;
    FFontColor = color;
    changed();
}

void Control::setFontBold(bool bold) {
    if (FFontBold == bold) return;
    FFontBold = bold;
    changed();
}

void Control::setBackColor(Color color) {
    if (FBackColor == color) return;
    FBackColor = color;
    changed();
}

bool Control::Focused() const { return FForm != nullptr && FForm->ActiveControl() == this; }

bool Control::CanFocus() const { return FFocusable && canOperate(); }

void Control::SetFocus() {
    if (!CanFocus()) return;
    FForm->moveFocus(this, true);
}

void Control::focus() {
    if (!CanFocus()) return;
    FForm->moveFocus(this, true);
}

bool Control::takeFocusForClick() {
    // Returns true when the control has the focus already or can never hold it, so such clicks go
    // ahead. Otherwise it needs moveFocus to succeed and the focus to still be here afterwards,
    // since an exit handler may have kept it elsewhere.
    if (Focused()) return true;
    if (!CanFocus()) return true;   // controls that never hold the focus
    return FForm->moveFocus(this, true) && Focused();
}

void Control::leave() {
    if (!canOperate() || FForm == nullptr) return;
    // A field that the operator is in; if the test set it up without focusing it,
    // it counts as focused now (no events).
    if (!Focused()) {
        if (!CanFocus()) return;
        // With the focus set here, focusNext leaves from this control.
        FForm->setActiveControl(this);
    }
    FForm->focusNext(false);
}

void Control::pressKey(int key, unsigned shift) {
    if (!canOperate()) return;
    // An unfocused control that can take the focus takes it first, and the key is dropped if the
    // focus cannot be taken. A control that cannot focus hands the key straight to the form.
    if (!Focused() && CanFocus()) {
        if (!FForm->moveFocus(this, true) || !Focused()) return;
    }
    FForm->pressKey(key, shift);
}

void Control::keyDown(int key, unsigned shift) {
    // Default handling: Tab moves the focus forward, and backwards when Shift is held.
    if (key == keys::Tab) FForm->focusNext((shift & ssShift) != 0);
}

// ---------------------------------------------------------------------------------

Container::Container(Container& parent, Layout layout) : Control(parent), FLayout(layout) {}

Container::Container(Form& self) : Control(self) {}

Container::~Container() {
    // Clearing each child's parent pointer stops the children's destructors from calling
    // removeChild on this container once it is gone.
    for (Control* c : FChildren) c->FParent = nullptr;
}

void Container::addChild(Control& child) {
    FChildren.push_back(&child);
    changed();
}

void Container::removeChild(Control& child) {
    FChildren.erase(std::remove(FChildren.begin(), FChildren.end(), &child), FChildren.end());
    changed();
}

void Container::setLayout(Layout layout) {
    FLayout = layout;
    changed();
}

void Container::setColumns(int columns) {
    // Columns is at least 1: setColumns(0) or a negative value gives 1.
    FColumns = std::max(1, columns);
    changed();
}

void Container::setSpacing(int spacing) {
    FSpacing = spacing;
    changed();
}

} // namespace platform
