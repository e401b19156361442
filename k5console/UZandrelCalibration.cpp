// The "Calibration" page: analog input limits and the pressure inputs 9 and 10, analog
// output codes and voltages, the calibration status lamps and the calibration mode
// (registers 1279 .. 1334).

#include "k5console/UZandrel.h"

#include "boardconsole/ConsoleLink.h"
#include "platform/core/Numbers.h"

namespace zandrel {

using namespace boardconsole;

namespace {

// By the input chosen in InputRadioGroup (AIN1 .. AIN8), mV.
constexpr std::array<int, 8> InputLimitMax = {1750, 1750, 1750, 1750, 10000, 10000, 10000, 10000};
constexpr std::array<int, 8> InputLowDefaults = {500, 500, 500, 500, 1000, 1000, 1000, 1000};
constexpr std::array<int, 8> InputHighDefaults = {1000, 1000, 1000, 1000, 9000, 9000, 9000, 9000};

// The eight status words of a read, one lamp each from the first: a channel is
// calibrated when the low byte of its word is not 0 (the words after the lamps are not used).
template <std::size_t N>
void ShowCalibrationStatus(const std::array<platform::Led*, N>& leds, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!ReplyHoldsRegisters(pMsg, Length, 8))
        return;
    for (unsigned k = 0; k < N; ++k)
        leds[k]->setActive((ReplyRegister(pMsg, k) & 0xFF) != 0);
}

} // namespace

void TForm1::BuildCalibrationPage()
{
    std::vector<std::string> inputs, outputs;
    for (int k = 1; k <= 8; ++k)
        inputs.push_back("AIN" + std::to_string(k));
    for (int k = 1; k <= 5; ++k)
        outputs.push_back("AOUT" + std::to_string(k));
    InputRadioGroup.setItems(inputs);
    InputRadioGroup.setColumns(8);
    InputRadioGroup.setItemIndex(0);
    OutputRadioGroup.setItems(outputs);
    OutputRadioGroup.setColumns(5);
    OutputRadioGroup.setItemIndex(0);

    DesignWholeEdits({&LoLimitAdvEdit, &HiLimitAdvEdit, &Plim9AdvEdit, &Plim10AdvEdit, &Pmax9AdvEdit,
                      &Pmax10AdvEdit, &Offset10AdvEdit, &LoVoltageAdvEdit, &HiVoltageAdvEdit},
                     5);
    DesignWholeEdits({&Offset9AdvEdit}, 3);
    DesignWholeEdits({&Coef9AdvEdit, &Coef10AdvEdit}, 4);
    for (platform::Edit* e : {&Offset9AdvEdit, &Offset10AdvEdit})
        e->setSigned(true);
    DesignDecimalEdits({&Gain9AdvEdit, &Gain10AdvEdit}, 8, 4);
    // The gains are read with the page but cannot be changed from the window.
    for (platform::Control* c : std::initializer_list<platform::Control*>{&GainLabel, &Gain9AdvEdit, &Gain10AdvEdit,
                                                                           &GainUnit})
        c->setVisible(false);
    SetTags({&Plim9AdvEdit, &Plim10AdvEdit});
    SetTags({&Pmax9AdvEdit, &Pmax10AdvEdit});
    SetTags({&Offset9AdvEdit, &Offset10AdvEdit});
    SetTags({&Coef9AdvEdit, &Coef10AdvEdit});

    for (platform::Button* b : {&LoLimitVrDemoButton, &HiLimitVrDemoButton, &LoLimitVrButton, &HiLimitVrButton})
        b->setWidth(70);

    // The status lamps in a row each.
    InputStatusGroupBox.setColumns(16);
    OutputStatusGroupBox.setColumns(10);
    auto lamps = [this](platform::Container& grid, auto& leds, const std::vector<std::string>& captions,
                        const std::string& prefix) {
        for (std::size_t i = 0; i < leds.size(); ++i) {
            leds[i] = &make<platform::Led>(grid);
            leds[i]->setName(prefix + std::to_string(i + 1) + "VrUserLed");
            make<platform::Label>(grid, captions[i]);
        }
    };
    lamps(InputStatusGroupBox, FInputCalibrationLeds, inputs, "Ain");
    lamps(OutputStatusGroupBox, FOutputCalibrationLeds, outputs, "Aout");

    FPagePlans.push_back({&CalibrationTabSheet,
                          nullptr,
                          {{"DecodeCalibrationPage", 1304, 20, &TForm1::DecodeCalibrationPage},
                           {"DecodeCalibrationMode", 1334, 1, &TForm1::DecodeCalibrationMode}},
                          [this] {
                              RequestInputCalibrationStatus();
                              RequestOutputCalibrationStatus();
                          }});
}

