#pragma once
// The Quorvel console's chart window: the J7 board's live values as four strip charts
// (temperatures, analog inputs with their stop levels, analog outputs, relay and triac
// states), one point per series for every live block while "Start/Stop" is on.
// The main window's "Chart" button creates a new window on every click (ChartForm names
// the newest, the only one fed); closing one writes "settings.ini" and hides it.

#include "boardconsole/StripCharts.h"
#include "platform/controls/Controls.h"

#include <array>

namespace quorvel {

class TChartForm;
// The newest chart window (none until the first click on "Chart").
extern TChartForm* ChartForm;

// Appends one sample from the main window's chart fields to the newest chart window,
// when there is one and it is visible. Called after every live block; what the window
// throws is swallowed, so a chart never stops the poll.
void FeedChartWindow();

// One sample as the main window's chart fields hold it (FChartTin ... FChartRelays);
// -5000 in the temperatures and analog inputs means no value.
struct ChartSample {
    std::array<float, 4> Tin{};
    float Tupd = 0;
    float Tupt = 0;
    std::array<float, 2> Ain{};
    std::array<float, 2> Rib{};
    std::array<float, 4> Out{};
    std::array<bool, 7> Relays{};
};

class TChartForm : public platform::Form {
public:
    explicit TChartForm(platform::Application& app);
    ~TChartForm() override;

    void FormCreate();
    void FormClose(platform::CloseAction& Action);
    // One sample from the main window's chart fields (Form1).
    void AppendChartSample();
    void AppendChartSample(const ChartSample& sample);
    void ChartVrPowerButtonClick();
    void ClearButtonClick();
    void ChartScrollBarScroll(platform::ScrollCode ScrollCode, int& ScrollPos);
    bool Busy() const { return FCharts.Busy(); }

    // --- controls (declaration order is layout order) --------------------------------
    platform::Row InputsRow{*this};
    platform::Chart InputsChart{InputsRow, "Temperatures"};
    platform::GroupBox TInputsGroupBox{InputsRow, " T Inputs ", platform::Container::Layout::Grid};
    platform::CheckBox Tin1dxfCheckBox{TInputsGroupBox, "Tin1"};
    platform::CheckBox Tin2dxfCheckBox{TInputsGroupBox, "Tin2"};
    platform::CheckBox Tin3dxfCheckBox{TInputsGroupBox, "Tin3"};
    platform::CheckBox Tin4dxfCheckBox{TInputsGroupBox, "Tin4"};
    platform::CheckBox TupddxfCheckBox{TInputsGroupBox, "Tupd"};
    platform::CheckBox TuptdxfCheckBox{TInputsGroupBox, "Tupt"};
    platform::LineSeries Series1{InputsChart, "Tin1", platform::clRed};
    platform::LineSeries Series2{InputsChart, "Tin2", platform::clLime};
    platform::LineSeries Series3{InputsChart, "Tin3", platform::clBlue};
    platform::LineSeries Series4{InputsChart, "Tin4", platform::clOlive};
    platform::LineSeries Series5{InputsChart, "Tupd", platform::clGreen};
    platform::LineSeries Series6{InputsChart, "Tupt", platform::clYellow};

    platform::Row AInputsRow{*this};
    platform::Chart AInputsChart{AInputsRow, "Analog Inputs"};
    platform::GroupBox AInputsGroupBox{AInputsRow, " A Inputs ", platform::Container::Layout::Grid};
    platform::CheckBox Ain1dxfCheckBox{AInputsGroupBox, "Ain5"};
    platform::CheckBox Ain2dxfCheckBox{AInputsGroupBox, "Ain6"};
    platform::CheckBox Rib1dxfCheckBox{AInputsGroupBox, "Rib5"};
    platform::CheckBox Rib2dxfCheckBox{AInputsGroupBox, "Rib6"};
    platform::LineSeries LineSeries1{AInputsChart, "Ain5", platform::clRed};
    platform::LineSeries LineSeries2{AInputsChart, "Ain6", platform::clLime};
    platform::LineSeries LineSeries3{AInputsChart, "Rib5", platform::clBlue};
    platform::LineSeries LineSeries4{AInputsChart, "Rib6", platform::clOlive};

    platform::Row AOutputsRow{*this};
    platform::Chart AOutputsChart{AOutputsRow, "Analog Outputs"};
    platform::GroupBox AOutputsGroupBox{AOutputsRow, " A Outputs ", platform::Container::Layout::Grid};
    platform::CheckBox Out1dxfCheckBox{AOutputsGroupBox, "Out1"};
    platform::CheckBox Out2dxfCheckBox{AOutputsGroupBox, "Out2"};
    platform::CheckBox Out3dxfCheckBox{AOutputsGroupBox, "Out3"};
    platform::CheckBox Out4dxfCheckBox{AOutputsGroupBox, "Out4"};
    platform::LineSeries LineSeries5{AOutputsChart, "Out1", platform::clRed};
    platform::LineSeries LineSeries6{AOutputsChart, "Out2", platform::clLime};
    platform::LineSeries LineSeries7{AOutputsChart, "Out3", platform::clBlue};
    platform::LineSeries LineSeries8{AOutputsChart, "Out4", platform::clOlive};

    platform::Row DOutputsRow{*this};
    platform::Chart DOutputsChart{DOutputsRow, "Digital Outputs"};
    platform::GroupBox DOutputsGroupBox{DOutputsRow, " D Outputs ", platform::Container::Layout::Grid};
    platform::CheckBox Rel1dxfCheckBox{DOutputsGroupBox, "Rel1"};
    platform::CheckBox Rel2dxfCheckBox{DOutputsGroupBox, "Rel2"};
    platform::CheckBox Rel3dxfCheckBox{DOutputsGroupBox, "Rel3"};
    platform::CheckBox Rel4dxfCheckBox{DOutputsGroupBox, "Rel4"};
    platform::CheckBox Sim1dxfCheckBox{DOutputsGroupBox, "Sim1"};
    platform::CheckBox Sim2dxfCheckBox{DOutputsGroupBox, "Sim2"};
    platform::CheckBox Sim3dxfCheckBox{DOutputsGroupBox, "Sim3"};
    platform::LineSeries Series8{DOutputsChart, "Rel1", platform::clYellow};
    platform::LineSeries Series9{DOutputsChart, "Rel2", platform::clLime};
    platform::LineSeries Series10{DOutputsChart, "Rel3", 16744576};
    platform::LineSeries Series11{DOutputsChart, "Rel4", 33023};
    platform::LineSeries Series7{DOutputsChart, "Sim1", platform::clFuchsia};
    platform::LineSeries Series12{DOutputsChart, "Sim2", 4259584};
    platform::LineSeries Series13{DOutputsChart, "Sim3", platform::clYellow};

    platform::Row ButtonsRow{*this};
    platform::PowerButton ChartVrPowerButton{ButtonsRow, "Start/Stop"};
    platform::Button ClearButton{ButtonsRow, "Clear"};
    platform::ScrollBar ChartScrollBar{ButtonsRow, platform::ScrollBarKind::Horizontal};

private:
    boardconsole::TStripCharts FCharts;
};

} // namespace quorvel
