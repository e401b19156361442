// The Zandrel trend windows on Qt (offscreen) after 150 polls of the K5 simulator
// (TCP on 127.0.0.240), saved as zandrel_chart.png and zandrel_temp_chart.png for a
// person to look at. The test moves the simulated controller's values between polls
// so that every series draws a line of its own: temperatures as waves (input 3 without
// a value for a while, a gap), the setpoints in steps, the analog inputs and outputs as
// ramps and waves (output 2 out of range for a while), the digital outputs switching,
// and the supply variables of a control loop following its setpoint.

#include "ConsoleScreenshotFixture.h"
#include "k5console/UChart.h"
#include "k5console/UTempChart.h"
#include "k5console/UZandrel.h"
#include "sim/personalities/K5Board.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#ifndef ZANDREL_CHART_SCREENSHOT_DIR
#define ZANDREL_CHART_SCREENSHOT_DIR "."
#endif

namespace {

using viewcheck::Frame;

class ZandrelChartScreenshot : public consoletest::ConsoleScreenshotFixture {
protected:
    ZandrelChartScreenshot() : ConsoleScreenshotFixture(ZANDREL_CHART_SCREENSHOT_DIR, "D5Urizaz.ini") {}
};

std::uint16_t Word(double value) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value))); }

// The controller's live values and supply variables at sample i.
void MoveBoard(sim::Simulator& simulator, sim::K5Board& board, int i)
{
    const double t = i / 10.0;
    // Outdoor, supply, return water and exhaust air, in bands of their own around the
    // setpoints' band.
    const double temperatures[4] = {-10 + 5 * std::sin(t / 2), 10 + 3 * std::sin(t), 42 + 4 * std::cos(t / 3),
                                    30 + 3 * std::sin(t / 4)};
    for (int k = 0; k < 4; ++k)
        board.setFloat(static_cast<std::uint16_t>(260 + 2 * k), static_cast<float>(temperatures[k]));
    if (i >= 60 && i < 80)
        board.setFloat(264, std::numeric_limits<float>::quiet_NaN());   // input 3: sensor gone
    for (int k = 0; k < 4; ++k)
        board.setFloat(static_cast<std::uint16_t>(268 + 2 * k),
                       static_cast<float>(1 + 2 * k + ((i + 13 * k) % 40) * 0.04));
    board.setFloat(276, static_cast<float>(50 + 30 * std::sin(t / 2)));
    board.setFloat(278, static_cast<float>(35 + 20 * std::cos(t / 3)));
    for (int k = 0; k < 5; ++k)
        board.setFloat(static_cast<std::uint16_t>(280 + 2 * k),
                       static_cast<float>(1 + 2 * k + 0.8 * std::cos(t / 2 + k)));
    if (i >= 100 && i < 115)
        board.setFloat(282, 10.5f);   // output 2 out of range: no value
    std::uint16_t outputs = 0;
    for (int k = 0; k < 11; ++k)
        if ((i / (6 + 2 * k)) % 2)
            outputs = static_cast<std::uint16_t>(outputs | (1u << k));
    simulator.setRegister(297, outputs);
    simulator.setRegister(307, Word(i < 90 ? 1800 : 2200));
    simulator.setRegister(309, Word(i < 120 ? 2400 : 2600));

    // Two control loops: setpoint, process value approaching it, controller output.
    const int since = i < 75 ? i : i - 75;
    const double sp1 = i < 75 ? 40 : 60;
    // A proportional loop: the process value settles a little below its setpoint.
    const double pv1 = sp1 - 3 - 17 * std::exp(-since / 12.0);
    simulator.setRegister(453, Word(sp1));
    simulator.setRegister(454, Word(pv1));
    simulator.setRegister(455, Word(std::clamp(10 + 3 * (sp1 - pv1), 0.0, 100.0)));
    simulator.setRegister(456, Word(75));
    simulator.setRegister(457, Word(75 + 6 * std::sin(t / 1.5)));
    simulator.setRegister(458, Word(50 - 30 * std::sin(t / 1.5)));
    simulator.setRegister(459, Word((i / 30) % 2 ? 10 : 5));
    simulator.setRegister(460, Word((i / 45) % 2 ? 95 : 90));
}

} // namespace

