// The converter manager's Configuration and Info pages against a simulated converter
// over TCP.
#include "PellixTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pellix_test;
using pellix::TMainForm;

// ---- Configuration page -----------------------------------------------------------------

TEST_F(PellixFixture, ConfigurationReadOfAVexoShowsEveryField) {
    // Vexo(107) gives firmware version 107, which the status bar shows as "1.07". The socket
    // time-out of 150000 ms appears on the page in whole minutes: 150000 / 60000 = 2.5, shown as
    // "2".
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
    // The log length is taken after Settle so that RequestSummary covers only the requests the
    // read button causes, not the traffic of connecting.
    std::size_t before = Sim->log().size();
    f.TINIReadVrDemoButton.click();
    // The wait ends only when the TCP time-out and the max address both show the board's values.
    ASSERT_TRUE(WaitFor([&] { return f.TCPTimeoutAdvEdit.Text() == "45" && f.MaxAddressAdvEdit.Text() == "200"; }));
    // The read is three function-3 requests, at registers 0, 28 and 26. The third one reads a
    // single register.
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
    // The 48-bit MAC is shown as twelve hex digits, leading zeros kept.
    EXPECT_EQ(f.MacAddressAdvEdit.Text(), "00AB0CDEF012");
    EXPECT_EQ(f.CurrentMacAddressAdvEdit.Text(), "00AB0CDEF012");
    EXPECT_EQ(f.MinAddressAdvEdit.Text(), "5");
    EXPECT_EQ(f.MainStatusBar.PanelText(0), " SW Version: 1.07");
}

// After a read fills the page, every field is changed and written back. The test checks the order
// and content of all seven requests.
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
    // A nine-register block goes to register 1, three registers to 18 and the MAC to 28. Then
    // single writes go to 26, 34, 35 and 26 again.
    EXPECT_EQ(RequestSummary(before), "16@1 16@18 16@28 6@26 6@34 6@35 6@26");
    auto log = Sim->log();
    EXPECT_EQ(log[before].values, (std::vector<std::uint16_t>{9, 65535, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8,
                                                               0x0101, 24}));
    // The socket time-out of 1 minute goes out as 60000 ms. The last two values are its high and
    // low words.
    EXPECT_EQ(log[before + 1].values, (std::vector<std::uint16_t>{0, 0, 60000}));
    EXPECT_EQ(log[before + 2].values, (std::vector<std::uint16_t>{0x0A1B, 0x2C3D, 0x4E5F}));
    EXPECT_EQ(log[before + 3].values, std::vector<std::uint16_t>{30});
    EXPECT_EQ(log[before + 4].values, std::vector<std::uint16_t>{2});
    EXPECT_EQ(log[before + 5].values, std::vector<std::uint16_t>{250});
    EXPECT_EQ(log[before + 6].values, std::vector<std::uint16_t>{30});
    // Register 20 holds the low word of the time-out after the write.
    EXPECT_EQ(Sim->getRegister(20), 60000);
    const auto& lines = f.LogMemo.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Stamp() + "On Good Reply 16"), 7);
}

// Register 26 is read and written only when the firmware version is at least 107. The TCP time-out
// edit is enabled only from that version.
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
        // Each case gets a fresh simulator, log and address, so the two boards never share state.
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
        // This board's read includes no MAC request, so the MAC field shows all zeros.
        EXPECT_EQ(f.MacAddressAdvEdit.Text(), "000000000000");
        EXPECT_EQ(f.TCPTimeoutAdvEdit.Enabled(), c.version >= 107);
        before = Sim->log().size();
        f.TINIWriteVrDemoButton.click();
        // A fixed settle is used here because no field changes after a write that a wait could
        // watch for.
        Settle(300);
        EXPECT_EQ(RequestSummary(before), c.writes) << c.version;
        EXPECT_EQ(Sim->log().count(sim::RequestMatch{}.onAddress(26).onFunction(6)), c.version >= 107 ? 1u : 0u);
        EXPECT_TRUE(Dialogs.empty());
        // Dropping the form lets the next case's MakeForm build a new one.
        Form.reset();
    }
}

