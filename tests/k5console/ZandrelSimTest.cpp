// The Zandrel main window against the K5 simulator (libmodbus underneath), over
// Modbus TCP on 127.0.0.161-169:502 and over a pseudo-terminal, driven like an
// operator: the poll's requests in order, what its replies show, the firmware
// versions, Disconnect, and the communication-error window.

#include "ZandrelTestSupport.h"

#include <limits>

using namespace zandreltest;
using platform::clGreen;
using platform::clRed;

namespace {

class ZandrelSim : public ZandrelSimFixture {};

class ZandrelLink : public ZandrelSimFixture, public ::testing::WithParamInterface<Link> {};

// The six reads each poll tick sends, in order, as reads() reports them. "453/10" appears twice,
// so every tick reads 453 twice; eleven ticks give the 22 reads checked further down.
const std::vector<std::string> kTick = {"256/69", "365/38", "0/2", "403/7", "453/10", "453/10"};

// Takes a by value, so the caller's vector is copied and kTick is never changed. b is appended,
// and the joined copy lets an expected request sequence be built from pieces.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Runs once per Link value from the instantiation below. The same poll order, decoding and
// Disconnect behaviour must hold over TCP and over the pseudo-terminal.
TEST_P(ZandrelLink, SixReadsEveryTickTheVersionEveryTenthAndDisconnectBlanks)
{
    startBoard(GetParam(), "127.0.0.161");
    TestForm& f = startConnected();
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_TRUE(f.ConnectionVrUserLed.Active());
    EXPECT_FALSE(f.AddressAdvEdit.Enabled());
    // The form keeps a TCP client and a serial client, and ModbusClient() must return the one that
    // matches the link started. The casts only give both branches of the conditional a common
    // pointer type.
    EXPECT_EQ(f.ModbusClient(), GetParam() == Link::Tcp ? static_cast<TModbusClient*>(&f.TCPModbusClient)
                                                         : static_cast<TModbusClient*>(&f.SerialModbusClient));
    // Connecting reads the visible page once. A countdown of 1 means the very next tick also reads
    // the firmware version.
    EXPECT_EQ(f.pageReads, 1);
    EXPECT_EQ(f.VersionCountdown(), 1);

    // The window opens on the "Calibration" page, which the connect reads; then the first
    // tick: the six blocks in order, then the version, whose reply reads the series.
    tick();
    // Expected log of the first tick: the Calibration page's four reads from the connect, then the
    // six poll reads, then the version. The version's reply triggers the series read, which comes
    // last.
    const std::vector<std::string> firstTick = std::vector<std::string>{"1304/20", "1334/1", "1280/8", "1314/8"} +
                                               kTick + std::vector<std::string>{"59136/2", "901/1"};
    EXPECT_EQ(reads(), firstTick) << simulator.log().describe();
    const sim::RequestLog log = simulator.log();
    // With nothing typed in the address edit, every request goes to unit 1.
    for (const sim::LoggedRequest& r : log.entries())
        EXPECT_EQ(r.unit, 1);

    // What the simulated controller reports by default.
    EXPECT_EQ(f.InputR(1).Text(), "21.3");
    EXPECT_EQ(f.InputR(1).FontColor(), clGreen);
    EXPECT_EQ(f.InputR(5).Text(), "5.1");
    EXPECT_EQ(f.InputR(8).Text(), "0.0");   // no sensor: NaN
    EXPECT_EQ(f.InputR(8).FontColor(), clRed);
    EXPECT_EQ(f.InputA(8).FontColor(), clRed);
    EXPECT_EQ(f.OutputR(6).Text(), "55.0");
    EXPECT_EQ(f.OutputA(8).Text(), "100.0");
    EXPECT_EQ(f.Pa9AdvEdit.Text(), "152");
    EXPECT_EQ(f.AirFlow10AdvEdit.Text(), "1180");
    EXPECT_TRUE(f.DinR(5).Active());
    EXPECT_TRUE(f.DinA(5).Active());
    EXPECT_FALSE(f.DinR(1).Active());
    EXPECT_TRUE(f.DoutR(2).Active());
    EXPECT_FALSE(f.DoutA(3).Active());
    EXPECT_EQ(f.FanSpeedVrLabel.Caption(), "2");
    EXPECT_EQ(f.ModeValVrLabel.Caption(), "Auto");
    EXPECT_EQ(f.SeasonValVrLabel.Caption(), "Winter");
    EXPECT_EQ(f.SVentValVrLabel.Caption(), "55");
    EXPECT_EQ(f.EVentValVrLabel.Caption(), "50");
    EXPECT_TRUE(f.StartStopVrUserLed.Active());
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Stop");
    EXPECT_EQ(f.HearthValVrLabel.Caption(), "0");
    EXPECT_TRUE(f.RegulationModeVrLed.Active());
    EXPECT_EQ(f.TRecuAdvEdit.Text(), "72.5");
    EXPECT_EQ(f.RtStateAdvEdit.Text(), "RS_HEATING_0");
    EXPECT_TRUE(f.HeatingVrUserLed.Active());
    EXPECT_EQ(f.RtControlStateAdvEdit.Text(), "RT_ACTIVE");
    EXPECT_EQ(f.ControlStateAdvEdit.Text(), "RT_CONTROL");
    EXPECT_EQ(f.HRCControlStateAdvEdit.Text(), "CS_BEGIN_ROTOR_CONTROL");
    EXPECT_EQ(f.ControlStatusAdvEdit.Text(), "CS_ACTIVE_CONTROL");
    // The same debug variable is shown in signed decimal and as 32-bit hex, so -3 appears as
    // 0xFFFFFFFD.
    EXPECT_EQ(f.DebugDecimal(3).Caption(), "-3");
    EXPECT_EQ(f.DebugHex(3).Caption(), "0xFFFFFFFD");
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 2.012");
    EXPECT_EQ(f.StatusBar.PanelText(2), "Board No.: 1");
    EXPECT_EQ(f.StatusBar.PanelText(1), "Series: 1");
    EXPECT_EQ(f.FirmwareVersion(), 2012);
    EXPECT_TRUE(f.ExtendedSupported());
    // Kept for the trend windows.
    EXPECT_FLOAT_EQ(f.ChartInputs()[0], 21.3f);
    // The chart arrays are zero-based, so index 7 is input 8. The NaN that shows as red "0.0" is
    // kept as NoValue, not as 0.
    EXPECT_EQ(f.ChartInputs()[7], zandrel::NoValue);
    EXPECT_FLOAT_EQ(f.ChartOutputs()[5], 55.0f);
    EXPECT_TRUE(f.ChartDigitalOutputs()[1]);
    EXPECT_FALSE(f.ChartDigitalOutputs()[2]);
    EXPECT_FLOAT_EQ(f.SupplySetpoint(), 20.0f);
    EXPECT_FLOAT_EQ(f.RoomSetpoint(), 21.0f);
    EXPECT_EQ(f.SupplyVariables()[1], 12.0f);
    // The clock as the controller reports it (Sunday = 1).
    const auto clock = simulator.getRegisters(256, 4);
    // Register 259 is the fourth word of the clock block. Its low byte is the weekday with Sunday
    // = 1, so subtracting 1 gives the index into WeekdayNames.
    EXPECT_EQ(f.DayStaticText.Caption(), zandrel::WeekdayNames[(clock[3] & 0xFF) - 1]);

    // The version again on the eleventh tick, not before.
    for (int i = 2; i <= 10; ++i)
        tick();
    // The first tick plus the nine in the loop make ten ticks, and the version has still been read
    // only once. The eleventh tick reads it again, while 256 is read once on every tick, 11 in
    // all.
    EXPECT_EQ(simulator.log().readsOf(59136), 1u);
    tick();
    EXPECT_EQ(simulator.log().readsOf(59136), 2u);
    EXPECT_EQ(simulator.log().readsOf(256), 11u);
    EXPECT_EQ(simulator.log().readsOf(453), 22u);

    // Disconnect clears the operating labels and LEDs but leaves the pages, clock and state texts
    // as they were last polled.
    disconnect();
    EXPECT_FALSE(f.Connected());
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    EXPECT_TRUE(f.AddressAdvEdit.Enabled());
    EXPECT_EQ(f.FanSpeedVrLabel.Caption(), "0");
    EXPECT_FALSE(f.StartStopVrUserLed.Active());
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Start");
    for (platform::Label* l : {&f.ModeValVrLabel, &f.SeasonValVrLabel, &f.SVentValVrLabel, &f.EVentValVrLabel,
                               &f.HearthValVrLabel})
        EXPECT_EQ(l->Caption(), "");
    EXPECT_FALSE(f.HearthVrUserLed.Active());
    // The pages, the clock and the states keep their last values.
    EXPECT_EQ(f.InputR(1).Text(), "21.3");
    EXPECT_EQ(f.RtStateAdvEdit.Text(), "RS_HEATING_0");
    EXPECT_NE(f.YearDateStaticText.Caption(), "2004-01-01");
    EXPECT_TRUE(f.RegulationModeVrLed.Active());
    // Twelve seconds of loop time after Disconnect send no request, so the poll timer no longer
    // fires.
    const std::size_t before = simulator.requestCount();
    loop.advance(12000);
    loop.runPending();
    EXPECT_EQ(simulator.requestCount(), before);
    EXPECT_TRUE(dialogs.empty());
}

// The name generator gives the instances readable suffixes, Tcp and Serial, instead of numeric
// indexes.
INSTANTIATE_TEST_SUITE_P(BothLinks, ZandrelLink, ::testing::Values(Link::Tcp, Link::Serial),
                         [](const ::testing::TestParamInfo<Link>& i) {
                             return i.param == Link::Tcp ? std::string("Tcp") : std::string("Serial");
                         });

TEST_F(ZandrelSim, FloatClassesAsTheEditsShowThem)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* text;
        platform::Color color;
        float chart;
    };
    // Inputs 1 .. 10 of one reply, one class each.
    const Case inputs[10] = {
        {21.3f, "21.3", clGreen, 21.3f},
        {0.0f, "0.0", clGreen, 0.0f},
        {FloatFromBits(0x00000001), "0.0", clGreen, 0.0f},   // subnormal
        {FloatFromBits(0x7FC00000), "0.0", clRed, zandrel::NoValue},
        {inf, "0.0", clRed, zandrel::NoValue},
        {-inf, "0.0", clRed, zandrel::NoValue},
        {-1000.0f, "0.0", clRed, zandrel::NoValue},
        {-5.2f, "-5.2", clGreen, -5.2f},
        {FloatFromBits(0x80000000), "0.0", clGreen, 0.0f},   // negative zero
        {1.0e6f, "1000000.0", clGreen, 1.0e6f},
    };
    // Outputs 1 .. 8: valid only within 0 .. 10.0001; 6 .. 8 shown in percent.
    const Case outputs[8] = {
        {4.5f, "4.5", clGreen, 4.5f},
        {10.5f, "0.0", clRed, zandrel::NoValue},
        {FloatFromBits(0x7FC00000), "0.0", clRed, zandrel::NoValue},
        {-0.5f, "0.0", clRed, zandrel::NoValue},
        {10.0001f, "10.0", clGreen, 10.0001f},
        {5.5f, "55.0", clGreen, 55.0f},
        {10.0f, "100.0", clGreen, 100.0f},
        {inf, "0.0", clRed, zandrel::NoValue},
    };
    // The ten inputs and eight outputs go into the board options before it starts, so the first
    // poll reply already carries every case.
    sim::K5Options o;
    for (int k = 0; k < 10; ++k)
        o.inputs[k] = inputs[k].value;
    for (int k = 0; k < 8; ++k)
        o.outputs[k] = outputs[k].value;
    startBoard(Link::Tcp, "127.0.0.162", o);
    // These floats are written after the board starts but before the connect, so the single tick
    // below reads them.
    board->setFloat(298, FloatFromBits(0x7FC00000));   // pressure 9: NaN
    board->setFloat(302, 1249.5f);                     // air flow 9
    board->setFloat(316, FloatFromBits(0xFF800000));   // supply ventilation: -inf
    board->setFloat(318, 49.9f);
    board->setFloat(403, inf);                         // trecu
    TestForm& f = startConnected();
    tick();

    // Each input is shown twice, in the InputR and InputA edits, and both must agree. The chart
    // value uses the zero-based index k - 1.
    for (int k = 1; k <= 10; ++k) {
        const Case& c = inputs[k - 1];
        for (platform::Edit* e : {&f.InputR(k), &f.InputA(k)}) {
            EXPECT_EQ(e->Text(), c.text) << e->Name();
            EXPECT_EQ(e->FontColor(), c.color) << e->Name();
        }
        EXPECT_EQ(f.ChartInputs()[k - 1], c.chart) << "input " << k;
    }
    for (int k = 1; k <= 8; ++k) {
        const Case& c = outputs[k - 1];
        for (platform::Edit* e : {&f.OutputR(k), &f.OutputA(k)}) {
            EXPECT_EQ(e->Text(), c.text) << e->Name();
            EXPECT_EQ(e->FontColor(), c.color) << e->Name();
        }
        EXPECT_EQ(f.ChartOutputs()[k - 1], c.chart) << "output " << k;
    }
    // The pressure NaN becomes red "0", and the 1249.5 air flow shows as "1250". The -inf supply
    // ventilation shows "0", and 49.9 shows "49". An infinite trecu shows the text "BAD VALUE" in
    // red.
    EXPECT_EQ(f.Pa9AdvEdit.Text(), "0");
    EXPECT_EQ(f.Pa9AdvEdit.FontColor(), clRed);
    EXPECT_EQ(f.AirFlow9AdvEdit.Text(), "1250");
    EXPECT_EQ(f.AirFlow9AdvEdit.FontColor(), clGreen);
    EXPECT_EQ(f.SVentValVrLabel.Caption(), "0");
    EXPECT_EQ(f.EVentValVrLabel.Caption(), "49");
    EXPECT_EQ(f.TRecuAdvEdit.Text(), "BAD VALUE");
    EXPECT_EQ(f.TRecuAdvEdit.FontColor(), clRed);
}

