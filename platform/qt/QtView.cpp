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

#include "platform/qt/QtView.h"

#include "platform/controls/Controls.h"
#include "platform/qt/CompactStyle.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <qdrawutil.h>

#include <clocale>
#include <cmath>
#include <map>
#include <optional>

namespace platform::qt {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QColor toQColor(Color c) {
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

unsigned shiftOf(Qt::KeyboardModifiers m) {
    unsigned s = ssNone;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

// Qt key -> the virtual key the forms know; 0 when there is none.
int toVirtualKey(int key) {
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

Qt::Alignment toQtAlignment(Alignment a) {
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
void makeOpaque(QWidget* w) {
    w->setAutoFillBackground(true);
    w->setBackgroundRole(QPalette::Window);
}

// Fixed sizes: a widget whose size cannot change does not ask its parents to lay out
// again when its content changes.
void fixWidth(QWidget* w, int width) {
    if (w->minimumWidth() != width || w->maximumWidth() != width) w->setFixedWidth(width);
}
void fixHeight(QWidget* w, int height) {
    if (w->minimumHeight() != height || w->maximumHeight() != height) w->setFixedHeight(height);
}

} // namespace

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

class FormWindow;

class QtViewImpl : public ControlObserver {
public:
    explicit QtViewImpl(Application& a) : app(a) {
        installCompactLook();
        focusConnection = QObject::connect(qApp, &QApplication::focusChanged, qApp,
                                           [this](QWidget*, QWidget* now) { qtFocusChanged(now); });
    }
    ~QtViewImpl() override {
        QObject::disconnect(focusConnection);
        for (auto& [control, adapter] : adapters) const_cast<Control*>(control)->setObserver(nullptr);
        adapters.clear();
        windows.clear();
    }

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

// ---------------------------------------------------------------------------------
struct ContainerAdapter : Adapter {
    using Adapter::Adapter;
};

struct GroupBoxAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto* box = static_cast<QGroupBox*>(outer);
        const QString title = q(static_cast<GroupBox&>(*control).Caption());
        if (box->title() != title) box->setTitle(title);
    }
};

struct TabSheetAdapter : Adapter {
    using Adapter::Adapter;
    QTabWidget* tabs = nullptr;
    void sync() override {
        auto& sheet = static_cast<TabSheet&>(*control);
        int i = tabs->indexOf(outer);
        if (i < 0) return;
        // Qt reads "&&" as one '&' just like the captions were written.
        if (tabs->tabText(i) != q(sheet.Caption())) tabs->setTabText(i, q(sheet.Caption()));
        if (tabs->isTabVisible(i) != sheet.TabVisible()) tabs->setTabVisible(i, sheet.TabVisible());
        if (tabs->isTabEnabled(i) != sheet.Enabled()) tabs->setTabEnabled(i, sheet.Enabled());
    }
    void fit() override {}
};

struct PageControlAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& pc = static_cast<PageControl&>(*control);
        auto* tabs = static_cast<QTabWidget*>(outer);
        const auto position = pc.TabAlignment() == Alignment::Right ? QTabWidget::East : QTabWidget::North;
        if (tabs->tabPosition() != position) tabs->setTabPosition(position);
        if (pc.ActivePage()) {
            int i = pc.ActivePageIndex();
            if (i >= 0 && i < tabs->count() && tabs->currentIndex() != i) {
                QSignalBlocker block(tabs);
                tabs->setCurrentIndex(i);
            }
        }
    }
};

struct LabelAdapter : Adapter {
    using Adapter::Adapter;
    int widest = 0;   // a value label never narrows: the next value re-lays-out nothing
    Label& label() const { return static_cast<Label&>(*control); }
    // Kept to its Width, a caption too long for it is shortened.
    bool clipped() const { return !label().AutoSize() && !label().WordWrap() && control->Width() > 0; }
    void sync() override {
        auto* w = static_cast<QLabel*>(inner);
        QString text = q(label().displayCaption());
        if (clipped()) text = w->fontMetrics().elidedText(text, Qt::ElideMiddle, control->Width());
        if (w->text() != text) w->setText(text);
        if (w->wordWrap() != label().WordWrap()) w->setWordWrap(label().WordWrap());
        const Qt::Alignment align = toQtAlignment(label().TextAlignment()) | Qt::AlignVCenter;
        if (w->alignment() != align) w->setAlignment(align);
    }
    int textWidth() {
        widest = std::max(widest, inner->sizeHint().width());
        return widest;
    }
    void fit() override {
        const Label& l = label();
        const int height = control->Height() > 0 ? control->Height() : l.WordWrap() ? -1 : inner->fontMetrics().height();
        if (control->Positioned()) {
            // A placed label still widens for its text, around its alignment.
            QRect r(control->Left(), control->Top(), control->Width(), control->Height());
            const int need = l.AutoSize() && !l.WordWrap() ? textWidth() : 0;
            if (r.width() < need) {
                const int grow = need - r.width();
                const Alignment a = l.TextAlignment();
                r.adjust(a == Alignment::Right ? -grow : a == Alignment::Center ? -grow / 2 : 0, 0,
                         a == Alignment::Right ? 0 : a == Alignment::Center ? grow - grow / 2 : grow, 0);
            }
            if (r.height() <= 0) r.setHeight(height);
            place(r);
            return;
        }
        if (l.WordWrap()) {
            if (control->Width() > 0) fixWidth(outer, control->Width());
            if (control->Height() > 0) fixHeight(outer, control->Height());
            return;
        }
        fixWidth(outer, clipped() ? control->Width() : std::max(control->Width(), textWidth()));
        fixHeight(outer, height);
    }
};

class LedWidget : public QWidget {
public:
    QColor color = Qt::darkGreen;
    QSize sizeHint() const override { return {metrics::LedSize, metrics::LedSize}; }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int d = std::min(width(), height()) - 2;
        p.setBrush(color);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse((width() - d) / 2, (height() - d) / 2, d, d);
    }
};

