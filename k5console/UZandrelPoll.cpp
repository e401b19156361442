// The poll: the six block reads of a tick, the firmware-version read, and their
// reply handlers. Register r of a read that starts at S is the big-endian word at
// byte offset 2 + 2(r - S) of the reply; a float spans two registers, high word first.

#include "k5console/UZandrel.h"

#include "boardconsole/ConsoleLink.h"
#include "comm/ModbusHelpers.h"
#include "k5console/UChart.h"
#include "k5console/UTempChart.h"

namespace zandrel {

using boardconsole::ReplyHoldsRegisters;

namespace {

// The registers of one reply, addressed by register number.
class Block {
public:
    // FFirst must be the start register of the read that produced pMsg; otherwise every offset
    // shifts.
    Block(const std::uint8_t* pMsg, std::uint16_t first) : FMsg(pMsg), FFirst(first) {}
    // Register 260 in a block that starts at 256 sits at byte 2 + 2 * 4 = 10. Callers pass only
    // registers inside the read.
    int offset(std::uint16_t reg) const { return 2 + 2 * (reg - FFirst); }
    std::uint16_t word(std::uint16_t reg) const { return ReadWordBE(FMsg, offset(reg)); }
    std::int16_t signedWord(std::uint16_t reg) const { return static_cast<std::int16_t>(word(reg)); }
    unsigned high(std::uint16_t reg) const { return word(reg) >> 8; }
    unsigned low(std::uint16_t reg) const { return word(reg) & 0xFF; }
    // Bit 0 is the least significant bit of the word. For example, bit 10 of 0x0400 is 1.
    bool bit(std::uint16_t reg, unsigned n) const { return (word(reg) >> n) & 1; }
    // A float takes two registers, so the next float starts at reg + 2. ReadFloatBE receives
    // Class, which the callers then hand to the display rules.
    float number(std::uint16_t reg, int& Class) const { return ReadFloatBE(FMsg, offset(reg), Class); }

private:
    const std::uint8_t* FMsg;
    std::uint16_t FFirst;
};

// The color and the text both come from the same FloatDisplay.
void ShowReading(platform::Edit& edit, const FloatDisplay& d)
{
    edit.setFontColor(d.color);
    edit.setText(d.text);
}

// Bits of a word to check boxes, bit `first` to the first box.
template <std::size_t N>
void CheckBits(const Block& b, std::uint16_t reg, unsigned first, const std::array<platform::CheckBox*, N>& boxes,
              std::size_t count = N)
{
    // count lets a caller fill fewer boxes than the array holds. Bit first + i goes to box i, so
    // with first = 8, bit 8 goes to box 0.
    for (std::size_t i = 0; i < count; ++i)
        boxes[i]->setChecked(b.bit(reg, first + static_cast<unsigned>(i)));
}

} // namespace

void TForm1::PollLiveValues()
{
    // While the address item is being written with a new value, the tick is skipped;
    // FollowControllerAddress moves FSlaveAddress once that item is written.
    if (!FConnected || ControllerAddressMoving())
        return;
    // The start and count of each read must match the Block start and the ReplyHoldsRegisters
    // count in its decoder, for example 256 and 69 here.
    ReadRegisters(256, 69, &TForm1::DecodeLiveValues);
    ReadRegisters(365, 38, &TForm1::DecodeInputsOutputsA);
    ReadRegisters(0, 2, &TForm1::DecodeRegulationMode);
    ReadRegisters(403, 7, &TForm1::DecodeControlStates);
    // Registers 453 .. 462 are read twice in a tick. DecodeSupplyVariables also refreshes the
    // debug texts and, in addition, feeds the temperature chart.
    ReadRegisters(453, 10, &TForm1::DecodeDiagnosticValues);
    ReadRegisters(453, 10, &TForm1::DecodeSupplyVariables);
}

void TForm1::ReadFirmwareVersion()
{
    if (ControllerAddressMoving())
        return;
    // A good reply goes to DecodeVersionAndBoardNo, which may go on to issue the series read.
    ReadRegisters(59136, 2, &TForm1::DecodeVersionAndBoardNo);
}

void TForm1::ShowAnalogColumn(const std::uint8_t* pMsg, int inputs, int outputs,
                              const std::array<platform::Edit*, 10>& in, const std::array<platform::Edit*, 8>& out,
                              std::array<float, 10>* chartIn, std::array<float, 8>* chartOut)
{
    for (std::size_t k = 0; k < in.size(); ++k) {
        int Class = 0;
        // The floats lie four bytes apart, so input k starts at inputs + 4k. For example, input 3
        // (k = 2) of a column that starts at byte 10 begins at byte 18.
        const float v = ReadFloatBE(pMsg, inputs + 4 * static_cast<int>(k), Class);
        const FloatDisplay d = FloatRule(v, Class);
        ShowReading(*in[k], d);
        // Only the R column passes chart arrays. d.chart is the value that the trend windows
        // receive.
        if (chartIn)
            (*chartIn)[k] = d.chart;
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        int Class = 0;
        const float v = ReadFloatBE(pMsg, outputs + 4 * static_cast<int>(k), Class);
        // Outputs 6 to 8 are shown in percent, the others in volts.
        const FloatDisplay d = AnalogOutputRule(v, Class, k >= 5);
        ShowReading(*out[k], d);
        if (chartOut)
            (*chartOut)[k] = d.chart;
    }
}

void TForm1::DecodeLiveValues(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 69))
        return;
    const Block b(pMsg, 256);

    // Register 256 holds the year as a signed word. Register 257 packs two more date fields into
    // its high and low bytes, 258 and the high byte of 259 hold the time fields, and the low byte
    // of 259 holds the weekday.
    YearDateStaticText.setCaption(DateText(b.signedWord(256), b.high(257), b.low(257)));
    TimeStaticText.setCaption(TimeText(b.high(258), b.low(258), b.high(259)));
    DayStaticText.setCaption(WeekdayText(b.low(259)));

    // The R inputs span registers 260 .. 279 (ten floats) and the R outputs span 280 .. 295 (eight
    // floats), ending just before the digital words at 296.
    ShowAnalogColumn(pMsg, b.offset(260), b.offset(280), FInputREdits, FOutputREdits, &FChartInputs, &FChartOutputs);

    // Register 296 feeds the R input lamps, and bits 10 and 12 of the same word drive the two
    // warning boxes.
    ShowBits(b.word(296), FDinRLeds);
    DIN3WarningdxfCheckBox.setChecked(b.bit(296, 10));
    HCWarningdxfCheckBox.setChecked(b.bit(296, 12));
    ShowBits(b.word(297), FDoutRLeds);
    // Bit i of register 297 becomes chart output i. This is the same word that sets the R output
    // lamps.
    for (std::size_t i = 0; i < FChartDigitalOutputs.size(); ++i)
        FChartDigitalOutputs[i] = b.bit(297, static_cast<unsigned>(i));

    int Class = 0;
    // Each of these values is a float over two registers, so the registers step by two from 298 to
    // 304.
    const std::pair<std::uint16_t, platform::Edit*> rounded[] = {
        {298, &Pa9AdvEdit}, {300, &Pa10AdvEdit}, {302, &AirFlow9AdvEdit}, {304, &AirFlow10AdvEdit}};
    for (const auto& [reg, edit] : rounded) {
        const float v = b.number(reg, Class);
        ShowReading(*edit, RoundedRule(v, Class));
    }

    FanSpeedVrLabel.setCaption(std::to_string(b.signedWord(306)));
    // These are hundredths: a word of 2150 gives 21.5, and -50 gives -0.5.
    FSupplySetpoint = static_cast<float>(b.signedWord(307) * 0.01);
    FRoomSetpoint = static_cast<float>(b.signedWord(309) * 0.01);

    // The analog stop bits are split. AI9 and AI10 come from bits 0 and 1 of register 310, and AI1
    // .. AI8 come from bits 8 .. 15 of register 311, whose bits 0 .. 7 go to the eight digital
    // stop boxes.
    AI9dxfCheckBox.setChecked(b.bit(310, 0));
    AI10dxfCheckBox.setChecked(b.bit(310, 1));
    CheckBits(b, 311, 0, FDinStopBoxes);
    CheckBits(b, 311, 8, FAinStopBoxes, 8);

    const std::int16_t stopCode = b.signedWord(312);
    StopCodeAdvEdit.setText(std::to_string(stopCode));
    // Each of these six boxes tests a different code, so at most one is checked, and any other
    // code clears all six.
    Stop3dxfCheckBox.setChecked(stopCode == 19);
    Stop4dxfCheckBox.setChecked(stopCode == 20);
    StopCntrl1dxfCheckBox.setChecked(stopCode == 25);
    StopCntrl2dxfCheckBox.setChecked(stopCode == 26);
    StopCntrl3dxfCheckBox.setChecked(stopCode == 27);
    StopCntrl4dxfCheckBox.setChecked(stopCode == 28);

    ModeValVrLabel.setCaption(b.word(313) ? "Auto" : "Manual");
    const bool running = b.word(314) != 0;
    StartStopVrUserLed.setActive(running);
    StartStopVrButton.setCaption(running ? "Stop" : "Start");
    // Only the high byte of register 315 counts: any nonzero value there shows Winter.
    SeasonValVrLabel.setCaption(b.high(315) ? "Winter" : "Summer");
    // No validity test here: a reading of class 1 to 4 comes back as 0.
    SVentValVrLabel.setCaption(TruncatedText(b.number(316, Class)));
    EVentValVrLabel.setCaption(TruncatedText(b.number(318, Class)));
    HearthVrUserLed.setActive(b.high(320) != 0);
    // This uses integer division: 125 gives 2, and anything from -59 to 59 shows 0.
    HearthValVrLabel.setCaption(std::to_string(b.signedWord(321) / 60));
    // This runs after the chart arrays above are filled, so the newest window gets this tick's
    // values.
    boardconsole::FeedNewestWindow(ChartForm);
}

