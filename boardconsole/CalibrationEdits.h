#pragma once
// The write side of a board's "Calibration" page, written once for both consoles: the
// analog input limits and the analog output codes and voltages. Nothing here knows a
// register number; each console hands in its controls, registers and input tables.
//
// An input k (the item index of the input radio group) is calibrated by sending its
// low and high limit in mV (InputLow + k, InputHigh + k); an output j by stepping its
// code (OutputCode + j, the code the board puts out while calibrating) until the
// output shows the low or high voltage, then sending that voltage (OutputLow + j,
// OutputHigh + j). Outputs 0 and 1 take 12-bit codes, the others 15-bit codes, which
// travel shifted left by one.
//
// What a field refuses when it is left (or on Enter), its button refuses too, so
// nothing outside the field's range is ever sent: limits 0 .. the input's highest
// limit, voltages 0 .. 10000 mV, and a typed code only within the chosen output's code
// range, 0 .. 4095 or 0 .. 32767 (a refused code is not stepped either).

#include "boardconsole/SettingEdits.h"
#include "platform/controls/Controls.h"

#include <cstdint>
#include <functional>
#include <span>

namespace boardconsole {

struct CalibrationControls {
    platform::RadioGroup* InputRadioGroup;
    platform::Edit* LoLimitAdvEdit;
    platform::Edit* HiLimitAdvEdit;
    platform::Button* LoLimitVrDemoButton;
    platform::Button* HiLimitVrDemoButton;
    platform::RadioGroup* OutputRadioGroup;
    platform::Edit* LoVoltageAdvEdit;
    platform::Edit* HiVoltageAdvEdit;
    platform::UpDown* LoCodeUpDown;
    platform::UpDown* HiCodeUpDown;
    platform::Button* LoLimitVrButton;
    platform::Button* HiLimitVrButton;
};

// The controls of a console's window, which both consoles name alike.
template <class F>
CalibrationControls CalibrationControlsOf(F& form)
{
    return {&form.InputRadioGroup,    &form.LoLimitAdvEdit,   &form.HiLimitAdvEdit,   &form.LoLimitVrDemoButton,
            &form.HiLimitVrDemoButton, &form.OutputRadioGroup, &form.LoVoltageAdvEdit, &form.HiVoltageAdvEdit,
            &form.LoCodeUpDown,       &form.HiCodeUpDown,     &form.LoLimitVrButton,  &form.HiLimitVrButton};
}

// First registers, by the input or output chosen from 0.
struct CalibrationRegisters {
    std::uint16_t InputLow;
    std::uint16_t InputHigh;
    std::uint16_t OutputCode;
    std::uint16_t OutputLow;
    std::uint16_t OutputHigh;
};

// By the input chosen, mV: the highest limit the limit edits take and the limits
// choosing the input puts into them. One entry per item of the input radio group.
struct InputLimitTables {
    std::span<const int> LimitMax;
    std::span<const int> LowDefaults;
    std::span<const int> HighDefaults;
};

// What a high limit starts once it is sent: the status read of the inputs or outputs
// (an empty one: nothing).
struct CalibrationFollowUps {
    std::function<void()> InputHighSent;
    std::function<void()> OutputHighSent;
};

// The code an output puts out for a voltage, in whole-number division, at most the
// output's highest code: 1000 mV gives 409 on output 0 and 3276 on output 2.
int EstimatedCode(int millivolts, int output);

class TCalibrationEditor {
public:
    // Designs the code up-downs for output 0 and binds every control's handler; the
    // writes go through `edits`, and the code steps write only while connected.
    TCalibrationEditor(SettingEdits& edits, CalibrationControls controls, CalibrationRegisters registers,
                       InputLimitTables inputs, std::function<bool()> connected, CalibrationFollowUps followUps);
    TCalibrationEditor(const TCalibrationEditor&) = delete;
    TCalibrationEditor& operator=(const TCalibrationEditor&) = delete;

    // Choosing an input puts its default limits into the limit edits; choosing an
    // output sets up its code range, its design codes and the default voltages.
    // Nothing is sent.
    void InputRadioGroupClick();
    void OutputRadioGroupClick();
    // The first input's limits, the first output's codes and the default voltages.
    void SetDefaults();

private:
    // A limit edit (input limit or output voltage) with the button that sends it to
    // First + the input or output chosen; an output voltage also estimates its code.
    struct LimitField {
        const char* ExitHandler;
        const char* ButtonHandler;
        platform::Edit* Edit;
        platform::Button* Button;
        std::uint16_t First;
        platform::UpDown* Code;                   // output voltages only
        const std::function<void()>* ThenSent;    // the follow-up of a high limit
    };
    int Input() const;
    int Output() const;
    // The field's check as a row: 0 .. the chosen input's highest limit, or 0 .. 10000 mV.
    NumberRow LimitRow(const LimitField& field, const char* handler) const;
    void BindLimit(const LimitField& field);
    void BindCodeSteps();

    SettingEdits& FEdits;
    CalibrationControls FControls;
    CalibrationRegisters FRegisters;
    InputLimitTables FInputs;
    std::function<bool()> FConnected;
    CalibrationFollowUps FFollowUps;
};

} // namespace boardconsole