struct LedAdapter : Adapter {
    using Adapter::Adapter;
    std::optional<QRgb> shownColor;
    void sync() override {
        auto& l = static_cast<Led&>(*control);
        auto* w = static_cast<LedWidget*>(inner);
        if (differs(shownColor, toQColor(l.Active() ? l.OnColor() : l.OffColor()).rgb())) {
            w->color = QColor::fromRgb(*shownColor);
            w->update();
        }
        if (w->toolTip() != q(l.Caption())) w->setToolTip(q(l.Caption()));
    }
    int naturalWidth() override { return metrics::LedSize; }
    int naturalHeight() override { return metrics::LedSize; }
};

struct ButtonAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto* b = static_cast<QPushButton*>(inner);
        const std::string* caption = nullptr;
        if (auto* btn = dynamic_cast<Button*>(control)) {
            caption = &btn->Caption();
        } else if (auto* pb = dynamic_cast<PowerButton*>(control)) {
            caption = &pb->Caption();
            if (b->isChecked() != pb->Active()) {
                QSignalBlocker block(b);
                b->setChecked(pb->Active());
            }
        }
        if (caption && b->text() != q(*caption)) b->setText(q(*caption));
    }
    int naturalWidth() override { return inner->sizeHint().width(); }
    int naturalHeight() override { return metrics::ButtonHeight; }
};

struct CheckBoxAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& c = static_cast<CheckBox&>(*control);
        auto* w = static_cast<QCheckBox*>(inner);
        QSignalBlocker block(w);
        if (w->text() != q(c.Caption())) w->setText(q(c.Caption()));
        if (w->isChecked() != c.Checked()) w->setChecked(c.Checked());
    }
    int naturalWidth() override { return inner->sizeHint().width(); }
    int naturalHeight() override { return metrics::CheckBoxHeight; }
};

struct RadioGroupAdapter : Adapter {
    using Adapter::Adapter;
    QButtonGroup* group = nullptr;
    std::vector<std::string> shownItems;
    int shownColumns = 0;
    void sync() override {
        auto& r = static_cast<RadioGroup&>(*control);
        auto* box = static_cast<QGroupBox*>(outer);
        if (box->title() != q(r.Caption())) box->setTitle(q(r.Caption()));
        if (r.Items() != shownItems || r.Columns() != shownColumns) rebuild(r, box);
        for (QAbstractButton* b : group->buttons()) {
            if (b->isChecked() == (group->id(b) == r.ItemIndex())) continue;
            QSignalBlocker block(b);
            if (r.ItemIndex() < 0) group->setExclusive(false);
            b->setChecked(group->id(b) == r.ItemIndex());
            group->setExclusive(true);
        }
    }
    void rebuild(RadioGroup& r, QGroupBox* box) {
        for (QAbstractButton* b : group->buttons()) {
            group->removeButton(b);
            delete b;
        }
        auto* grid = static_cast<QGridLayout*>(box->layout());
        const int cols = std::max(1, r.Columns());
        const int rows = (static_cast<int>(r.Items().size()) + cols - 1) / cols;
        for (int i = 0; i < static_cast<int>(r.Items().size()); ++i) {
            auto* b = new QRadioButton(q(r.Items()[static_cast<std::size_t>(i)]), box);
            b->setFocusPolicy(Qt::TabFocus);
            makeOpaque(b);
            fixHeight(b, metrics::CheckBoxHeight);
            group->addButton(b, i);
            grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        shownItems = r.Items();
        shownColumns = r.Columns();
    }
};

// A field with an optional caption label in front of it (edits, combo boxes).
struct CaptionedAdapter : Adapter {
    using Adapter::Adapter;
    QLabel* caption = nullptr;
    QHBoxLayout* row = nullptr;
    void showCaption(const std::string& text, int margin) {
        if (caption->text() != q(text)) caption->setText(q(text));
        if (caption->isHidden() != text.empty()) caption->setVisible(!text.empty());
        if (row->spacing() != margin) row->setSpacing(margin);
    }
    int naturalHeight() override { return metrics::EditHeight; }
};

struct ComboBoxAdapter : CaptionedAdapter {
    using CaptionedAdapter::CaptionedAdapter;
    std::vector<std::string> shownItems;
    void sync() override {
        auto& c = static_cast<ComboBox&>(*control);
        auto* w = static_cast<QComboBox*>(inner);
        QSignalBlocker block(w);
        if (c.Items() != shownItems) {
            w->clear();
            for (const auto& item : c.Items()) w->addItem(q(item));
            shownItems = c.Items();
        }
        if (w->currentIndex() != c.ItemIndex()) w->setCurrentIndex(c.ItemIndex());
        showCaption(c.LabelCaption(), metrics::Spacing);
    }
    int naturalWidth() override { return inner->sizeHint().width(); }
};

// The person's keys go through the control (OnKeyPress, filter, MaxLength); the
// line edit only shows the control's text and caret.
class ModelLineEdit : public QLineEdit {
public:
    ModelLineEdit(Edit& edit, QWidget* parent) : QLineEdit(parent), FEdit(edit) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setDragEnabled(false);
        setAcceptDrops(false);
    }
    void pull() {
        QSignalBlocker block(this);
        const QString text = q(FEdit.Text());
        if (QLineEdit::text() != text) setText(text);
        // Only a caret or selection that moved is set again (each set repaints).
        if (FEdit.SelLength() > 0) {
            if (selectionStart() != FEdit.SelStart() || selectedText().size() != FEdit.SelLength())
                setSelection(FEdit.SelStart(), FEdit.SelLength());
        } else if (hasSelectedText() || cursorPosition() != FEdit.SelStart()) {
            setCursorPosition(FEdit.SelStart());
        }
    }
    void push() {
        if (hasSelectedText()) FEdit.setSelection(selectionStart(), static_cast<int>(selectedText().size()));
        else FEdit.setSelection(cursorPosition(), 0);
    }
    Edit* edit() const { return alive ? &FEdit : nullptr; }
    bool alive = true;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!alive) return;
        if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        push();
        if (event->matches(QKeySequence::Paste)) {
            QString text = QApplication::clipboard()->text();
            text.remove('\r');
            text.remove('\n');
            FEdit.type(text.toStdString());
            if (alive) pull();
            return;
        }
        if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
            return;
        const int key = event->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End) {
            QLineEdit::keyPressEvent(event);
            push();
            return;
        }
        const int vk = toVirtualKey(key);
        const QString text = event->text();
        if (vk != 0 && vk != keys::Space && vk != keys::Tab) {
            FEdit.pressKey(vk, shiftOf(event->modifiers()));
            if (alive) pull();
            return;
        }
        if (!text.isEmpty() && text[0].isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            FEdit.type(text.toStdString());
            if (alive) pull();
            return;
        }
        event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        if (alive) push();
    }

