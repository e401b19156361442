// The week schedule on the Quorvel window's "Timers" tab against the J7 board
// simulator over Modbus TCP (127.0.0.110-113, 117:502): a day read from the board, the
// field checks against memory, days shown from memory while the link is down, a
// day's write and its checks, and replies of a day the operator switched away from.

#include "QuorvelTabsSupport.h"

#include <array>
#include <vector>

using namespace quorveltest;

namespace {

constexpr int Monday = 1, Tuesday = 2, Saturday = 6;

class QuorvelSchedule : public QuorvelTabs {
protected:
    std::array<platform::MaskEdit*, 6> times() const
    {
        return {&form->Int11AdvMaskEdit, &form->Int12AdvMaskEdit, &form->Int21AdvMaskEdit,
                &form->Int22AdvMaskEdit, &form->Int31AdvMaskEdit, &form->Int32AdvMaskEdit};
    }
    std::array<platform::ComboBox*, 3> levels() const
    {
        return {&form->Int1ColumnComboBox, &form->Int2ColumnComboBox, &form->Int3ColumnComboBox};
    }
    std::vector<std::string> shownTimes() const
    {
        std::vector<std::string> texts;
        for (const platform::MaskEdit* e : times())
            texts.push_back(e->Text());
        return texts;
    }
    std::vector<int> shownLevels() const
    {
        std::vector<int> out;
        for (const platform::ComboBox* c : levels())
            out.push_back(c->ItemIndex());
        return out;
    }
    std::vector<int> memoryTimes(int day) const
    {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(form->Schedule().Week().Time(day, i));
        return out;
    }
    std::vector<int> memoryLevels(int day) const
    {
        std::vector<int> out;
        for (int k = 0; k < 3; ++k)
            out.push_back(form->Schedule().Week().Level(day, k));
        return out;
    }
    void setBoardDay(int day, std::initializer_list<std::uint16_t> dayTimes,
                     std::initializer_list<std::uint16_t> dayLevels)
    {
        simulator.setRegisters(static_cast<std::uint16_t>(89 + 6 * day), dayTimes);
        simulator.setRegisters(static_cast<std::uint16_t>(131 + 3 * day), dayLevels);
    }
    // The operator types into a time field and leaves it, starting with the focus nowhere.
    void enterTime(platform::MaskEdit& edit, const std::string& text)
    {
        form->setActiveControl(nullptr);
        enter(edit, text);
        if (form->ActiveControl() != &edit)
            form->setActiveControl(nullptr);
    }
};

} // namespace

