// The converter manager's main window against a simulated converter over TCP: start-up
// and settings, connection, log page, counters, identification, Configuration and Info.
#include "PellixTestSupport.h"

#include "comm/serial/SerialModbusClient.h"
#include "converter/UInfo.h"
#include "tests/platform_core/FailingDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace pellix_test;
using pellix::TMainForm;

namespace {
// Each test has its own loopback address (127.0.0.70 .. 127.0.0.89, 109 and 131; 78 is the
// screenshot test's), so that ctest can run them side by side.

sim::VexoOptions Vexo(std::uint16_t version = 102) {
    sim::VexoOptions o;
    o.converter.version = version;
    return o;
}
sim::ConverterOptions Other(std::uint16_t version, std::string name = "TINI", bool answersName = true) {
    sim::ConverterOptions o;
    o.version = version;
    o.deviceName = std::move(name);
    o.answersName = answersName;
    return o;
}

} // namespace

// ---- start-up and settings --------------------------------------------------------------

TEST_F(PellixFixture, FirstStartWithoutIniUsesDefaultsAndWritesTheIniInOrder) {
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
    WriteFile("VexoManager.ini", "[Connection]\nMode=1\nIP1=192\nIP2=168\nIP3=5\nIP4=77\nCOM Port=2\n"
                                 "[Log File]\nLevel=2\nExists=30\nEnabled=1\n[Files]\nHexFileName=fw.hex\n");
    auto& f = MakeForm();
    EXPECT_TRUE(f.SerialdxfCheckBox.Checked());
    EXPECT_FALSE(f.EthernetdxfCheckBox.Checked());
    EXPECT_FALSE(f.IPumIPEdit.Enabled());
    EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    EXPECT_EQ(f.IPumIPEdit.Text(), "192.168.5.77");
    EXPECT_EQ(f.COMPortColumnComboBox.ItemIndex(), 2);
    EXPECT_EQ(f.LogLevel, 2);
    EXPECT_EQ(f.LogAdvEdit.Text(), "30");
    EXPECT_TRUE(f.LogdxfCheckBox.Checked());
    EXPECT_EQ(f.HexFileName, "fw.hex");
    EXPECT_EQ(f.CodedxfLabel.Caption(), "fw.hex");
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
    EXPECT_EQ(dynamic_cast<TTCPModbusClient*>(f.Client())->ServerAddress(), "192.168.5.77");

    platform::CloseAction action = platform::CloseAction::Hide;
    f.FormClose(action);
    EXPECT_EQ(ReadFile("VexoManager.ini"),
              "[Connection]\nMode=0\nIP1=192\nIP2=168\nIP3=5\nIP4=77\nCOM Port=2\nUnit ID=255\n"
              "[Log File]\nLevel=2\nExists=30\nEnabled=1\n[Files]\nHexFileName=fw.hex\n");
}

TEST_F(PellixFixture, KeepDaysBelowOneOrNotANumberMeansAWeek) {
    for (const char* exists : {"0", "-3", "abc", ""}) {
        WriteFile("VexoManager.ini", std::string("[Log File]\nExists=") + exists + "\nEnabled=1\n");
        auto& f = MakeForm();
        EXPECT_EQ(f.LogAdvEdit.Text(), "7") << exists;
        EXPECT_EQ(f.Client()->LogFileExistTime(), 7) << exists;
        EXPECT_TRUE(f.Client()->LogFileEnabled()) << exists;
        Form.reset();
    }
    EXPECT_TRUE(Dialogs.empty());
}

TEST_F(PellixFixture, ComPortOutsideTheListReadsAsTheFirstAndIsWrittenBackInRange) {
    for (const char* port : {"4", "7", "-1", "-3"}) {
        WriteFile("VexoManager.ini", std::string("[Connection]\nMode=1\nCOM Port=") + port + "\n");
        auto& f = MakeForm();
        EXPECT_EQ(f.COMPortColumnComboBox.Text(), "COM1") << port;
        platform::CloseAction action = platform::CloseAction::Hide;
        f.FormClose(action);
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
        coretest::FailingDisk disk(coretest::DiskFailure::FullWhileWriting);
        platform::CloseAction action = platform::CloseAction::Hide;
        f.FormClose(action);
    }
    EXPECT_EQ(ReadFile("VexoManager.ini"), before);
    ASSERT_EQ(Dialogs.messages().size(), 1u);
    EXPECT_EQ(Dialogs.messages()[0].text, "The settings could not be saved: cannot write " + Folder +
                                              "VexoManager.ini: No space left on device");
    EXPECT_EQ(Dialogs.messages()[0].caption, "Warning");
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
    EXPECT_EQ(Loop.now() - start, 4000);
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
    EXPECT_EQ(f.MainStatusBar.PanelText(1), " Requests: 2");
    EXPECT_EQ(f.MainStatusBar.PanelText(2), " Responses: 2");
    EXPECT_EQ(f.MainStatusBar.PanelText(3), " Exceptions: ");

    // The log page, line by line.
    const std::string s = Stamp();
    const auto& lines = f.LogMemo.Lines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], s + "Event: OnLookup");
    EXPECT_EQ(lines[1], s + "Event: OnConnecting");
    std::size_t k = 2;
    while (k < lines.size() && lines[k] != s + "TCPModbusClientSocket OnConnect Event") ++k;
    ASSERT_LT(k + 5, lines.size());
    EXPECT_EQ(lines[k + 1], "   Connected = 1");
    EXPECT_EQ(lines[k + 2].rfind("   LocalAddress = 127.", 0), 0u) << lines[k + 2];
    EXPECT_NE(lines[k + 3], "   LocalPort = 0");
    EXPECT_EQ(lines[k + 3].rfind("   LocalPort = ", 0), 0u);
    EXPECT_EQ(lines[k + 4], "   RemoteAddress = 127.0.0.70");
    EXPECT_EQ(lines[k + 5], "   RemotePort = 502");
    std::vector<std::string> frames;
    for (const auto& l : lines)
        if (l.size() > s.size() && (l.compare(s.size(), 3, "S: ") == 0 || l.compare(s.size(), 3, "R: ") == 0))
            frames.push_back(l);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], s + "S: 00 00 00 00 00 06 FF 03 FF DE 00 0A ");
    EXPECT_EQ(frames[1], s + "R: 00 00 00 00 00 17 FF 03 14 56 45 58 4F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ");
    EXPECT_EQ(frames[2], s + "S: 00 01 00 00 00 06 FF 03 00 00 00 01 ");
    EXPECT_EQ(frames[3], s + "R: 00 01 00 00 00 05 FF 03 02 00 66 ");
    EXPECT_EQ(RequestSummary(), "3@65502 3@0");
    EXPECT_EQ(Sim->log()[0].unit, 255);
}