void TForm1::DecodeInputsOutputsA(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 38))
        return;
    const Block b(pMsg, 365);
    // Nothing of the A column goes to the trend windows.
    ShowAnalogColumn(pMsg, b.offset(365), b.offset(385), FInputAEdits, FOutputAEdits, nullptr, nullptr);
    // Registers 365 .. 400 hold the 18 A floats, and registers 401 and 402 hold the A lamp words.
    ShowBits(b.word(401), FDinALeds);
    ShowBits(b.word(402), FDoutALeds);
}

void TForm1::DecodeRegulationMode(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 2))
        return;
    // The lamp is on only when register 1 is 0.
    RegulationModeVrLed.setActive(Block(pMsg, 0).word(1) == 0);
}

void TForm1::DecodeControlStates(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 7))
        return;
    const Block b(pMsg, 403);
    int Class = 0;
    float v = b.number(403, Class);
    ShowReading(TRecuAdvEdit, FloatRule(v, Class, "BAD VALUE"));
    v = b.number(405, Class);
    ShowReading(RtPowerAdvEdit, FloatRule(v, Class, "BAD VALUE"));

    const unsigned regulation = b.high(407);
    RtStateAdvEdit.setText(StateName(RegulationStateNames, regulation));
    // Regulation states 1 .. 3 light the heating lamp and 4 .. 6 light the cooling lamp. A state
    // of 0, or anything above 6, leaves both lamps off.
    HeatingVrUserLed.setActive(regulation >= 1 && regulation <= 3);
    CoolingVrUserLed.setActive(regulation >= 4 && regulation <= 6);
    RtControlStateAdvEdit.setText(StateName(RotorStateNames, b.low(407)));
    // The high byte is read as signed, so 255 becomes -1. When ControlSourceName gives nothing,
    // the edit keeps its last text.
    if (auto source = ControlSourceName(static_cast<std::int8_t>(b.high(408))))
        ControlStateAdvEdit.setText(*source);
    HRCControlStateAdvEdit.setText(StateName(ControlStateNames, b.low(408)));
    ControlStatusAdvEdit.setText(StateName(ControlStatusNames, b.high(409)));
}

