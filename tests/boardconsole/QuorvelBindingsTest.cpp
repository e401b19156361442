// The parameter binding tables of the Quorvel window, without a board: which item each
// row of the two tables binds, what a row shows on the tabs and what it takes back, and
// the shipped definition files that name the items.

#include "QuorvelParametersSupport.h"
#include "QuorvelTestSupport.h"

#include "boardconsole/ParameterFiles.h"
#include "platform/core/Numbers.h"

#include <functional>
#include <set>
#include <span>
#include <utility>

using namespace quorveltest;
using boardconsole::ParameterBinding;

namespace {

// Gives "on" or "off" for one box, so a probe can join several boxes into one string: three boxes
// that are off, off and on read "offoffon".
std::string on(const platform::CheckBox& box) { return box.Checked() ? "on" : "off"; }

// Tests that start the window a second time call app.reset() before start(), so each start builds
// a fresh window from the ini written just before it.
class QuorvelBindings : public QuorvelFixture {
protected:
    // The window as the program starts it, with the shipped definition files.
    TestForm& startWithDefinitions(int boardType)
    {
        // The definition files are copied into the test directory before start; the item counts
        // that later tests expect after start come from them.
        installDefinitionFiles(dir);
        // Overwrites the ini with only the board type section; in these tests index 0 leads to 74
        // items and index 1 to 77.
        writeIni("[BoardType]\nBoardTypeIndex=" + std::to_string(boardType) + "\n");
        TestForm& f = start();
        return f;
    }

    // The items of the window's definition, holding the sample set.
    boardconsole::ParameterItems sampleItems(TestForm& f)
    {
        // The copy is held by value in a local, so writing the sample values below leaves the
        // window's own items as they were.
        boardconsole::ParameterItems items = f.Transfer().FileItems();
        for (boardconsole::TParamDataStr& item : items)
            item.Values = SampleValues(item.Ident);
        return items;
    }
};

// Row `row` of the table with correction (= item index) by its item's name.
std::size_t RowOf(std::string_view item)
{
    const auto& places = quorvel::ParameterItemsWithCorrection;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (item == places[i].Name)
            return i;
    // ADD_FAILURE fails the test but lets it go on; returning 0 keeps the caller's table index in
    // range, so a wrong name fails the test instead of reading past the table.
    ADD_FAILURE() << "no item " << item;
    return 0;
}

} // namespace

TEST_F(QuorvelBindings, ShippedDefinitionFilesFitTheirTablesWithOneKeyEach)
{
    // The files are read straight from disk with ReadDefinitionFile, so the window is never
    // started in this test.
    installDefinitionFiles(dir);
    // Each definition file is paired with the binding table it is read against and the list of
    // names its items must carry, in the same order.
    const struct {
        const char* file;
        std::span<const ParameterBinding> table;
        std::span<const quorvel::ParameterItemPlace> places;
    } files[] = {
        {"j7_0parameters.def", quorvel::ParameterBindingsWithoutCorrection, quorvel::ParameterItemsWithoutCorrection},
        {"j7_1parameters.def", quorvel::ParameterBindingsWithCorrection, quorvel::ParameterItemsWithCorrection},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        const boardconsole::DefinitionFile definition =
            boardconsole::ReadDefinitionFile((dir / "deffiles" / file.file).string(), file.table);
        // An empty Refusal means the reader accepted the file.
        EXPECT_EQ(definition.Refusal, "");
        // ASSERT rather than EXPECT: with a wrong count, the loop below would index the item names
        // past the end of the items that were read.
        ASSERT_EQ(definition.Items.size(), file.table.size());
        // Two items under one key would overwrite each other in a configuration file.
        std::set<std::pair<std::string, std::string>> keys;
        for (std::size_t i = 0; i < definition.Items.size(); ++i) {
            const boardconsole::TParamDataStr& item = definition.Items[i];
            // Item i must carry the name of row i, so the file's order matches the table's order
            // and not just its set of names.
            EXPECT_EQ(item.Ident, file.places[i].Name) << "item " << i;
            // emplace returns false in second when the same section and name pair is already
            // present, so a repeated key fails here.
            EXPECT_TRUE(keys.emplace(item.Section, item.Ident).second) << item.Section << " " << item.Ident;
        }
    }
}