TEST_F(QuorvelSchedule, ADayReadFromTheBoardIsShownAndKeptForOfflineDays)
{
    startTcp("127.0.0.110");
    setBoardDay(Monday, {0, 425, 600, 900, 1200, 1439}, {0, 3, 2});
    TestForm& f = startConnected();
    visit(f.TimersTabSheet);
    simulator.clearLog();
    f.DayRadioGroup.selectItem(Monday);
    settle();
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{95, 6}, {134, 3}}));
    const std::vector<std::string> mondayTexts = {" 0:00", " 7:05", "10:00", "15:00", "20:00", "23:59"};
    EXPECT_EQ(shownTimes(), mondayTexts);
    EXPECT_EQ(shownLevels(), (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(memoryTimes(Monday), (std::vector<int>{0, 425, 600, 900, 1200, 1439}));
    EXPECT_EQ(memoryLevels(Monday), (std::vector<int>{0, 3, 2}));

    // Link down: days come from memory, edits are kept there, nothing is sent.
    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.ConnectVrButton.Caption() == "Connect"; }));
    simulator.clearLog();
    f.DayRadioGroup.selectItem(Tuesday);   // never read
    EXPECT_EQ(shownTimes(), (std::vector<std::string>(6, " 0:00")));
    EXPECT_EQ(shownLevels(), (std::vector<int>{0, 0, 0}));
    f.Int2ColumnComboBox.selectItem(3);
    enterTime(f.Int32AdvMaskEdit, "21:30");
    f.DayRadioGroup.selectItem(Monday);
    EXPECT_EQ(shownTimes(), mondayTexts);
    EXPECT_EQ(shownLevels(), (std::vector<int>{0, 3, 2}));
    f.DayRadioGroup.selectItem(Tuesday);
    EXPECT_EQ(shownLevels(), (std::vector<int>{0, 3, 0}));
    EXPECT_EQ(f.Int32AdvMaskEdit.Text(), "21:30");
    EXPECT_EQ(memoryTimes(Tuesday), (std::vector<int>{0, 0, 0, 0, 0, 1290}));

    // Bringing the tab to the front again redraws the selected day from memory.
    f.DayRadioGroup.selectItem(Monday);
    f.Int11AdvMaskEdit.setText("12:34");
    f.Int3ColumnComboBox.setItemIndex(-1);
    f.MainPageControl.selectPage(f.SettingsTabSheet);
    f.MainPageControl.selectPage(f.TimersTabSheet);
    EXPECT_EQ(shownTimes(), mondayTexts);
    EXPECT_EQ(shownLevels(), (std::vector<int>{0, 3, 2}));
    loop.runPending();
    EXPECT_EQ(simulator.requestCount(), 0u);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelSchedule, SaturdayIsCheckedFieldByFieldAndWrittenWhole)
{
    startTcp("127.0.0.111");
    setBoardDay(Saturday, {480, 600, 600, 1200, 1200, 1320}, {1, 2, 1});
    TestForm& f = startConnected();
    visit(f.TimersTabSheet);
    f.DayRadioGroup.selectItem(Saturday);
    settle();
    simulator.clearLog();

    // Each field is checked against what memory accepted for the one before it.
    enterTime(f.Int11AdvMaskEdit, "6:00");
    f.setActiveControl(nullptr);
    f.Int12AdvMaskEdit.focus();
    f.Int12AdvMaskEdit.type("7:30");
    f.Int12AdvMaskEdit.pressKey(platform::keys::Enter);   // Enter checks the field as leaving it does
    EXPECT_EQ(f.Int12AdvMaskEdit.Text(), " 7:30");
    EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
    enterTime(f.Int21AdvMaskEdit, "7:29");
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
    EXPECT_EQ(dialogs.last().text, "Input range error");
    EXPECT_EQ(f.ActiveControl(), &f.Int21AdvMaskEdit);
    EXPECT_EQ(memoryTimes(Saturday), (std::vector<int>{360, 450, 600, 1200, 1200, 1320}));
    enterTime(f.Int21AdvMaskEdit, "7:30");                // equal to the stop before it: accepted
    f.Int3ColumnComboBox.selectItem(3);
    dialogs.clear();

    // Write with the last time still being typed: the focus stays where it is.
    f.setActiveControl(nullptr);
    f.Int32AdvMaskEdit.focus();
    f.Int32AdvMaskEdit.type("22:15");
    f.WriteVrButton.click();
    settle();
    EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{{16, 125, {360, 450, 450, 1200, 1200, 1335}},
                                                           {16, 149, {1, 2, 3}}}));
    EXPECT_EQ(simulator.getRegisters(125, 6), (std::vector<std::uint16_t>{360, 450, 450, 1200, 1200, 1335}));
    EXPECT_EQ(simulator.getRegisters(149, 3), (std::vector<std::uint16_t>{1, 2, 3}));
    // What was sent is what memory keeps.
    EXPECT_EQ(memoryTimes(Saturday), (std::vector<int>{360, 450, 450, 1200, 1200, 1335}));
    EXPECT_EQ(memoryLevels(Saturday), (std::vector<int>{1, 2, 3}));
}

