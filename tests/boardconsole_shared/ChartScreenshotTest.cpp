// The Quorvel chart window on Qt (offscreen) after 150 live samples from the J7
// simulator (TCP on 127.0.0.220), saved as quorvel_chart.png for a person to look at.
// The test moves the simulated board's values between polls so that every series draws
// a line of its own: temperatures as waves (IN4 invalid for a while, a gap), the analog
// inputs and outputs as ramps, the relays and triacs switching.

#include "LinkFixture.h"

#include "boardconsole/UChart.h"
#include "boardconsole/UQuorvel.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#ifndef CHART_SCREENSHOT_DIR
#define CHART_SCREENSHOT_DIR "."
#endif

namespace {

using ChartScreenshot = sharedtest::TempDirFixture;

std::uint16_t Word(double value) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value))); }

// The board's live values at sample i.
void MoveBoard(sim::Simulator& board, int i)
{
    const double t = i / 10.0;
    for (int k = 0; k < 4; ++k)
        board.setRegister(static_cast<std::uint16_t>(4 + k), Word((18 + 8 * k + 6 * std::sin(t + k)) * 100));
    if (i >= 60 && i < 80)
        board.setRegister(7, Word(-5000));   // IN4 out of range: no value
    board.setRegister(8, Word((2 + (i % 50) * 0.1) * 100));
    board.setRegister(9, Word((8 - (i % 40) * 0.1) * 100));
    for (int k = 0; k < 4; ++k)
        board.setRegister(static_cast<std::uint16_t>(10 + k), Word((1 + 2 * k + std::cos(t / 2 + k)) * 100));
    std::uint16_t outputs = 0;
    for (int k = 0; k < 7; ++k)
        if ((i / (8 + 3 * k)) % 2)
            outputs = static_cast<std::uint16_t>(outputs | (1u << k));
    board.setRegister(18, outputs);
    board.setRegister(21, Word((15 + 3 * std::sin(t / 3)) * 100));
    board.setRegister(22, Word((35 + 4 * std::cos(t / 4)) * 100));
    board.setRegister(45, Word(3.5 * 100));
    board.setRegister(46, Word(7.25 * 100));
}

} // namespace

TEST_F(ChartScreenshot, ChartWindowAfter150Samples)
{
    sim::Simulator simulator;
    simulator.install<sim::J7Board>();
    std::string error;
    ASSERT_TRUE(simulator.startTcp("127.0.0.220", 502, &error)) << error;
    std::ofstream(dir / "Quorvel.ini") << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=220\n";
    std::string chartKeys = "[Chart]\n";
    for (const char* key : {"Tin1", "Tin2", "Tin3", "Tin4", "Tupd", "Tupt", "Ain5", "Ain6", "Rib5", "Rib6", "Out1",
                            "Out2", "Out3", "Out4", "Rel1", "Rel2", "Rel3", "Rel4", "Sim1", "Sim2", "Sim3"})
        chartKeys += std::string(key) + "=1\n";
    std::ofstream(dir / "settings.ini") << chartKeys;

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "boardconsole_chart_screenshot_tests";
    char* argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    {
        platform::qt::QtEventLoop loop;
        platform::ScriptedDialogs dialogs;
        platform::Application app(loop, dialogs);
        platform::qt::QtView view(app);

        quorvel::TForm1& form = app.CreateForm<quorvel::TForm1>();
        form.Show();
        // The test polls by itself, one sample at a time.
        form.ReadTimer.setEnabled(false);
        form.ConnectVrButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));

        form.ChartVrButton.click();
        quorvel::TChartForm* chart = quorvel::ChartForm;
        ASSERT_NE(chart, nullptr);
        chart->ChartVrPowerButton.click();
        for (int i = 0; i < 150; ++i) {
            MoveBoard(simulator, i);
            form.PollLiveValues();
            ASSERT_TRUE(loop.runUntil([&] { return form.ModbusClient()->StackCount() == 0; }, 5000)) << i;
        }
        EXPECT_EQ(chart->Series1.Count(), 150);
        EXPECT_EQ(chart->Series4.IsNull(75), true);   // IN4 without a value
        EXPECT_TRUE(chart->ChartScrollBar.Enabled());
        EXPECT_EQ(chart->InputsChart.BottomAxis().Minimum(), 49);
        loop.runUntil([] { return false; }, 300);   // let the view repaint

        QWidget* window = view.windowOf(*chart);
        ASSERT_NE(window, nullptr);
        const QPixmap picture = window->grab();
        EXPECT_GE(picture.width(), 800);
        EXPECT_GE(picture.height(), 650);
        EXPECT_TRUE(picture.save(CHART_SCREENSHOT_DIR "/quorvel_chart.png"));

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
        EXPECT_TRUE(dialogs.empty());
    }
    simulator.stop();
}