TEST_F(QuorvelBindings, BoardTypeChoosesTheTableAndItsDefinitionFile)
{
    TestForm& f = startWithDefinitions(0);
    // Board type 0 uses the table without correction, with 74 rows.
    EXPECT_EQ(f.Transfer().ItemCount(), 74);
    // Without correction the last four rows are the fan speeds and the auxiliary outputs.
    EXPECT_EQ(f.Transfer().FileItems()[70].Ident, "FanSpeeds");
    // The binding of row 70 in table 0 begins at register 193.
    EXPECT_EQ(quorvel::ParameterBindingTables[0][70].FirstRegister, 193);

    int f2 = platform::keys::F2;
    // F2 with a shift state of 0 switches the board type while the window runs; the new table has
    // three more rows, the TCor items, placed at row 70 so FanSpeeds moves from 70 to 73 (74 + 3 =
    // 77).
    f.FormKeyDown(f2, 0);
    EXPECT_EQ(f.Transfer().ItemCount(), 77);
    EXPECT_EQ(f.Transfer().FileItems()[70].Ident, "TCorValue");
    EXPECT_EQ(f.Transfer().FileItems()[73].Ident, "FanSpeeds");
    // Board types 1, 2 and 3 all use tables of 77 rows; of the types shown, only type 0 has 74.
    for (int type : {1, 2, 3})
        EXPECT_EQ(quorvel::ParameterBindingTables[static_cast<std::size_t>(type)].size(), 77u);
    // Read without a word: no refusal in the memo.
    EXPECT_TRUE(f.ParametersMemo.Lines().empty());

    // A board type the console does not know has no definition and no items.
    app.reset();
    // Index 5 lies beyond the tables checked above.
    writeIni("[BoardType]\nBoardTypeIndex=5\n");
    TestForm& unknown = start();
    EXPECT_EQ(unknown.Transfer().ItemCount(), 0);
}

