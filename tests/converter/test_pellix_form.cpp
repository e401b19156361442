// The converter manager's main window against a simulated converter over TCP: start-up
// and settings, connection, the log page and its daily file, counters, identification.
// The pages are tested in test_pellix_pages.cpp, the download and the serial line in
// test_pellix_download.cpp.
#include "PellixTestSupport.h"

#include "comm/serial/SerialModbusClient.h"
#include "converter/UInfo.h"
#include "tests/platform_core/FailingDisk.h"
#include "tests/platform_core/PipeGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace pellix_test;
using pellix::TMainForm;

// ---- start-up and settings --------------------------------------------------------------

TEST_F(PellixFixture, FirstStartWithoutIniUsesDefaultsAndWritesTheIniInOrder) {
    // There is no ini in Folder, so every setting takes its default.
    auto& f = MakeForm();
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
    EXPECT_EQ(f.ExeFolder, Folder);
    EXPECT_TRUE(f.EthernetdxfCheckBox.Checked());
    EXPECT_FALSE(f.SerialdxfCheckBox.Checked());
    EXPECT_EQ(f.IPumIPEdit.Text(), "0.0.0.0");
    EXPECT_TRUE(f.IPumIPEdit.Enabled());
    EXPECT_FALSE(f.COMPortColumnComboBox.Enabled());
    EXPECT_EQ(f.COMPortColumnComboBox.Text(), "COM1");
    EXPECT_EQ(f.AddressAdvEdit.Text(), "255");
    EXPECT_EQ(f.LogLevel, 1);
    EXPECT_EQ(f.LogAdvEdit.Text(), "7");
    EXPECT_FALSE(f.LogdxfCheckBox.Checked());
    EXPECT_EQ(f.HexFileName, "");
    // With no HEX file name, the start-up read fails and the memo says so.
    EXPECT_EQ(f.StatusMemo.Lines(), std::vector<std::string>{"Reading HEX File...FAIL!"});
    EXPECT_EQ(f.ProgramCrcdxfLabel.Caption(), "");
    EXPECT_EQ(f.RequestTimeout, 3000u);
    EXPECT_EQ(f.ReadTimerPeriod, 2);
    EXPECT_EQ(f.PageControl1.ActivePage(), &f.TINIConfigurationTabSheet);
    EXPECT_FALSE(f.BoardDataTabSheet.TabVisible());
    EXPECT_FALSE(f.DebugTabSheet.TabVisible());
    EXPECT_TRUE(f.DownloadTabSheet.TabVisible());
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    for (auto* b : {&f.TINIReadVrDemoButton, &f.TINIWriteVrDemoButton, &f.SetStaticConfigVrDemoButton,
                    &f.DownloadVrDemoButton, &f.GetCrcVrDemoButton, &f.ReadVrDemoButton, &f.StopVrDemoButton})
        EXPECT_FALSE(b->Enabled()) << b->Caption();
    for (auto* e : {&f.StaticIPumIPEdit, &f.StaticSubnetumIPEdit, &f.StaticGateumIPEdit, &f.CurrentIPumIPEdit,
                    &f.CurrentSubnetumIPEdit, &f.CurrentGateumIPEdit})
        EXPECT_EQ(e->Text(), "0.0.0.0");
    EXPECT_EQ(f.MainStatusBar.PanelText(0), " SW Version:");
    EXPECT_EQ(f.MainStatusBar.PanelText(1), " Requests: ");

    // The client: TCP, log settings of the window, log files beside the program.
    auto* tcp = dynamic_cast<TTCPModbusClient*>(f.Client());
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->Version(), CommVersion::Current);
    // Automatic reconnecting is off.
    EXPECT_FALSE(tcp->Reconnect());
    EXPECT_EQ(tcp->LogFileLevel(), 1);
    EXPECT_EQ(tcp->LogFileExistTime(), 7);
    EXPECT_FALSE(tcp->LogFileEnabled());
    EXPECT_EQ(tcp->LogFilePath(), Folder);

    platform::CloseAction action = platform::CloseAction::Hide;
    f.FormClose(action);
    EXPECT_EQ(ReadFile("VexoManager.ini"),
              "[Connection]\nMode=0\nIP1=0\nIP2=0\nIP3=0\nIP4=0\nCOM Port=0\nUnit ID=255\n\n"
              "[Log File]\nLevel=1\nExists=7\nEnabled=0\n\n"
              "[Files]\nHexFileName=\n");
    EXPECT_TRUE(Dialogs.empty());
}

