// The "Calibration" tab: the calibration mode, the input limits, the output voltages
// and codes, and the calibration status of every analog input and output.
//
// An input k (AIN1 .. AIN6) is calibrated by sending its low and high limit in mV
// (registers 214 + k, 220 + k); an output j (AOUT1 .. AOUT4) by stepping its code
// (register 240 + j, the code the board puts out while calibrating) until the output
// shows the low or high voltage, then sending that voltage (226 + j, 233 + j).

#include "boardconsole/UQuorvel.h"

#include "platform/core/Numbers.h"

#include <algorithm>

namespace quorvel {

using namespace boardconsole;

namespace {

// By the input chosen in InputRadioGroup, mV.
constexpr std::array<int, 6> InputLimitMax = {1750, 1750, 1750, 1750, 10000, 10000};
constexpr std::array<int, 6> InputLowDefaults = {500, 500, 500, 500, 1000, 1000};
constexpr std::array<int, 6> InputHighDefaults = {1000, 1000, 1000, 1000, 9000, 9000};

constexpr int OutputVoltageMax = 10000;   // mV
constexpr int LowVoltageDefault = 1000;
constexpr int HighVoltageDefault = 9000;

// AOUT1 and AOUT2 take 12-bit codes, AOUT3 and AOUT4 15-bit codes, which travel
// shifted left by one.
struct OutputCodes {
    int Max;           // the highest code, the up-downs' maximum
    int FullScale;     // codes per 10000 mV in the estimate
    int Digits;        // the code edits' length
    int Low, High;     // the codes of 1000 and 9000 mV
    int WireFactor;    // code x factor is the register value
};
constexpr OutputCodes TwelveBit{4095, 4095, 4, 409, 3685, 1};
constexpr OutputCodes FifteenBit{32767, 32768, 5, 3276, 29491, 2};

const OutputCodes& CodesOf(int output)
{
    return output >= 2 ? FifteenBit : TwelveBit;
}

// The code estimated for a voltage, in whole-number division, at most the output's
// highest code: 1000 mV gives 409 (12-bit) or 3276 (15-bit).
int EstimatedCode(int millivolts, const OutputCodes& codes)
{
    const long long code = static_cast<long long>(millivolts) * codes.FullScale / OutputVoltageMax;
    return static_cast<int>(std::min<long long>(code, codes.Max));
}

// A limit edit with its send button: the edit is checked as it is left (nothing is
// sent), the button checks it the same way and sends it to First + the chosen input
// or output.
struct LimitRow {
    const char* ExitHandler;
    const char* ButtonHandler;
    platform::Edit* Edit;
    platform::Button* Button;
    std::uint16_t First;
};

} // namespace

void TForm1::BuildCalibrationTab()
{
    InputRadioGroup.setItems({"AIN1", "AIN2", "AIN3", "AIN4", "AIN5", "AIN6"});
    InputRadioGroup.setColumns(6);
    InputRadioGroup.setItemIndex(0);
    OutputRadioGroup.setItems({"AOUT1", "AOUT2", "AOUT3", "AOUT4"});
    OutputRadioGroup.setColumns(4);
    OutputRadioGroup.setItemIndex(0);
    DesignWholeEdits({&LoLimitAdvEdit, &HiLimitAdvEdit, &LoVoltageAdvEdit, &HiVoltageAdvEdit}, 5);
    for (platform::UpDown* code : {&LoCodeUpDown, &HiCodeUpDown}) {
        code->setMin(0);
        code->setMax(TwelveBit.Max);
        code->Associate()->setMaxLength(TwelveBit.Digits);
        code->Associate()->setSigned(false);
        code->Associate()->setAlignment(platform::Alignment::Right);
    }
    for (platform::Button* b : {&LoLimitVrDemoButton, &HiLimitVrDemoButton, &LoLimitVrButton, &HiLimitVrButton})
        b->setWidth(70);
    OutputCalibrationGrid.setColumns(6);
    StatusGroupBox.setColumns(4);
    const std::array<platform::Led*, 10> leds = CalibrationLeds();

    std::vector<RegisterShown> status;
    for (std::size_t i = 0; i < leds.size(); ++i) {
        platform::Led& led = *leds[i];
        // Lit when the status register's low byte is 0: calibrated.
        status.push_back({static_cast<std::uint16_t>(250 + i), [&led](std::int16_t v) { led.setActive((v & 0xFF) == 0); }});
    }
    FCalibrationStatusRead = {"DecodeCalibrationStatus", 250, 10, std::move(status),
                              [this] { return FFirmwareVersion >= 1000 && FConnected; }};
    FTabPlans.push_back({&CalibrationTabSheet,
                         {{"DecodeCalibrationMode", 247, 1, {{247, ShowChecked(CalibrationdxfCheckBox)}}}},
                         [this] { RequestCalibrationStatus(); }});

    // --- the write side ---
    FEdits.add(SwitchRow{"CalibrationdxfCheckBoxClick", &CalibrationdxfCheckBox, 247});
    InputRadioGroup.OnClick = [this] { InputRadioGroupClick(); };
    OutputRadioGroup.OnClick = [this] { OutputRadioGroupClick(); };

    // The number a limit edit may hold: up to the chosen input's limit, or 10000 mV
    // for an output voltage. What the edit refuses when it is left, its button
    // refuses too, so nothing outside the register's range is ever sent.
    auto inputLimit = [this](const LimitRow& row) {
        const int k = std::clamp(InputRadioGroup.ItemIndex(), 0, 5);
        return NumberRow{row.ExitHandler, row.Edit, static_cast<std::uint16_t>(row.First + k),
                         Whole(0, InputLimitMax[static_cast<std::size_t>(k)])};
    };
    auto outputVoltage = [this](const LimitRow& row) {
        const int j = std::clamp(OutputRadioGroup.ItemIndex(), 0, 3);
        return NumberRow{row.ExitHandler, row.Edit, static_cast<std::uint16_t>(row.First + j),
                         Whole(0, OutputVoltageMax)};
    };
    const LimitRow inputLimits[] = {
        {"LoLimitAdvEditExit", "LoLimitVrDemoButtonClick", &LoLimitAdvEdit, &LoLimitVrDemoButton, 214},
        {"HiLimitAdvEditExit", "HiLimitVrDemoButtonClick", &HiLimitAdvEdit, &HiLimitVrDemoButton, 220},
    };
    for (const LimitRow& row : inputLimits) {
        BindExit(*row.Edit, [this, row, inputLimit] { FEdits.Accept(inputLimit(row)); });
        row.Button->OnClick = [this, row, inputLimit] {
            const NumberRow limit = inputLimit(row);
            if (const std::optional<std::uint16_t> mV = FEdits.Accept(limit))
                FEdits.Write(limit.Register, *mV);
        };
    }

    // Leaving a voltage edit estimates its code; its button sends the voltage, and
    // the high one then reads the calibration status again.
    struct VoltageRow {
        LimitRow Limit;
        platform::UpDown* Code;
        bool ThenStatus;
    };
    const VoltageRow voltages[] = {
        {{"LoVoltageAdvEditExit", "LoLimitVrButtonClick", &LoVoltageAdvEdit, &LoLimitVrButton, 226}, &LoCodeUpDown,
         false},
        {{"HiVoltageAdvEditExit", "HiLimitVrButtonClick", &HiVoltageAdvEdit, &HiLimitVrButton, 233}, &HiCodeUpDown,
         true},
    };
    for (const VoltageRow& row : voltages) {
        BindExit(*row.Limit.Edit, [this, row, outputVoltage] {
            const NumberRow voltage = outputVoltage(row.Limit);
            if (const std::optional<std::uint16_t> mV = FEdits.Accept(voltage))
                row.Code->setPosition(EstimatedCode(*mV, CodesOf(OutputRadioGroup.ItemIndex())));
        });
        row.Limit.Button->OnClick = [this, row, outputVoltage] {
            const NumberRow voltage = outputVoltage(row.Limit);
            const std::optional<std::uint16_t> mV = FEdits.Accept(voltage);
            if (!mV)
                return;
            FEdits.Write(voltage.Register, *mV);
            if (row.ThenStatus)
                RequestCalibrationStatus();
        };
    }

    // Each step of a code up-down, while connected, sends the code its edit shows
    // before the step (15-bit codes doubled) to 240 + the chosen output. A typed code
    // whose register value would not fit 16 bits is refused and the step not made.
    const std::pair<const char*, platform::UpDown*> codeSteps[] = {
        {"LoCodeUpDownChanging", &LoCodeUpDown},
        {"HiCodeUpDownChanging", &HiCodeUpDown},
    };
    for (const auto& [handler, upDown] : codeSteps) {
        upDown->OnChanging = [this, handler = handler, upDown = upDown](bool& AllowChange) {
            if (!FConnected)
                return;
            const int j = std::clamp(OutputRadioGroup.ItemIndex(), 0, 3);
            const std::optional<std::uint16_t> code =
                FEdits.Accept(NumberRow{handler, upDown->Associate(), static_cast<std::uint16_t>(240 + j),
                                        Whole(0, 65535, CodesOf(j).WireFactor)});
            if (!code) {
                AllowChange = false;
                return;
            }
            FEdits.Write(static_cast<std::uint16_t>(240 + j), *code);
        };
    }
}

void TForm1::InputRadioGroupClick()
{
    const auto k = static_cast<std::size_t>(std::clamp(InputRadioGroup.ItemIndex(), 0, 5));
    LoLimitAdvEdit.setText(platform::IntToStr(InputLowDefaults[k]));
    HiLimitAdvEdit.setText(platform::IntToStr(InputHighDefaults[k]));
}

void TForm1::OutputRadioGroupClick()
{
    const OutputCodes& codes = CodesOf(OutputRadioGroup.ItemIndex());
    for (platform::UpDown* code : {&LoCodeUpDown, &HiCodeUpDown}) {
        code->setMax(codes.Max);
        code->Associate()->setMaxLength(codes.Digits);
    }
    LoCodeUpDown.setPosition(codes.Low);
    HiCodeUpDown.setPosition(codes.High);
    LoVoltageAdvEdit.setText(platform::IntToStr(LowVoltageDefault));
    HiVoltageAdvEdit.setText(platform::IntToStr(HighVoltageDefault));
}

std::array<platform::Led*, 10> TForm1::CalibrationLeds()
{
    return {&Ain1VrUserLed, &Ain2VrUserLed, &Ain3VrUserLed,  &Ain4VrUserLed,  &Ain5VrUserLed,
            &Ain6VrUserLed, &Aout1VrUserLed, &Aout2VrUserLed, &Aout3VrUserLed, &Aout4VrUserLed};
}

void TForm1::SetCalibrationDefaults()
{
    // The first entries of the input limit defaults (AIN1) and the output codes of
    // 1000 and 9000 mV on a 12-bit output (AOUT1).
    LoLimitAdvEdit.setText(platform::IntToStr(InputLowDefaults[0]));
    HiLimitAdvEdit.setText(platform::IntToStr(InputHighDefaults[0]));
    LoCodeUpDown.setPosition(TwelveBit.Low);
    HiCodeUpDown.setPosition(TwelveBit.High);
    LoVoltageAdvEdit.setText(platform::IntToStr(LowVoltageDefault));
    HiVoltageAdvEdit.setText(platform::IntToStr(HighVoltageDefault));
    LoVoltageAdvEdit.setLabelMargin(10);
    HiVoltageAdvEdit.setLabelMargin(10);
}

} // namespace quorvel
