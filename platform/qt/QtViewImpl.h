#pragma once
// Inside the Qt view (this folder only, not installed): the helpers every adapter uses,
// the Adapter that keeps one widget in step with its control, and QtViewImpl, the view's
// state. QtView.cpp is the view's core; the adapters of each family of controls, with the
// widgets they build, are in the Qt*Adapter(s).cpp files beside it.

#include "platform/controls/Controls.h"
#include "platform/qt/CompactStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::qt {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

inline QColor toQColor(Color c) {
    if ((c & 0xFF000000u) == clSystemColor) {
        const QPalette pal = QApplication::palette();
        switch (c) {
        case clWindow: return pal.color(QPalette::Base);
        case clWindowText: return pal.color(QPalette::WindowText);
        case clHighlightText: return pal.color(QPalette::HighlightedText);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

inline unsigned shiftOf(Qt::KeyboardModifiers m) {
    unsigned s = ssNone;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

// Qt key -> the virtual key the forms know; 0 when there is none.
inline int toVirtualKey(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return keys::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return keys::Enter;
    case Qt::Key_Escape: return keys::Escape;
    case Qt::Key_Backspace: return keys::Backspace;
    case Qt::Key_Delete: return keys::Delete;
    case Qt::Key_Tab: return keys::Tab;
    case Qt::Key_Left: return keys::Left;
    case Qt::Key_Right: return keys::Right;
    case Qt::Key_Up: return keys::Up;
    case Qt::Key_Down: return keys::Down;
    case Qt::Key_Home: return keys::Home;
    case Qt::Key_End: return keys::End;
    case Qt::Key_PageUp: return keys::PageUp;
    case Qt::Key_PageDown: return keys::PageDown;
    case Qt::Key_Space: return keys::Space;
    default: return 0;
    }
}

inline Qt::Alignment toQtAlignment(Alignment a) {
    return a == Alignment::Right ? Qt::AlignRight : a == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
}

// True (and remembers the new value) when what a widget shows must change.
template <class T>
bool differs(std::optional<T>& shown, const T& now) {
    if (shown && *shown == now) return false;
    shown = now;
    return true;
}

// A widget that paints its whole rectangle itself: its parents are not repainted when
// it changes. It fills with the window colour it inherits, so it blends in.
inline void makeOpaque(QWidget* w) {
    w->setAutoFillBackground(true);
    w->setBackgroundRole(QPalette::Window);
}

// Fixed sizes: a widget whose size cannot change does not ask its parents to lay out
// again when its content changes.
inline void fixWidth(QWidget* w, int width) {
    if (w->minimumWidth() != width || w->maximumWidth() != width) w->setFixedWidth(width);
}
inline void fixHeight(QWidget* w, int height) {
    if (w->minimumHeight() != height || w->maximumHeight() != height) w->setFixedHeight(height);
}

class QtViewImpl;

// One per control shown: builds nothing itself, keeps a widget in step with the control.
// It remembers what it has applied and changes only what differs.
struct Adapter {
    Adapter(QtViewImpl& v, Control& c) : view(v), control(&c) {}
    virtual ~Adapter() = default;
    // Common state, then the kind's own, then its size.
    void syncAll() {
        if (!control || !outer) return;
        // A form's window is shown by formShown; a widget not yet placed in its
        // parent's layout must not turn into a window of its own.
        // The tab widget alone shows and hides its pages: a page shown from here
        // would paint over the current one.
        if (dynamic_cast<Form*>(control) == nullptr && dynamic_cast<TabSheet*>(control) == nullptr &&
            outer->parentWidget() != nullptr && differs(shownVisible, control->Visible()))
            outer->setVisible(control->Visible());
        if (differs(shownEnabled, control->Enabled())) outer->setEnabled(control->Enabled());
        if (differs(shownHint, control->Hint())) outer->setToolTip(q(control->Hint()));
        if (inner) applyLook(inner);
        sync();
        fit();
    }
    // The kind's own state.
    virtual void sync() {}
    // The kind's natural size when the form gives none; -1 leaves it to the layout.
    virtual int naturalWidth() { return -1; }
    virtual int naturalHeight() { return -1; }
    // The widget whose width is the control's: the field, when a caption label comes
    // in front of it.
    QWidget* field() const { return inner && inner != outer && inner->parentWidget() == outer ? inner : outer; }
    virtual void fit() {
        if (control->Positioned()) {
            place(QRect(control->Left(), control->Top(), control->Width(), control->Height()));
            return;
        }
        const int w = control->Width() > 0 ? control->Width() : naturalWidth();
        const int h = control->Height() > 0 ? control->Height() : naturalHeight();
        if (w >= 0) fixWidth(field(), w);
        if (h >= 0) fixHeight(outer, h);
    }
    void place(QRect r) {
        if (r.width() <= 0) r.setWidth(outer->sizeHint().width());
        if (r.height() <= 0) r.setHeight(outer->sizeHint().height());
        if (differs(shownBounds, r)) outer->setGeometry(r);
    }
    void applyLook(QWidget* w) {
        const std::array<std::uint32_t, 4> look{control->FontColor(), control->BackColor(),
                                                control->FontBold() ? 1u : 0u,
                                                static_cast<std::uint32_t>(control->FontHeight())};
        if (!differs(shownLook, look)) return;
        // Only what the control sets; the rest comes from the parents.
        QPalette pal;
        if (control->FontColor() != clDefault) {
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                pal.setColor(role, toQColor(control->FontColor()));
        }
        if (control->BackColor() != clDefault) {
            pal.setColor(QPalette::Window, toQColor(control->BackColor()));
            pal.setColor(QPalette::Base, toQColor(control->BackColor()));
            w->setAutoFillBackground(true);
        }
        w->setPalette(pal);
        QFont f;
        if (control->FontBold()) f.setBold(true);
        if (control->FontHeight() > 0) f.setPixelSize(control->FontHeight());
        w->setFont(f);
    }

    QtViewImpl& view;
    Control* control;
    QWidget* outer = nullptr;   // what the layout holds (may carry a caption label)
    QWidget* inner = nullptr;   // the widget that takes the focus / shows the value
    std::optional<bool> shownVisible, shownEnabled;
    std::optional<std::string> shownHint;
    std::optional<std::array<std::uint32_t, 4>> shownLook;
    std::optional<QRect> shownBounds;
};

// A row, column or grid, or a control with nothing of its own to show.
struct ContainerAdapter : Adapter {
    using Adapter::Adapter;
};

class FormWindow;

class QtViewImpl : public ControlObserver {
public:
    // In QtView.cpp, where a FormWindow is a complete type.
    explicit QtViewImpl(Application& a);
    ~QtViewImpl() override;

    void controlChanged(Control& control) override {
        auto it = adapters.find(&control);
        if (it == adapters.end()) return;
        it->second->syncAll();
        if (auto* container = dynamic_cast<Container*>(&control)) checkChildren(*container);
    }

    void controlDestroyed(Control& control) override {
        auto it = adapters.find(&control);
        if (it == adapters.end()) return;
        if (it->second->outer && dynamic_cast<Form*>(&control) == nullptr) it->second->outer->hide();
        byWidget.erase(it->second->inner);
        adapters.erase(it);
    }

    QWidget* build(Control& control);
    // The widget and adapter of a control of one family (false or nullptr for a
    // control of another family), each in its family's file.
    QWidget* buildBox(Control& control);
    bool buildField(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner);
    bool buildButton(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner);
    bool buildDisplay(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner);
    bool buildChart(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner);
    void buildChildren(Container& container, QLayout* layout, QBoxLayout* bottom = nullptr);
    QLayout* makeLayout(Container& container, QWidget* owner);
    void checkChildren(Container& container);
    void forgetSubtree(Control& control);
    void placeWindow(Form& form, QWidget* window);

    Adapter& add(Control& control, std::unique_ptr<Adapter> adapter) {
        Adapter& ref = *adapter;
        if (ref.inner) byWidget[ref.inner] = &control;
        adapters[&control] = std::move(adapter);
        control.setObserver(this);
        return ref;
    }

    void qtFocusChanged(QWidget* now) {
        if (syncingFocus || now == nullptr) return;
        for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
            auto it = byWidget.find(w);
            if (it == byWidget.end()) continue;
            Control* c = it->second;
            if (c->CanFocus() && !c->Focused()) c->focus();
            syncFocus(c->form());
            return;
        }
    }

    // The model's focus shown by Qt.
    void syncFocus(Form& form) {
        Control* active = form.ActiveControl();
        if (!active) return;
        auto it = adapters.find(active);
        if (it == adapters.end() || !it->second->inner) return;
        QWidget* w = it->second->inner;
        if (QApplication::focusWidget() == w || !w->isVisible()) return;
        syncingFocus = true;
        w->setFocus(Qt::OtherFocusReason);
        syncingFocus = false;
    }

    Application& app;
    std::map<const Control*, std::unique_ptr<Adapter>> adapters;
    std::map<QWidget*, Control*> byWidget;
    std::map<const Form*, std::unique_ptr<FormWindow>> windows;
    std::map<const Container*, std::size_t> childCount;
    bool syncingFocus = false;
    QMetaObject::Connection focusConnection;
};

} // namespace platform::qt
