// The parameter pages of the Zandrel window against the K5 simulator over Modbus TCP
// (127.0.0.170-173:502): what each page reads when it is shown, in the request log, and
// what its decoder shows; pages shown offline; the remote-control registers that only
// newer firmware has.

#include "ZandrelTestSupport.h"

#include <functional>

using namespace zandreltest;

namespace {

// Each test starts its own K5 simulator at its own address. It then drives the form and compares
// the simulator's request log against the reads each page is expected to issue.
class ZandrelPages : public ZandrelSimFixture {
protected:
    // Starts a simulated board over TCP with the given firmware version (2012 unless stated) and
    // opens the form already connected. It then waits for pending work and clears the log, so the
    // requests made while connecting never appear in a test's reads().
    TestForm& connectTo(const std::string& address, std::uint16_t version = 2012)
    {
        startBoard(Link::Tcp, address, sim::K5Options{.version = version});
        TestForm& f = startConnected();
        settle();
        // Without this clear, the first page checked would also see the start-up traffic, and its
        // expected read list would not match.
        simulator.clearLog();
        return f;
    }
    // Selects the page the way the operator would, then settles so the read that showing triggers
    // has finished before the log or the fields are inspected.
    void show(platform::TabSheet& page)
    {
        form->MainPageControl.selectPage(page);
        settle();
    }
};

// Compares a combo box by its visible text (for example "Winter"), not by its item index.
std::string Shown(const platform::ComboBox& c) { return c.Text(); }

} // namespace

