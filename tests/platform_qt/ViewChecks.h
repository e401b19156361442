#pragma once
// What a person checks on a window, as code: nothing clipped, cut off or squeezed, the
// frame the form asks for, and which widgets a change repaints. Shared by the view's own
// tests and the programs' screenshot tests.

#include "platform/controls/Controls.h"
#include "platform/qt/QtView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace viewcheck {

inline std::string describe(const QWidget* w) {
    std::string s = w->metaObject()->className();
    if (auto* l = qobject_cast<const QLabel*>(w)) s += " \"" + l->text().toStdString() + "\"";
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) s += " \"" + b->text().toStdString() + "\"";
    if (auto* e = qobject_cast<const QLineEdit*>(w)) s += " \"" + e->text().toStdString() + "\"";
    if (auto* g = qobject_cast<const QGroupBox*>(w)) s += " \"" + g->title().toStdString() + "\"";
    return s;
}

// True when a line edit shows `text` whole: the arithmetic QLineEdit paints with (its
// contents rectangle, its 2 px inner margins, the caret and the glyphs' overhang at the
// right); a text wider than that is scrolled and cut.
inline bool showsWhole(const QLineEdit& line, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(&line);
    opt.rect = line.rect();
    opt.lineWidth = line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &line);
    QRect r = line.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &line);
    r = r.marginsRemoved(line.textMargins());
    const QFontMetrics fm = line.fontMetrics();
    return fm.horizontalAdvance(text) + 1 + std::max(0, -fm.minRightBearing()) <= r.width() - 2 * 2;
}

// The longest value a field with a limit can show: its limit in its widest character,
// with a sign in front when it is signed; an IP address or a time in full.
inline QString longestValue(const platform::Edit& e) {
    if (dynamic_cast<const platform::IPEdit*>(&e)) return QStringLiteral("255.255.255.255");
    if (auto* mask = dynamic_cast<const platform::MaskEdit*>(&e))
        return QString::fromStdString(mask->emptyText()).replace(QLatin1Char(' '), QLatin1Char('0'));
    if (e.MaxLength() <= 0 || e.Type() == platform::EditType::String) return {};
    const QString widest = e.Type() == platform::EditType::Hex ? QStringLiteral("DBE") : QStringLiteral("0");
    QString text = e.Signed() ? QStringLiteral("-") : QString();
    for (int i = 0; i < e.MaxLength(); ++i) text += widest[i % widest.size()];
    return text;
}

// Shown fields of `root` that are too narrow for their longest value.
inline std::vector<std::string> narrowFields(platform::qt::QtView& view, const platform::Control& root) {
    std::vector<std::string> out;
    if (auto* edit = dynamic_cast<const platform::Edit*>(&root)) {
        auto* line = qobject_cast<QLineEdit*>(view.widgetOf(*edit));
        const QString longest = longestValue(*edit);
        if (line && line->isVisible() && !longest.isEmpty() && !showsWhole(*line, longest))
            out.push_back("\"" + edit->LabelCaption() + "\" " + describe(line) + " cannot show " + longest.toStdString());
    }
    if (auto* container = dynamic_cast<const platform::Container*>(&root))
        for (const platform::Control* child : container->children())
            for (std::string& p : narrowFields(view, *child)) out.push_back(std::move(p));
    return out;
}

