// The Qt view of the window layer.
//
// What a page author can count on (a form laid out with these numbers fits the client
// size it gives; tests/platform_qt checks every figure):
//   Text        DejaVu Sans Condensed, 11 px characters, 13 px a line; a digit is 6 px wide.
//   Rows        edit, IP edit, mask edit, combo box: 21 px high; check box, radio button:
//               17 px; label: 13 px (one line of its font); button: 23 px; lamp: 13 x 13;
//               progress bar: 17 px; up-down: 15 x 21 beside its edit.
//   Spacing     4 px between the controls of a row, column or grid, and between the boxes.
//   Group box   caption line 13 px, then the frame: a group box is 15 + 4 px taller above
//               its first control and 2 + 4 px below the last one, 6 px wider on each side.
//               So n rows of edits make a group box of 25 * n + 21 px.
//   Tab page    the page control's tabs take 19 px at its top, its frame 2 px at the other
//               sides; controls start 4 px inside the page. So a page control W x H
//               holds controls in (W - 12) x (H - 29).
//   Panels      Row, Column and Grid have no margins and are as large as their controls
//               (unless they hold a memo, chart, page control or scroll bar, which take
//               the room left); a grid column is as wide as its widest cell. Group
//               boxes fill the width of their column. The form keeps 4 px round its
//               content; a status bar takes the bottom 19 px of the client area.
//   Widths      an edit is as wide as its MaxLength in its widest allowed character, and
//               a sign more when Signed (a Width given wins); a label as wide as the
//               widest text it has shown; a progress bar as wide as its room; a
//               control with a Width or Height keeps it; a caption label comes in front of
//               its field. Nothing grows with the window.
// A control given setBounds(left, top, width, height) is placed there in its parent's
// client area instead of being laid out; a label placed so still widens for its text
// around its alignment.
//
// The view changes only what differs from what a widget shows, and value widgets have
// fixed sizes and paint their own background, so a poll that changes one value repaints
// that one widget and re-lays-out nothing.
//
// This file is the view's core: a form's window, the widget built for each control,
// focus. QtViewImpl.h holds the Adapter base and the view's state; the adapters of each
// family of controls are in QtContainerAdapters.cpp (which lays out the boxes),
// QtEditAdapters.cpp, QtButtonAdapters.cpp, QtDisplayAdapters.cpp and QtChartAdapter.cpp.

#include "platform/qt/QtView.h"

#include "platform/qt/ModelLineEdit.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtViewImpl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <clocale>

