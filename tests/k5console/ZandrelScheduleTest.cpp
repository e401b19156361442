// The week schedule and the temperature correction of the Zandrel window's "Timers"
// page against the K5 simulator over Modbus TCP (127.0.0.173-178:502): the registers of
// Write, "Mon-Fri" and "Sat,Sun" with the one command word after them, what memory
// keeps, and the writes that must not go out.

#include "ZandrelTestSupport.h"

#include <tuple>

using namespace zandreltest;

namespace {

using Write = std::tuple<int, std::uint16_t, std::vector<std::uint16_t>>;   // function, first register, values

class ZandrelSchedule : public ZandrelSimFixture {
protected:
    TestForm& connectOnTimers(const std::string& address)
    {
        startBoard(Link::Tcp, address);
        TestForm& f = startConnected();
        f.MainPageControl.selectPage(f.TimersTabSheet);
        settle();
        return f;
    }
    // The operator picks a day (which reads it) and types the six times and levels.
    void showDay(int day, const std::array<const char*, 6>& times, const std::array<int, 3>& levels)
    {
        form->DayRadioGroup.selectItem(day);
        settle();
        platform::MaskEdit* edits[] = {&form->Int11AdvMaskEdit, &form->Int12AdvMaskEdit, &form->Int21AdvMaskEdit,
                                       &form->Int22AdvMaskEdit, &form->Int31AdvMaskEdit, &form->Int32AdvMaskEdit};
        for (std::size_t i = 0; i < 6; ++i) {
            edits[i]->focus();
            edits[i]->setText(times[i]);
            edits[i]->leave();
        }
        platform::ComboBox* lists[] = {&form->Int1ColumnComboBox, &form->Int2ColumnComboBox,
                                       &form->Int3ColumnComboBox};
        for (std::size_t k = 0; k < 3; ++k)
            lists[k]->selectItem(levels[k]);
        simulator.clearLog();
    }
    std::vector<Write> writes() const
    {
        std::vector<Write> out;
        for (const sim::LoggedRequest& r : simulator.log().writes())
            out.emplace_back(r.function, r.address, r.values);
        return out;
    }
    // One day's two writes of the shown values.
    static std::vector<Write> dayWrites(int day, const std::vector<std::uint16_t>& times,
                                        const std::vector<std::uint16_t>& levels)
    {
        return {{16, static_cast<std::uint16_t>(832 + 6 * day), times},
                {16, static_cast<std::uint16_t>(874 + 3 * day), levels}};
    }
    static Write command() { return {6, 900, {zandrel::DayTimerCommand}}; }
};

const std::vector<std::uint16_t> kTimes = {435, 480, 720, 780, 1080, 1320};   // 7:15 .. 22:00
const std::vector<std::uint16_t> kLevels = {3, 1, 2};

std::vector<Write> operator+(std::vector<Write> a, const std::vector<Write>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(ZandrelSchedule, WriteMonFriAndSatSunSendTheShownDayThenOneCommandWord)
{
    TestForm& f = connectOnTimers("127.0.0.174");
    const std::array<const char*, 6> shown = {" 7:15", " 8:00", "12:00", "13:00", "18:00", "22:00"};

    // "Write" on a Wednesday: 850 .. 855, 883 .. 885, then 900.
    showDay(3, shown, {3, 1, 2});
    f.WriteVrButton.click();
    settle();
    EXPECT_EQ(writes(), dayWrites(3, kTimes, kLevels) + std::vector<Write>{command()}) << simulator.log().describe();

    // "Mon-Fri": ten block writes, Monday first, then the command word once.
    simulator.clearLog();
    f.MonFriVrDemoButton.click();
    settle();
    std::vector<Write> monFri;
    for (int day = 1; day <= 5; ++day)
        monFri = monFri + dayWrites(day, kTimes, kLevels);
    EXPECT_EQ(writes(), monFri + std::vector<Write>{command()});

    // "Sat,Sun" with Tuesday shown: Sunday, then Saturday; Tuesday itself is not written.
    const std::array<const char*, 6> tuesday = {" 0:00", " 6:00", " 6:00", "12:00", "12:00", "23:59"};
    showDay(2, tuesday, {0, 3, 1});
    f.SatSunVrDemoButton.click();
    settle();
    const std::vector<std::uint16_t> tuesdayTimes = {0, 360, 360, 720, 720, 1439};
    const std::vector<std::uint16_t> tuesdayLevels = {0, 3, 1};
    EXPECT_EQ(writes(), dayWrites(0, tuesdayTimes, tuesdayLevels) + dayWrites(6, tuesdayTimes, tuesdayLevels) +
                            std::vector<Write>{command()});
    EXPECT_EQ(simulator.getRegisters(868, 6), tuesdayTimes);
    EXPECT_EQ(simulator.getRegisters(874, 3), tuesdayLevels);
    EXPECT_EQ(simulator.getRegister(900), zandrel::DayTimerCommand);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZandrelSchedule, CopyButtonsLeaveTheOtherDaysMemoryAsItWas)
{
    TestForm& f = connectOnTimers("127.0.0.175");
    // Monday and Tuesday as the board holds them (a working day).
    for (int day : {1, 2}) {
        f.DayRadioGroup.selectItem(day);
        settle();
    }
    const boardconsole::WeekSchedule before = f.Schedule().Week();
    EXPECT_EQ(before.Time(1, 0), 360);

    showDay(3, {" 7:15", " 8:00", "12:00", "13:00", "18:00", "22:00"}, {3, 1, 2});
    f.MonFriVrDemoButton.click();
    f.SatSunVrDemoButton.click();
    settle();
    ASSERT_EQ(simulator.log().writesTo(900).size(), 2u);
    for (int day : {0, 1, 2, 4, 5, 6})
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f.Schedule().Week().Time(day, i), before.Time(day, i)) << day << " " << i;

    // Offline, Tuesday shows its old memory, not what was just sent to it.
    disconnect();
    f.DayRadioGroup.selectItem(2);
    EXPECT_EQ(f.Int11AdvMaskEdit.Text(), " 6:00");
    EXPECT_EQ(f.Int32AdvMaskEdit.Text(), "22:00");
    EXPECT_EQ(f.Int1ColumnComboBox.ItemIndex(), 2);
}

TEST_F(ZandrelSchedule, AFieldTheCheckRefusesSendsNothing)
{
    TestForm& f = connectOnTimers("127.0.0.176");
    struct Case {
        platform::MaskEdit* edit;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {&f.Int12AdvMaskEdit, "25:00", "Hour < 0 or Hour > 23"},
        {&f.Int31AdvMaskEdit, "12:60", "Min < 0 or Min > 59"},
    };
    for (platform::Button* button : {&f.WriteVrButton, &f.MonFriVrDemoButton, &f.SatSunVrDemoButton}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(button->Caption() + " " + c.text);
            showDay(1, {" 6:00", " 8:00", " 8:00", "17:00", "17:00", "22:00"}, {2, 1, 3});
            dialogs.clear();
            c.edit->setText(c.text);   // as the operator left it, unchecked
            button->click();
            settle();
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.messages()[0].text, c.message);
            EXPECT_EQ(f.ActiveControl(), c.edit);
            EXPECT_TRUE(simulator.log().writes().empty());
        }
    }
}

