// The "In/Out" and "Calibration" tabs of the Quorvel window against the J7 board
// simulator over Modbus TCP (127.0.0.114-115:502): what every control writes when the
// operator uses it, what is refused, and the calibration codes estimated from voltages.

#include "QuorvelTabsSupport.h"

#include <functional>
#include <vector>

using namespace quorveltest;
using consoletest::checkOnly;

namespace {

// Returns false at the first unchecked box. An empty array gives true.
template <std::size_t N>
bool allChecked(const std::array<platform::CheckBox*, N>& boxes)
{
    for (const platform::CheckBox* box : boxes)
        if (!box->Checked())
            return false;
    return true;
}

} // namespace

TEST_F(QuorvelTabs, EveryInOutAndCalibrationControlWritesItsRegister)
{
    // The board simulator reports version 1000, and the assert below checks that the window took
    // it up after the first tick.
    boardOptions.version = 1000;   // reads the calibration status
    startTcp("127.0.0.114");
    TestForm& f = startConnected();
    tick();
    ASSERT_EQ(f.FirmwareVersion(), 1000);

    const std::array<platform::CheckBox*, 6> analogInM = {&f.IAnalogM1dxfCheckBox, &f.IAnalogM2dxfCheckBox,
                                                          &f.IAnalogM3dxfCheckBox, &f.IAnalogM4dxfCheckBox,
                                                          &f.IAnalogM5dxfCheckBox, &f.IAnalogM6dxfCheckBox};
    const std::array<platform::CheckBox*, 7> analogOutM = {&f.OAnalogM1dxfCheckBox, &f.OAnalogM2dxfCheckBox,
                                                           &f.OAnalogM3dxfCheckBox, &f.OAnalogM4dxfCheckBox,
                                                           &f.OAnalogM5dxfCheckBox, &f.OAnalogM6dxfCheckBox,
                                                           &f.OAnalogM7dxfCheckBox};
    const std::array<platform::CheckBox*, 8> digitalInA = {&f.IDigitalA1dxfCheckBox, &f.IDigitalA2dxfCheckBox,
                                                           &f.IDigitalA3dxfCheckBox, &f.IDigitalA4dxfCheckBox,
                                                           &f.IDigitalA5dxfCheckBox, &f.IDigitalA6dxfCheckBox,
                                                           &f.IDigitalA7dxfCheckBox, &f.IDigitalA8dxfCheckBox};
    const std::array<platform::CheckBox*, 8> digitalInM = {&f.IDigitalM1dxfCheckBox, &f.IDigitalM2dxfCheckBox,
                                                           &f.IDigitalM3dxfCheckBox, &f.IDigitalM4dxfCheckBox,
                                                           &f.IDigitalM5dxfCheckBox, &f.IDigitalM6dxfCheckBox,
                                                           &f.IDigitalM7dxfCheckBox, &f.IDigitalM8dxfCheckBox};
    // This marks every digital input as automatic, so the DIN3 case begins from an all-zero manual
    // mask, and clicking M3 alone gives bit 2, which is 4.
    auto allDigitalInputsAutomatic = [&] {
        for (platform::CheckBox* box : digitalInA)
            box->setChecked(true);
    };
    // Builds a check to run after a case. It compares the low and high code edits with the given
    // texts, holding the two text pointers by value and the window by reference.
    auto codes = [&](const char* low, const char* high) {
        return [&f, low, high] {
            EXPECT_EQ(f.LoCodeAdvEdit.Text(), low);
            EXPECT_EQ(f.HiCodeAdvEdit.Text(), high);
        };
    };

    // Each case has a name, an action, the writes expected, the control that keeps the focus when
    // the value is refused (such cases send nothing), and an extra check. Analog inputs are sent
    // in hundredths, so -30.0 goes out as 65536 - 3000 = 62536, 75 as 7500 and 0.7 as 70. Outputs
    // are sent in hundredths, triacs in tenths (12.34 gives 123) and SIM times in tenths of a
    // second (6000 gives 60000). The "all" buttons write one block of registers.
    const consoletest::EditCase cases[] = {
        // Manual analog values.
        {"input 1 at its foot", [&] { enter(f.IAnalog1AdvEdit, "-30.0"); }, {Single(181, 65536 - 3000)}},
        {"input 1 below", [&] { enter(f.IAnalog1AdvEdit, "-30.1"); }, {}, &f.IAnalog1AdvEdit},
        {"input 4 at its top", [&] { enter(f.IAnalog4AdvEdit, "75"); }, {Single(184, 7500)}},
        {"input 5 above", [&] { enter(f.IAnalog5AdvEdit, "10.5"); }, {}, &f.IAnalog5AdvEdit},
        {"input 6", [&] { enter(f.IAnalog6AdvEdit, "0.7"); }, {Single(186, 70)}},
        {"output 1 at its top", [&] { enter(f.OAnalog1AdvEdit, "10.0"); }, {Single(162, 1000)}},
        {"output 4 above", [&] { enter(f.OAnalog4AdvEdit, "10.5"); }, {}, &f.OAnalog4AdvEdit},
        {"triac 5 at its top", [&] { enter(f.OAnalog5AdvEdit, "100.0"); }, {Single(166, 1000)}},
        {"triac 7 in tenths", [&] { enter(f.OAnalog7AdvEdit, "12.34"); }, {Single(168, 123)}},
        {"triac 6 above", [&] { enter(f.OAnalog6AdvEdit, "100.1"); }, {}, &f.OAnalog6AdvEdit},
        // Simulation times in tenths of a second.
        {"SIM time 3 at its top", [&] { enter(f.SimT3AdvEdit, "6000"); }, {Single(154, 60000)}},
        {"SIM time 1 zero", [&] { enter(f.SimT1AdvEdit, "0"); }, {}, &f.SimT1AdvEdit},
        {"SIM time 2 at its foot", [&] { enter(f.SimT2AdvEdit, "1"); }, {Single(153, 10)}},
        // Automatic/manual of analog rows: every click sends the row's state.
        {"input 2 manual", [&] { f.IAnalogM2dxfCheckBox.click(); }, {Single(188, 1)}},
        {"input 2 automatic", [&] { f.IAnalogA2dxfCheckBox.click(); }, {Single(188, 0)}},
        {"input 2 automatic again", [&] { f.IAnalogA2dxfCheckBox.click(); }, {Single(188, 0)}},
        {"output 7 manual", [&] { f.OAnalogM7dxfCheckBox.click(); }, {Single(161, 1)}},
        {"output 7 manual again", [&] { f.OAnalogM7dxfCheckBox.click(); }, {Single(161, 1)}},
        {"all analog inputs manual", [&] { f.IAnalogMButton.click(); }, {{16, 187, {1, 1, 1, 1, 1, 1}}}, nullptr,
         [&] { EXPECT_TRUE(allChecked(analogInM)); }},
        {"all analog inputs automatic", [&] { f.IAnalogAButton.click(); }, {{16, 187, {0, 0, 0, 0, 0, 0}}}, nullptr,
         [&] { EXPECT_TRUE(f.IAnalogA6dxfCheckBox.Checked()); }},
        {"all analog outputs manual", [&] { f.OAnalogMButton.click(); }, {{16, 155, {1, 1, 1, 1, 1, 1, 1}}}, nullptr,
         [&] { EXPECT_TRUE(allChecked(analogOutM)); }},
        // Digital rows: the whole mask.
        {"DIN1 and DIN8",
         [&] {
             // Only DIN1 stays checked, then DIN8 is clicked, so the mask sent is bit 0 plus bit
             // 7: 1 + 128 = 129.
             checkOnly({&f.IDigital1dxfCheckBox, &f.IDigital2dxfCheckBox, &f.IDigital3dxfCheckBox,
                        &f.IDigital4dxfCheckBox, &f.IDigital5dxfCheckBox, &f.IDigital6dxfCheckBox,
                        &f.IDigital7dxfCheckBox, &f.IDigital8dxfCheckBox},
                       {&f.IDigital1dxfCheckBox});
             f.IDigital8dxfCheckBox.click();
         },
         {Single(202, 129)}},
        {"DIN3 manual",
         [&] {
             allDigitalInputsAutomatic();
             f.IDigitalM3dxfCheckBox.click();
         },
         {Single(203, 4)}},
        {"DIN3 automatic", [&] { f.IDigitalA3dxfCheckBox.click(); }, {Single(203, 0)}},
        {"all digital inputs manual", [&] { f.IDigitalMButton.click(); }, {Single(203, 255)}, nullptr,
         [&] { EXPECT_TRUE(allChecked(digitalInM)); }},
        {"all digital inputs automatic", [&] { f.IDigitalAButton.click(); }, {Single(203, 0)}, nullptr,
         [&] { EXPECT_TRUE(allChecked(digitalInA)); }},
        {"inversion of DIN2",
         [&] {
             // All inversion boxes are cleared first, so clicking Inv2 sends bit 1 alone, which is
             // 2.
             checkOnly({&f.Inv1dxfCheckBox, &f.Inv2dxfCheckBox, &f.Inv3dxfCheckBox, &f.Inv4dxfCheckBox,
                        &f.Inv5dxfCheckBox, &f.Inv6dxfCheckBox, &f.Inv7dxfCheckBox, &f.Inv8dxfCheckBox},
                       {});
             f.Inv2dxfCheckBox.click();
         },
         {Single(207, 2)}},
        {"REL1 and SIM3",
         [&] {
             // REL1 is bit 0 (1) and SIM3, the seventh box, is bit 6 (64), which gives 65. In the
             // cases after this, all seven manual outputs give 127, and alarm output "none" is
             // sent as 65535 while item 3 is sent as 2.
             checkOnly({&f.ODigital1dxfCheckBox, &f.ODigital2dxfCheckBox, &f.ODigital3dxfCheckBox,
                        &f.ODigital4dxfCheckBox, &f.ODigital5dxfCheckBox, &f.ODigital6dxfCheckBox,
                        &f.ODigital7dxfCheckBox},
                       {&f.ODigital1dxfCheckBox});
             f.ODigital7dxfCheckBox.click();
         },
         {Single(205, 65)}},
        {"REL2 manual", [&] { f.ODigitalM2dxfCheckBox.click(); }, {Single(204, 2)}},
        {"all digital outputs manual", [&] { f.ODigitalMButton.click(); }, {Single(204, 127)}},
        // The simulated outputs' PWM mask and the alarm output.
        {"SIM2 PWM", [&] { f.Sim2PwmdxfCheckBox.click(); }, {Single(36, 2)}},
        {"SIM2 ON/OFF", [&] { f.Sim2OnOffdxfCheckBox.click(); }, {Single(36, 0)}},
        {"SIM3 PWM", [&] { f.Sim3PwmdxfCheckBox.click(); }, {Single(36, 4)}},
        {"alarm output none", [&] { choose(f.AlarmOutputColumnComboBox, 0); }, {Single(264, 65535)}},
        {"alarm output 3", [&] { choose(f.AlarmOutputColumnComboBox, 3); }, {Single(264, 2)}},

        // "Calibration"
        {"calibration on", [&] { clickTo(f.CalibrationdxfCheckBox, false); }, {Single(247, 1)}},
        {"calibration off", [&] { clickTo(f.CalibrationdxfCheckBox, true); }, {Single(247, 0)}},
        {"AIN5 chosen", [&] { f.InputRadioGroup.selectItem(4); }, {}, nullptr,
         [&] {
             // Choosing AIN5 loads its own limits into the two edits and sends nothing.
             EXPECT_EQ(f.LoLimitAdvEdit.Text(), "1000");
             EXPECT_EQ(f.HiLimitAdvEdit.Text(), "9000");
         }},
        {"AIN5 high limit above", [&] { enter(f.HiLimitAdvEdit, "12000"); }, {}, &f.HiLimitAdvEdit},
        {"AIN5 Hi Limit refuses it too", [&] { f.HiLimitVrDemoButton.click(); }, {}, &f.HiLimitAdvEdit},
        {"AIN5 Hi Limit at its top",
         [&] {
             // 10000 is the highest AIN5 high limit. The button refuses 12000 in the same way the
             // edit does, keeping the focus in the high limit edit.
             enter(f.HiLimitAdvEdit, "10000");
             f.HiLimitVrDemoButton.click();
         },
         {Single(224, 10000)}},
        {"AIN1 Lo Limit at its top",
         [&] {
             // For AIN1 the low limit tops out at 1750, and 1751 is refused.
             f.InputRadioGroup.selectItem(0);
             enter(f.LoLimitAdvEdit, "1750");
             f.LoLimitVrDemoButton.click();
         },
         {Single(214, 1750)}},
        {"AIN1 low limit above", [&] { enter(f.LoLimitAdvEdit, "1751"); }, {}, &f.LoLimitAdvEdit},
        {"AOUT1 5000 mV", [&] { enter(f.LoVoltageAdvEdit, "5000"); }, {}, nullptr, codes("2047", "3685")},
        {"AOUT1 low code stepped up", [&] { f.LoCodeUpDown.stepUp(); }, {Single(240, 2047)}, nullptr,
         codes("2048", "3685")},
        {"AOUT1 1000 and 9000 mV",
         [&] {
             // On AOUT1, 1000 and 9000 mV bring the codes back to 409 and 3685. The step cases
             // show that the write carries the code from before the step: 2047 is sent while 2048
             // is shown.
             enter(f.LoVoltageAdvEdit, "1000");
             enter(f.HiVoltageAdvEdit, "9000");
         },
         {}, nullptr, codes("409", "3685")},
        {"AOUT3 chosen", [&] { f.OutputRadioGroup.selectItem(2); }, {}, nullptr,
         [&] {
             codes("3276", "29491")();
             EXPECT_EQ(f.HiCodeUpDown.Max(), 32767);
             EXPECT_EQ(f.LoCodeAdvEdit.MaxLength(), 5);
             EXPECT_EQ(f.LoVoltageAdvEdit.Text(), "1000");
             EXPECT_EQ(f.HiVoltageAdvEdit.Text(), "9000");
         }},
        {"AOUT3 1000 and 9000 mV",
         [&] {
             enter(f.LoVoltageAdvEdit, "1000");
             enter(f.HiVoltageAdvEdit, "9000");
         },
         {}, nullptr, codes("3276", "29491")},
        {"AOUT3 10000 mV", [&] { enter(f.HiVoltageAdvEdit, "10000"); }, {}, nullptr, codes("3276", "32767")},
        {"AOUT3 high code stepped up", [&] { f.HiCodeUpDown.stepUp(); }, {Single(242, 65534)}, nullptr,
         codes("3276", "32767")},
        {"AOUT3 typed code beyond 16 bits once doubled",
         [&] {
             // On AOUT3 the code sent is doubled, so 32767 went out as 65534. A typed 40000 would
             // be 80000, which is more than 16 bits, so nothing is sent and the typed text stays.
             f.HiCodeAdvEdit.focus();
             f.HiCodeAdvEdit.type("40000");
             f.HiCodeUpDown.stepDown();
         },
         {}, &f.HiCodeAdvEdit, codes("3276", "40000")},
        {"AOUT3 typed code that fits",
         [&] {
             // 30000 doubled is 60000, which fits and is sent, while the edit moves down to 29999.
             f.HiCodeAdvEdit.focus();
             f.HiCodeAdvEdit.type("30000");
             f.HiCodeUpDown.stepDown();
         },
         {Single(242, 60000)}, nullptr, codes("3276", "29999")},
        {"AOUT3 high voltage above", [&] { enter(f.HiVoltageAdvEdit, "12000"); }, {}, &f.HiVoltageAdvEdit},
        {"AOUT3 Hi Limit refuses it too", [&] { f.HiLimitVrButton.click(); }, {}, &f.HiVoltageAdvEdit},
        {"AOUT2 Lo Limit",
         [&] {
             // AOUT2 writes the low voltage still shown, 1000, to its own register.
             f.OutputRadioGroup.selectItem(1);
             f.LoLimitVrButton.click();
         },
         {Single(227, 1000)}},
        {"AOUT2 Hi Limit, then the status",
         [&] {
             // The LED is switched off first, so finding it on after the write shows that a status
             // read of 10 registers from 250 followed the write and refreshed it.
             f.Aout2VrUserLed.setActive(false);
             f.HiLimitVrButton.click();
         },
         {Single(234, 9000)}, nullptr,
         [&] {
             const std::optional<sim::LoggedRequest> read = simulator.log().last();
             ASSERT_TRUE(read);
             EXPECT_EQ(read->function, 3);
             EXPECT_EQ(read->address, 250);
             EXPECT_EQ(read->count, 10);
             EXPECT_TRUE(f.Aout2VrUserLed.Active());   // calibrated
         }},
    };
    // Visiting the tab first reads the calibration status LEDs from the board before any case
    // runs.
    visit(f.CalibrationTabSheet);   // the status LEDs as the board has them
    run(cases);

    // The board keeps what was written: the tab reads it back.
    f.IAnalog1AdvEdit.setText("0");
    f.SimT3AdvEdit.setText("0");
    f.IDigital8dxfCheckBox.setChecked(false);
    visit(f.InOutTabSheet);
    EXPECT_EQ(f.IAnalog1AdvEdit.Text(), "-30");
    EXPECT_EQ(f.OAnalog7AdvEdit.Text(), "12.3");
    EXPECT_EQ(f.SimT3AdvEdit.Text(), "6000");
    EXPECT_TRUE(f.IDigital8dxfCheckBox.Checked());
    EXPECT_TRUE(f.Sim3PwmdxfCheckBox.Checked());
    EXPECT_TRUE(allChecked(analogOutM));
    EXPECT_EQ(f.AlarmOutputColumnComboBox.Text(), "3");
}

