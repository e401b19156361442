// The "Calibration" tab: the calibration mode, the input limits, the output voltages
// and codes, and the calibration status of every analog input and output.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

using namespace boardconsole;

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
        code->setMax(4095);
        code->Associate()->setMaxLength(4);
        code->Associate()->setAlignment(platform::Alignment::Right);
        code->Associate()->setWidth(44);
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
    LoLimitAdvEdit.setText("500");
    HiLimitAdvEdit.setText("1000");
    LoCodeUpDown.setPosition(409);
    HiCodeUpDown.setPosition(3685);
    LoVoltageAdvEdit.setText("1000");
    HiVoltageAdvEdit.setText("9000");
    LoVoltageAdvEdit.setLabelMargin(10);
    HiVoltageAdvEdit.setLabelMargin(10);
}

} // namespace quorvel