TEST_F(ZandrelChartScreenshot, BothTrendWindowsAfter150Samples)
{
    sim::Simulator simulator;
    sim::K5Board& board = simulator.install<sim::K5Board>();
    serveTcp(simulator, 240);
    {
        std::ofstream settings(dir / "settings.ini");
        settings << "[Chart]\n";
        for (const char* key : {"Tin1", "Tin2", "Tin3", "Tin4", "Tssp", "Trsp", "Uin1", "Uin2", "Uin3", "Uin4",
                                "Pin1", "Pin2", "Out1", "Out2", "Out3", "Out4", "Out5", "Rel1", "Rel2", "Rel3",
                                "Rel4", "Rel5", "Rel6", "Rel7", "Rel8", "Sim1", "Sim2", "Sim3"})
            settings << key << "=1\n";
    }

    // The main window without its splash; the test polls by itself, one sample at a time.
    zandrel::TForm1& form = app.CreateForm<zandrel::TForm1>();
    form.Show();
    form.ReadTimer.setEnabled(false);
    form.ConnectVrButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));

    form.ChartVrButton.click();
    zandrel::TChartForm* chart = zandrel::ChartForm;
    ASSERT_NE(chart, nullptr);
    chart->ChartVrPowerButton.click();
    form.pressKey(platform::keys::F1);
    zandrel::TTempChartForm* temp = zandrel::TempChartForm;
    ASSERT_NE(temp, nullptr);
    for (const boardconsole::ChartSeriesRow& row : temp->Rows())
        row.Box->click();
    temp->TempChartVrPowerButton.click();

    for (int i = 0; i < 150; ++i) {
        MoveBoard(simulator, board, i);
        form.PollLiveValues();
        ASSERT_TRUE(loop.runUntil([&] { return form.ModbusClient()->StackCount() == 0; }, 5000)) << i;
    }
    for (const boardconsole::ChartSeriesRow& row : chart->Rows())
        EXPECT_EQ(row.Series->Count(), 150) << row.Series->Title();
    EXPECT_TRUE(chart->Inp3Series.IsNull(70));     // input 3 without a value
    EXPECT_TRUE(chart->Out2Series.IsNull(105));    // output 2 out of range
    EXPECT_FALSE(chart->Out2Series.IsNull(120));
    EXPECT_EQ(chart->SupSeries.YValue(149), 22);
    EXPECT_EQ(chart->Rel1Series.YValue(6), 109);   // on from the sixth sample on
    EXPECT_TRUE(chart->ChartScrollBar.Enabled());
    EXPECT_EQ(chart->DOutputsChart.BottomAxis().Minimum(), 49);
    EXPECT_EQ(temp->SP1Series.Count(), 150);
    EXPECT_EQ(temp->SP1Series.YValue(149), 60);
    EXPECT_EQ(temp->VariablesChart.BottomAxis().Minimum(), 49);

    QWidget* chartWindow = view.windowOf(*chart);
    ASSERT_NE(chartWindow, nullptr);
    EXPECT_EQ(viewcheck::frameOf(chartWindow),
              (Frame{.client = {896, 696}, .resizable = false, .maximizable = false}));
    lookAt(chartWindow, "zandrel_chart.png", chart);

    QWidget* tempWindow = view.windowOf(*temp);
    ASSERT_NE(tempWindow, nullptr);
    EXPECT_EQ(viewcheck::frameOf(tempWindow).client, QSize(817, 413));
    lookAt(tempWindow, "zandrel_temp_chart.png", temp);

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.empty());
    simulator.stop();
}
