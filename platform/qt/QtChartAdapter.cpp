// The Qt view's strip chart: a Chart's series drawn with Qt Charts, zoomed and panned
// with the mouse.

#include "platform/qt/QtViewImpl.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace platform::qt {

class ModelChartView;

// Keeps a Qt chart in step with a Chart model. sync only arms a short timer, and refresh, run when
// that timer fires, rebuilds the Qt series and the axis ranges. updateTicks runs again whenever
// the plot area changes size.
struct ChartAdapter : Adapter {
    using Adapter::Adapter;
    // buildChart sets chart and both axes before the first refresh, and refresh and updateTicks
    // use them without checking for null.
    QChart* chart = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    // A single-shot timer owned by the view widget; its timeout calls refresh.
    QTimer* pending = nullptr;
    // For each model series, the Qt series drawn for it, one per unbroken piece. A pool only
    // grows: unused entries are emptied rather than removed, until the model series itself goes
    // away.
    std::map<const LineSeries*, std::vector<QLineSeries*>> segments;   // owned by the chart
    ~ChartAdapter() override;
    void sync() override {
        // Starting the timer only when it is idle turns a burst of sync calls within 40 ms into
        // one refresh, and later calls do not push the first deadline back.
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
    // Cleared by the adapter's destructor. Once it is false, a press no longer starts a band, and
    // move and release stop calling into FModel.
    bool alive = true;

protected:
    // Maps a widget pixel to data values by linear interpolation across the plot area, using the
    // model's axis limits rather than the Qt axes. y is flipped because scene y grows downward.
    // Example: a plot from 100 to 300 wide with an x axis of 0..50, clicked at scene x 200, gives
    // fx 0.5 and x 25. A plot with no size maps to the axis minimum.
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
            // The rubber band is created on the first left press and then reused.
            if (!FBand) FBand = new QRubberBand(QRubberBand::Rectangle, this);
            FBand->setGeometry(QRect(FStart, QSize()));
            FBand->show();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!alive) return;
        // Normalizing keeps the rectangle valid when the drag goes up or left.
        if (FBand && FBand->isVisible()) FBand->setGeometry(QRect(FStart, e->pos()).normalized());
        if (FButton == Qt::RightButton && FModel.AllowPanning()) {
            const QRectF plot = chart()->plotArea();
            const ChartAxis& bx = FModel.BottomAxis();
            if (plot.width() > 0) {
                // Moving right shifts the window left: a drag of a quarter of the plot width over
                // a 0..100 axis gives dx -25.
                double dx = -(e->pos().x() - FLast.x()) / plot.width() * (bx.Maximum() - bx.Minimum());
                FModel.pan(dx);
            }
            // Only the movement since the previous event is panned, so the pans add up to the
            // whole drag.
            FLast = e->pos();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (FBand) FBand->hide();
        if (!alive || FButton != Qt::LeftButton || !FModel.AllowZoom()) return;
        QPoint end = e->pos();
        // Drags under 6 pixels (Manhattan length) count as clicks and change nothing.
        if ((end - FStart).manhattanLength() < 6) return;
        // Only a drag both right and down zooms. Any other direction, including straight right,
        // undoes the last zoom.
        if (end.x() > FStart.x() && end.y() > FStart.y()) {
            QPointF a = toValue(FStart), b = toValue(end);
            // The press point is the top-left corner, so a gives the lower x and the upper y, and
            // b the upper x and the lower y.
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
    // Besides cutting the view off from the model, stopping the timer means no refresh is left
    // pending for this adapter.
    if (inner) static_cast<ModelChartView*>(inner)->alive = false;   // the widget may outlive the chart
    if (pending) pending->stop();
}

// Rebuilds everything from the model: it drops the Qt series of removed model series, redraws each
// series as pieces, then sets the axis ranges and ticks, which depend on those ranges.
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
                // The series is removed from the chart before it is deleted.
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
        // Points outside the bottom axis window plus or minus one unit are dropped like gaps. A
        // new piece opens only if the current one has points, so several gaps in a row never
        // create empty pieces. An inactive series yields one empty piece, which clears its Qt
        // series but keeps them.
        double lastY = 0;
        bool havePrev = false;
        if (s->Active()) {
            for (const auto& p : s->points()) {
                if (p.x < xmin - 1 || p.x > xmax + 1 || p.isNull) {   // outside the window, or a gap
                    if (!pieces.back().isEmpty()) pieces.emplace_back();
                    havePrev = false;
                    continue;
                }
                // Stair lines get a horizontal step first: after y 3, the point (5, 7) adds (5, 3)
                // and then (5, 7). No step is drawn across a gap, because havePrev was reset.
                if (s->Stairs() && havePrev) pieces.back().append(QPointF(p.x, lastY));
                pieces.back().append(QPointF(p.x, p.y));
                lastY = p.y;
                havePrev = true;
            }
        }
        // A pool is created on first use by operator[].
        auto& pool = segments[s];
        while (pool.size() < pieces.size()) {
            auto* seg = new QLineSeries();
            chart->addSeries(seg);
            seg->attachAxis(axisX);
            seg->attachAxis(axisY);
            // Only the first Qt series of a pool keeps its legend marker.
            if (!pool.empty())
                for (QLegendMarker* m : chart->legend()->markers(seg)) m->setVisible(false);
            pool.push_back(seg);
        }
        QPen pen(toQColor(s->SeriesColor()));
        pen.setWidth(std::max(1, s->LineWidth()));
        // Every pooled series gets the pen and name. Those beyond the current number of pieces are
        // emptied but kept for later gaps.
        for (std::size_t i = 0; i < pool.size(); ++i) {
            pool[i]->setPen(pen);
            pool[i]->setName(q(s->Title()));
            pool[i]->replace(i < pieces.size() ? pieces[i] : QList<QPointF>{});
        }
    }
    // Automatic limits span every non-null point of every series, inactive ones and those outside
    // the window included. With no points they are 0..1, and a flat range is widened to one unit:
    // all x at 4 gives 4..5. An axis that is not automatic keeps the model's limits.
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
    // Each label row needs 1.8 line heights, so a 200 px plot with 15 px lines gives 7 intervals.
    // Before the plot has a size, 10 is assumed. Rows and columns (a five-digit label width each)
    // are both clamped to 1..10.
    const int rows = plot.height() > 0 ? static_cast<int>(plot.height() / (lineHeight * 1.8)) : 10;
    const int columns = plot.width() > 0 ? static_cast<int>(plot.width() / labelWidth) : 10;
    applyTicks(axisX, c.BottomAxis().Increment(), std::clamp(columns, 1, 10));
    applyTicks(axisY, c.LeftAxis().Increment(), std::clamp(rows, 1, 10));
}

