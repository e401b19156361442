/*
 * Builds the Quorvel chart window on the shared strip-chart logic. One TStripCharts gets the four
 * charts, the scroll bar, the power button and a 21-row series table, and each of the window's
 * handlers only forwards to it. A sample moves from the main window's chart accessors into a
 * ChartSample, then into 21 doubles in table order, and then into the series. ChartForm names the
 * newest window, or is null once that window is destroyed.
 */
#include "boardconsole/UChart.h"

#include "boardconsole/UQuorvel.h"

namespace quorvel {

// Each click on the main window's Chart button points this at a new window; the older windows are
// not freed here and are no longer fed.
TChartForm* ChartForm = nullptr;

namespace {

// The scroll-bar position of the last proportional move, shared by all chart windows.
int LastScrollPosition = 0;

using boardconsole::ChartSeriesKind;

} // namespace

// The row order is the order that AppendChartSample(const ChartSample&) packs: four Tin, Tupd,
// Tupt, two Ain, two Rib, four Out, then seven levels. Each level row gets its own band on the 0
// .. 70 digital axis, 8 high with 2 between bands: Rel1 draws 69 when on and 61 when off, Rel2 59
// and 51, down to Sim3 at 9 and 1, so no two steps overlap.
TChartForm::TChartForm(platform::Application& app)
    : Form(app),
      FCharts({{&InputsChart, &AInputsChart, &AOutputsChart, &DOutputsChart}, &ChartScrollBar, &ChartVrPowerButton},
              {
                  // In the order of the samples and of the "settings.ini" keys.
                  {&Series1, &Tin1dxfCheckBox, "Tin1", ChartSeriesKind::ValueOrGap},
                  {&Series2, &Tin2dxfCheckBox, "Tin2", ChartSeriesKind::ValueOrGap},
                  {&Series3, &Tin3dxfCheckBox, "Tin3", ChartSeriesKind::ValueOrGap},
                  {&Series4, &Tin4dxfCheckBox, "Tin4", ChartSeriesKind::ValueOrGap},
                  {&Series5, &TupddxfCheckBox, "Tupd", ChartSeriesKind::ValueOrGap},
                  {&Series6, &TuptdxfCheckBox, "Tupt", ChartSeriesKind::ValueOrGap},
                  {&LineSeries1, &Ain1dxfCheckBox, "Ain5", ChartSeriesKind::ValueOrGap},
                  {&LineSeries2, &Ain2dxfCheckBox, "Ain6", ChartSeriesKind::ValueOrGap},
                  {&LineSeries3, &Rib1dxfCheckBox, "Rib5", ChartSeriesKind::Value},
                  {&LineSeries4, &Rib2dxfCheckBox, "Rib6", ChartSeriesKind::Value},
                  {&LineSeries5, &Out1dxfCheckBox, "Out1", ChartSeriesKind::Value},
                  {&LineSeries6, &Out2dxfCheckBox, "Out2", ChartSeriesKind::Value},
                  {&LineSeries7, &Out3dxfCheckBox, "Out3", ChartSeriesKind::Value},
                  {&LineSeries8, &Out4dxfCheckBox, "Out4", ChartSeriesKind::Value},
                  {&Series8, &Rel1dxfCheckBox, "Rel1", ChartSeriesKind::Level, 69, 61},
                  {&Series9, &Rel2dxfCheckBox, "Rel2", ChartSeriesKind::Level, 59, 51},
                  {&Series10, &Rel3dxfCheckBox, "Rel3", ChartSeriesKind::Level, 49, 41},
                  {&Series11, &Rel4dxfCheckBox, "Rel4", ChartSeriesKind::Level, 39, 31},
                  {&Series7, &Sim1dxfCheckBox, "Sim1", ChartSeriesKind::Level, 29, 21},
                  {&Series12, &Sim2dxfCheckBox, "Sim2", ChartSeriesKind::Level, 19, 11},
                  {&Series13, &Sim3dxfCheckBox, "Sim3", ChartSeriesKind::Level, 9, 1},
              },
              NoChartValue, LastScrollPosition)
{
    setCaption("Chart");
    setClientSize(816, 682);
    setPosition(platform::FormPosition::DesktopCenter);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize | platform::biHelp);