private:
    Edit& FEdit;
};

namespace {
// Room a line edit needs to show `text` whole: the text, the caret, the glyphs' overhang
// at the right, the edit's inner margins and the style's frame.
int lineEditWidthFor(const QLineEdit& line, const QString& text) {
    const QFontMetrics fm = line.fontMetrics();
    QStyleOptionFrame opt;
    opt.initFrom(&line);
    opt.rect = QRect(0, 0, 200, metrics::EditHeight);
    opt.lineWidth = line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &line);
    const QRect contents = line.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &line);
    const QMargins margins = line.textMargins();
    const int chrome = 200 - contents.width() + margins.left() + margins.right() + 2 * 2;   // 2: inner margin
    return fm.horizontalAdvance(text) + 1 + std::max(0, -fm.minRightBearing()) + chrome;
}

// The widest character an edit of this type accepts.
QChar widestChar(const QFontMetrics& fm, EditType type) {
    QString set = QStringLiteral("0123456789");
    if (type == EditType::Hex) set += QStringLiteral("ABCDEF");
    QChar widest = set[0];
    for (QChar c : set)
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widest)) widest = c;
    return widest;
}
} // namespace

struct EditAdapter : CaptionedAdapter {
    using CaptionedAdapter::CaptionedAdapter;
    std::optional<bool> shownReadOnly, shownPassword;
    std::optional<Alignment> shownAlignment;
    ~EditAdapter() override {
        if (inner) static_cast<ModelLineEdit*>(inner)->alive = false;
    }
    void sync() override {
        auto& e = static_cast<Edit&>(*control);
        auto* w = static_cast<ModelLineEdit*>(inner);
        if (differs(shownReadOnly, e.ReadOnly())) w->setReadOnly(e.ReadOnly());
        if (differs(shownPassword, e.PasswordMode()))
            w->setEchoMode(e.PasswordMode() ? QLineEdit::Password : QLineEdit::Normal);
        if (differs(shownAlignment, e.TextAlignment())) w->setAlignment(toQtAlignment(e.TextAlignment()));
        w->pull();
        showCaption(e.LabelCaption(), e.LabelMargin());
    }
    // As wide as the longest value the edit accepts; an edit without a limit takes
    // what the layout gives it. Worked out again only when what it depends on changes.
    std::optional<std::array<int, 4>> widthFor;
    int width = -1;
    int naturalWidth() override {
        auto& e = static_cast<Edit&>(*control);
        const std::array<int, 4> key{e.MaxLength(), static_cast<int>(e.Type()), e.Signed() ? 1 : 0,
                                     inner->fontMetrics().height()};
        if (differs(widthFor, key)) width = longestValueWidth(e);
        return width;
    }
    int longestValueWidth(Edit& e) {
        auto* line = static_cast<QLineEdit*>(inner);
        QString longest;
        if (dynamic_cast<IPEdit*>(&e)) {
            longest = QStringLiteral("255.255.255.255");
        } else if (auto* mask = dynamic_cast<MaskEdit*>(&e)) {
            longest = q(mask->emptyText());
            longest.replace(QLatin1Char(' '), widestChar(line->fontMetrics(), EditType::Numeric));
        } else if (e.MaxLength() > 0) {
            const QFontMetrics fm = line->fontMetrics();
            if (e.Type() == EditType::String)
                return lineEditWidthFor(*line, QString()) + e.MaxLength() * fm.averageCharWidth();
            // A value shown from code may carry a sign in front of its digits.
            longest = QString(e.MaxLength() + (e.Signed() ? 1 : 0), widestChar(fm, e.Type()));
        } else {
            return -1;
        }
        return lineEditWidthFor(*line, longest);
    }
};

struct UpDownAdapter : Adapter {
    using Adapter::Adapter;
    int naturalWidth() override { return 15; }
    int naturalHeight() override { return metrics::EditHeight; }
};

struct MemoAdapter : Adapter {
    using Adapter::Adapter;
    std::size_t shownCount = 0;
    std::string shownLast;
    std::uint64_t shownReset = ~std::uint64_t{0};
    bool updating = false;
    void sync() override {
        auto& m = static_cast<Memo&>(*control);
        auto* w = static_cast<QPlainTextEdit*>(inner);
        w->setReadOnly(m.ReadOnly());
        w->setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        const auto& lines = m.Lines();
        if (updating) {
            // The person's own edit: the widget already shows it.
            shownReset = m.resetCount();
            shownCount = lines.size();
            shownLast = lines.empty() ? std::string{} : lines.back();
            return;
        }
        updating = true;
        if (m.resetCount() != shownReset || lines.size() < shownCount) {
            w->setPlainText(q(m.Text()));
        } else {
            // A log grows at its end: rewrite the last line shown, append the new ones.
            if (shownCount > 0 && lines[shownCount - 1] != shownLast) {
                QTextCursor cursor(w->document()->findBlockByNumber(static_cast<int>(shownCount) - 1));
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                cursor.insertText(q(lines[shownCount - 1]));
            }
            for (std::size_t i = shownCount; i < lines.size(); ++i) w->appendPlainText(q(lines[i]));
        }
        shownReset = m.resetCount();
        shownCount = lines.size();
        shownLast = lines.empty() ? std::string{} : lines.back();
        w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum());
        updating = false;
    }
};

struct ProgressAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& p = static_cast<ProgressBar&>(*control);
        auto* w = static_cast<QProgressBar*>(inner);
        const int max = std::max(p.Min(), p.Max());
        if (w->minimum() != p.Min() || w->maximum() != max) w->setRange(p.Min(), max);
        if (w->value() != p.Position()) w->setValue(p.Position());
        if (w->isTextVisible() != p.ShowPercentage()) w->setTextVisible(p.ShowPercentage());
    }
    int naturalHeight() override { return metrics::ProgressHeight; }
};

