#pragma once
// The week schedule of both consoles' controllers: for each day (0 = Sunday ..
// 6 = Saturday) three intervals, each with a start and a stop time in minutes since
// midnight and a level 0..3. The console keeps the whole week in memory; the "Timers"
// page shows one day, checks every time field as it is left, and writes the day with
// its Write button. Only the register map differs between the boards (ScheduleRegisters).
//
// How a console uses it (its own controls, its own handler names):
//
//     boardconsole::TScheduleEditor FSchedule{*this,
//         {DayRadioGroup, {&Int11AdvMaskEdit, &Int12AdvMaskEdit, &Int21AdvMaskEdit,
//                          &Int22AdvMaskEdit, &Int31AdvMaskEdit, &Int32AdvMaskEdit},
//          {&Int1ColumnComboBox, &Int2ColumnComboBox, &Int3ColumnComboBox}},
//         boardconsole::ScheduleRegisters{89, 131},          // K5: {832, 874}
//         link};                                             // ConsoleLink.h
//     ReadVrButton.OnClick  = [this] { FSchedule.ReadVrButtonClick(); };
//     WriteVrButton.OnClick = [this] { FSchedule.WriteVrButtonClick(); };
//
// The editor designs and binds the day group (items Sunday .. Saturday, OnClick reads
// the chosen day), the six time edits ("00:00"; OnExit and Enter run the field check)
// and the three level lists (level "0"; OnChange) itself.
// The binding rows of the parameter sets reach the memory through ApplyScheduleTimes /
// CollectScheduleTimes and their level twins. The K5 console's "Mon-Fri" and "Sat,Sun"
// call WriteShownDay with their days and send their command word only when the result
// says every request was queued.

#include "boardconsole/ConsoleLink.h"
#include "platform/controls/Controls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace boardconsole {

constexpr int ScheduleDayCount = 7;
constexpr int ScheduleTimesPerDay = 6;    // start 1, stop 1, start 2, stop 2, start 3, stop 3
constexpr int ScheduleLevelsPerDay = 3;   // intervals 1 .. 3
constexpr int ScheduleTimeCount = ScheduleDayCount * ScheduleTimesPerDay;     // 42
constexpr int ScheduleLevelCount = ScheduleDayCount * ScheduleLevelsPerDay;   // 21
constexpr int ScheduleLevelItems = 4;     // levels "0" .. "3"

// The field checks' messages, shown in the application's exception box.
inline constexpr const char* HourRangeMessage = "Hour < 0 or Hour > 23";
inline constexpr const char* MinuteRangeMessage = "Min < 0 or Min > 59";
inline constexpr const char* OrderMessage = "Input range error";

// A value a field check refuses; what() is the message the operator sees.
class ScheduleInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "7:05" for 425: the hour without a leading zero, a colon, two minute digits. The
// minutes are taken as an unsigned 16-bit number (65535 gives "1092:15").
std::string FormatMinutes(int minutes);
// The text a time mask edit ("!90:00") shows for these minutes: FormatMinutes with a
// blank in front of a one-digit hour (" 7:05"), so that the hour is characters 1 .. 2.
std::string TimeFieldText(int minutes);
// Hour (characters 1 .. 2) × 60 + minute (characters 4 .. 5), kept to 16 bits, without
// range checks; a text shorter than five characters gets a blank in front first.
// A part that is not a number throws platform::EConvertError.
std::uint16_t ParseHourMinute(std::string_view text);
// The time-of-day check of a time field: the minutes since midnight, or
// ScheduleInputError with HourRangeMessage / MinuteRangeMessage, or
// platform::EConvertError for a blank or non-numeric part.
int CheckTimeOfDay(std::string_view text);

// Where a board keeps the week: the six times of day d from Times + 6d, the three
// levels of day d from Levels + 3d (one register each).
struct ScheduleRegisters {
    std::uint16_t Times = 0;
    std::uint16_t Levels = 0;
    std::uint16_t TimesOf(int day) const { return static_cast<std::uint16_t>(Times + ScheduleTimesPerDay * day); }
    std::uint16_t LevelsOf(int day) const { return static_cast<std::uint16_t>(Levels + ScheduleLevelsPerDay * day); }
};

// The week in memory (FScheduleTimes, FScheduleLevels), zero at start.
struct WeekSchedule {
    std::array<std::int32_t, ScheduleTimeCount> FScheduleTimes{};
    std::array<std::uint16_t, ScheduleLevelCount> FScheduleLevels{};

    std::int32_t& Time(int day, int index) { return FScheduleTimes.at(static_cast<std::size_t>(ScheduleTimesPerDay * day + index)); }
    std::int32_t Time(int day, int index) const { return FScheduleTimes.at(static_cast<std::size_t>(ScheduleTimesPerDay * day + index)); }
    std::uint16_t& Level(int day, int index) { return FScheduleLevels.at(static_cast<std::size_t>(ScheduleLevelsPerDay * day + index)); }
    std::uint16_t Level(int day, int index) const { return FScheduleLevels.at(static_cast<std::size_t>(ScheduleLevelsPerDay * day + index)); }

