/*
 * Keeps a whole week of schedule times and levels in memory and moves one day at a time between
 * the Timers page controls and the board. Free helpers turn minutes into "H:MM" field text and
 * back and check hour and minute ranges. WeekSchedule::AcceptTime checks a field as it is left
 * against the previously accepted entry, while CheckShownDay checks every shown field on its own
 * before a write. TScheduleEditor binds the controls in its constructor and reads a day with two
 * holding-register requests whose replies are stored under the day requested. It writes the shown
 * day with two multiple-register writes per day, and a shared flag lets late replies find the
 * editor gone.
 */
#include "boardconsole/WeekSchedule.h"

#include "boardconsole/WeekdayNames.h"
#include "comm/ModbusHelpers.h"

#include <algorithm>

namespace boardconsole {

namespace {

// The hour and minute parts of a time text: characters 1 .. 2 and 4 .. 5, after a
// blank is put in front of a text shorter than five characters.
struct HourMinuteText {
    std::string hour;
    std::string minute;
};

// Texts of four characters or fewer are shifted right by one blank so the hour sits in characters
// 1 .. 2. "7:30" becomes " 7:30", giving hour " 7" and minute "30"; "12:05" stays and gives "12"
// and "05".
HourMinuteText SplitHourMinute(std::string_view text)
{
    std::string t(text);
    if (t.size() < 5)
        t.insert(t.begin(), ' ');
    HourMinuteText parts;
    parts.hour = t.substr(0, 2);
    // A text of three characters or fewer after the blank has no minute part, so minute stays
    // empty.
    if (t.size() > 3)
        parts.minute = t.substr(3, 2);
    return parts;
}

} // namespace

// The minutes are cast to 16 bits first, so -1 is read as 65535 and gives "1092:15". For 425 the
// result is 7 and 5, giving "7:05" once the minute is padded.
std::string FormatMinutes(int minutes)
{
    const unsigned m = static_cast<std::uint16_t>(minutes);
    return std::to_string(m / 60) + ":" + PadTwoDigits(std::to_string(m % 60));
}

// Pads on the left up to five characters: 425 gives " 7:05", 600 gives "10:00" as is, and 6000
// gives "100:00", which is longer and not padded.
std::string TimeFieldText(int minutes)
{
    std::string text = FormatMinutes(minutes);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

// No range checks are made, so "99:99" gives 99 × 60 + 99 = 6039. " 7:30" gives 450.
std::uint16_t ParseHourMinute(std::string_view text)
{
    const HourMinuteText parts = SplitHourMinute(text);
    const std::int32_t hour = platform::StrToInt(parts.hour);
    const std::int32_t minute = platform::StrToInt(parts.minute);
    return static_cast<std::uint16_t>(hour * 60 + minute);
}

// The hour is checked before the minute is parsed, so a text wrong in both reports the hour
// message. A passing text yields 0 .. 1439.
int CheckTimeOfDay(std::string_view text)
{
    const HourMinuteText parts = SplitHourMinute(text);
    const std::int32_t hour = platform::StrToInt(parts.hour);
    if (hour < 0 || hour > 23)
        throw ScheduleInputError(HourRangeMessage);
    const std::int32_t minute = platform::StrToInt(parts.minute);
    if (minute < 0 || minute > 59)
        throw ScheduleInputError(MinuteRangeMessage);
    return hour * 60 + minute;
}

// Entry 0 has no predecessor and is only range-checked. If entry 1 holds 480 (8:00), typing 7:30
// in entry 2 gives 450 < 480 and is refused, while 8:00 is accepted. Time() uses at(), so a day or
// index outside the week throws std::out_of_range.
int WeekSchedule::AcceptTime(int day, int index, std::string_view text)
{
    const int minutes = CheckTimeOfDay(text);
    // Compared with what memory accepted for the entry before, not with its text: a
    // refused entry keeps its last accepted value.
    if (index > 0 && minutes < Time(day, index - 1))
        throw ScheduleInputError(OrderMessage);
    Time(day, index) = minutes;
    return minutes;
}

// Stops at the first refused field, times before levels. A refused time reports its index 0 .. 5,
// and a level list with no selection (-1) reports 6 + k with OrderMessage.
ScheduleCheck CheckShownDay(std::span<const std::string, ScheduleTimesPerDay> times,
                            std::span<const int, ScheduleLevelsPerDay> levelIndexes)
{
    ScheduleCheck check;
    ScheduleDay day;
    for (int i = 0; i < ScheduleTimesPerDay; ++i) {
        try {
            // Each time on its own, not against the time before it: a day as the board
            // holds it, with unused intervals at 0:00 after used ones, must go back as it is.
            const int minutes = CheckTimeOfDay(times[static_cast<std::size_t>(i)]);
            // The narrowing is exact, because CheckTimeOfDay only returns 0 .. 1439.
            day.Times[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(minutes);
        } catch (const std::exception& e) {
            check.Error = {i, e.what()};
            return check;
        }
    }
    for (int k = 0; k < ScheduleLevelsPerDay; ++k) {
        const int level = levelIndexes[static_cast<std::size_t>(k)];
        if (level < 0 || level >= ScheduleLevelItems) {
            check.Error = {ScheduleTimesPerDay + k, OrderMessage};
            return check;
        }
        day.Levels[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(level);
    }
    // Day is set only when every field passed, which is what callers test.
    check.Day = day;
    return check;
}

// ---------------------------------------------------------------------------------

TScheduleEditor::TScheduleEditor(platform::Form& form, ScheduleControls controls, ScheduleRegisters registers,
                                 ConsoleLink link)
    : FForm(form), FControls(controls), FRegisters(registers), FLink(std::move(link))
{
    // Design: Sunday first, the week in two columns; blank times, level "0".
    FControls.DayRadioGroup->setItems({WeekdayNames.begin(), WeekdayNames.end()});
    FControls.DayRadioGroup->setColumns(2);
    FControls.DayRadioGroup->setItemIndex(0);
    // Choosing a day runs the same read as the Read button: from the board while connected,
    // otherwise from memory.
    FControls.DayRadioGroup->OnClick = [this] { ReadVrButtonClick(); };
    for (std::size_t i = 0; i < FControls.TimeEdits.size(); ++i) {
        platform::MaskEdit* edit = FControls.TimeEdits[i];
        edit->setText("00:00");
        edit->setWidth(48);
        // The tag mirrors the entry index, but the handlers find a control by pointer through
        // TimeEditIndex and LevelComboIndex.
        edit->setTag(static_cast<int>(i));
        edit->OnExit = [this](platform::Control& Sender) { IntAdvMaskEditExit(Sender); };
        edit->OnKeyPress = [this](platform::Control& Sender, char& Key) { IntAdvMaskEditKeyPress(Sender, Key); };
    }
    for (std::size_t k = 0; k < FControls.LevelCombos.size(); ++k) {
        platform::ComboBox* combo = FControls.LevelCombos[k];
        combo->setItemIndex(0);
        combo->setTag(static_cast<int>(k));
        combo->OnChange = [this](platform::Control& Sender) { IntColumnComboBoxChange(Sender); };
    }
}

TScheduleEditor::~TScheduleEditor()
{
    *FAlive = false;
}

// Falls back to Sunday when nothing is chosen (-1) or the index lies outside 0 .. 6, so memory
// access through Time() and Level() stays in range.
int TScheduleEditor::SelectedDay() const
{
    const int day = FControls.DayRadioGroup->ItemIndex();
    return day >= 0 && day < ScheduleDayCount ? day : 0;
}

// Looks the control up by address among the six time edits; -1 for any other control, which the
// exit handler then ignores.
int TScheduleEditor::TimeEditIndex(const platform::Control& Sender) const
{
    const auto& edits = FControls.TimeEdits;
    const auto it = std::find(edits.begin(), edits.end(), &Sender);
    return it == edits.end() ? -1 : static_cast<int>(it - edits.begin());
}

int TScheduleEditor::LevelComboIndex(const platform::Control& Sender) const
{
    const auto& combos = FControls.LevelCombos;
    const auto it = std::find(combos.begin(), combos.end(), &Sender);
    return it == combos.end() ? -1 : static_cast<int>(it - combos.begin());
}

// Starts from the link's callbacks and replaces only OnGoodReply. The day is captured at request
// time, so the reply is stored under the day asked for. Once the editor is destroyed its shared
// pointer is gone, lock() yields null and the reply is dropped.
FunctionsStr TScheduleEditor::ReadCallbacks(void (TScheduleEditor::*decoder)(int, const std::uint8_t*, std::uint16_t),
                                            int day)
{
    FunctionsStr callbacks = FLink.Callbacks();
    std::weak_ptr<bool> alive = FAlive;
    callbacks.OnGoodReply = [this, alive, decoder, day](TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                                        std::uint16_t Length) {
        if (alive.lock())
            (this->*decoder)(day, pMsg, Length);
    };
    return callbacks;
}

// With bases 89 and 131, day 0 reads six registers from 89 and three from 131. Both requests are
// queued back to back, and each reply is handled on its own.
void TScheduleEditor::ReadVrButtonClick()
{
    const int day = SelectedDay();
    if (!FLink.Connected()) {
        ShowScheduleTimes(day);
        ShowScheduleLevels(day);
        return;
    }
    TModbusClient* client = FLink.Client();
    const FunctionsStr times = ReadCallbacks(&TScheduleEditor::DecodeScheduleTimes, day);
    client->ReadHoldingRegisters(FLink.SlaveAddress(), FRegisters.TimesOf(day), ScheduleTimesPerDay,
                                 FLink.RequestTimeout(), &times);
    const FunctionsStr levels = ReadCallbacks(&TScheduleEditor::DecodeScheduleLevels, day);
    client->ReadHoldingRegisters(FLink.SlaveAddress(), FRegisters.LevelsOf(day), ScheduleLevelsPerDay,
                                 FLink.RequestTimeout(), &levels);
}

// A reply with fewer than six registers is ignored and memory keeps the day as it was.
void TScheduleEditor::DecodeScheduleTimes(int day, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, ScheduleTimesPerDay))
        return;
    for (int i = 0; i < ScheduleTimesPerDay; ++i)
        FWeek.Time(day, i) = ReplyRegister(pMsg, static_cast<unsigned>(i));
    // The operator may have chosen another day while the reply was on its way.
    if (day == SelectedDay())
        ShowScheduleTimes(day);
}

void TScheduleEditor::DecodeScheduleLevels(int day, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // The level twin of DecodeScheduleTimes: three registers into memory, shown only if the day is
    // still selected.
    if (!ReplyHoldsRegisters(pMsg, Length, ScheduleLevelsPerDay))
        return;
    for (int k = 0; k < ScheduleLevelsPerDay; ++k)
        FWeek.Level(day, k) = static_cast<std::uint16_t>(ReplyRegister(pMsg, static_cast<unsigned>(k)));
    if (day == SelectedDay())
        ShowScheduleLevels(day);
}

// Memory holds minutes; 450 is shown as " 7:30" so the mask edit finds the hour in characters 1 ..
// 2.
void TScheduleEditor::ShowScheduleTimes(int day)
{
    for (int i = 0; i < ScheduleTimesPerDay; ++i)
        FControls.TimeEdits[static_cast<std::size_t>(i)]->setText(TimeFieldText(FWeek.Time(day, i)));
}

void TScheduleEditor::ShowScheduleLevels(int day)
{
    // A level outside "0" .. "3" leaves the list without a selection.
    for (int k = 0; k < ScheduleLevelsPerDay; ++k)
        FControls.LevelCombos[static_cast<std::size_t>(k)]->setItemIndex(FWeek.Level(day, k));
}

// A found index proves the sender is one of the mask edits, which makes the cast below valid. On a
// refusal memory is unchanged and the focus returns, so the operator must correct the field before
// moving on.
void TScheduleEditor::IntAdvMaskEditExit(platform::Control& Sender)
{
    const int index = TimeEditIndex(Sender);
    if (index < 0)
        return;
    const auto& edit = static_cast<const platform::MaskEdit&>(Sender);
    try {
        FWeek.AcceptTime(SelectedDay(), index, edit.Text());
    } catch (const std::exception& e) {
        FForm.app().ShowException(e);
        Sender.SetFocus();
    }
}

// Enter runs the same check as leaving the field; leaving afterwards runs it once more.
void TScheduleEditor::IntAdvMaskEditKeyPress(platform::Control& Sender, char& Key)
{
    if (Key == platform::keys::Enter)
        IntAdvMaskEditExit(Sender);
}

// Stores the list's index as the level of the selected day and entry k in memory; nothing is sent
// until Write.
void TScheduleEditor::IntColumnComboBoxChange(platform::Control& Sender)
{
    const int k = LevelComboIndex(Sender);
    if (k < 0)
        return;
    const int level = FControls.LevelCombos[static_cast<std::size_t>(k)]->ItemIndex();
    FWeek.Level(SelectedDay(), k) = static_cast<std::uint16_t>(level);
}

// A one-element span holding only the selected day.
ScheduleWriteResult TScheduleEditor::WriteVrButtonClick()
{
    const int day = SelectedDay();
    return WriteShownDay(std::span<const int>(&day, 1));
}

// Returns false when there is no client or either write is refused. The levels are queued only
// after the times were accepted.
bool TScheduleEditor::SendDay(int day, const ScheduleDay& values)
{
    TModbusClient* client = FLink.Client();
    if (!client)
        return false;
    // Replies to writes are never decoded.
    FunctionsStr callbacks = FLink.Callbacks();
    callbacks.OnGoodReply = nullptr;
    if (!client->WriteMultipleRegisters(FLink.SlaveAddress(), FRegisters.TimesOf(day), ScheduleTimesPerDay,
                                        values.Times.data(), FLink.RequestTimeout(), &callbacks))
        return false;
    return client->WriteMultipleRegisters(FLink.SlaveAddress(), FRegisters.LevelsOf(day), ScheduleLevelsPerDay,
                                          values.Levels.data(), FLink.RequestTimeout(), &callbacks);
}

// Checks once, then sends the same checked values to every listed day.
ScheduleWriteResult TScheduleEditor::WriteShownDay(std::span<const int> days)
{
    ScheduleWriteResult result;
    std::array<std::string, ScheduleTimesPerDay> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The Write button leaves the focus where it is: a time still being typed
        // ("7 :30") is taken as the field shows it once left (" 7:30").
        FControls.TimeEdits[i]->lineUpFields();
        texts[i] = FControls.TimeEdits[i]->Text();
    }
    std::array<int, ScheduleLevelsPerDay> levels{};
    for (std::size_t k = 0; k < levels.size(); ++k)
        levels[k] = FControls.LevelCombos[k]->ItemIndex();

    const ScheduleCheck check = CheckShownDay(texts, levels);
    if (!check.Day) {
        FForm.app().ShowException(check.Error.Message);
        // Maps the field back to its control: fields 0 .. 5 to the time edits, field 7 to the
        // second level list.
        const std::size_t field = static_cast<std::size_t>(check.Error.Field);
        if (field < ScheduleTimesPerDay)
            FControls.TimeEdits[field]->SetFocus();
        else
            FControls.LevelCombos[field - ScheduleTimesPerDay]->SetFocus();
        return result;
    }
    result.Checked = true;

    // The selected day is read once, so the memory update below applies to the day shown when
    // Write began.
    const int shown = SelectedDay();
    for (int day : days) {
        // Days outside 0 .. 6 are skipped without being counted as refused.
        if (day < 0 || day >= ScheduleDayCount)
            continue;
        // Stops at the first refused day; days before it were already queued and stay sent.
        if (!SendDay(day, *check.Day)) {
            result.RefusedDay = day;
            return result;
        }
        // Only the shown day's memory takes the sent values; other days keep their old memory even
        // though the board received the shown values.
        if (day == shown) {
            for (int i = 0; i < ScheduleTimesPerDay; ++i)
                FWeek.Time(day, i) = check.Day->Times[static_cast<std::size_t>(i)];
            for (int k = 0; k < ScheduleLevelsPerDay; ++k)
                FWeek.Level(day, k) = check.Day->Levels[static_cast<std::size_t>(k)];
        }
    }
    return result;
}

// values must hold 42 entries; each int16 is sign-extended, so -1 stays -1 and later shows
// "1092:15".
void TScheduleEditor::ApplyScheduleTimes(const std::int16_t* values)
{
    for (std::size_t i = 0; i < FWeek.FScheduleTimes.size(); ++i)
        FWeek.FScheduleTimes[i] = values[i];
    ShowScheduleTimes(SelectedDay());
}

// values must have room for 42 entries; each time keeps only its low 16 bits.
void TScheduleEditor::CollectScheduleTimes(std::int16_t* values) const
{
    for (std::size_t i = 0; i < FWeek.FScheduleTimes.size(); ++i)
        values[i] = static_cast<std::int16_t>(FWeek.FScheduleTimes[i]);
}

// values must hold 21 entries, each converted to 16-bit unsigned; the selected day is then shown.
void TScheduleEditor::ApplyScheduleLevels(const std::int16_t* values)
{
    for (std::size_t k = 0; k < FWeek.FScheduleLevels.size(); ++k)
        FWeek.FScheduleLevels[k] = static_cast<std::uint16_t>(values[k]);
    ShowScheduleLevels(SelectedDay());
}

void TScheduleEditor::CollectScheduleLevels(std::int16_t* values) const
{
    for (std::size_t k = 0; k < FWeek.FScheduleLevels.size(); ++k)
        values[k] = static_cast<std::int16_t>(FWeek.FScheduleLevels[k]);
}

} // namespace boardconsole
