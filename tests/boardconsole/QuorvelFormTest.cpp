// The Quorvel main window without a board: start-up from the ini file, the ini
// written at close, board type keys, the address and period edits, the splash, and
// the communication-error window latch.

#include "QuorvelTestSupport.h"

using namespace quorveltest;
using platform::ScriptedDialogs;

namespace {

class QuorvelForm : public QuorvelFixture {};

// Returns the caption from " [" to its end, or "" when there is none; "Ventilation v3.05 [With
// Temperature Correction]" gives " [With Temperature Correction]", so a test can check the board
// type part alone.
std::string titleSuffix(const std::string& caption)
{
    const auto p = caption.find(" [");
    return p == std::string::npos ? "" : caption.substr(p);
}

} // namespace

// No ini is written before start(), so every value seen here is the window's own default: TCP
// link, address 1, a 1 s period with the timer still off until the splash closes, and no log file
// on either client.
TEST_F(QuorvelForm, NoIniGivesTheDefaults)
{
    TestForm& f = start();
    EXPECT_EQ(f.Caption(), "Ventilation v3.05 [Without Temperature Correction]");
    EXPECT_TRUE(f.EthernetdxfCheckBox.Checked());
    EXPECT_FALSE(f.SerialdxfCheckBox.Checked());
    EXPECT_EQ(f.ModbusClient(), &f.TCPModbusClient);
    EXPECT_EQ(f.IPumIPEdit.Text(), "0.0.0.0");
    EXPECT_EQ(f.COMPortColumnComboBox.Text(), "COM1");
    EXPECT_EQ(f.PeriodAdvEdit.Text(), "1");
    EXPECT_EQ(f.AddressAdvEdit.Text(), "1");
    EXPECT_EQ(f.BoardType(), 0);
    EXPECT_EQ(f.SlaveAddress(), 1);
    EXPECT_EQ(f.SetupAddress(), 254);
    EXPECT_EQ(f.RequestTimeout(), 3000u);
    EXPECT_FALSE(f.TCPModbusClient.LogFileEnabled());
    EXPECT_FALSE(f.SerialModbusClient.LogFileEnabled());
    EXPECT_EQ(f.ReadTimer.Interval(), 1000u);
    EXPECT_FALSE(f.ReadTimer.Enabled());
    EXPECT_FALSE(f.Connected());
    EXPECT_FALSE(f.CommOk());
    EXPECT_EQ(f.IniDirectory(), dir.string());
    EXPECT_EQ(f.DefinitionPath(), dir.string() + "/deffiles/j7_0parameters.def");
    EXPECT_FALSE(f.TCordxfGroupBox.Visible());
    // Both link controls stay enabled until a box is clicked.
    EXPECT_TRUE(f.IPumIPEdit.Enabled());
    EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_EQ(f.MainPageControl.PageCount(), 10);
    EXPECT_EQ(f.MainPageControl.Pages(0).displayCaption(), "Inputs & Outputs");
    EXPECT_EQ(f.StatusBar.PanelText(0), "Control Status:");
    EXPECT_EQ(f.StatusBar.PanelText(3), "Version:");
    EXPECT_EQ(f.ChartTin()[0], quorvel::NoChartValue);
    EXPECT_EQ(f.ChartAin()[1], quorvel::NoChartValue);
}

