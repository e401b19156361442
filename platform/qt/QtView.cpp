#include "platform/qt/QtView.h"

#include "platform/controls/Controls.h"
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
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <clocale>
#include <cmath>
#include <map>

namespace platform::qt {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QColor toQColor(Color c) {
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

void applyFont(QWidget* w, const Control& c) {
    QPalette pal = w->palette();
    if (c.FontColor() != clDefault) {
        pal.setColor(QPalette::WindowText, toQColor(c.FontColor()));
        pal.setColor(QPalette::Text, toQColor(c.FontColor()));
        pal.setColor(QPalette::ButtonText, toQColor(c.FontColor()));
    }
    if (c.BackColor() != clDefault) {
        pal.setColor(QPalette::Window, toQColor(c.BackColor()));
        pal.setColor(QPalette::Base, toQColor(c.BackColor()));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
    QFont f = w->font();
    if (f.bold() != c.FontBold()) {
        f.setBold(c.FontBold());
        w->setFont(f);
    }
}

} // namespace

class QtViewImpl;

// One per control shown: builds nothing itself, keeps a widget in step with the control.
struct Adapter {
    Adapter(QtViewImpl& v, Control& c) : view(v), control(&c) {}
    virtual ~Adapter() = default;
    // Common state, then the kind's own.
    void syncAll() {
        if (!control || !outer) return;
        // A form's window is shown by formShown; a widget not yet placed in its
        // parent's layout must not turn into a window of its own.
        // The tab widget alone shows and hides its pages: a page shown from here
        // would paint over the current one.
        if (dynamic_cast<Form*>(control) == nullptr && dynamic_cast<TabSheet*>(control) == nullptr &&
            outer->parentWidget() != nullptr)
            outer->setVisible(control->Visible());
        outer->setEnabled(control->Enabled());
        outer->setToolTip(q(control->Hint()));
        // A control's width is its own: a caption label beside it comes on top.
        QWidget* sized = inner && inner != outer && inner->parentWidget() == outer ? inner : outer;
        if (control->Width() > 0) sized->setMinimumWidth(control->Width());
        if (control->Height() > 0) outer->setMinimumHeight(control->Height());
        if (inner) applyFont(inner, *control);
        sync();
    }
    virtual void sync() {}
    QtViewImpl& view;
    Control* control;
    QWidget* outer = nullptr;   // what the layout holds (may carry a caption label)
    QWidget* inner = nullptr;   // the widget that takes the focus / shows the value
};

class FormWindow;

class QtViewImpl : public ControlObserver {
public:
    explicit QtViewImpl(Application& a) : app(a) {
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
    void buildChildren(Container& container, QLayout* layout);
    QLayout* makeLayout(Container& container, QWidget* owner);
    void checkChildren(Container& container);
    void forgetSubtree(Control& control);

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

struct FormAdapter : Adapter {
    using Adapter::Adapter;
    int shownWidth = 0, shownHeight = 0;
    void sync() override {
        Form& f = static_cast<Form&>(*control);
        outer->setWindowTitle(q(f.Caption()));
        if ((f.ClientWidth() != shownWidth || f.ClientHeight() != shownHeight) && f.ClientWidth() > 0 &&
            f.ClientHeight() > 0) {
            shownWidth = f.ClientWidth();
            shownHeight = f.ClientHeight();
            outer->resize(shownWidth, shownHeight);
        }
        outer->setVisible(f.Shown());
        view.syncFocus(f);
    }
};

// ---------------------------------------------------------------------------------
struct ContainerAdapter : Adapter {
    using Adapter::Adapter;
};

struct GroupBoxAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override { static_cast<QGroupBox*>(outer)->setTitle(q(static_cast<GroupBox&>(*control).Caption())); }
};

struct TabSheetAdapter : Adapter {
    using Adapter::Adapter;
    QTabWidget* tabs = nullptr;
    void sync() override {
        auto& sheet = static_cast<TabSheet&>(*control);
        int i = tabs->indexOf(outer);
        if (i < 0) return;
        // Qt reads "&&" as one '&' just like the captions were written.
        tabs->setTabText(i, q(sheet.Caption()));
        tabs->setTabVisible(i, sheet.TabVisible());
        tabs->setTabEnabled(i, sheet.Enabled());
    }
};

struct PageControlAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& pc = static_cast<PageControl&>(*control);
        auto* tabs = static_cast<QTabWidget*>(outer);
        if (pc.TabAlignment() == Alignment::Right) tabs->setTabPosition(QTabWidget::East);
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
    void sync() override {
        auto& l = static_cast<Label&>(*control);
        auto* w = static_cast<QLabel*>(inner);
        w->setText(q(l.displayCaption()));
        w->setWordWrap(l.WordWrap());
        w->setAlignment(l.TextAlignment() == Alignment::Right    ? Qt::AlignRight | Qt::AlignVCenter
                        : l.TextAlignment() == Alignment::Center ? Qt::AlignCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    }
};

class LedWidget : public QWidget {
public:
    QColor color = Qt::darkGreen;
    QSize sizeHint() const override { return {16, 16}; }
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
    void sync() override {
        auto& l = static_cast<Led&>(*control);
        auto* w = static_cast<LedWidget*>(inner);
        w->color = toQColor(l.Active() ? l.OnColor() : l.OffColor());
        w->setToolTip(q(l.Caption()));
        w->update();
    }
};

struct ButtonAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto* b = static_cast<QPushButton*>(inner);
        if (auto* btn = dynamic_cast<Button*>(control)) {
            b->setText(q(btn->Caption()));
        } else if (auto* pb = dynamic_cast<PowerButton*>(control)) {
            b->setText(q(pb->Caption()));
            QSignalBlocker block(b);
            b->setChecked(pb->Active());
        }
    }
};

struct CheckBoxAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& c = static_cast<CheckBox&>(*control);
        auto* w = static_cast<QCheckBox*>(inner);
        QSignalBlocker block(w);
        w->setText(q(c.Caption()));
        w->setChecked(c.Checked());
    }
};