TEST_F(ZandrelSim, StateNamesAndStatusWordsFromTheirRegisters)
{
    startBoard(Link::Tcp, "127.0.0.163");
    TestForm& f = startConnected();
    // Weekday 2 is Monday under the Sunday = 1 numbering, as the day check below expects.
    board->setClock(2011, 3, 9, 8, 5, 42, 2);

    struct Case {
        std::uint16_t r407, r408, r409;
        const char *regulation, *rotor, *source, *control, *status;
        bool heating, cooling;
    };
    // The control source of an unknown byte (50) leaves the text of the case before.
    const Case cases[] = {
        {0x0203, 0xFF15, 0x0500, "RS_HEATING_100", "RT_STOPPING", "WH_CONTROL", "CS_WAIT_FAN_STOP",
         "CS_SOFT_STOP_CONTROL", true, false},
        {0x0700, 0xFE16, 0x0600, "----------", "RT_PASSIVE", "EH_CONTROL", "----------", "----------", false, false},
        {0x0400, 0x3200, 0x0000, "RS_COOLING_0", "RT_PASSIVE", "EH_CONTROL", "CS_PASSIVE", "CS_STOP", false, true},
        {0x0604, 0x780B, 0x0100, "RS_COOLING_VAR", "----------", "ID_CONTROL", "CS_MAX_ELECTRIC_HEATER_CONTROL",
         "CS_ACTIVE_CONTROL", false, true},
        {0x0100, 0x6500, 0xFF00, "RS_HEATING_0", "RT_PASSIVE", "FN_CONTROL", "CS_PASSIVE", "----------", true, false},
    };
    // Each case writes registers 407 to 409 together and polls once. 407 drives the regulation and
    // rotor texts and the heating and cooling LEDs, 408 drives the source and control texts, and
    // 409 drives the status text. Case order matters, because an unknown source byte keeps the
    // previous case's text.
    for (const Case& c : cases) {
        simulator.setRegisters(407, {c.r407, c.r408, c.r409});
        tick();
        EXPECT_EQ(f.RtStateAdvEdit.Text(), c.regulation) << std::hex << c.r407;
        EXPECT_EQ(f.RtControlStateAdvEdit.Text(), c.rotor) << std::hex << c.r407;
        EXPECT_EQ(f.HeatingVrUserLed.Active(), c.heating) << std::hex << c.r407;
        EXPECT_EQ(f.CoolingVrUserLed.Active(), c.cooling) << std::hex << c.r407;
        EXPECT_EQ(f.ControlStateAdvEdit.Text(), c.source) << std::hex << c.r408;
        EXPECT_EQ(f.HRCControlStateAdvEdit.Text(), c.control) << std::hex << c.r408;
        EXPECT_EQ(f.ControlStatusAdvEdit.Text(), c.status) << std::hex << c.r409;
    }

    // The clock of the edge case (second 42 may have moved on by a second or two).
    EXPECT_EQ(f.YearDateStaticText.Caption(), "2011-3-9");
    // Only the first six characters are compared. "8:05:4" still matches if the seconds have moved
    // from 42 to anything up to 49.
    EXPECT_EQ(f.TimeStaticText.Caption().substr(0, 6), "8:05:4");
    EXPECT_EQ(f.DayStaticText.Caption(), "Monday");

    // Debug variables, hearth time, stop causes and warnings.
    simulator.setSigned(453, -1);
    simulator.setSigned(454, 255);
    // A hearth time of -90 is expected to show "-1", and further down 150 shows "2". A negative
    // value also lights the hearth LED.
    simulator.setSigned(321, -90);
    simulator.setRegister(320, 0x0100);
    simulator.setRegister(310, 0x0002);
    simulator.setRegister(311, 0x8001);
    simulator.setRegister(296, 0x1400);
    simulator.setSigned(312, 26);
    simulator.setRegister(313, 0);
    simulator.setRegister(314, 0);
    simulator.setRegister(315, 0x0001);   // the season is the high byte
    simulator.setRegister(1, 1);
    tick();
    EXPECT_EQ(f.DebugDecimal(1).Caption(), "-1");
    EXPECT_EQ(f.DebugHex(1).Caption(), "0xFFFFFFFF");
    EXPECT_EQ(f.DebugDecimal(2).Caption(), "255");
    EXPECT_EQ(f.DebugHex(2).Caption(), "0x00FF");
    EXPECT_EQ(f.SupplyVariables()[0], -1.0f);
    EXPECT_EQ(f.HearthValVrLabel.Caption(), "-1");
    EXPECT_TRUE(f.HearthVrUserLed.Active());
    EXPECT_FALSE(f.AI9dxfCheckBox.Checked());
    EXPECT_TRUE(f.AI10dxfCheckBox.Checked());
    EXPECT_TRUE(f.DI1dxfCheckBox.Checked());
    EXPECT_FALSE(f.DI2dxfCheckBox.Checked());
    EXPECT_TRUE(f.AI8dxfCheckBox.Checked());
    EXPECT_FALSE(f.AI1dxfCheckBox.Checked());
    EXPECT_TRUE(f.DIN3WarningdxfCheckBox.Checked());
    EXPECT_TRUE(f.HCWarningdxfCheckBox.Checked());
    EXPECT_EQ(f.StopCodeAdvEdit.Text(), "26");
    // With stop code 26, StopCntrl2 is the only one of these six boxes that is checked. Changing
    // the code to 19 below moves the check to Stop3.
    for (platform::CheckBox* b : {&f.Stop3dxfCheckBox, &f.Stop4dxfCheckBox, &f.StopCntrl1dxfCheckBox,
                                  &f.StopCntrl2dxfCheckBox, &f.StopCntrl3dxfCheckBox, &f.StopCntrl4dxfCheckBox})
        EXPECT_EQ(b->Checked(), b == &f.StopCntrl2dxfCheckBox) << b->Caption();
    EXPECT_EQ(f.ModeValVrLabel.Caption(), "Manual");
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Start");
    EXPECT_EQ(f.SeasonValVrLabel.Caption(), "Summer");
    EXPECT_FALSE(f.RegulationModeVrLed.Active());

    simulator.setSigned(321, 150);
    simulator.setSigned(312, 19);
    tick();
    EXPECT_EQ(f.HearthValVrLabel.Caption(), "2");
    EXPECT_TRUE(f.Stop3dxfCheckBox.Checked());
    EXPECT_FALSE(f.StopCntrl2dxfCheckBox.Checked());
}