TEST_F(PellixFixture, IniValuesAreReadAndWrittenBack) {
    // The file has no blank lines and no Unit ID, which shows how the rewrite keeps an existing
    // layout.
    WriteFile("VexoManager.ini", "[Connection]\nMode=1\nIP1=192\nIP2=168\nIP3=5\nIP4=77\nCOM Port=2\n"
                                 "[Log File]\nLevel=2\nExists=30\nEnabled=1\n[Files]\nHexFileName=fw.hex\n");
    auto& f = MakeForm();
    EXPECT_TRUE(f.SerialdxfCheckBox.Checked());
    EXPECT_FALSE(f.EthernetdxfCheckBox.Checked());
    EXPECT_FALSE(f.IPumIPEdit.Enabled());
    EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    EXPECT_EQ(f.IPumIPEdit.Text(), "192.168.5.77");
    // COM Port is the list index, 2 here.
    EXPECT_EQ(f.COMPortColumnComboBox.ItemIndex(), 2);
    EXPECT_EQ(f.LogLevel, 2);
    EXPECT_EQ(f.LogAdvEdit.Text(), "30");
    EXPECT_TRUE(f.LogdxfCheckBox.Checked());
    EXPECT_EQ(f.HexFileName, "fw.hex");
    EXPECT_EQ(f.CodedxfLabel.Caption(), "fw.hex");
    // fw.hex does not exist, so the read fails but the name from the ini is kept.
    EXPECT_EQ(f.StatusMemo.Lines(), std::vector<std::string>{"Reading HEX File...FAIL!"});
    ASSERT_NE(dynamic_cast<TSerialModbusClient*>(f.Client()), nullptr);
    EXPECT_EQ(f.Client()->Version(), CommVersion::Current);
    EXPECT_EQ(f.Client()->LogFileLevel(), 2);
    EXPECT_EQ(f.Client()->LogFileExistTime(), 30);
    EXPECT_TRUE(f.Client()->LogFileEnabled());
    EXPECT_EQ(f.Client()->LogFilePath(), Folder);
    // A mode change makes a new client with the window's log settings.
    f.EthernetdxfCheckBox.click();
    ASSERT_NE(dynamic_cast<TTCPModbusClient*>(f.Client()), nullptr);
    EXPECT_EQ(f.Client()->LogFileLevel(), 2);
    EXPECT_EQ(f.Client()->LogFileExistTime(), 30);
    EXPECT_TRUE(f.Client()->LogFileEnabled());
    EXPECT_TRUE(f.IPumIPEdit.Enabled());
    EXPECT_FALSE(f.COMPortColumnComboBox.Enabled());
    // A click on the box that is already checked replaces the client all the same.
    f.Client()->OnSend = [](TModbusClient*, const std::uint8_t*, std::uint16_t) {};   // marks the old client
    f.Client()->OnReceiv = nullptr;
    f.EthernetdxfCheckBox.click();
    EXPECT_TRUE(f.EthernetdxfCheckBox.Checked());
    EXPECT_TRUE(static_cast<bool>(f.Client()->OnReceiv));
    // The new client takes its address from the IP edit.
    EXPECT_EQ(dynamic_cast<TTCPModbusClient*>(f.Client())->ServerAddress(), "192.168.5.77");

    platform::CloseAction action = platform::CloseAction::Hide;
    f.FormClose(action);
    // The rewrite keeps the original layout with no blank lines, stores Mode=0 after the switch
    // and adds Unit ID=255 at the end of the Connection section.
    EXPECT_EQ(ReadFile("VexoManager.ini"),
              "[Connection]\nMode=0\nIP1=192\nIP2=168\nIP3=5\nIP4=77\nCOM Port=2\nUnit ID=255\n"
              "[Log File]\nLevel=2\nExists=30\nEnabled=1\n[Files]\nHexFileName=fw.hex\n");
}

TEST_F(PellixFixture, KeepDaysBelowOneOrNotANumberMeansAWeek) {
    // Zero, negative, non-numeric and empty values all fall back to seven days, and the client
    // gets the same value.
    for (const char* exists : {"0", "-3", "abc", ""}) {
        WriteFile("VexoManager.ini", std::string("[Log File]\nExists=") + exists + "\nEnabled=1\n");
        auto& f = MakeForm();
        EXPECT_EQ(f.LogAdvEdit.Text(), "7") << exists;
        EXPECT_EQ(f.Client()->LogFileExistTime(), 7) << exists;
        EXPECT_TRUE(f.Client()->LogFileEnabled()) << exists;
        // Destroys the form so that the next round's MakeForm reads the new ini.
        Form.reset();
    }
    EXPECT_TRUE(Dialogs.empty());
}

