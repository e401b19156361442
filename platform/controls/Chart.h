#pragma once
// Strip chart with line series.
//
// Points sit at x positions (Add() uses the next index 0, 1, 2, ...). The bottom axis
// shows a window Minimum..Maximum of x; FirstValueIndex/LastValueIndex are the first
// and last point inside that window (-1 when none), which is what the chart windows
// use to decide when to scroll. Scroll(offset) moves the window; zoom (operator, only
// with AllowZoom) narrows it and undoZoom() restores it.

#include "platform/controls/Control.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {

class Chart;

class ChartAxis {
public:
    double Minimum() const { return FMinimum; }
    double Maximum() const { return FMaximum; }
    // Sets both ends (Maximum < Minimum is swapped).
    void setMinMax(double minimum, double maximum);
    void setMinimum(double minimum) { setMinMax(minimum, FMaximum); }
    void setMaximum(double maximum) { setMinMax(FMinimum, maximum); }
    double Increment() const { return FIncrement; }
    void setIncrement(double increment);
    // Automatic: the view follows the data (the range of all points) instead of Minimum..Maximum.
    bool Automatic() const { return FAutomatic; }
    void setAutomatic(bool automatic);
    // Moves both ends by offset.
    void Scroll(double offset);
    const std::string& Title() const { return FTitle; }
    void setTitle(std::string title);

private:
    friend class Chart;
    explicit ChartAxis(Chart& chart) : FChart(chart) {}
    Chart& FChart;
    double FMinimum = 0;
    double FMaximum = 100;
    double FIncrement = 0;
    bool FAutomatic = false;
    std::string FTitle;
};

class LineSeries {
public:
    LineSeries(Chart& chart, std::string title, Color color);
    ~LineSeries();
    LineSeries(const LineSeries&) = delete;
    LineSeries& operator=(const LineSeries&) = delete;

    Chart& chart() const { return FChart; }
    const std::string& Title() const { return FTitle; }
    void setTitle(std::string title);
    Color SeriesColor() const { return FColor; }
    void setSeriesColor(Color color);
    int LineWidth() const { return FLineWidth; }
    void setLineWidth(int width);
    bool Stairs() const { return FStairs; }
    void setStairs(bool stairs);
    bool PointerVisible() const { return FPointerVisible; }
    void setPointerVisible(bool visible);
    bool Active() const { return FActive; }     // drawn at all
    void setActive(bool active);

    struct Point {
        double x = 0;
        double y = 0;
        bool isNull = false;     // a gap in the line
        Color color = clDefault;
        std::string label;
    };

    // Adds a point at the next x (Count()) and returns its index.
    int Add(double y, const std::string& label = {}, Color color = clDefault);
    int AddXY(double x, double y, const std::string& label = {}, Color color = clDefault);
    // Adds a gap at the next x.
    int AddNull(const std::string& label = {});
    int AddNullXY(double x, const std::string& label = {});
    void Clear();
    void Delete(int index);

    int Count() const { return static_cast<int>(FPoints.size()); }
    const Point& point(int index) const { return FPoints.at(static_cast<std::size_t>(index)); }
    const std::vector<Point>& points() const { return FPoints; }
    double XValue(int index) const { return point(index).x; }
    double YValue(int index) const { return point(index).y; }
    bool IsNull(int index) const { return point(index).isNull; }

    // First/last point whose x lies inside the bottom axis window; -1 when none.
    int FirstValueIndex() const;
    int LastValueIndex() const;
    // LastValueIndex - FirstValueIndex + 1 (0 when nothing is shown).
    int VisibleCount() const;

    // Bumped by every change; Clear() also bumps clearCount() (lets the view sync incrementally).
    std::uint64_t revision() const { return FRevision; }
    std::uint64_t clearCount() const { return FClearCount; }

private:
    void changed();
    Chart& FChart;
    std::string FTitle;
    Color FColor;
    int FLineWidth = 1;
    bool FStairs = false;
    bool FPointerVisible = false;
    bool FActive = true;
    std::vector<Point> FPoints;
    std::uint64_t FRevision = 0;
    std::uint64_t FClearCount = 0;
};

class Chart : public Control {
public:
    explicit Chart(Container& parent, std::string title = {});
    ~Chart() override;

    const std::string& Title() const { return FTitle; }
    void setTitle(std::string title);
    ChartAxis& BottomAxis() { return FBottom; }
    const ChartAxis& BottomAxis() const { return FBottom; }
    ChartAxis& LeftAxis() { return FLeft; }
    const ChartAxis& LeftAxis() const { return FLeft; }
    bool AllowZoom() const { return FAllowZoom; }
    void setAllowZoom(bool allow);
    bool AllowPanning() const { return FAllowPanning; }
    void setAllowPanning(bool allow);
    bool LegendVisible() const { return FLegendVisible; }
    void setLegendVisible(bool visible);

    const std::vector<LineSeries*>& series() const { return FSeries; }
    int SeriesCount() const { return static_cast<int>(FSeries.size()); }

    // Operator (mouse), only with AllowZoom: shows x0..x1 and y0..y1; the first zoom
    // remembers the axes so undoZoom() can return to them.
    void zoom(double x0, double x1, double y0, double y1);
    void undoZoom();
    bool Zoomed() const { return FZoomed; }
    // Operator (mouse drag), only with AllowPanning: moves the bottom axis by dx.
    void pan(double dx);

    Event<Control&> OnZoom;
    Event<Control&> OnUndoZoom;
    Event<Control&> OnScroll;

private:
    friend class LineSeries;
    friend class ChartAxis;
    void notify() { changed(); }
    std::string FTitle;
    ChartAxis FBottom{*this};
    ChartAxis FLeft{*this};
    bool FAllowZoom = true;
    bool FAllowPanning = true;
    bool FLegendVisible = true;
    bool FZoomed = false;
    double FSaved[4] = {0, 0, 0, 0};
    std::vector<LineSeries*> FSeries;
};

} // namespace platform