TEST_F(ZandrelPages, EachPageReadsItsBlocksAndShowsThem)
{
    TestForm& f = connectTo("127.0.0.170");
    struct Page {
        platform::TabSheet* page;
        std::vector<std::string> reads;
        std::function<void()> shows;
    };
    // Each entry holds a page, the reads it must issue in order as "address/count", and the checks
    // of what its decoder put into the fields. The pages run in this order over one connection.
    const Page pages[] = {
        {&f.SettingsTabSheet, {"512/66"},
         [&] {
             EXPECT_EQ(f.SupplySPAdvEdit.Text(), "20");
             EXPECT_EQ(f.AntiFreezingTempAdvEdit.Text(), "5");
             EXPECT_EQ(Shown(f.AntiFreezingSensorColumnComboBox), "4");
             EXPECT_EQ(Shown(f.DiRotorOutputColumnComboBox), "0");   // -1: none
             EXPECT_EQ(f.RotorKiAdvEdit.Text(), "60");
             EXPECT_EQ(f.T3AdvEdit.Text(), "120");
             EXPECT_TRUE(f.Ain10dxfCheckBox.Checked());
             EXPECT_FALSE(f.Ain2dxfCheckBox.Checked());
             EXPECT_TRUE(f.ModeAutdxfCheckBox.Checked());
             EXPECT_EQ(Shown(f.SeasonModeColumnComboBox), "Auto");
             EXPECT_EQ(Shown(f.SeasonColumnComboBox), "Winter");   // 534, hidden
             EXPECT_EQ(Shown(f.ExhaustSensorColumnComboBox), "3");   // 515, hidden
             EXPECT_EQ(Shown(f.StopControlCode2ColumnComboBox), "HEATER");
             EXPECT_EQ(f.StopControlValue2AdvEdit.Text(), "2.5");
             EXPECT_EQ(Shown(f.OutputControlOutput4ColumnComboBox), "9");
         }},
        {&f.HeatingTabSheet, {"578/22"},
         [&] {
             EXPECT_TRUE(f.WHPIdxfCheckBox.Checked());
             EXPECT_EQ(f.WHPIKiAdvEdit.Text(), "90");
             EXPECT_TRUE(f.EHAnalogdxfCheckBox.Checked());
             EXPECT_TRUE(f.Stage2dxfCheckBox.Checked());
             EXPECT_FALSE(f.Stage3dxfCheckBox.Checked());
             EXPECT_EQ(f.Power3AdvEdit.Text(), "34");
             EXPECT_EQ(Shown(f.DigOutput3ColumnComboBox), "7");
         }},
        {&f.CoolingTabSheet, {"600/10"},
         [&] {
             EXPECT_EQ(Shown(f.WCOutputColumnComboBox), "3");
             EXPECT_TRUE(f.ECNonedxfCheckBox.Checked());
             EXPECT_EQ(Shown(f.ECOutput1ColumnComboBox), "8");
             EXPECT_EQ(Shown(f.ECOutput2ColumnComboBox), "0");
             EXPECT_EQ(f.ECTimeAdvEdit.Text(), "10");   // hidden
         }},
        {&f.CascadeTabSheet, {"768/17"},
         [&] {
             EXPECT_EQ(Shown(f.RegulationModeColumnComboBox), "CASCADE");
             EXPECT_EQ(f.RoomAirAdvEdit.Text(), "21");
             EXPECT_EQ(f.WCCascPeriodAdvEdit.Text(), "120");
             EXPECT_TRUE(f.RcStopRotordxfCheckBox.Checked());
             // Times are shown as hours:minutes, with the hour padded to two characters by a
             // leading space.
             EXPECT_EQ(f.RecycleStartAdvMaskEdit.Text(), " 8:00");
             // The stop time is held in minutes since midnight: 1080 = 18 × 60, which is 18:00.
             EXPECT_EQ(f.RecycleStop(), 1080);
         }},
        {&f.InOutTabSheet, {"785/47"},
         [&] {
             EXPECT_EQ(f.IAnalog(2).Text(), "18.5");
             EXPECT_EQ(f.IAnalog(9).Text(), "50");
             EXPECT_TRUE(f.IAnalogA(9).Checked());
             EXPECT_EQ(f.OAnalog(6).Text(), "50");   // tenths
             EXPECT_TRUE(f.IDigitalA(8).Checked());
             EXPECT_TRUE(f.ODigitalA(11).Checked());
             EXPECT_FALSE(f.ODigitalM(11).Checked());
             EXPECT_EQ(f.SimT3AdvEdit.Text(), "300");
             EXPECT_TRUE(f.Sim3PwmdxfCheckBox.Checked());
             EXPECT_TRUE(f.Sim2OnOffdxfCheckBox.Checked());
             EXPECT_EQ(Shown(f.AlarmOutputColumnComboBox), "8");
         }},
        // The selected day (Sunday) first, then the correction, number and address,
        // then the series.
        {&f.TimersTabSheet, {"832/6", "874/3", "895/5", "901/1"},
         [&] {
             EXPECT_EQ(f.Int11AdvMaskEdit.Text(), " 8:00");
             EXPECT_EQ(f.Int12AdvMaskEdit.Text(), "12:00");
             EXPECT_EQ(f.Int2ColumnComboBox.ItemIndex(), 2);
             EXPECT_EQ(Shown(f.TCorValueColumnComboBox), "2");
             EXPECT_EQ(f.TCorStopAdvMaskEdit.Text(), "18:00");
             EXPECT_EQ(f.SerialNoAdvEdit.Text(), "1");
             EXPECT_EQ(f.BoardAddrAdvEdit.Text(), "1");
             EXPECT_EQ(f.SerialNo1AdvEdit.Text(), "1");
         }},
        {&f.VentilationTabSheet, {"1024/48", "1072/3"},
         [&] {
             EXPECT_TRUE(f.ThreeSpeeddxfCheckBox.Checked());
             EXPECT_EQ(Shown(f.VentOutput1ColumnComboBox), "1");
             EXPECT_EQ(Shown(f.EFanOutputColumnComboBox), "2");
             EXPECT_EQ(Shown(f.CorInputColumnComboBox), "6");
             EXPECT_EQ(f.ValueAdvEdit.Text(), "5");
             EXPECT_EQ(Shown(f.EPControlInputColumnComboBox), "10");
             EXPECT_EQ(f.SPControlKiAdvEdit.Text(), "30");
             EXPECT_EQ(Shown(f.SpeedColumnComboBox), "2");
             EXPECT_EQ(f.VIE3AdvEdit.Text(), "100");
             EXPECT_EQ(f.HearthTimeAdvEdit.Text(), "15");
             EXPECT_EQ(Shown(f.AVModeColumnComboBox), "VAV");
             EXPECT_EQ(f.EU100AdvEdit.Text(), "10");
             EXPECT_TRUE(f.StartStopdxfCheckBox.Checked());
             EXPECT_TRUE(f.VIS4AdvEdit.Enabled());
             EXPECT_EQ(f.VIS4AdvEdit.Text(), "60");
         }},
        {&f.CalibrationTabSheet, {"1304/20", "1334/1", "1280/8", "1314/8"},
         [&] {
             EXPECT_EQ(f.Plim9AdvEdit.Text(), "500");
             EXPECT_EQ(f.Pmax10AdvEdit.Text(), "1800");
             EXPECT_EQ(f.Offset9AdvEdit.Text(), "-3");
             EXPECT_EQ(f.Gain10AdvEdit.Text(), "0.995");   // hidden
             EXPECT_EQ(f.Coef10AdvEdit.Text(), "120");
             EXPECT_FALSE(f.CalibrationdxfCheckBox.Checked());
             EXPECT_TRUE(f.AinStatus(4).Active());
             EXPECT_FALSE(f.AinStatus(5).Active());
             EXPECT_TRUE(f.AoutStatus(2).Active());
             EXPECT_FALSE(f.AoutStatus(3).Active());
         }},
        // The live pages are the poll's; "Parameters" reads nothing.
        {&f.ParametersTabSheet, {}, [] {}},
        {&f.InputsOutputsTabSheet, {}, [] {}},
        {&f.StopTabSheet, {}, [] {}},
        {&f.ControlTabSheet, {}, [] {}},
    };
    // The page caption is attached to every failure inside the loop. The log is cleared after each
    // page, so the next page's reads() holds only its own requests.
    for (const Page& p : pages) {
        SCOPED_TRACE(p.page->Caption());
        show(*p.page);
        // On a mismatch, the whole request log is printed for diagnosis.
        EXPECT_EQ(reads(), p.reads) << simulator.log().describe();
        p.shows();
        // Showing a read writes nothing back.
        EXPECT_TRUE(simulator.log().writes().empty());
        simulator.clearLog();
    }
    EXPECT_TRUE(dialogs.empty());
}

