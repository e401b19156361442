// The "Parameters" page of the Zandrel window against the K5 simulator over Modbus TCP
// (127.0.0.179-189, 197-199:502): Save, Load, Verify and Compare with the shipped definition
// file, the base set of 132 items and the extended set of 140 by firmware and by file,
// a write the controller refuses, and a link that goes down during a transfer.

#include "ZandrelParametersSupport.h"
#include "ZandrelTestSupport.h"

#include "boardconsole/ParameterFiles.h"
#include "tests/platform_core/PipeGuard.h"

#include <functional>
#include <tuple>

using namespace zandreltest;

namespace {

class ZandrelParameters : public consoletest::ParametersPageFixture<ZandrelSimFixture> {
protected:
    // Connected to a controller of this firmware, its version read, on the Parameters page.
    TestForm& connectTo(const std::string& address, std::uint16_t version = 2012)
    {
        installDefinitionFile(dir);
        startBoard(Link::Tcp, address, sim::K5Options{.version = version});
        TestForm& f = startConnected();
        tick();
        EXPECT_EQ(f.FirmwareVersion(), version);
        f.MainPageControl.selectPage(f.ParametersTabSheet);
        settle();
        simulator.clearLog();
        return f;
    }
    // The controller's registers of item i.
    std::vector<std::int16_t> board(const boardconsole::TParamDataStr& item) const
    {
        std::vector<std::int16_t> values;
        for (std::uint16_t v : simulator.getRegisters(item.FirstRegister, static_cast<std::uint32_t>(item.Registers)))
            values.push_back(static_cast<std::int16_t>(v));
        return values;
    }
};

struct Firmware {
    std::uint16_t version;
    std::size_t items;   // what a transfer covers without a file saying otherwise
    const char* address;
};
class ZandrelFirmware : public ZandrelParameters, public ::testing::WithParamInterface<Firmware> {};

class ZandrelLinkDown : public ZandrelParameters,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

} // namespace

