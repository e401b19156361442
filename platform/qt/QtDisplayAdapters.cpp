// The Qt view's displays: labels, lamps, progress bars, stopwatches, status bars and
// images.

#include "platform/qt/QtViewImpl.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTextOption>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>

namespace platform::qt {

// LabelAdapter keeps a QLabel in step with a Label. sync() updates its text, wrapping and
// alignment, and fit() sizes or places the widget from the Label's Width, Height, AutoSize and
// WordWrap.
struct LabelAdapter : Adapter {
    using Adapter::Adapter;
    // textWidth() only ever raises this. A label that showed "1000" and then "7" keeps the width
    // of "1000".
    int widest = 0;   // a value label never narrows: the next value re-lays-out nothing
    Label& label() const { return static_cast<Label&>(*control); }
    // Kept to its Width, a caption too long for it is shortened.
    bool clipped() const { return !label().AutoSize() && !label().WordWrap() && control->Width() > 0; }
    // Each Qt setter runs only when the widget's current value differs, so a sync with nothing new
    // touches nothing and repaints nothing.
    void sync() override {
        auto* w = static_cast<QLabel*>(inner);
        QString text = q(label().displayCaption());
        // Elided in the middle to the control's Width in pixels, measured with the label's own
        // font.
        if (clipped()) text = w->fontMetrics().elidedText(text, Qt::ElideMiddle, control->Width());
        if (w->text() != text) w->setText(text);
        if (w->wordWrap() != label().WordWrap()) w->setWordWrap(label().WordWrap());
        // Vertical centring is always added, so a single line sits in the middle of a taller row.
        const Qt::Alignment align = toQtAlignment(label().TextAlignment()) | Qt::AlignVCenter;
        if (w->alignment() != align) w->setAlignment(align);
    }
    // Reads the label's size hint for the text it holds now and folds it into widest.
    int textWidth() {
        widest = std::max(widest, inner->sizeHint().width());
        return widest;
    }
    // Three cases: a positioned label is placed directly, a wrapping one fixes only the sizes it
    // was given, and any other label is fixed to its text or its Width.
    void fit() override {
        const Label& l = label();
        // An explicit Height wins. Otherwise a wrapping label gets -1 and a single-line label one
        // font line.
        const int height = control->Height() > 0 ? control->Height() : l.WordWrap() ? -1 : inner->fontMetrics().height();
        if (control->Positioned()) {
            // A placed label still widens for its text, around its alignment.
            QRect r(control->Left(), control->Top(), control->Width(), control->Height());
            // need stays 0 when AutoSize is off or the label wraps, so the given width is kept.
            const int need = l.AutoSize() && !l.WordWrap() ? textWidth() : 0;
            if (r.width() < need) {
                const int grow = need - r.width();
                const Alignment a = l.TextAlignment();
                // The growth is spread by alignment. With Width 40 and need 70, grow is 30: Right
                // moves the left edge by -30, Left moves the right edge by +30, and Center moves
                // left -15 and right +15. For an odd grow of 31, Center gives -15 and +16.
                r.adjust(a == Alignment::Right ? -grow : a == Alignment::Center ? -grow / 2 : 0, 0,
                         a == Alignment::Right ? 0 : a == Alignment::Center ? grow - grow / 2 : grow, 0);
            }
            // With no Height given, the height worked out above is used.
            if (r.height() <= 0) r.setHeight(height);
            place(r);
            return;
        }
        // A wrapping, unpositioned label fixes only the dimensions it was given and leaves the
        // others to the layout.
        if (l.WordWrap()) {
            if (control->Width() > 0) fixWidth(outer, control->Width());
            if (control->Height() > 0) fixHeight(outer, control->Height());
            return;
        }
        // A clipped label keeps exactly its Width, since sync() elided its text to fit. Otherwise
        // it takes the larger of Width and the widest text, so Width 0 means the text width alone.
        fixWidth(outer, clipped() ? control->Width() : std::max(control->Width(), textWidth()));
        fixHeight(outer, height);
    }
};

// A round lamp in the current colour with a 1 px black outline. Its size hint is LedSize square.
class LedWidget : public QWidget {
public:
    QColor color = Qt::darkGreen;
    QSize sizeHint() const override { return {metrics::LedSize, metrics::LedSize}; }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The diameter is the smaller side less 2, leaving room for the pen. A 13 x 13 widget
        // draws an 11 px circle at offset 1.
        int d = std::min(width(), height()) - 2;
        p.setBrush(color);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse((width() - d) / 2, (height() - d) / 2, d, d);
    }
};

