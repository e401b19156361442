#include "k5console/UChart.h"

#include "k5console/UZandrel.h"

#include <algorithm>

namespace zandrel {

TChartForm* ChartForm = nullptr;

namespace {

// The scroll-bar position of the last proportional move, shared by all chart windows.
int LastScrollPosition = 0;

using boardconsole::ChartSeriesKind;
constexpr ChartSeriesKind Analog = ChartSeriesKind::ValueOrGap;
constexpr ChartSeriesKind Digital = ChartSeriesKind::Level;

} // namespace

TChartForm::TChartForm(platform::Application& app)
    : Form(app),
      FCharts({{&InputsChart, &AInputsChart, &PInputsChart, &AOutputsChart, &DOutputsChart}, &ChartScrollBar,
               &ChartVrPowerButton},
              {
                  // In the order of the samples and of the "settings.ini" keys.
                  {&Inp1Series, &Tin1dxfCheckBox, "Tin1", Analog},
                  {&Inp2Series, &Tin2dxfCheckBox, "Tin2", Analog},
                  {&Inp3Series, &Tin3dxfCheckBox, "Tin3", Analog},
                  {&Inp4Series, &Tin4dxfCheckBox, "Tin4", Analog},
                  {&SupSeries, &TsspdxfCheckBox, "Tssp", Analog},
                  {&RoomSeries, &TrspdxfCheckBox, "Trsp", Analog},
                  {&Inp5Series, &Uin1dxfCheckBox, "Uin1", Analog},
                  {&Inp6Series, &Uin2dxfCheckBox, "Uin2", Analog},
                  {&Inp7Series, &Uin3dxfCheckBox, "Uin3", Analog},
                  {&Inp8Series, &Uin4dxfCheckBox, "Uin4", Analog},
                  {&Inp9Series, &Pin1dxfCheckBox, "Pin1", Analog},
                  {&Inp10Series, &Pin2dxfCheckBox, "Pin2", Analog},
                  {&Out1Series, &Out1dxfCheckBox, "Out1", Analog},
                  {&Out2Series, &Out2dxfCheckBox, "Out2", Analog},
                  {&Out3Series, &Out3dxfCheckBox, "Out3", Analog},
                  {&Out4Series, &Out4dxfCheckBox, "Out4", Analog},
                  {&Out5Series, &Out5dxfCheckBox, "Out5", Analog},
                  // Each output steps between two levels of its own, so that the eleven
                  // traces lie one above the other without touching.
                  {&Rel1Series, &Rel1dxfCheckBox, "Rel1", Digital, 109, 101},
                  {&Rel2Series, &Rel2dxfCheckBox, "Rel2", Digital, 99, 91},
                  {&Rel3Series, &Rel3dxfCheckBox, "Rel3", Digital, 89, 81},
                  {&Rel4Series, &Rel4dxfCheckBox, "Rel4", Digital, 79, 71},
                  {&Rel5Series, &Rel5dxfCheckBox, "Rel5", Digital, 69, 61},
                  {&Rel6Series, &Rel6dxfCheckBox, "Rel6", Digital, 59, 51},
                  {&Rel7Series, &Rel7dxfCheckBox, "Rel7", Digital, 49, 41},
                  {&Rel8Series, &Rel8dxfCheckBox, "Rel8", Digital, 39, 31},
                  {&Sim1Series, &Sim1dxfCheckBox, "Sim1", Digital, 29, 21},
                  {&Sim2Series, &Sim2dxfCheckBox, "Sim2", Digital, 19, 11},
                  {&Sim3Series, &Sim3dxfCheckBox, "Sim3", Digital, 9, 1},
              },
              NoValue, LastScrollPosition)
{
    setCaption("Chart");
    setBorderStyle(platform::BorderStyle::Single);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize | platform::biHelp);
    setClientSize(896, 696);

