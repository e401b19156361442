// The week schedule: time texts, the field checks against memory, days shown from
// memory while offline, and a day's read and write against a board simulator for both
// register maps (J7: times 89 + 6d, levels 131 + 3d; K5: 832 + 6d, 874 + 3d).

#include "LinkFixture.h"

#include "boardconsole/WeekSchedule.h"

#include <array>
#include <vector>

using namespace sharedtest;
using boardconsole::ScheduleRegisters;

namespace {

// The Timers page of a console, as far as the schedule goes.
class SchedulePage : public platform::Form {
public:
    SchedulePage(platform::Application& app, ScheduleRegisters registers, boardconsole::ConsoleLink link)
        : Form(app),
          Editor(*this,
                 {&DayRadioGroup,
                  {&Int11AdvMaskEdit, &Int12AdvMaskEdit, &Int21AdvMaskEdit, &Int22AdvMaskEdit, &Int31AdvMaskEdit,
                   &Int32AdvMaskEdit},
                  {&Int1ColumnComboBox, &Int2ColumnComboBox, &Int3ColumnComboBox}},
                 registers, std::move(link))
    {
        DayRadioGroup.setItems({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
        DayRadioGroup.setItemIndex(0);
        for (platform::MaskEdit* edit : Times())
            edit->setText("00:00");
        for (platform::ComboBox* combo : {&Int1ColumnComboBox, &Int2ColumnComboBox, &Int3ColumnComboBox})
            combo->setItemIndex(0);
        created();
    }

    std::array<platform::MaskEdit*, 6> Times()
    {
        return {&Int11AdvMaskEdit, &Int12AdvMaskEdit, &Int21AdvMaskEdit,
                &Int22AdvMaskEdit, &Int31AdvMaskEdit, &Int32AdvMaskEdit};
    }
    std::vector<std::string> TimeTexts()
    {
        std::vector<std::string> texts;
        for (platform::MaskEdit* e : Times())
            texts.push_back(e->Text());
        return texts;
    }
    std::vector<int> Levels() const
    {
        return {Int1ColumnComboBox.ItemIndex(), Int2ColumnComboBox.ItemIndex(), Int3ColumnComboBox.ItemIndex()};
    }
    // Types a time into entry i and leaves the field. The focus is taken from wherever
    // it was without that field's exit check, so each step shows its own field's check.
    void Enter(int i, const std::string& text)
    {
        platform::MaskEdit& field = *Times()[static_cast<std::size_t>(i)];
        setActiveControl(nullptr);
        field.type(text);
        field.leave();
        // Accepted: the operator goes on elsewhere (not into the next field, whose own
        // check would run when the next control is clicked).
        if (ActiveControl() != &field)
            setActiveControl(nullptr);
    }

    platform::RadioGroup DayRadioGroup{*this, " Day "};
    platform::MaskEdit Int11AdvMaskEdit{*this};
    platform::MaskEdit Int12AdvMaskEdit{*this};
    platform::MaskEdit Int21AdvMaskEdit{*this};
    platform::MaskEdit Int22AdvMaskEdit{*this};
    platform::MaskEdit Int31AdvMaskEdit{*this};
    platform::MaskEdit Int32AdvMaskEdit{*this};
    platform::ComboBox Int1ColumnComboBox{*this, {"0", "1", "2", "3"}};
    platform::ComboBox Int2ColumnComboBox{*this, {"0", "1", "2", "3"}};
    platform::ComboBox Int3ColumnComboBox{*this, {"0", "1", "2", "3"}};
    platform::Edit OtherEdit{*this};
    boardconsole::TScheduleEditor Editor;
};

std::vector<std::int32_t> MemoryTimes(const boardconsole::WeekSchedule& week, int day)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(week.Time(day, i));
    return out;
}

std::vector<int> MemoryLevels(const boardconsole::WeekSchedule& week, int day)
{
    return {week.Level(day, 0), week.Level(day, 1), week.Level(day, 2)};
}

} // namespace

TEST(ScheduleTexts, FormatAndParseMinutes)
{
    struct Case {
        int minutes;
        const char* formatted;
        const char* field;
    };
    for (const Case& c : {Case{0, "0:00", " 0:00"}, Case{1439, "23:59", "23:59"}, Case{425, "7:05", " 7:05"},
                          Case{1500, "25:00", "25:00"}, Case{-1, "1092:15", "1092:15"}}) {
        EXPECT_EQ(boardconsole::FormatMinutes(c.minutes), c.formatted) << c.minutes;
        EXPECT_EQ(boardconsole::TimeFieldText(c.minutes), c.field) << c.minutes;
    }
    struct Parse {
        const char* text;
        int minutes;
    };
    // No range check, a blank before a one-digit hour, 16 bits kept.
    for (const Parse& p : {Parse{" 7:05", 425}, Parse{"7:05", 425}, Parse{"23:59", 1439}, Parse{"24:00", 1440},
                           Parse{"99:99", 6039}})
        EXPECT_EQ(boardconsole::ParseHourMinute(p.text), p.minutes) << p.text;
    EXPECT_THROW(boardconsole::ParseHourMinute("  :  "), platform::EConvertError);
    EXPECT_THROW(boardconsole::ParseHourMinute(" 7:  "), platform::EConvertError);
}

class ScheduleOffline : public TempDirFixture {
protected:
    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    bool connected = false;
    boardconsole::ConsoleLink Offline()
    {
        return {[] { return static_cast<TModbusClient*>(nullptr); }, [] { return std::uint8_t{1}; },
                [] { return std::uint32_t{3000}; }, [this] { return connected; }, [] { return FunctionsStr{}; }};
    }
};

TEST_F(ScheduleOffline, FieldChecksAgainstMemory)
{
    SchedulePage page(app, {89, 131}, Offline());
    page.DayRadioGroup.selectItem(1);
    const boardconsole::WeekSchedule& week = page.Editor.Week();

    struct Step {
        int entry;
        const char* text;
        const char* message;   // nullptr: accepted
        std::int32_t memory;   // the entry's memory afterwards
    };
    const Step steps[] = {
        {0, "8:00", nullptr, 480},
        {1, "24:00", "Hour < 0 or Hour > 23", 0},
        {1, "12:60", "Min < 0 or Min > 59", 0},
        {1, "7:59", "Input range error", 0},                 // before the start of interval 1
        {1, "8:00", nullptr, 480},                           // equal is allowed
        {1, "10:00", nullptr, 600},
        {2, "9:00", "Input range error", 0},                 // start 2 against stop 1
        {1, "5:00", "Input range error", 600},               // refused: memory keeps 10:00
        {2, "6:00", "Input range error", 0},                 // compared with 10:00 from memory, not "5:00"
        {2, "10:30", nullptr, 630},
        {0, "23:00", nullptr, 1380},                         // the first start is never compared
    };
    for (const Step& s : steps) {
        dialogs.clear();
        page.Enter(s.entry, s.text);
        SCOPED_TRACE(std::string(s.text) + " into entry " + std::to_string(s.entry));
        if (s.message) {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
            EXPECT_EQ(dialogs.last().text, s.message);
            EXPECT_EQ(page.ActiveControl(), page.Times()[static_cast<std::size_t>(s.entry)]);
        } else {
            EXPECT_TRUE(dialogs.empty());
        }
        EXPECT_EQ(week.Time(1, s.entry), s.memory);
    }

    // Enter runs the same check; a blank hour is a conversion error, memory unchanged.
    dialogs.clear();
    page.Int31AdvMaskEdit.setText("  :30");
    page.setActiveControl(&page.Int31AdvMaskEdit);
    page.Int31AdvMaskEdit.pressKey(platform::keys::Enter);
    ASSERT_EQ(dialogs.count(platform::ScriptedDialogs::Kind::Exception), 1u);
    EXPECT_NE(dialogs.last().text.find("not a valid integer"), std::string::npos) << dialogs.last().text;
    EXPECT_EQ(week.Time(1, 4), 0);
    // Nothing of it touched another day.
    EXPECT_EQ(MemoryTimes(week, 2), std::vector<std::int32_t>(6, 0));
}

TEST_F(ScheduleOffline, DaysShownFromMemoryAndParameterSetsApplied)
{
    SchedulePage page(app, {832, 874}, Offline());
    page.DayRadioGroup.selectItem(1);   // Monday
    page.Enter(0, "6:30");
    page.Enter(1, "7:15");
    page.Int2ColumnComboBox.selectItem(3);

    page.DayRadioGroup.selectItem(2);   // Tuesday: never touched
    EXPECT_EQ(page.TimeTexts(), std::vector<std::string>(6, " 0:00"));
    EXPECT_EQ(page.Levels(), (std::vector<int>{0, 0, 0}));

    page.DayRadioGroup.selectItem(1);
    EXPECT_EQ(page.TimeTexts(), (std::vector<std::string>{" 6:30", " 7:15", " 0:00", " 0:00", " 0:00", " 0:00"}));
    EXPECT_EQ(page.Levels(), (std::vector<int>{0, 3, 0}));

    // A parameter set replaces the week and shows the selected day; collecting gives
    // the same 16-bit patterns back.
    std::array<std::int16_t, 42> times{};
    std::array<std::int16_t, 21> levels{};
    for (int i = 0; i < 42; ++i)
        times[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 30);
    times[41] = -1;   // 65535 on the wire
    for (int k = 0; k < 21; ++k)
        levels[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k % 4);
    page.Editor.ApplyScheduleTimes(times.data());
    page.Editor.ApplyScheduleLevels(levels.data());
    EXPECT_EQ(page.TimeTexts(), (std::vector<std::string>{" 3:00", " 3:30", " 4:00", " 4:30", " 5:00", " 5:30"}));
    EXPECT_EQ(page.Levels(), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(page.Editor.Week().Time(6, 5), -1);
    std::array<std::int16_t, 42> timesBack{};
    std::array<std::int16_t, 21> levelsBack{};
    page.Editor.CollectScheduleTimes(timesBack.data());
    page.Editor.CollectScheduleLevels(levelsBack.data());
    EXPECT_EQ(timesBack, times);
    EXPECT_EQ(levelsBack, levels);
}

// Against the simulator, for both boards' register maps.
class ScheduleOnBoard : public LinkFixture, public ::testing::WithParamInterface<ScheduleRegisters> {
protected:
    void Start(const std::string& address)
    {
        const ScheduleRegisters r = GetParam();
        simulator.addRange(r.Times, 42);
        simulator.addRange(r.Levels, 21);
        ASSERT_NO_FATAL_FAILURE(StartAndConnect(address));
    }
    // A day's registers hold distinct values: start 100·day + 10·i.
    void FillBoard()
    {
        const ScheduleRegisters r = GetParam();
        for (int d = 0; d < 7; ++d) {
            for (int i = 0; i < 6; ++i)
                simulator.setRegister(static_cast<std::uint16_t>(r.TimesOf(d) + i),
                                      static_cast<std::uint16_t>(100 * d + 10 * i));
            for (int k = 0; k < 3; ++k)
                simulator.setRegister(static_cast<std::uint16_t>(r.LevelsOf(d) + k),
                                      static_cast<std::uint16_t>((d + k) % 4));
        }
    }
    std::vector<std::int32_t> BoardTimes(int d) const
    {
        std::vector<std::int32_t> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(100 * d + 10 * i);
        return out;
    }
    std::vector<int> BoardLevels(int d) const { return {d % 4, (d + 1) % 4, (d + 2) % 4}; }
    std::string Address(int n) const { return "127.0.0." + std::to_string(200 + n + (GetParam().Times == 89 ? 0 : 5)); }
};

TEST_P(ScheduleOnBoard, ReadStoresUnderTheDayRequestedEvenWhenTheOperatorMovedOn)
{
    ASSERT_NO_FATAL_FAILURE(Start(Address(0)));
    FillBoard();
    SchedulePage page(app, GetParam(), Link());

    // Monday's reply is late; the operator chooses Tuesday meanwhile.
    simulator.addFault(sim::Fault::delayed(300).onAddress(GetParam().TimesOf(1)));
    page.DayRadioGroup.selectItem(1);
    page.DayRadioGroup.selectItem(2);
    ASSERT_TRUE(Settle());
    const boardconsole::WeekSchedule& week = page.Editor.Week();
    EXPECT_EQ(MemoryTimes(week, 1), BoardTimes(1));
    EXPECT_EQ(MemoryLevels(week, 1), BoardLevels(1));
    EXPECT_EQ(MemoryTimes(week, 2), BoardTimes(2));
    EXPECT_EQ(page.TimeTexts(), (std::vector<std::string>{" 3:20", " 3:30", " 3:40", " 3:50", " 4:00", " 4:10"}));
    EXPECT_EQ(page.Levels(), BoardLevels(2));
    EXPECT_EQ(simulator.log().readsOf(GetParam().TimesOf(2), 6), 1u);
    EXPECT_EQ(simulator.log().readsOf(GetParam().LevelsOf(2), 3), 1u);

    // Disconnected, the same day shows the same from memory.
    connected = false;
    page.DayRadioGroup.selectItem(0);
    page.DayRadioGroup.selectItem(1);
    EXPECT_EQ(page.TimeTexts(), (std::vector<std::string>{" 1:40", " 1:50", " 2:00", " 2:10", " 2:20", " 2:30"}));
    EXPECT_EQ(page.Levels(), BoardLevels(1));
}

TEST_P(ScheduleOnBoard, WriteChecksTheShownDaySendsItAndMemoryKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(Address(1)));
    SchedulePage page(app, GetParam(), Link());
    connected = false;   // edit offline first: nothing is read
    page.DayRadioGroup.selectItem(6);
    connected = true;
    const std::vector<std::string> day{"6:00", "8:30", "11:00", "13:00", "17:00", "22:15"};
    for (int i = 0; i < 6; ++i)
        page.Enter(i, day[static_cast<std::size_t>(i)]);
    page.Int3ColumnComboBox.selectItem(2);

    // A stop whose own text the exit check refuses stays shown: Write refuses the day
    // and sends nothing.
    page.Enter(3, "25:00");
    ASSERT_TRUE(dialogs.shown("Hour < 0 or Hour > 23"));
    dialogs.clear();
    EXPECT_FALSE(page.Editor.WriteVrButtonClick().Checked);
    EXPECT_TRUE(dialogs.shown("Hour < 0 or Hour > 23"));
    EXPECT_EQ(page.ActiveControl(), &page.Int22AdvMaskEdit);
    // A level list without a selection is refused too.
    page.Enter(3, "13:00");
    page.Int1ColumnComboBox.setItemIndex(-1);
    dialogs.clear();
    EXPECT_FALSE(page.Editor.WriteVrButtonClick().Checked);
    EXPECT_TRUE(dialogs.shown("Input range error"));
    EXPECT_EQ(page.ActiveControl(), &page.Int1ColumnComboBox);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(simulator.log().writes().empty()) << simulator.log().describe();

    // Saturday's day as shown: the six times, then the three levels.
    page.Int1ColumnComboBox.selectItem(1);
    const boardconsole::ScheduleWriteResult result = page.Editor.WriteVrButtonClick();
    EXPECT_TRUE(result.Sent());
    ASSERT_TRUE(Settle());
    const auto writes = simulator.log().writes();
    ASSERT_EQ(writes.size(), 2u) << simulator.log().describe();
    EXPECT_EQ(writes[0].function, 16);
    EXPECT_EQ(writes[0].address, GetParam().TimesOf(6));
    EXPECT_EQ(writes[0].values, (std::vector<std::uint16_t>{360, 510, 660, 780, 1020, 1335}));
    EXPECT_EQ(writes[1].function, 16);
    EXPECT_EQ(writes[1].address, GetParam().LevelsOf(6));
    EXPECT_EQ(writes[1].values, (std::vector<std::uint16_t>{1, 0, 2}));
    EXPECT_EQ(MemoryTimes(page.Editor.Week(), 6), (std::vector<std::int32_t>{360, 510, 660, 780, 1020, 1335}));
    EXPECT_EQ(MemoryLevels(page.Editor.Week(), 6), (std::vector<int>{1, 0, 2}));
}

TEST_P(ScheduleOnBoard, ShownDayCopiedToOtherDaysLeavesTheirMemory)
{
    ASSERT_NO_FATAL_FAILURE(Start(Address(2)));
    SchedulePage page(app, GetParam(), Link());
    connected = false;
    page.DayRadioGroup.selectItem(2);   // Tuesday shown
    for (int i = 0; i < 6; ++i)
        page.Enter(i, i == 0 ? "7:00" : "9:00");
    connected = true;

    // "Mon-Fri" with Tuesday shown, then "Sat,Sun".
    const int weekdays[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(page.Editor.WriteShownDay(weekdays).Sent());
    const int weekend[] = {0, 6};
    EXPECT_TRUE(page.Editor.WriteShownDay(weekend).Sent());
    ASSERT_TRUE(Settle());
    const auto writes = simulator.log().writes();
    ASSERT_EQ(writes.size(), 14u) << simulator.log().describe();
    const int order[] = {1, 2, 3, 4, 5, 0, 6};
    for (std::size_t n = 0; n < 7; ++n) {
        EXPECT_EQ(writes[2 * n].address, GetParam().TimesOf(order[n]));
        EXPECT_EQ(writes[2 * n].values, (std::vector<std::uint16_t>{420, 540, 540, 540, 540, 540}));
        EXPECT_EQ(writes[2 * n + 1].address, GetParam().LevelsOf(order[n]));
    }
    // Only the shown day keeps in memory what was sent.
    const boardconsole::WeekSchedule& week = page.Editor.Week();
    EXPECT_EQ(MemoryTimes(week, 2), (std::vector<std::int32_t>{420, 540, 540, 540, 540, 540}));
    for (int d : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(MemoryTimes(week, d), std::vector<std::int32_t>(6, 0)) << "day " << d;
}

TEST_P(ScheduleOnBoard, RefusedRequestStopsTheWriteAndIsReported)
{
    ASSERT_NO_FATAL_FAILURE(Start(Address(3)));
    SchedulePage page(app, GetParam(), Link());
    // The link went down under the window: the client refuses, nothing more is tried.
    client->Close();
    const int weekdays[] = {1, 2, 3, 4, 5};
    const boardconsole::ScheduleWriteResult result = page.Editor.WriteShownDay(weekdays);
    EXPECT_TRUE(result.Checked);
    EXPECT_EQ(result.RefusedDay, 1);
    EXPECT_FALSE(result.Sent());
    EXPECT_LE(client->StackCount(), 1u);
    EXPECT_EQ(MemoryTimes(page.Editor.Week(), 0), std::vector<std::int32_t>(6, 0));
}

INSTANTIATE_TEST_SUITE_P(BothBoards, ScheduleOnBoard,
                         ::testing::Values(ScheduleRegisters{89, 131}, ScheduleRegisters{832, 874}),
                         [](const ::testing::TestParamInfo<ScheduleRegisters>& info) {
                             return info.param.Times == 89 ? std::string("J7") : std::string("K5");
                         });
