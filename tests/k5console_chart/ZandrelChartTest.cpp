// The Zandrel trend windows without a board: the "Chart" window with its five charts
// and the "Temp Chart" window, fed through the main window's reply handlers as the
// poll feeds them; what each series gets per reply, the views that follow the newest
// point and the scroll bars that move them back, zoom, Clear, "settings.ini" beside
// the Quorvel console's keys, and which window the Chart button, F1 and the replies
// reach.

#include "ZandrelTestSupport.h"

#include "k5console/UChart.h"
#include "k5console/UTempChart.h"
#include "tests/platform_core/FailingDisk.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace zandreltest;
using zandrel::ChartSample;
using zandrel::TChartForm;
using zandrel::TTempChartForm;

namespace {

// A reply to a read of `count` registers from `first`, as the client hands it over:
// function code, byte count, then the registers big-endian.
class Reply {
public:
    // The vector starts as 2 + 2 × count zero bytes, so every register the test does not set reads
    // as 0. For LiveReply's 69 registers that is 140 bytes, with 138 in the byte-count slot.
    Reply(std::uint16_t first, std::uint16_t count) : FFirst(first), FBytes(2 + 2 * count)
    {
        FBytes[0] = 3;
        // The byte count is one byte, so it holds the real count only while count is at most 127;
        // the two replies here use 69 and 10.
        FBytes[1] = static_cast<std::uint8_t>(2 * count);
    }
    // The value is cut to 16 bits before it is split high byte first, so negative and large
    // numbers land as the board would send them: −150 becomes 0xFF6A and 40000 becomes 0x9C40. reg
    // must lie inside the block given to the constructor. Returning *this lets the tests chain
    // several registers onto one reply.
    Reply& word(std::uint16_t reg, int value)
    {
        const auto v = static_cast<std::uint16_t>(value);
        FBytes[at(reg)] = static_cast<std::uint8_t>(v >> 8);
        FBytes[at(reg) + 1] = static_cast<std::uint8_t>(v & 0xFF);
        return *this;
    }
    // A float takes two consecutive registers, reg and reg + 1, in the order
    // K5Board::floatRegisters returns them, so the decoder here meets the same layout the
    // simulator serves. For example, number(262, 21.5f) fills registers 262 and 263.
    Reply& number(std::uint16_t reg, float value)
    {
        const auto r = sim::K5Board::floatRegisters(value);
        return word(reg, r[0]).word(static_cast<std::uint16_t>(reg + 1), r[1]);
    }
    // data() and size() are the pointer and length that the decode handlers take, as handed over
    // by the Modbus client.
    const std::uint8_t* data() const { return FBytes.data(); }
    std::uint16_t size() const { return static_cast<std::uint16_t>(FBytes.size()); }

private:
    // The offset skips the two header bytes: with first 256, register 262 sits at 2 + 2 × 6 = 14,
    // followed by its low byte at 15.
    std::size_t at(std::uint16_t reg) const { return 2 + 2 * static_cast<std::size_t>(reg - FFirst); }
    std::uint16_t FFirst;
    std::vector<std::uint8_t> FBytes;
};

// The live block covers registers 256 to 324 and the supply block 453 to 462, which are the two
// reads whose replies feed the trend windows.
Reply LiveReply() { return Reply(256, 69); }
Reply SupplyReply() { return Reply(453, 10); }

// Gives the newest point's y value, or nullopt where that point is a gap. An unchecked series
// still gets a point each sample, but a null one. The series must hold at least one point, since
// back() is taken without a check.
std::optional<double> Last(const platform::LineSeries& s)
{
    const auto& p = s.points().back();
    return p.isNull ? std::nullopt : std::optional<double>(p.y);
}

// Lists the five charts of the Chart window, for the checks that must hold on each of them: views,
// zoom, clearing and point counts.
std::vector<platform::Chart*> Charts(TChartForm& w)
{
    return {&w.InputsChart, &w.AInputsChart, &w.PInputsChart, &w.AOutputsChart, &w.DOutputsChart};
}

// Sets each row's box directly; passing checked = false unchecks them all.
template <class Window>
void CheckAll(Window& w, bool checked = true)
{
    for (const boardconsole::ChartSeriesRow& row : w.Rows())
        row.Box->setChecked(checked);
}

// A fixture with the main window and no simulator. Replies are built by hand and passed straight
// to the main window's reply handlers, so the tests control every byte the charts see.
class ZandrelChart : public ZandrelFixture {
protected:
    TestForm& startWithoutBoard()
    {
        // start() creates the main window the way the program does; waiting for the splash leaves
        // that window ready before any chart is opened.
        TestForm& f = start();
        showAndWaitForSplash();
        return f;
    }
    // live and supply call the same decode methods the poll's replies reach, using the TCP client
    // as the sender. Each call is one sample for whichever window that block feeds.
    void live(const Reply& r) { form->DecodeLiveValues(&form->TCPModbusClient, 1, r.data(), r.size()); }
    void supply(const Reply& r) { form->DecodeSupplyVariables(&form->TCPModbusClient, 1, r.data(), r.size()); }