// Values taken from the ini skip the checks the edits make: ReadPeriod=600 is above the 500 the
// period edit accepts, and Address=300 does not fit the 1 to 255 range.
TEST_F(QuorvelForm, IniValuesAreUsedAtStartWithoutRangeChecks)
{
    // Mode=1 picks the serial client. COM Port=2 is an index, so it shows "COM3". BoardTypeIndex=1
    // gives the temperature-correction title and the j7_1 definition file.
    writeIni("[Connection]\nMode=1\nIP1=192\nIP2=168\nIP3=0\nIP4=7\nCOM Port=2\nLog File Enabled=1\n"
             "Log File Exist Time=3\nLog File Level=1\nReadPeriod=600\nAddress=300\n"
             "[BoardType]\nBoardTypeIndex=1\n");
    TestForm& f = start();
    EXPECT_TRUE(f.SerialdxfCheckBox.Checked());
    EXPECT_EQ(f.ModbusClient(), &f.SerialModbusClient);
    EXPECT_EQ(f.IPumIPEdit.Text(), "192.168.0.7");
    EXPECT_EQ(f.COMPortColumnComboBox.Text(), "COM3");
    // The log keys reach the chosen client only.
    EXPECT_TRUE(f.SerialModbusClient.LogFileEnabled());
    EXPECT_EQ(f.SerialModbusClient.LogFileExistTime(), 3);
    EXPECT_EQ(f.SerialModbusClient.LogFileLevel(), 1);
    EXPECT_FALSE(f.TCPModbusClient.LogFileEnabled());
    // The TCP client was not given the ini's log keys, so it keeps level 2, not the 1 the ini
    // holds.
    EXPECT_EQ(f.TCPModbusClient.LogFileLevel(), 2);
    // The period is kept in seconds and the timer runs in milliseconds: 600 s gives 600 * 1000 =
    // 600000.
    EXPECT_EQ(f.ReadTimer.Interval(), 600000u);
    EXPECT_EQ(f.PeriodAdvEdit.Text(), "600");
    EXPECT_EQ(f.SlaveAddress(), 44);   // low 8 bits of 300
    EXPECT_EQ(titleSuffix(f.Caption()), " [With Temperature Correction]");
    EXPECT_TRUE(f.TCordxfGroupBox.Visible());
    EXPECT_EQ(f.DefinitionPath(), dir.string() + "/deffiles/j7_1parameters.def");
}

// Index 5 has no title suffix and no definition file. The memo says so at start, and Verify
// reports that no parameter set is available instead of reading one.
TEST_F(QuorvelForm, UnknownBoardTypeLeavesTitleWithoutSuffixAndNoDefinitionFile)
{
    writeIni("[BoardType]\nBoardTypeIndex=5\n");
    TestForm& f = start();
    EXPECT_EQ(f.Caption(), "Ventilation v3.05");
    EXPECT_EQ(f.DefinitionPath(), "");
    EXPECT_EQ(f.ParametersMemo.Lines(), std::vector<std::string>{"No definition file for this board type"});
    f.VerifyButton.click();
    EXPECT_EQ(f.ParametersMemo.Lines().back(), "Parameter set unavailable: no file for this board type");
}

TEST_F(QuorvelForm, CloseWritesTheIniInKeyOrderAndItReadsBack)
{
    writeIni("[Connection]\nLog File Enabled=1\nLog File Level=2\n");
    TestForm& f = start();
    // These steps set Mode=1, COM Port=1, ReadPeriod=5 and Address=17. F2 sets board type 1 with
    // no dialog while offline, and the close then writes all of them.
    f.SerialdxfCheckBox.click();
    f.COMPortColumnComboBox.selectItem(1);
    f.PeriodAdvEdit.type("5");
    f.AddressAdvEdit.type("17");
    f.AddressAdvEdit.leave();
    f.pressKey(platform::keys::F2);
    EXPECT_TRUE(dialogs.empty());
    f.closeBox();

    const std::string text = readIni();
    std::size_t pos = text.find("[Connection]");
    ASSERT_NE(pos, std::string::npos) << text;
    // Each key's position becomes the new pos, so every key after Mode=1 has to follow the one
    // before it. Mode=1 is only checked for being present.
    for (const char* key : {"Mode=1", "IP1=0", "IP2=0", "IP3=0", "IP4=0", "COM Port=1", "ReadPeriod=5", "Address=17",
                            "[BoardType]", "BoardTypeIndex=1"}) {
        const std::size_t found = text.find(key);
        ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
        if (std::string(key) != "Mode=1") {
            EXPECT_GT(found, pos) << key << " out of order in\n" << text;
        }
        pos = found;
    }
    // The log keys are only read, never written, and hand-written ones stay.
    EXPECT_NE(text.find("Log File Enabled=1"), std::string::npos);

    // Destroying the application lets start() build a new window, which reads back the ini just
    // written.
    app.reset();
    TestForm& again = start();
    EXPECT_TRUE(again.SerialdxfCheckBox.Checked());
    EXPECT_EQ(again.COMPortColumnComboBox.ItemIndex(), 1);
    EXPECT_EQ(again.PeriodAdvEdit.Text(), "5");
    EXPECT_EQ(again.SlaveAddress(), 17);
    EXPECT_EQ(again.BoardType(), 1);
}