// Grid lines at multiples of the axis' increment (or of a round step when it has none),
// widened by 2, 5, 10, ... until at most maxIntervals show, so that every label fits.
void ChartAdapter::applyTicks(QValueAxis* axis, double increment, int maxIntervals) {
    const double range = axis->max() - axis->min();
    // An empty, reversed or NaN range gets two fixed ticks.
    if (!(range > 0)) {
        axis->setTickType(QValueAxis::TicksFixed);
        axis->setTickCount(2);
        return;
    }
    double step = increment;
    if (!(step > 0)) {
        // Without an increment, a round step near an eighth of the range is used: a range of 37
        // gives 4.625, so power 1, and 2 fits below it while 5 does not, so the step is 2.
        step = std::pow(10.0, std::floor(std::log10(range / 8)));
        if (step * 5 < range / 8) step *= 5;
        else if (step * 2 < range / 8) step *= 2;
    }
    const double widen[] = {1, 2, 5};
    double base = step;
    // The step grows through base, 2 base, 5 base, 10 base and so on, for at most 29 tries. For
    // range 37, step 2 and at most 7 intervals: 4 gives 9.25 intervals, then 10 gives 3.7, where
    // it stops.
    for (int i = 1; range / step > maxIntervals && i < 30; ++i) {
        if (i % 3 == 0) base *= 10;
        step = base * widen[i % 3];
    }
    axis->setTickType(QValueAxis::TicksDynamic);
    // With anchor 0, ticks fall on multiples of the step and not on offsets from the axis minimum.
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat("%g");
}

bool QtViewImpl::buildChart(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner) {
    // Returns false for any control that is not a Chart.
    if (auto* ch = dynamic_cast<Chart*>(&control)) {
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
        // A pixel-sized font has no point size, so its pixel size is scaled instead, with a floor
        // of 8: 12 px becomes 10.
        if (legendFont.pointSizeF() > 0) legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
        else legendFont.setPixelSize(std::max(8, legendFont.pixelSize() * 85 / 100));
        chart->legend()->setFont(legendFont);
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->setContentsMargins(0, 0, 0, 0);
        a->axisX->setLabelsFont(w->font());
        a->axisY->setLabelsFont(w->font());
        // The lambdas hold the adapter's raw pointer and act only while the model is still in
        // adapters, so they do nothing once the adapter has been removed.
        QObject::connect(chart, &QChart::plotAreaChanged, w, [this, ch, raw = a.get()] {
            if (adapters.find(ch) != adapters.end()) raw->updateTicks();
        });
        // The timer is parented to the widget, so it is destroyed with the widget.
        a->pending = new QTimer(w);
        a->pending->setSingleShot(true);
        ChartAdapter* raw = a.get();
        QObject::connect(a->pending, &QTimer::timeout, w, [this, ch, raw] {
            if (adapters.find(ch) != adapters.end()) raw->refresh();
        });
        adapter = std::move(a);
        outer = inner = w;
        // The first refresh runs at once, so the chart is drawn without waiting for the timer.
        raw->refresh();
    } else {
        return false;
    }
    return true;
}

} // namespace platform::qt
