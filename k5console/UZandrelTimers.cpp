// The "Timers" page: the week schedule (one day at a time, on the schedule shared by
// both consoles, registers 832 .. 894 and the command register 900), the temperature
// correction (895 .. 897), the board number, series and address (898, 901, 899).

#include "k5console/UZandrel.h"

#include "platform/core/Numbers.h"

#include <algorithm>

namespace zandrel {

using namespace boardconsole;

void TForm1::BuildTimersPage()
{
    for (platform::Button* b : {&ReadVrButton, &WriteVrButton, &MonFriVrDemoButton, &SatSunVrDemoButton})
        b->setWidth(70);

    // The editor designs and binds the day group, the time edits and the level lists.
    FSchedule = std::make_unique<TScheduleEditor>(
        *this,
        ScheduleControls{&DayRadioGroup,
                         {&Int11AdvMaskEdit, &Int12AdvMaskEdit, &Int21AdvMaskEdit, &Int22AdvMaskEdit,
                          &Int31AdvMaskEdit, &Int32AdvMaskEdit},
                         {&Int1ColumnComboBox, &Int2ColumnComboBox, &Int3ColumnComboBox}},
        ScheduleRegisters{832, 874}, Link());

    TCorValueColumnComboBox.setLabelCaption("Value");
    TCorValueColumnComboBox.setItemIndex(0);
    DesignTimeOfDay(TCorStartAdvMaskEdit, "08:00", FCorrectionStart);
    DesignTimeOfDay(TCorStopAdvMaskEdit, "18:00", FCorrectionStop);
    TCorStopAdvMaskEdit.setTag(1);

    BoardIdentificationGroupBox.setColumns(2);
    DesignWholeEdits({&SerialNoAdvEdit, &SerialNo1AdvEdit}, 5);
    DesignWholeEdits({&BoardAddrAdvEdit}, 3);
    for (platform::Edit* e : {&SerialNoAdvEdit, &SerialNo1AdvEdit, &BoardAddrAdvEdit})
        e->setText("1");
    for (platform::Button* b : {&SetVrButton, &Set1VrDemoButton, &AddressVrDemoButton})
        b->setWidth(50);

    FPagePlans.push_back({&TimersTabSheet,
                          // The selected day first: read while connected, else shown from memory.
                          [this] { FSchedule->ReadVrButtonClick(); },
                          {{"DecodeTimersPage", 895, 5, &TForm1::DecodeTimersPage},
                           {"DecodeTimersPageSeries", 901, 1, &TForm1::DecodeTimersPageSeries}}});
}

void TForm1::DecodeTimersPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    ApplyPageBlock(895, 5, pMsg, Length);
}

void TForm1::DecodeTimersPageSeries(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 1))
        return;
    const std::int16_t series = ReplyRegister(pMsg, 0);
    ApplySeries(&series);
}

void TForm1::BuildTimersEdits()
{
    ReadVrButton.OnClick = [this] { FSchedule->ReadVrButtonClick(); };
    WriteVrButton.OnClick = [this] { WriteVrButtonClick(); };
    MonFriVrDemoButton.OnClick = [this] { MonFriVrDemoButtonClick(); };
    SatSunVrDemoButton.OnClick = [this] { SatSunVrDemoButtonClick(); };

    std::vector<std::uint16_t> corrections;
    for (int v = 9; v >= -9; --v)
        corrections.push_back(RegisterWord(v));
    FEdits.add(ListRow{"TCorValueColumnComboBoxChange", &TCorValueColumnComboBox, 895, std::move(corrections)});
    FEdits.add({
        TimeRow{"TCorStartAdvMaskEditExit", &TCorStartAdvMaskEdit, 896, &FCorrectionStart},
        TimeRow{"TCorStopAdvMaskEditExit", &TCorStopAdvMaskEdit, 897, &FCorrectionStop},
    });

    SetVrButton.OnClick = [this] { SetVrButtonClick(); };
    Set1VrDemoButton.OnClick = [this] { Set1VrDemoButtonClick(); };
    AddressVrDemoButton.OnClick = [this] { AddressVrDemoButtonClick(); };
}

bool TForm1::SetBoardWord(const NumberRow& row, const PageRead* readBack)
{
    // The range test comes first and speaks also while offline; offline an accepted
    // value is not sent.
    const std::optional<std::uint16_t> word = FEdits.Accept(row);
    if (!word || !FConnected)
        return false;
    FEdits.Write(row.Register, *word);
    if (readBack)
        IssueRead(*readBack);
    return true;
}

void TForm1::SetVrButtonClick()
{
    // The board number comes back with the firmware version.
    static const PageRead readBack{"DecodeVersionAndBoardNo", 59136, 2, &TForm1::DecodeVersionAndBoardNo};
    SetBoardWord(NumberRow{"SetVrButtonClick", &SerialNoAdvEdit, 898, WholeNumber(0, 65535)}, &readBack);
}

void TForm1::Set1VrDemoButtonClick()
{
    static const PageRead readBack{"DecodeSeries", 901, 1, &TForm1::DecodeSeries};
    SetBoardWord(NumberRow{"Set1VrDemoButtonClick", &SerialNo1AdvEdit, 901, WholeNumber(0, 65535)}, &readBack);
}

void TForm1::AddressVrDemoButtonClick()
{
    // The controller answers at the new address at once; the console keeps talking to
    // the address of its own "A" field.
    SetBoardWord(NumberRow{"AddressVrDemoButtonClick", &BoardAddrAdvEdit, 899, WholeNumber(1, 247)}, nullptr);
}

void TForm1::WriteVrButtonClick()
{
    const int day = FSchedule->SelectedDay();
    WriteDaysAndCommand(std::span<const int>(&day, 1));
}

void TForm1::MonFriVrDemoButtonClick()
{
    static constexpr int Weekdays[] = {1, 2, 3, 4, 5};
    WriteDaysAndCommand(Weekdays);
}

void TForm1::SatSunVrDemoButtonClick()
{
    static constexpr int Weekend[] = {0, 6};
    WriteDaysAndCommand(Weekend);
}

void TForm1::WriteDaysAndCommand(std::span<const int> days)
{
    const ScheduleWriteResult result = FSchedule->WriteShownDay(days);
    // A refused field has been shown to the operator, and nothing was sent.
    if (!result.Checked)
        return;
    std::vector<std::string> lost;
    if (result.RefusedDay >= 0) {
        // The client refused this day's requests; the days after it were not tried.
        const auto refused = std::find(days.begin(), days.end(), result.RefusedDay);
        for (auto d = refused; d != days.end(); ++d)
            lost.push_back(WeekdayNames.at(static_cast<std::size_t>(*d)));
    } else if (WriteDayTimerCommand()) {
        return;
    }
    // The controller takes a day's timers only after the command word: without it the
    // days sent before are not in use either, so the operator must know.
    lost.push_back("the day-timer command");
    std::string what;
    for (std::size_t i = 0; i < lost.size(); ++i)
        what += (i == 0 ? "" : i + 1 == lost.size() ? " and " : ", ") + lost[i];
    app().MessageBox("Not written: " + what + " (the link is down or too many requests are waiting).", "Warning",
                     platform::MB_OK | platform::MB_ICONWARNING);
}

bool TForm1::WriteDayTimerCommand()
{
    FunctionsStr callbacks = FCallbacks;
    callbacks.OnGoodReply = nullptr;
    return FModbusClient &&
           FModbusClient->WriteSingleRegister(FSlaveAddress, 900, DayTimerCommand, FRequestTimeout, &callbacks);
}

} // namespace zandrel