// An empty edit does not stop the close. The value loaded at start is written again (7 and 9),
// while the octets set directly are written as shown.
TEST_F(QuorvelForm, CloseWithEmptyPeriodOrAddressStillClosesAndKeepsTheOldValue)
{
    writeIni("[Connection]\nReadPeriod=7\nAddress=9\n");
    TestForm& f = start();
    f.PeriodAdvEdit.setText("");
    f.AddressAdvEdit.setText("");
    f.IPumIPEdit.setOctets(10, 1, 2, 3);
    f.closeBox();
    EXPECT_TRUE(app->Terminated());
    const std::string text = readIni();
    EXPECT_NE(text.find("ReadPeriod=7"), std::string::npos) << text;
    EXPECT_NE(text.find("Address=9"), std::string::npos) << text;
    EXPECT_NE(text.find("IP1=10"), std::string::npos) << text;
    // There was no [BoardType] section in the ini, yet the close writes the current index, 0.
    EXPECT_NE(text.find("BoardTypeIndex=0"), std::string::npos) << text;
    EXPECT_TRUE(dialogs.empty());
}

// The settings cannot be written (the test runs as root, so the folder is taken away
// or the file's name is taken by a folder rather than made read-only): the operator is
// warned once, and the program still ends.
TEST_F(QuorvelForm, CloseWarnsWhenTheIniCannotBeWrittenAndStillEnds)
{
    // Two ways the save can fail: the ini folder is deleted after start, or a folder named
    // Quorvel.ini is in the file's place. Either way exactly one warning is shown.
    for (const bool folderGone : {true, false}) {
        SCOPED_TRACE(folderGone ? "ini folder gone" : "Quorvel.ini is a folder");
        const std::filesystem::path iniDir = dir / (folderGone ? "gone" : "taken");
        std::filesystem::create_directories(iniDir);
        // The window starts with iniDir as its current directory, so iniDir is where it saves. The
        // directory is moved back to dir before the folder is deleted.
        std::filesystem::current_path(iniDir);
        if (!folderGone)
            std::filesystem::create_directories(iniDir / "Quorvel.ini" / "inside");
        dialogs.clear();
        TestForm& f = start();
        std::filesystem::current_path(dir);
        if (folderGone)
            std::filesystem::remove_all(iniDir);
        f.closeBox();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const auto box = dialogs.messages().front();
        // rfind with position 0 only matches at the start, so this checks that the text begins
        // with the prefix.
        EXPECT_EQ(box.text.rfind("The settings could not be saved: ", 0), 0u) << box.text;
        EXPECT_NE(box.text.find("Quorvel.ini"), std::string::npos) << box.text;
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
        EXPECT_TRUE(app->Terminated());
        // Resetting the application before the next pass lets start() create a fresh window.
        app.reset();
    }
}

// Offline, F2 sets board type 1 and Shift+F1 together with F3 bring it back to 0. Each change
// updates the title, the correction group and the definition file, and nothing is sent to the
// client.
TEST_F(QuorvelForm, BoardTypeKeysOffline)
{
    TestForm& f = start();
    f.pressKey(platform::keys::F2);
    EXPECT_EQ(f.BoardType(), 1);
    EXPECT_EQ(f.Caption(), "Ventilation v3.05 [With Temperature Correction]");
    EXPECT_TRUE(f.TCordxfGroupBox.Visible());
    EXPECT_TRUE(f.TCorStartAdvMaskEdit.Visible());
    EXPECT_EQ(f.DefinitionPath(), dir.string() + "/deffiles/j7_1parameters.def");
    EXPECT_EQ(f.pageReads, 1);
    // Nothing goes out while disconnected.
    EXPECT_EQ(f.TCPModbusClient.GetRequests(), 0u);
    EXPECT_EQ(f.TCPModbusClient.StackCount(), 0);

    f.pressKey(platform::keys::F1, platform::ssShift);
    EXPECT_EQ(f.Caption(), "Ventilation v3.05 [Without Temperature Correction]");
    EXPECT_FALSE(f.TCordxfGroupBox.Visible());
    f.pressKey(platform::keys::F3);
    EXPECT_EQ(f.pageReads, 2);
    EXPECT_EQ(f.BoardType(), 0);

    // The window sees the key before the field that has the focus.
    f.AddressAdvEdit.focus();
    // The key goes to the focused address edit, yet the board type changes and the edit still
    // reads "1", so the window takes F2 and the edit never gets it.
    f.AddressAdvEdit.pressKey(platform::keys::F2);
    EXPECT_EQ(f.BoardType(), 1);
    EXPECT_EQ(f.AddressAdvEdit.Text(), "1");
}