    TChartForm& openChart()
    {
        // zandrel::ChartForm points to the newest Chart window, so each click that creates a
        // window moves it on; that is why the function returns it right after the click.
        form->ChartVrButton.click();
        EXPECT_NE(zandrel::ChartForm, nullptr);
        return *zandrel::ChartForm;
    }
    TTempChartForm& openTempChart()
    {
        // F1 on the main window opens the Temp Chart window, and zandrel::TempChartForm points to
        // it afterwards.
        form->pressKey(platform::keys::F1);
        EXPECT_NE(zandrel::TempChartForm, nullptr);
        return *zandrel::TempChartForm;
    }
    // Every box checked, recording.
    TChartForm& runningChart()
    {
        TChartForm& w = openChart();
        CheckAll(w);
        w.ChartVrPowerButton.click();
        return w;
    }

    // Each sample sets every input to i % 30. Count grows by n only while the window is recording,
    // and the x values follow on from the last point.
    static void Append(TChartForm& w, int n)
    {
        for (int i = 0; i < n; ++i) {
            ChartSample s;
            s.Inputs.fill(static_cast<float>(i % 30));
            w.AppendChartSample(s);
        }
    }
    // Each sample carries eight supply variables; only the last one changes with i, so the points
    // differ from sample to sample.
    static void Append(TTempChartForm& w, int n)
    {
        for (int i = 0; i < n; ++i)
            w.AppendChartSample({1, 2, 3, 4, 5, 6, 7, static_cast<float>(i)});
    }
    // Each view is 100 wide on x: with minimum 49 the axis runs from 49 to 149, which after 150
    // samples is the newest point.
    static void ExpectViews(const std::vector<platform::Chart*>& charts, double minimum)
    {
        for (platform::Chart* chart : charts) {
            EXPECT_EQ(chart->BottomAxis().Minimum(), minimum) << chart->Title();
            EXPECT_EQ(chart->BottomAxis().Maximum(), minimum + 100) << chart->Title();
        }
    }
};

} // namespace