TEST_F(ZandrelSim, FirmwareVersionDecidesTheExtendedSetAndTheSeries)
{
    startBoard(Link::Tcp, "127.0.0.164");
    simulator.setRegister(901, 7);
    TestForm& f = startConnected();
    struct Case {
        std::uint16_t version;
        const char* text;
        bool extended, series;
    };
    // 2012 and 2112 enable the extended set, and 2011 does not. Only versions from 2011 up read
    // the series register 901, so 2010 leaves the panel at "Series: " and disables the series-only
    // controls.
    for (const Case& c : {Case{2012, "Version: 2.012", true, true}, Case{2011, "Version: 2.011", false, true},
                          Case{2010, "Version: 2.010", false, false}, Case{2112, "Version: 2.112", true, true}}) {
        // Clearing the log and then polling ten ticks catches exactly one version read, wherever
        // the countdown stood before.
        simulator.setRegister(59136, c.version);
        simulator.clearLog();
        for (int i = 0; i < 10; ++i)
            tick();
        EXPECT_EQ(simulator.log().readsOf(59136), 1u) << c.version;
        EXPECT_EQ(f.FirmwareVersion(), c.version);
        EXPECT_EQ(f.StatusBar.PanelText(3), c.text);
        EXPECT_EQ(f.ExtendedSupported(), c.extended) << c.version;
        EXPECT_EQ(simulator.log().readsOf(901), c.series ? 1u : 0u) << c.version;
        EXPECT_EQ(f.StatusBar.PanelText(1), c.series ? "Series: 7" : "Series: ") << c.version;
        EXPECT_EQ(f.Set1VrDemoButton.Enabled(), c.series) << c.version;
        EXPECT_EQ(f.WithoutExhaustdxfCheckBox.Enabled(), c.series) << c.version;
    }
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZandrelSim, AddressTypedBeforeConnectKeepsItsLowByte)
{
    startBoard(Link::Tcp, "127.0.0.165");
    TestForm& f = start();
    showAndWaitForSplash();
    // Typing happens before the connect. 300 is 0x12C, whose low byte 0x2C is 44, so the form
    // talks to unit 44.
    f.AddressAdvEdit.type("300");
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    EXPECT_EQ(f.SlaveAddress(), 44);
    loop.advance(1000);
    ASSERT_TRUE(simulator.waitForRequests(1, 3000, sim::RequestMatch{}.onUnit(44)));
    // The board answers only unit 1, so the first logged request is not for it. That still raises
    // no dialog within this window of time.
    EXPECT_FALSE(simulator.log()[0].forUs);
    EXPECT_TRUE(dialogs.empty());

    disconnect();
    f.AddressAdvEdit.selectAll();
    f.AddressAdvEdit.type("1");
    simulator.clearLog();
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    tick();
    // After reconnecting with address 1, every logged request of the tick goes to unit 1 and the
    // version reads normally again.
    EXPECT_EQ(simulator.log().count(sim::RequestMatch{}.onUnit(1)), simulator.log().size());
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 2.012");
}