// The address range is 1 to 255. For 0, 256 and 999, one warning appears, the focus stays in the
// edit and the slave address stays 1. Both leaving the edit and pressing Enter apply the value.
TEST_F(QuorvelForm, AddressEditRefusesOutOfRange)
{
    TestForm& f = start();
    for (const char* bad : {"0", "256", "999"}) {
        dialogs.clear();
        f.AddressAdvEdit.type(bad);
        f.AddressAdvEdit.leave();
        ASSERT_EQ(dialogs.messages().size(), 1u) << bad;
        EXPECT_EQ(dialogs.last().text, "Input range error!");
        EXPECT_EQ(dialogs.last().caption, "Warning");
        EXPECT_EQ(dialogs.last().icon, platform::MsgIcon::Warning);
        EXPECT_EQ(f.ActiveControl(), &f.AddressAdvEdit) << bad;
        EXPECT_EQ(f.SlaveAddress(), 1) << bad;
    }
    dialogs.clear();
    f.AddressAdvEdit.type("255");
    f.AddressAdvEdit.pressKey(platform::keys::Enter);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(f.SlaveAddress(), 255);

    // An empty edit fails the conversion with the platform's message; nothing changes.
    f.AddressAdvEdit.setText("");
    f.AddressAdvEdit.pressKey(platform::keys::Enter);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // This box is raised by the failed conversion, not by the range check, so its kind is
    // Exception and not a warning message.
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::Exception);
    EXPECT_EQ(f.SlaveAddress(), 255);
}

TEST_F(QuorvelForm, ServerAddressIsTheOneTheFourFieldsShow)
{
    // The client gets the address as the edit's fields read, never the raw text: a
    // resolver takes "010" as octal and "10.5" as 10.0.0.5.
    struct Case {
        const char* typed;
        const char* address;
    };
    TestForm& f = start();
    // Each typed text is read field by field. "10.5" fills the first two fields and leaves the
    // rest 0, a trailing dot leaves the last field 0, and leading zeros are dropped.
    for (const Case& c : {Case{"192.168.010.5", "192.168.10.5"}, Case{"10.5", "10.5.0.0"},
                          Case{"192.168.1.", "192.168.1.0"}, Case{"127.0.0.060", "127.0.0.60"}}) {
        f.IPumIPEdit.type(c.typed);
        f.IPumIPEdit.leave();
        EXPECT_EQ(f.TCPModbusClient.ServerAddress(), c.address) << c.typed;
        // The address is cleared between the two paths, so the Enter check cannot pass on the
        // value that leaving the edit set.
        f.TCPModbusClient.SetServerAddress("");
        f.IPumIPEdit.type(c.typed);
        f.IPumIPEdit.pressKey(platform::keys::Enter);
        EXPECT_EQ(f.TCPModbusClient.ServerAddress(), c.address) << c.typed;
        f.AddressAdvEdit.focus();
    }
}