TEST_P(ZandrelFirmware, SaveKeepsTheExtendedItemsOnlyOfFirmwareThatHasThem)
{
    const Firmware& fw = GetParam();
    TestForm& f = connectTo(fw.address, fw.version);
    transfer(f.SaveButton, file("board.cnf"));

    EXPECT_EQ(logged(), itemRequests(false, fw.items));
    EXPECT_EQ(f.Transfer().ActiveItemCount(), static_cast<int>(fw.items));
    EXPECT_EQ(f.ParametersMemo.Lines(), (std::vector<std::string>{"Read Configuration From Board...",
                                                                     "Save Configuration To File: " +
                                                                         file("board.cnf")}));
    EXPECT_TRUE(pageGivenBack());
    // One key per register of the items saved, none of the others.
    const platform::IniFile ini(file("board.cnf"));
    for (std::size_t i = 0; i < items().size(); ++i) {
        const boardconsole::TParamDataStr& item = items()[i];
        for (std::int32_t k = 0; k < item.Registers; ++k) {
            const std::string key = boardconsole::ConfigurationKey(item, k);
            if (i < fw.items)
                EXPECT_EQ(ini.ReadInteger(item.Section, key, 99999),
                          simulator.getSigned(static_cast<std::uint16_t>(item.FirstRegister + k)))
                    << key;
            else
                EXPECT_FALSE(ini.ValueExists(item.Section, key)) << key;
        }
    }
    // The pages show what was read, and showing it wrote nothing.
    EXPECT_EQ(f.SupplySPAdvEdit.Text(), "20");
    EXPECT_EQ(f.Int11AdvMaskEdit.Text(), " 8:00");
    EXPECT_TRUE(simulator.log().writes().empty());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_P(ZandrelFirmware, VerifyRightAfterStartComparesWithZeros)
{
    const Firmware& fw = GetParam();
    TestForm& f = connectTo(fw.address, fw.version);
    transfer(f.VerifyButton);
    EXPECT_EQ(logged(), itemRequests(false, fw.items));
    EXPECT_EQ(f.ParametersMemo.Lines(), (std::vector<std::string>{"Read Configuration From Board...", "ERROR!"}));
    EXPECT_TRUE(pageGivenBack());

    // A controller whose parameter registers are all 0 equals the file never loaded.
    for (const boardconsole::TParamDataStr& item : items())
        if (simulator.existsAll(item.FirstRegister, static_cast<std::uint32_t>(item.Registers)))
            simulator.setRegisters(item.FirstRegister,
                                   std::vector<std::uint16_t>(static_cast<std::size_t>(item.Registers), 0));
    transfer(f.VerifyButton);
    EXPECT_EQ(lastLine(), "OK!");
}

INSTANTIATE_TEST_SUITE_P(Versions, ZandrelFirmware,
                         ::testing::Values(Firmware{2012, 140, "127.0.0.180"}, Firmware{2011, 132, "127.0.0.181"},
                                           Firmware{2112, 140, "127.0.0.182"}, Firmware{2010, 132, "127.0.0.183"}),
                         // Not the bare number: ctest would take a name of digits for an index
                         // and name the test after the parameter's bytes, which change every run.
                         [](const ::testing::TestParamInfo<Firmware>& i) {
                             return "Firmware" + std::to_string(i.param.version);
                         });

TEST_F(ZandrelParameters, LoadPutsTheFileIntoTheControllerThenVerifyAndCompareJudgeIt)
{
    TestForm& f = connectTo("127.0.0.184");
    writeSampleFile(file("sample.cnf"), items(), 140);

    transfer(f.LoadButton, file("sample.cnf"));
    EXPECT_TRUE(f.ExtendedInFile());
    // Function 6 for an item of one register, 16 for more, one item after the other.
    EXPECT_EQ(logged(), itemRequests(true, 140));
    for (const boardconsole::TParamDataStr& item : items())
        EXPECT_EQ(board(item), SampleValues(item.Ident)) << item.Ident;
    EXPECT_EQ(f.ParametersMemo.Lines(), (std::vector<std::string>{"Load Configuration From File: " +
                                                                       file("sample.cnf"),
                                                                   "Write Configuration To Board..."}));
    EXPECT_TRUE(pageGivenBack());
    EXPECT_EQ(f.SupplySPAdvEdit.Text(), "21.5");   // the pages show the set written
    EXPECT_EQ(f.Coef10AdvEdit.Text(), "1233");

    expectVerifyAndCompareJudgeTheBoard(file("sample.cnf"), 874 + 3 * 6 + 2);   // Saturday's third level
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ZandrelParameters, ABaseFileGoesIntoAControllerWithTheExtendedItemsAsTheBaseSet)
{
    // A file saved from a 2011 controller, loaded into a 2012 one: Coef reads 0, so the
    // file holds the base set; the controller's extended registers keep their values.
    TestForm& f = connectTo("127.0.0.185", 2012);
    writeSampleFile(file("base.cnf"), items(), 132);
    const std::vector<std::uint16_t> extended = simulator.getRegisters(1070, 5);
    const std::vector<std::uint16_t> pressure = simulator.getRegisters(1304, 10);
    transfer(f.LoadButton, file("base.cnf"));
    EXPECT_FALSE(f.ExtendedInFile());
    EXPECT_EQ(logged(), itemRequests(true, 132));
    EXPECT_EQ(simulator.getRegisters(1070, 5), extended);
    EXPECT_EQ(simulator.getRegisters(1304, 10), pressure);
    EXPECT_EQ(board(items()[131]), SampleValues("EKp"));
    // Verify compares what was loaded: the base set.
    simulator.clearLog();
    transfer(f.VerifyButton);
    EXPECT_EQ(logged(), itemRequests(false, 132));
    EXPECT_EQ(lastLine(), "OK!");
}

TEST_F(ZandrelParameters, AFullFileGoesIntoAControllerWithoutTheExtendedItemsAsTheBaseSet)
{
    TestForm& older = connectTo("127.0.0.186", 2011);
    writeSampleFile(file("full.cnf"), items(), 140);
    transfer(older.LoadButton, file("full.cnf"));
    EXPECT_TRUE(older.ExtendedInFile());
    EXPECT_FALSE(older.ExtendedSupported());
    EXPECT_EQ(logged(), itemRequests(true, 132));
    EXPECT_EQ(lastLine(), "Write Configuration To Board...");
}

TEST_F(ZandrelParameters, AWriteTheControllerRefusesEndsTheLoadNamingTheItemAndThePagesShowTheFile)
{
    TestForm& f = connectTo("127.0.0.187");
    writeSampleFile(file("sample.cnf"), items(), 140);
    // Item 40 is EHMode (register 585).
    simulator.addFault(sim::Fault::exception(3).onFunction(6).onAddress(585));
    transfer(f.LoadButton, file("sample.cnf"));

    // Items 0 .. 40 went out, 41 .. 139 did not.
    EXPECT_EQ(logged(), itemRequests(true, 41));
    EXPECT_EQ(board(items()[39]), SampleValues("WHPIKi"));
    EXPECT_NE(board(items()[41]), SampleValues("EHPeriod"));
    const auto& lines = f.ParametersMemo.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "The board refused the write of item 40 (Heating EHMode) (exception 3)");
    EXPECT_EQ(lines[3], "ERROR!");
    EXPECT_TRUE(pageGivenBack());
    // The pages show the file, as after a whole Load.
    EXPECT_EQ(f.SupplySPAdvEdit.Text(), "21.5");
    EXPECT_TRUE(f.EHpwm3dxfCheckBox.Checked());
    EXPECT_EQ(f.Coef10AdvEdit.Text(), "1233");

    // The next Load goes through whole: nothing of the failed one is left behind.
    transfer(f.LoadButton, file("sample.cnf"));
    EXPECT_EQ(lastLine(), "Write Configuration To Board...");
    EXPECT_EQ(board(items()[139]), SampleValues("Coef"));
}