    // The exit check of time entry `index` (0 .. 5) of `day`: CheckTimeOfDay, then an
    // entry after the first must not lie before the accepted previous entry of the
    // same day (equal is allowed; OrderMessage otherwise). Stores and returns the
    // minutes; throws and leaves memory as it was on a refusal.
    int AcceptTime(int day, int index, std::string_view text);
};

// One day as the page shows it, checked for sending.
struct ScheduleDay {
    std::array<std::uint16_t, ScheduleTimesPerDay> Times{};
    std::array<std::uint16_t, ScheduleLevelsPerDay> Levels{};
};
// A field the check refused: 0 .. 5 the time edits, 6 .. 8 the level lists.
struct ScheduleFieldError {
    int Field = 0;
    std::string Message;
};
// Checks the shown day before a write, each field on its own: each time passes
// CheckTimeOfDay and each level list has a selection. The order of the times is the
// exit check's alone: what a board holds (8:00, 12:00, then 0:00 for unused intervals)
// can always be written back. Returns the day, or the first field refused.
struct ScheduleCheck {
    std::optional<ScheduleDay> Day;
    ScheduleFieldError Error;
};
ScheduleCheck CheckShownDay(std::span<const std::string, ScheduleTimesPerDay> times,
                            std::span<const int, ScheduleLevelsPerDay> levelIndexes);

// The page's controls, owned by the console's window.
struct ScheduleControls {
    platform::RadioGroup* DayRadioGroup = nullptr;                          // " Day ", items Sunday .. Saturday
    std::array<platform::MaskEdit*, ScheduleTimesPerDay> TimeEdits{};       // Int11 .. Int32, in entry order
    std::array<platform::ComboBox*, ScheduleLevelsPerDay> LevelCombos{};    // Int1 .. Int3, items "0" .. "3"
};

// What a write did.
struct ScheduleWriteResult {
    // The shown fields passed the check (otherwise the refused field's message was
    // shown, the focus is back in it, and nothing was sent).
    bool Checked = false;
    // The first day whose requests the client refused (link closed, queue full); -1
    // when every request was queued. Nothing is sent after a refused request.
    int RefusedDay = -1;
    bool Sent() const { return Checked && RefusedDay < 0; }
};

class TScheduleEditor {
public:
    TScheduleEditor(platform::Form& form, ScheduleControls controls, ScheduleRegisters registers, ConsoleLink link);
    ~TScheduleEditor();
    TScheduleEditor(const TScheduleEditor&) = delete;
    TScheduleEditor& operator=(const TScheduleEditor&) = delete;

    WeekSchedule& Week() { return FWeek; }
    const WeekSchedule& Week() const { return FWeek; }
    const ScheduleRegisters& Registers() const { return FRegisters; }
    // The day chosen in the day group (0 when none is chosen).
    int SelectedDay() const;

    // Read button and day group: while connected, reads the selected day's times and
    // levels (each reply is stored under the day that was selected when the request
    // was made, and shown only while that day is still selected); otherwise shows the
    // day from memory.
    void ReadVrButtonClick();
    // A time edit was left (or Enter pressed in it): AcceptTime for the selected day;
    // a refusal shows its message in the exception box and puts the focus back.
    void IntAdvMaskEditExit(platform::Control& Sender);
    void IntAdvMaskEditKeyPress(platform::Control& Sender, char& Key);
    // A level list changed: its level of the selected day in memory.
    void IntColumnComboBoxChange(platform::Control& Sender);
    // Write button: WriteShownDay to the selected day.
    ScheduleWriteResult WriteVrButtonClick();
    // Lines up the time fields (one may still be in the operator's hands) and
    // checks the shown day (CheckShownDay; a refusal shows the field's message, puts
    // the focus back and sends nothing), then sends it to each of `days` in order:
    // the six times (function 16 from TimesOf(d)), then the three levels (function 16
    // from LevelsOf(d)), replies not decoded. The selected day's memory keeps what was
    // sent to it; other days' memory is not changed.
    ScheduleWriteResult WriteShownDay(std::span<const int> days);

    // Shows a day from memory.
    void ShowScheduleTimes(int day);
    void ShowScheduleLevels(int day);

    // Reply handlers of a day's read.
    void DecodeScheduleTimes(int day, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeScheduleLevels(int day, const std::uint8_t* pMsg, std::uint16_t Length);

    // The binding rows of a parameter set: the whole week in and out of memory
    // (times sign-extended in, their low 16 bits out); Apply then shows the selected day.
    void ApplyScheduleTimes(const std::int16_t* values);
    void CollectScheduleTimes(std::int16_t* values) const;
    void ApplyScheduleLevels(const std::int16_t* values);
    void CollectScheduleLevels(std::int16_t* values) const;

private:
    int TimeEditIndex(const platform::Control& Sender) const;
    int LevelComboIndex(const platform::Control& Sender) const;
    FunctionsStr ReadCallbacks(void (TScheduleEditor::*decoder)(int, const std::uint8_t*, std::uint16_t), int day);
    bool SendDay(int day, const ScheduleDay& values);

    platform::Form& FForm;
    ScheduleControls FControls;
    ScheduleRegisters FRegisters;
    ConsoleLink FLink;
    WeekSchedule FWeek;
    // Lets a reply that arrives after the window is gone find out.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace boardconsole