TEST_F(PellixFixture, ComPortOutsideTheListReadsAsTheFirstAndIsWrittenBackInRange) {
    // Index 4 and above, and any negative index, lie outside the port list.
    for (const char* port : {"4", "7", "-1", "-3"}) {
        WriteFile("VexoManager.ini", std::string("[Connection]\nMode=1\nCOM Port=") + port + "\n");
        auto& f = MakeForm();
        EXPECT_EQ(f.COMPortColumnComboBox.Text(), "COM1") << port;
        platform::CloseAction action = platform::CloseAction::Hide;
        f.FormClose(action);
        // The index written is the one shown, 0 for COM1, and not the value that was read.
        EXPECT_NE(ReadFile("VexoManager.ini").find("COM Port=0\n"), std::string::npos) << port;
        Form.reset();
    }
    EXPECT_TRUE(Dialogs.empty());
}

// The settings are written in one go; when that fails the operator is told why and
// the old file stays as it was.
TEST_F(PellixFixture, SettingsThatCannotBeWrittenAreToldAndTheOldFileStays) {
    const std::string before = "[Connection]\nMode=1\nCOM Port=2\n";
    WriteFile("VexoManager.ini", before);
    auto& f = MakeForm();
    f.EthernetdxfCheckBox.click();
    {
        // The disk fails only inside this block, while FormClose writes; ReadFile after the block
        // sees the real disk.
        coretest::FailingDisk disk(coretest::DiskFailure::FullWhileWriting);
        platform::CloseAction action = platform::CloseAction::Hide;
        f.FormClose(action);
    }
    // Although the client was switched to Ethernet, the file on disk still holds Mode=1.
    EXPECT_EQ(ReadFile("VexoManager.ini"), before);
    ASSERT_EQ(Dialogs.messages().size(), 1u);
    EXPECT_EQ(Dialogs.messages()[0].text, "The settings could not be saved: cannot write " + Folder +
                                              "VexoManager.ini: No space left on device");
    EXPECT_EQ(Dialogs.messages()[0].caption, "Warning");
}

// A settings file that is a named pipe is no file: the window starts with the defaults
// at once (nothing waits for a writer) and closes telling why the settings were not saved.
TEST_F(PellixFixture, SettingsFileThatIsAPipeGivesTheDefaultsAndIsNotWritten) {
    const std::string ini = Folder + "VexoManager.ini";
    // PipeGuard makes the ini path a named pipe.
    const coretest::PipeGuard guard({ini});
    auto& f = MakeForm();
    EXPECT_TRUE(f.EthernetdxfCheckBox.Checked());
    EXPECT_EQ(f.AddressAdvEdit.Text(), "255");
    platform::CloseAction action = platform::CloseAction::Hide;
    f.FormClose(action);
    ASSERT_EQ(Dialogs.messages().size(), 1u);
    // The save reports that the path is not a file, and the pipe stays where it was.
    EXPECT_EQ(Dialogs.messages()[0].text, "The settings could not be saved: cannot write " + ini + ": not a file");
    EXPECT_TRUE(std::filesystem::is_fifo(ini));
}

TEST_F(PellixFixture, InfoWindowShowsForFourSecondsAndIsFreed) {
    auto& f = MakeForm();
    auto& info = App.CreateForm<pellix::TInfo>();
    EXPECT_EQ(info.Caption(), "Vexo Manager");
    EXPECT_EQ(info.InfoImage.picture().width, 420);
    EXPECT_EQ(info.InfoImage.picture().height, 420);
    EXPECT_EQ(info.DorvikdxfLabel.Caption(), "UAB DORVIK");
    EXPECT_EQ(info.VersionLabel.Caption(), "Software ver.: 1.01");
    platform::Millis start = Loop.now();
    f.Show();   // FormShow shows the info window modally until its timer closes it
    // The modal run moved the window's clock on by exactly 4000 ms.
    EXPECT_EQ(Loop.now() - start, 4000);
    // Runs the deferred work that frees the closed info window; after it, no TInfo remains among
    // the application's forms.
    Loop.runPending();
    for (platform::Form* form : App.forms()) EXPECT_EQ(dynamic_cast<pellix::TInfo*>(form), nullptr);
}