TEST_F(ZandrelChart, WindowsAsDesigned)
{
    startWithoutBoard();
    TChartForm& w = openChart();
    EXPECT_EQ(w.Caption(), "Chart");
    EXPECT_EQ(w.ClientWidth(), 896);
    EXPECT_EQ(w.ClientHeight(), 696);
    EXPECT_EQ(w.FormBorderStyle(), platform::BorderStyle::Single);
    EXPECT_EQ(w.FormBorderIcons(), platform::biSystemMenu | platform::biMinimize | platform::biHelp);

    struct Series {
        const char* chart;
        const char* title;
        platform::Color colour;
        const char* caption;
        const char* key;
    };
    using namespace platform;
    // The order here must match Rows(), because entry i is compared with row i. Trailing spaces in
    // some titles are part of the expected text.
    const Series series[] = {
        {"Temperatures", "Inp1", clRed, "Input1", "Tin1"},
        {"Temperatures", "Inp2", clLime, "Input2", "Tin2"},
        {"Temperatures", "Inp3", clBlue, "Input3", "Tin3"},
        {"Temperatures", "Inp4", clOlive, "Input4", "Tin4"},
        {"Temperatures", "Sup.", clGreen, "Supply", "Tssp"},
        {"Temperatures", "Room", clYellow, "Room", "Trsp"},
        {"Analog Inputs", "Inp5", clRed, "Input5", "Uin1"},
        {"Analog Inputs", "Inp6", clLime, "Input6", "Uin2"},
        {"Analog Inputs", "Inp7", clBlue, "Input7", "Uin3"},
        {"Analog Inputs", "Inp8  ", clOlive, "Input8", "Uin4"},
        {"Pressure Inputs", "Inp9", clRed, "Input9", "Pin1"},
        {"Pressure Inputs", "Inp10", clLime, "Input10", "Pin2"},
        {"Analog Outputs", "Out1", clRed, "Out1", "Out1"},
        {"Analog Outputs", "Out2", clLime, "Out2", "Out2"},
        {"Analog Outputs", "Out3", clBlue, "Out3", "Out3"},
        {"Analog Outputs", "Out4", clOlive, "Out4", "Out4"},
        {"Analog Outputs", "Out5 ", 33023, "Out5", "Out5"},
        {"Digital Outputs", "Rel1", clRed, "Rel1", "Rel1"},
        {"Digital Outputs", "Rel2", clLime, "Rel2", "Rel2"},
        {"Digital Outputs", "Rel3", clRed, "Rel3", "Rel3"},
        {"Digital Outputs", "Rel4", clLime, "Rel4", "Rel4"},
        {"Digital Outputs", "Rel5", clRed, "Rel5", "Rel5"},
        {"Digital Outputs", "Rel6", 4259584, "Rel6", "Rel6"},
        {"Digital Outputs", "Rel7", clRed, "Rel7", "Rel7"},
        {"Digital Outputs", "Rel8", clLime, "Rel8", "Rel8"},
        {"Digital Outputs", "Sim1", clYellow, "Sim1", "Sim1"},
        {"Digital Outputs", "Sim2", 16744448, "Sim2", "Sim2"},
        {"Digital Outputs", "Sim3 ", clYellow, "Sim3", "Sim3"},
    };
    ASSERT_EQ(w.Rows().size(), std::size(series));
    for (std::size_t i = 0; i < std::size(series); ++i) {
        const Series& e = series[i];
        const boardconsole::ChartSeriesRow& row = w.Rows()[i];
        EXPECT_EQ(row.Series->chart().Title(), e.chart) << e.title;
        EXPECT_EQ(row.Series->Title(), e.title);
        EXPECT_EQ(row.Series->SeriesColor(), e.colour) << e.title;
        EXPECT_EQ(row.Box->Caption(), e.caption) << e.title;
        EXPECT_STREQ(row.Key, e.key);
        // The fixture's temporary folder has no settings.ini, so every box starts unchecked.
        EXPECT_FALSE(row.Box->Checked()) << e.title;   // no "settings.ini"
        // Digital traces are drawn as stairs with width 3; every other series is a plain line of
        // width 2.
        const bool digital = std::string(e.chart) == "Digital Outputs";
        EXPECT_EQ(row.Series->LineWidth(), digital ? 3 : 2) << e.title;
        EXPECT_EQ(row.Series->Stairs(), digital) << e.title;
        EXPECT_FALSE(row.Series->PointerVisible()) << e.title;
    }

    struct Axes {
        platform::Chart* chart;
        int count;
        double low, high, step;
        bool panning;
    };
    // Only the digital-output chart allows panning; its axis from 0 to 110 holds the eleven
    // traces' bands, spaced 10 apart.
    const Axes axes[] = {
        {&w.InputsChart, 6, -20, 50, 2, false},  {&w.AInputsChart, 4, 0, 10, 2, false},
        {&w.PInputsChart, 2, 0, 100, 2, false},  {&w.AOutputsChart, 5, 0, 10, 1, false},
        {&w.DOutputsChart, 11, 0, 110, 0, true},
    };
    for (const Axes& a : axes) {
        EXPECT_EQ(a.chart->SeriesCount(), a.count) << a.chart->Title();
        EXPECT_EQ(a.chart->LeftAxis().Minimum(), a.low) << a.chart->Title();
        EXPECT_EQ(a.chart->LeftAxis().Maximum(), a.high) << a.chart->Title();
        EXPECT_EQ(a.chart->LeftAxis().Increment(), a.step) << a.chart->Title();
        EXPECT_EQ(a.chart->AllowPanning(), a.panning) << a.chart->Title();
        EXPECT_FALSE(a.chart->AllowZoom()) << a.chart->Title();
    }
    // A new window shows x from 0 to 100, with the scroll bar disabled until the first view is
    // full.
    ExpectViews(Charts(w), 0);
    EXPECT_EQ(w.ChartScrollBar.Kind(), platform::ScrollBarKind::Vertical);
    EXPECT_FALSE(w.ChartScrollBar.Enabled());
    EXPECT_EQ(w.ChartScrollBar.LargeChange(), 10);
    EXPECT_EQ(w.ChartScrollBar.Max(), 100);
    EXPECT_EQ(w.ChartVrPowerButton.Caption(), "On/Off");
    EXPECT_FALSE(w.ChartVrPowerButton.Active());
    EXPECT_EQ(w.ClearButton.Caption(), "Clear");
    EXPECT_FALSE(w.AddButton.Visible());
    for (platform::GroupBox* box : {&w.TInputsGroupBox, &w.AInputsGroupBox, &w.PInputsGroupBox, &w.AOutputsGroupBox,
                                    &w.DOutputsGroupBox})
        EXPECT_FALSE(box->Caption().empty());
    EXPECT_EQ(w.SetpointLabel.Caption(), "Setpoint");

    TTempChartForm& t = openTempChart();
    EXPECT_EQ(t.Caption(), "Temp Chart");
    EXPECT_EQ(t.Position(), platform::FormPosition::DesktopCenter);
    EXPECT_EQ(t.VariablesChart.Title(), "Supply Variables");
    EXPECT_EQ(t.VariablesGroupBox.Caption(), " Variables ");
    const std::pair<const char*, platform::Color> variables[] = {
        {"SP1", clRed}, {"PV1", clLime}, {"CO1", clBlue},   {"SP2", clOlive},
        {"PV2", clGreen}, {"CO2", clYellow}, {"MD1", clPurple}, {"MD2", clFuchsia},
    };
    ASSERT_EQ(t.Rows().size(), std::size(variables));
    EXPECT_EQ(t.VariablesChart.SeriesCount(), 8);
    for (std::size_t i = 0; i < std::size(variables); ++i) {
        const boardconsole::ChartSeriesRow& row = t.Rows()[i];
        EXPECT_EQ(row.Series->Title(), variables[i].first);
        EXPECT_EQ(row.Box->Caption(), variables[i].first);
        EXPECT_EQ(row.Series->SeriesColor(), variables[i].second) << variables[i].first;
        EXPECT_EQ(row.Series->LineWidth(), 2);
        EXPECT_FALSE(row.Box->Checked());
    }
    EXPECT_EQ(t.VariablesChart.LeftAxis().Maximum(), 100);
    EXPECT_EQ(t.VariablesChart.LeftAxis().Increment(), 2);
    EXPECT_FALSE(t.VariablesChart.AllowZoom());
    EXPECT_FALSE(t.VariablesChart.AllowPanning());
    EXPECT_EQ(t.TempChartScrollBar.Kind(), platform::ScrollBarKind::Horizontal);
    EXPECT_FALSE(t.TempChartScrollBar.Enabled());
    EXPECT_EQ(t.TempChartVrPowerButton.Caption(), "Start/Stop");
    EXPECT_FALSE(t.TempChartVrPowerButton.Active());
    EXPECT_EQ(t.TempClearButton.Caption(), "Clear");
}