TEST_F(ZandrelSchedule, ADayAsTheBoardHoldsItGoesBackWhateverTheOrderOfItsTimes)
{
    TestForm& f = connectOnTimers("127.0.0.173");
    // Thursday with one interval used, the other two left at 0:00.
    simulator.setRegisters(832 + 6 * 4, {480, 720, 0, 0, 0, 0});
    simulator.setRegisters(874 + 3 * 4, {2, 0, 0});
    f.DayRadioGroup.selectItem(4);
    settle();
    ASSERT_EQ(f.Int12AdvMaskEdit.Text(), "12:00");
    ASSERT_EQ(f.Int21AdvMaskEdit.Text(), " 0:00");

    // One level changed: Write sends the day with it, then the command word.
    f.Int1ColumnComboBox.selectItem(3);
    simulator.clearLog();
    f.WriteVrButton.click();
    settle();
    EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
    EXPECT_EQ(writes(), dayWrites(4, {480, 720, 0, 0, 0, 0}, {3, 0, 0}) + std::vector<Write>{command()});
    // "Sat,Sun" sends the same day to the weekend.
    simulator.clearLog();
    f.SatSunVrDemoButton.click();
    settle();
    EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
    EXPECT_EQ(writes(), dayWrites(0, {480, 720, 0, 0, 0, 0}, {3, 0, 0}) +
                            dayWrites(6, {480, 720, 0, 0, 0, 0}, {3, 0, 0}) + std::vector<Write>{command()});

    // "25:00" typed and left is refused at exit, and every button refuses the day.
    f.Int31AdvMaskEdit.focus();
    f.Int31AdvMaskEdit.type("25:00");
    f.Int31AdvMaskEdit.leave();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Hour < 0 or Hour > 23");
    for (platform::Button* button : {&f.WriteVrButton, &f.MonFriVrDemoButton, &f.SatSunVrDemoButton}) {
        SCOPED_TRACE(button->Caption());
        f.setActiveControl(nullptr);
        dialogs.clear();
        simulator.clearLog();
        button->click();
        settle();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, "Hour < 0 or Hour > 23");
        EXPECT_EQ(f.ActiveControl(), &f.Int31AdvMaskEdit);
        EXPECT_TRUE(simulator.log().empty()) << simulator.log().describe();
    }
}