// LedAdapter paints the Led's OnColor or OffColor by Active, and shows its Caption as the tooltip
// rather than as text.
struct LedAdapter : Adapter {
    using Adapter::Adapter;
    std::optional<QRgb> shownColor;
    void sync() override {
        auto& l = static_cast<Led&>(*control);
        auto* w = static_cast<LedWidget*>(inner);
        // The colours are compared as QRgb values, so a repaint happens only when the colour on
        // screen would change. The next line reads the new value back out of shownColor.
        if (differs(shownColor, toQColor(l.Active() ? l.OnColor() : l.OffColor()).rgb())) {
            w->color = QColor::fromRgb(*shownColor);
            w->update();
        }
        if (w->toolTip() != q(l.Caption())) w->setToolTip(q(l.Caption()));
    }
    int naturalWidth() override { return metrics::LedSize; }
    int naturalHeight() override { return metrics::LedSize; }
};

struct ProgressAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& p = static_cast<ProgressBar&>(*control);
        auto* w = static_cast<QProgressBar*>(inner);
        // The maximum is held at no less than Min, so Qt is never given an inverted range. Min 10
        // with Max 5 gives the range 10..10.
        const int max = std::max(p.Min(), p.Max());
        if (w->minimum() != p.Min() || w->maximum() != max) w->setRange(p.Min(), max);
        if (w->value() != p.Position()) w->setValue(p.Position());
        if (w->isTextVisible() != p.ShowPercentage()) w->setTextVisible(p.ShowPercentage());
    }
    int naturalHeight() override { return metrics::ProgressHeight; }
};

// StopwatchAdapter shows the Stopwatch's Text in a sunken label and runs the ticker while it is
// running.
struct StopwatchAdapter : Adapter {
    using Adapter::Adapter;
    // Created in buildDisplay with the label as its parent. Its timeout copies the stopwatch's
    // text between syncs.
    QTimer* ticker = nullptr;
    void sync() override {
        auto& s = static_cast<Stopwatch&>(*control);
        auto* w = static_cast<QLabel*>(inner);
        if (w->text() != q(s.Text())) w->setText(q(s.Text()));
        // Started only when inactive, so repeated syncs do not keep restarting the 250 ms period.
        if (s.Running() && !ticker->isActive()) ticker->start(250);
        if (!s.Running()) ticker->stop();
    }
    int naturalWidth() override {
        auto* w = static_cast<QLabel*>(inner);
        // Room for "00:00:00", the frame on both sides and 8 px of padding.
        return w->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 2 * w->frameWidth() + 8;
    }
    int naturalHeight() override { return metrics::EditHeight; }
};

// The status bar draws its panels itself: a new text repaints that panel only, and
// nothing is laid out again. A right-to-left bar reads its texts right to left, each
// from its panel's right edge; the panels keep their order.
class StatusBarWidget : public QWidget {
public:
    // The panels as last laid out. StatusBarAdapter updates their Text entries one by one.
    std::vector<StatusPanel> panels;
    // Drawn as a single panel over the whole bar when panels is empty.
    QString simpleText;
    bool rightToLeft = false;

