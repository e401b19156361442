#include "boardconsole/CalibrationEdits.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace boardconsole {

namespace {

constexpr int OutputVoltageMax = 10000;   // mV
constexpr int LowVoltageDefault = 1000;
constexpr int HighVoltageDefault = 9000;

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

int ChosenItem(const platform::RadioGroup& group, std::size_t count)
{
    return std::clamp(group.ItemIndex(), 0, std::max(static_cast<int>(count) - 1, 0));
}

} // namespace

int EstimatedCode(int millivolts, int output)
{
    const OutputCodes& codes = CodesOf(output);
    const long long code = static_cast<long long>(millivolts) * codes.FullScale / OutputVoltageMax;
    return static_cast<int>(std::min<long long>(code, codes.Max));
}

TCalibrationEditor::TCalibrationEditor(SettingEdits& edits, CalibrationControls controls,
                                       CalibrationRegisters registers, InputLimitTables inputs,
                                       std::function<bool()> connected, CalibrationFollowUps followUps)
    : FEdits(edits), FControls(controls), FRegisters(registers), FInputs(inputs), FConnected(std::move(connected)),
      FFollowUps(std::move(followUps))
{
    for (platform::UpDown* code : {FControls.LoCodeUpDown, FControls.HiCodeUpDown}) {
        code->setMin(0);
        code->setMax(TwelveBit.Max);
        code->Associate()->setMaxLength(TwelveBit.Digits);
        // Wide enough for the five digits of a 15-bit output's code from the start:
        // the field keeps its width when another output is chosen.
        code->Associate()->setWidth(52);
        code->Associate()->setSigned(false);
        code->Associate()->setAlignment(platform::Alignment::Right);
    }
    FControls.InputRadioGroup->OnClick = [this] { InputRadioGroupClick(); };
    FControls.OutputRadioGroup->OnClick = [this] { OutputRadioGroupClick(); };
    const LimitField limits[] = {
        {"LoLimitAdvEditExit", "LoLimitVrDemoButtonClick", FControls.LoLimitAdvEdit, FControls.LoLimitVrDemoButton,
         FRegisters.InputLow, nullptr, nullptr},
        {"HiLimitAdvEditExit", "HiLimitVrDemoButtonClick", FControls.HiLimitAdvEdit, FControls.HiLimitVrDemoButton,
         FRegisters.InputHigh, nullptr, &FFollowUps.InputHighSent},
        {"LoVoltageAdvEditExit", "LoLimitVrButtonClick", FControls.LoVoltageAdvEdit, FControls.LoLimitVrButton,
         FRegisters.OutputLow, FControls.LoCodeUpDown, nullptr},
        {"HiVoltageAdvEditExit", "HiLimitVrButtonClick", FControls.HiVoltageAdvEdit, FControls.HiLimitVrButton,
         FRegisters.OutputHigh, FControls.HiCodeUpDown, &FFollowUps.OutputHighSent},
    };
    for (const LimitField& field : limits)
        BindLimit(field);
    BindCodeSteps();
}

int TCalibrationEditor::Input() const
{
    return ChosenItem(*FControls.InputRadioGroup, FInputs.LimitMax.size());
}

int TCalibrationEditor::Output() const
{
    return ChosenItem(*FControls.OutputRadioGroup, FControls.OutputRadioGroup->Items().size());
}

NumberRow TCalibrationEditor::LimitRow(const LimitField& field, const char* handler) const
{
    if (field.Code)
        return NumberRow{handler, field.Edit, static_cast<std::uint16_t>(field.First + Output()),
                         Whole(0, OutputVoltageMax)};
    const int k = Input();
    return NumberRow{handler, field.Edit, static_cast<std::uint16_t>(field.First + k),
                     Whole(0, FInputs.LimitMax[static_cast<std::size_t>(k)])};
}