TEST_F(ZandrelSchedule, ARefusedRequestIsToldAndTheCommandWordIsNotSent)
{
    TestForm& f = connectOnTimers("127.0.0.177");
    showDay(4, {" 7:15", " 8:00", "12:00", "13:00", "18:00", "22:00"}, {3, 1, 2});

    // The first write goes unanswered: the queue of 20 holds it and what follows.
    simulator.addFault(sim::Fault::noReply().onFunction(16).times(1));
    f.MonFriVrDemoButton.click();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(f.ModbusClient()->StackCount(), 11);
    // Monday .. Thursday fit, Friday's times do not; no command word follows.
    f.MonFriVrDemoButton.click();
    EXPECT_EQ(f.ModbusClient()->StackCount(), 20);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
              "Not written: Friday and the day-timer command (the link is down or too many requests are waiting).");
    EXPECT_EQ(dialogs.messages()[0].caption, "Warning");

    // Once the first write is answered (sent again), the queue empties: one command word.
    loop.advance(3000);
    settle();
    EXPECT_EQ(simulator.log().writesTo(900).size(), 1u);
    // Friday's levels went out once, with the first click; its times twice.
    EXPECT_EQ(simulator.log().writesTo(889), (std::vector<std::uint16_t>{3}));
    EXPECT_EQ(simulator.log().writesTo(862), (std::vector<std::uint16_t>{435, 435}));

    // Link down: nothing goes out, and the operator learns every day was lost.
    disconnect();
    dialogs.clear();
    simulator.clearLog();
    f.SatSunVrDemoButton.click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Not written: Sunday, Saturday and the day-timer command (the link is "
                                          "down or too many requests are waiting).");
    EXPECT_EQ(simulator.requestCount(), 0u);
}

TEST_F(ZandrelSchedule, TheCorrectionValueAndTimesAreWrittenAsTheyChange)
{
    TestForm& f = connectOnTimers("127.0.0.178");
    simulator.clearLog();
    f.TCorValueColumnComboBox.selectItem(9);    // "0"
    f.TCorValueColumnComboBox.selectItem(18);   // "-9"
    f.TCorStartAdvMaskEdit.focus();
    f.TCorStartAdvMaskEdit.setText(" 7:30");
    f.TCorStartAdvMaskEdit.pressKey(platform::keys::Enter);
    EXPECT_EQ(f.ActiveControl(), &f.TCorStartAdvMaskEdit);   // Enter checks and writes in place
    // Leaving it afterwards checks and writes once more.
    f.TCorStopAdvMaskEdit.focus();
    f.TCorStopAdvMaskEdit.setText("25:00");
    f.TCorStopAdvMaskEdit.leave();
    settle();
    EXPECT_EQ(writes(), (std::vector<Write>{{6, 895, {0}}, {6, 895, {65527}}, {6, 896, {450}}, {6, 896, {450}}}));
    EXPECT_EQ(f.CorrectionStart(), 450);
    EXPECT_EQ(f.CorrectionStop(), 1080);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Hour < 0 or Hour > 23");
    EXPECT_EQ(f.ActiveControl(), &f.TCorStopAdvMaskEdit);
}