    QSize sizeHint() const override { return {200, metrics::StatusBarHeight}; }
    // Left to right; the last panel takes what is left of the bar.
    QRect panelRect(std::size_t index) const {
        // x is the sum of the widths of the panels before index. The last panel, or any index past
        // it, takes what is left, never less than 0. With widths 50, 80 and 30 on a 200 px bar,
        // panel 2 is at x 130 and 70 px wide.
        int x = 0;
        for (std::size_t k = 0; k < index && k < panels.size(); ++k) x += panels[k].Width;
        const int w = index + 1 >= panels.size() ? std::max(width() - x, 0) : panels[index].Width;
        return {x, 0, w, height()};
    }
    // Where a panel's text goes (inside its sunken frame).
    static QRect textRect(const QRect& panel) { return panel.adjusted(4, 3, -5, -1); }

protected:
    // Only panels that meet the exposed rectangle are drawn, so update(panelRect(i)) costs one
    // panel.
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
        // A sunken frame with 2 px taken off its top and right, which leaves a gap between
        // neighbouring panels.
        qDrawShadePanel(&p, r.adjusted(0, 2, -2, 0), palette(), true, 1);
        QTextOption option(toQtAlignment(alignment) | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        // Right to left, "left" is the panel's right edge.
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QRect t = textRect(r);
        // Saved and restored so that the clip and the pen do not carry over to the next panel.
        p.save();
        p.setClipRect(t);
        // The text colour follows the widget's enabled state.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRectF(t), text, option);
        p.restore();
    }
};

// StatusBarAdapter compares the StatusBar's panels with the widget's copy. A layout change
// repaints the whole bar; text-only changes repaint just the affected panels.
struct StatusBarAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& s = static_cast<StatusBar&>(*control);
        auto* w = static_cast<StatusBarWidget*>(outer);
        const auto& now = s.Panels();
        // It counts as a layout change when the panel count, the direction, the simple text, or
        // any panel's width or alignment differs. In that case everything is copied and the whole
        // bar is repainted.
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
        // Only texts changed: each changed text is copied, and just its panel's rectangle is
        // scheduled for repaint.
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i].Text == w->panels[i].Text) continue;
            w->panels[i].Text = now[i].Text;
            w->update(w->panelRect(i));
        }
    }
    int naturalHeight() override { return metrics::StatusBarHeight; }
};

// ImageAdapter shows the Image's RGB picture in a QLabel, scaled when Stretch is set and centred
// when Center is set.
struct ImageAdapter : Adapter {
    using Adapter::Adapter;
    // A picture counts as new when its buffer address, width or height changes.
    std::optional<std::array<std::intptr_t, 3>> shownPicture;
    void sync() override {
        auto& img = static_cast<Image&>(*control);
        auto* w = static_cast<QLabel*>(inner);
        if (w->hasScaledContents() != img.Stretch()) w->setScaledContents(img.Stretch());
        const Qt::Alignment align = img.Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop;
        if (w->alignment() != align) w->setAlignment(align);
        const Picture& p = img.picture();
        // The stretch and alignment above are applied before this early return, so they update
        // even when the picture stays the same.
        if (!differs(shownPicture, {reinterpret_cast<std::intptr_t>(p.rgb.data()), p.width, p.height})) return;
        if (p.empty()) {
            w->clear();
            return;
        }
        // The bytes are read as RGB888 with a row stride of width * 3. copy() gives the pixmap its
        // own pixels, independent of the Picture's buffer.
        QImage qi(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888);
        w->setPixmap(QPixmap::fromImage(qi.copy()));
    }
    // The picture's own size, at least 1 px, so an empty image still has a size.
    int naturalWidth() override { return std::max(1, static_cast<Image&>(*control).picture().width); }
    int naturalHeight() override { return std::max(1, static_cast<Image&>(*control).picture().height); }
};

// Tries each display type in turn, creates its widget and adapter, and fills outer and inner. It
// returns false for any other control so that build() can try the next family. A status bar has no
// inner widget, and its adapter works on outer.
bool QtViewImpl::buildDisplay(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner) {
    if (dynamic_cast<Label*>(&control)) {
        auto* w = new QLabel();
        adapter = std::make_unique<LabelAdapter>(*this, control);
        outer = inner = w;
    } else if (dynamic_cast<Led*>(&control)) {
        auto* w = new LedWidget();
        adapter = std::make_unique<LedAdapter>(*this, control);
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
        // The timeout first checks that the stopwatch still has an adapter before reading it, and
        // sets the text only when it differs.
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
    } else if (dynamic_cast<Image*>(&control)) {
        auto* w = new QLabel();
        adapter = std::make_unique<ImageAdapter>(*this, control);
        outer = inner = w;
    } else {
        return false;
    }
    return true;
}

} // namespace platform::qt
