// The live values poll: the ReadTimer tick, the live-block and version decoders,
// the poll period edit and the clock "Set" button.

#include "boardconsole/UQuorvel.h"

#include "boardconsole/UChart.h"

#include <ctime>

namespace quorvel {

using boardconsole::ReplyHoldsRegisters;

// Each tick polls the live block; the countdown makes every tenth tick after a reset also read
// registers 248 and 249 for version and serial.
void TForm1::ReadTimerTimer()
{
    PollLiveValues();
    FVersionCountdown = static_cast<std::int16_t>(FVersionCountdown - 1);
    if (FVersionCountdown == 0) {
        FVersionCountdown = 10;
        // No link test: a closed client refuses the request.
        FCallbacks.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
            DecodeVersionAndSerial(s, u, p, l);
        };
        FModbusClient->ReadHoldingRegisters(FSlaveAddress, 248, 2, FRequestTimeout, &FCallbacks);
    }
}

// Works only while connected. Registers 0 .. LiveRegisterCount-1 go to DecodeLiveValues, then
// registers 45 and 46 go to DecodeStopLevels, with OnGoodReply set just before each request.
void TForm1::PollLiveValues()
{
    if (!FConnected)
        return;
    FCallbacks.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        DecodeLiveValues(s, u, p, l);
    };
    FModbusClient->ReadHoldingRegisters(FSlaveAddress, 0, LiveRegisterCount, FRequestTimeout, &FCallbacks);
    FCallbacks.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        DecodeStopLevels(s, u, p, l);
    };
    FModbusClient->ReadHoldingRegisters(FSlaveAddress, 45, 2, FRequestTimeout, &FCallbacks);
}

// Register k's two bytes start at offset 2 + 2k, past the two leading bytes, so register 3 is read
// from bytes 8 and 9; a reply with fewer registers than LiveRegisterCount is dropped without
// touching the window.
void TForm1::DecodeLiveValues(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, LiveRegisterCount))
        return;
    std::array<std::int16_t, LiveRegisterCount> regs{};
    for (unsigned k = 0; k < LiveRegisterCount; ++k)
        regs[k] = ReadSignedWordBE(pMsg, 2 + 2 * k);
    ShowLiveValues(DecodeLiveBlock(regs));
    FeedChartWindow();
}

// Loop bounds match the control arrays filled in BuildLayout; an input flagged valid is drawn
// green, any other red.
void TForm1::ShowLiveValues(const LiveValues& v)
{
    YearDateStaticText.setCaption(v.date);
    TimeStaticText.setCaption(v.time);
    DayStaticText.setCaption(v.weekday);

    for (unsigned i = 0; i < 6; ++i) {
        FInputEdits[i]->setFontColor(v.inputValid[i] ? platform::clGreen : platform::clRed);
        FInputEdits[i]->setText(v.inputText[i]);
    }
    for (unsigned i = 0; i < 7; ++i)
        FOutputEdits[i]->setText(v.outputText[i]);
    for (unsigned i = 0; i < 8; ++i)
        FInputLeds[i]->setActive(v.digitalInputs[i]);
    for (unsigned i = 0; i < 7; ++i)
        FOutputLeds[i]->setActive(v.outputs[i]);

    FanSpeedVrLabel.setCaption(v.fanSpeed);
    if (v.manualMode)
        ModeMandxfCheckBox.setChecked(true);
    else
        ModeAutdxfCheckBox.setChecked(true);

    StopCodeAdvEdit.setText(v.stopCode);
    for (unsigned i = 0; i < 5; ++i)
        FStopBoxes[i]->setChecked(v.stopBoxes[i]);
    for (unsigned i = 0; i < 8; ++i) {
        FDinStopBoxes[i]->setChecked(v.dinStops[i]);
        FAinStopBoxes[i]->setChecked(v.ainStops[i]);
    }
    StatusBar.setPanelText(0, v.controlStatus);
    StatusBar.setPanelText(1, v.debugVar);
    StartStopVrUserLed.setActive(v.running);
    // StartStopVrButtonClick decides what to write from this caption, so each live reply resets
    // the button to the running state the board reported.
    StartStopVrButton.setCaption(v.running ? "Stop" : "Start");

    // The chart values are kept on the form; DecodeLiveValues calls FeedChartWindow right after
    // this.
    FChartTin = v.chartTin;
    FChartTupd = v.chartTupd;
    FChartTupt = v.chartTupt;
    FChartAin = v.chartAin;
    FChartOut = v.chartOut;
    FChartRelays = v.chartRelays;
}

// Both levels arrive in hundredths: a raw 250 becomes 2.5.
void TForm1::DecodeStopLevels(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 2))
        return;
    FChartRib[0] = static_cast<float>(ReadSignedWordBE(pMsg, 2) * 0.01);
    FChartRib[1] = static_cast<float>(ReadSignedWordBE(pMsg, 4) * 0.01);
}

// The serial and version panels change only when a reply holding both registers arrives.
void TForm1::DecodeVersionAndSerial(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 2))
        return;
    const VersionValues v = DecodeVersionBlock(ReadSignedWordBE(pMsg, 2), ReadSignedWordBE(pMsg, 4));
    FFirmwareVersion = v.firmwareVersion;
    StatusBar.setPanelText(3, v.versionText);
    StatusBar.setPanelText(2, v.serialText);
}

// Accepts 0 .. 500 seconds; a period of 30 becomes 30000 ms. Out of range, a warning box shows,
// focus returns to the edit and the timer is left as it was.
void TForm1::PeriodeAdvEditExit()
{
    const int period = platform::StrToInt(PeriodAdvEdit.Text());
    if (period > 500 || period < 0) {
        app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        PeriodAdvEdit.SetFocus();
        return;
    }
    // A period of 0 leaves the timer without ticks until 1 .. 500 is entered.
    ReadTimer.setEnabled(false);
    ReadTimer.setInterval(static_cast<unsigned>(period) * 1000u);
    ReadTimer.setEnabled(true);
}

// Enter applies the period the same way as leaving the edit.
void TForm1::PeriodeAdvEditKeyPress(char& Key)
{
    if (Key == platform::keys::Enter)
        PeriodeAdvEditExit();
}

// Sends the PC's local time to registers 0 .. 3. struct tm counts years from 1900 and months from
// 0, hence the +1900 and +1, and tm_wday counts from Sunday as 0.
void TForm1::TimeVrButtonClick()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::array<std::uint16_t, 4> values = ClockRegisters(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                               local.tm_hour, local.tm_min, local.tm_sec, local.tm_wday);
    // The write's reply has no decoder, so the previous read's decoder is not left attached to it.
    FCallbacks.OnGoodReply = nullptr;
    FModbusClient->WriteMultipleRegisters(FSlaveAddress, 0, 4, values.data(), FRequestTimeout, &FCallbacks);
}

} // namespace quorvel
