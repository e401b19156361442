// The "Timers" tab: the week schedule (one day at a time, on the schedule shared by
// both consoles), fan speed voltages, auxiliary output numbers, the board's own
// address and serial number, and the temperature correction.

#include "boardconsole/UQuorvel.h"

#include "boardconsole/WeekSchedule.h"

#include "platform/core/Numbers.h"

namespace quorvel {

using namespace boardconsole;

// Shows the first of the values handed to it in the edit as text and moves the up-down to the same
// position, so the two stay in step (values[0] = -3 gives "-3" and position -3).
void ApplyTCorValue(const std::int16_t* values)
{
    Form1->TCorValueAdvEdit.setText(platform::IntToStr(values[0]));
    Form1->TCorValueUpDown.setPosition(values[0]);
}

// Shows the minutes as time field text (480 gives " 8:00") and keeps them in FCorrectionStart, the
// same field the TimeRow for register 262 is bound to below.
void ApplyTCorStart(const std::int16_t* values)
{
    Form1->TCorStartAdvMaskEdit.setText(TimeFieldText(values[0]));
    Form1->FCorrectionStart = values[0];
}

// The stop twin of ApplyTCorStart: 1080 gives "18:00" in the edit and is kept in FCorrectionStop,
// which the TimeRow for register 263 uses.
void ApplyTCorStop(const std::int16_t* values)
{
    Form1->TCorStopAdvMaskEdit.setText(TimeFieldText(values[0]));
    Form1->FCorrectionStop = values[0];
}

// Designs every control of the tab first and only then registers the binding rows and the tab's
// read plan, so the rows find their controls already shaped.
void TForm1::BuildTimersTab()
{
    ScheduleColumn.setWidth(230);
    // The week schedule editor is created here, before FTabPlans below captures FSchedule in its
    // last step.
    BuildWeekSchedule();
    SetTags({&MinSpeedAdvEdit, &MidSpeedAdvEdit, &MaxSpeedAdvEdit});
    SetTags({&UpDown4, &UpDown5, &UpDown6});
    DesignDecimalEdits({&MinSpeedAdvEdit, &MidSpeedAdvEdit}, 1);
    DesignDecimalEdits({&MaxSpeedAdvEdit}, 2);
    MinSpeedAdvEdit.setText("2");
    MidSpeedAdvEdit.setText("5");
    MaxSpeedAdvEdit.setText("8");
    DesignUpDown(UpDown4, 0, 7);
    DesignUpDown(UpDown5, 0, 7);
    DesignUpDown(UpDown6, 0, 7);
    DesignWholeEdits({&BoardAddrAdvEdit}, 3);
    DesignWholeEdits({&SerialNoAdvEdit}, 5);
    SerialNoAdvEdit.setWidth(56);
    // The -9 .. 9 range here must match the PositionRow bounds for register 260 below, or the
    // up-down and the row would accept different values.
    DesignUpDown(TCorValueUpDown, -9, 9);
    TCorValueUpDown.setPosition(0);
    TCorValueAdvEdit.setSigned(true);
    // Each time-of-day edit starts from its default text and is tied to the field that
    // ApplyTCorStart / ApplyTCorStop later update from the board.
    DesignTimeOfDay(TCorStartAdvMaskEdit, "08:00", FCorrectionStart);
    DesignTimeOfDay(TCorStopAdvMaskEdit, "18:00", FCorrectionStop);

    // FanSpeedMin/Max and OutputNumberMin/Max by Tag 0 .. 2.
    FEdits.add({
        NumberRow{"SpeedAdvEditExit", &MinSpeedAdvEdit, 193, Decimal(1, 9, 100)},
        NumberRow{"SpeedAdvEditExit", &MidSpeedAdvEdit, 194, Decimal(1, 9, 100)},
        NumberRow{"SpeedAdvEditExit", &MaxSpeedAdvEdit, 195, Decimal(1, 10, 100)},
    });
    // Position rows for registers 199 .. 201 and 260; the temperature correction row carries the
    // same -9 .. 9 range as its up-down.
    FEdits.add({
        PositionRow{"UpDownChangingEx", &UpDown4, 199, -1, -1, 6},
        PositionRow{"UpDownChangingEx", &UpDown5, 200, -1, -1, 6},
        PositionRow{"UpDownChangingEx", &UpDown6, 201, -1, -1, 6},
        PositionRow{"TCorValueUpDownChangingEx", &TCorValueUpDown, 260, 0, -9, 9},
    });
    // Time rows for the correction start and stop, backed by FCorrectionStart and FCorrectionStop.
    FEdits.add({
        TimeRow{"TCorStartAdvMaskEditExit", &TCorStartAdvMaskEdit, 262, &FCorrectionStart},
        TimeRow{"TCorStopAdvMaskEditExit", &TCorStopAdvMaskEdit, 263, &FCorrectionStop},
    });
    SetVrButton.OnClick = [this] { SetVrButtonClick(); };
    AddressVrDemoButton.OnClick = [this] { AddressVrDemoButtonClick(); };

    // Each plan entry names its decoder, the first register, how many registers to read, and one
    // handler per register. The temperature correction reads four registers from 260 but has
    // handlers only for 260, 262 and 263, and runs only when FBoardType is 1.
    FTabPlans.push_back({&TimersTabSheet,
                         {
                             {"DecodeFanSpeedValues", 193, 3,
                              {{193, ShowScaled(MinSpeedAdvEdit, 100)},
                               {194, ShowScaled(MidSpeedAdvEdit, 100)},
                               {195, ShowScaled(MaxSpeedAdvEdit, 100)}}},
                             {"DecodeAuxOutputs", 199, 3,
                              {{199, ShowNumber(ActiveControlAdvEdit, 1)},
                               {200, ShowNumber(AFHeaterAdvEdit, 1)},
                               {201, ShowNumber(WaterPumpAdvEdit, 1)}}},
                             {"DecodeSerialNumber", 249, 1, {{249, ShowUnsigned(SerialNoAdvEdit)}}},
                             {"DecodeBoardAddress", 208, 1, {{208, ShowNumber(BoardAddrAdvEdit)}}},
                             {"DecodeTemperatureCorrection", 260, 4,
                              {{260, [](std::int16_t v) { ApplyTCorValue(&v); }},
                               {262, [](std::int16_t v) { ApplyTCorStart(&v); }},
                               {263, [](std::int16_t v) { ApplyTCorStop(&v); }}},
                              [this] { return FBoardType == 1; }},
                         },
                         nullptr,
                         // The selected day first: read while connected, else shown from memory.
                         [this] { FSchedule->ReadVrButtonClick(); }});
}

// Register bases 89 and 131 place day d's six times at 89 + 6d and its three levels at 131 + 3d;
// for day 2 that is 101 .. 106 and 137 .. 139.
void TForm1::BuildWeekSchedule()
{
    // Int11, Int21 and Int31 are entries 0, 2 and 4 in entry order, the start edit of each
    // interval.
    for (platform::MaskEdit* e : {&Int11AdvMaskEdit, &Int21AdvMaskEdit, &Int31AdvMaskEdit})
        e->setLabelMargin(10);
    ReadVrButton.setWidth(70);
    WriteVrButton.setWidth(70);

    // The editor binds the day group, the time edits and the level lists itself.
    FSchedule = std::make_unique<TScheduleEditor>(
        *this,
        ScheduleControls{&DayRadioGroup,
                         {&Int11AdvMaskEdit, &Int12AdvMaskEdit, &Int21AdvMaskEdit, &Int22AdvMaskEdit,
                          &Int31AdvMaskEdit, &Int32AdvMaskEdit},
                         {&Int1ColumnComboBox, &Int2ColumnComboBox, &Int3ColumnComboBox}},
        ScheduleRegisters{89, 131}, Link());
    // The buttons call through FSchedule, so they are bound only after it has been created.
    ReadVrButton.OnClick = [this] { FSchedule->ReadVrButtonClick(); };
    WriteVrButton.OnClick = [this] { FSchedule->WriteVrButtonClick(); };
}

// Does nothing while disconnected. The typed serial is checked against 0 .. 65535 before anything
// is sent. After the write, registers 248 .. 249 are read back through DecodeVersionAndSerial so
// the edit shows what the board now holds.
void TForm1::SetVrButtonClick()
{
    if (!FConnected)
        return;
    // The whole number typed must fit the register: its low 16 bits would be another number.
    const std::optional<std::uint16_t> serial =
        FEdits.Accept(NumberRow{"SetVrButtonClick", &SerialNoAdvEdit, 249, Whole(0, 65535)});
    if (!serial)
        return;
    FEdits.Write(249, *serial);
    // OnGoodReply is set before the read is queued so that the read's reply reaches
    // DecodeVersionAndSerial.
    FCallbacks.OnGoodReply = [this](TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                    std::uint16_t Length) { DecodeVersionAndSerial(Sender, Unit, pMsg, Length); };
    FModbusClient->ReadHoldingRegisters(FSlaveAddress, 248, 2, FRequestTimeout, &FCallbacks);
}

// The address is checked against 1 .. 247 before the connection test, so a bad entry is refused
// even when offline. OnGoodReply is cleared for the write, so its reply is not decoded, and set
// again for the read-back of two registers from 208.
void TForm1::AddressVrDemoButtonClick()
{
    const std::optional<std::uint16_t> address =
        FEdits.Accept(NumberRow{"AddressVrDemoButtonClick", &BoardAddrAdvEdit, 208, Whole(1, 247)});
    if (!address || !FConnected)
        return;
    // Both through the setup unit; the window goes on talking to FSlaveAddress.
    FCallbacks.OnGoodReply = nullptr;
    FModbusClient->WriteSingleRegister(FSetupAddress, 208, *address, FRequestTimeout, &FCallbacks);
    FCallbacks.OnGoodReply = [this](TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                    std::uint16_t Length) { DecodeNewBoardAddress(Sender, Unit, pMsg, Length); };
    FModbusClient->ReadHoldingRegisters(FSetupAddress, 208, 2, FRequestTimeout, &FCallbacks);
}

// Needs at least one register in the reply. The first register is shown as unsigned, so 0xFFFF
// shows "65535", not "-1".
void TForm1::DecodeNewBoardAddress(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 1))
        return;
    BoardAddrAdvEdit.setText(platform::IntToStr(static_cast<std::uint16_t>(ReadSignedWordBE(pMsg, 2))));
}

} // namespace quorvel