struct RadioGroupAdapter : Adapter {
    using Adapter::Adapter;
    QButtonGroup* group = nullptr;
    std::vector<std::string> shownItems;
    int shownColumns = 0;
    void sync() override {
        auto& r = static_cast<RadioGroup&>(*control);
        auto* box = static_cast<QGroupBox*>(outer);
        box->setTitle(q(r.Caption()));
        if (r.Items() != shownItems || r.Columns() != shownColumns) rebuild(r, box);
        for (QAbstractButton* b : group->buttons()) {
            QSignalBlocker block(b);
            b->setChecked(group->id(b) == r.ItemIndex());
        }
        if (r.ItemIndex() < 0) {
            group->setExclusive(false);
            for (QAbstractButton* b : group->buttons()) {
                QSignalBlocker block(b);
                b->setChecked(false);
            }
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
            group->addButton(b, i);
            grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        }
        shownItems = r.Items();
        shownColumns = r.Columns();
    }
};

struct ComboBoxAdapter : Adapter {
    using Adapter::Adapter;
    QLabel* caption = nullptr;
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
        w->setCurrentIndex(c.ItemIndex());
        if (caption) {
            caption->setText(q(c.LabelCaption()));
            caption->setVisible(!c.LabelCaption().empty());
        }
    }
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
        if (FEdit.SelLength() > 0) setSelection(FEdit.SelStart(), FEdit.SelLength());
        else setCursorPosition(FEdit.SelStart());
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

struct EditAdapter : Adapter {
    using Adapter::Adapter;
    QLabel* caption = nullptr;
    QHBoxLayout* row = nullptr;
    ~EditAdapter() override {
        if (inner) static_cast<ModelLineEdit*>(inner)->alive = false;
    }
    void sync() override {
        auto& e = static_cast<Edit&>(*control);
        auto* w = static_cast<ModelLineEdit*>(inner);
        w->setReadOnly(e.ReadOnly());
        w->setEchoMode(e.PasswordMode() ? QLineEdit::Password : QLineEdit::Normal);
        w->setAlignment(e.TextAlignment() == Alignment::Right    ? Qt::AlignRight
                        : e.TextAlignment() == Alignment::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft);
        w->pull();
        if (caption) {
            caption->setText(q(e.LabelCaption()));
            caption->setVisible(!e.LabelCaption().empty());
            row->setSpacing(e.LabelMargin());
        }
    }
};

struct UpDownAdapter : Adapter {
    using Adapter::Adapter;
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
        w->setRange(p.Min(), std::max(p.Min(), p.Max()));
        w->setValue(p.Position());
        w->setTextVisible(p.ShowPercentage());
        w->setFormat(QStringLiteral("%p%"));
    }
};

struct StopwatchAdapter : Adapter {
    using Adapter::Adapter;
    QTimer* ticker = nullptr;
    void sync() override {
        auto& s = static_cast<Stopwatch&>(*control);
        static_cast<QLabel*>(inner)->setText(q(s.Text()));
        if (s.Running() && !ticker->isActive()) ticker->start(250);
        if (!s.Running()) ticker->stop();
    }
};

struct StatusBarAdapter : Adapter {
    using Adapter::Adapter;
    std::vector<QLabel*> panels;
    void sync() override {
        auto& s = static_cast<StatusBar&>(*control);
        auto* layout = static_cast<QHBoxLayout*>(outer->layout());
        std::size_t wanted = std::max<std::size_t>(1, s.Panels().size());
        while (panels.size() < wanted) {
            auto* l = new QLabel(outer);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            layout->addWidget(l);
            panels.push_back(l);
        }
        while (panels.size() > wanted) {
            delete panels.back();
            panels.pop_back();
        }
        if (s.Panels().empty()) {
            panels[0]->setText(q(s.SimpleText()));
            return;
        }
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const StatusPanel& p = s.Panels()[i];
            panels[i]->setText(q(p.Text));
            const bool last = i + 1 == panels.size();
            if (!last) panels[i]->setFixedWidth(p.Width);
            layout->setStretch(static_cast<int>(i), last ? 1 : 0);
        }
    }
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
    const Picture* shown = nullptr;
    std::size_t shownSize = 0;
    void sync() override {
        auto& img = static_cast<Image&>(*control);
        auto* w = static_cast<QLabel*>(inner);
        w->setScaledContents(img.Stretch());
        w->setAlignment(img.Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        const Picture& p = img.picture();
        if (p.empty()) {
            w->clear();
            return;
        }
        QImage qi(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888);
        w->setPixmap(QPixmap::fromImage(qi.copy()));
    }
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
// Controls that should take the room left in their box.
bool expands(const Control* c) {
    return dynamic_cast<const Chart*>(c) || dynamic_cast<const Memo*>(c) || dynamic_cast<const PageControl*>(c);
}
} // namespace