TEST_F(QuorvelSchedule, WriteRefusesWhatTheFieldChecksRefuseAndSendsNothing)
{
    startTcp("127.0.0.112");
    setBoardDay(Monday, {360, 600, 600, 900, 900, 1200}, {1, 2, 3});
    setBoardDay(Tuesday, {360, 600, 600, 900, 900, 1200}, {1, 7, 3});   // a level the list does not have
    TestForm& f = startConnected();
    visit(f.TimersTabSheet);

    const struct {
        const char* what;
        int day;
        std::function<void()> act;
        platform::Control* refusedIn;
        const char* message;
    } cases[] = {
        {"hour beyond a day", Monday, [&] { enterTime(f.Int12AdvMaskEdit, "24:00"); }, &f.Int12AdvMaskEdit,
         "Hour < 0 or Hour > 23"},
        {"minute beyond an hour", Monday, [&] { enterTime(f.Int22AdvMaskEdit, "12:60"); }, &f.Int22AdvMaskEdit,
         "Min < 0 or Min > 59"},
        {"blank time", Monday,
         [&] {
             f.setActiveControl(nullptr);
             f.Int11AdvMaskEdit.focus();
             f.Int11AdvMaskEdit.pressKey(platform::keys::Delete);
             f.Int11AdvMaskEdit.leave();
         },
         &f.Int11AdvMaskEdit, "'  ' is not a valid integer value"},
        {"level list without a selection", Tuesday, [] {}, &f.Int2ColumnComboBox, "Input range error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.setActiveControl(nullptr);
        f.DayRadioGroup.setItemIndex(c.day);
        f.ReadVrButton.click();   // the day as the board holds it
        settle();
        const std::vector<int> memoryBefore = memoryTimes(c.day);
        c.act();
        f.setActiveControl(nullptr);
        simulator.clearLog();
        dialogs.clear();

        f.WriteVrButton.click();
        settle();
        EXPECT_TRUE(simulator.log().empty()) << simulator.log().describe();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
        EXPECT_EQ(dialogs.last().text, c.message);
        EXPECT_EQ(f.ActiveControl(), c.refusedIn);
        EXPECT_EQ(memoryTimes(c.day), memoryBefore);
    }
}

TEST_F(QuorvelSchedule, WriteSendsADayAsTheBoardHoldsItWhateverTheOrderOfItsTimes)
{
    startTcp("127.0.0.117");
    // Two intervals used, the third left at 0:00.
    setBoardDay(Monday, {480, 720, 720, 1020, 0, 0}, {1, 2, 0});
    TestForm& f = startConnected();
    visit(f.TimersTabSheet);
    f.DayRadioGroup.selectItem(Monday);
    settle();
    ASSERT_EQ(shownTimes(), (std::vector<std::string>{" 8:00", "12:00", "12:00", "17:00", " 0:00", " 0:00"}));

    // One level changed, then Write: the day goes back with the new level.
    f.Int2ColumnComboBox.selectItem(3);
    simulator.clearLog();
    f.WriteVrButton.click();
    settle();
    EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{{16, 95, {480, 720, 720, 1020, 0, 0}}, {16, 134, {1, 3, 0}}}));

    // A start the exit check refuses for its order is still sent as shown.
    enterTime(f.Int21AdvMaskEdit, "9:00");
    ASSERT_TRUE(dialogs.shown("Input range error"));
    f.setActiveControl(nullptr);
    dialogs.clear();
    simulator.clearLog();
    f.WriteVrButton.click();
    settle();
    EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{{16, 95, {480, 720, 540, 1020, 0, 0}}, {16, 134, {1, 3, 0}}}));

    // A time whose own text is refused at exit refuses the Write as well.
    enterTime(f.Int31AdvMaskEdit, "25:00");
    ASSERT_TRUE(dialogs.shown("Hour < 0 or Hour > 23"));
    f.setActiveControl(nullptr);
    dialogs.clear();
    simulator.clearLog();
    f.WriteVrButton.click();
    settle();
    EXPECT_TRUE(simulator.log().empty()) << simulator.log().describe();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Hour < 0 or Hour > 23");
    EXPECT_EQ(f.ActiveControl(), &f.Int31AdvMaskEdit);
}

TEST_F(QuorvelSchedule, RepliesOfADaySwitchedAwayFromStayWithTheirDay)
{
    startTcp("127.0.0.113");
    setBoardDay(Monday, {300, 400, 500, 600, 700, 800}, {1, 1, 1});
    setBoardDay(Tuesday, {310, 410, 510, 610, 710, 810}, {2, 2, 2});
    TestForm& f = startConnected();
    visit(f.TimersTabSheet);
    simulator.clearLog();

    // Tuesday is chosen while Monday's read is still on the wire.
    f.DayRadioGroup.selectItem(Monday);
    f.DayRadioGroup.selectItem(Tuesday);
    settle();
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{95, 6}, {134, 3}, {101, 6}, {137, 3}}));
    EXPECT_EQ(memoryTimes(Monday), (std::vector<int>{300, 400, 500, 600, 700, 800}));
    EXPECT_EQ(memoryLevels(Monday), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(memoryTimes(Tuesday), (std::vector<int>{310, 410, 510, 610, 710, 810}));
    EXPECT_EQ(shownTimes(), (std::vector<std::string>{" 5:10", " 6:50", " 8:30", "10:10", "11:50", "13:30"}));
    EXPECT_EQ(shownLevels(), (std::vector<int>{2, 2, 2}));

    // Choosing Monday again reads it again, and shows it.
    simulator.clearLog();
    f.DayRadioGroup.selectItem(Monday);
    settle();
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{95, 6}, {134, 3}}));
    EXPECT_EQ(shownTimes(), (std::vector<std::string>{" 5:00", " 6:40", " 8:20", "10:00", "11:40", "13:20"}));
    EXPECT_EQ(shownLevels(), (std::vector<int>{1, 1, 1}));
}