// ---- connection, log page, counters -----------------------------------------------------

TEST_F(PellixFixture, IdentifiesAVexoAndLogsTheTraffic) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.70");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.70"));
    Settle();

    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01 [VEXO]");
    EXPECT_EQ(f.MainStatusBar.PanelText(0), " SW Version: 1.02");
    EXPECT_EQ(f.DeviceName, "VEXO");
    EXPECT_EQ(f.SwVersion, 102);
    EXPECT_TRUE(f.ConnectionVrUserLed.Active());
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    for (auto* c : std::initializer_list<platform::Control*>{&f.SerialdxfCheckBox, &f.EthernetdxfCheckBox,
                                                             &f.IPumIPEdit, &f.COMPortColumnComboBox})
        EXPECT_FALSE(c->Enabled());
    for (auto* b : {&f.TINIReadVrDemoButton, &f.TINIWriteVrDemoButton, &f.SetStaticConfigVrDemoButton,
                    &f.DownloadVrDemoButton, &f.GetCrcVrDemoButton, &f.ReadVrDemoButton})
        EXPECT_TRUE(b->Enabled()) << b->Caption();
    EXPECT_FALSE(f.StopVrDemoButton.Enabled());
    // The VEXO layout.
    for (auto* c : std::initializer_list<platform::Control*>{&f.MacAddressAdvEdit, &f.CurrentMacAddressAdvEdit,
                                                             &f.MinAddressAdvEdit, &f.MaxAddressAdvEdit,
                                                             &f.InfodxfGroupBox})
        EXPECT_TRUE(c->Visible());
    EXPECT_TRUE(f.DownloadTabSheet.TabVisible());
    EXPECT_FALSE(f.StaticPrefixAdvEdit.Visible());
    EXPECT_FALSE(f.CurrentPrefixAdvEdit.Visible());
    // The identification takes two requests, the name read and the version read, and both are
    // answered.
    EXPECT_EQ(f.MainStatusBar.PanelText(1), " Requests: 2");
    EXPECT_EQ(f.MainStatusBar.PanelText(2), " Responses: 2");
    EXPECT_EQ(f.MainStatusBar.PanelText(3), " Exceptions: ");

    // The log page, line by line.
    const std::string s = Stamp();
    const auto& lines = f.LogMemo.Lines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], s + "Event: OnLookup");
    EXPECT_EQ(lines[1], s + "Event: OnConnecting");
    // The number of lines before the socket's OnConnect can vary, so its position is searched for.
    std::size_t k = 2;
    while (k < lines.size() && lines[k] != s + "TCPModbusClientSocket OnConnect Event") ++k;
    ASSERT_LT(k + 5, lines.size());
    EXPECT_EQ(lines[k + 1], "   Connected = 1");
    // rfind from position 0 tests for a prefix, so the local address must start with 127.
    EXPECT_EQ(lines[k + 2].rfind("   LocalAddress = 127.", 0), 0u) << lines[k + 2];
    // The local port must be a real port, not zero.
    EXPECT_NE(lines[k + 3], "   LocalPort = 0");
    EXPECT_EQ(lines[k + 3].rfind("   LocalPort = ", 0), 0u);
    EXPECT_EQ(lines[k + 4], "   RemoteAddress = 127.0.0.70");
    EXPECT_EQ(lines[k + 5], "   RemotePort = 502");
    std::vector<std::string> frames;
    // A frame line is the stamp followed by "S: " for a sent frame or "R: " for a received one.
    for (const auto& l : lines)
        if (l.size() > s.size() && (l.compare(s.size(), 3, "S: ") == 0 || l.compare(s.size(), 3, "R: ") == 0))
            frames.push_back(l);
    // The log holds exactly two requests and their two replies.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], s + "S: 00 00 00 00 00 06 FF 03 FF DE 00 0A ");
    EXPECT_EQ(frames[1], s + "R: 00 00 00 00 00 17 FF 03 14 56 45 58 4F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ");
    EXPECT_EQ(frames[2], s + "S: 00 01 00 00 00 06 FF 03 00 00 00 01 ");
    EXPECT_EQ(frames[3], s + "R: 00 01 00 00 00 05 FF 03 02 00 66 ");
    // The simulator saw the name read at 65502 before the version read at 0, both addressed to
    // unit 255.
    EXPECT_EQ(RequestSummary(), "3@65502 3@0");
    EXPECT_EQ(Sim->log()[0].unit, 255);
}