TEST_F(QuorvelBindings, EveryRowShowsItsItemAndCollectsTheSameRegisters)
{
    using F = TestForm;
    // What one control shows after the sample set was applied: it proves that the row
    // of that item reaches that control.
    const struct {
        // The name of the item whose row the probe checks.
        const char* item;
        // Reads the control or controls that row fills, joined into one string.
        std::function<std::string(F&)> shown;
        // The text expected after the sample set has been applied.
        std::string expected;
    } probes[] = {
        {"AutoMode", [](F& f) { return on(f.ModeMandxfCheckBox) + on(f.ModeAutdxfCheckBox); }, "onoff"},
        {"SupplyAir", [](F& f) { return f.SupplyAirAdvEdit.Text(); }, "-20.47"},
        {"SensorNo", [](F& f) { return f.SensorNoAdvEdit.Text() + "/" + std::to_string(f.SensorNoUpDown.Position()); }, "4/4"},
        {"ReturnSN", [](F& f) { return f.ReturnSNAdvEdit.Text(); }, "1"},
        {"AntiFreezing", [](F& f) { return f.AntiFreezingAdvEdit.Text(); }, "21.5"},
        {"AntiFreezingSN", [](F& f) { return f.AntiFreezingSNAdvEdit.Text(); }, "0"},
        {"TimerValues", [](F& f) { return f.T1AdvEdit.Text() + " " + f.T3AdvEdit.Text() + " " + f.T12AdvEdit.Text(); }, "30 59 30"},
        {"TZone", [](F& f) { return f.TZoneAdvEdit.Text(); }, "0.05"},
        {"OutNo", [](F& f) { return f.OutNoAdvEdit.Text(); }, "7"},
        {"DeltaU", [](F& f) { return f.DeltaUColumnComboBox.Text(); }, "2,0V"},
        {"DeltaT", [](F& f) { return f.DeltaTAdvEdit.Text(); }, "-0.01"},
        {"THiLim", [](F& f) { return f.THiLimAdvEdit.Text(); }, "327.67"},
        {"TLoLim", [](F& f) { return f.TLoLimAdvEdit.Text(); }, "-327.68"},
        {"CascadeOn", [](F& f) { return on(f.CascadedxfCheckBox); }, "on"},
        {"Speed", [](F& f) { return f.SpeedAdvEdit.Text() + "/" + std::to_string(f.SpeedUpDown.Position()); }, "3/3"},
        {"FanOutNo", [](F& f) { return f.FanOutNoAdvEdit.Text(); }, "3"},
        {"InputMask", [](F& f) { return on(f.Din1dxfCheckBox) + on(f.Din2dxfCheckBox) + on(f.Ain2dxfCheckBox) + on(f.Ain6dxfCheckBox); }, "onoffonoff"},
        {"Ain5Function", [](F& f) { return f.AIN5ColumnComboBox.Text() + on(f.AInv5dxfCheckBox); }, "STOPon"},
        {"Ain6Function", [](F& f) { return f.AIN6ColumnComboBox.Text() + on(f.AInv6dxfCheckBox); }, "HEATERoff"},
        {"StopAin5", [](F& f) { return f.StopAin5AdvEdit.Text(); }, "10"},
        {"StopAin6", [](F& f) { return f.StopAin6AdvEdit.Text(); }, "0.01"},
        {"WHMode", [](F& f) { return on(f.WHPIdxfCheckBox) + on(f.WHNonedxfCheckBox); }, "onoff"},
        {"WHPeriod", [](F& f) { return f.WHPeriodAdvEdit.Text(); }, "999"},
        {"WHOutput", [](F& f) { return f.WHOutputAdvEdit.Text(); }, "4"},
        {"UOff", [](F& f) { return f.UOffAdvEdit.Text(); }, "10"},
        {"WHPISPW", [](F& f) { return f.WHPISPWAdvEdit.Text(); }, "0.5"},
        {"WHPIKp", [](F& f) { return f.WHPIKpAdvEdit.Text(); }, "20"},
        {"WHPIKi", [](F& f) { return f.WHPIKiAdvEdit.Text(); }, "250"},
        {"EHMode", [](F& f) { return on(f.EHNonedxfCheckBox) + on(f.EHPIdxfCheckBox) + on(f.EHStagesdxfCheckBox); }, "offoffon"},
        {"EH3XPWM", [](F& f) { return on(f.EH3XPWMdxfCheckBox); }, "on"},
        {"EHPeriod", [](F& f) { return f.EHPeriodAdvEdit.Text(); }, "30"},
        {"EHOutput", [](F& f) { return f.EHOutputAdvEdit.Text(); }, "7"},
        {"EHPISPW", [](F& f) { return f.EHPISPWAdvEdit.Text(); }, "0.99"},
        {"EHPIKp", [](F& f) { return f.EHPIKpAdvEdit.Text(); }, "0.01"},
        {"EHPIKi", [](F& f) { return f.EHPIKiAdvEdit.Text(); }, "123.45"},
        {"Stages", [](F& f) { return on(f.Stage1dxfCheckBox) + on(f.Stage2dxfCheckBox) + on(f.Stage3dxfCheckBox); }, "ononon"},
        {"StageOutputs", [](F& f) { return f.Stage1AdvEdit.Text() + f.Stage3AdvEdit.Text() + "/" + std::to_string(f.Stage3UpDown.Position()); }, "57/7"},
        {"StagePowers", [](F& f) { return f.Power3AdvEdit.Text(); }, "34"},
        {"WCMode", [](F& f) { return on(f.WCPIdxfCheckBox); }, "on"},
        {"WCPeriod", [](F& f) { return f.WCPeriodAdvEdit.Text(); }, "60"},
        {"WCOutput", [](F& f) { return f.WCOutputAdvEdit.Text(); }, "1"},
        {"WCPISPW", [](F& f) { return f.WCPISPWAdvEdit.Text(); }, "0.5"},
        {"WCPIKp", [](F& f) { return f.WCPIKpAdvEdit.Text(); }, "1.5"},
        {"WCPIKi", [](F& f) { return f.WCPIKiAdvEdit.Text(); }, "90"},
        {"ECMode", [](F& f) { return on(f.ECNonedxfCheckBox) + on(f.ECIdxfCheckBox) + on(f.ECIIdxfCheckBox); }, "offonoff"},
        {"ECOutput", [](F& f) { return f.ECOutputAdvEdit.Text(); }, "4"},
        {"RoomAir", [](F& f) { return f.RoomAirAdvEdit.Text(); }, "21"},
        {"RoomSensorNo", [](F& f) { return f.RoomSensorNoAdvEdit.Text(); }, "4"},
        {"SupplyAirMaxLimit", [](F& f) { return f.SupplyAirMaxLimitAdvEdit.Text(); }, "35"},
        {"SupplyAirMinLimit", [](F& f) { return f.SupplyAirMinLimitAdvEdit.Text(); }, "15"},
        {"MaximumDiff", [](F& f) { return f.MaximumDiffAdvEdit.Text(); }, "10"},
        {"DiffSupplyAirRoom", [](F& f) { return f.DiffSuplyAirRoomAdvEdit.Text(); }, "-5"},
        {"WCCascPeriod", [](F& f) { return f.WCCascPeriodAdvEdit.Text(); }, "120"},
        {"WCCascSPW", [](F& f) { return f.WCCascSPWAdvEdit.Text(); }, "0.5"},
        {"WCCascKp", [](F& f) { return f.WCCascKpAdvEdit.Text(); }, "1.5"},
        {"WCCascKi", [](F& f) { return f.WCCascKiAdvEdit.Text(); }, "60"},
        {"Season", [](F& f) { return on(f.WinterdxfCheckBox) + on(f.SummerdxfCheckBox); }, "onoff"},
        {"AnalogInputValues", [](F& f) { return f.IAnalog2AdvEdit.Text() + " " + f.IAnalog6AdvEdit.Text(); }, "-5.2 10"},
        {"AnalogInputModes", [](F& f) { return on(f.IAnalogM1dxfCheckBox) + on(f.IAnalogA2dxfCheckBox) + on(f.IAnalogM6dxfCheckBox); }, "ononon"},
        {"InputInversion", [](F& f) { return on(f.Inv1dxfCheckBox) + on(f.Inv2dxfCheckBox) + on(f.Inv8dxfCheckBox); }, "onoffon"},
        {"DigitalInputValues", [](F& f) { return on(f.IDigital1dxfCheckBox) + on(f.IDigital2dxfCheckBox) + on(f.IDigital8dxfCheckBox); }, "onoffon"},
        {"DigitalInputModes", [](F& f) { return on(f.IDigitalA1dxfCheckBox) + on(f.IDigitalM3dxfCheckBox) + on(f.IDigitalM7dxfCheckBox); }, "ononoff"},
        {"AnalogOutputValues", [](F& f) { return f.OAnalog3AdvEdit.Text() + " " + f.OAnalog5AdvEdit.Text() + " " + f.OAnalog7AdvEdit.Text(); }, "-0.01 100 99.9"},
        {"AnalogOutputModes", [](F& f) { return on(f.OAnalogA1dxfCheckBox) + on(f.OAnalogM2dxfCheckBox) + on(f.OAnalogM7dxfCheckBox); }, "ononon"},
        {"DigitalOutputValues", [](F& f) { return on(f.ODigital1dxfCheckBox) + on(f.ODigital2dxfCheckBox) + on(f.ODigital7dxfCheckBox); }, "onoffon"},
        {"DigitalOutputModes", [](F& f) { return on(f.ODigitalA1dxfCheckBox) + on(f.ODigitalM2dxfCheckBox) + on(f.ODigitalM6dxfCheckBox); }, "ononon"},
        {"SimulationTimes", [](F& f) { return f.SimT1AdvEdit.Text() + " " + f.SimT2AdvEdit.Text(); }, "60 6000"},
        {"SimulationModes", [](F& f) { return on(f.Sim1PwmdxfCheckBox) + on(f.Sim2OnOffdxfCheckBox) + on(f.Sim3PwmdxfCheckBox); }, "ononon"},
        // Sunday is the selected day: its first interval and levels.
        {"ScheduleTimes", [](F& f) { return f.Int11AdvMaskEdit.Text() + " " + f.Int32AdvMaskEdit.Text(); }, " 5:00 20:00"},
        {"ScheduleLevels", [](F& f) { return f.Int1ColumnComboBox.Text() + f.Int2ColumnComboBox.Text() + f.Int3ColumnComboBox.Text(); }, "103"},
        {"TCorValue", [](F& f) { return f.TCorValueAdvEdit.Text() + "/" + std::to_string(f.TCorValueUpDown.Position()); }, "-9/-9"},
        {"TCorStart", [](F& f) { return f.TCorStartAdvMaskEdit.Text(); }, " 6:30"},
        {"TCorStop", [](F& f) { return f.TCorStopAdvMaskEdit.Text(); }, "23:59"},
        {"FanSpeeds", [](F& f) { return f.MaxSpeedAdvEdit.Text(); }, "10"},
        {"ActiveControl", [](F& f) { return f.ActiveControlAdvEdit.Text() + "/" + std::to_string(f.UpDown4.Position()); }, "0/0"},
        {"AFHeater", [](F& f) { return f.AFHeaterAdvEdit.Text(); }, "7"},
        {"WaterPump", [](F& f) { return f.WaterPumpAdvEdit.Text(); }, "1"},
    };
    // There is one probe for each row of the longer table, so a row added to the table fails here
    // until it gets a probe.
    ASSERT_EQ(std::size(probes), quorvel::ParameterItemsWithCorrection.size());

    // Type 0 checks the table without correction and type 1 the table with correction, both with
    // the same probes.
    for (int boardType : {0, 1}) {
        SCOPED_TRACE("board type " + std::to_string(boardType));
        // Drops the window of the previous board type so that start() reads the new ini.
        app.reset();
        TestForm& f = startWithDefinitions(boardType);
        const boardconsole::ParameterItems sample = sampleItems(f);
        // Every item of the sample goes through its row onto the pages in one call.
        f.Transfer().ApplyParameters(sample);

        for (const auto& probe : probes) {
            // The table without correction has no TCor rows, so their probes are skipped for type
            // 0; every other probe runs for both types.
            const bool inTable = boardType == 1 || std::string_view(probe.item).substr(0, 4) != "TCor";
            if (inTable) {
                EXPECT_EQ(probe.shown(f), probe.expected) << probe.item;
            }
        }
        // Every row takes back what it showed, register for register.
        boardconsole::ParameterItems collected = f.Transfer().BoardItems();
        f.Transfer().CollectParameters(collected);
        for (std::size_t i = 0; i < sample.size(); ++i)
            EXPECT_EQ(collected[i].Values, sample[i].Values) << sample[i].Ident;
        // Showing a value is no operator action: nothing asked for a write or a message.
        EXPECT_TRUE(dialogs.empty());
    }
}