TEST_F(PellixFixture, CountersStartAgainAtEachConnectAndDisconnectResetsTheWindow) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.71");
    auto& f = MakeForm();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ConnectTcp("127.0.0.71")) << round;
        Settle();
        EXPECT_EQ(f.MainStatusBar.PanelText(1), " Requests: 2") << round;
        EXPECT_EQ(f.MainStatusBar.PanelText(2), " Responses: 2") << round;
        EXPECT_EQ(f.Client()->GetRequests(), 2u);
        f.TINIReadVrDemoButton.click();   // three more requests in the first round only
        if (round == 0) {
            ASSERT_TRUE(WaitFor([&] { return f.MainStatusBar.PanelText(2) == " Responses: 5"; }));
        }
        f.ConnectVrButton.click();   // Disconnect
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
    EXPECT_NE(std::find(lines.begin(), lines.end(), s + "TCPModbusClientSocket OnDisconnect Event"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), s + "TCPModbusClient OnClose Event"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), s + "On Good Reply 3"), lines.end());
}

TEST_F(PellixFixture, AFailedConnectionLeavesTheSocketEventsAndTheControls) {
    auto& f = MakeForm();
    f.IPumIPEdit.setText("127.0.0.72");   // nothing listens here
    f.ConnectVrButton.click();
    const std::string s = Stamp();
    ASSERT_TRUE(WaitFor([&] {
        const auto& l = f.LogMemo.Lines();
        return std::find(l.begin(), l.end(), s + "Event: OnError") != l.end();
    }));
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_FALSE(f.ConnectionVrUserLed.Active());
    EXPECT_TRUE(Dialogs.empty());
    // A request while the link is down is refused by the client, and the refusal logged.
    f.ReadTimerTimer();
    f.PageControl1.setActivePage(&f.DebugTabSheet);
    f.ReadTimerTimer();
    EXPECT_EQ(f.LogMemo.Lines().back(), s + "Connection Error");
}

TEST_F(PellixFixture, TitleSuffixForOtherConverters) {
    struct Case {
        const char* address;
        sim::ConverterOptions options;
        const char* deviceName;
    } cases[] = {
        {"127.0.0.73", Other(106), "TINI"},
        {"127.0.0.74", Other(102, "vexo"), "vexo"},
    };
    for (auto& c : cases) {
        NewSim();
        Sim->install<sim::ConverterBoard>(c.options);
        StartTcp(c.address);
        auto& f = MakeForm();
        ASSERT_TRUE(ConnectTcp(c.address)) << c.address;
        ASSERT_TRUE(WaitFor([&] { return f.Caption() == "Vexo Manager v1.01 [TINI]"; })) << f.Caption();
        EXPECT_EQ(f.DeviceName, c.deviceName);
        EXPECT_FALSE(f.IsVexo());
        for (auto* ctl : std::initializer_list<platform::Control*>{&f.MacAddressAdvEdit, &f.CurrentMacAddressAdvEdit,
                                                                   &f.MinAddressAdvEdit, &f.MaxAddressAdvEdit,
                                                                   &f.InfodxfGroupBox})
            EXPECT_FALSE(ctl->Visible());
        EXPECT_FALSE(f.DownloadTabSheet.TabVisible());
        EXPECT_TRUE(f.StaticPrefixAdvEdit.Visible());
        EXPECT_TRUE(f.CurrentPrefixAdvEdit.Visible());
        Form.reset();
    }
}

TEST_F(PellixFixture, AConverterThatDoesNotAnswerTheNameReadIsTini) {
    Sim->install<sim::ConverterBoard>(Other(107, "TINI", false));
    StartTcp("127.0.0.75");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.75", false));
    ASSERT_TRUE(WaitRequests(1));
    Settle();
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
    Loop.advance(3000);   // the repeat
    ASSERT_TRUE(WaitRequests(2));
    Loop.advance(3000);   // the final time-out; the version read follows
    ASSERT_TRUE(WaitFor([&] { return f.Caption() == "Vexo Manager v1.01 [TINI]"; })) << f.Caption();
    EXPECT_EQ(f.MainStatusBar.PanelText(0), " SW Version: 1.07");
    EXPECT_EQ(f.DeviceName, "");
    EXPECT_FALSE(f.DownloadVrDemoButton.Enabled());
    EXPECT_FALSE(f.GetCrcVrDemoButton.Enabled());
    EXPECT_FALSE(f.ReadVrDemoButton.Enabled());
    const auto& lines = f.LogMemo.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Stamp() + "Timeout"), lines.end());
    EXPECT_EQ(RequestSummary(), "3@65502 3@65502 3@0");
}

// ---- Configuration page -----------------------------------------------------------------

