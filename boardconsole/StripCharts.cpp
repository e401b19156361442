/*
 * Draws live samples as strip charts that share one time axis, and keeps a 0..100 scroll bar in
 * step with the first chart's first series, which every position is measured on. AppendChartSample
 * adds one point to every series each time it is called, but only while the power button is
 * active; the bar's scroll handler then moves all bottom axes together. FBusy keeps the bar's own
 * handler from acting while a sample moves the bar. Which series are plotted is kept as the row
 * boxes' check states in settings.ini under the chart settings section, and the last proportional
 * bar position is kept in the caller's int.
 */
#include "boardconsole/StripCharts.h"

#include "boardconsole/ConnectionIni.h"

#include <algorithm>
#include <cstdlib>

namespace boardconsole {

namespace {

// A proportional move needs the bar to have travelled more than this since the last one.
constexpr int ScrollThreshold = 5;

} // namespace

std::string ChartSettingsPath()
{
    return platform::joinPath(platform::currentWriteFolder(), "settings.ini");
}

// The bottom axis starts at 0..100. Zoom starts off and is switched with the power button.
void DesignStripChart(platform::Chart& chart, double leftMinimum, double leftMaximum, double leftIncrement,
                      double bottomIncrement, bool allowPanning)
{
    chart.BottomAxis().setMinMax(0, 100);
    chart.BottomAxis().setIncrement(bottomIncrement);
    chart.LeftAxis().setMinMax(leftMinimum, leftMaximum);
    chart.LeftAxis().setIncrement(leftIncrement);
    chart.setAllowZoom(false);
    chart.setAllowPanning(allowPanning);
}

// Level rows draw as thicker stairs so on/off steps stand apart from values. The bar stays
// disabled until the first view fills.
TStripCharts::TStripCharts(StripChartControls controls, std::vector<ChartSeriesRow> rows, double noValue,
                           int& lastScrollPosition)
    : FControls(std::move(controls)), FRows(std::move(rows)), FNoValue(noValue),
      FLastScrollPosition(lastScrollPosition)
{
    for (const ChartSeriesRow& row : FRows) {
        const bool level = row.Kind == ChartSeriesKind::Level;
        row.Series->setLineWidth(level ? 3 : 2);
        row.Series->setStairs(level);
        row.Series->setPointerVisible(false);
    }
    platform::ScrollBar& bar = *FControls.ScrollBar;
    bar.setMin(0);
    bar.setMax(100);
    bar.setLargeChange(10);
    bar.setEnabled(false);
}

platform::LineSeries& TStripCharts::Reference() const
{
    return *FControls.Charts.front()->series().front();
}

// The bar position is the share of hidden points lying left of the view. For example, 150 points
// with 100 visible leaves 50 hidden, and a first visible index of 25 gives 25 * 100 / 50 = 50. It
// is nullopt when nothing is hidden or nothing is visible.
std::optional<int> TStripCharts::ScrollPosition() const
{
    const platform::LineSeries& reference = Reference();
    const int hidden = reference.Count() - reference.VisibleCount();
    const int first = reference.FirstValueIndex();
    if (hidden <= 0 || first < 0)
        return std::nullopt;
    return first * 100 / hidden;
}

// Each chart scrolls only if it holds points beyond the view in the direction of the move, so a
// view never runs past its data. The x range spans every series of that chart.
void TStripCharts::MoveBottomAxes(double offset)
{
    for (platform::Chart* chart : FControls.Charts) {
        bool any = false;
        double low = 0, high = 0;
        for (const platform::LineSeries* series : chart->series())
            for (const auto& point : series->points()) {
                low = any ? std::min(low, point.x) : point.x;
                high = any ? std::max(high, point.x) : point.x;
                any = true;
            }
        platform::ChartAxis& axis = chart->BottomAxis();
        if (any && ((offset > 0 && axis.Maximum() < high) || (offset < 0 && axis.Minimum() > low)))
            axis.Scroll(offset);
    }
}

void TStripCharts::AppendChartSample(std::span<const double> values)
{
    if (!FControls.PowerButton->Active())
        return;
    FBusy = true;
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        const ChartSeriesRow& row = FRows[i];
        platform::LineSeries& series = *row.Series;
        // A series that is not plotted, or has no value in this sample, still gets a null point,
        // so all series keep the same point count and indices.
        if (i >= values.size() || !row.Box->Checked()) {
            series.AddNull();
            continue;
        }
        const double value = values[i];
        switch (row.Kind) {
        case ChartSeriesKind::Value: series.Add(value); break;
        case ChartSeriesKind::ValueOrGap:
            if (value == FNoValue)
                series.AddNull();
            else
                series.Add(value);
            break;
        case ChartSeriesKind::Level: series.Add(value != 0 ? row.OnLevel : row.OffLevel); break;
        }
    }