struct StopwatchAdapter : Adapter {
    using Adapter::Adapter;
    QTimer* ticker = nullptr;
    void sync() override {
        auto& s = static_cast<Stopwatch&>(*control);
        auto* w = static_cast<QLabel*>(inner);
        if (w->text() != q(s.Text())) w->setText(q(s.Text()));
        if (s.Running() && !ticker->isActive()) ticker->start(250);
        if (!s.Running()) ticker->stop();
    }
    int naturalWidth() override {
        auto* w = static_cast<QLabel*>(inner);
        return w->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 2 * w->frameWidth() + 8;
    }
    int naturalHeight() override { return metrics::EditHeight; }
};

// The status bar draws its panels itself: a new text repaints that panel only, and
// nothing is laid out again. A right-to-left bar reads its texts right to left, each
// from its panel's right edge; the panels keep their order.
class StatusBarWidget : public QWidget {
public:
    std::vector<StatusPanel> panels;
    QString simpleText;
    bool rightToLeft = false;

    QSize sizeHint() const override { return {200, metrics::StatusBarHeight}; }
    // Left to right; the last panel takes what is left of the bar.
    QRect panelRect(std::size_t index) const {
        int x = 0;
        for (std::size_t k = 0; k < index && k < panels.size(); ++k) x += panels[k].Width;
        const int w = index + 1 >= panels.size() ? std::max(width() - x, 0) : panels[index].Width;
        return {x, 0, w, height()};
    }
    // Where a panel's text goes (inside its sunken frame).
    static QRect textRect(const QRect& panel) { return panel.adjusted(4, 3, -5, -1); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        if (panels.empty()) {
            drawPanel(p, rect(), simpleText, Alignment::Left);
            return;
        }
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const QRect r = panelRect(i);
            if (r.intersects(event->rect())) drawPanel(p, r, q(panels[i].Text), panels[i].TextAlignment);
        }
    }

private:
    void drawPanel(QPainter& p, const QRect& r, const QString& text, Alignment alignment) {
        qDrawShadePanel(&p, r.adjusted(0, 2, -2, 0), palette(), true, 1);
        QTextOption option(toQtAlignment(alignment) | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        // Right to left, "left" is the panel's right edge.
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QRect t = textRect(r);
        p.save();
        p.setClipRect(t);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRectF(t), text, option);
        p.restore();
    }
};

struct StatusBarAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& s = static_cast<StatusBar&>(*control);
        auto* w = static_cast<StatusBarWidget*>(outer);
        const auto& now = s.Panels();
        bool layoutChanged = now.size() != w->panels.size() || w->rightToLeft != s.RightToLeft() ||
                             w->simpleText != q(s.SimpleText());
        for (std::size_t i = 0; !layoutChanged && i < now.size(); ++i)
            layoutChanged = now[i].Width != w->panels[i].Width || now[i].TextAlignment != w->panels[i].TextAlignment;
        if (layoutChanged) {
            w->panels = now;
            w->rightToLeft = s.RightToLeft();
            w->simpleText = q(s.SimpleText());
            w->update();
            return;
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i].Text == w->panels[i].Text) continue;
            w->panels[i].Text = now[i].Text;
            w->update(w->panelRect(i));
        }
    }
    int naturalHeight() override { return metrics::StatusBarHeight; }
};

struct ScrollBarAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& s = static_cast<ScrollBar&>(*control);
        auto* w = static_cast<QScrollBar*>(inner);
        QSignalBlocker block(w);
        w->setRange(std::min(s.Min(), s.Max()), std::max(s.Min(), s.Max()));
        w->setSingleStep(s.SmallChange());
        w->setPageStep(s.LargeChange());
        w->setValue(s.Position());
    }
};

struct ImageAdapter : Adapter {
    using Adapter::Adapter;
    std::optional<std::array<std::intptr_t, 3>> shownPicture;
    void sync() override {
        auto& img = static_cast<Image&>(*control);
        auto* w = static_cast<QLabel*>(inner);
        if (w->hasScaledContents() != img.Stretch()) w->setScaledContents(img.Stretch());
        const Qt::Alignment align = img.Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop;
        if (w->alignment() != align) w->setAlignment(align);
        const Picture& p = img.picture();
        if (!differs(shownPicture, {reinterpret_cast<std::intptr_t>(p.rgb.data()), p.width, p.height})) return;
        if (p.empty()) {
            w->clear();
            return;
        }
        QImage qi(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888);
        w->setPixmap(QPixmap::fromImage(qi.copy()));
    }
    int naturalWidth() override { return std::max(1, static_cast<Image&>(*control).picture().width); }
    int naturalHeight() override { return std::max(1, static_cast<Image&>(*control).picture().height); }
};

class ModelChartView;

struct ChartAdapter : Adapter {
    using Adapter::Adapter;
    QChart* chart = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    QTimer* pending = nullptr;
    std::map<const LineSeries*, std::vector<QLineSeries*>> segments;   // owned by the chart
    ~ChartAdapter() override;
    void sync() override {
        if (!pending->isActive()) pending->start(40);   // many points arrive together
    }
    void refresh();
    // Grid lines and labels for the plot's present size.
    void updateTicks();
    static void applyTicks(QValueAxis* axis, double increment, int maxIntervals);
};