TEST_F(PellixFixture, CountersStartAgainAtEachConnectAndDisconnectResetsTheWindow) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.71");
    auto& f = MakeForm();
    // Two rounds show that the counters start again at each connect and are not carried over.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ConnectTcp("127.0.0.71")) << round;
        Settle();
        EXPECT_EQ(f.MainStatusBar.PanelText(1), " Requests: 2") << round;
        EXPECT_EQ(f.MainStatusBar.PanelText(2), " Responses: 2") << round;
        EXPECT_EQ(f.Client()->GetRequests(), 2u);
        // In the second round the read is clicked but Disconnect follows at once, with no wait.
        f.TINIReadVrDemoButton.click();   // three more requests in the first round only
        if (round == 0) {
            ASSERT_TRUE(WaitFor([&] { return f.MainStatusBar.PanelText(2) == " Responses: 5"; }));
        }
        f.ConnectVrButton.click();   // Disconnect
        // The Serial box becoming enabled again shows that the disconnect has finished.
        ASSERT_TRUE(WaitFor([&] { return f.SerialdxfCheckBox.Enabled(); }));
        EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
        EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
        EXPECT_FALSE(f.ConnectionVrUserLed.Active());
        for (auto* b : {&f.TINIReadVrDemoButton, &f.TINIWriteVrDemoButton, &f.SetStaticConfigVrDemoButton,
                        &f.DownloadVrDemoButton, &f.GetCrcVrDemoButton, &f.ReadVrDemoButton})
            EXPECT_FALSE(b->Enabled()) << b->Caption();
        EXPECT_TRUE(f.EthernetdxfCheckBox.Enabled());
        EXPECT_TRUE(f.IPumIPEdit.Enabled());
        EXPECT_FALSE(f.COMPortColumnComboBox.Enabled());
        // Identification results stay after the link is gone.
        EXPECT_EQ(f.DeviceName, "VEXO");
        EXPECT_EQ(f.SwVersion, 102);
    }
    const std::string s = Stamp();
    const auto& lines = f.LogMemo.Lines();
    // Each of these events appears at least once in the log over the two rounds.
    EXPECT_NE(std::find(lines.begin(), lines.end(), s + "TCPModbusClientSocket OnDisconnect Event"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), s + "TCPModbusClient OnClose Event"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), s + "On Good Reply 3"), lines.end());
}

TEST_F(PellixFixture, AFailedConnectionLeavesTheSocketEventsAndTheControls) {
    auto& f = MakeForm();
    // An address with no listener makes the connect fail.
    f.IPumIPEdit.setText("127.0.0.72");   // nothing listens here
    f.ConnectVrButton.click();
    const std::string s = Stamp();
    ASSERT_TRUE(WaitFor([&] {
        const auto& l = f.LogMemo.Lines();
        return std::find(l.begin(), l.end(), s + "Event: OnError") != l.end();
    }));
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    // A failed connect logs the socket error but shows no dialog.
    EXPECT_TRUE(Dialogs.empty());
    // A request while the link is down is refused by the client, and the refusal logged.
    f.ReadTimerTimer();
    f.PageControl1.setActivePage(&f.DebugTabSheet);
    f.ReadTimerTimer();
    EXPECT_EQ(f.LogMemo.Lines().back(), s + "Connection Error");
}

TEST_F(PellixFixture, TitleSuffixForOtherConverters) {
    // One converter runs version 1.06 under its default name, and another runs 1.02 with the name
    // in lower case.
    struct Case {
        const char* address;
        sim::ConverterOptions options;
        const char* deviceName;
    } cases[] = {
        {"127.0.0.73", Other(106), "TINI"},
        {"127.0.0.74", Other(102, "vexo"), "vexo"},
    };
    for (auto& c : cases) {
        // A new simulator is made for each case, since each one listens on its own address.
        NewSim();
        Sim->install<sim::ConverterBoard>(c.options);
        StartTcp(c.address);
        auto& f = MakeForm();
        ASSERT_TRUE(ConnectTcp(c.address)) << c.address;
        // Both boards are shown as TINI, so the lower-case name is not taken as VEXO.
        ASSERT_TRUE(WaitFor([&] { return f.Caption() == "Vexo Manager v1.01 [TINI]"; })) << f.Caption();
        EXPECT_EQ(f.DeviceName, c.deviceName);
        EXPECT_FALSE(f.IsVexo());
        for (auto* ctl : std::initializer_list<platform::Control*>{&f.MacAddressAdvEdit, &f.CurrentMacAddressAdvEdit,
                                                                   &f.MinAddressAdvEdit, &f.MaxAddressAdvEdit,
                                                                   &f.InfodxfGroupBox})
            EXPECT_FALSE(ctl->Visible());
        // The non-Vexo layout has no MAC, address range, Info group or Download tab, and shows the
        // prefix edits instead.
        EXPECT_FALSE(f.DownloadTabSheet.TabVisible());
        EXPECT_TRUE(f.StaticPrefixAdvEdit.Visible());
        EXPECT_TRUE(f.CurrentPrefixAdvEdit.Visible());
        Form.reset();
    }
}