// Each field that cannot hold its value blocks the whole write. No request leaves, one warning
// appears, and the focus goes to the bad field.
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
        // The old text is restored after each case, so only one field is out of range at a time.
        std::string old = c.field->Text();
        c.field->setText(c.text);
        // Clearing the dialogs makes the count of exactly one belong to this case.
        Dialogs.clear();
        std::size_t before = Sim->log().size();
        f.TINIWriteVrDemoButton.click();
        Settle(100);
        // The log size is unchanged, so not even the requests for the valid fields went out.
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
    // The second request carries the time-out as 0xFFFF, 0x4740, after the leading 0.
    EXPECT_EQ(Sim->log()[before + 1].values, (std::vector<std::uint16_t>{0, 0xFFFF, 0x4740}));
}

// The exit checks accept the min address from 1 to 253 and the address up to 255. They refuse a
// min address of 0, a max address of 254, an address of 256 and a keep-days value of 0.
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
        // The edit and the log group box are made enabled and visible before the edit takes the
        // focus.
        c.edit->setEnabled(true);
        c.edit->setVisible(true);
        f.LogGroupBox.setVisible(true);
        c.edit->focus();
        c.edit->setText(c.text);
        Dialogs.clear();
        // Character 13 is the carriage return that the Enter key produces.
        char enter = 13;
        c.edit->OnKeyPress(*c.edit, enter);   // Enter runs the exit check
        EXPECT_EQ(Dialogs.shown("Input range error!"), !c.accepted) << c.text;
        // The focus stays in the edit whether the value was accepted or refused.
        EXPECT_EQ(f.ActiveControl(), c.edit);
        c.edit->setText("1");   // so that the next field can take the focus
    }
    // An accepted keep-days value goes to the client.
    f.LogAdvEdit.setText("12");
    // Only an accepted value reaches the client. The refused 0 afterwards leaves the client at 12.
    f.LogAdvEditExit();
    EXPECT_EQ(f.Client()->LogFileExistTime(), 12);
    f.LogAdvEdit.setText("0");
    f.LogAdvEditExit();
    EXPECT_EQ(f.Client()->LogFileExistTime(), 12);
    f.LogAdvEdit.setText("12");
    // Clicking the log box turns logging on in the client.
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
        // The client's address is cleared so the Enter path must set it again by itself.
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
    // Registers 3 and 4 are given values that must show up in registers 10 and 11 after the
    // command.
    Sim->setRegisters(3, {0x0A00, 0x0009});
    std::size_t before = Sim->log().size();
    f.SetStaticConfigVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.LogMemo.Lines().back() == Stamp() + "On Good Reply 6"; }));
    // The command is a single function-6 write of 1 to register 17. The board then copies the
    // static values into the current ones.
    EXPECT_EQ(RequestSummary(before), "6@17");
    EXPECT_EQ(Sim->log()[before].values, std::vector<std::uint16_t>{1});
    EXPECT_EQ(Sim->getRegister(10), 0x0A00);
    EXPECT_EQ(Sim->getRegister(11), 0x0009);
}

// ---- Info page --------------------------------------------------------------------------

