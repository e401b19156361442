// The "Parameters" tab of the Quorvel window against the J7 board simulator over Modbus
// TCP (127.0.0.150-158:502): Save, Load, Verify and Compare of whole parameter sets with
// the shipped definition files, and the ways a transfer can be cut short.

#include "QuorvelParametersSupport.h"
#include "QuorvelSimSupport.h"

#include "boardconsole/ParameterFiles.h"
#include "tests/platform_core/PipeGuard.h"

#include <functional>
#include <tuple>

using namespace quorveltest;

namespace {

class QuorvelParameters : public consoletest::ParametersPageFixture<QuorvelSim> {
protected:
    TestForm& startWithBoard(const std::string& address)
    {
        installDefinitionFiles(dir);
        startTcp(address);
        TestForm& f = startConnected();
        f.MainPageControl.selectPage(f.ParametersTabSheet);
        settle();
        simulator.clearLog();
        return f;
    }
    // A Save cut short by the link going down: "ERROR!", the page back, no file.
    void expectLinkDownEndsTheTransfer(const std::string& address, const std::function<void()>& cut)
    {
        startWithBoard(address);
        ParametersPageFixture::expectLinkDownEndsTheTransfer(cut);
    }
};

} // namespace

TEST_F(QuorvelParameters, SaveKeepsEveryRegisterOfTheBoardUnderItsKeyAndShowsIt)
{
    TestForm& f = startWithBoard("127.0.0.150");
    simulator.setRegister(152, 60000);   // a simulation time beyond the signed range
    simulator.setSigned(29, -2047);

    transfer(f.SaveButton, file("board.cnf"));

    EXPECT_EQ(logged(), itemRequests(false));
    EXPECT_EQ(f.ParametersMemo.Lines(),
              (std::vector<std::string>{"Read Configuration From Board...",
                                        "Save Configuration To File: " + file("board.cnf")}));
    EXPECT_TRUE(pageGivenBack());

    // One key per register: the item's key, or the key with the register's index.
    const platform::IniFile ini(file("board.cnf"));
    std::size_t keys = 0;
    for (const boardconsole::TParamDataStr& item : items()) {
        for (std::int32_t k = 0; k < item.Registers; ++k) {
            const std::string key = item.Registers == 1 ? item.Ident : item.Ident + std::to_string(k);
            EXPECT_EQ(ini.ReadInteger(item.Section, key, 99999),
                      simulator.getSigned(static_cast<std::uint16_t>(item.FirstRegister + k)))
                << item.Section << " " << key;
        }
        keys += static_cast<std::size_t>(item.Registers);
    }
    std::size_t written = 0;
    for (const std::string& section : ini.ReadSections())
        written += ini.ReadSection(section).size();
    EXPECT_EQ(written, keys);
    EXPECT_EQ(ini.ReadString("InOut", "SimulationTimes0", ""), "-5536");
    EXPECT_EQ(ini.ReadString("Schedule", "ScheduleTimes41", ""), "1320");

    // The tabs show what the board holds, and showing it wrote nothing back.
    EXPECT_EQ(f.SimT1AdvEdit.Text(), "6000");
    EXPECT_EQ(f.SupplyAirAdvEdit.Text(), "-20.47");
    EXPECT_EQ(f.Int11AdvMaskEdit.Text(), " 8:00");   // Sunday, a weekend day of the board
    EXPECT_TRUE(simulator.log().writes().empty());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(QuorvelParameters, LoadWritesTheFileItemByItemThenVerifyAndCompareJudgeTheBoard)
{
    TestForm& f = startWithBoard("127.0.0.151");
    writeSampleFile(file("sample.cnf"), items());

    transfer(f.LoadButton, file("sample.cnf"));

    // Function 6 for an item of one register, 16 for more, one item after the other.
    EXPECT_EQ(logged(), itemRequests(true));
    for (const boardconsole::TParamDataStr& item : items()) {
        const std::vector<std::int16_t>& values = SampleValues(item.Ident);
        for (std::int32_t k = 0; k < item.Registers; ++k)
            EXPECT_EQ(simulator.getSigned(static_cast<std::uint16_t>(item.FirstRegister + k)),
                      values[static_cast<std::size_t>(k)])
                << item.Ident << k;
    }
    EXPECT_EQ(f.ParametersMemo.Lines(),
              (std::vector<std::string>{"Load Configuration From File: " + file("sample.cnf"),
                                        "Write Configuration To Board..."}));
    EXPECT_TRUE(pageGivenBack());
    EXPECT_EQ(f.SupplyAirAdvEdit.Text(), "-20.47");   // the tabs show the set written

    expectVerifyAndCompareJudgeTheBoard(file("sample.cnf"), 131 + 3 * 6 + 2);   // Saturday's third level
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(QuorvelParameters, BoardWithCorrectionSavesItsCorrectionItemsAfterF2)
{
    boardOptions.boardType = 1;
    TestForm& f = startWithBoard("127.0.0.152");
    EXPECT_EQ(f.Transfer().ItemCount(), 74);

    int key = platform::keys::F2;
    f.FormKeyDown(key, 0);
    settle();
    simulator.clearLog();
    ASSERT_EQ(f.Transfer().ItemCount(), 77);

    transfer(f.SaveButton, file("with.cnf"));
    EXPECT_EQ(logged(), itemRequests(false));
    const platform::IniFile ini(file("with.cnf"));
    EXPECT_EQ(ini.ReadInteger("TemperatureCorrection", "TCorValue", 99), 2);
    EXPECT_EQ(ini.ReadInteger("TemperatureCorrection", "TCorStart", 0), 480);
    EXPECT_EQ(ini.ReadInteger("TemperatureCorrection", "TCorStop", 0), 1080);
    EXPECT_EQ(f.TCorStartAdvMaskEdit.Text(), " 8:00");
    EXPECT_EQ(f.CorrectionStop(), 1080);
}

TEST_F(QuorvelParameters, BoardTypeKeysWaitForARunningTransfer)
{
    TestForm& f = startWithBoard("127.0.0.153");
    const std::string title = f.Caption();

    dialogs.queueFileName(file("board.cnf"));
    f.SaveButton.click();
    ASSERT_TRUE(f.Transfer().ChainRunning());
    // F2 would free the items the chain is reading into.
    int key = platform::keys::F2;
    f.FormKeyDown(key, 0);
    EXPECT_EQ(f.BoardType(), 0);
    EXPECT_EQ(f.Caption(), title);
    ASSERT_TRUE(pump([&] { return !f.Transfer().ChainRunning(); }));
    EXPECT_EQ(lastLine(), "Save Configuration To File: " + file("board.cnf"));
    EXPECT_TRUE(std::filesystem::exists(file("board.cnf")));

    // Once the transfer has ended the key works.
    f.FormKeyDown(key, 0);
    EXPECT_EQ(f.BoardType(), 1);
    EXPECT_EQ(f.Transfer().ItemCount(), 77);
}

TEST_F(QuorvelParameters, DisconnectEndsTheTransfer)
{
    expectLinkDownEndsTheTransfer("127.0.0.154", [this] { form->ConnectVrButton.click(); });
}

TEST_F(QuorvelParameters, ALinkTheBoardClosesEndsTheTransfer)
{
    expectLinkDownEndsTheTransfer("127.0.0.156", [this] { simulator.dropConnections(); });
}

TEST_F(QuorvelParameters, TimeOutInTheMiddleEndsTheTransferAndItsLateReplyIsIgnored)
{
    TestForm& f = startWithBoard("127.0.0.155");
    // The timers' read goes unanswered until the link is made again.
    simulator.addFault(sim::Fault::noReply().onFunction(3).onAddress(169).times(2));

    dialogs.queueFileName(file("late.cnf"));
    f.SaveButton.click();
    ASSERT_TRUE(pump([&] { return simulator.requestCount(reads(169)) >= 1; }));
    loop.advance(3000);   // the request is sent once more
    ASSERT_TRUE(pump([&] { return simulator.requestCount(reads(169)) >= 2; }));
    loop.advance(3000);   // final time-out

    EXPECT_FALSE(f.Transfer().ChainRunning());
    EXPECT_EQ(errorWindows(), 1);
    EXPECT_EQ(lastLine(), "ERROR!");
    EXPECT_TRUE(pageGivenBack());
    const std::size_t lines = f.ParametersMemo.LineCount();

    // The client makes the link again and sends the timed-out read once more; its
    // reply belongs to a transfer that has ended.
    loop.advance(10000);
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    ASSERT_TRUE(pump([&] { return simulator.requestCount(reads(169)) >= 3; }));
    settle();
    EXPECT_FALSE(f.Transfer().ChainRunning());
    EXPECT_EQ(f.ParametersMemo.LineCount(), lines);
    EXPECT_FALSE(std::filesystem::exists(file("late.cnf")));
    EXPECT_EQ(simulator.requestCount(sim::RequestMatch{}.onFunction(3).onAddress(37)), 0u);
}

#ifndef OTHER_CONSOLE_DEFINITION
#error "OTHER_CONSOLE_DEFINITION names the other console's definition file"
#endif

TEST_F(QuorvelParameters, FilesThatAreNotASetOfThisBoardAreRefusedBeforeAnythingIsSentOrShown)
{
    boardOptions.boardType = 1;
    TestForm& f = startWithBoard("127.0.0.157");
    int key = platform::keys::F2;
    f.FormKeyDown(key, 0);
    settle();
    ASSERT_EQ(f.Transfer().ItemCount(), 77);
    writeSampleFile(file("sample.cnf"), items());

    std::vector<consoletest::HostileFile> files =
        hostileFiles(file("sample.cnf"), OTHER_CONSOLE_DEFINITION, 28, 77);
    // A set of the board type without temperature correction lacks its three items.
    installDefinitionFiles(dir);
    const boardconsole::DefinitionFile without = boardconsole::ReadDefinitionFile(
        (dir / "deffiles" / "j7_0parameters.def").string(), quorvel::ParameterBindingsWithoutCorrection);
    ASSERT_EQ(without.Items.size(), 74u);
    writeSampleFile(file("without.cnf"), without.Items);
    files.push_back({"a set of the other board type", file("without.cnf"), "",
                     "Missing in the file, read as 0: [TemperatureCorrection] TCorValue, TCorStart, TCorStop"});

    expectHostileFiles(files, file("sample.cnf"));
}

TEST_F(QuorvelParameters, SaveRefusesWhatLoadWouldRefuseAndWritesThroughLinksAndMarks)
{
    startWithBoard("127.0.0.158");
    const coretest::PipeGuard guard({pipe()});
    expectSaveTargets(saveTargets());
}
