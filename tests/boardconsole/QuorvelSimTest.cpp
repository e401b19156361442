// The Quorvel main window against the J7 board simulator (libmodbus underneath),
// over Modbus TCP on 127.0.0.50-60:502 and over a pseudo-terminal, driven like an
// operator. Time-outs and reconnects run in virtual time; replies arrive in real time.

#include "QuorvelSimSupport.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

using namespace quorveltest;


TEST_F(QuorvelSim, TcpConnectPollAndDisconnect)
{
    startTcp("127.0.0.50");
    TestForm& f = startConnected();
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_TRUE(f.ConnectionVrUserLed.Active());
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &f.SerialdxfCheckBox, &f.EthernetdxfCheckBox, &f.IPumIPEdit, &f.COMPortColumnComboBox, &f.PeriodAdvEdit,
             &f.AddressAdvEdit})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(f.pageReads, 1);
    EXPECT_EQ(f.VersionCountdown(), 1);
    EXPECT_TRUE(f.CommOk());

    tick();
    // First tick: the live block, the stop levels, then version and serial number.
    const sim::RequestLog log = simulator.log();
    ASSERT_EQ(log.size(), 3u) << log.describe();
    EXPECT_EQ(log[0].address, 0);
    EXPECT_EQ(log[0].count, 28);
    EXPECT_EQ(log[1].address, 45);
    EXPECT_EQ(log[1].count, 2);
    EXPECT_EQ(log[2].address, 248);
    EXPECT_EQ(log[2].count, 2);
    for (const sim::LoggedRequest& r : log.entries())
        EXPECT_EQ(r.unit, 1);

    // What the simulated board shows by default.
    EXPECT_EQ(f.IN1AdvEdit.Text(), "21.55");
    EXPECT_EQ(f.IN1AdvEdit.FontColor(), platform::clGreen);
    EXPECT_EQ(f.IN3AdvEdit.Text(), "-5.2");
    EXPECT_EQ(f.IN5AdvEdit.Text(), "5.12");
    EXPECT_EQ(f.OUT1AdvEdit.Text(), "4.5");
    EXPECT_EQ(f.OUT5AdvEdit.Text(), "50");
    EXPECT_TRUE(f.OUT1VrUserLed.Active());
    EXPECT_TRUE(f.OUT2VrUserLed.Active());
    EXPECT_FALSE(f.OUT3VrUserLed.Active());
    EXPECT_EQ(f.FanSpeedVrLabel.Caption(), "2");
    EXPECT_TRUE(f.ModeAutdxfCheckBox.Checked());
    EXPECT_TRUE(f.StartStopVrUserLed.Active());
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Stop");
    EXPECT_EQ(f.StatusBar.PanelText(0), "Control Status: 3");
    EXPECT_EQ(f.StatusBar.PanelText(1), "Debug var: 0 0x0000");
    EXPECT_EQ(f.StatusBar.PanelText(2), "Serial No.: 10452");
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 3.12");
    EXPECT_EQ(f.FirmwareVersion(), 312);
    EXPECT_FLOAT_EQ(f.ChartRib()[0], 2.0f);
    EXPECT_FLOAT_EQ(f.ChartRib()[1], 8.0f);
    EXPECT_FLOAT_EQ(f.ChartTupd(), 20.1f);

    // The board clock as the board reports it.
    const auto clock = simulator.getRegisters(0, 4);
    EXPECT_EQ(f.DayStaticText.Caption(), quorvel::WeekdayNames[clock[3] & 0xFF]);
    EXPECT_EQ(f.YearDateStaticText.Caption().substr(0, 5), std::to_string(clock[0]) + "-");

    // The version is read again on the eleventh tick, not before.
    for (int i = 2; i <= 10; ++i)
        tick();
    EXPECT_EQ(simulator.log().readsOf(248), 1u);
    EXPECT_EQ(simulator.log().readsOf(0), 10u);
    tick();
    EXPECT_EQ(simulator.log().readsOf(248), 2u);

    f.ConnectVrButton.click();
    EXPECT_TRUE(pump([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
    EXPECT_FALSE(f.Connected());
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    EXPECT_TRUE(f.EthernetdxfCheckBox.Enabled());
    EXPECT_TRUE(f.IPumIPEdit.Enabled());
    EXPECT_FALSE(f.COMPortColumnComboBox.Enabled());   // "Ethernet" is the checked box
    EXPECT_TRUE(f.PeriodAdvEdit.Enabled());
    const std::size_t before = simulator.requestCount();
    loop.advance(3000);
    loop.runPending();
    EXPECT_EQ(simulator.requestCount(), before);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelSim, LiveBlockEdgeValuesReachTheWindow)
{
    // A bare register bank, so the clock registers hold what the test puts there.
    simulator.addRange(0, 300);
    simulator.setUnits({1});
    simulator.setRegisters(0, {2025, 12 * 256 + 31, 23 * 256 + 7, 5 * 256 + 9});
    simulator.setSigned(4, -4001);
    simulator.setSigned(5, 7500);
    simulator.setSigned(8, 1021);
    simulator.setSigned(9, 1020);
    simulator.setSigned(10, 512);
    simulator.setSigned(17, 0x80);
    simulator.setSigned(20, 0);
    simulator.setSigned(23, 22);
    simulator.setSigned(24, static_cast<std::int16_t>(0x8001));
    simulator.setSigned(26, 1);
    simulator.setSigned(27, -1);
    simulator.setSigned(45, 455);
    simulator.setSigned(46, -100);
    simulator.setRegister(248, 999);
    simulator.setRegister(249, 65535);
    startTcp("127.0.0.51", false);
    TestForm& f = startConnected();
    tick();

    EXPECT_EQ(f.YearDateStaticText.Caption(), "2025-12-31");
    EXPECT_EQ(f.TimeStaticText.Caption(), "23:07:05");
    EXPECT_EQ(f.DayStaticText.Caption(), "Sunday");   // weekday 9
    EXPECT_EQ(f.IN1AdvEdit.Text(), "0.0");
    EXPECT_EQ(f.IN1AdvEdit.FontColor(), platform::clRed);
    EXPECT_EQ(f.ChartTin()[0], quorvel::NoChartValue);
    EXPECT_EQ(f.IN2AdvEdit.Text(), "75");
    EXPECT_EQ(f.IN2AdvEdit.FontColor(), platform::clGreen);
    EXPECT_EQ(f.IN5AdvEdit.Text(), "0.0");
    EXPECT_EQ(f.IN5AdvEdit.FontColor(), platform::clRed);
    EXPECT_EQ(f.ChartAin()[0], quorvel::NoChartValue);
    EXPECT_EQ(f.IN6AdvEdit.Text(), "10.2");
    EXPECT_EQ(f.OUT1AdvEdit.Text(), "5.12");
    EXPECT_TRUE(f.IN8VrUserLed.Active());
    EXPECT_FALSE(f.IN1VrUserLed.Active());
    EXPECT_TRUE(f.ModeMandxfCheckBox.Checked());
    EXPECT_FALSE(f.ModeAutdxfCheckBox.Checked());
    EXPECT_EQ(f.StopCodeAdvEdit.Text(), "22");
    for (platform::CheckBox* b : {&f.Stop1dxfCheckBox, &f.Stop2dxfCheckBox, &f.Stop3dxfCheckBox, &f.Stop4dxfCheckBox,
                                  &f.Stop5dxfCheckBox})
        EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(f.DI1dxfCheckBox.Checked());
    EXPECT_TRUE(f.AI8dxfCheckBox.Checked());
    EXPECT_FALSE(f.DI2dxfCheckBox.Checked());
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Stop");
    EXPECT_EQ(f.StatusBar.PanelText(1), "Debug var: -1 0xFFFFFFFF");
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 9.99");
    EXPECT_EQ(f.StatusBar.PanelText(2), "Serial No.: 65535");
    EXPECT_FLOAT_EQ(f.ChartRib()[0], 4.55f);
    EXPECT_FLOAT_EQ(f.ChartRib()[1], -1.0f);

    simulator.setRegister(248, 1000);
    simulator.setSigned(23, 19);
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 1.000");
    EXPECT_EQ(f.FirmwareVersion(), 1000);
    EXPECT_TRUE(f.Stop3dxfCheckBox.Checked());
    EXPECT_FALSE(f.Stop4dxfCheckBox.Checked());
}

TEST_F(QuorvelSim, ClockSetWritesThePcClock)
{
    startTcp("127.0.0.52");
    TestForm& f = startConnected();
    const std::time_t t0 = std::time(nullptr);
    f.TimeVrButton.click();
    ASSERT_TRUE(pump([&] { return simulator.log().writes().size() == 1 && f.ModbusClient()->StackCount() == 0; }));
    const std::time_t t1 = std::time(nullptr);
    const sim::LoggedRequest w = simulator.log().writes()[0];
    EXPECT_EQ(w.function, 16);
    EXPECT_EQ(w.address, 0);
    ASSERT_EQ(w.values.size(), 4u);
    bool matched = false;
    for (std::time_t t = t0; t <= t1 && !matched; ++t) {
        std::tm lt{};
        localtime_r(&t, &lt);
        matched = w.values == std::vector<std::uint16_t>{static_cast<std::uint16_t>(lt.tm_year + 1900),
                                                        static_cast<std::uint16_t>((lt.tm_mon + 1) * 256 + lt.tm_mday),
                                                        static_cast<std::uint16_t>(lt.tm_hour * 256 + lt.tm_min),
                                                        static_cast<std::uint16_t>(lt.tm_sec * 256 + lt.tm_wday)};
    }
    EXPECT_TRUE(matched) << w.describe();
    EXPECT_FALSE(w.exception) << w.describe();
    // No reply is decoded: the window's date stays as it was.
    EXPECT_EQ(f.YearDateStaticText.Caption(), "2004-01-01");
}

TEST_F(QuorvelSim, ConnectGoesToTheAddressTheIpFieldsShow)
{
    // "060" in the last field is 60, not the octal 48 that a resolver would make of it.
    startTcp("127.0.0.60");
    TestForm& f = start();
    showAndWaitForSplash();
    f.IPumIPEdit.type("127.0.0.060");
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }, 3000)) << f.TCPModbusClient.ServerAddress();
    tick();
    EXPECT_EQ(simulator.log().readsOf(0), 1u);
    f.ConnectVrButton.click();
    EXPECT_TRUE(pump([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
}

TEST_F(QuorvelSim, IniAddressKeepsItsLowByteUntilTheEditIsLeft)
{
    extraIni = "Address=300\n";
    startTcp("127.0.0.53");
    TestForm& f = startConnected();
    loop.advance(1000);
    ASSERT_TRUE(simulator.waitForRequests(1, 3000, sim::RequestMatch{}.onUnit(44)));
    EXPECT_FALSE(simulator.log()[0].forUs);

    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.AddressAdvEdit.Enabled(); }));
    f.AddressAdvEdit.focus();
    f.AddressAdvEdit.leave();
    EXPECT_TRUE(dialogs.shown("Input range error!"));
    EXPECT_EQ(f.SlaveAddress(), 44);
    f.AddressAdvEdit.type("1");
    f.AddressAdvEdit.leave();
    EXPECT_EQ(f.SlaveAddress(), 1);

    simulator.clearLog();
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    tick();
    EXPECT_EQ(simulator.log().count(sim::RequestMatch{}.onUnit(1)), simulator.log().size());
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 3.12");
}