TEST_F(PellixFixture, InfoPageReadsBoardInformationAndIdentity) {
    auto o = Vexo(102);
    // The reset cause 0x0021 sets bits 0 and 5, which tick Reset1 and Reset6 and leave Reset2 and
    // Reset5 clear.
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
    // The board information comes from register 38 and the identity from register 65500.
    EXPECT_EQ(RequestSummary(before), "3@38 3@65500");
    EXPECT_TRUE(f.Reset1dxfCheckBox.Checked());
    EXPECT_FALSE(f.Reset2dxfCheckBox.Checked());
    EXPECT_FALSE(f.Reset5dxfCheckBox.Checked());
    EXPECT_TRUE(f.Reset6dxfCheckBox.Checked());
    EXPECT_EQ(f.FlashStatusdxfLabel.Caption(), "CRC2 Error");
    EXPECT_EQ(f.TasksdxfLabel.Caption(), "17");
    // A link speed of 1 shows "10 Mbit/s", and a link status of 0 shows "Not ready".
    EXPECT_EQ(f.LinkSpeeddxfLabel.Caption(), "10 Mbit/s");
    EXPECT_EQ(f.LinkStatusdxfLabel.Caption(), "Not ready");
    // rfind from position 0 tests only that the OS time starts with one day, one hour and one
    // minute.
    EXPECT_EQ(f.OsTimedxfLabel.Caption().rfind("1-01:01:", 0), 0u) << f.OsTimedxfLabel.Caption();
    EXPECT_EQ(f.FlashManufacturerdxfLabel.Caption(), "Macronix");
    EXPECT_EQ(f.FlashTypedxfLabel.Caption(), "MX25L1606E");
    // The device ID is shown signed, so -2 stays "-2".
    EXPECT_EQ(f.DeviceIDAdvEdit.Text(), "-2");
    EXPECT_EQ(f.DeviceNameAdvEdit.Text(), "VEXO");
    // The window caption gets the device name in brackets.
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
    // The UTF-8 encoding of U+FFFD replaces each control character, DEL and byte above 0x7F.
    // Printable ASCII stays as it was.
    const std::string replacement = "\xEF\xBF\xBD";
    // The escape byte is replaced, and the printable "[0m" after it stays.
    EXPECT_EQ(f.FlashManufacturerdxfLabel.Caption(), "Macronix" + replacement + "[0m");
    EXPECT_EQ(f.FlashTypedxfLabel.Caption(), "MX25" + replacement + replacement);
    // The tab and DEL each become one replacement, and so does the lone 0xC3 at the end.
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
    // Checking the box reads register 27 at once.
    ASSERT_TRUE(WaitFor([&] { return f.NoOfSocketsVrLabel.Caption() == "1"; }));
    EXPECT_EQ(RequestSummary(before), "3@27");
    // One millisecond short of two seconds there is still only one request. The next read comes at
    // exactly 2000 ms.
    Loop.advance(1999);
    Settle(100);
    EXPECT_EQ(Sim->log().size(), before + 1);
    Loop.advance(1);
    ASSERT_TRUE(WaitRequests(before + 2));
    Settle();
    f.SocketdxfCheckBox.click();
    // Once the box is unchecked, no more reads happen even ten seconds later.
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
    // The timer reads nothing while the Debug page has never been current.
    f.ReadTimerTimer();
    Settle(100);
    EXPECT_EQ(Sim->log().size(), before);   // no Debug page has been current
    f.PageControl1.setActivePage(&f.DebugTabSheet);
    f.PageControl1Change();
    ASSERT_TRUE(WaitFor([&] { return f.DVDStaticText[1]->Caption() == "-2"; }));
    EXPECT_EQ(RequestSummary(before), "3@65450");
    // The same register is shown in decimal and hex: -2 is 0xFFFE and 300 is 0x012C.
    EXPECT_EQ(f.DVHStaticText[1]->Caption(), "0xFFFE");
    EXPECT_EQ(f.DVDStaticText[3]->Caption(), "300");
    EXPECT_EQ(f.DVHStaticText[3]->Caption(), "0x012C");
    // The Log page keeps the Debug page's mark.
    f.PageControl1.setActivePage(&f.LogTabSheet);
    f.PageControl1Change();
    // The Debug page's Tag stays 1 while the Log page is shown and drops to 0 on the Socket page.
    EXPECT_EQ(f.DebugTabSheet.Tag(), 1);
    f.PageControl1.setActivePage(&f.SocketTabSheet);
    f.PageControl1Change();
    EXPECT_EQ(f.DebugTabSheet.Tag(), 0);
    // The period edit's range.
    f.PeriodAdvEdit.setText("100");
    // 100 is refused and the period stays 2. The value 5 that follows is accepted.
    f.PeriodAdvEditExit();
    EXPECT_TRUE(Dialogs.shown("Input range error!"));
    EXPECT_EQ(f.ReadTimerPeriod, 2);
    f.PeriodAdvEdit.setText("5");
    f.PeriodAdvEditExit();
    EXPECT_EQ(f.ReadTimerPeriod, 5);
}
