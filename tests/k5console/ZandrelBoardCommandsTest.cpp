// The Zandrel window's commands to the controller beside its settings: the board
// number, series and address set from the "Timers" page with their checks and
// read-backs, the clock set to the PC's and its two tests, and Start/Stop; against
// the K5 simulator over Modbus TCP (127.0.0.215-217).

#include "ZandrelCommissioningSupport.h"

#include <algorithm>
#include <ctime>

using namespace zandreltest;

namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = weekday;
    return t;
}

// The clock words the controller must get for each second from t0 to t1 (the click
// falls somewhere in between), with the time of day replaced when one is given.
std::vector<std::vector<std::uint16_t>> ClockWordsBetween(std::time_t t0, std::time_t t1, int hour = -1,
                                                          int minute = 0)
{
    std::vector<std::vector<std::uint16_t>> all;
    for (std::time_t t = t0; t <= t1; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        if (hour >= 0) {
            local.tm_hour = hour;
            local.tm_min = minute;
            local.tm_sec = 0;
        }
        const std::array<std::uint16_t, 4> words = zandrel::ClockRegisters(local);
        all.emplace_back(words.begin(), words.end());
    }
    return all;
}

} // namespace

TEST(ZandrelClock, WordsOfADateAndTimeWithTheWeekdayFromSundayAsOne)
{
    const struct {
        std::tm local;
        std::array<std::uint16_t, 4> words;
    } cases[] = {
        // 13:05:09 on Wednesday 2026-05-20.
        {At(2026, 5, 20, 13, 5, 9, 3), {2026, 5 * 256 + 20, 3333, 2308}},
        {At(2024, 12, 31, 23, 59, 59, 2), {2024, 12 * 256 + 31, 23 * 256 + 59, 59 * 256 + 3}},
        {At(2025, 1, 5, 0, 0, 0, 0), {2025, 256 + 5, 0, 1}},        // Sunday is 1
        {At(2025, 1, 11, 5, 59, 0, 6), {2025, 256 + 11, 1339, 7}},  // Saturday is 7
    };
    for (const auto& c : cases)
        EXPECT_EQ(zandrel::ClockRegisters(c.local), c.words) << c.words[0] << "-" << c.words[1];
}

TEST_F(ZandrelCommissioning, ClockButtonsWriteThePcDateWithTheirTimeOfDay)
{
    TestForm& f = connectTo("127.0.0.215");
    struct Button {
        platform::Button* button;
        int hour;   // -1: the PC's time of day
        int minute;
    };
    const Button buttons[] = {{&f.TimeVrButton, -1, 0}, {&f.VrDemoButton1, 0, 14}, {&f.VrDemoButton2, 5, 59}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.button->Caption());
        const std::time_t t0 = std::time(nullptr);
        act([&] { b.button->click(); });
        const std::time_t t1 = std::time(nullptr);
        const std::vector<WriteRequest> writes = requestsLogged();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].function, 16);
        EXPECT_EQ(writes[0].first, 256);
        const auto expected = ClockWordsBetween(t0, t1, b.hour, b.minute);
        EXPECT_NE(std::find(expected.begin(), expected.end(), writes[0].values), expected.end()) << writes[0];
        // The controller took the words: its clock runs from them.
        const std::array<std::uint16_t, 4> clock = board->clockRegisters();
        EXPECT_EQ(clock[0], writes[0].values[0]);
        EXPECT_EQ(clock[1], writes[0].values[1]);
    }
    // No reply is decoded: the date beside the pages waits for the poll.
    EXPECT_EQ(f.YearDateStaticText.Caption(), "2004-01-01");
}

TEST_F(ZandrelCommissioning, StartStopTogglesAndThePollShowsTheRunState)
{
    TestForm& f = connectTo("127.0.0.216");
    ASSERT_EQ(f.StartStopVrButton.Caption(), "Start");
    const EditCase cases[] = {
        {"start", [&] { f.StartStopVrButton.click(); }, {Single(314, 1)}, nullptr,
         [&] { EXPECT_EQ(f.StartStopVrButton.Caption(), "Stop"); }},
        {"stop, without a poll between", [&] { f.StartStopVrButton.click(); }, {Single(314, 0)}, nullptr,
         [&] { EXPECT_EQ(f.StartStopVrButton.Caption(), "Start"); }},
    };
    run(cases);
    EXPECT_EQ(simulator.getRegister(314), 0);

    // The caption follows the controller at every poll, however it was started.
    simulator.setRegister(314, 1);
    tick();
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Stop");
    EXPECT_TRUE(f.StartStopVrUserLed.Active());
    act([&] { f.StartStopVrButton.click(); });
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{Single(314, 0)}));
    tick();
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Start");
}