namespace platform::qt {

// ---------------------------------------------------------------------------------
// The window of a form.
class FormWindow : public QWidget {
public:
    FormWindow(QtViewImpl& view, Form& form) : FView(view), FForm(form) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    Form& form() const { return FForm; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        // The person's close box: the form decides (OnCloseQuery, OnClose) and hides itself.
        FForm.closeBox();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int vk = toVirtualKey(event->key());
        if (vk == 0 || vk == keys::Tab) {
            QWidget::keyPressEvent(event);
            return;
        }
        FForm.pressKey(vk, shiftOf(event->modifiers()));
    }

private:
    QtViewImpl& FView;
    Form& FForm;
};

// The frame the form asks for: a single, dialog or no border is exactly the client
// size and cannot be resized or maximised; the border icons are the form's.
Qt::WindowFlags windowFlagsOf(const Form& f) {
    const BorderStyle border = f.FormBorderStyle();
    Qt::WindowFlags flags = border == BorderStyle::Dialog ? Qt::Dialog : Qt::Window;
    if (border == BorderStyle::None) return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const unsigned icons = f.FormBorderIcons();
    if (icons & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // The platform shows minimise and maximise only on a single or sizeable frame,
        // help only without them.
        if (border != BorderStyle::Dialog && (icons & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (border == BorderStyle::Sizeable && (icons & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
        if ((icons & biHelp) && !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)))
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (f.StayOnTop()) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

struct FormAdapter : Adapter {
    using Adapter::Adapter;
    std::optional<QString> shownTitle;
    std::optional<std::array<int, 3>> shownFrame;   // client width, height, border style
    std::optional<Color> shownColor;
    void sync() override {
        Form& f = static_cast<Form&>(*control);
        if (differs(shownTitle, q(f.Caption()))) outer->setWindowTitle(*shownTitle);
        if (differs(shownColor, f.BackColor())) {
            QPalette pal;
            if (f.BackColor() != clDefault) pal.setColor(QPalette::Window, toQColor(f.BackColor()));
            outer->setPalette(pal);
        }
        const std::array<int, 3> frame{f.ClientWidth(), f.ClientHeight(), static_cast<int>(f.FormBorderStyle())};
        if (f.ClientWidth() > 0 && f.ClientHeight() > 0 && differs(shownFrame, frame)) {
            if (f.FormBorderStyle() == BorderStyle::Sizeable) {
                outer->setMinimumSize(0, 0);
                outer->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                outer->resize(f.ClientWidth(), f.ClientHeight());
            } else {
                outer->setFixedSize(f.ClientWidth(), f.ClientHeight());
            }
        }
        // Shown by formShown, once placed; hidden here as well as by formHidden.
        if (!f.Shown() && outer->isVisible()) outer->hide();
        view.syncFocus(f);
    }
    void fit() override {}
};

QtViewImpl::QtViewImpl(Application& a) : app(a) {
    installCompactLook();
    focusConnection = QObject::connect(qApp, &QApplication::focusChanged, qApp,
                                       [this](QWidget*, QWidget* now) { qtFocusChanged(now); });
}
QtViewImpl::~QtViewImpl() {
    QObject::disconnect(focusConnection);
    for (auto& [control, adapter] : adapters) const_cast<Control*>(control)->setObserver(nullptr);
    adapters.clear();
    windows.clear();
}

void QtViewImpl::forgetSubtree(Control& control) {
    if (auto* container = dynamic_cast<Container*>(&control))
        for (Control* child : container->children()) forgetSubtree(*child);
    auto it = adapters.find(&control);
    if (it == adapters.end()) return;
    byWidget.erase(it->second->inner);
    control.setObserver(nullptr);
    adapters.erase(it);
}

QWidget* QtViewImpl::build(Control& control) {
    std::unique_ptr<Adapter> adapter;
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;

    if (QWidget* box = buildBox(control)) return box;
    // Every kind of control is a class of its own: one family at most builds it.
    if (!buildField(control, adapter, outer, inner) && !buildButton(control, adapter, outer, inner) &&
        !buildDisplay(control, adapter, outer, inner) && !buildChart(control, adapter, outer, inner)) {
        outer = new QWidget();
        adapter = std::make_unique<ContainerAdapter>(*this, control);
    }
    // Value widgets paint their own background: a new value repaints them alone.
    if (dynamic_cast<Label*>(&control) || dynamic_cast<Led*>(&control) || dynamic_cast<CheckBox*>(&control) ||
        dynamic_cast<Button*>(&control) || dynamic_cast<PowerButton*>(&control) ||
        dynamic_cast<ProgressBar*>(&control) || dynamic_cast<Stopwatch*>(&control) ||
        dynamic_cast<StatusBar*>(&control) || dynamic_cast<Image*>(&control))
        makeOpaque(outer);
    adapter->outer = outer;
    adapter->inner = inner;
    Adapter& ref = add(control, std::move(adapter));
    ref.syncAll();
    return outer;
}

// ---------------------------------------------------------------------------------
QtView::QtView(Application& app) : FImpl(std::make_unique<QtViewImpl>(app)) { app.setView(this); }

QtView::~QtView() {
    if (FImpl->app.view() == this) FImpl->app.setView(nullptr);
}

// Centred as the form asks: on the screen, or on the main window.
void QtViewImpl::placeWindow(Form& form, QWidget* window) {
    if (form.Position() == FormPosition::Designed) return;
    QRect area;
    if (form.Position() == FormPosition::MainFormCenter && app.MainForm() && app.MainForm() != &form) {
        auto main = windows.find(app.MainForm());
        if (main != windows.end() && main->second->isVisible()) area = main->second->frameGeometry();
    }
    if (!area.isValid()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    const QSize size = window->frameGeometry().size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void QtView::formShown(Form& form) {
    auto it = FImpl->windows.find(&form);
    const bool created = it == FImpl->windows.end();
    if (created) {
        auto window = std::make_unique<FormWindow>(*FImpl, form);
        // The form's controls in its client area; a status bar below them, the whole
        // width of the window.
        auto* frame = new QVBoxLayout(window.get());
        frame->setContentsMargins(0, 0, 0, 0);
        frame->setSpacing(0);
        auto* client = new QWidget(window.get());
        frame->addWidget(client, 1);
        QLayout* layout = FImpl->makeLayout(form, client);
        auto a = std::make_unique<FormAdapter>(*FImpl, form);
        a->outer = window.get();
        FImpl->add(form, std::move(a));
        FImpl->buildChildren(form, layout, frame);
        window->setWindowFlags(windowFlagsOf(form));
        it = FImpl->windows.emplace(&form, std::move(window)).first;
    }
    QWidget* w = it->second.get();
    w->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    if (auto a = FImpl->adapters.find(&form); a != FImpl->adapters.end()) a->second->syncAll();
    if (created) FImpl->placeWindow(form, w);
    w->show();
    w->raise();
    w->activateWindow();
    FImpl->syncFocus(form);
}

void QtView::formHidden(Form& form) {
    auto it = FImpl->windows.find(&form);
    if (it != FImpl->windows.end()) it->second->hide();
}

void QtView::formDestroyed(Form& form) {
    auto it = FImpl->windows.find(&form);
    FImpl->forgetSubtree(form);
    if (it != FImpl->windows.end()) {
        std::unique_ptr<FormWindow> window = std::move(it->second);
        FImpl->windows.erase(it);
        window->hide();
        // Deleted later (this may run inside one of its own events); until then none
        // of its widgets may reach the controls, which are gone.
        window->blockSignals(true);
        for (QObject* child : window->findChildren<QObject*>()) child->blockSignals(true);
        for (QTimer* timer : window->findChildren<QTimer*>()) timer->stop();
        for (QWidget* w : window->findChildren<QWidget*>())
            if (auto* line = dynamic_cast<ModelLineEdit*>(w)) line->alive = false;
        window.release()->deleteLater();
    }
}

QWidget* QtView::windowOf(const Form& form) const {
    auto it = FImpl->windows.find(&form);
    return it == FImpl->windows.end() ? nullptr : it->second.get();
}

QWidget* QtView::widgetOf(const Control& control) const {
    if (auto* f = dynamic_cast<const Form*>(&control)) return windowOf(*f);
    auto it = FImpl->adapters.find(&control);
    if (it == FImpl->adapters.end()) return nullptr;
    return it->second->inner ? it->second->inner : it->second->outer;
}

int runApplication(int argc, char** argv, const std::function<void(Application&)>& setup) {
    QApplication qapp(argc, argv);
    // Qt sets the C library's locale from the environment; numbers in files and
    // printf stay in "C" notation. The operator's separator is read separately.
    std::setlocale(LC_NUMERIC, "C");
    loadDecimalSeparatorFromLocale();
    QtEventLoop loop;
    QtDialogs dialogs;
    Application app(loop, dialogs);
    QtView view(app);
    try {
        setup(app);
    } catch (...) {
        app.handleException(std::current_exception());
        return 1;
    }
    if (!app.MainForm()) return 0;
    app.Run();
    return 0;
}

} // namespace platform::qt
