// The converter manager's Download page wiring against a simulated converter over TCP,
// and the whole window over a serial line (a pseudo-terminal).
#include "PellixTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace pellix_test;
using pellix::TMainForm;

// ---- Download page wiring -------------------------------------------------------------------

namespace {
// An Intel HEX file with one 16-byte data record at address 0.
std::string SmallHexFile() {
    // The record starts with byte count 0x10, address 0000 and type 00, so the running checksum
    // starts at 0x10, the only non-zero header byte.
    std::string line = ":10000000";
    unsigned sum = 0x10;
    char buf[4];
    for (unsigned i = 0; i < 16; ++i) {
        // The data bytes are i*37+5 modulo 256: 0x05 and 0x2A for i = 0 and 1, up to 0x0B and 0x30
        // for i = 14 and 15.
        unsigned b = (i * 37 + 5) & 0xFF;
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    // The checksum is the two's complement of the low byte of the sum: 16 + 1704 = 1720, whose low
    // byte is 0xB8, so the record ends in 48. The final & 0xFF turns a low byte of 0 into 00
    // instead of 100.
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    // The second line is the standard Intel HEX end-of-file record.
    return line + buf + "\n:00000001FF\n";
}
} // namespace

TEST_F(PellixFixture, DownloadOverEthernetPausesTheLinkAndResumesAfterTheIdentification) {
    WriteFile("fw.hex", SmallHexFile());
    WriteFile("VexoManager.ini", "[Files]\nHexFileName=fw.hex\n");
    auto& vexo = Sim->install<sim::VexoBoard>(Vexo(102));
    StartTcp("127.0.0.86");
    auto& f = MakeForm();
    // The HEX file is read when the form is made, before any link exists, so the status memo, the
    // program CRC and the progress bar range are already set here.
    EXPECT_EQ(f.StatusMemo.Lines(), std::vector<std::string>{"Reading HEX File...OK!"});
    EXPECT_EQ(f.ProgramCrcdxfLabel.Caption().size(), 6u);
    EXPECT_EQ(f.DownloaddxfProgressBar.Max(), 200);
    ASSERT_TRUE(ConnectTcp("127.0.0.86"));
    // Download becomes enabled only after the identification has finished.
    ASSERT_TRUE(WaitFor([&] { return f.DownloadVrDemoButton.Enabled(); }));
    Settle();

    f.DownloadVrDemoButton.click();
    // While a download runs, Browse and Download are disabled, and Stop is the only button that
    // ends it.
    EXPECT_FALSE(f.CodeButton.Enabled());
    EXPECT_FALSE(f.DownloadVrDemoButton.Enabled());
    EXPECT_TRUE(f.StopVrDemoButton.Enabled());
    // The larger limit covers the download steps that come before the pause.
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
    // Moves the window's clock on by 10 s, so the pause ends without real waiting; the link is
    // then opened again and the board is identified anew, which brings back the [VEXO] suffix
    // checked below.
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
    // The CRC read back from the flash must match the one computed from the file.
    EXPECT_EQ(f.FirstFlashCrcdxfLabel.Caption(), f.ProgramCrcdxfLabel.Caption());
    // Two pages of the simulated firmware were programmed, and the internal programming ran once.
    EXPECT_EQ(vexo.firmware()->programmedPages(), (std::vector<std::uint16_t>{0, 767}));
    EXPECT_EQ(vexo.firmware()->internalProgrammings(), 1);
    // The download is over.
    EXPECT_FALSE(f.Download().Busy());

    // Disconnecting during a download stops it and empties the progress bar.
    f.DownloadVrDemoButton.click();   // its first request is on the wire now
    EXPECT_TRUE(f.StopVrDemoButton.Enabled());
    // The same button now reads Disconnect; clicking it during the download stops the download at
    // once, before the link has finished closing.
    f.ConnectVrButton.click();
    EXPECT_EQ(f.StatusMemo.Lines().back(), "Download Stopped!");
    EXPECT_EQ(f.DownloaddxfProgressBar.Position(), 0);
    // The mode boxes come back only after the close completes, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return f.EthernetdxfCheckBox.Enabled(); }));
    EXPECT_TRUE(f.ConnectVrButton.Enabled());
    EXPECT_TRUE(f.CodeButton.Enabled());
}

namespace {
// Which of the controls that the link and the download switch can be used, by caption.
std::map<std::string, bool> LinkControls(TMainForm& f) {
    // The map is keyed by caption so that two states can be compared as whole maps; the Info read
    // button gets a suffix so its key stays apart from any other button's caption.
    std::map<std::string, bool> m;
    for (platform::Button* b : {&f.ConnectVrButton, &f.TINIReadVrDemoButton, &f.TINIWriteVrDemoButton,
                                &f.SetStaticConfigVrDemoButton, &f.DownloadVrDemoButton, &f.GetCrcVrDemoButton,
                                &f.StopVrDemoButton, &f.ReadVrDemoButton, &f.CodeButton})
        m[b->Caption() + (b == &f.ReadVrDemoButton ? " (Info)" : "")] = b->Enabled();
    m["Serial"] = f.SerialdxfCheckBox.Enabled();
    m["Ethernet"] = f.EthernetdxfCheckBox.Enabled();
    m["IP"] = f.IPumIPEdit.Enabled();
    // The lamp is part of the compared state, alongside the enabled flags.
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
    // An ASSERT inside the lambda only returns from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test when it fails.
    auto connect = [&] {
        ASSERT_TRUE(ConnectTcp("127.0.0.109"));
        ASSERT_TRUE(WaitFor([&] { return f.DownloadVrDemoButton.Enabled(); }));
        Settle();
    };

    ASSERT_NO_FATAL_FAILURE(connect());
    // The reference state is a download that was started and then ended by the operator's
    // Disconnect.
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
    // There is one case for each kind of request left pending: a download step stuck on the page
    // CRC register, and a flash-CRC read stuck on the external CRC register.
    for (const Case& c : {Case{"download", pellix::download_reg::PageCrc, &f.DownloadVrDemoButton},
                          Case{"flash CRC read", pellix::download_reg::ExternalCrc, &f.GetCrcVrDemoButton}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(connect());
        // The fault keeps the board silent at that address for every request, repeats included.
        const auto fault = Sim->addFault(sim::Fault::noReply().onAddress(c.unanswered).always());
        // Counting up from the current total means the wait below sees only requests made in this
        // case.
        const std::size_t before = Sim->requestCount(sim::RequestMatch{}.onAddress(c.unanswered));
        c.button->click();
        ASSERT_TRUE(WaitFor([&] { return Sim->requestCount(sim::RequestMatch{}.onAddress(c.unanswered)) > before; }));
        // Closes the link from the board's side while the request is still unanswered.
        Sim->dropConnections();
        ASSERT_TRUE(WaitFor([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
        // Up to ten steps of 3 s on the window's clock let the pending request's time-outs run
        // out; the loop ends early once the download reports that it is idle.
        for (int i = 0; i < 10 && f.Download().Busy(); ++i) {
            Loop.advance(3000);
            Settle(50);
        }
        EXPECT_FALSE(f.Download().Busy());
        EXPECT_EQ(LinkControls(f), afterDisconnect);
        // The fault is removed so that the next case starts with only its own fault.
        Sim->removeFault(fault);
    }
}

TEST_F(PellixFixture, BrowseKeepsAFileOfTheProgramFolderByNameAndAnotherByPath) {
    WriteFile("fw.hex", SmallHexFile());
    auto& f = MakeForm();
    // The queued name answers the next file dialog; a file inside the program folder is kept by
    // its bare name.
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
    // Outside the program folder the full path is kept, while the label shows only the file name.
    EXPECT_EQ(f.HexFileName, Folder + "other/new.hex");
    EXPECT_EQ(f.CodedxfLabel.Caption(), "new.hex");
    EXPECT_EQ(f.StatusMemo.Lines().back(), "Reading HEX File...OK!");
}

// ---- over a serial line (pseudo-terminal) -------------------------------------------------

TEST_F(PellixFixture, SerialLinkIdentifiesWritesDownloadsAndDisconnects) {
    WriteFile("fw.hex", SmallHexFile());
    // Mode=1 selects the serial line; COM Port is a zero-based index, so 2 selects COM3.
    WriteFile("VexoManager.ini", "[Connection]\nMode=1\nCOM Port=2\n[Files]\nHexFileName=fw.hex\n");
    auto& vexo = Sim->install<sim::VexoBoard>(Vexo(107));
    std::string error;
    ASSERT_TRUE(Sim->startPty(&error)) << error;
    // The port name is looked up in the environment, so COM3 is pointed at the simulator's
    // pseudo-terminal.
    ASSERT_EQ(setenv("COM3", Sim->slavePath().c_str(), 1), 0);
    auto& f = MakeForm();
    ASSERT_TRUE(f.SerialdxfCheckBox.Checked());
    ASSERT_EQ(f.COMPortColumnComboBox.Text(), "COM3");
    // The stale text in the Requests panel shows that Connect resets the counter rather than
    // adding to it.
    f.MainStatusBar.setPanelText(1, " Requests: 99");
    f.ConnectVrButton.click();
    // The port opened inside Open and the first identification read went out at once.
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    // A serial Connect is synchronous: by the time click returns, the port is open and one request
    // has been counted.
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
    // Waiting for a value from the read makes sure the configuration read is done before the MAC
    // edit is changed.
    ASSERT_TRUE(WaitFor([&] { return f.TCPTimeoutAdvEdit.Text() == "60"; }));
    Settle();
    f.MacAddressAdvEdit.setText("0A1B2C3D4E5F");
    std::size_t before = Sim->log().size();
    f.TINIWriteVrDemoButton.click();
    // The write sends seven requests, and their order is checked in the simulator's log from the
    // count taken before.
    ASSERT_TRUE(WaitRequests(before + 7));
    Settle();
    // Each entry pairs a function code with a start address: the block writes (16) come first,
    // then the single-register writes (6).
    EXPECT_EQ(RequestSummary(before), "16@1 16@18 16@28 6@26 6@34 6@35 6@26");
    // The first MAC register takes the first two bytes of the edit's twelve hex digits.
    EXPECT_EQ(Sim->getRegister(28), 0x0A1B);

    // A serial download waits 10 s and checks the internal CRC without closing the link.
    f.DownloadVrDemoButton.click();
    ASSERT_TRUE(WaitFor([&] { return f.StatusMemo.Lines().back() == "Waiting..."; }, 10000)) << f.StatusMemo.Text();
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Disconnect");
    EXPECT_TRUE(f.StopVrDemoButton.Enabled());
    Loop.advance(10000);
    ASSERT_TRUE(WaitFor([&] { return f.StatusMemo.Lines().back() == "Download Complete!"; })) << f.StatusMemo.Text();
    EXPECT_EQ(vexo.firmware()->programmedPages(), (std::vector<std::uint16_t>{0, 767}));

    // A serial disconnect is synchronous too, so the log, caption and controls are checked
    // straight after the click.
    f.ConnectVrButton.click();
    EXPECT_EQ(f.LogMemo.Lines().back(), s + "SerialModbusClient OnDisconnect Event");
    EXPECT_EQ(f.Caption(), "Vexo Manager v1.01");
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_TRUE(f.COMPortColumnComboBox.Enabled());
    EXPECT_TRUE(f.SerialdxfCheckBox.Enabled());
    // In serial mode the IP edit stays disabled after the disconnect; only the serial-side
    // controls come back.
    EXPECT_FALSE(f.IPumIPEdit.Enabled());
    EXPECT_FALSE(f.TINIReadVrDemoButton.Enabled());
    // Cleared so that later tests do not find COM3 set.
    unsetenv("COM3");
}

TEST_F(PellixFixture, APortThatCannotBeOpenedSaysWhyAndLeavesTheWindowAsItWas) {
    // COM Port=3 selects COM4, the name that each case below points somewhere else.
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
    // This is the hint the window adds when the device is not a serial port.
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
        // Each case starts with no dialogs and an empty log, so exactly one warning and one log
        // line are checked.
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
    // None of the failed opens reached the board.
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
