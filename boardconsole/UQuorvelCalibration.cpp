// The "Calibration" tab: the calibration mode, the input limits, the output voltages
// and codes, and the calibration status of every analog input and output.
//
// An input k (AIN1 .. AIN6) is calibrated by sending its low and high limit in mV
// (registers 214 + k, 220 + k); an output j (AOUT1 .. AOUT4) by stepping its code
// (register 240 + j, the code the board puts out while calibrating) until the output
// shows the low or high voltage, then sending that voltage (226 + j, 233 + j). The
// page's writes are the calibration editor both consoles share.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

using namespace boardconsole;

namespace {

// By the input chosen in InputRadioGroup, mV.
constexpr std::array<int, 6> InputLimitMax = {1750, 1750, 1750, 1750, 10000, 10000};
constexpr std::array<int, 6> InputLowDefaults = {500, 500, 500, 500, 1000, 1000};
constexpr std::array<int, 6> InputHighDefaults = {1000, 1000, 1000, 1000, 9000, 9000};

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

    // --- the write side (the editor also designs the code up-downs) ---
    FEdits.add(SwitchRow{"CalibrationdxfCheckBoxClick", &CalibrationdxfCheckBox, 247});
    FCalibration = std::make_unique<TCalibrationEditor>(
        FEdits,
        CalibrationControlsOf(*this),
        CalibrationRegisters{214, 220, 240, 226, 233},
        InputLimitTables{InputLimitMax, InputLowDefaults, InputHighDefaults}, [this] { return FConnected; },
        CalibrationFollowUps{nullptr, [this] { RequestCalibrationStatus(); }});
}

void TForm1::InputRadioGroupClick()
{
    FCalibration->InputRadioGroupClick();
}

void TForm1::OutputRadioGroupClick()
{
    FCalibration->OutputRadioGroupClick();
}

std::array<platform::Led*, 10> TForm1::CalibrationLeds()
{
    return {&Ain1VrUserLed, &Ain2VrUserLed, &Ain3VrUserLed,  &Ain4VrUserLed,  &Ain5VrUserLed,
            &Ain6VrUserLed, &Aout1VrUserLed, &Aout2VrUserLed, &Aout3VrUserLed, &Aout4VrUserLed};
}

void TForm1::SetCalibrationDefaults()
{
    // AIN1's limits and AOUT1's codes and voltages.
    FCalibration->SetDefaults();
    LoVoltageAdvEdit.setLabelMargin(10);
    HiVoltageAdvEdit.setLabelMargin(10);
}

} // namespace quorvel