TEST_F(PellixFixture, ConfigurationReadOfAVexoShowsEveryField) {
    auto o = Vexo(107);
    o.converter.ip = {10, 1, 2, 3};
    o.converter.subnet = {255, 255, 0, 0};
    o.converter.gateway = {10, 1, 0, 1};
    o.converter.dhcp = true;
    o.converter.socketTimeoutMs = 150000;   // two and a half minutes
    o.converter.tcpTimeout = 45;
    o.mac = 0x00AB0CDEF012ULL;
    o.minAddress = 5;
    o.maxAddress = 200;
    Sim->install<sim::VexoBoard>(o);
    StartTcp("127.0.0.76");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.76"));
    Settle();
    std::size_t before = Sim->log().size();
    f.TINIReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.TCPTimeoutAdvEdit.Text() == "45" && f.MaxAddressAdvEdit.Text() == "200"; }));
    EXPECT_EQ(RequestSummary(before), "3@0 3@28 3@26");
    EXPECT_EQ(Sim->log()[before + 2].count, 1);
    EXPECT_EQ(f.HardwareVersionAdvEdit.Text(), "3");
    EXPECT_EQ(f.SerialNumberAdvEdit.Text(), "4711");
    EXPECT_EQ(f.StaticIPumIPEdit.Text(), "10.1.2.3");
    EXPECT_EQ(f.StaticSubnetumIPEdit.Text(), "255.255.0.0");
    EXPECT_EQ(f.StaticGateumIPEdit.Text(), "10.1.0.1");
    EXPECT_EQ(f.CurrentIPumIPEdit.Text(), "10.1.2.3");
    EXPECT_EQ(f.StaticPrefixAdvEdit.Text(), "24");
    EXPECT_TRUE(f.DHCPdxfCheckBox.Checked());
    EXPECT_EQ(f.SocketTimeoutAdvEdit.Text(), "2");
    EXPECT_TRUE(f.TCPTimeoutAdvEdit.Enabled());
    EXPECT_EQ(f.MacAddressAdvEdit.Text(), "00AB0CDEF012");
    EXPECT_EQ(f.CurrentMacAddressAdvEdit.Text(), "00AB0CDEF012");
    EXPECT_EQ(f.MinAddressAdvEdit.Text(), "5");
    EXPECT_EQ(f.MainStatusBar.PanelText(0), " SW Version: 1.07");
}

TEST_F(PellixFixture, ConfigurationWriteOfAVexo107GoesOutInOrder) {
    Sim->install<sim::VexoBoard>(Vexo(107));
    StartTcp("127.0.0.77");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.77"));
    f.TINIReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.TCPTimeoutAdvEdit.Text() == "60"; }));
    Settle();
    f.HardwareVersionAdvEdit.setText("9");
    f.SerialNumberAdvEdit.setText("65535");
    f.StaticIPumIPEdit.setText("192.168.1.100");
    f.StaticSubnetumIPEdit.setText("255.255.255.0");
    f.StaticGateumIPEdit.setText("192.168.1.1");
    f.DHCPdxfCheckBox.setChecked(false);
    f.SocketTimeoutAdvEdit.setText("1");
    f.MacAddressAdvEdit.setText("0A1B2C3D4E5F");
    f.TCPTimeoutAdvEdit.setText("30");
    f.MinAddressAdvEdit.setText("2");
    f.MaxAddressAdvEdit.setText("250");
    std::size_t before = Sim->log().size();
    f.TINIWriteVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return Sim->log().size() >= before + 7; })) << Sim->log().describe() << f.LogMemo.Text();
    Settle();
    EXPECT_EQ(RequestSummary(before), "16@1 16@18 16@28 6@26 6@34 6@35 6@26");
    auto log = Sim->log();
    EXPECT_EQ(log[before].values, (std::vector<std::uint16_t>{9, 65535, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8,
                                                               0x0101, 24}));
    EXPECT_EQ(log[before + 1].values, (std::vector<std::uint16_t>{0, 0, 60000}));
    EXPECT_EQ(log[before + 2].values, (std::vector<std::uint16_t>{0x0A1B, 0x2C3D, 0x4E5F}));
    EXPECT_EQ(log[before + 3].values, std::vector<std::uint16_t>{30});
    EXPECT_EQ(log[before + 4].values, std::vector<std::uint16_t>{2});
    EXPECT_EQ(log[before + 5].values, std::vector<std::uint16_t>{250});
    EXPECT_EQ(log[before + 6].values, std::vector<std::uint16_t>{30});
    EXPECT_EQ(Sim->getRegister(20), 60000);
    const auto& lines = f.LogMemo.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Stamp() + "On Good Reply 16"), 7);
}

TEST_F(PellixFixture, OtherConverterTouchesRegister26OnlyFromVersion107) {
    struct Case {
        const char* address;
        std::uint16_t version;
        const char* reads;
        const char* writes;
    } cases[] = {
        {"127.0.0.79", 106, "3@0", "16@1 16@18"},
        {"127.0.0.80", 107, "3@0 3@26", "16@1 16@18 6@26"},
    };
    for (auto& c : cases) {
        NewSim();
        Sim->install<sim::ConverterBoard>(Other(c.version));
        StartTcp(c.address);
        auto& f = MakeForm();
        ASSERT_TRUE(ConnectTcp(c.address));
        Settle();
        std::size_t before = Sim->log().size();
        f.TINIReadVrDemoButton.click();
        ASSERT_TRUE(WaitFor([&] { return f.HardwareVersionAdvEdit.Text() == "2"; }));
        Settle();
        EXPECT_EQ(RequestSummary(before), c.reads) << c.version;
        EXPECT_EQ(f.MacAddressAdvEdit.Text(), "000000000000");
        EXPECT_EQ(f.TCPTimeoutAdvEdit.Enabled(), c.version >= 107);
        before = Sim->log().size();
        f.TINIWriteVrDemoButton.click();
        Settle(300);
        EXPECT_EQ(RequestSummary(before), c.writes) << c.version;
        EXPECT_EQ(Sim->log().count(sim::RequestMatch{}.onAddress(26).onFunction(6)), c.version >= 107 ? 1u : 0u);
        EXPECT_TRUE(Dialogs.empty());
        Form.reset();
    }
}

