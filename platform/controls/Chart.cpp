/*
 * Holds the chart's model state: two axes, the line series and the operator's zoom and pan. Each
 * axis, series and chart setter ends in Chart::changed(), reached by axes and series through the
 * friend notify(), so the view repaints from the stored state. A series adds itself to its chart's
 * pointer list when constructed and removes itself when destroyed. Operator zoom and pan first
 * check canOperate and their Allow flag; setting axes from code raises no events.
 */
#include "platform/controls/Chart.h"

#include <algorithm>

namespace platform {

void ChartAxis::setMinMax(double minimum, double maximum) {
    // Keeps Minimum <= Maximum: setMinMax(50, 10) stores 10..50. setMinimum and setMaximum pass
    // through here, so setMinimum(120) with Maximum 100 gives 100..120.
    if (maximum < minimum) std::swap(minimum, maximum);
    FMinimum = minimum;
    FMaximum = maximum;
    FChart.notify();
}

void ChartAxis::setIncrement(double increment) {
    FIncrement = increment;
    FChart.notify();
}

void ChartAxis::setAutomatic(bool automatic) {
    FAutomatic = automatic;
    FChart.notify();
}

// Shifts the window without changing its width: 0..100 scrolled by 25 becomes 25..125.
void ChartAxis::Scroll(double offset) {
    FMinimum += offset;
    FMaximum += offset;
    FChart.notify();
}

void ChartAxis::setTitle(std::string title) {
    FTitle = std::move(title);
    FChart.notify();
}

// ---------------------------------------------------------------------------------

LineSeries::LineSeries(Chart& chart, std::string title, Color color)
    : FChart(chart), FTitle(std::move(title)), FColor(color) {
    // The chart holds only pointers; the destructor below takes this one out of the list again.
    FChart.FSeries.push_back(this);
    FChart.notify();
}

LineSeries::~LineSeries() {
    auto& list = FChart.FSeries;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FChart.notify();
}

// Each series change bumps the revision that the view compares when syncing, then repaints the
// chart.
void LineSeries::changed() {
    ++FRevision;
    FChart.notify();
}

void LineSeries::setTitle(std::string title) {
    FTitle = std::move(title);
    changed();
}

void LineSeries::setSeriesColor(Color color) {
    FColor = color;
    changed();
}

void LineSeries::setLineWidth(int width) {
    FLineWidth = width;
    changed();
}

void LineSeries::setStairs(bool stairs) {
    FStairs = stairs;
    changed();
}

void LineSeries::setPointerVisible(bool visible) {
    FPointerVisible = visible;
    changed();
}

void LineSeries::setActive(bool active) {
    FActive = active;
    changed();
}

int LineSeries::Add(double y, const std::string& label, Color color) {
    // The x is the current count, whatever x the earlier points got: after three Adds the next
    // point sits at x = 3.
    return AddXY(static_cast<double>(FPoints.size()), y, label, color);
}

int LineSeries::AddXY(double x, double y, const std::string& label, Color color) {
    // A clDefault colour is replaced by the series colour at the time of adding, so a later
    // setSeriesColor leaves existing points as they are.
    FPoints.push_back({x, y, false, color == clDefault ? FColor : color, label});
    changed();
    return static_cast<int>(FPoints.size()) - 1;
}

int LineSeries::AddNull(const std::string& label) { return AddNullXY(static_cast<double>(FPoints.size()), label); }

int LineSeries::AddNullXY(double x, const std::string& label) {
    // A gap stores y = 0 with isNull set, so readers check IsNull before using YValue.
    FPoints.push_back({x, 0, true, FColor, label});
    changed();
    return static_cast<int>(FPoints.size()) - 1;
}

void LineSeries::Clear() {
    FPoints.clear();
    // Bumping the clear count as well as the revision tells the view that points went away, so it
    // rebuilds rather than appending.
    ++FClearCount;
    changed();
}

void LineSeries::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FPoints.erase(FPoints.begin() + index);
    ++FClearCount;   // not an append: the view rebuilds
    changed();
}

int LineSeries::FirstValueIndex() const {
    const ChartAxis& axis = FChart.BottomAxis();
    // With an automatic axis the first point counts as inside. Example: points at x = 0..9 and a
    // window 3..6 give 3 here and 6 from LastValueIndex.
    for (int i = 0; i < Count(); ++i) {
        double x = FPoints[static_cast<std::size_t>(i)].x;
        if (axis.Automatic() || (x >= axis.Minimum() && x <= axis.Maximum())) return i;
    }
    return -1;
}

int LineSeries::LastValueIndex() const {
    const ChartAxis& axis = FChart.BottomAxis();
    for (int i = Count() - 1; i >= 0; --i) {
        double x = FPoints[static_cast<std::size_t>(i)].x;
        if (axis.Automatic() || (x >= axis.Minimum() && x <= axis.Maximum())) return i;
    }
    return -1;
}

int LineSeries::VisibleCount() const {
    int first = FirstValueIndex();
    // The span from first to last index, each point between them counted whatever its x: first 3
    // and last 6 give 4.
    return first < 0 ? 0 : LastValueIndex() - first + 1;
}

// ---------------------------------------------------------------------------------

Chart::Chart(Container& parent, std::string title) : Control(parent), FTitle(std::move(title)) {}

Chart::~Chart() = default;

void Chart::setTitle(std::string title) {
    FTitle = std::move(title);
    changed();
}

void Chart::setAllowZoom(bool allow) {
    FAllowZoom = allow;
    changed();
}

void Chart::setAllowPanning(bool allow) {
    FAllowPanning = allow;
    changed();
}

void Chart::setLegendVisible(bool visible) {
    FLegendVisible = visible;
    changed();
}

void Chart::zoom(double x0, double x1, double y0, double y1) {
    if (!canOperate() || !FAllowZoom) return;
    // Only the first zoom saves the axes (bottom minimum, maximum, left minimum, maximum), so
    // after several zooms undoZoom returns to the view from before the first one.
    if (!FZoomed) {
        FSaved[0] = FBottom.Minimum();
        FSaved[1] = FBottom.Maximum();
        FSaved[2] = FLeft.Minimum();
        FSaved[3] = FLeft.Maximum();
        FZoomed = true;
    }
    FBottom.setMinMax(x0, x1);
    FLeft.setMinMax(y0, y1);
    OnZoom(*this);
}

void Chart::undoZoom() {
    // A second undoZoom does nothing until the operator zooms again.
    if (!canOperate() || !FZoomed) return;
    FZoomed = false;
    FBottom.setMinMax(FSaved[0], FSaved[1]);
    FLeft.setMinMax(FSaved[2], FSaved[3]);
    OnUndoZoom(*this);
}

void Chart::pan(double dx) {
    if (!canOperate() || !FAllowPanning) return;
    // Only the bottom axis moves, by dx in x units. The zoom state is kept, so undoZoom after a
    // pan still restores the saved pre-zoom window.
    FBottom.Scroll(dx);
    OnScroll(*this);
}

} // namespace platform