void TForm1::DecodeCalibrationPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // Plim (signed), Qmax (unsigned) and the coefficients (signed) are their rows'.
    if (!ApplyPageBlock(1304, 20, pMsg, Length))
        return;
    Offset9AdvEdit.setText(platform::IntToStr(ReplyRegister(pMsg, 1308 - 1304)));
    Offset10AdvEdit.setText(platform::IntToStr(ReplyRegister(pMsg, 1309 - 1304)));
    Gain9AdvEdit.setText(ScaledValueText(ReplyRegister(pMsg, 1310 - 1304), 10000));
    Gain10AdvEdit.setText(ScaledValueText(ReplyRegister(pMsg, 1311 - 1304), 10000));
}

void TForm1::DecodeCalibrationMode(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (ReplyHoldsRegisters(pMsg, Length, 1))
        CalibrationdxfCheckBox.setChecked(ReplyRegister(pMsg, 0) != 0);
}

void TForm1::RequestInputCalibrationStatus()
{
    if (FConnected)
        ReadRegisters(1280, 8, &TForm1::DecodeInputCalibrationStatus);
}

void TForm1::RequestOutputCalibrationStatus()
{
    if (FConnected)
        ReadRegisters(1314, 8, &TForm1::DecodeOutputCalibrationStatus);
}

void TForm1::DecodeInputCalibrationStatus(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                          std::uint16_t Length)
{
    ShowCalibrationStatus(FInputCalibrationLeds, pMsg, Length);
}

void TForm1::DecodeOutputCalibrationStatus(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                           std::uint16_t Length)
{
    ShowCalibrationStatus(FOutputCalibrationLeds, pMsg, Length);
}

void TForm1::BuildCalibrationEdits()
{
    // Input limits (1288, 1296 + input), output codes (1319 + output) and voltages
    // (1324, 1329 + output); a high limit sent reads the lamps of its kind again. The
    // editor designs the code up-downs; AIN1's and AOUT1's limits, codes and voltages
    // are shown as the radio groups start on them.
    FCalibration = std::make_unique<TCalibrationEditor>(
        FEdits,
        CalibrationControlsOf(*this),
        CalibrationRegisters{1288, 1296, 1319, 1324, 1329},
        InputLimitTables{InputLimitMax, InputLowDefaults, InputHighDefaults}, [this] { return FConnected; },
        CalibrationFollowUps{[this] { RequestInputCalibrationStatus(); },
                             [this] { RequestOutputCalibrationStatus(); }});
    FCalibration->SetDefaults();

    // Inputs 9 and 10 (register base + Tag): the whole number typed is checked before
    // any cut to 16 bits. Plim, Qmax and the coefficient write their item's word; the
    // offset, which no item holds, the number itself.
    struct PressureRow {
        const char* Handler;
        std::array<platform::Edit*, 2> Edits;
        std::uint16_t First;
        NumberRule Check;
    };
    const PressureRow pressureRows[] = {
        {"PlimAdvEditExit", {&Plim9AdvEdit, &Plim10AdvEdit}, 1304, WholeNumber(0, 10000)},
        {"PmaxAdvEditExit", {&Pmax9AdvEdit, &Pmax10AdvEdit}, 1306, WholeNumber(0, 65535)},
        {"CoefAdvEditExit", {&Coef9AdvEdit, &Coef10AdvEdit}, 1312, WholeNumber(1, 1233)},
    };
    for (const PressureRow& row : pressureRows)
        for (platform::Edit* edit : row.Edits)
            FItemEdits.add(
                ItemNumberRow{row.Handler, edit, static_cast<std::uint16_t>(row.First + edit->Tag()), row.Check});
    for (platform::Edit* edit : {&Offset9AdvEdit, &Offset10AdvEdit})
        FItemEdits.add(NumberRow{"OffsetAdvEditExit", edit, static_cast<std::uint16_t>(1308 + edit->Tag()),
                                 WholeNumber(-100, 100)});

    FItemEdits.add(SwitchRow{"CalibrationdxfCheckBoxClick", &CalibrationdxfCheckBox, 1334});
}

} // namespace zandrel
