#pragma once
// The Zandrel console's "Temp Chart" window: the controller's supply variables
// (registers 453 .. 460) as one strip chart "Supply Variables", one point per series
// for every reply to that block while "Start/Stop" is on. The main window's F1 key
// opens one when none is visible (TempChartForm names the newest, the only one fed).
// It keeps no settings: every window starts with all boxes unchecked.

#include "boardconsole/StripCharts.h"
#include "platform/controls/Controls.h"

#include <array>

namespace zandrel {

class TTempChartForm;
// The newest temp chart window (none until F1 is first pressed).
extern TTempChartForm* TempChartForm;

class TTempChartForm : public platform::Form {
public:
    explicit TTempChartForm(platform::Application& app);
    ~TTempChartForm() override;

    // One sample from the main window's supply variables (Form1).
    void AppendChartSample();
    void AppendChartSample(const std::array<float, 8>& supplyVariables);
    void TempClearButtonClick();
    void TempChartScrollBarScroll(platform::ScrollCode ScrollCode, int& ScrollPos);
    void TempChartVrPowerButtonClick();
    bool Busy() const { return FCharts.Busy(); }
    const std::vector<boardconsole::ChartSeriesRow>& Rows() const { return FCharts.Rows(); }

    // --- controls (declaration order is layout order) --------------------------------
    platform::Row ChartRow{*this};
    platform::Chart VariablesChart{ChartRow, "Supply Variables"};
    platform::GroupBox VariablesGroupBox{ChartRow, " Variables ", platform::Container::Layout::Grid};
    platform::CheckBox SP1dxfCheckBox{VariablesGroupBox, "SP1"};
    platform::CheckBox PV1dxfCheckBox{VariablesGroupBox, "PV1"};
    platform::CheckBox CO1dxfCheckBox{VariablesGroupBox, "CO1"};
    platform::CheckBox SP2dxfCheckBox{VariablesGroupBox, "SP2"};
    platform::CheckBox PV2dxfCheckBox{VariablesGroupBox, "PV2"};
    platform::CheckBox CO2dxfCheckBox{VariablesGroupBox, "CO2"};
    platform::CheckBox MD1dxfCheckBox{VariablesGroupBox, "MD1"};
    platform::CheckBox MD2dxfCheckBox{VariablesGroupBox, "MD2"};
    platform::LineSeries SP1Series{VariablesChart, "SP1", platform::clRed};
    platform::LineSeries PV1Series{VariablesChart, "PV1", platform::clLime};
    platform::LineSeries CO1Series{VariablesChart, "CO1", platform::clBlue};
    platform::LineSeries SP2Series{VariablesChart, "SP2", platform::clOlive};
    platform::LineSeries PV2Series{VariablesChart, "PV2", platform::clGreen};
    platform::LineSeries CO2Series{VariablesChart, "CO2", platform::clYellow};
    platform::LineSeries MD1Series{VariablesChart, "MD1", platform::clPurple};
    platform::LineSeries MD2Series{VariablesChart, "MD2", platform::clFuchsia};

    platform::Row ButtonsRow{*this};
    platform::PowerButton TempChartVrPowerButton{ButtonsRow, "Start/Stop"};
    platform::Button TempClearButton{ButtonsRow, "Clear"};
    platform::ScrollBar TempChartScrollBar{ButtonsRow, platform::ScrollBarKind::Horizontal};

private:
    boardconsole::TStripCharts FCharts;
};

} // namespace zandrel