// While disconnected, each step only changes the edit. The low code goes from 409 to 410, and a
// typed 9999 stepped up ends at 4095, the top of the AOUT1 range.
TEST_F(QuorvelTabs, CodeUpDownsWriteOnlyWhileConnected)
{
    startTcp("127.0.0.115");
    TestForm& f = start();
    showAndWaitForSplash();

    // Disconnected: the step happens, nothing is sent, nothing is refused.
    f.LoCodeUpDown.stepUp();
    f.HiCodeAdvEdit.focus();
    f.HiCodeAdvEdit.type("9999");
    f.HiCodeUpDown.stepUp();
    loop.runPending();
    EXPECT_EQ(f.LoCodeAdvEdit.Text(), "410");
    EXPECT_EQ(f.HiCodeAdvEdit.Text(), "4095");
    EXPECT_EQ(simulator.requestCount(), 0u);
    EXPECT_TRUE(dialogs.empty());

    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    // The traffic from connecting is allowed to finish and is dropped from the log. After that,
    // the step down sends the code from before the step (410) and shows 409.
    settle();
    simulator.clearLog();
    f.LoCodeUpDown.stepDown();
    settle();
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{Single(240, 410)}));
    EXPECT_EQ(f.LoCodeAdvEdit.Text(), "409");
}

TEST_F(QuorvelTabs, TypedCalibrationCodesStayWithinTheChosenOutputsRange)
{
    startTcp("127.0.0.116");
    TestForm& f = startConnected();
    visit(f.CalibrationTabSheet);
    // 240 is the low code register that the helper checks typed codes against, output by output.
    expectTypedCodesCheckedPerOutput(240);
}