TEST_F(PellixFixture, AConverterThatDoesNotAnswerTheNameReadIsTini) {
    // Version 1.07, named TINI, with no reply to the name read.
    Sim->install<sim::ConverterBoard>(Other(107, "TINI", false));
    StartTcp("127.0.0.75");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.75", false));
    // The first name read has gone out unanswered, so the caption has no suffix yet.
    ASSERT_TRUE(WaitRequests(1));
    Settle();
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
    Loop.advance(3000);   // the repeat
    ASSERT_TRUE(WaitRequests(2));
    Loop.advance(3000);   // the final time-out; the version read follows
    ASSERT_TRUE(WaitFor([&] { return f.Caption() == "Vexo Manager v1.01 [TINI]"; })) << f.Caption();
    EXPECT_EQ(f.MainStatusBar.PanelText(0), " SW Version: 1.07");
    // DeviceName stays empty when the name read times out, yet the board still counts as TINI.
    EXPECT_EQ(f.DeviceName, "");
    // Download, Get Flash CRC and the Info read stay disabled for a TINI.
    EXPECT_FALSE(f.DownloadVrDemoButton.Enabled());
    EXPECT_FALSE(f.GetCrcVrDemoButton.Enabled());
    EXPECT_FALSE(f.ReadVrDemoButton.Enabled());
    const auto& lines = f.LogMemo.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Stamp() + "Timeout"), lines.end());
    // The name read went out twice before the version read.
    EXPECT_EQ(RequestSummary(), "3@65502 3@65502 3@0");
}

TEST_F(PellixFixture, TheDailyLogFileIsWrittenBesideTheProgram) {
    // Exists=0 falls back to seven days, as the last check confirms.
    WriteFile("VexoManager.ini", "[Log File]\nLevel=2\nExists=0\nEnabled=1\n");
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.87");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.87"));
    Settle();
    // The daily file's name contains the first ten characters of the stamp.
    std::string day = Stamp().substr(0, 10);
    std::string text;
    // If several files in Folder match, the last one listed is the one read.
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (entry.path().filename().string().find(day) != std::string::npos) text = ReadFile(entry.path().filename().string());
    // The file holds the client's own messages as well as the sent frames.
    EXPECT_NE(text.find("TCP Modbus Client Prepare To Connect"), std::string::npos) << text;
    EXPECT_NE(text.find("S: 00 00 00 00 00 06 FF 03 FF DE 00 0A "), std::string::npos) << text;
    EXPECT_EQ(f.Client()->LogFileExistTime(), 7);
}

TEST_F(PellixFixture, ExceptionRepliesAreLoggedAndCounted) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.88");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.88"));
    Settle();
    // Every read with function 3 at address 0 now gets an exception reply with code 2.
    Sim->addFault(sim::Fault::exception(2).onFunction(3).onAddress(0));
    f.TINIReadVrDemoButton.click();
    // The exception counter is shown in panel 3.
    ASSERT_TRUE(WaitFor([&] { return f.MainStatusBar.PanelText(3) == " Exceptions: 1"; }));
    Settle();
    const auto& lines = f.LogMemo.Lines();
    // The log names the unit that raised the exception.
    EXPECT_NE(std::find(lines.begin(), lines.end(), Stamp() + "Exception: UnitID=255"), lines.end());
    // The controls keep what they held; the MAC read behind it was answered.
    EXPECT_EQ(f.HardwareVersionAdvEdit.Text(), "");
    EXPECT_EQ(f.MacAddressAdvEdit.Text(), "001A2B3C4D5E");
    EXPECT_TRUE(Dialogs.empty());
}