TEST_F(PellixFixture, AFieldThatDoesNotFitStopsTheWholeWrite) {
    Sim->install<sim::VexoBoard>(Vexo(107));
    StartTcp("127.0.0.81");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.81"));
    f.TINIReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.TCPTimeoutAdvEdit.Text() == "60"; }));
    Settle();
    struct Case {
        platform::Edit* field;
        const char* text;
    } cases[] = {
        {&f.HardwareVersionAdvEdit, "65536"},
        {&f.SocketTimeoutAdvEdit, "71583"},
        {&f.MacAddressAdvEdit, "0A1B2C3D4E5F0"},
        {&f.MacAddressAdvEdit, ""},
        {&f.MaxAddressAdvEdit, "99999"},
    };
    for (auto& c : cases) {
        std::string old = c.field->Text();
        c.field->setText(c.text);
        Dialogs.clear();
        std::size_t before = Sim->log().size();
        f.TINIWriteVrDemoButton.click();
        Settle(100);
        EXPECT_EQ(Sim->log().size(), before) << c.text;
        ASSERT_EQ(Dialogs.messages().size(), 1u) << c.text;
        EXPECT_EQ(Dialogs.last().text, "Input range error!");
        EXPECT_EQ(Dialogs.last().caption, "Warning");
        EXPECT_EQ(Dialogs.last().icon, platform::MsgIcon::Warning);
        EXPECT_EQ(f.ActiveControl(), c.field) << c.text;
        c.field->setText(old);
    }
    // The largest socket time-out that fits still goes out.
    f.SocketTimeoutAdvEdit.setText("71582");
    std::size_t before = Sim->log().size();
    f.TINIWriteVrDemoButton.click();
    ASSERT_TRUE(WaitRequests(before + 7));
    EXPECT_EQ(Sim->log()[before + 1].values, (std::vector<std::uint16_t>{0, 0xFFFF, 0x4740}));
}

TEST_F(PellixFixture, AddressAndKeepDaysExitChecks) {
    auto& f = MakeForm();
    struct Case {
        platform::Edit* edit;
        const char* text;
        bool accepted;
    } cases[] = {
        {&f.MinAddressAdvEdit, "1", true},    {&f.MinAddressAdvEdit, "253", true},
        {&f.MinAddressAdvEdit, "0", false},   {&f.MaxAddressAdvEdit, "254", false},
        {&f.AddressAdvEdit, "255", true},     {&f.AddressAdvEdit, "256", false},
        {&f.LogAdvEdit, "1", true},           {&f.LogAdvEdit, "0", false},
    };
    for (auto& c : cases) {
        c.edit->setEnabled(true);
        c.edit->setVisible(true);
        f.LogGroupBox.setVisible(true);
        c.edit->focus();
        c.edit->setText(c.text);
        Dialogs.clear();
        char enter = 13;
        c.edit->OnKeyPress(*c.edit, enter);   // Enter runs the exit check
        EXPECT_EQ(Dialogs.shown("Input range error!"), !c.accepted) << c.text;
        EXPECT_EQ(f.ActiveControl(), c.edit);
        c.edit->setText("1");   // so that the next field can take the focus
    }
    // An accepted keep-days value goes to the client.
    f.LogAdvEdit.setText("12");
    f.LogAdvEditExit();
    EXPECT_EQ(f.Client()->LogFileExistTime(), 12);
    f.LogAdvEdit.setText("0");
    f.LogAdvEditExit();
    EXPECT_EQ(f.Client()->LogFileExistTime(), 12);
    f.LogAdvEdit.setText("12");
    f.LogdxfCheckBox.click();
    EXPECT_TRUE(f.Client()->LogFileEnabled());
    // Leaving a field with a bad value keeps the focus in it.
    f.MinAddressAdvEdit.type("300");
    f.MinAddressAdvEdit.leave();
    EXPECT_EQ(f.ActiveControl(), &f.MinAddressAdvEdit);
}

TEST_F(PellixFixture, ServerAddressIsTheOneTheFourFieldsShow) {
    // The TCP client gets the address as the edit's fields read it, never the raw text:
    // a resolver takes "010" as octal and "10.5" as 10.0.0.5, another converter than
    // the one shown and saved.
    auto& f = MakeForm();
    ASSERT_TRUE(f.EthernetdxfCheckBox.Checked());
    struct Case {
        const char* typed;
        const char* address;
    };
    for (const Case& c : {Case{"192.168.010.5", "192.168.10.5"}, Case{"10.5", "10.5.0.0"},
                          Case{"192.168.1.", "192.168.1.0"}}) {
        f.IPumIPEdit.focus();
        f.IPumIPEdit.type(c.typed);
        f.IPumIPEdit.leave();
        auto* tcp = dynamic_cast<TTCPModbusClient*>(f.Client());
        ASSERT_NE(tcp, nullptr);
        EXPECT_EQ(tcp->ServerAddress(), c.address) << c.typed;
        tcp->SetServerAddress("");
        f.IPumIPEdit.focus();
        f.IPumIPEdit.type(c.typed);
        f.IPumIPEdit.pressKey(platform::keys::Enter);
        EXPECT_EQ(tcp->ServerAddress(), c.address) << c.typed;
        // A new client of the mode box takes the same address.
        f.EthernetdxfCheckBox.click();
        EXPECT_EQ(dynamic_cast<TTCPModbusClient*>(f.Client())->ServerAddress(), c.address) << c.typed;
    }
    // Connect hands it over again right before opening the link.
    f.IPumIPEdit.focus();
    f.IPumIPEdit.type("127.0.0.010");
    f.ConnectVrButton.click();
    EXPECT_EQ(dynamic_cast<TTCPModbusClient*>(f.Client())->ServerAddress(), "127.0.0.10");
}

