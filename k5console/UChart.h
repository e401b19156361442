#pragma once
// The Zandrel console's trend window "Chart": the K5 controller's live values as five
// strip charts (temperatures with the supply and room setpoints, analog inputs,
// pressure inputs, analog outputs 1 .. 5, the eleven digital outputs), one point per
// series for every reply to the live block while "On/Off" is on. Which series are
// recorded is kept in "settings.ini" beside the Quorvel console's keys.
// The main window's "Chart" button creates a new window on every click (ChartForm names
// the newest, the only one fed); closing one writes "settings.ini" and hides it.

#include "boardconsole/StripCharts.h"
#include "platform/controls/Controls.h"

#include <array>

namespace zandrel {

class TChartForm;
// The newest chart window (none until the first click on "Chart").
extern TChartForm* ChartForm;

// One sample as the main window's trend fields hold it (FChartInputs ...
// FChartDigitalOutputs); -1000 in an input or output means no value.
struct ChartSample {
    std::array<float, 10> Inputs{};
    float SupplySetpoint = 0;
    float RoomSetpoint = 0;
    std::array<float, 8> Outputs{};   // only outputs 1 .. 5 are charted
    std::array<bool, 11> DigitalOutputs{};
};

class TChartForm : public platform::Form {
public:
    explicit TChartForm(platform::Application& app);
    ~TChartForm() override;

    void FormCreate();
    void FormClose(platform::CloseAction& Action);
    // One sample from the main window's trend fields (Form1).
    void AppendChartSample();
    void AppendChartSample(const ChartSample& sample);
    void ClearButtonClick();
    void ChartScrollBarScroll(platform::ScrollCode ScrollCode, int& ScrollPos);
    void ChartVrPowerButtonClick();
    void AddButtonClick();
    bool Busy() const { return FCharts.Busy(); }
    // The series rows in the order of the samples and of the "settings.ini" keys.
    const std::vector<boardconsole::ChartSeriesRow>& Rows() const { return FCharts.Rows(); }

    // --- controls (declaration order is layout order) --------------------------------
    platform::Row MainRow{*this};
    platform::Column ChartsColumn{MainRow};

    platform::Row InputsRow{ChartsColumn};
    platform::Chart InputsChart{InputsRow, "Temperatures"};
    platform::GroupBox TInputsGroupBox{InputsRow, " T Inputs ", platform::Container::Layout::Grid};
    platform::CheckBox Tin1dxfCheckBox{TInputsGroupBox, "Input1"};
    platform::CheckBox Tin2dxfCheckBox{TInputsGroupBox, "Input2"};
    platform::CheckBox Tin3dxfCheckBox{TInputsGroupBox, "Input3"};
    platform::CheckBox Tin4dxfCheckBox{TInputsGroupBox, "Input4"};
    platform::Label SetpointLabel{TInputsGroupBox, "Setpoint"};
    platform::Spacer SetpointSpacer{TInputsGroupBox};
    platform::CheckBox TsspdxfCheckBox{TInputsGroupBox, "Supply"};
    platform::CheckBox TrspdxfCheckBox{TInputsGroupBox, "Room"};
    platform::LineSeries Inp1Series{InputsChart, "Inp1", platform::clRed};
    platform::LineSeries Inp2Series{InputsChart, "Inp2", platform::clLime};
    platform::LineSeries Inp3Series{InputsChart, "Inp3", platform::clBlue};
    platform::LineSeries Inp4Series{InputsChart, "Inp4", platform::clOlive};
    platform::LineSeries SupSeries{InputsChart, "Sup.", platform::clGreen};
    platform::LineSeries RoomSeries{InputsChart, "Room", platform::clYellow};

    platform::Row AInputsRow{ChartsColumn};
    platform::Chart AInputsChart{AInputsRow, "Analog Inputs"};
    platform::GroupBox AInputsGroupBox{AInputsRow, " A Inputs ", platform::Container::Layout::Grid};
    platform::CheckBox Uin1dxfCheckBox{AInputsGroupBox, "Input5"};
    platform::CheckBox Uin2dxfCheckBox{AInputsGroupBox, "Input6"};
    platform::CheckBox Uin3dxfCheckBox{AInputsGroupBox, "Input7"};
    platform::CheckBox Uin4dxfCheckBox{AInputsGroupBox, "Input8"};
    platform::LineSeries Inp5Series{AInputsChart, "Inp5", platform::clRed};
    platform::LineSeries Inp6Series{AInputsChart, "Inp6", platform::clLime};
    platform::LineSeries Inp7Series{AInputsChart, "Inp7", platform::clBlue};
    platform::LineSeries Inp8Series{AInputsChart, "Inp8  ", platform::clOlive};