void TCalibrationEditor::BindLimit(const LimitField& field)
{
    // Leaving the edit, or Enter in it (LoLimitAdvEditKeyPress, HiLimitAdvEditKeyPress,
    // LoVoltageAdvEditKeyPress, HiVoltageAdvEditKeyPress), only checks it (a voltage
    // also shows its code); the button checks it the same way and sends it.
    BindExit(*field.Edit, [this, field] {
        const std::optional<std::uint16_t> mV = FEdits.Accept(LimitRow(field, field.ExitHandler));
        if (mV && field.Code)
            field.Code->setPosition(EstimatedCode(*mV, Output()));
    });
    field.Button->OnClick = [this, field] {
        const NumberRow row = LimitRow(field, field.ButtonHandler);
        const std::optional<std::uint16_t> mV = FEdits.Accept(row);
        if (!mV)
            return;
        FEdits.Write(row.Register, *mV);
        if (field.ThenSent && *field.ThenSent)
            (*field.ThenSent)();
    };
}

void TCalibrationEditor::BindCodeSteps()
{
    // Each step of a code up-down, while connected, sends the code its edit shows
    // before the step (15-bit codes doubled) to the chosen output's code register. A
    // typed code outside the chosen output's range (0 .. 4095, or 0 .. 32767) is
    // refused before anything is sent, and the step is not made.
    const std::pair<const char*, platform::UpDown*> codeSteps[] = {
        {"LoCodeUpDownChanging", FControls.LoCodeUpDown},
        {"HiCodeUpDownChanging", FControls.HiCodeUpDown},
    };
    for (const auto& [handler, upDown] : codeSteps) {
        upDown->OnChanging = [this, handler = handler, upDown = upDown](bool& AllowChange) {
            if (!FConnected())
                return;
            const int j = Output();
            const OutputCodes& codes = CodesOf(j);
            const auto reg = static_cast<std::uint16_t>(FRegisters.OutputCode + j);
            // Whole bounds apply to the register value: the highest code times its factor.
            const std::optional<std::uint16_t> code = FEdits.Accept(NumberRow{
                handler, upDown->Associate(), reg, Whole(0, codes.Max * codes.WireFactor, codes.WireFactor)});
            if (!code) {
                AllowChange = false;
                return;
            }
            FEdits.Write(reg, *code);
        };
    }
}

void TCalibrationEditor::InputRadioGroupClick()
{
    const auto k = static_cast<std::size_t>(Input());
    FControls.LoLimitAdvEdit->setText(platform::IntToStr(FInputs.LowDefaults[k]));
    FControls.HiLimitAdvEdit->setText(platform::IntToStr(FInputs.HighDefaults[k]));
}

void TCalibrationEditor::OutputRadioGroupClick()
{
    const OutputCodes& codes = CodesOf(Output());
    for (platform::UpDown* code : {FControls.LoCodeUpDown, FControls.HiCodeUpDown}) {
        code->setMax(codes.Max);
        code->Associate()->setMaxLength(codes.Digits);
    }
    FControls.LoCodeUpDown->setPosition(codes.Low);
    FControls.HiCodeUpDown->setPosition(codes.High);
    FControls.LoVoltageAdvEdit->setText(platform::IntToStr(LowVoltageDefault));
    FControls.HiVoltageAdvEdit->setText(platform::IntToStr(HighVoltageDefault));
}

void TCalibrationEditor::SetDefaults()
{
    FControls.LoLimitAdvEdit->setText(platform::IntToStr(FInputs.LowDefaults[0]));
    FControls.HiLimitAdvEdit->setText(platform::IntToStr(FInputs.HighDefaults[0]));
    FControls.LoCodeUpDown->setPosition(TwelveBit.Low);
    FControls.HiCodeUpDown->setPosition(TwelveBit.High);
    FControls.LoVoltageAdvEdit->setText(platform::IntToStr(LowVoltageDefault));
    FControls.HiVoltageAdvEdit->setText(platform::IntToStr(HighVoltageDefault));
}

} // namespace boardconsole