TEST_F(QuorvelSim, TcpTimeoutOpensOneErrorWindowAndTheReconnectClosesIt)
{
    startTcp("127.0.0.54");
    TestForm& f = startConnected();
    tick();
    ASSERT_EQ(errorWindows(), 0);

    runIntoFinalTimeout();   // the window, then the client drops the link
    ASSERT_TRUE(pump([&] { return !f.Connected(); }));
    EXPECT_EQ(errorWindows(), 1);
    ASSERT_NE(quorvel::ErrorForm, nullptr);
    EXPECT_FALSE(f.CommOk());
    // Reconnecting: the caption stays, the controls stay locked, the poll rests.
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    EXPECT_FALSE(f.PeriodAdvEdit.Enabled());
    const std::size_t liveReads = simulator.log().readsOf(0);
    const int pageReads = f.pageReads;

    simulator.clearFaults();
    loop.advance(5000);
    loop.runPending();
    EXPECT_EQ(simulator.log().readsOf(0), liveReads);
    EXPECT_EQ(errorWindows(), 1);

    loop.advance(5000);   // the reconnect attempt
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    loop.runPending();
    EXPECT_EQ(errorWindows(), 0);
    EXPECT_EQ(quorvel::ErrorForm, nullptr);
    EXPECT_TRUE(f.CommOk());
    EXPECT_EQ(f.pageReads, pageReads + 1);   // the visible tab is read again
    EXPECT_TRUE(f.ConnectionVrUserLed.Active());
    // The held request goes out again and the poll resumes.
    tick();
    EXPECT_GT(simulator.log().readsOf(0), liveReads);
    EXPECT_EQ(errorWindows(), 0);

    f.ConnectVrButton.click();
    EXPECT_TRUE(pump([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelSim, OperatorClosedErrorWindowIsReplacedByAFreshOne)
{
    startTcp("127.0.0.55");
    TestForm& f = startConnected();
    f.TCPModbusClient.SetReconnect(false);
    simulator.addFault(sim::Fault::noReply().always());
    loop.advance(1000);
    ASSERT_TRUE(simulator.waitForRequests(1, 3000));
    loop.advance(6000);
    ASSERT_TRUE(pump([&] { return errorWindows() == 1; }));
    quorvel::ErrorForm->closeBox();
    loop.runPending();
    EXPECT_EQ(errorWindows(), 0);
    EXPECT_TRUE(f.CommOk());

    // The link still fails: the next final time-out opens a new window, only one.
    ASSERT_TRUE(pump([&] { return simulator.requestCount() >= 3; }));
    loop.advance(6000);
    ASSERT_TRUE(pump([&] { return errorWindows() == 1; }));
    loop.advance(6000);
    loop.runPending();
    EXPECT_EQ(errorWindows(), 1);

    // The board answers again: the first good reply closes it.
    simulator.clearFaults();
    ASSERT_TRUE(pump([&] {
        loop.advance(500);
        return errorWindows() == 0;
    }, 10000));
    EXPECT_TRUE(f.CommOk());
}

TEST_F(QuorvelSim, SerialConnectPollAndErrorWindowSurvivesASerialReconnect)
{
    startPty();
    TestForm& f = start();
    f.readOnPageChange = true;   // the visible tab reads at once when the link comes up
    showAndWaitForSplash();
    simulator.addFault(sim::Fault::noReply().always());
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_EQ(f.ModbusClient(), &f.SerialModbusClient);
    EXPECT_EQ(f.pageReads, 1);

    // The reads made from inside the connect event time out like any other: the
    // time-out callback was in place before the port opened.
    ASSERT_TRUE(simulator.waitForRequests(1, 3000));
    loop.advance(3000);
    ASSERT_TRUE(pump([&] { return simulator.requestCount() >= 2; }));
    loop.advance(3000);
    loop.runPending();
    EXPECT_EQ(errorWindows(), 1);
    // The stop levels' read went out after that time-out; the board must have heard it
    // while it still does not answer. Heard only after the faults are cleared, its
    // reply would wait in the line for the next connection and spoil its first reply.
    ASSERT_TRUE(simulator.waitForRequests(3, 3000)) << simulator.log().describe();

    // The operator reconnects: the window stays open, and a good reply leaves it so.
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    EXPECT_FALSE(f.IPumIPEdit.Enabled());
    simulator.clearFaults();
    f.readOnPageChange = false;
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    loop.runPending();
    EXPECT_EQ(errorWindows(), 1);
    EXPECT_TRUE(f.CommOk());
    tick();
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 3.12");
    EXPECT_EQ(f.IN1AdvEdit.Text(), "21.55");
    loop.runPending();
    EXPECT_EQ(errorWindows(), 1);
    quorvel::ErrorForm->closeBox();
    loop.runPending();
    EXPECT_EQ(errorWindows(), 0);

    f.ConnectVrButton.click();
    EXPECT_TRUE(pump([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelSim, SerialPortThatCannotOpenSaysWhyAndLeavesTheWindowIdle)
{
    startPty();
    const std::string board = simulator.slavePath();
    const std::string notATerminal = (dir / "plain-file").string();
    std::ofstream(notATerminal) << "x";
    // Another program holds the board's port (it opens exclusively).
    const int holder = ::open(board.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    writeIni("[Connection]\nMode=1\nCOM Port=1\n");
    TestForm& f = start();
    showAndWaitForSplash();
    const std::string setCom2 = " Set COM2 to the adapter's device, e.g. COM2=/dev/ttyUSB0.";
    const struct {
        std::string Device;
        std::string Message;
    } cases[] = {
        {(dir / "no-such-device").string(),
         "Cannot open COM2 (" + (dir / "no-such-device").string() + "): No such device. Is the adapter plugged in? \"ls /dev/serial/by-id/\" lists the adapters present."},
        {notATerminal, "Cannot open COM2 (" + notATerminal + "): Not a serial port." + setCom2},
        {board, "Cannot open COM2 (" + board + "): Device or resource busy."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        setenv("COM2", c.Device.c_str(), 1);
        dialogs.clear();
        f.ConnectVrButton.click();
        loop.runPending();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.last().text, c.Message);
        EXPECT_EQ(dialogs.last().caption, "Warning");
        EXPECT_EQ(dialogs.last().icon, platform::MsgIcon::Warning);
        EXPECT_FALSE(f.Connected());
        EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
        EXPECT_FALSE(f.ConnectionVrUserLed.Active());
        EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
        loop.advance(2000);   // nothing is polled
        EXPECT_FALSE(f.Connected());
    }
    EXPECT_EQ(simulator.requestCount(), 0u);   // nothing was sent

    // The port is free again: the next Connect works.
    ::close(holder);
    dialogs.clear();
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    tick();
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version: 3.12");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelSim, TcpServerThatDoesNotAnswerLeavesTheWindowIdle)
{
    // Nothing listens on this address.
    writeIni("[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=57\n");
    TestForm& f = start();
    showAndWaitForSplash();
    f.ConnectVrButton.click();
    pump([] { return false; }, 300);
    loop.advance(2000);
    pump([] { return false; }, 100);
    EXPECT_FALSE(f.Connected());
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    EXPECT_TRUE(f.IPumIPEdit.Enabled());
    EXPECT_EQ(errorWindows(), 0);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelSim, DisconnectWhileReconnectingEndsTheReconnect)
{
    startTcp("127.0.0.58");
    TestForm& f = startConnected();
    simulator.addFault(sim::Fault::noReply().always());
    loop.advance(1000);
    ASSERT_TRUE(simulator.waitForRequests(1, 3000));
    loop.advance(3000);
    ASSERT_TRUE(pump([&] { return simulator.requestCount() >= 2; }));
    loop.advance(3000);
    ASSERT_TRUE(pump([&] { return !f.Connected(); }));
    ASSERT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    ASSERT_TRUE(f.TCPModbusClient.ReconnectPending());

    f.ConnectVrButton.click();
    loop.runPending();
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_TRUE(f.PeriodAdvEdit.Enabled());
    EXPECT_TRUE(f.EthernetdxfCheckBox.Enabled());
    // No more attempts: the board sees no new connection.
    simulator.clearFaults();
    ASSERT_TRUE(pump([&] { return simulator.connectionCount() == 0; }));
    loop.advance(25000);
    pump([] { return false; }, 200);
    EXPECT_EQ(simulator.connectionCount(), 0u);
    EXPECT_FALSE(f.Connected());
    // The error window of the failure stays until the operator closes it.
    EXPECT_EQ(errorWindows(), 1);
}