TEST_F(ZandrelChart, LiveRepliesBecomeValuesGapsAndLevels)
{
    startWithoutBoard();
    TChartForm& w = openChart();
    // Stopped, nothing is recorded.
    live(LiveReply());
    EXPECT_EQ(w.Inp1Series.Count(), 0);
    w.ChartVrPowerButton.click();

    for (platform::CheckBox* box : {&w.Tin1dxfCheckBox, &w.Tin2dxfCheckBox, &w.TsspdxfCheckBox, &w.Uin4dxfCheckBox,
                                    &w.Pin2dxfCheckBox, &w.Out1dxfCheckBox, &w.Out5dxfCheckBox, &w.Rel3dxfCheckBox,
                                    &w.Rel6dxfCheckBox, &w.Sim3dxfCheckBox})
        box->setChecked(true);
    // One reply tests each way a value becomes a gap: NaN, the −1000 marker, an output above its
    // range and an unchecked box. Beside these are plain values and the two setpoints, sent as
    // signed hundredths.
    Reply r = LiveReply();
    r.number(260, std::numeric_limits<float>::quiet_NaN())   // input 1: no value
        .number(262, 21.5f)
        .number(264, 19.0f)                                   // input 3: unchecked
        .number(274, -1000.0f)                                // input 8: the marker itself
        .number(278, 42.5f)                                   // input 10 (pressure)
        .number(280, 10.5f)                                   // output 1: out of range
        .number(288, 3.25f)                                   // output 5
        .number(292, 5.5f)                                    // output 7: shown, not charted
        .word(297, 0x0404)                                    // Rel3 and Sim3 on
        .word(307, 2050)                                      // supply setpoint 20.50
        .word(309, -150);                                     // room setpoint, unchecked
    live(r);

    struct Expect {
        const char* what;
        platform::LineSeries* series;
        std::optional<double> y;
    };
    const Expect first[] = {
        {"Inp1 without a value", &w.Inp1Series, std::nullopt},
        {"Inp2", &w.Inp2Series, 21.5},
        {"Inp3 unchecked", &w.Inp3Series, std::nullopt},
        {"Sup.", &w.SupSeries, 20.5},
        {"Room unchecked", &w.RoomSeries, std::nullopt},
        {"Inp8 at the marker", &w.Inp8Series, std::nullopt},
        {"Inp10", &w.Inp10Series, 42.5},
        {"Out1 out of range", &w.Out1Series, std::nullopt},
        {"Out5", &w.Out5Series, 3.25},
        {"Rel3 on", &w.Rel3Series, 89},
        {"Rel6 off", &w.Rel6Series, 51},
        {"Rel1 unchecked", &w.Rel1Series, std::nullopt},
        {"Sim3 on", &w.Sim3Series, 9},
    };
    // All thirteen series got a point from this one reply, even those shown as nullopt; this is
    // why every series ends this test with 5 points.
    for (const Expect& e : first)
        EXPECT_EQ(Last(*e.series), e.y) << e.what;

    // A box switched on later starts its line at the current x.
    w.Tin3dxfCheckBox.setChecked(true);
    live(r);
    // Tin3 was unchecked for sample 0, so that point is a gap. The line starts at x 1, the x of
    // the second sample.
    EXPECT_TRUE(w.Inp3Series.IsNull(0));
    EXPECT_EQ(w.Inp3Series.XValue(1), 1);
    EXPECT_EQ(Last(w.Inp3Series), 19.0);

    // The eleven traces each between two levels of their own.
    const std::pair<double, double> levels[11] = {{109, 101}, {99, 91}, {89, 81}, {79, 71}, {69, 61}, {59, 51},
                                                  {49, 41},   {39, 31}, {29, 21}, {19, 11}, {9, 1}};
    CheckAll(w);
    for (int state : {0x07FF, 0x0000}) {
        live(r.word(297, state));
        for (std::size_t k = 0; k < 11; ++k) {
            // The digital rows start at index 17, after the 6 temperature, 4 analog, 2 pressure
            // and 5 output rows.
            const boardconsole::ChartSeriesRow& row = w.Rows()[17 + k];
            EXPECT_EQ(Last(*row.Series), state ? levels[k].first : levels[k].second) << row.Series->Title();
        }
    }

    // The hidden "Add" button takes a sample of the last reply's values.
    w.AddButtonClick();
    EXPECT_EQ(Last(w.Inp2Series), 21.5);
    // Every series has one point per sample, at the same x.
    for (platform::Chart* chart : Charts(w))
        for (const platform::LineSeries* series : chart->series()) {
            ASSERT_EQ(series->Count(), 5) << series->Title();
            EXPECT_EQ(series->XValue(4), 4) << series->Title();
        }
}