    const platform::LineSeries& reference = Reference();
    const int last = reference.LastValueIndex();
    // The view has just filled up to the right edge of the axis, so there is now something to
    // scroll to.
    if (last == FControls.Charts.front()->BottomAxis().Maximum())
        FControls.ScrollBar->setEnabled(true);
    // The newest point has just left the view on the right.
    if (last == reference.Count() - 2)
        MoveBottomAxes(1);
    if (FControls.ScrollBar->Enabled())
        if (const std::optional<int> position = ScrollPosition())
            FControls.ScrollBar->setPosition(*position);
    FBusy = false;
}

void TStripCharts::ChartScrollBarScroll(platform::ScrollCode code, int& pos)
{
    if (FBusy)
        return;
    const int current = FControls.ScrollBar->Position();
    switch (code) {
    case platform::ScrollCode::LineUp:
    case platform::ScrollCode::LineDown: {
        // One step of the arrows moves the views by one point.
        const int step = pos - current;
        // The move is ignored unless pos is exactly one step from the current position in the
        // arrow's direction. Afterwards pos is set to the position the view actually reached.
        if ((code == platform::ScrollCode::LineUp && step != -1) || (code == platform::ScrollCode::LineDown && step != 1))
            break;
        MoveBottomAxes(step);
        if (const std::optional<int> position = ScrollPosition())
            pos = *position;
        break;
    }
    case platform::ScrollCode::PageUp:
    case platform::ScrollCode::PageDown:
    case platform::ScrollCode::Track: {
        // Moves of 5 or less since the last proportional move are ignored. Otherwise the view's
        // first index goes to hidden * pos / 100: with 50 hidden, pos 60 and first 10, the target
        // is 30 and the axes move by 20.
        if (std::abs(pos - FLastScrollPosition) <= ScrollThreshold)
            break;
        FLastScrollPosition = pos;
        const platform::LineSeries& reference = Reference();
        const int first = reference.FirstValueIndex();
        if (first < 0)
            break;
        const int hidden = reference.Count() - reference.VisibleCount();
        MoveBottomAxes(hidden * pos / 100 - first);
        break;
    }
    default: break;
    }
}

void TStripCharts::ChartVrPowerButtonClick()
{
    const bool running = FControls.PowerButton->Active();
    // Zoom is allowed only while sampling is stopped.
    for (platform::Chart* chart : FControls.Charts)
        chart->setAllowZoom(!running);
    if (running)
        FBusy = false;
}

void TStripCharts::ClearButtonClick()
{
    for (const ChartSeriesRow& row : FRows)
        row.Series->Clear();
    for (platform::Chart* chart : FControls.Charts) {
        platform::ChartAxis& axis = chart->BottomAxis();
        // Scrolling by minus the minimum puts the axis back to start at 0 and keeps its width.
        axis.Scroll(-axis.Minimum());
    }
    FControls.ScrollBar->setPosition(0);
    FControls.ScrollBar->setEnabled(false);
}

void TStripCharts::ReadSettings()
{
    const platform::IniFile ini(ChartSettingsPath());
    // Rows without a Key are skipped, and a key missing from the file leaves the box unchecked.
    for (const ChartSeriesRow& row : FRows)
        if (row.Key)
            row.Box->setChecked(ini.ReadBool(ChartSettingsSection, row.Key, false));
}

bool TStripCharts::WriteSettings(platform::Application& app) const
{
    platform::IniFile ini(ChartSettingsPath());
    ini.beginUpdate();
    for (const ChartSeriesRow& row : FRows)
        if (row.Key)
            ini.WriteBool(ChartSettingsSection, row.Key, row.Box->Checked());
    // All values go out in one update. When saving fails, the operator is warned and false is
    // returned.
    if (ini.endUpdate())
        return true;
    WarnSettingsNotSaved(app, ini);
    return false;
}

} // namespace boardconsole
