#include "k5console/UTempChart.h"

#include "k5console/UZandrel.h"

#include <algorithm>

namespace zandrel {

TTempChartForm* TempChartForm = nullptr;

namespace {

// The scroll-bar position of the last proportional move, shared by all temp chart windows.
int LastScrollPosition = 0;

// Every supply variable is a whole number the controller always has: no gaps but the
// unchecked series'.
constexpr boardconsole::ChartSeriesKind Variable = boardconsole::ChartSeriesKind::Value;

} // namespace

TTempChartForm::TTempChartForm(platform::Application& app)
    : Form(app),
      FCharts({{&VariablesChart}, &TempChartScrollBar, &TempChartVrPowerButton},
              {
                  {&SP1Series, &SP1dxfCheckBox, nullptr, Variable},
                  {&PV1Series, &PV1dxfCheckBox, nullptr, Variable},
                  {&CO1Series, &CO1dxfCheckBox, nullptr, Variable},
                  {&SP2Series, &SP2dxfCheckBox, nullptr, Variable},
                  {&PV2Series, &PV2dxfCheckBox, nullptr, Variable},
                  {&CO2Series, &CO2dxfCheckBox, nullptr, Variable},
                  {&MD1Series, &MD1dxfCheckBox, nullptr, Variable},
                  {&MD2Series, &MD2dxfCheckBox, nullptr, Variable},
              },
              NoValue, LastScrollPosition)
{
    setCaption("Temp Chart");
    // An outer size of 833 x 451.
    setClientSize(817, 413);
    setPosition(platform::FormPosition::DesktopCenter);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize | platform::biHelp);

    boardconsole::DesignStripChart(VariablesChart, 0, 100, 2, 1, false);
    // One box a line, in the order of the legend.
    VariablesGroupBox.setColumns(1);

    TempChartVrPowerButton.OnClick = [this] { TempChartVrPowerButtonClick(); };
    TempClearButton.OnClick = [this] { TempClearButtonClick(); };
    TempChartScrollBar.OnScroll = [this](platform::ScrollCode ScrollCode, int& ScrollPos) {
        TempChartScrollBarScroll(ScrollCode, ScrollPos);
    };
    created();
}

TTempChartForm::~TTempChartForm()
{
    if (TempChartForm == this)
        TempChartForm = nullptr;
}

void TForm1::FormKeyDown(int& Key, unsigned)
{
    if (Key != platform::keys::F1)
        return;
    // One window at a time: F1 opens another only once the last one was closed.
    if (TempChartForm && TempChartForm->Shown())
        return;
    TempChartForm = &app().CreateForm<TTempChartForm>();
    TempChartForm->Show();
}

void TTempChartForm::AppendChartSample()
{
    if (Form1)
        AppendChartSample(Form1->SupplyVariables());
}

void TTempChartForm::AppendChartSample(const std::array<float, 8>& supplyVariables)
{
    std::array<double, 8> values{};
    std::copy(supplyVariables.begin(), supplyVariables.end(), values.begin());
    FCharts.AppendChartSample(values);
}

void TTempChartForm::TempClearButtonClick()
{
    FCharts.ClearButtonClick();
}

void TTempChartForm::TempChartScrollBarScroll(platform::ScrollCode ScrollCode, int& ScrollPos)
{
    FCharts.ChartScrollBarScroll(ScrollCode, ScrollPos);
}

void TTempChartForm::TempChartVrPowerButtonClick()
{
    FCharts.ChartVrPowerButtonClick();
}

} // namespace zandrel