TEST_F(QuorvelBindings, ValuesARowDoesNotKnowLeaveItsControlsAndKeepTheItem)
{
    // This test runs rows directly, without Transfer, so each case sees only what one row's Apply
    // and Collect do.
    TestForm& f = startWithDefinitions(1);
    using F = TestForm;
    const struct {
        const char* item;
        std::function<void(F&)> before;     // what the page shows before the row runs
        // Every register of the row is filled with this one value before Apply.
        std::int16_t applied;
        std::function<std::string(F&)> shown;
        // Text of the control after Apply.
        std::string expected;
        // Only the first register is checked.
        std::int16_t collected;             // from a current value of 77
    } cases[] = {
        // A pair checks its second box for 0, whichever was checked.
        {"AutoMode", [](F& f) { f.ModeAutdxfCheckBox.setChecked(true); }, 0,
         [](F& f) { return on(f.ModeMandxfCheckBox) + on(f.ModeAutdxfCheckBox); }, "onoff", 0},
        {"Season", [](F& f) { f.WinterdxfCheckBox.setChecked(true); }, 0,
         [](F& f) { return on(f.SummerdxfCheckBox); }, "on", 0},
        // An unknown delta U leaves the list; the selected item's value is taken.
        {"DeltaU", [](F& f) { f.DeltaUColumnComboBox.setItemIndex(1); }, 30,
         [](F& f) { return f.DeltaUColumnComboBox.Text(); }, "0,2 V", 20},
        // A list without a selection keeps the item's value.
        {"DeltaU", [](F& f) { f.DeltaUColumnComboBox.setItemIndex(-1); }, 30,
         [](F& f) { return f.DeltaUColumnComboBox.Text(); }, "", 77},
        {"Ain5Function", [](F&) {}, 100,
         [](F& f) { return f.AIN5ColumnComboBox.Text(); }, "", 77},
        {"EHMode", [](F& f) { f.EHPIdxfCheckBox.setChecked(true); }, 3,
         [](F& f) { return on(f.EHNonedxfCheckBox) + on(f.EHPIdxfCheckBox) + on(f.EHStagesdxfCheckBox); }, "offonoff", 1},
        // An unknown stage count changes only stage I.
        {"Stages", [](F& f) { f.Stage1dxfCheckBox.setChecked(false); f.Stage2dxfCheckBox.setChecked(true); }, 5,
         [](F& f) { return on(f.Stage1dxfCheckBox) + on(f.Stage2dxfCheckBox) + on(f.Stage3dxfCheckBox); }, "ononoff", 2},
        // Bit 14 is not shown; it follows the AIN5 list.
        {"InputMask", [](F& f) { f.AIN5ColumnComboBox.setItemIndex(0); }, 0x4001,
         [](F& f) { return on(f.Din1dxfCheckBox); }, "on", 0x0001},
        {"InputMask", [](F& f) { f.AIN5ColumnComboBox.setItemIndex(1); f.AIN6ColumnComboBox.setItemIndex(1); }, 0,
         [](F& f) { return on(f.Din1dxfCheckBox); }, "off", static_cast<std::int16_t>(0xC000)},
        // An output number beyond the up-down's range shows as the up-down allows.
        {"SensorNo", [](F&) {}, 9, [](F& f) { return f.SensorNoAdvEdit.Text(); }, "4", 3},
    };
    // All cases share one window, so what a case leaves on a page stays for the next; each case
    // sets in before whatever it relies on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const ParameterBinding& row = quorvel::ParameterBindingsWithCorrection[RowOf(c.item)];
        c.before(f);
        // The buffer has as many registers as the row binds.
        std::vector<std::int16_t> values(static_cast<std::size_t>(row.Registers), c.applied);
        row.Apply(values.data());
        EXPECT_EQ(c.shown(f), c.expected);
        // Each register starts at 77, so a collect that leaves a value alone shows 77; the two
        // list cases without a selection and without a matching entry (DeltaU at index -1 and
        // Ain5Function with 100) do this.
        std::vector<std::int16_t> current(values.size(), 77);
        row.Collect(current.data());
        // Example: SensorNo applied as 9 shows 4, the up-down's top, and collects 4 − 1 = 3, since
        // sensor numbers are shown from 1. InputMask with AIN5 at index 0 drops bit 14 of 0x4001
        // and keeps 0x0001.
        EXPECT_EQ(current[0], c.collected);
    }

    // Timer T3 counts minutes: 3599 seconds show 59 and come back as 3540.
    std::vector<std::int16_t> timers(12, 60);
    // Register 2 of the row holds T3.
    timers[2] = 3599;
    const ParameterBinding& timerRow = quorvel::ParameterBindingsWithCorrection[RowOf("TimerValues")];
    // 3599 / 60 = 59 whole minutes are shown; the seconds that remain are lost.
    timerRow.Apply(timers.data());
    EXPECT_EQ(f.T3AdvEdit.Text(), "59");
    // Collect turns the shown minutes back into seconds: 59 × 60 = 3540.
    timerRow.Collect(timers.data());
    EXPECT_EQ(timers[2], 3540);

    // Text that is no number stops a collect with the platform's conversion error.
    f.SupplyAirAdvEdit.setText("abc");
    // A value that is not 5 afterwards would mean the row wrote before it threw.
    std::int16_t supplyAir = 5;
    // The row is taken straight from the table, so the exception reaches the test instead of the
    // window's message handling.
    EXPECT_THROW(quorvel::ParameterBindingsWithCorrection[RowOf("SupplyAir")].Collect(&supplyAir),
                 platform::EConvertError);
    EXPECT_EQ(supplyAir, 5);
}