    platform::Row PInputsRow{ChartsColumn};
    platform::Chart PInputsChart{PInputsRow, "Pressure Inputs"};
    platform::GroupBox PInputsGroupBox{PInputsRow, " P Inputs ", platform::Container::Layout::Grid};
    platform::CheckBox Pin1dxfCheckBox{PInputsGroupBox, "Input9"};
    platform::CheckBox Pin2dxfCheckBox{PInputsGroupBox, "Input10"};
    platform::LineSeries Inp9Series{PInputsChart, "Inp9", platform::clRed};
    platform::LineSeries Inp10Series{PInputsChart, "Inp10", platform::clLime};

    platform::Row AOutputsRow{ChartsColumn};
    platform::Chart AOutputsChart{AOutputsRow, "Analog Outputs"};
    platform::GroupBox AOutputsGroupBox{AOutputsRow, " A Outputs ", platform::Container::Layout::Grid};
    platform::CheckBox Out1dxfCheckBox{AOutputsGroupBox, "Out1"};
    platform::CheckBox Out2dxfCheckBox{AOutputsGroupBox, "Out2"};
    platform::CheckBox Out3dxfCheckBox{AOutputsGroupBox, "Out3"};
    platform::CheckBox Out4dxfCheckBox{AOutputsGroupBox, "Out4"};
    platform::CheckBox Out5dxfCheckBox{AOutputsGroupBox, "Out5"};
    platform::LineSeries Out1Series{AOutputsChart, "Out1", platform::clRed};
    platform::LineSeries Out2Series{AOutputsChart, "Out2", platform::clLime};
    platform::LineSeries Out3Series{AOutputsChart, "Out3", platform::clBlue};
    platform::LineSeries Out4Series{AOutputsChart, "Out4", platform::clOlive};
    platform::LineSeries Out5Series{AOutputsChart, "Out5 ", 33023};

    platform::Row DOutputsRow{ChartsColumn};
    platform::Chart DOutputsChart{DOutputsRow, "Digital Outputs"};
    platform::GroupBox DOutputsGroupBox{DOutputsRow, " D Outputs ", platform::Container::Layout::Grid};
    platform::CheckBox Rel1dxfCheckBox{DOutputsGroupBox, "Rel1"};
    platform::CheckBox Rel2dxfCheckBox{DOutputsGroupBox, "Rel2"};
    platform::CheckBox Rel3dxfCheckBox{DOutputsGroupBox, "Rel3"};
    platform::CheckBox Rel4dxfCheckBox{DOutputsGroupBox, "Rel4"};
    platform::CheckBox Rel5dxfCheckBox{DOutputsGroupBox, "Rel5"};
    platform::CheckBox Rel6dxfCheckBox{DOutputsGroupBox, "Rel6"};
    platform::CheckBox Rel7dxfCheckBox{DOutputsGroupBox, "Rel7"};
    platform::CheckBox Rel8dxfCheckBox{DOutputsGroupBox, "Rel8"};
    platform::CheckBox Sim1dxfCheckBox{DOutputsGroupBox, "Sim1"};
    platform::CheckBox Sim2dxfCheckBox{DOutputsGroupBox, "Sim2"};
    platform::CheckBox Sim3dxfCheckBox{DOutputsGroupBox, "Sim3"};
    platform::LineSeries Rel1Series{DOutputsChart, "Rel1", platform::clRed};
    platform::LineSeries Rel2Series{DOutputsChart, "Rel2", platform::clLime};
    platform::LineSeries Rel3Series{DOutputsChart, "Rel3", platform::clRed};
    platform::LineSeries Rel4Series{DOutputsChart, "Rel4", platform::clLime};
    platform::LineSeries Rel5Series{DOutputsChart, "Rel5", platform::clRed};
    platform::LineSeries Rel6Series{DOutputsChart, "Rel6", 4259584};
    platform::LineSeries Rel7Series{DOutputsChart, "Rel7", platform::clRed};
    platform::LineSeries Rel8Series{DOutputsChart, "Rel8", platform::clLime};
    platform::LineSeries Sim1Series{DOutputsChart, "Sim1", platform::clYellow};
    platform::LineSeries Sim2Series{DOutputsChart, "Sim2", 16744448};
    platform::LineSeries Sim3Series{DOutputsChart, "Sim3 ", platform::clYellow};

    // The buttons above the scroll bar, which runs down the window's right side.
    platform::Column ControlsColumn{MainRow};
    platform::PowerButton ChartVrPowerButton{ControlsColumn, "On/Off"};
    platform::Button ClearButton{ControlsColumn, "Clear"};
    platform::Button AddButton{ControlsColumn, "Add"};
    platform::ScrollBar ChartScrollBar{ControlsColumn, platform::ScrollBarKind::Vertical};

private:
    boardconsole::TStripCharts FCharts;
};

} // namespace zandrel