// The board is started but never connected, so selecting pages must leave the simulator untouched
// while Timers still shows the schedule held in memory.
TEST_F(ZandrelPages, OfflinePagesReadNothingAndTimersShowsTheDayFromMemory)
{
    startBoard(Link::Tcp, "127.0.0.171");
    TestForm& f = start();
    showAndWaitForSplash();
    // Day 3's schedule is set directly in memory: 425 minutes = 7 × 60 + 5 shows as " 7:05", 1439
    // = 23 × 60 + 59 shows as "23:59", and level 3 becomes item index 3.
    f.Schedule().Week().Time(3, 0) = 425;
    f.Schedule().Week().Time(3, 5) = 1439;
    f.Schedule().Week().Level(3, 2) = 3;
    // The day is chosen before the pages are shown, so that Timers decodes day 3 rather than the
    // default day.
    f.DayRadioGroup.setItemIndex(3);
    for (platform::TabSheet* page : {&f.SettingsTabSheet, &f.VentilationTabSheet, &f.TimersTabSheet})
        f.MainPageControl.selectPage(*page);
    // All three selections counted as page reads even offline; none of them reached the simulator.
    EXPECT_EQ(f.pageReads, 3);
    EXPECT_EQ(f.Int11AdvMaskEdit.Text(), " 7:05");
    EXPECT_EQ(f.Int32AdvMaskEdit.Text(), "23:59");
    EXPECT_EQ(f.Int3ColumnComboBox.ItemIndex(), 3);
    EXPECT_EQ(simulator.requestCount(), 0u);

    // Connecting reads the page shown.
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    settle();
    // With day 3 selected, the day block starts at 850 = 832 + 3 × 6, and the correction block at
    // 883 = 874 + 3 × 3, compared with Sunday's 832 and 874 in the first test.
    EXPECT_EQ(reads(), (std::vector<std::string>{"850/6", "883/3", "895/5", "901/1"}));
}

TEST_F(ZandrelPages, OlderFirmwareRefusesTheRemoteControlReadAndItsControlsAreDisabled)
{
    // This board is started with firmware version 2010; the read of 1072/3 is still issued but
    // refused.
    TestForm& f = connectTo("127.0.0.172", 2010);
    show(f.VentilationTabSheet);
    EXPECT_EQ(reads(), (std::vector<std::string>{"1024/48", "1072/3"}));
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &f.StartStopdxfCheckBox, &f.KitchenHooddxfCheckBox, &f.VIS4AdvEdit, &f.VIE4AdvEdit})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    // The rest of the page is filled from its block, and the disabled boxes cannot be
    // operated.
    EXPECT_EQ(f.VIS1AdvEdit.Text(), "40");
    // A click on a disabled box has no effect, so it stays unchecked and nothing is sent.
    f.KitchenHooddxfCheckBox.click();
    EXPECT_FALSE(f.KitchenHooddxfCheckBox.Checked());

    // Another page's refused read (2010 has no series register) disables nothing.
    show(f.TimersTabSheet);
    // Modbus exception 2 is an illegal data address: the series register 901 does not exist on
    // this board.
    EXPECT_EQ(simulator.log().last(sim::RequestMatch{}.onAddress(901))->exception, 2);
    EXPECT_TRUE(f.SerialNoAdvEdit.Enabled());

    // Every read of the page decides again: the same board with the registers.
    simulator.addRange(1072, 3);
    show(f.VentilationTabSheet);
    EXPECT_TRUE(f.VIE4AdvEdit.Enabled());
    EXPECT_TRUE(f.StartStopdxfCheckBox.Enabled());
    EXPECT_TRUE(dialogs.empty());
}