TEST_F(ZandrelCommissioning, BoardNumberSeriesAndAddressAreCheckedThenWrittenAndReadBack)
{
    startBoard(Link::Tcp, "127.0.0.217", sim::K5Options{.boardNo = 7, .series = 3});
    TestForm& f = start();
    showAndWaitForSplash();
    f.MainPageControl.selectPage(f.TimersTabSheet);

    // Offline the checks speak; an accepted number is not sent.
    const EditCase offline[] = {
        {"board number beyond 16 bits",
         [&] {
             f.SerialNoAdvEdit.setText("65536");
             f.SetVrButton.click();
         },
         {}, &f.SerialNoAdvEdit},
        {"board address 248",
         [&] {
             f.BoardAddrAdvEdit.setText("248");
             f.AddressVrDemoButton.click();
         },
         {}, &f.BoardAddrAdvEdit},
        {"board number accepted", [&] {
             f.SerialNoAdvEdit.setText("65535");
             f.SetVrButton.click();
             f.SerialNo1AdvEdit.setText("9");
             f.Set1VrDemoButton.click();
             f.BoardAddrAdvEdit.setText("247");
             f.AddressVrDemoButton.click();
         },
         {}},
    };
    for (const EditCase& c : offline) {
        SCOPED_TRACE(c.what);
        f.setActiveControl(nullptr);
        dialogs.clear();
        c.act();
        loop.runPending();
        expectRefusedIn(c.refusedIn);
    }
    EXPECT_EQ(simulator.requestCount(), 0u);

    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    tick();   // the first tick reads the version, the board number and the series
    ASSERT_EQ(f.StatusBar.PanelText(2), "Board No.: 7");
    ASSERT_EQ(f.StatusBar.PanelText(1), "Series: 3");
    show(f.TimersTabSheet);
    ASSERT_EQ(f.SerialNoAdvEdit.Text(), "7");

    auto set = [&](platform::Edit& edit, const char* text, platform::Button& button) {
        return [&edit, text, &button] {
            edit.setText(text);
            button.click();
        };
    };
    auto readBack = [this](std::uint16_t first, std::uint16_t count) {
        return [this, first, count] {
            const sim::RequestLog log = simulator.log();
            ASSERT_GE(log.entries().size(), 2u);
            EXPECT_EQ(log.entries()[1].function, 3);
            EXPECT_EQ(log.entries()[1].address, first);
            EXPECT_EQ(log.entries()[1].count, count);
        };
    };
    const EditCase cases[] = {
        {"board number 65535", set(f.SerialNoAdvEdit, "65535", f.SetVrButton), {Single(898, 65535)}, nullptr,
         [&] {
             readBack(59136, 2)();
             EXPECT_EQ(f.StatusBar.PanelText(2), "Board No.: 65535");
         }},
        {"board number below 0", set(f.SerialNoAdvEdit, "-1", f.SetVrButton), {}, &f.SerialNoAdvEdit},
        {"board number 0", set(f.SerialNoAdvEdit, "0", f.SetVrButton), {Single(898, 0)}, nullptr,
         [&] { EXPECT_EQ(f.StatusBar.PanelText(2), "Board No.: 0"); }},
        {"series 65535", set(f.SerialNo1AdvEdit, "65535", f.Set1VrDemoButton), {Single(901, 65535)}, nullptr,
         [&] {
             readBack(901, 1)();
             EXPECT_EQ(f.StatusBar.PanelText(1), "Series: 65535");
         }},
        // -1 would go out as 65535.
        {"series below 0", set(f.SerialNo1AdvEdit, "-1", f.Set1VrDemoButton), {}, &f.SerialNo1AdvEdit},
        {"series beyond 16 bits", set(f.SerialNo1AdvEdit, "65536", f.Set1VrDemoButton), {}, &f.SerialNo1AdvEdit},
        {"series 42", set(f.SerialNo1AdvEdit, "42", f.Set1VrDemoButton), {Single(901, 42)}, nullptr,
         [&] { EXPECT_EQ(f.StatusBar.PanelText(1), "Series: 42"); }},
        {"board address 0", set(f.BoardAddrAdvEdit, "0", f.AddressVrDemoButton), {}, &f.BoardAddrAdvEdit},
        // Its low 16 bits would be 5.
        {"board address that wraps", set(f.BoardAddrAdvEdit, "65541", f.AddressVrDemoButton), {},
         &f.BoardAddrAdvEdit},
        {"board address 247", set(f.BoardAddrAdvEdit, "247", f.AddressVrDemoButton), {Single(899, 247)}, nullptr,
         [&] {
             // Nothing is read back, and the console keeps talking to its own unit.
             EXPECT_EQ(simulator.log().entries().size(), 1u);
             EXPECT_EQ(f.SlaveAddress(), 1);
             EXPECT_EQ(board->address(), 247);
         }},
    };
    run(cases);
}