TEST_F(QuorvelBindings, OfflineLoadShowsAFileAndOfflineSaveTakesThePagesBack)
{
    TestForm& f = startWithDefinitions(1);
    const std::string sample = (dir / "sample.cnf").string();
    const std::string copy = (dir / "copy.cnf").string();
    // The file holds each item's sample values, the same set the other tests apply.
    writeSampleFile(sample, f.Transfer().FileItems());

    // The queued name answers the next file dialog, as if the operator had picked that file.
    dialogs.queueFileName(sample);
    f.LoadButton.click();
    // A plain value and a time field show that the loaded file reached the pages.
    EXPECT_EQ(f.SupplyAirAdvEdit.Text(), "-20.47");
    EXPECT_EQ(f.TCorStartAdvMaskEdit.Text(), " 6:30");

    dialogs.queueFileName(copy);
    f.SaveButton.click();
    // Each load and save adds one line naming its file, in the order the actions were taken.
    EXPECT_EQ(f.ParametersMemo.Lines(),
              (std::vector<std::string>{"Load Configuration From File: " + sample, "Save Configuration To File: " + copy}));
    // The copy is read into a fresh list and checked against the sample, so values that went from
    // file to pages and back to a file must come back unchanged.
    boardconsole::ParameterItems saved = f.Transfer().FileItems();
    boardconsole::LoadConfigurationFile(copy, saved, static_cast<int>(saved.size()));
    for (const boardconsole::TParamDataStr& item : saved)
        EXPECT_EQ(item.Values, SampleValues(item.Ident)) << item.Ident;
    EXPECT_TRUE(dialogs.messages().empty());

    // A page that shows no number for an item stops the save before anything is written.
    f.WHPIKpAdvEdit.setText("");
    dialogs.queueFileName((dir / "bad.cnf").string());
    f.SaveButton.click();
    // The failure is shown as one exception message, not as a memo line.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, platform::ScriptedDialogs::Kind::Exception);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.cnf"));
    // The memo still has its two lines: a failed save adds no line.
    EXPECT_EQ(f.ParametersMemo.LineCount(), 2);

    // So does a value its register cannot hold as the field shows it (the field
    // refused it, the text stayed): each field within its own range, signed or not.
    f.WHPIKpAdvEdit.setText("1");
    struct Case {
        platform::Edit* edit;
        const char* text;
        bool fits;
    };
    // Worked ranges: SupplyAir is stored in hundredths in a signed register, so 327.67 gives 32767
    // and fits, while −327.69 gives −32769 and does not. T6 is shown in minutes and stored in
    // seconds: 546 × 60 = 32760 fits, 547 × 60 = 32820 does not. SimT1 is stored in tenths without
    // sign: 6553 gives 65530 and fits, 6554 gives 65540 and does not, and −1 is refused. SensorNo
    // stores the shown number minus one: 32768 gives 32767.
    const Case cases[] = {
        {&f.SupplyAirAdvEdit, "400", false},       // 40000 hundredths would load back as -255.36
        {&f.SupplyAirAdvEdit, "327.67", true},
        {&f.SupplyAirAdvEdit, "-327.69", false},
        {&f.T6AdvEdit, "547", false},              // minutes: 32820 s is no signed register
        {&f.T6AdvEdit, "546", true},
        {&f.SimT1AdvEdit, "6553", true},           // seconds, kept unsigned in tenths
        {&f.SimT1AdvEdit, "6554", false},
        {&f.SimT1AdvEdit, "-1", false},
        {&f.SensorNoAdvEdit, "32768", true},       // shown from 1: stored 32767
        {&f.SensorNoAdvEdit, "32769", false},
    };
    for (const Case& c : cases) {
        // The trace names the case by its index and text, as one field appears in several cases.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << ": " << c.text);
        // The field's text is restored at the end of each case, so every case changes one field
        // against pages that are otherwise valid.
        const std::string before = c.edit->Text();
        c.edit->setText(c.text);
        // Clearing the dialogs and removing the file means the checks below see only this case's
        // save.
        dialogs.clear();
        std::filesystem::remove(dir / "wide.cnf");
        dialogs.queueFileName((dir / "wide.cnf").string());
        f.SaveButton.click();
        // The file exists only when every field fitted; a refusal leaves nothing on disk.
        EXPECT_EQ(std::filesystem::exists(dir / "wide.cnf"), c.fits);
        if (c.fits) {
            EXPECT_TRUE(dialogs.messages().empty());
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.messages()[0].kind, platform::ScriptedDialogs::Kind::Exception);
            // The message quotes the field's text as the operator typed it.
            EXPECT_EQ(dialogs.messages()[0].text, std::string("'") + c.text + "' does not fit its register");
        }
        c.edit->setText(before);
    }

    // Closing the window frees the items.
    f.closeBox();
    EXPECT_EQ(f.Transfer().ItemCount(), 0);
}