TEST_F(ZandrelChart, FiveChartsFollowTheNewestPointAndTheBarMovesThemBack)
{
    startWithoutBoard();
    TChartForm& w = runningChart();
    // After 100 samples the view (0 to 100) is not yet full; the 101st sample fills it.
    Append(w, 100);
    EXPECT_FALSE(w.ChartScrollBar.Enabled());
    Append(w, 1);   // the view is exactly full: the bar becomes usable, nothing moves yet
    EXPECT_TRUE(w.ChartScrollBar.Enabled());
    EXPECT_EQ(w.ChartScrollBar.Position(), 0);
    ExpectViews(Charts(w), 0);
    // After 150 samples, 49 points lie hidden on the left, so the view starts at 49 and the bar
    // sits at its end, at 100.
    Append(w, 49);
    ExpectViews(Charts(w), 49);
    EXPECT_EQ(w.ChartScrollBar.Position(), 100);
    // The power button stops recording here; the scroll bar moves are tested with the window
    // stopped.
    w.ChartVrPowerButton.click();

    // The bar runs down the window: up is back in time.
    w.ChartScrollBar.scroll(platform::ScrollCode::LineUp);
    ExpectViews(Charts(w), 48);
    // One line up moves the view by one point, to 48; the bar is placed at that point's share of
    // the 49 hidden points: 48 × 100 / 49 = 97 in integer arithmetic.
    EXPECT_EQ(w.ChartScrollBar.Position(), 48 * 100 / 49);
    w.ChartScrollBar.scroll(platform::ScrollCode::LineDown);
    ExpectViews(Charts(w), 49);

    // Dragging lands at the bar's share of the hidden points, but only once the bar
    // travelled more than 5 positions since the last such move.
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 90);
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 50);
    // The view start is 49 × position / 100, rounded down: 49 × 50 / 100 gives 24. A track to 55
    // is only 5 positions from 50, so the view stays put; 56 is 6 away and gives 27.
    ExpectViews(Charts(w), 24);
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 55);
    ExpectViews(Charts(w), 24);
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 56);
    ExpectViews(Charts(w), 27);

    // The temp chart windows keep a last position of their own.
    TTempChartForm& t = openTempChart();
    CheckAll(t);
    t.TempChartVrPowerButton.click();
    Append(t, 150);
    ExpectViews({&t.VariablesChart}, 49);
    EXPECT_TRUE(t.TempChartScrollBar.Enabled());
    t.TempChartVrPowerButton.click();
    t.TempChartScrollBar.scroll(platform::ScrollCode::Track, 10);
    t.TempChartScrollBar.scroll(platform::ScrollCode::Track, 60);
    // The temp window also has 49 hidden points: the track to 60 is 50 positions past 10 and gives
    // 49 × 60 / 100 = 29.
    ExpectViews({&t.VariablesChart}, 29);
    // The Chart window counts from its own last move at 56, so 62 is past the threshold and gives
    // 49 × 62 / 100 = 30. The temp window's view does not change.
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 62);   // 6 past the chart window's 56
    ExpectViews(Charts(w), 30);
    ExpectViews({&t.VariablesChart}, 29);
}