    boardconsole::DesignStripChart(InputsChart, -20, 50, 2, 1, false);
    boardconsole::DesignStripChart(AInputsChart, 0, 10, 2, 1, false);
    boardconsole::DesignStripChart(PInputsChart, 0, 100, 2, 1, false);
    boardconsole::DesignStripChart(AOutputsChart, 0, 10, 1, 1, false);
    // The digital chart keeps the chart's own steps and panning.
    boardconsole::DesignStripChart(DOutputsChart, 0, 110, 0, 0, true);

    // The boxes beside a chart in series order, row by row, in boxes of one width so
    // that the five plots line up. Each chart is as tall as its legend needs (eleven
    // digital series); the pressure chart with its two series takes what is left.
    ChartsColumn.setSpacing(2);
    for (platform::GroupBox* box : {&TInputsGroupBox, &AInputsGroupBox, &PInputsGroupBox, &AOutputsGroupBox})
        box->setColumns(2);
    DOutputsGroupBox.setColumns(3);
    for (platform::GroupBox* box :
         {&TInputsGroupBox, &AInputsGroupBox, &PInputsGroupBox, &AOutputsGroupBox, &DOutputsGroupBox})
        box->setWidth(168);
    InputsChart.setHeight(136);
    AInputsChart.setHeight(98);
    PInputsChart.setHeight(96);
    AOutputsChart.setHeight(117);
    DOutputsChart.setHeight(231);

    AddButton.setVisible(false);

    OnCreate = [this] { FormCreate(); };
    OnClose = [this](platform::CloseAction& Action) { FormClose(Action); };
    ChartVrPowerButton.OnClick = [this] { ChartVrPowerButtonClick(); };
    ClearButton.OnClick = [this] { ClearButtonClick(); };
    AddButton.OnClick = [this] { AddButtonClick(); };
    ChartScrollBar.OnScroll = [this](platform::ScrollCode ScrollCode, int& ScrollPos) {
        ChartScrollBarScroll(ScrollCode, ScrollPos);
    };
    created();
}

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

void TForm1::ChartVrButtonClick()
{
    // Every click opens another window; only the newest is fed.
    ChartForm = &app().CreateForm<TChartForm>();
    ChartForm->Show();
}

void TChartForm::AppendChartSample()
{
    if (!Form1)
        return;
    ChartSample sample;
    sample.Inputs = Form1->ChartInputs();
    sample.SupplySetpoint = Form1->SupplySetpoint();
    sample.RoomSetpoint = Form1->RoomSetpoint();
    sample.Outputs = Form1->ChartOutputs();
    sample.DigitalOutputs = Form1->ChartDigitalOutputs();
    AppendChartSample(sample);
}

void TChartForm::AppendChartSample(const ChartSample& s)
{
    // One value per series row: the ten inputs with the two setpoints after the
    // temperatures, outputs 1 .. 5, then the digital outputs as 1 (on) or 0.
    std::array<double, 28> values{};
    auto next = std::copy_n(s.Inputs.begin(), 4, values.begin());
    *next++ = s.SupplySetpoint;
    *next++ = s.RoomSetpoint;
    next = std::copy(s.Inputs.begin() + 4, s.Inputs.end(), next);
    next = std::copy_n(s.Outputs.begin(), 5, next);
    std::copy(s.DigitalOutputs.begin(), s.DigitalOutputs.end(), next);
    FCharts.AppendChartSample(values);
}

void TChartForm::ClearButtonClick()
{
    FCharts.ClearButtonClick();
}

void TChartForm::ChartScrollBarScroll(platform::ScrollCode ScrollCode, int& ScrollPos)
{
    FCharts.ChartScrollBarScroll(ScrollCode, ScrollPos);
}

void TChartForm::ChartVrPowerButtonClick()
{
    FCharts.ChartVrPowerButtonClick();
}

void TChartForm::AddButtonClick()
{
    AppendChartSample();
}

} // namespace zandrel