TEST_F(PellixFixture, SetStaticConfigurationMakesTheStaticSettingsCurrent) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.82");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.82"));
    Sim->setRegisters(3, {0x0A00, 0x0009});
    std::size_t before = Sim->log().size();
    f.SetStaticConfigVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.LogMemo.Lines().back() == Stamp() + "On Good Reply 6"; }));
    EXPECT_EQ(RequestSummary(before), "6@17");
    EXPECT_EQ(Sim->log()[before].values, std::vector<std::uint16_t>{1});
    EXPECT_EQ(Sim->getRegister(10), 0x0A00);
    EXPECT_EQ(Sim->getRegister(11), 0x0009);
}

// ---- Info page --------------------------------------------------------------------------

TEST_F(PellixFixture, InfoPageReadsBoardInformationAndIdentity) {
    auto o = Vexo(102);
    o.resetCause = 0x0021;
    o.flashStatus = 2;
    o.tasks = 17;
    o.linkSpeed = 1;
    o.linkStatus = 0;
    o.converter.deviceId = -2;
    o.converter.compilation = "Build 2026-01-12";
    Sim->install<sim::VexoBoard>(o);
    StartTcp("127.0.0.83");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.83"));
    ASSERT_TRUE(WaitFor([&] { return f.ReadVrDemoButton.Enabled(); }));
    Settle();
    std::size_t before = Sim->log().size();
    f.ReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.CompilationAdvEdit.Text() == "Build 2026-01-12"; }));
    EXPECT_EQ(RequestSummary(before), "3@38 3@65500");
    EXPECT_TRUE(f.Reset1dxfCheckBox.Checked());
    EXPECT_FALSE(f.Reset2dxfCheckBox.Checked());
    EXPECT_FALSE(f.Reset5dxfCheckBox.Checked());
    EXPECT_TRUE(f.Reset6dxfCheckBox.Checked());
    EXPECT_EQ(f.FlashStatusdxfLabel.Caption(), "CRC2 Error");
    EXPECT_EQ(f.TasksdxfLabel.Caption(), "17");
    EXPECT_EQ(f.LinkSpeeddxfLabel.Caption(), "10 Mbit/s");
    EXPECT_EQ(f.LinkStatusdxfLabel.Caption(), "Not ready");
    EXPECT_EQ(f.OsTimedxfLabel.Caption().rfind("1-01:01:", 0), 0u) << f.OsTimedxfLabel.Caption();
    EXPECT_EQ(f.FlashManufacturerdxfLabel.Caption(), "Macronix");
    EXPECT_EQ(f.FlashTypedxfLabel.Caption(), "MX25L1606E");
    EXPECT_EQ(f.DeviceIDAdvEdit.Text(), "-2");
    EXPECT_EQ(f.DeviceNameAdvEdit.Text(), "VEXO");
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01 [VEXO]");
}

TEST_F(PellixFixture, InfoPageShowsTheBoardsTextsReadable) {
    // Control characters, DEL and bytes above 0x7F in the texts the board keeps.
    auto o = Vexo(102);
    o.flashManufacturer = "Macronix\x1B[0m";
    o.flashType = "MX25\x01\xFF";
    o.converter.compilation = "Build\t\x7F 2026\xC3";
    Sim->install<sim::VexoBoard>(o);
    StartTcp("127.0.0.131");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.131"));
    ASSERT_TRUE(WaitFor([&] { return f.ReadVrDemoButton.Enabled(); }));
    Settle();
    f.ReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return !f.CompilationAdvEdit.Text().empty(); }));
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(f.FlashManufacturerdxfLabel.Caption(), "Macronix" + replacement + "[0m");
    EXPECT_EQ(f.FlashTypedxfLabel.Caption(), "MX25" + replacement + replacement);
    EXPECT_EQ(f.CompilationAdvEdit.Text(), "Build" + replacement + replacement + " 2026" + replacement);
    EXPECT_EQ(f.DeviceNameAdvEdit.Text(), "VEXO");
}

TEST_F(PellixFixture, SocketCountIsReadEveryTwoSecondsWhileTheBoxIsChecked) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.84");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.84"));
    Settle();
    std::size_t before = Sim->log().size();
    f.SocketdxfCheckBox.click();
    ASSERT_TRUE(WaitFor([&] { return f.NoOfSocketsVrLabel.Caption() == "1"; }));
    EXPECT_EQ(RequestSummary(before), "3@27");
    Loop.advance(1999);
    Settle(100);
    EXPECT_EQ(Sim->log().size(), before + 1);
    Loop.advance(1);
    ASSERT_TRUE(WaitRequests(before + 2));
    Settle();
    f.SocketdxfCheckBox.click();
    Loop.advance(10000);
    Settle(100);
    EXPECT_EQ(Sim->log().size(), before + 2);
}

