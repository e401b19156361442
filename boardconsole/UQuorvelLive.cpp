// The live values poll: the live reads of a tick, the live-block and version
// decoders and the clock "Set" button.

#include "boardconsole/UQuorvel.h"

#include "boardconsole/UChart.h"

#include <ctime>

namespace quorvel {

using boardconsole::ReplyHoldsRegisters;

void TForm1::ReadFirmwareVersion()
{
    ReadRegisters(248, 2, &TForm1::DecodeVersionAndSerial);
}

void TForm1::PollLiveValues()
{
    if (!FConnected)
        return;
    ReadRegisters(0, LiveRegisterCount, &TForm1::DecodeLiveValues);
    ReadRegisters(45, 2, &TForm1::DecodeStopLevels);
}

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
    StartStopVrButton.setCaption(v.running ? "Stop" : "Start");

    FChartTin = v.chartTin;
    FChartTupd = v.chartTupd;
    FChartTupt = v.chartTupt;
    FChartAin = v.chartAin;
    FChartOut = v.chartOut;
    FChartRelays = v.chartRelays;
}

void TForm1::DecodeStopLevels(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 2))
        return;
    FChartRib[0] = static_cast<float>(ReadSignedWordBE(pMsg, 2) * 0.01);
    FChartRib[1] = static_cast<float>(ReadSignedWordBE(pMsg, 4) * 0.01);
}

void TForm1::DecodeVersionAndSerial(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 2))
        return;
    const VersionValues v = DecodeVersionBlock(ReadSignedWordBE(pMsg, 2), ReadSignedWordBE(pMsg, 4));
    FFirmwareVersion = v.firmwareVersion;
    StatusBar.setPanelText(3, v.versionText);
    StatusBar.setPanelText(2, v.serialText);
}

void TForm1::TimeVrButtonClick()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::array<std::uint16_t, 4> values = ClockRegisters(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                               local.tm_hour, local.tm_min, local.tm_sec, local.tm_wday);
    FCallbacks.OnGoodReply = nullptr;
    FModbusClient->WriteMultipleRegisters(FSlaveAddress, 0, 4, values.data(), FRequestTimeout, &FCallbacks);
}

} // namespace quorvel