void TForm1::DecodeDiagnosticValues(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 10))
        return;
    const Block b(pMsg, 453);
    for (std::uint16_t k = 0; k < 10; ++k) {
        // Debug variable k + 1 is register 453 + k. It is shown in decimal and through
        // DiagnosticHexText.
        const std::int16_t value = b.signedWord(static_cast<std::uint16_t>(453 + k));
        FDebugDecimalTexts[k]->setCaption(std::to_string(value));
        FDebugHexTexts[k]->setCaption(DiagnosticHexText(value));
    }
}

void TForm1::DecodeSupplyVariables(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                   std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 10))
        return;
    // The same reply refreshes the debug texts here as well.
    DecodeDiagnosticValues(Sender, Unit, pMsg, Length);
    const Block b(pMsg, 453);
    // Only as many registers as FSupplyVariables holds are copied, starting at 453.
    for (std::uint16_t i = 0; i < FSupplyVariables.size(); ++i)
        FSupplyVariables[i] = b.signedWord(static_cast<std::uint16_t>(453 + i));
    boardconsole::FeedNewestWindow(TempChartForm);
}

void TForm1::DecodeVersionAndBoardNo(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 2))
        return;
    const Block b(pMsg, 59136);
    FFirmwareVersion = b.word(59136);
    // The Parameters page's count rules read FExtendedSupported, so this reply decides whether
    // transfers include the extended items.
    FExtendedSupported = ExtendedItemsSupported(FFirmwareVersion);
    StatusBar.setPanelText(3, VersionText(FFirmwareVersion));
    StatusBar.setPanelText(2, BoardNoText(b.word(59137)));
    const bool series = SeriesSupported(FFirmwareVersion);
    // The series read runs only for firmware that passes SeriesSupported. Otherwise the series
    // panel is reset, and the two controls below are disabled.
    if (series)
        ReadRegisters(901, 1, &TForm1::DecodeSeries);
    else
        StatusBar.setPanelText(1, "Series: ");
    Set1VrDemoButton.setEnabled(series);
    WithoutExhaustdxfCheckBox.setEnabled(series);
}

void TForm1::DecodeSeries(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 1))
        return;
    // The series is the single word at register 901.
    StatusBar.setPanelText(1, SeriesText(Block(pMsg, 901).word(901)));
}

} // namespace zandrel