TEST_F(ZandrelChart, ZoomOnlyWhileStoppedAndClearStartsAgainAtZero)
{
    startWithoutBoard();
    TChartForm& w = runningChart();
    TTempChartForm& t = openTempChart();
    CheckAll(t);
    t.TempChartVrPowerButton.click();
    std::vector<platform::Chart*> all = Charts(w);
    all.push_back(&t.VariablesChart);
    for (platform::Chart* chart : all)
        EXPECT_FALSE(chart->AllowZoom()) << chart->Title();
    Append(w, 150);
    Append(t, 150);
    // A zoom while running is not taken.
    w.InputsChart.zoom(10, 20, 0, 10);
    EXPECT_FALSE(w.InputsChart.Zoomed());

    w.ChartVrPowerButton.click();
    t.TempChartVrPowerButton.click();
    for (platform::Chart* chart : all)
        EXPECT_TRUE(chart->AllowZoom()) << chart->Title();
    w.InputsChart.zoom(10, 20, 0, 10);
    EXPECT_TRUE(w.InputsChart.Zoomed());
    // These samples arrive while both windows are stopped, so the counts stay at 150.
    Append(w, 5);   // stopped: nothing recorded
    Append(t, 5);
    EXPECT_EQ(w.Inp1Series.Count(), 150);
    EXPECT_EQ(t.SP1Series.Count(), 150);

    w.ClearButton.click();
    t.TempClearButton.click();
    for (platform::Chart* chart : all)
        for (const platform::LineSeries* series : chart->series())
            EXPECT_EQ(series->Count(), 0) << series->Title();
    // InputsChart, zoomed above, is left out of this check; every other chart is back at x 0 to
    // 100.
    ExpectViews({&w.AInputsChart, &w.PInputsChart, &w.AOutputsChart, &w.DOutputsChart, &t.VariablesChart}, 0);
    for (platform::ScrollBar* bar : {&w.ChartScrollBar, &t.TempChartScrollBar}) {
        EXPECT_FALSE(bar->Enabled());
        EXPECT_EQ(bar->Position(), 0);
    }
    w.ChartVrPowerButton.click();
    Append(w, 1);
    // After Clear, x numbering starts again at 0 instead of going on from 150.
    EXPECT_EQ(w.Inp1Series.XValue(0), 0);
}