TEST_F(PellixFixture, DebugVariablesAreReadOnlyForTheDebugPage) {
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.85");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.85"));
    Settle();
    std::size_t before = Sim->log().size();
    f.ReadTimerTimer();
    Settle(100);
    EXPECT_EQ(Sim->log().size(), before);   // no Debug page has been current
    f.PageControl1.setActivePage(&f.DebugTabSheet);
    f.PageControl1Change();
    ASSERT_TRUE(WaitFor([&] { return f.DVDStaticText[1]->Caption() == "-2"; }));
    EXPECT_EQ(RequestSummary(before), "3@65450");
    EXPECT_EQ(f.DVHStaticText[1]->Caption(), "0xFFFE");
    EXPECT_EQ(f.DVDStaticText[3]->Caption(), "300");
    EXPECT_EQ(f.DVHStaticText[3]->Caption(), "0x012C");
    // The Log page keeps the Debug page's mark.
    f.PageControl1.setActivePage(&f.LogTabSheet);
    f.PageControl1Change();
    EXPECT_EQ(f.DebugTabSheet.Tag(), 1);
    f.PageControl1.setActivePage(&f.SocketTabSheet);
    f.PageControl1Change();
    EXPECT_EQ(f.DebugTabSheet.Tag(), 0);
    // The period edit's range.
    f.PeriodAdvEdit.setText("100");
    f.PeriodAdvEditExit();
    EXPECT_TRUE(Dialogs.shown("Input range error!"));
    EXPECT_EQ(f.ReadTimerPeriod, 2);
    f.PeriodAdvEdit.setText("5");
    f.PeriodAdvEditExit();
    EXPECT_EQ(f.ReadTimerPeriod, 5);
}

// ---- Download page wiring -------------------------------------------------------------------