TEST_F(ZandrelParameters, AnotherRequestsExceptionDuringALoadDoesNotEndIt)
{
    // A 2010 controller refuses the remote-control read of the Ventilation page.
    TestForm& f = connectTo("127.0.0.188", 2010);
    writeSampleFile(file("sample.cnf"), items(), 140);
    dialogs.queueFileName(file("sample.cnf"));
    f.LoadButton.click();
    ASSERT_TRUE(f.Transfer().ChainRunning());
    f.MainPageControl.selectPage(f.VentilationTabSheet);
    ASSERT_TRUE(pump([&] { return !f.Transfer().ChainRunning(); }));
    settle();
    EXPECT_EQ(simulator.log().last(sim::RequestMatch{}.onAddress(1072))->exception, 2);
    EXPECT_FALSE(f.VIS4AdvEdit.Enabled());
    EXPECT_EQ(lastLine(), "Write Configuration To Board...");
    EXPECT_EQ(board(items()[131]), SampleValues("EKp"));
}

TEST_P(ZandrelLinkDown, EndsTheTransfer)
{
    connectTo(GetParam().second);
    expectLinkDownEndsTheTransfer([this] {
        if (std::string(GetParam().first) == "Disconnect")
            form->ConnectVrButton.click();
        else
            simulator.dropConnections();
    });
}

INSTANTIATE_TEST_SUITE_P(Ways, ZandrelLinkDown,
                         ::testing::Values(std::pair{"Disconnect", "127.0.0.189"},
                                           std::pair{"ControllerClosesTheLink", "127.0.0.179"}),
                         [](const auto& i) { return std::string(i.param.first); });

#ifndef OTHER_CONSOLE_DEFINITION
#error "OTHER_CONSOLE_DEFINITION names the other console's definition file"
#endif

TEST_F(ZandrelParameters, FilesThatAreNotASetOfThisControllerAreRefusedBeforeAnythingIsSentOrShown)
{
    connectTo("127.0.0.197");
    writeSampleFile(file("sample.cnf"), items(), 140);
    const std::string sample = sharedtest::ReadText(file("sample.cnf"));
    // The sample without the lines of these keys.
    auto without = [&](const std::string& name, const std::vector<std::string>& keys) {
        std::string text = sample;
        for (const std::string& key : keys) {
            const std::size_t at = text.find("\n" + key + "=");
            EXPECT_NE(at, std::string::npos) << key;
            if (at != std::string::npos)
                text.erase(at + 1, text.find('\n', at + 1) - at);
        }
        WriteText(name, text);
        return file(name);
    };
    // The first 80 items and the controller's address (without it the controller
    // would refuse address 0): the base set, 51 items short.
    std::vector<std::string> later;
    for (std::size_t i = 80; i < items().size(); ++i)
        if (items()[i].Ident != "BoardAddr")
            for (std::int32_t k = 0; k < items()[i].Registers; ++k)
                later.push_back(boardconsole::ConfigurationKey(items()[i], k));

    std::vector<consoletest::HostileFile> files =
        hostileFiles(file("sample.cnf"), OTHER_CONSOLE_DEFINITION, 28, 132);   // without Coef: the base set
    files.push_back({"a set lacking a few keys", without("few.cnf", {"SupplySP", "Timers1", "Power0", "Power1", "Power2"}),
                     "", "Missing in the file, read as 0: [Settings] SupplySP, Timers1; [Heating] Power0..2"});
    files.push_back({"a set lacking many items", without("short.cnf", later), "",
                     "Missing in the file, read as 0: [InOut] IDigitalI, IDigital, IDigitalAM, ODigitalI, ODigital, "
                     "ODigitalAM, SimT0..2, SimMode, AlarmOutput; [Timers] ScheduleTimes0..41, ScheduleLevels0..20, "
                     "TCorValue and 39 more"});

    expectHostileFiles(files, file("sample.cnf"));
}

