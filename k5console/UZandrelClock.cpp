// The main window's commands to the controller that are no setting: its clock set to
// the PC's (the "Set" button beside the date, and the "Control" page's two tests that
// keep today's date with a fixed time of day) and the unit's Start/Stop.

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

namespace {

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Today's date with the time of day hour:minute:00.
std::array<std::uint16_t, 4> TodayAt(int hour, int minute)
{
    std::tm today = LocalNow();
    today.tm_hour = hour;
    today.tm_min = minute;
    today.tm_sec = 0;
    return ClockRegisters(today);
}

} // namespace

std::array<std::uint16_t, 4> ClockRegisters(const std::tm& local)
{
    auto word = [](int high, int low) { return static_cast<std::uint16_t>(high * 256 + low); };
    return {static_cast<std::uint16_t>(local.tm_year + 1900), word(local.tm_mon + 1, local.tm_mday),
            word(local.tm_hour, local.tm_min), word(local.tm_sec, local.tm_wday + 1)};
}

void TForm1::TimeVrButtonClick()
{
    FEdits.Write(256, ClockRegisters(LocalNow()), WriteFunction::Multiple);
}

void TForm1::VrDemoButton1Click()
{
    FEdits.Write(256, TodayAt(0, 14), WriteFunction::Multiple);
}

void TForm1::VrDemoButton2Click()
{
    FEdits.Write(256, TodayAt(5, 59), WriteFunction::Multiple);
}

void TForm1::StartStopVrButtonClick()
{
    const bool start = StartStopVrButton.Caption() == "Start";
    StartStopVrButton.setCaption(start ? "Stop" : "Start");
    FEdits.Write(314, start ? 1 : 0);
}

} // namespace zandrel