namespace {
// An Intel HEX file with one 16-byte data record at address 0.
std::string SmallHexFile() {
    std::string line = ":10000000";
    unsigned sum = 0x10;
    char buf[4];
    for (unsigned i = 0; i < 16; ++i) {
        unsigned b = (i * 37 + 5) & 0xFF;
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf + "\n:00000001FF\n";
}
} // namespace

TEST_F(PellixFixture, DownloadOverEthernetPausesTheLinkAndResumesAfterTheIdentification) {
    WriteFile("fw.hex", SmallHexFile());
    WriteFile("VexoManager.ini", "[Files]\nHexFileName=fw.hex\n");
    auto& vexo = Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.86");
    auto& f = MakeForm();
    EXPECT_EQ(f.StatusMemo.Lines(), std::vector<std::string>{"Reading HEX File...OK!"});
    EXPECT_EQ(f.ProgramCrcdxfLabel.Caption().size(), 6u);
    EXPECT_EQ(f.DownloaddxfProgressBar.Max(), 200);
    ASSERT_TRUE(ConnectTcp("127.0.0.86"));
    ASSERT_TRUE(WaitFor([&] { return f.DownloadVrDemoButton.Enabled(); }));
    Settle();

    f.DownloadVrDemoButton.click();
    EXPECT_FALSE(f.CodeButton.Enabled());
    EXPECT_FALSE(f.DownloadVrDemoButton.Enabled());
    EXPECT_TRUE(f.StopVrDemoButton.Enabled());
    ASSERT_TRUE(WaitFor([&] { return f.StatusMemo.Lines().back() == "Waiting..."; }, 10000)) << f.StatusMemo.Text();
    // The pause: the link is closed and the operator cannot reconnect or change the mode.
    ASSERT_TRUE(WaitFor([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
    Settle();
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
    EXPECT_FALSE(f.ConnectVrButton.Enabled());
    EXPECT_FALSE(f.EthernetdxfCheckBox.Enabled());
    EXPECT_FALSE(f.SerialdxfCheckBox.Enabled());
    EXPECT_FALSE(f.IPumIPEdit.Enabled());
    EXPECT_FALSE(f.StopVrDemoButton.Enabled());
    EXPECT_FALSE(f.ReadVrDemoButton.Enabled());
    Loop.advance(10000);
    ASSERT_TRUE(WaitFor([&] { return f.StatusMemo.Lines().back() == "Download Complete!"; }, 10000))
        << f.StatusMemo.Text();
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01 [VEXO]");
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_TRUE(f.ConnectVrButton.Enabled());
    EXPECT_TRUE(f.DownloadVrDemoButton.Enabled());
    EXPECT_TRUE(f.GetCrcVrDemoButton.Enabled());
    EXPECT_FALSE(f.StopVrDemoButton.Enabled());
    EXPECT_TRUE(f.CodeButton.Enabled());
    EXPECT_EQ(f.FirstFlashCrcdxfLabel.Caption(), f.ProgramCrcdxfLabel.Caption());
    EXPECT_EQ(vexo.firmware()->programmedPages(), (std::vector<std::uint16_t>{0, 767}));
    EXPECT_EQ(vexo.firmware()->internalProgrammings(), 1);
    // The download is over.
    EXPECT_FALSE(f.Download().Busy());

    // Disconnecting during a download stops it and empties the progress bar.
    f.DownloadVrDemoButton.click();   // its first request is on the wire now
    EXPECT_TRUE(f.StopVrDemoButton.Enabled());
    f.ConnectVrButton.click();
    EXPECT_EQ(f.StatusMemo.Lines().back(), "Download Stopped!");
    EXPECT_EQ(f.DownloaddxfProgressBar.Position(), 0);
    ASSERT_TRUE(WaitFor([&] { return f.EthernetdxfCheckBox.Enabled(); }));
    EXPECT_TRUE(f.ConnectVrButton.Enabled());
    EXPECT_TRUE(f.CodeButton.Enabled());
}

namespace {
// Which of the controls that the link and the download switch can be used, by caption.
std::map<std::string, bool> LinkControls(TMainForm& f) {
    std::map<std::string, bool> m;
    for (platform::Button* b : {&f.ConnectVrButton, &f.TINIReadVrDemoButton, &f.TINIWriteVrDemoButton,
                                &f.SetStaticConfigVrDemoButton, &f.DownloadVrDemoButton, &f.GetCrcVrDemoButton,
                                &f.StopVrDemoButton, &f.ReadVrDemoButton, &f.CodeButton})
        m[b->Caption() + (b == &f.ReadVrDemoButton ? " (Info)" : "")] = b->Enabled();
    m["Serial"] = f.SerialdxfCheckBox.Enabled();
    m["Ethernet"] = f.EthernetdxfCheckBox.Enabled();
    m["IP"] = f.IPumIPEdit.Enabled();
    m["lamp"] = f.ConnectionVrUserLed.Active();
    return m;
}
} // namespace

// The board drops the link while a download step or a flash-CRC read is unanswered: once
// its time-out has ended it, the window is left as the operator's Disconnect leaves it,
// Download and Get Flash CRC included.
TEST_F(PellixFixture, LinkDroppedByTheBoardLeavesTheControlsAsDisconnectDoes) {
    WriteFile("fw.hex", SmallHexFile());
    WriteFile("VexoManager.ini", "[Files]\nHexFileName=fw.hex\n");
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.109");
    auto& f = MakeForm();
    auto connect = [&] {
        ASSERT_TRUE(ConnectTcp("127.0.0.109"));
        ASSERT_TRUE(WaitFor([&] { return f.DownloadVrDemoButton.Enabled(); }));
        Settle();
    };

    ASSERT_NO_FATAL_FAILURE(connect());
    f.DownloadVrDemoButton.click();
    f.ConnectVrButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.EthernetdxfCheckBox.Enabled(); }));
    const auto afterDisconnect = LinkControls(f);
    EXPECT_FALSE(afterDisconnect.at("Download"));
    EXPECT_FALSE(afterDisconnect.at("Get Flash CRC"));

    struct Case {
        const char* name;
        std::uint16_t unanswered;
        platform::Button* button;
    };
    for (const Case& c : {Case{"download", pellix::download_reg::PageCrc, &f.DownloadVrDemoButton},
                          Case{"flash CRC read", pellix::download_reg::ExternalCrc, &f.GetCrcVrDemoButton}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(connect());
        const auto fault = Sim->addFault(sim::Fault::noReply().onAddress(c.unanswered).always());
        const std::size_t before = Sim->requestCount(sim::RequestMatch{}.onAddress(c.unanswered));
        c.button->click();
        ASSERT_TRUE(WaitFor([&] { return Sim->requestCount(sim::RequestMatch{}.onAddress(c.unanswered)) > before; }));
        Sim->dropConnections();
        ASSERT_TRUE(WaitFor([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
        for (int i = 0; i < 10 && f.Download().Busy(); ++i) {
            Loop.advance(3000);
            Settle(50);
        }
        EXPECT_FALSE(f.Download().Busy());
        EXPECT_EQ(LinkControls(f), afterDisconnect);
        Sim->removeFault(fault);
    }
}

TEST_F(PellixFixture, BrowseKeepsAFileOfTheProgramFolderByNameAndAnotherByPath) {
    WriteFile("fw.hex", SmallHexFile());
    auto& f = MakeForm();
    Dialogs.queueFileName(Folder + "fw.hex");
    f.CodeButton.click();
    EXPECT_EQ(f.HexFileName, "fw.hex");
    EXPECT_EQ(f.CodedxfLabel.Caption(), "fw.hex");
    EXPECT_EQ(f.StatusMemo.Lines().back(), "Reading HEX File...OK!");
    auto request = Dialogs.last().request;
    EXPECT_EQ(request.Title, "Load Program File");
    EXPECT_EQ(request.Filter, "HEX files(*.hex)|*.hex");
    // Cancelled, or a file that does not exist: nothing changes.
    f.CodeButton.click();
    Dialogs.queueFileName(Folder + "missing.hex");
    f.CodeButton.click();
    EXPECT_EQ(f.HexFileName, "fw.hex");
    // A file elsewhere is read from where it was chosen.
    std::filesystem::create_directory(Folder + "other");
    WriteFile("other/new.hex", SmallHexFile());
    Dialogs.queueFileName(Folder + "other/new.hex");
    f.CodeButton.click();
    EXPECT_EQ(f.HexFileName, Folder + "other/new.hex");
    EXPECT_EQ(f.CodedxfLabel.Caption(), "new.hex");
    EXPECT_EQ(f.StatusMemo.Lines().back(), "Reading HEX File...OK!");
}

// ---- over a serial line (pseudo-terminal) -------------------------------------------------

TEST_F(PellixFixture, SerialLinkIdentifiesWritesDownloadsAndDisconnects) {
    WriteFile("fw.hex", SmallHexFile());
    WriteFile("VexoManager.ini", "[Connection]\nMode=1\nCOM Port=2\n[Files]\nHexFileName=fw.hex\n");
    auto& vexo = Sim->install<sim::VexoBoard>(Vexo(107));
    std::string error;
    ASSERT_TRUE(Sim->startPty(&error)) << error;
    ASSERT_EQ(setenv("COM3", Sim->slavePath().c_str(), 1), 0);
    auto& f = MakeForm();
    ASSERT_TRUE(f.SerialdxfCheckBox.Checked());
    ASSERT_EQ(f.COMPortColumnComboBox.Text(), "COM3");
    f.MainStatusBar.setPanelText(1, " Requests: 99");
    f.ConnectVrButton.click();
    // The port opened inside Open and the first identification read went out at once.
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_EQ(f.MainStatusBar.PanelText(1), " Requests: 1");
    EXPECT_EQ(f.MainStatusBar.PanelText(2), " Responses: ");
    const std::string s = Stamp();
    EXPECT_EQ(f.LogMemo.Lines().at(0), s + "SerialModbusClient OnConnect Event");
    EXPECT_EQ(f.LogMemo.Lines().at(1), s + "S: FF 03 FF DE 00 0A 80 3D ");
    ASSERT_TRUE(WaitFor([&] { return f.Caption() == "Vexo Manager v1.01 [VEXO]" &&
                                     f.MainStatusBar.PanelText(0) == " SW Version: 1.07"; }));
    EXPECT_EQ(f.MainStatusBar.PanelText(2), " Responses: 2");
    EXPECT_FALSE(f.COMPortColumnComboBox.Enabled());
    EXPECT_FALSE(f.EthernetdxfCheckBox.Enabled());

    // Configuration write over the serial line.
    f.TINIReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.TCPTimeoutAdvEdit.Text() == "60"; }));
    Settle();
    f.MacAddressAdvEdit.setText("0A1B2C3D4E5F");
    std::size_t before = Sim->log().size();
    f.TINIWriteVrDemoButton.click();
    ASSERT_TRUE(WaitRequests(before + 7));
    Settle();
    EXPECT_EQ(RequestSummary(before), "16@1 16@18 16@28 6@26 6@34 6@35 6@26");
    EXPECT_EQ(Sim->getRegister(28), 0x0A1B);

    // A serial download waits 10 s and checks the internal CRC without closing the link.
    f.DownloadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.StatusMemo.Lines().back() == "Waiting..."; }, 10000)) << f.StatusMemo.Text();
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_TRUE(f.StopVrDemoButton.Enabled());
    Loop.advance(10000);
    ASSERT_TRUE(WaitFor([&] { return f.StatusMemo.Lines().back() == "Download Complete!"; })) << f.StatusMemo.Text();
    EXPECT_EQ(vexo.firmware()->programmedPages(), (std::vector<std::uint16_t>{0, 767}));

    f.ConnectVrButton.click();
    EXPECT_EQ(f.LogMemo.Lines().back(), s + "SerialModbusClient OnDisconnect Event");
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    EXPECT_TRUE(f.SerialdxfCheckBox.Enabled());
    EXPECT_FALSE(f.IPumIPEdit.Enabled());
    EXPECT_FALSE(f.TINIReadVrDemoButton.Enabled());
    unsetenv("COM3");
}