TEST_F(ZandrelSim, TcpTimeoutOpensOneErrorWindowAndTheReconnectClosesIt)
{
    startBoard(Link::Tcp, "127.0.0.166");
    TestForm& f = startConnected();
    tick();
    // The timeout opens the error window first, and only then does the client drop the link.
    runIntoFinalTimeout();   // the window, then the client drops the link
    ASSERT_TRUE(pump([&] { return !f.Connected(); }));
    EXPECT_EQ(errorWindows(), 1);
    ASSERT_NE(zandrel::ErrorForm, nullptr);
    // The caption stays "Disconnect" while the link is down, because the form still means to
    // reconnect.
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    const std::size_t liveReads = simulator.log().readsOf(256);

    // With the faults gone, the first five seconds leave the poll idle. The next five bring the
    // reconnect, ten seconds after the drop.
    simulator.clearFaults();
    loop.advance(5000);
    loop.runPending();
    EXPECT_EQ(simulator.log().readsOf(256), liveReads);   // the poll rests
    loop.advance(5000);   // the reconnect
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    loop.runPending();
    EXPECT_EQ(errorWindows(), 0);
    EXPECT_EQ(zandrel::ErrorForm, nullptr);
    // The reconnect reads the visible page again, so pageReads goes from 1 to 2 and the error
    // window closes.
    EXPECT_EQ(f.pageReads, 2);   // the visible page is read again
    tick();
    EXPECT_GT(simulator.log().readsOf(256), liveReads);
    disconnect();
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZandrelSim, SerialPortThatCannotOpenSaysWhyThenAGoodDeviceConnects)
{
    startBoard(Link::Serial, {});
    const std::string board = simulator.slavePath();
    const std::string missing = (dir / "no-such-device").string();
    // The COM1 environment variable names the device behind the port. Pointing it at a path that
    // does not exist makes the open fail with the warning text checked below.
    setenv("COM1", missing.c_str(), 1);
    TestForm& f = start();
    showAndWaitForSplash();
    f.ConnectVrButton.click();
    loop.runPending();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Cannot open COM1 (" + missing +
                                       "): No such device. Is the adapter plugged in? \"ls /dev/serial/by-id/\" "
                                       "lists the adapters present.");
    EXPECT_EQ(dialogs.last().caption, "Warning");
    EXPECT_FALSE(f.Connected());
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    // After the failed open no poll runs, so two seconds pass with the simulator seeing no
    // request.
    loop.advance(2000);   // nothing is polled
    EXPECT_EQ(simulator.requestCount(), 0u);

    // Pointing COM1 at the simulator's pseudo-terminal lets the same button connect without
    // restarting the form.
    setenv("COM1", board.c_str(), 1);
    dialogs.clear();
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    tick();
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 2.012");
    EXPECT_TRUE(dialogs.empty());
}
