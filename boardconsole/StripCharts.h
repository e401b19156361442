#pragma once
// What the chart windows of both consoles do alike: strip charts of live values that
// take one point per series for every sample while the window runs, show a window of
// 101 points that moves on as points arrive, let a scroll bar move the view back over
// older points, clear, allow zooming by mouse only while stopped, and keep which series
// are recorded in "settings.ini" (section "Chart", one 0/1 key per series).
//
// A window owns its charts, series, check boxes, power button, "Clear" button and
// scroll bar, describes its series as a table of ChartSeriesRow, and forwards its
// handlers:
//
//     FCharts{{{&InputsChart, &AInputsChart}, &ChartScrollBar, &ChartVrPowerButton},
//             {{&Series1, &Tin1dxfCheckBox, "Tin1", ChartSeriesKind::ValueOrGap}, ...},
//             NoChartValue, LastScrollPosition}
//     ChartScrollBar.OnScroll = [this](platform::Control&, platform::ScrollCode c, int& p) {
//         ChartScrollBarScroll(c, p); };        // -> FCharts.ChartScrollBarScroll(c, p)
//
// AppendChartSample takes one value per row, in row order (for a Level row, non-zero
// means on). Each row's series gets a point: the value (or its level) when the row's
// box is checked and, for a ValueOrGap row, the value is not the window's no-value
// marker; a gap (null point) otherwise, so every series keeps the same number of points.
// The first series of the first chart is the reference for moving the view.

#include "platform/controls/Controls.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace boardconsole {

enum class ChartSeriesKind {
    Value,        // the value as it is
    ValueOrGap,   // a gap where the value is the window's no-value marker
    Level,        // an on/off state drawn at OnLevel or OffLevel
};

struct ChartSeriesRow {
    platform::LineSeries* Series = nullptr;
    platform::CheckBox* Box = nullptr;       // checked: recorded
    const char* Key = nullptr;               // "settings.ini" key; nullptr: not kept
    ChartSeriesKind Kind = ChartSeriesKind::Value;
    double OnLevel = 0;
    double OffLevel = 0;
};

struct StripChartControls {
    std::vector<platform::Chart*> Charts;
    platform::ScrollBar* ScrollBar = nullptr;       // positions 0 .. 100, disabled at first
    platform::PowerButton* PowerButton = nullptr;   // off at first
};

// "settings.ini" in the process's current directory at this moment (the user's
// configuration folder where that cannot be written).
std::string ChartSettingsPath();
inline constexpr const char* ChartSettingsSection = "Chart";

// A chart's design: bottom axis fixed 0 .. 100, left axis fixed min .. max, no zoom.
void DesignStripChart(platform::Chart& chart, double leftMinimum, double leftMaximum, double leftIncrement,
                      double bottomIncrement, bool allowPanning);

// Has the newest window of a kind take its sample from the main window, when there is
// one and it is visible (a closed window is hidden and fed no more). What the window
// throws is swallowed: a chart is not worth stopping the poll for.
template <class Window>
void FeedNewestWindow(Window* window) noexcept
{
    if (!window || !window->Shown())
        return;
    try {
        window->AppendChartSample();
    } catch (...) {
    }
}

class TStripCharts {
public:
    // noValue: the window's no-value marker. lastScrollPosition: the unit-level position
    // of the last proportional move, shared by the windows of one kind.
    // Designs the traces (values as lines 2 pixels wide, levels as steps 3 pixels wide,
    // no point marks) and the scroll bar (positions 0 .. 100, large step 10, disabled).
    TStripCharts(StripChartControls controls, std::vector<ChartSeriesRow> rows, double noValue,
                 int& lastScrollPosition);

    // Only while the power button is on: one point for every row (a missing value is
    // a gap), then the view follows the newest point.
    void AppendChartSample(std::span<const double> values);
    // The scroll bar's OnScroll (the position passed by reference may be rewritten).
    void ChartScrollBarScroll(platform::ScrollCode code, int& pos);
    // The power button has toggled: on stops zooming, off allows it.
    void ChartVrPowerButtonClick();
    // Empties every series and brings every view back to 0 .. 100.
    void ClearButtonClick();

    // Check boxes from "settings.ini" (missing keys: unchecked) / into it. A file that
    // cannot be written is told to the operator as the program ini is (the window still
    // closes); returns whether it was written.
    void ReadSettings();
    bool WriteSettings(platform::Application& app) const;

    bool Busy() const { return FBusy; }
    const std::vector<ChartSeriesRow>& Rows() const { return FRows; }

private:
    platform::LineSeries& Reference() const;
    // first shown index × 100 ÷ (points − shown points); none when all points are shown.
    std::optional<int> ScrollPosition() const;
    // Moves every bottom axis by offset x units, each only where points lie beyond its
    // end in that direction.
    void MoveBottomAxes(double offset);

    StripChartControls FControls;
    std::vector<ChartSeriesRow> FRows;
    double FNoValue;
    int& FLastScrollPosition;
    bool FBusy = false;
};

} // namespace boardconsole