void QtViewImpl::buildChildren(Container& container, QLayout* layout) {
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
        if (auto* grid = dynamic_cast<QGridLayout*>(layout)) {
            const int cols = std::max(1, container.Columns());
            grid->addWidget(w, index / cols, index % cols);
        } else if (auto* box = dynamic_cast<QBoxLayout*>(layout)) {
            box->addWidget(w, expands(child) ? 1 : 0);
        } else {
            layout->addWidget(w);
        }
        anyExpanding = anyExpanding || expands(child);
        if (auto it = adapters.find(child); it != adapters.end()) it->second->syncAll();
        ++index;
    }
    // Boxes keep their controls at the top unless one of them takes the room.
    if (auto* box = dynamic_cast<QVBoxLayout*>(layout); box && !anyExpanding && dynamic_cast<Panel*>(&container) == nullptr)
        box->addStretch(1);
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
    for (Control* child : container.children()) forgetSubtree(*child);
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
        row->addWidget(caption);
        row->addWidget(line, 1);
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
        row->addWidget(caption);
        row->addWidget(w, 1);
        QObject::connect(w, &QComboBox::activated, w, [this, combo](int index) {
            if (adapters.find(combo) == adapters.end()) return;
            combo->selectItem(index);
            if (adapters.find(combo) != adapters.end()) controlChanged(*combo);
        });
        auto a = std::make_unique<ComboBoxAdapter>(*this, control);
        a->caption = caption;
        adapter = std::move(a);
        outer = box;
        inner = w;
    } else if (dynamic_cast<Label*>(&control)) {
        auto* w = new QLabel();
        adapter = std::make_unique<LabelAdapter>(*this, control);
        outer = inner = w;
    } else if (dynamic_cast<Led*>(&control)) {
        auto* w = new LedWidget();
        w->setFixedSize(16, 16);
        adapter = std::make_unique<LedAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* ud = dynamic_cast<UpDown*>(&control)) {
        auto* box = new QWidget();
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* up = new QToolButton(box);
        auto* down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* t : {up, down}) {
            t->setFocusPolicy(Qt::NoFocus);
            t->setAutoRepeat(true);
            t->setFixedSize(18, 12);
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
        adapter = std::make_unique<ProgressAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* sw = dynamic_cast<Stopwatch*>(&control)) {
        auto* w = new QLabel();
        w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto a = std::make_unique<StopwatchAdapter>(*this, control);
        a->ticker = new QTimer(w);
        QObject::connect(a->ticker, &QTimer::timeout, w, [this, sw, w] {
            if (adapters.find(sw) != adapters.end()) w->setText(q(sw->Text()));
        });
        adapter = std::move(a);
        outer = inner = w;
    } else if (dynamic_cast<StatusBar*>(&control)) {
        auto* w = new QWidget();
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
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

void QtView::formShown(Form& form) {
    auto it = FImpl->windows.find(&form);
    if (it == FImpl->windows.end()) {
        auto window = std::make_unique<FormWindow>(*FImpl, form);
        QLayout* layout = FImpl->makeLayout(form, window.get());
        auto a = std::make_unique<FormAdapter>(*FImpl, form);
        a->outer = window.get();
        FImpl->add(form, std::move(a));
        FImpl->buildChildren(form, layout);
        Qt::WindowFlags flags = Qt::Window;
        if (form.FormBorderStyle() == BorderStyle::Dialog) flags = Qt::Dialog;
        if (form.FormBorderStyle() == BorderStyle::None) flags |= Qt::FramelessWindowHint;
        if (form.StayOnTop()) flags |= Qt::WindowStaysOnTopHint;
        window->setWindowFlags(flags);
        window->setWindowTitle(q(form.Caption()));
        if (form.ClientWidth() > 0 && form.ClientHeight() > 0) window->resize(form.ClientWidth(), form.ClientHeight());
        if (form.Position() != FormPosition::Designed) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                QRect area = screen->availableGeometry();
                QSize size = window->size().expandedTo(window->sizeHint());
                window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
            }
        }
        it = FImpl->windows.emplace(&form, std::move(window)).first;
    }
    QWidget* w = it->second.get();
    w->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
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