// The period is in seconds, from 0 to 500. 501 is refused with the focus kept in the edit, 500
// gives 500000 ms, and 0 is accepted with no dialog, which is why the message count stays at 1.
TEST_F(QuorvelForm, PeriodEditRefusesAbove500AndZeroStopsThePoll)
{
    TestForm& f = start();
    showAndWaitForSplash();
    EXPECT_EQ(f.ReadTimer.Interval(), 1000u);

    f.PeriodAdvEdit.type("501");
    f.PeriodAdvEdit.leave();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Input range error!");
    EXPECT_EQ(dialogs.last().caption, "Warning");
    EXPECT_EQ(f.ActiveControl(), &f.PeriodAdvEdit);
    EXPECT_EQ(f.ReadTimer.Interval(), 1000u);

    f.PeriodAdvEdit.type("500");
    f.PeriodAdvEdit.pressKey(platform::keys::Enter);
    EXPECT_EQ(f.ReadTimer.Interval(), 500000u);
    EXPECT_TRUE(f.ReadTimer.Enabled());

    // Period 0: no ticks at all; the version countdown stops moving.
    f.PeriodAdvEdit.type("0");
    f.PeriodAdvEdit.leave();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    const std::int16_t before = f.VersionCountdown();
    // With period 0 no tick comes in 20 s, so the countdown is unchanged.
    loop.advance(20000);
    EXPECT_EQ(f.VersionCountdown(), before);

    f.PeriodAdvEdit.type("2");
    f.PeriodAdvEdit.leave();
    // At a 2 s period, 6000 ms gives three ticks, and each tick lowers the countdown by one.
    loop.advance(6000);
    EXPECT_EQ(f.VersionCountdown(), static_cast<std::int16_t>(before - 3));
}

// The splash is created by start(), with its picture loaded and no picture error. Showing it
// closes it after exactly 2000 ms, clears the Info pointer, gives the focus to Connect and starts
// the poll timer.
TEST_F(QuorvelForm, SplashClosesItselfAfterTwoSecondsThenThePollRuns)
{
    TestForm& f = start();
    ASSERT_NE(quorvel::Info, nullptr);
    EXPECT_EQ(quorvel::Info->pictureError(), "");
    EXPECT_EQ(quorvel::Info->Image1.picture().width, 489);
    EXPECT_EQ(quorvel::Info->Image1.picture().height, 129);
    EXPECT_EQ(quorvel::Info->Caption(), "Info");
    EXPECT_EQ(quorvel::Info->ClientWidth(), 497);

    const platform::Millis start = loop.now();
    showAndWaitForSplash();
    EXPECT_EQ(loop.now() - start, 2000);
    EXPECT_EQ(quorvel::Info, nullptr);
    EXPECT_EQ(f.ActiveControl(), &f.ConnectVrButton);
    EXPECT_TRUE(f.ReadTimer.Enabled());
    // Before the first connect the version read falls due only after 65536 ticks.
    loop.advance(3000);
    // At the default 1 s period, 3000 ms gives three ticks from 0, which is -3.
    EXPECT_EQ(f.VersionCountdown(), -3);
}

// The window opens only while CommOk is set, and opening it clears the flag. Two time-outs in a
// row therefore open a single window.
TEST_F(QuorvelForm, ErrorWindowLatch)
{
    TestForm& f = start();
    showAndWaitForSplash();
    // Just after start the link does not count as good: a time-out opens nothing.
    f.OnRequestTimeout(&f.TCPModbusClient);
    EXPECT_EQ(errorWindows(), 0);

    f.TCPModbusClientConnect();
    EXPECT_TRUE(f.CommOk());
    f.OnRequestTimeout(&f.TCPModbusClient);
    f.OnRequestTimeout(&f.TCPModbusClient);
    EXPECT_EQ(errorWindows(), 1);
    ASSERT_NE(quorvel::ErrorForm, nullptr);
    EXPECT_EQ(quorvel::ErrorForm->Caption(), "Communication error");
    EXPECT_EQ(quorvel::ErrorForm->ErrorLabel.Caption(), "Communication error!");
    EXPECT_TRUE(quorvel::ErrorForm->StayOnTop());
    EXPECT_FALSE(f.CommOk());

    // The next good reply closes it.
    f.TCPModbusClientResponse(&f.TCPModbusClient, 1);
    // The close happens only when the loop runs its pending work, so runPending comes before the
    // checks.
    loop.runPending();
    EXPECT_EQ(errorWindows(), 0);
    EXPECT_EQ(quorvel::ErrorForm, nullptr);
    EXPECT_TRUE(f.CommOk());

    // Closed by the operator: the flag is set again, so the next failure opens a fresh one.
    f.OnRequestTimeout(&f.TCPModbusClient);
    ASSERT_NE(quorvel::ErrorForm, nullptr);
    quorvel::ErrorForm->closeBox();
    loop.runPending();
    EXPECT_EQ(quorvel::ErrorForm, nullptr);
    EXPECT_TRUE(f.CommOk());
    f.OnRequestTimeout(&f.TCPModbusClient);
    EXPECT_EQ(errorWindows(), 1);

    // A serial connect leaves an open window open; a TCP connect closes it.
    f.SerialModbusClientConnect();
    loop.runPending();
    EXPECT_EQ(errorWindows(), 1);
    EXPECT_TRUE(f.CommOk());
    f.TCPModbusClientConnect();
    loop.runPending();
    EXPECT_EQ(errorWindows(), 0);
    EXPECT_EQ(quorvel::ErrorForm, nullptr);
}

