// The parameter binding table of the Zandrel window, without a controller: the shipped
// definition file that names its 140 items, what each encoding shows on the pages and
// takes back, the whole table as one round trip, and the parameter sets an offline
// Save and Load move between the pages and a file.

#include "ZandrelParametersSupport.h"
#include "ZandrelTestSupport.h"

#include "boardconsole/ParameterFiles.h"
#include "platform/core/Numbers.h"

#include <functional>
#include <optional>
#include <set>

using namespace zandreltest;
using boardconsole::ParameterBinding;

namespace {

class ZandrelBindings : public ZandrelFixture {
protected:
    TestForm& startWithDefinition()
    {
        installDefinitionFile(dir);
        TestForm& f = start();
        EXPECT_EQ(f.Transfer().ItemCount(), 140);
        return f;
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
};

// The checked boxes among these, by caption or name.
std::vector<std::string> Checked(std::initializer_list<const platform::CheckBox*> boxes)
{
    std::vector<std::string> names;
    for (const platform::CheckBox* b : boxes)
        if (b->Checked())
            names.push_back(b->Caption().empty() ? b->Name() : b->Caption());
    return names;
}

} // namespace

TEST_F(ZandrelBindings, ShippedDefinitionFileFitsTheTableWithOneKeyEach)
{
    installDefinitionFile(dir);
    const boardconsole::DefinitionFile definition = boardconsole::ReadDefinitionFile(
        (dir / "deffiles" / "k5_0parameters.def").string(), zandrel::ParameterBindings);
    EXPECT_EQ(definition.Refusal, "");
    ASSERT_EQ(definition.Items.size(), 140u);
    std::set<std::pair<std::string, std::string>> keys;
    for (std::size_t i = 0; i < definition.Items.size(); ++i) {
        const boardconsole::TParamDataStr& item = definition.Items[i];
        EXPECT_EQ(item.Ident, zandrel::ParameterItemPlaces[i].Name) << "item " << i;
        EXPECT_EQ(item.Section, zandrel::ParameterItemPlaces[i].Section) << "item " << i;
        EXPECT_TRUE(keys.emplace(item.Section, item.Ident).second) << item.Section << " " << item.Ident;
        EXPECT_NE(zandrel::ParameterBindings[i].Apply, nullptr);
        EXPECT_NE(zandrel::ParameterBindings[i].Collect, nullptr);
    }
    // The extended set is the last eight items; both board types name the one table.
    EXPECT_EQ(zandrel::BaseItemCount, 132);
    std::vector<std::string> extended;
    for (std::size_t i = zandrel::BaseItemCount; i < definition.Items.size(); ++i)
        extended.push_back(definition.Items[i].Ident);
    EXPECT_EQ(extended, (std::vector<std::string>{"EKi", "EU100", "RemoteControl", "VIS4", "VIE4", "Plim", "Pmax",
                                                  "Coef"}));
    for (const auto& table : zandrel::ParameterBindingTables)
        EXPECT_EQ(table.data(), zandrel::ParameterBindings.data());
    // Item 89, the week's times, is the largest: one write of 42 registers.
    EXPECT_EQ(definition.Items[89].Registers, 42);
    EXPECT_EQ(definition.Items[89].FirstRegister, 832);
}

TEST_F(ZandrelBindings, TheWindowReadsTheDefinitionBesideTheProgramAndRefusesOneThatDoesNotFit)
{
    TestForm& f = startWithDefinition();
    EXPECT_EQ(f.DefinitionPath(), (dir / "deffiles" / "k5_0parameters.def").string());
    EXPECT_EQ(f.Transfer().ActiveItemCount(), 140);
    EXPECT_TRUE(f.ExtendedSupported());
    EXPECT_TRUE(f.ExtendedInFile());
    EXPECT_TRUE(f.ParametersMemo.Lines().empty());
    app.reset();

    // Item 40 (EHMode) named with two registers: the file is refused whole.
    std::string text = sharedtest::ReadText(dir / "deffiles" / "k5_0parameters.def");
    const std::string item40 = "[40]\nRegisters=1\n";
    ASSERT_NE(text.find(item40), std::string::npos);
    text.replace(text.find(item40), item40.size(), "[40]\nRegisters=2\n");
    WriteText("deffiles/k5_0parameters.def", text);
    TestForm& refused = start();
    EXPECT_EQ(refused.Transfer().ItemCount(), 0);
    ASSERT_EQ(refused.ParametersMemo.LineCount(), 1);
    EXPECT_NE(refused.ParametersMemo.Lines()[0].find("40"), std::string::npos) << refused.ParametersMemo.Text();
    app.reset();

    // No file (a program copied away from its folder): no items, and the memo says
    // where the file was looked for; the buttons say that there is no set.
    std::filesystem::remove(dir / "deffiles" / "k5_0parameters.def");
    TestForm& none = start();
    EXPECT_EQ(none.Transfer().ItemCount(), 0);
    const std::string path = (dir / "deffiles" / "k5_0parameters.def").string();
    EXPECT_EQ(none.ParametersMemo.Lines(),
              std::vector<std::string>{"Definition file " + path + " refused: cannot be read (No such file or directory)"});
    none.SaveButton.click();
    EXPECT_EQ(none.ParametersMemo.Lines().back(), "Parameter set unavailable: definition file " + path +
                                                      " refused, cannot be read (No such file or directory)");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZandrelBindings, EveryRowComesBackThroughThePagesAsOneTable)
{
    TestForm& f = startWithDefinition();
    const boardconsole::ParameterItems sample = SampleItems(f.Transfer().FileItems());
    f.Transfer().ApplyParameters(sample);

    // Taken back into zeros, so no row can pass by leaving what it was given.
    boardconsole::ParameterItems collected = f.Transfer().FileItems();
    for (boardconsole::TParamDataStr& item : collected)
        std::fill(item.Values.begin(), item.Values.end(), 0);
    f.Transfer().CollectParameters(collected);
    ASSERT_EQ(collected.size(), sample.size());
    for (std::size_t i = 0; i < sample.size(); ++i)
        EXPECT_EQ(collected[i].Values, sample[i].Values) << "row " << i << " " << sample[i].Ident;
    // Showing a set is not an operator's action: no message, no write handler.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ZandrelBindings, EachEncodingShowsItsValueAndTakesItBack)
{
    TestForm& f = start();
    struct Case {
        const char* item;
        std::vector<std::int16_t> in;
        // What the pages show, and what the operator then changes, if anything.
        std::function<void(TestForm&)> shown;
        std::vector<std::int16_t> out;
    };
    auto text = [](platform::Edit& e, const std::string& expected) { EXPECT_EQ(e.Text(), expected); };
    auto item = [](platform::ComboBox& c, const std::string& expected) { EXPECT_EQ(c.Text(), expected); };
    const Case cases[] = {
        // H: hundredths, signed; typed text is scaled from its digits, truncated.
        {"SupplySP", {2150}, [&](TestForm& w) { text(w.SupplySPAdvEdit, "21.5"); }, {2150}},
        {"SupplySP", {-250},
         [&](TestForm& w) {
             text(w.SupplySPAdvEdit, "-2.5");
             w.SupplySPAdvEdit.setText("21.559");
         },
         {2155}},
        {"AntiFreezingTemp", {0}, [](TestForm& w) { w.AntiFreezingTempAdvEdit.setText("-2.555"); }, {-255}},
        // HU: the same bits read unsigned; a Ki of 655 is 65500.
        {"RotorKi", {-36}, [&](TestForm& w) { text(w.RotorKiAdvEdit, "655"); }, {-36}},
        {"EKi", {0}, [](TestForm& w) { w.EKiAdvEdit.setText("655"); }, {-36}},
        // T: tenths.
        {"Value", {125}, [&](TestForm& w) { text(w.ValueAdvEdit, "12.5"); }, {125}},
        // S: tenths of a second shown in whole seconds of the unsigned value.
        {"SimT", {-5536, 125, 0},
         [&](TestForm& w) {
             text(w.SimT1AdvEdit, "6000");
             text(w.SimT2AdvEdit, "12");
         },
         {-5536, 120, 0}},
        // C: the item at value + offset.
        {"AntiFreezingSensor", {-1}, [&](TestForm& w) { item(w.AntiFreezingSensorColumnComboBox, "0"); }, {-1}},
        {"AntiFreezingSensor", {0}, [&](TestForm& w) { item(w.AntiFreezingSensorColumnComboBox, "1"); }, {0}},
        {"HeaterControlInput", {4}, [&](TestForm& w) { item(w.HeaterControlInputColumnComboBox, "5"); }, {4}},
        {"StopControlCode", {25, 26, 27, 28},
         [&](TestForm& w) {
             item(w.StopControlCode1ColumnComboBox, "STOP");
             item(w.StopControlCode4ColumnComboBox, "FROST");
         },
         {25, 26, 27, 28}},
        {"Speed", {1}, [&](TestForm& w) { item(w.SpeedColumnComboBox, "1"); }, {1}},
        {"SPControlInput", {9}, [&](TestForm& w) { item(w.SPControlInputColumnComboBox, "10"); }, {9}},
        {"ECOutput", {0, 0},
         [&](TestForm& w) {
             item(w.ECOutput1ColumnComboBox, "1");
             item(w.ECOutput2ColumnComboBox, "1");
         },
         {0, 0}},
        {"ECOutput", {0, -1}, [&](TestForm& w) { item(w.ECOutput2ColumnComboBox, "0"); }, {0, -1}},
        // A value without an item selects none, never one past the list; without a
        // selection the index -1 less the offset is taken back.
        {"SupplySensor", {7}, [](TestForm& w) { EXPECT_EQ(w.SupplySensorColumnComboBox.ItemIndex(), -1); }, {-1}},
        {"AlarmOutput", {-2}, [](TestForm& w) { EXPECT_EQ(w.AlarmOutputColumnComboBox.ItemIndex(), -1); }, {-2}},
        // CT: the item whose text is the value; another value leaves the selection.
        {"TCorValue", {3}, [](TestForm& w) { EXPECT_EQ(w.TCorValueColumnComboBox.ItemIndex(), 6); }, {3}},
        {"TCorValue", {-9}, [](TestForm& w) { EXPECT_EQ(w.TCorValueColumnComboBox.ItemIndex(), 18); }, {-9}},
        {"TCorValue", {12}, [](TestForm& w) { EXPECT_EQ(w.TCorValueColumnComboBox.ItemIndex(), 18); }, {-9}},
        {"TCorValue", {0}, [](TestForm& w) { w.TCorValueColumnComboBox.setItemIndex(13); }, {-4}},
        // BF: one box per bit; bits beyond the boxes are dropped.
        {"Ain", {769},
         [](TestForm& w) {
             EXPECT_EQ(Checked({&w.Ain1dxfCheckBox, &w.Ain2dxfCheckBox, &w.Ain3dxfCheckBox, &w.Ain4dxfCheckBox,
                                &w.Ain5dxfCheckBox, &w.Ain6dxfCheckBox, &w.Ain7dxfCheckBox, &w.Ain8dxfCheckBox,
                                &w.Ain9dxfCheckBox, &w.Ain10dxfCheckBox}),
                       (std::vector<std::string>{"AIN1", "AIN9", "AIN10"}));
         },
         {769}},
        {"Ain", {1024}, [](TestForm& w) { EXPECT_FALSE(w.Ain1dxfCheckBox.Checked()); }, {0}},
        {"ODigitalI", {static_cast<std::int16_t>(0xF401)},
         [](TestForm& w) {
             EXPECT_TRUE(w.ODigitalI(1).Checked());
             EXPECT_TRUE(w.ODigitalI(11).Checked());
             EXPECT_FALSE(w.ODigitalI(10).Checked());
         },
         {0x401}},
        // BA: a set bit checks the first box of its pair (A, or PWM).
        {"IDigitalAM", {5},
         [](TestForm& w) {
             for (int k = 1; k <= 8; ++k) {
                 const bool automatic = k == 1 || k == 3;
                 EXPECT_EQ(w.IDigitalA(k).Checked(), automatic) << k;
                 EXPECT_EQ(w.IDigitalM(k).Checked(), !automatic) << k;
             }
         },
         {5}},
        {"SimMode", {6},
         [](TestForm& w) {
             EXPECT_EQ(Checked({&w.Sim1OnOffdxfCheckBox, &w.Sim1PwmdxfCheckBox, &w.Sim2OnOffdxfCheckBox,
                                &w.Sim2PwmdxfCheckBox, &w.Sim3OnOffdxfCheckBox, &w.Sim3PwmdxfCheckBox}),
                       (std::vector<std::string>{"ON/OFF", "PWM", "PWM"}));
         },
         {6}},
        // AM: any value other than 0 is manual, taken back as 1.
        {"IAnalogAM", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](TestForm& w) {
             EXPECT_TRUE(w.IAnalogM(1).Checked());
             EXPECT_FALSE(w.IAnalogA(1).Checked());
             EXPECT_TRUE(w.IAnalogA(2).Checked());
         },
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // X: exclusive boxes, the box of the value.
        {"Mode", {2}, [](TestForm& w) { EXPECT_TRUE(w.ModeAutdxfCheckBox.Checked()); }, {1}},
        {"FanMode", {3},
         [](TestForm& w) {
             EXPECT_EQ(Checked({&w.ThreeSpeeddxfCheckBox, &w.FixedValdxfCheckBox, &w.PControldxfCheckBox,
                                &w.WithoutExhaustdxfCheckBox}),
                       (std::vector<std::string>{"Without Exhaust"}));
         },
         {3}},
        {"EHMode", {1}, [](TestForm& w) { EXPECT_TRUE(w.EHAnalogdxfCheckBox.Checked()); }, {1}},
        {"RemoteControl", {1}, [](TestForm& w) { EXPECT_TRUE(w.KitchenHooddxfCheckBox.Checked()); }, {1}},
        // ST: stage I always; 0 comes back as 1, 5 as 3.
        {"Stage", {0},
         [](TestForm& w) {
             EXPECT_EQ(Checked({&w.Stage1dxfCheckBox, &w.Stage2dxfCheckBox, &w.Stage3dxfCheckBox}),
                       (std::vector<std::string>{"Stage I"}));
         },
         {1}},
        {"Stage", {2}, [](TestForm& w) { EXPECT_FALSE(w.Stage3dxfCheckBox.Checked()); }, {2}},
        {"Stage", {5}, [](TestForm& w) { EXPECT_TRUE(w.Stage3dxfCheckBox.Checked()); }, {3}},
        // MF: the time shown, the minutes kept in the window's field.
        {"RecycleStart", {1439}, [&](TestForm& w) { EXPECT_EQ(w.RecycleStartAdvMaskEdit.Text(), "23:59"); }, {1439}},
        {"RecycleStop", {1500},
         [&](TestForm& w) {
             EXPECT_EQ(w.RecycleStopAdvMaskEdit.Text(), "25:00");
             EXPECT_EQ(w.RecycleStop(), 1500);
         },
         {1500}},
        {"TCorStart", {390}, [&](TestForm& w) { EXPECT_EQ(w.TCorStartAdvMaskEdit.Text(), " 6:30"); }, {390}},
        // I and IU.
        {"WCCascPeriod", {120}, [&](TestForm& w) { text(w.WCCascPeriodAdvEdit, "120"); }, {120}},
        {"Pmax", {-1, 5}, [&](TestForm& w) { text(w.Pmax9AdvEdit, "65535"); }, {-1, 5}},
        {"Plim", {-5, 5}, [&](TestForm& w) { text(w.Plim9AdvEdit, "-5"); }, {-5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.in[0]));
        const std::size_t row = RowOf(c.item);
        ASSERT_EQ(c.in.size(), static_cast<std::size_t>(zandrel::ParameterItemPlaces[row].Registers));
        zandrel::ParameterBindings[row].Apply(c.in.data());
        c.shown(f);
        std::vector<std::int16_t> out(c.in.size(), 0x5555);
        zandrel::ParameterBindings[row].Collect(out.data());
        EXPECT_EQ(out, c.out);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ZandrelBindings, ScheduleRowsFillTheWholeWeekAndShowTheSelectedDay)
{
    TestForm& f = start();
    std::vector<std::int16_t> times(42), levels(21);
    for (int i = 0; i < 42; ++i)
        times[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(60 * i + i);
    for (int i = 0; i < 21; ++i)
        levels[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 4);
    f.DayRadioGroup.setItemIndex(2);   // Tuesday
    zandrel::ParameterBindings[RowOf("ScheduleTimes")].Apply(times.data());
    zandrel::ParameterBindings[RowOf("ScheduleLevels")].Apply(levels.data());

    // Tuesday's entries 12 .. 17 and 6 .. 8.
    EXPECT_EQ(f.Int11AdvMaskEdit.Text(), "12:12");
    EXPECT_EQ(f.Int32AdvMaskEdit.Text(), "17:17");
    EXPECT_EQ(f.Int1ColumnComboBox.ItemIndex(), 2);
    EXPECT_EQ(f.Int3ColumnComboBox.ItemIndex(), 0);

    std::vector<std::int16_t> week(42), weekLevels(21);
    zandrel::ParameterBindings[RowOf("ScheduleTimes")].Collect(week.data());
    zandrel::ParameterBindings[RowOf("ScheduleLevels")].Collect(weekLevels.data());
    EXPECT_EQ(week, times);
    EXPECT_EQ(weekLevels, levels);
}

TEST_F(ZandrelBindings, ARefusedTimeLeavesTheKeptMinutesThatCollectTakes)
{
    TestForm& f = start();
    // Before any read or entry the kept times are the ones the edits show.
    EXPECT_EQ(f.CorrectionStart(), 480);
    EXPECT_EQ(f.CorrectionStop(), 1080);
    EXPECT_EQ(f.RecycleStart(), 480);
    EXPECT_EQ(f.RecycleStop(), 1080);

    const std::int16_t start = 390;
    zandrel::ParameterBindings[RowOf("TCorStart")].Apply(&start);
    f.TCorStartAdvMaskEdit.focus();
    f.TCorStartAdvMaskEdit.setText("25:00");
    f.TCorStartAdvMaskEdit.pressKey(platform::keys::Enter);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Hour < 0 or Hour > 23");
    EXPECT_EQ(f.ActiveControl(), &f.TCorStartAdvMaskEdit);
    std::int16_t collected = 0;
    zandrel::ParameterBindings[RowOf("TCorStart")].Collect(&collected);
    EXPECT_EQ(collected, 390);
}

TEST_F(ZandrelBindings, OfflineSaveKeepsThePagesAndOfflineLoadShowsAFile)
{
    TestForm& f = startWithDefinition();
    const boardconsole::ParameterItems sample = SampleItems(f.Transfer().FileItems());
    f.Transfer().ApplyParameters(sample);

    // Every item, the extended ones included: no controller has said otherwise yet.
    dialogs.queueFileName(file("pages.cnf"));
    f.SaveButton.click();
    EXPECT_EQ(f.Transfer().ActiveItemCount(), 140);
    const platform::IniFile ini(file("pages.cnf"));
    for (const boardconsole::TParamDataStr& item : sample)
        for (std::int32_t k = 0; k < item.Registers; ++k)
            EXPECT_EQ(ini.ReadInteger(item.Section, boardconsole::ConfigurationKey(item, k), 99999),
                      item.Values[static_cast<std::size_t>(k)])
                << item.Ident << k;
    EXPECT_EQ(f.ParametersMemo.Lines().back(), "Save Configuration To File: " + file("pages.cnf"));

    // A file of the base set loads as base: the extended items' controls keep theirs.
    boardconsole::ParameterItems base = f.Transfer().FileItems();
    for (boardconsole::TParamDataStr& item : base)
        std::fill(item.Values.begin(), item.Values.end(), 0);
    std::string error;
    ASSERT_TRUE(boardconsole::SaveConfigurationFile(file("base.cnf"), base, zandrel::BaseItemCount, &error)) << error;
    dialogs.queueFileName(file("base.cnf"));
    f.LoadButton.click();
    EXPECT_FALSE(f.ExtendedInFile());
    EXPECT_EQ(f.Transfer().ActiveItemCount(), 132);
    EXPECT_EQ(f.SupplySPAdvEdit.Text(), "0");
    EXPECT_EQ(f.EKpAdvEdit.Text(), "0");
    EXPECT_EQ(f.EKiAdvEdit.Text(), "655");   // item 132, not in the base set
    EXPECT_EQ(f.Coef10AdvEdit.Text(), "1233");

    // A file with the extended set loads whole.
    dialogs.queueFileName(file("pages.cnf"));
    f.LoadButton.click();
    EXPECT_TRUE(f.ExtendedInFile());
    EXPECT_EQ(f.Transfer().ActiveItemCount(), 140);
    EXPECT_EQ(f.SupplySPAdvEdit.Text(), "21.5");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ZandrelBindings, OfflineSaveTakesEachFieldOnlyWithinItsOwnRange)
{
    TestForm& f = startWithDefinition();
    f.Transfer().ApplyParameters(SampleItems(f.Transfer().FileItems()));
    struct Case {
        platform::Edit* edit;
        const char* text;
        const char* section;
        const char* key;
        std::optional<int> saved;   // the value kept in the file, or none: refused
    };
    const Case cases[] = {
        // Signed hundredths: "400" would be 40000, stored as -25536 (-255.36).
        {&f.SupplySPAdvEdit, "400", "Settings", "SupplySP", std::nullopt},
        {&f.SupplySPAdvEdit, "327.67", "Settings", "SupplySP", 32767},
        {&f.SupplySPAdvEdit, "-327.68", "Settings", "SupplySP", -32768},
        {&f.SupplySPAdvEdit, "-327.69", "Settings", "SupplySP", std::nullopt},
        // Unsigned hundredths.
        {&f.RotorKiAdvEdit, "655.35", "Settings", "RotorKi", -1},
        {&f.RotorKiAdvEdit, "655.36", "Settings", "RotorKi", std::nullopt},
        {&f.RotorKiAdvEdit, "-0.01", "Settings", "RotorKi", std::nullopt},
        // Signed tenths.
        {&f.ValueAdvEdit, "3276.7", "Ventilation", "Value", 32767},
        {&f.ValueAdvEdit, "3276.8", "Ventilation", "Value", std::nullopt},
        // Whole numbers, signed and unsigned.
        {&f.RotorTimeAdvEdit, "32768", "Settings", "RotorTime", std::nullopt},
        {&f.RotorTimeAdvEdit, "-32768", "Settings", "RotorTime", -32768},
        {&f.SerialNoAdvEdit, "65535", "Timers", "SerialNo", -1},
        {&f.SerialNoAdvEdit, "-1", "Timers", "SerialNo", std::nullopt},
        // Seconds kept in tenths, unsigned.
        {&f.SimT1AdvEdit, "6553", "InOut", "SimT0", -6},
        {&f.SimT1AdvEdit, "6554", "InOut", "SimT0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        const std::string before = c.edit->Text();
        c.edit->setText(c.text);
        dialogs.clear();
        std::filesystem::remove(dir / "range.cnf");
        dialogs.queueFileName(file("range.cnf"));
        f.SaveButton.click();
        if (c.saved) {
            EXPECT_TRUE(dialogs.messages().empty());
            EXPECT_EQ(platform::IniFile(file("range.cnf")).ReadInteger(c.section, c.key, 99999), *c.saved);
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.messages()[0].text, std::string("'") + c.text + "' does not fit its register");
            EXPECT_FALSE(std::filesystem::exists(dir / "range.cnf"));
        }
        c.edit->setText(before);
    }
}