TEST_F(ZandrelChart, SettingsKeptBesideTheQuorvelKeys)
{
    // As the Quorvel console leaves it in the same folder.
    WriteText("settings.ini", "[Chart]\nTin1=1\nTin2=1\nTin3=1\nTin4=0\nTupd=1\nTupt=1\nAin5=1\nAin6=0\nRib5=1\n"
                              "Rib6=0\nOut1=1\nOut2=0\nOut3=0\nOut4=1\nRel1=1\nRel2=0\nRel3=1\nRel4=1\nSim1=0\n"
                              "Sim2=1\nSim3=1\n[Other]\nKeep=1\n");
    startWithoutBoard();
    TChartForm& first = openChart();
    for (platform::CheckBox* box : {&first.Tin1dxfCheckBox, &first.Tin2dxfCheckBox, &first.Tin3dxfCheckBox,
                                    &first.Out1dxfCheckBox, &first.Out4dxfCheckBox, &first.Rel1dxfCheckBox,
                                    &first.Rel3dxfCheckBox, &first.Rel4dxfCheckBox, &first.Sim2dxfCheckBox,
                                    &first.Sim3dxfCheckBox})
        EXPECT_TRUE(box->Checked()) << box->Caption();
    int checked = 0;
    for (const boardconsole::ChartSeriesRow& row : first.Rows())
        checked += row.Box->Checked();
    // Ten of the file's keys that have rows are set to 1, and exactly those ten boxes are checked.
    EXPECT_EQ(checked, 10);

    // Each click toggles a box: Tin1 goes off, and Trsp, Pin2, Out5 and Rel8 go on. These five
    // changes are what the saved file must show.
    first.Tin1dxfCheckBox.click();
    first.TrspdxfCheckBox.click();
    first.Pin2dxfCheckBox.click();
    first.Out5dxfCheckBox.click();
    first.Rel8dxfCheckBox.click();
    // Closing writes settings.ini, which is why the file is read right after.
    first.Close();
    EXPECT_FALSE(first.Shown());   // hidden, not freed
    // The shared keys are rewritten in place, the Quorvel console's own kept, the
    // Zandrel console's own added in the order of its series.
    EXPECT_EQ(sharedtest::ReadText(dir / "settings.ini"),
              "[Chart]\nTin1=0\nTin2=1\nTin3=1\nTin4=0\nTupd=1\nTupt=1\nAin5=1\nAin6=0\nRib5=1\nRib6=0\nOut1=1\n"
              "Out2=0\nOut3=0\nOut4=1\nRel1=1\nRel2=0\nRel3=1\nRel4=1\nSim1=0\nSim2=1\nSim3=1\nTssp=0\nTrsp=1\n"
              "Uin1=0\nUin2=0\nUin3=0\nUin4=0\nPin1=0\nPin2=1\nOut5=1\nRel5=0\nRel6=0\nRel7=0\nRel8=1\n"
              "[Other]\nKeep=1\n");

    // The next window starts from the saved choices, empty and stopped.
    TChartForm& second = openChart();
    // Each click of the Chart button makes a new window; the old one remains hidden.
    ASSERT_NE(&second, &first);
    for (std::size_t i = 0; i < first.Rows().size(); ++i)
        EXPECT_EQ(second.Rows()[i].Box->Checked(), first.Rows()[i].Box->Checked()) << first.Rows()[i].Key;
    EXPECT_FALSE(second.ChartVrPowerButton.Active());
    EXPECT_EQ(second.Inp1Series.Count(), 0);

    // A "settings.ini" that cannot be written is told as the program ini is.
    {
        // The failing disk lasts only for this block, so this Close is the one whose write fails;
        // it is reported in one message dialog.
        coretest::FailingDisk full(coretest::DiskFailure::FullWhileWriting);
        second.Close();
    }
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "The settings could not be saved: cannot write " +
                                              (dir / "settings.ini").string() + ": No space left on device");
    dialogs.clear();

    // The temp chart keeps no settings: its boxes start unchecked and closing it
    // leaves the file alone.
    const std::string before = sharedtest::ReadText(dir / "settings.ini");
    TTempChartForm& t = openTempChart();
    CheckAll(t);
    t.Close();
    EXPECT_EQ(sharedtest::ReadText(dir / "settings.ini"), before);
    TTempChartForm& again = openTempChart();
    for (const boardconsole::ChartSeriesRow& row : again.Rows())
        EXPECT_FALSE(row.Box->Checked()) << row.Series->Title();
}