TEST_F(QuorvelForm, ErrorWindowOutlivingTheMainWindowIsHarmless)
{
    TestForm& f = start();
    f.TCPModbusClientConnect();
    f.OnRequestTimeout(&f.TCPModbusClient);
    ASSERT_NE(quorvel::ErrorForm, nullptr);
    boardconsole::TErrorForm* window = quorvel::ErrorForm;
    // The main window is destroyed first. Closing the error window afterwards must still clear the
    // global ErrorForm pointer.
    app->destroyForm(f);
    window->closeBox();
    loop.runPending();
    EXPECT_EQ(quorvel::ErrorForm, nullptr);
}

TEST_F(QuorvelForm, SettingEditsStartWithTheirDefaultTextsAndWriteNothing)
{
    TestForm& f = start();
    // "0.0" is built with the platform's decimal separator, so the check holds in any locale.
    const std::string zero = std::string("0") + platform::decimalSeparator() + "0";
    const struct {
        platform::Edit& edit;
        std::string text;
    } texts[] = {
        {f.SupplyAirAdvEdit, "0"},    {f.AntiFreezingAdvEdit, "0"}, {f.DeltaTAdvEdit, zero},
        {f.SensorNoAdvEdit, "1"},     {f.ReturnSNAdvEdit, "1"},     {f.AntiFreezingSNAdvEdit, "0"},
        {f.OutNoAdvEdit, "1"},        {f.SpeedAdvEdit, "1"},        {f.T1AdvEdit, "1"},
        {f.T3AdvEdit, "1"},           {f.T4AdvEdit, "5"},           {f.T9AdvEdit, "2"},
        {f.T12AdvEdit, "1"},          {f.MinSpeedAdvEdit, "2"},     {f.MidSpeedAdvEdit, "5"},
        {f.MaxSpeedAdvEdit, "8"},     {f.LoLimitAdvEdit, "500"},    {f.HiLimitAdvEdit, "1000"},
        {f.LoCodeAdvEdit, "409"},     {f.HiCodeAdvEdit, "3685"},    {f.LoVoltageAdvEdit, "1000"},
        {f.HiVoltageAdvEdit, "9000"}, {f.TCorStartAdvMaskEdit, "08:00"}, {f.TCorStopAdvMaskEdit, "18:00"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.edit.Text(), t.text) << t.edit.LabelCaption();
    EXPECT_EQ(f.LoCodeUpDown.Position(), 409);
    EXPECT_EQ(f.HiCodeUpDown.Position(), 3685);
    EXPECT_EQ(f.LoVoltageAdvEdit.LabelMargin(), 10);
    EXPECT_EQ(f.TCorStopAdvMaskEdit.LabelMargin(), 10);
    // What the window keeps for the correction times agrees with what their edits show,
    // so a parameter set collected before any read holds 8:00 and 18:00, not 0:00.
    EXPECT_EQ(f.CorrectionStart(), 480);
    EXPECT_EQ(f.CorrectionStop(), 1080);
    EXPECT_TRUE(dialogs.empty());
}

// While disconnected, each click only swaps the caption between Start and Stop. Nothing is queued
// on the client.
TEST_F(QuorvelForm, StartStopFollowsTheClickWhileDisconnected)
{
    TestForm& f = start();
    ASSERT_EQ(f.StartStopVrButton.Caption(), "Start");
    f.StartStopVrButton.click();
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Stop");
    f.StartStopVrButton.click();
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Start");
    EXPECT_EQ(f.TCPModbusClient.StackCount(), 0);
    EXPECT_TRUE(dialogs.empty());
}