    // Temperatures sit on a fixed -20 .. 50 left axis in steps of 2 and the two analog charts on 0
    // .. 10. All three step the bottom axis by 1 and allow no panning.
    boardconsole::DesignStripChart(InputsChart, -20, 50, 2, 1, false);
    boardconsole::DesignStripChart(AInputsChart, 0, 10, 2, 1, false);
    boardconsole::DesignStripChart(AOutputsChart, 0, 10, 1, 1, false);
    // The digital chart keeps the chart's own steps and panning.
    boardconsole::DesignStripChart(DOutputsChart, 0, 70, 0, 0, true);
    // The boxes beside a chart in two columns, in series order row by row.
    for (platform::GroupBox* box : {&TInputsGroupBox, &AInputsGroupBox, &AOutputsGroupBox, &DOutputsGroupBox})
        box->setColumns(2);
    // The digital chart's legend names seven series.
    InputsChart.setHeight(145);
    AInputsChart.setHeight(142);
    AOutputsChart.setHeight(142);
    DOutputsChart.setHeight(180);

    OnCreate = [this] { FormCreate(); };
    OnClose = [this](platform::CloseAction& Action) { FormClose(Action); };
    ChartVrPowerButton.OnClick = [this] { ChartVrPowerButtonClick(); };
    ClearButton.OnClick = [this] { ClearButtonClick(); };
    ChartScrollBar.OnScroll = [this](platform::ScrollCode ScrollCode, int& ScrollPos) {
        ChartScrollBarScroll(ScrollCode, ScrollPos);
    };
    created();
}

// Clears ChartForm only while it still names this window; when a newer window exists, that one
// stays the one fed.
TChartForm::~TChartForm()
{
    if (ChartForm == this)
        ChartForm = nullptr;
}

void TChartForm::FormCreate()
{
    FCharts.ReadSettings();
}

void TChartForm::FormClose(platform::CloseAction&)
{
    // The close action stays the default: the window is hidden and keeps its points.
    FCharts.WriteSettings(app());
}

// A member of the main window, defined here where TChartForm is complete. The previous window is
// neither closed nor freed.
void TForm1::ChartVrButtonClick()
{
    // Every click opens another window; only the newest is fed.
    ChartForm = &app().CreateForm<TChartForm>();
    ChartForm->Show();
}

void FeedChartWindow()
{
    // Does nothing while no chart window exists or the newest one is hidden, for example after its
    // close box was used.
    boardconsole::FeedNewestWindow(ChartForm);
}

void TChartForm::AppendChartSample()
{
    if (!Form1)
        return;
    ChartSample sample;
    sample.Tin = Form1->ChartTin();
    sample.Tupd = Form1->ChartTupd();
    sample.Tupt = Form1->ChartTupt();
    sample.Ain = Form1->ChartAin();
    sample.Rib = Form1->ChartRib();
    sample.Out = Form1->ChartOut();
    sample.Relays = Form1->ChartRelays();
    AppendChartSample(sample);
}

void TChartForm::AppendChartSample(const ChartSample& s)
{
    // Holds 21 values, one per table row. The brace list fills indexes 0 .. 13, and the relay
    // flags then go to 14 .. 20 as 1 or 0, flag i at 14 + i; for example, the third flag (Rel3)
    // goes to 16.
    std::array<double, 21> values{s.Tin[0], s.Tin[1], s.Tin[2], s.Tin[3], s.Tupd,   s.Tupt,   s.Ain[0],
                                  s.Ain[1], s.Rib[0], s.Rib[1], s.Out[0], s.Out[1], s.Out[2], s.Out[3]};
    for (std::size_t i = 0; i < s.Relays.size(); ++i)
        values[14 + i] = s.Relays[i] ? 1 : 0;
    FCharts.AppendChartSample(values);
}

void TChartForm::ChartVrPowerButtonClick()
{
    FCharts.ChartVrPowerButtonClick();
}

void TChartForm::ClearButtonClick()
{
    FCharts.ClearButtonClick();
}

void TChartForm::ChartScrollBarScroll(platform::ScrollCode ScrollCode, int& ScrollPos)
{
    FCharts.ChartScrollBarScroll(ScrollCode, ScrollPos);
}

} // namespace quorvel