// Every problem a person would see in a shown window: content that needs more room
// than the window has, widgets outside their parent or overlapping a sibling, and texts
// that do not fit their widget (labels, buttons, boxes, group captions, edits, tabs).
inline std::vector<std::string> problems(QWidget* window) {
    std::vector<std::string> out;
    if (QLayout* l = window->layout(); l && (l->minimumSize().width() > window->width() ||
                                             l->minimumSize().height() > window->height()))
        out.push_back("content needs " + std::to_string(l->minimumSize().width()) + " x " +
                      std::to_string(l->minimumSize().height()) + ", the window is " +
                      std::to_string(window->width()) + " x " + std::to_string(window->height()));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow()) continue;
        QWidget* parent = w->parentWidget();
        const std::string name = describe(w);
        if (!parent->rect().contains(w->geometry()))
            out.push_back(name + " sticks out of its parent " + describe(parent));
        // (A tab bar's scroll arrows lie over its tabs; they are judged below.)
        if (!qobject_cast<QTabBar*>(parent) && !qobject_cast<QTabWidget*>(parent)) {
            for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (sibling == w || !sibling->isVisible() || sibling->isWindow()) continue;
                if (std::less<QWidget*>()(sibling, w) && sibling->geometry().intersects(w->geometry()))
                    out.push_back(name + " overlaps " + describe(sibling));
            }
        }
        const QSize hint = w->sizeHint();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
            if (label->width() < hint.width() || label->height() < label->fontMetrics().height())
                out.push_back(name + " is cut: " + std::to_string(label->width()) + " x " +
                              std::to_string(label->height()) + " for " + std::to_string(hint.width()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A push button's hint has a minimum width of its own; its text is what counts.
            if (button->text().isEmpty()) continue;   // arrows
            const int need = qobject_cast<QPushButton*>(w)
                                 ? w->fontMetrics().horizontalAdvance(button->text()) + 8
                                 : hint.width();
            if (w->width() < need || w->height() < w->fontMetrics().height() + 2)
                out.push_back(name + " is cut: " + std::to_string(w->width()) + " x " + std::to_string(w->height()));
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (box->width() < box->fontMetrics().horizontalAdvance(box->title()) + 16)
                out.push_back(name + "'s caption is cut");
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (!showsWhole(*line, line->text())) out.push_back(name + " does not show its whole text");
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // Tabs that do not fit are scrolled: the bar shows its arrows.
            for (QWidget* arrow : bar->findChildren<QToolButton*>())
                if (arrow->isVisible()) {
                    out.push_back("the tabs from \"" + bar->tabText(0).toStdString() + "\" need " +
                                  std::to_string(bar->sizeHint().width()) + " px, their bar is " +
                                  std::to_string(bar->width()));
                    break;
                }
        }
    }
    return out;
}

// The frame of a shown top-level window as a person meets it.
struct Frame {
    QSize client;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool help = false;
    bool onTop = false;
    bool operator==(const Frame&) const = default;
};
inline void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.client.width() << " x " << f.client.height() << (f.resizable ? " resizable" : " fixed")
        << (f.maximizable ? " maximise" : "") << (f.minimizable ? " minimise" : "") << (f.closable ? " close" : "")
        << (f.help ? " help" : "") << (f.onTop ? " on top" : "");
}
inline Frame frameOf(const QWidget* window) {
    const Qt::WindowFlags f = window->windowFlags();
    const bool custom = (f & Qt::CustomizeWindowHint) != 0;
    Frame r;
    r.client = window->size();
    r.resizable = window->minimumSize() != window->maximumSize();
    r.maximizable = r.resizable && (!custom || (f & Qt::WindowMaximizeButtonHint));
    r.minimizable = !custom || (f & Qt::WindowMinimizeButtonHint);
    r.closable = !custom || (f & Qt::WindowCloseButtonHint);
    r.help = (f & Qt::WindowContextHelpButtonHint) != 0;
    r.onTop = (f & Qt::WindowStaysOnTopHint) != 0;
    return r;
}

// Counts what Qt paints and lays out while it is alive: paint events per widget (and
// the area painted), layout requests anywhere.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    std::map<const QWidget*, int> paints;
    std::map<const QWidget*, QRegion> painted;
    int layoutRequests = 0;
    long long pixels = 0;
    void reset() {
        paints.clear();
        painted.clear();
        layoutRequests = 0;
        pixels = 0;
    }
    // The widgets painted, by description.
    std::vector<std::string> paintedWidgets() const {
        std::vector<std::string> out;
        for (const auto& [w, n] : paints) out.push_back(describe(w));
        return out;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            ++paints[w];
            const QRegion r = static_cast<QPaintEvent*>(e)->region();
            painted[w] += r;
            for (const QRect& rect : r) pixels += static_cast<long long>(rect.width()) * rect.height();
        } else if (e->type() == QEvent::LayoutRequest) {
            ++layoutRequests;
        }
        return false;
    }
};

// Lets Qt deliver what is pending (posted events, the backing store's repaint).
inline void flush() {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The rightmost column in `area` of `image` that holds a pixel differing from the
// colour at the area's top-left (its background); -1 when there is none.
inline int inkRight(const QImage& image, const QRect& area) {
    const QRgb background = image.pixel(area.topLeft());
    for (int x = area.right(); x >= area.left(); --x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != background) return x;
    return -1;
}
inline int inkLeft(const QImage& image, const QRect& area) {
    const QRgb background = image.pixel(area.topLeft());
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != background) return x;
    return -1;
}

} // namespace viewcheck