TEST_F(PellixFixture, APortThatCannotBeOpenedSaysWhyAndLeavesTheWindowAsItWas) {
    WriteFile("VexoManager.ini", "[Connection]\nMode=1\nCOM Port=3\n");
    Sim->install<sim::VexoBoard>(Vexo(107));
    std::string error;
    ASSERT_TRUE(Sim->startPty(&error)) << error;
    const std::string board = Sim->slavePath();
    WriteFile("plain-file", "x");
    // Another program holds the converter's port (it opens exclusively).
    const int holder = ::open(board.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    auto& f = MakeForm();
    const std::string setCom4 = " Set COM4 to the adapter's device, e.g. COM4=/dev/ttyUSB0.";
    const struct {
        std::string Device;
        std::string Message;
    } cases[] = {
        {Folder + "no-such-device", "Cannot open COM4 (" + Folder + "no-such-device): No such device. Is the adapter plugged in? \"ls /dev/serial/by-id/\" lists the adapters present."},
        {Folder + "plain-file", "Cannot open COM4 (" + Folder + "plain-file): Not a serial port." + setCom4},
        {board, "Cannot open COM4 (" + board + "): Device or resource busy."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        ASSERT_EQ(setenv("COM4", c.Device.c_str(), 1), 0);
        Dialogs.clear();
        f.LogMemo.clear();
        f.ConnectVrButton.click();
        Settle(50);
        ASSERT_EQ(Dialogs.messages().size(), 1u);
        EXPECT_EQ(Dialogs.last().text, c.Message);
        EXPECT_EQ(Dialogs.last().caption, "Warning");
        EXPECT_EQ(Dialogs.last().icon, platform::MsgIcon::Warning);
        EXPECT_EQ(f.LogMemo.Lines(), std::vector<std::string>{Stamp() + c.Message});
        EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
        EXPECT_FALSE(f.ConnectionVrUserLed.Active());
        EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    }
    EXPECT_EQ(Sim->log().size(), 0u);   // nothing was sent

    // The port is free again: the next Connect identifies the converter.
    ::close(holder);
    Dialogs.clear();
    f.ConnectVrButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.Caption() == "Vexo Manager v1.01 [VEXO]"; }));
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_TRUE(Dialogs.empty());
    unsetenv("COM4");
}

TEST_F(PellixFixture, TheDailyLogFileIsWrittenBesideTheProgram) {
    WriteFile("VexoManager.ini", "[Log File]\nLevel=2\nExists=0\nEnabled=1\n");
    Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.87");
    auto& f = MakeForm();
    ASSERT_TRUE(ConnectTcp("127.0.0.87"));
    Settle();
    std::string day = Stamp().substr(0, 10);
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (entry.path().filename().string().find(day) != std::string::npos) text = ReadFile(entry.path().filename().string());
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
    Sim->addFault(sim::Fault::exception(2).onFunction(3).onAddress(0));
    f.TINIReadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.MainStatusBar.PanelText(3) == " Exceptions: 1"; }));
    Settle();
    const auto& lines = f.LogMemo.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Stamp() + "Exception: UnitID=255"), lines.end());
    // The controls keep what they held; the MAC read behind it was answered.
    EXPECT_EQ(f.HardwareVersionAdvEdit.Text(), "");
    EXPECT_EQ(f.MacAddressAdvEdit.Text(), "001A2B3C4D5E");
    EXPECT_TRUE(Dialogs.empty());
}