TEST_F(ZandrelChart, OnlyTheNewestWindowOfEachKindIsFed)
{
    TestForm& f = startWithoutBoard();
    TChartForm& older = openChart();
    EXPECT_TRUE(older.Shown());
    older.ChartVrPowerButton.click();
    TChartForm& newer = openChart();
    ASSERT_NE(&newer, &older);
    // Both windows record, but the reply reaches only the newest window the global pointer names.
    newer.ChartVrPowerButton.click();
    live(LiveReply());
    EXPECT_EQ(newer.Inp1Series.Count(), 1);
    EXPECT_EQ(older.Inp1Series.Count(), 0);
    // Closed (hidden), it is fed no more, and the older one is not fed again.
    newer.Close();
    // A hidden newest window is skipped; the older one, though recording, is not fed in its place.
    live(LiveReply());
    EXPECT_EQ(newer.Inp1Series.Count(), 1);
    EXPECT_EQ(older.Inp1Series.Count(), 0);

    // F1 opens one temp chart, whatever the shift state; while it is visible F1 does
    // nothing, and F2 never anything.
    const auto forms = [&] { return app->forms().size(); };
    TTempChartForm& temp = openTempChart();
    EXPECT_TRUE(temp.Shown());
    const std::size_t count = forms();
    for (const auto& [key, shift] : std::initializer_list<std::pair<int, unsigned>>{
             {platform::keys::F1, platform::ssNone},
             {platform::keys::F1, platform::ssShift | platform::ssCtrl},
             {platform::keys::F2, platform::ssNone}}) {
        f.pressKey(key, shift);
        EXPECT_EQ(forms(), count) << key;
        EXPECT_EQ(zandrel::TempChartForm, &temp);
    }

    // The supply variables as signed whole numbers, each where its box is checked.
    temp.SP1dxfCheckBox.setChecked(true);
    temp.CO1dxfCheckBox.setChecked(true);
    temp.MD2dxfCheckBox.setChecked(true);
    // While the temp window is stopped this reply adds nothing. The same words are sent again once
    // it is running.
    supply(SupplyReply().word(453, 1000).word(455, -3).word(460, 40000));
    EXPECT_EQ(temp.SP1Series.Count(), 0);   // stopped
    temp.TempChartVrPowerButton.click();
    supply(SupplyReply().word(453, 1000).word(455, -3).word(460, 40000));
    EXPECT_EQ(Last(temp.SP1Series), 1000);
    EXPECT_EQ(Last(temp.CO1Series), -3);
    // Register values are read as signed 16-bit: 40000 becomes 40000 − 65536 = −25536, and −3
    // comes back unchanged. PV1's box is unchecked, so its point is a gap.
    EXPECT_EQ(Last(temp.MD2Series), 40000 - 65536);
    EXPECT_EQ(Last(temp.PV1Series), std::nullopt);
    // The live block does not feed it, nor the supply block the chart window.
    live(LiveReply());
    EXPECT_EQ(temp.SP1Series.Count(), 1);

    // Closed, F1 opens a new, empty one with every box unchecked.
    temp.Close();
    supply(SupplyReply());
    EXPECT_EQ(temp.SP1Series.Count(), 1);
    // With the old temp window hidden, F1 builds a new one: empty, stopped and unchecked, since
    // this window keeps no settings.
    f.pressKey(platform::keys::F1);
    TTempChartForm* fresh = zandrel::TempChartForm;
    ASSERT_NE(fresh, &temp);
    EXPECT_TRUE(fresh->Shown());
    EXPECT_EQ(fresh->SP1Series.Count(), 0);
    EXPECT_FALSE(fresh->SP1dxfCheckBox.Checked());
    EXPECT_FALSE(fresh->TempChartVrPowerButton.Active());
    EXPECT_TRUE(dialogs.empty());
}

namespace {

// A window whose sample fails.
struct ThrowingWindow {
    bool Shown() const { return shown; }
    void AppendChartSample()
    {
        ++calls;
        throw std::runtime_error("no sample");
    }
    bool shown = true;
    int calls = 0;
};

} // namespace

TEST(ZandrelChartFeed, AFailingSampleStopsNothing)
{
    ThrowingWindow window;
    // A shown window is sampled once. The exception does not leave FeedNewestWindow, or this test
    // would end here.
    boardconsole::FeedNewestWindow(&window);
    EXPECT_EQ(window.calls, 1);
    window.shown = false;
    // A hidden window is not sampled, so the count stays at 1; a null window pointer is accepted
    // with no call made.
    boardconsole::FeedNewestWindow(&window);
    EXPECT_EQ(window.calls, 1);
    boardconsole::FeedNewestWindow(static_cast<ThrowingWindow*>(nullptr));
}