// Mouse zoom (drag right-down; drag left-up undoes) and panning (right button).
class ModelChartView : public QChartView {
public:
    ModelChartView(QChart* chart, Chart& model, QWidget* parent) : QChartView(chart, parent), FModel(model) {
        setRenderHint(QPainter::Antialiasing, false);
    }
    bool alive = true;

protected:
    QPointF toValue(const QPoint& p) const {
        const QRectF plot = chart()->plotArea();
        const ChartAxis& bx = FModel.BottomAxis();
        const ChartAxis& ly = FModel.LeftAxis();
        QPointF s = mapToScene(p);
        double fx = plot.width() > 0 ? (s.x() - plot.left()) / plot.width() : 0;
        double fy = plot.height() > 0 ? (plot.bottom() - s.y()) / plot.height() : 0;
        return {bx.Minimum() + fx * (bx.Maximum() - bx.Minimum()), ly.Minimum() + fy * (ly.Maximum() - ly.Minimum())};
    }
    void mousePressEvent(QMouseEvent* e) override {
        FStart = e->pos();
        FLast = e->pos();
        FButton = e->button();
        if (FButton == Qt::LeftButton && alive && FModel.AllowZoom()) {
            if (!FBand) FBand = new QRubberBand(QRubberBand::Rectangle, this);
            FBand->setGeometry(QRect(FStart, QSize()));
            FBand->show();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!alive) return;
        if (FBand && FBand->isVisible()) FBand->setGeometry(QRect(FStart, e->pos()).normalized());
        if (FButton == Qt::RightButton && FModel.AllowPanning()) {
            const QRectF plot = chart()->plotArea();
            const ChartAxis& bx = FModel.BottomAxis();
            if (plot.width() > 0) {
                double dx = -(e->pos().x() - FLast.x()) / plot.width() * (bx.Maximum() - bx.Minimum());
                FModel.pan(dx);
            }
            FLast = e->pos();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (FBand) FBand->hide();
        if (!alive || FButton != Qt::LeftButton || !FModel.AllowZoom()) return;
        QPoint end = e->pos();
        if ((end - FStart).manhattanLength() < 6) return;
        if (end.x() > FStart.x() && end.y() > FStart.y()) {
            QPointF a = toValue(FStart), b = toValue(end);
            FModel.zoom(a.x(), b.x(), b.y(), a.y());
        } else {
            FModel.undoZoom();
        }
    }

private:
    Chart& FModel;
    QPoint FStart, FLast;
    Qt::MouseButton FButton = Qt::NoButton;
    QRubberBand* FBand = nullptr;
};

ChartAdapter::~ChartAdapter() {
    if (inner) static_cast<ModelChartView*>(inner)->alive = false;   // the widget may outlive the chart
    if (pending) pending->stop();
}

void ChartAdapter::refresh() {
    if (!control) return;
    auto& c = static_cast<Chart&>(*control);
    chart->setTitle(q(c.Title()));
    chart->legend()->setVisible(c.LegendVisible());
    const ChartAxis& bx = c.BottomAxis();
    const ChartAxis& ly = c.LeftAxis();
    const double xmin = bx.Minimum(), xmax = bx.Maximum();
    // Series that went away take their Qt series with them.
    for (auto it = segments.begin(); it != segments.end();) {
        const auto& list = c.series();
        if (std::find(list.begin(), list.end(), it->first) == list.end()) {
            for (QLineSeries* seg : it->second) {
                chart->removeSeries(seg);
                delete seg;
            }
            it = segments.erase(it);
        } else {
            ++it;
        }
    }
    for (LineSeries* s : c.series()) {
        // A gap (null point) splits the line: one Qt series per piece, all alike,
        // only the first named in the legend.
        std::vector<QList<QPointF>> pieces(1);
        double lastY = 0;
        bool havePrev = false;
        if (s->Active()) {
            for (const auto& p : s->points()) {
                if (p.x < xmin - 1 || p.x > xmax + 1 || p.isNull) {   // outside the window, or a gap
                    if (!pieces.back().isEmpty()) pieces.emplace_back();
                    havePrev = false;
                    continue;
                }
                if (s->Stairs() && havePrev) pieces.back().append(QPointF(p.x, lastY));
                pieces.back().append(QPointF(p.x, p.y));
                lastY = p.y;
                havePrev = true;
            }
        }
        auto& pool = segments[s];
        while (pool.size() < pieces.size()) {
            auto* seg = new QLineSeries();
            chart->addSeries(seg);
            seg->attachAxis(axisX);
            seg->attachAxis(axisY);
            if (!pool.empty())
                for (QLegendMarker* m : chart->legend()->markers(seg)) m->setVisible(false);
            pool.push_back(seg);
        }
        QPen pen(toQColor(s->SeriesColor()));
        pen.setWidth(std::max(1, s->LineWidth()));
        for (std::size_t i = 0; i < pool.size(); ++i) {
            pool[i]->setPen(pen);
            pool[i]->setName(q(s->Title()));
            pool[i]->replace(i < pieces.size() ? pieces[i] : QList<QPointF>{});
        }
    }
    if (bx.Automatic() || ly.Automatic()) {
        double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        bool any = false;
        for (LineSeries* s : c.series())
            for (const auto& p : s->points()) {
                if (p.isNull) continue;
                if (!any) { x0 = x1 = p.x; y0 = y1 = p.y; any = true; }
                x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
            }
        axisX->setRange(bx.Automatic() ? x0 : bx.Minimum(), bx.Automatic() ? std::max(x1, x0 + 1) : bx.Maximum());
        axisY->setRange(ly.Automatic() ? y0 : ly.Minimum(), ly.Automatic() ? std::max(y1, y0 + 1) : ly.Maximum());
    } else {
        axisX->setRange(bx.Minimum(), bx.Maximum());
        axisY->setRange(ly.Minimum(), ly.Maximum());
    }
    updateTicks();
}

void ChartAdapter::updateTicks() {
    if (!control) return;
    auto& c = static_cast<Chart&>(*control);
    // As many intervals as labels fit without overlapping (Qt elides them otherwise).
    const QRectF plot = chart->plotArea();
    const int lineHeight = QFontMetrics(axisY->labelsFont()).height();
    const int labelWidth = QFontMetrics(axisX->labelsFont()).horizontalAdvance(QStringLiteral("00000"));
    const int rows = plot.height() > 0 ? static_cast<int>(plot.height() / (lineHeight * 1.8)) : 10;
    const int columns = plot.width() > 0 ? static_cast<int>(plot.width() / labelWidth) : 10;
    applyTicks(axisX, c.BottomAxis().Increment(), std::clamp(columns, 1, 10));
    applyTicks(axisY, c.LeftAxis().Increment(), std::clamp(rows, 1, 10));
}

// Grid lines at multiples of the axis' increment (or of a round step when it has none),
// widened by 2, 5, 10, ... until at most maxIntervals show, so that every label fits.
void ChartAdapter::applyTicks(QValueAxis* axis, double increment, int maxIntervals) {
    const double range = axis->max() - axis->min();
    if (!(range > 0)) {
        axis->setTickType(QValueAxis::TicksFixed);
        axis->setTickCount(2);
        return;
    }
    double step = increment;
    if (!(step > 0)) {
        step = std::pow(10.0, std::floor(std::log10(range / 8)));
        if (step * 5 < range / 8) step *= 5;
        else if (step * 2 < range / 8) step *= 2;
    }
    const double widen[] = {1, 2, 5};
    double base = step;
    for (int i = 1; range / step > maxIntervals && i < 30; ++i) {
        if (i % 3 == 0) base *= 10;
        step = base * widen[i % 3];
    }
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat("%g");
}


// ---------------------------------------------------------------------------------
QLayout* QtViewImpl::makeLayout(Container& container, QWidget* owner) {
    QLayout* layout = nullptr;
    switch (container.layout()) {
    case Container::Layout::Row: layout = new QHBoxLayout(owner); break;
    case Container::Layout::Grid: layout = new QGridLayout(owner); break;
    default: layout = new QVBoxLayout(owner); break;
    }
    if (container.Spacing() >= 0) layout->setSpacing(container.Spacing());
    if (dynamic_cast<Panel*>(&container)) layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

namespace {
// Controls that take the room left in their box in a direction (a scroll bar along its
// length only), and boxes that hold one.
bool expands(const Control* c, Qt::Orientations along = Qt::Horizontal | Qt::Vertical) {
    if (dynamic_cast<const Chart*>(c) || dynamic_cast<const Memo*>(c) || dynamic_cast<const PageControl*>(c))
        return true;
    if (auto* bar = dynamic_cast<const ScrollBar*>(c))
        return (along & (bar->Kind() == ScrollBarKind::Horizontal ? Qt::Horizontal : Qt::Vertical)) != 0;
    if (auto* container = dynamic_cast<const Container*>(c))
        for (const Control* child : container->children())
            if (child->Visible() && !child->Positioned() && expands(child, along)) return true;
    return false;
}
// A field with a caption label in front: it fills its cell, the caption takes the
// room, so the fields of a column line up at its right edge.
bool captioned(const Control* c) { return dynamic_cast<const Edit*>(c) || dynamic_cast<const ComboBox*>(c); }
// Where a control of fixed size sits in the room its row, column or grid cell gives it:
// at the left (a label where its alignment says), in the middle of a row's height.
// Boxes and captioned fields fill their room.
Qt::Alignment cellAlignment(const Control* c, bool inRow) {
    if (dynamic_cast<const Panel*>(c) && !expands(c)) return inRow ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop;
    if (dynamic_cast<const Container*>(c) || dynamic_cast<const RadioGroup*>(c) ||
        dynamic_cast<const ProgressBar*>(c) || captioned(c) || expands(c))
        return {};
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (auto* label = dynamic_cast<const Label*>(c)) horizontal = toQtAlignment(label->TextAlignment());
    return inRow ? Qt::AlignVCenter : horizontal | Qt::AlignVCenter;
}
} // namespace

void QtViewImpl::buildChildren(Container& container, QLayout* layout, QBoxLayout* bottom) {
    int index = 0;
    bool anyExpanding = false;
    for (Control* child : container.children()) {
        if (dynamic_cast<TabSheet*>(child)) continue;   // built by their page control
        if (dynamic_cast<Spacer*>(child)) {
            if (auto* box = dynamic_cast<QBoxLayout*>(layout)) box->addStretch(1);
            anyExpanding = true;
            ++index;
            continue;
        }
        QWidget* w = build(*child);
        auto it = adapters.find(child);
        if (child->Positioned()) {
            // Placed by its adapter, over whatever the layout puts there.
            w->setParent(layout->parentWidget());
            if (it != adapters.end()) it->second->syncAll();
            w->raise();
            continue;
        }
        if (bottom && dynamic_cast<StatusBar*>(child)) {
            bottom->addWidget(w);   // the whole width of the window, at its bottom
        } else if (auto* grid = dynamic_cast<QGridLayout*>(layout)) {
            const int cols = std::max(1, container.Columns());
            grid->addWidget(w, index / cols, index % cols, cellAlignment(child, false));
        } else if (auto* box = dynamic_cast<QBoxLayout*>(layout)) {
            const bool row = dynamic_cast<QHBoxLayout*>(box) != nullptr;
            box->addWidget(w, expands(child, row ? Qt::Horizontal : Qt::Vertical) ? 1 : 0, cellAlignment(child, row));
        } else {
            layout->addWidget(w);
        }
        anyExpanding = anyExpanding ||
                       expands(child, container.layout() == Container::Layout::Row ? Qt::Horizontal : Qt::Vertical);
        if (it != adapters.end()) it->second->syncAll();
        ++index;
    }
    // Boxes keep their controls at the top and at the left unless one of them takes the room.
    if (auto* box = dynamic_cast<QVBoxLayout*>(layout); box && !anyExpanding && dynamic_cast<Panel*>(&container) == nullptr)
        box->addStretch(1);
    if (auto* row = dynamic_cast<QHBoxLayout*>(layout); row && !anyExpanding) row->addStretch(1);
    if (auto* grid = dynamic_cast<QGridLayout*>(layout)) {
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, grid->columnCount());
        if (dynamic_cast<Panel*>(&container) == nullptr)
            grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0);
    }
    childCount[&container] = container.children().size();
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

void QtViewImpl::checkChildren(Container& container) {
    auto known = childCount.find(&container);
    if (known == childCount.end() || known->second == container.children().size()) return;
    if (dynamic_cast<PageControl*>(&container) || dynamic_cast<Form*>(&container)) return;
    auto it = adapters.find(&container);
    if (it == adapters.end()) return;
    // Controls were added or removed after the window was built: rebuild this box.
    QWidget* owner = it->second->outer;
    for (Control* child : container.children()) {
        if (auto c = adapters.find(child); c != adapters.end() && c->second->outer) c->second->outer->deleteLater();
        forgetSubtree(*child);
    }
    QLayout* old = owner->layout();
    if (old) {
        while (QLayoutItem* item = old->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        delete old;
    }
    QLayout* layout = makeLayout(container, owner);
    buildChildren(container, layout);
}

QWidget* QtViewImpl::build(Control& control) {
    std::unique_ptr<Adapter> adapter;
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;

    if (auto* pc = dynamic_cast<PageControl*>(&control)) {
        auto* tabs = new QTabWidget();
        tabs->setFocusPolicy(Qt::TabFocus);
        auto a = std::make_unique<PageControlAdapter>(*this, control);
        a->outer = tabs;
        add(control, std::move(a));
        for (int i = 0; i < pc->PageCount(); ++i) {
            TabSheet& sheet = pc->Pages(i);
            auto* page = new QWidget();
            QLayout* layout = makeLayout(sheet, page);
            auto sa = std::make_unique<TabSheetAdapter>(*this, sheet);
            sa->outer = page;
            sa->tabs = tabs;
            tabs->addTab(page, q(sheet.Caption()));
            Adapter& ref = add(sheet, std::move(sa));
            buildChildren(sheet, layout);
            ref.syncAll();
            tabs->setTabVisible(i, sheet.TabVisible());
        }
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, pc](int index) {
            if (adapters.find(pc) == adapters.end()) return;
            pc->selectPage(index);
            // Back to the model's page if the change was refused (the handler may
            // also have closed and destroyed the form).
            if (adapters.find(pc) != adapters.end()) controlChanged(*pc);
        });
        adapters[&control]->syncAll();
        return tabs;
    }
    if (auto* gb = dynamic_cast<GroupBox*>(&control)) {
        auto* box = new QGroupBox();
        QLayout* layout = makeLayout(*gb, box);
        auto a = std::make_unique<GroupBoxAdapter>(*this, control);
        a->outer = box;
        Adapter& ref = add(control, std::move(a));
        buildChildren(*gb, layout);
        ref.syncAll();
        return box;
    }
    if (auto* ct = dynamic_cast<Container*>(&control)) {
        auto* w = new QWidget();
        // A row, column or grid is as large as its controls, unless one of them takes
        // the room (so a row in a grid's cell does not push the next column away).
        w->setSizePolicy(expands(ct, Qt::Horizontal) ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                         expands(ct, Qt::Vertical) ? QSizePolicy::Preferred : QSizePolicy::Maximum);
        QLayout* layout = makeLayout(*ct, w);
        auto a = std::make_unique<ContainerAdapter>(*this, control);
        a->outer = w;
        Adapter& ref = add(control, std::move(a));
        buildChildren(*ct, layout);
        ref.syncAll();
        return w;
    }
    if (auto* e = dynamic_cast<Edit*>(&control)) {
        auto* box = new QWidget();
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(box);
        auto* line = new ModelLineEdit(*e, box);
        line->setFocusPolicy(Qt::StrongFocus);
        makeOpaque(line);
        row->addWidget(caption, 1);
        row->addWidget(line, 0, Qt::AlignLeft);
        auto a = std::make_unique<EditAdapter>(*this, control);
        a->caption = caption;
        a->row = row;
        adapter = std::move(a);
        outer = box;
        inner = line;
    } else if (auto* cb = dynamic_cast<CheckBox*>(&control)) {
        auto* w = new QCheckBox();
        w->setFocusPolicy(Qt::TabFocus);   // the control takes the focus itself when clicked
        QObject::connect(w, &QCheckBox::clicked, w, [this, cb] {
            if (adapters.find(cb) == adapters.end()) return;
            cb->click();
            if (adapters.find(cb) != adapters.end()) controlChanged(*cb);
        });
        adapter = std::make_unique<CheckBoxAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* pb = dynamic_cast<PowerButton*>(&control)) {
        auto* w = new QPushButton();
        w->setCheckable(true);
        w->setFocusPolicy(Qt::NoFocus);
        QObject::connect(w, &QPushButton::clicked, w, [this, pb] {
            if (adapters.find(pb) == adapters.end()) return;
            pb->click();
            if (adapters.find(pb) != adapters.end()) controlChanged(*pb);
        });
        adapter = std::make_unique<ButtonAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* b = dynamic_cast<Button*>(&control)) {
        auto* w = new QPushButton();
        w->setAutoDefault(false);
        w->setFocusPolicy(b->ButtonKind() == Button::Kind::Graphic ? Qt::NoFocus : Qt::TabFocus);
        QObject::connect(w, &QPushButton::clicked, w, [this, b] {
            if (adapters.find(b) == adapters.end()) return;
            b->click();
        });
        adapter = std::make_unique<ButtonAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* rg = dynamic_cast<RadioGroup*>(&control)) {
        auto* box = new QGroupBox();
        new QGridLayout(box);
        auto a = std::make_unique<RadioGroupAdapter>(*this, control);
        a->group = new QButtonGroup(box);
        QObject::connect(a->group, &QButtonGroup::idClicked, box, [this, rg](int id) {
            if (adapters.find(rg) == adapters.end()) return;
            rg->selectItem(id);
            if (adapters.find(rg) != adapters.end()) controlChanged(*rg);
        });
        adapter = std::move(a);
        outer = inner = box;
    } else if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
        auto* box = new QWidget();
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(box);
        auto* w = new QComboBox(box);
        w->setFocusPolicy(Qt::TabFocus);
        makeOpaque(w);
        row->addWidget(caption, 1);
        row->addWidget(w, 0, Qt::AlignLeft);
        QObject::connect(w, &QComboBox::activated, w, [this, combo](int index) {
            if (adapters.find(combo) == adapters.end()) return;
            combo->selectItem(index);
            if (adapters.find(combo) != adapters.end()) controlChanged(*combo);
        });
        auto a = std::make_unique<ComboBoxAdapter>(*this, control);
        a->caption = caption;
        a->row = row;
        adapter = std::move(a);
        outer = box;
        inner = w;
    } else if (dynamic_cast<Label*>(&control)) {
        auto* w = new QLabel();
        adapter = std::make_unique<LabelAdapter>(*this, control);
        outer = inner = w;
    } else if (dynamic_cast<Led*>(&control)) {
        auto* w = new LedWidget();
        adapter = std::make_unique<LedAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* ud = dynamic_cast<UpDown*>(&control)) {
        auto* box = new QWidget();
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(1);
        auto* up = new QToolButton(box);
        auto* down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* t : {up, down}) {
            t->setFocusPolicy(Qt::NoFocus);
            t->setAutoRepeat(true);
            t->setFixedSize(15, 10);
            col->addWidget(t);
        }
        QObject::connect(up, &QToolButton::clicked, box, [this, ud] {
            if (adapters.find(ud) != adapters.end()) ud->stepUp();
        });
        QObject::connect(down, &QToolButton::clicked, box, [this, ud] {
            if (adapters.find(ud) != adapters.end()) ud->stepDown();
        });
        adapter = std::make_unique<UpDownAdapter>(*this, control);
        outer = box;
        inner = nullptr;
    } else if (auto* memo = dynamic_cast<Memo*>(&control)) {
        auto* w = new QPlainTextEdit();
        auto a = std::make_unique<MemoAdapter>(*this, control);
        MemoAdapter* raw = a.get();
        QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, memo, raw, w] {
            if (adapters.find(memo) == adapters.end() || raw->updating || memo->ReadOnly()) return;
            raw->updating = true;
            memo->edit(w->toPlainText().toStdString());
            if (adapters.find(memo) != adapters.end()) raw->updating = false;
        });
        adapter = std::move(a);
        outer = inner = w;
    } else if (dynamic_cast<ProgressBar*>(&control)) {
        auto* w = new QProgressBar();
        w->setFormat(QStringLiteral("%p%"));
        adapter = std::make_unique<ProgressAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* sw = dynamic_cast<Stopwatch*>(&control)) {
        auto* w = new QLabel();
        w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w->setAlignment(Qt::AlignCenter);
        auto a = std::make_unique<StopwatchAdapter>(*this, control);
        a->ticker = new QTimer(w);
        QObject::connect(a->ticker, &QTimer::timeout, w, [this, sw, w] {
            if (adapters.find(sw) != adapters.end() && w->text() != q(sw->Text())) w->setText(q(sw->Text()));
        });
        adapter = std::move(a);
        outer = inner = w;
    } else if (dynamic_cast<StatusBar*>(&control)) {
        auto* w = new StatusBarWidget();
        adapter = std::make_unique<StatusBarAdapter>(*this, control);
        outer = w;
        inner = nullptr;
    } else if (auto* sb = dynamic_cast<ScrollBar*>(&control)) {
        auto* w = new QScrollBar(sb->Kind() == ScrollBarKind::Horizontal ? Qt::Horizontal : Qt::Vertical);
        w->setFocusPolicy(Qt::NoFocus);
        QObject::connect(w, &QScrollBar::actionTriggered, w, [this, sb, w](int action) {
            if (adapters.find(sb) == adapters.end()) return;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: sb->scroll(ScrollCode::LineDown); break;
            case QAbstractSlider::SliderSingleStepSub: sb->scroll(ScrollCode::LineUp); break;
            case QAbstractSlider::SliderPageStepAdd: sb->scroll(ScrollCode::PageDown); break;
            case QAbstractSlider::SliderPageStepSub: sb->scroll(ScrollCode::PageUp); break;
            case QAbstractSlider::SliderToMinimum: sb->scroll(ScrollCode::Top); break;
            case QAbstractSlider::SliderToMaximum: sb->scroll(ScrollCode::Bottom); break;
            case QAbstractSlider::SliderMove: sb->scroll(ScrollCode::Track, w->sliderPosition()); break;
            default: break;
            }
            // The bar shows where the control ended, not where Qt would have gone.
            if (adapters.find(sb) != adapters.end()) w->setSliderPosition(sb->Position());
        });
        QObject::connect(w, &QScrollBar::sliderReleased, w, [this, sb, w] {
            if (adapters.find(sb) == adapters.end()) return;
            sb->scroll(ScrollCode::Position, w->sliderPosition());
            if (adapters.find(sb) == adapters.end()) return;
            sb->scroll(ScrollCode::EndScroll);
            if (adapters.find(sb) != adapters.end()) controlChanged(*sb);
        });
        adapter = std::make_unique<ScrollBarAdapter>(*this, control);
        outer = inner = w;
    } else if (dynamic_cast<Image*>(&control)) {
        auto* w = new QLabel();
        adapter = std::make_unique<ImageAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* ch = dynamic_cast<Chart*>(&control)) {
        auto* chart = new QChart();
        auto a = std::make_unique<ChartAdapter>(*this, control);
        a->chart = chart;
        a->axisX = new QValueAxis();
        a->axisY = new QValueAxis();
        chart->addAxis(a->axisX, Qt::AlignBottom);
        chart->addAxis(a->axisY, Qt::AlignLeft);
        auto* w = new ModelChartView(chart, *ch, nullptr);
        w->setMinimumSize(200, 120);
        // Strip charts are stacked in small windows: the plot gets the room, the title
        // and the axes the window's own font, the legend the right-hand side.
        chart->setMargins(QMargins(4, 0, 4, 0));
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        chart->setBackgroundRoundness(0);
        QFont titleFont = w->font();
        titleFont.setBold(true);
        chart->setTitleFont(titleFont);
        QFont legendFont = w->font();
        if (legendFont.pointSizeF() > 0) legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
        else legendFont.setPixelSize(std::max(8, legendFont.pixelSize() * 85 / 100));
        chart->legend()->setFont(legendFont);
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->setContentsMargins(0, 0, 0, 0);
        a->axisX->setLabelsFont(w->font());
        a->axisY->setLabelsFont(w->font());
        QObject::connect(chart, &QChart::plotAreaChanged, w, [this, ch, raw = a.get()] {
            if (adapters.find(ch) != adapters.end()) raw->updateTicks();
        });
        a->pending = new QTimer(w);
        a->pending->setSingleShot(true);
        ChartAdapter* raw = a.get();
        QObject::connect(a->pending, &QTimer::timeout, w, [this, ch, raw] {
            if (adapters.find(ch) != adapters.end()) raw->refresh();
        });
        adapter = std::move(a);
        outer = inner = w;
        raw->refresh();
    } else {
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