TEST_F(ZandrelParameters, ASetWithAnotherAddressMovesTheControllerLastAndTheConsoleFollowsIt)
{
    TestForm& f = connectTo("127.0.0.198");
    boardconsole::ParameterItems set = SampleItems(items());
    set[RowOf("BoardAddr")].Values = {5};
    std::string error;
    ASSERT_TRUE(boardconsole::SaveConfigurationFile(file("moved.cnf"), set, 140, &error)) << error;

    // A poll tick while the address is being written sends nothing: its reads would go to
    // the unit the controller is leaving and hold the queue up until they timed out. The
    // controller takes its time over the address, so that the tick surely falls while
    // that write is on its way (an immediate reply can be read in the same turn of the
    // loop that sent the write).
    simulator.addFault(sim::Fault::delayed(1000).onFunction(6).onAddress(899));
    dialogs.queueFileName(file("moved.cnf"));
    f.LoadButton.click();
    ASSERT_TRUE(pump([&] { return f.Transfer().ItemBeingWritten() == f.Transfer().WriteLastItem; }));
    f.ReadTimerTimer();
    ASSERT_TRUE(pump([&] { return !f.Transfer().ChainRunning(); })) << simulator.log().describe();
    settle();

    // Every item written, the address last, each answered by the controller.
    EXPECT_EQ(logged(), itemRequests(true, 140));
    ASSERT_EQ(writes().size(), 140u);
    EXPECT_EQ(writes().back(), (consoletest::RegisterWrite{6, 899, {5}}));
    const sim::RequestLog load = simulator.log();
    for (const sim::LoggedRequest& r : load.entries())
        EXPECT_TRUE(r.answered) << r.describe();
    for (std::size_t i = 0; i < items().size(); ++i)
        EXPECT_EQ(board(items()[i]), set[i].Values) << items()[i].Ident;
    EXPECT_EQ(ZandrelSimFixture::board->address(), 5);
    EXPECT_EQ(f.ParametersMemo.Lines(),
              (std::vector<std::string>{"Load Configuration From File: " + file("moved.cnf"),
                                        "Write Configuration To Board...",
                                        "The controller now answers at unit 5: the console follows it there"}));
    EXPECT_TRUE(pageGivenBack());
    EXPECT_EQ(f.SlaveAddress(), 5);
    EXPECT_EQ(f.AddressAdvEdit.Text(), "5");

    // The poll finds it there; Verify and Compare read it there.
    simulator.clearLog();
    tick();
    const sim::RequestLog poll = simulator.log();
    ASSERT_FALSE(poll.empty());
    for (const sim::LoggedRequest& r : poll.entries())
        EXPECT_TRUE(r.unit == 5 && r.answered) << r.describe();
    transfer(f.VerifyButton);
    EXPECT_EQ(lastLine(), "OK!");
    transfer(f.CompareButton, file("moved.cnf"));
    EXPECT_EQ(lastLine(), "OK!");
    EXPECT_EQ(errorWindows(), 0);

    // The same set again moves nothing and says nothing of it.
    transfer(f.LoadButton, file("moved.cnf"));
    EXPECT_EQ(lastLine(), "Write Configuration To Board...");

    // The program ini keeps the new unit.
    f.closeBox();
    EXPECT_NE(readIni().find("Address=5"), std::string::npos) << readIni();
}

TEST_F(ZandrelParameters, SaveRefusesWhatLoadWouldRefuseAndWritesThroughLinksAndMarks)
{
    connectTo("127.0.0.199");
    const coretest::PipeGuard guard({pipe()});
    expectSaveTargets(saveTargets());
}
