// The "In/Out" page of the Zandrel window against the K5 simulator over Modbus TCP
// (127.0.0.210): what every control writes when the operator uses it, what is
// refused, the column buttons, and the page read back from the controller.

#include "ZandrelCommissioningSupport.h"

using namespace zandreltest;

TEST_F(ZandrelCommissioning, EveryInOutControlWritesItsRegister)
{
    TestForm& f = connectTo("127.0.0.210");
    show(f.InOutTabSheet);

    std::vector<platform::CheckBox*> inputInversions, inputValues, outputValues;
    for (int k = 1; k <= 8; ++k) {
        inputInversions.push_back(&f.IDigitalI(k));
        inputValues.push_back(&f.IDigital(k));
    }
    for (int k = 1; k <= 11; ++k)
        outputValues.push_back(&f.ODigital(k));
    auto column = [](auto box, int n) {
        return [box, n] {
            for (int k = 1; k <= n; ++k)
                EXPECT_TRUE(box(k).Checked()) << k;
        };
    };

    const EditCase cases[] = {
        // Manual analog values: inputs in hundredths (°C, V, %), outputs 1 .. 5 in
        // hundredths of a volt, 6 .. 8 in tenths of a percent.
        {"input 1 at its foot", [&] { enter(f.IAnalog(1), "-30"); }, {Single(785, 65536 - 3000)}},
        {"input 1 at its top", [&] { enter(f.IAnalog(1), "75"); }, {Single(785, 7500)}},
        {"input 1 above", [&] { enter(f.IAnalog(1), "75.1"); }, {}, &f.IAnalog(1)},
        {"input 3 negative", [&] { enter(f.IAnalog(3), "-12.5"); }, {Single(787, 64286)}},
        {"input 5 above", [&] { enter(f.IAnalog(5), "10.1"); }, {}, &f.IAnalog(5)},
        {"input 9 at its top", [&] { enter(f.IAnalog(9), "100"); }, {Single(793, 10000)}},
        {"input 10 below", [&] { put(f.IAnalog(10), "-0.1"); }, {}, &f.IAnalog(10)},
        {"output 1 truncated", [&] { enter(f.OAnalog(1), "4.567"); }, {Single(805, 456)}},
        {"output 5 at its top", [&] { enter(f.OAnalog(5), "10"); }, {Single(809, 1000)}},
        {"output 5 above", [&] { enter(f.OAnalog(5), "10.01"); }, {}, &f.OAnalog(5)},
        {"output 6 at its top", [&] { enter(f.OAnalog(6), "100"); }, {Single(810, 1000)}},
        {"output 8 in tenths", [&] { enter(f.OAnalog(8), "12.34"); }, {Single(812, 123)}},
        {"output 7 above", [&] { enter(f.OAnalog(7), "100.1"); }, {}, &f.OAnalog(7)},
        // Enter checks and writes with the focus kept in the field.
        {"Enter in input 4",
         [&] {
             f.IAnalog(4).focus();
             f.IAnalog(4).type("21.5");
             f.IAnalog(4).pressKey(platform::keys::Enter);
         },
         {Single(788, 2150)}, nullptr, [&] { EXPECT_EQ(f.ActiveControl(), &f.IAnalog(4)); }},
        // Simulation times in tenths of a second.
        {"SIM T1 zero", [&] { enter(f.SimT1AdvEdit, "0"); }, {}, &f.SimT1AdvEdit},
        {"SIM T2 at its foot", [&] { enter(f.SimT2AdvEdit, "1"); }, {Single(828, 10)}},
        {"SIM T3 at its top", [&] { enter(f.SimT3AdvEdit, "6000"); }, {Single(829, 60000)}},
        {"SIM T3 above", [&] { enter(f.SimT3AdvEdit, "6001"); }, {}, &f.SimT3AdvEdit},
        {"SIM T1 that wraps to 1 in 16 bits", [&] { put(f.SimT1AdvEdit, "65537"); }, {}, &f.SimT1AdvEdit},

        // Analog A/M words: every click sends the channel's state, 0 automatic.
        {"input 2 manual", [&] { f.IAnalogM(2).click(); }, {Single(796, 1)}},
        {"input 2 manual again", [&] { f.IAnalogM(2).click(); }, {Single(796, 1)}},
        {"input 2 automatic", [&] { f.IAnalogA(2).click(); }, {Single(796, 0)}},
        {"output 8 manual", [&] { f.OAnalogM(8).click(); }, {Single(820, 1)}},
        {"all analog inputs manual", [&] { f.IAnalogMButton.click(); }, {Multiple(795, Words(10, 1))}, nullptr,
         column([&](int k) -> platform::CheckBox& { return f.IAnalogM(k); }, 10)},
        {"all analog inputs automatic", [&] { f.IAnalogAButton.click(); }, {Multiple(795, Words(10, 0))}, nullptr,
         [&] {
             column([&](int k) -> platform::CheckBox& { return f.IAnalogA(k); }, 10)();
             for (int k = 1; k <= 10; ++k)
                 EXPECT_FALSE(f.IAnalogM(k).Checked()) << k;
         }},
        {"all analog outputs manual", [&] { f.OAnalogMButton.click(); }, {Multiple(813, Words(8, 1))}},
        {"all analog outputs automatic", [&] { f.OAnalogAButton.click(); }, {Multiple(813, Words(8, 0))}, nullptr,
         column([&](int k) -> platform::CheckBox& { return f.OAnalogA(k); }, 8)},

        // Digital words: every box of the column counts, not only the one clicked.
        {"IN1 and IN8",
         [&] {
             checkOnly(inputValues, {&f.IDigital(1)});
             f.IDigital(8).click();
         },
         {Single(822, 129)}},
        {"input inversion 2",
         [&] {
             checkOnly(inputInversions, {});
             f.IDigitalI(2).click();
         },
         {Single(821, 2)}},
        {"input inversions inverted",
         [&] {
             checkOnly(inputInversions, {&f.IDigitalI(1), &f.IDigitalI(3)});
             f.IDigitalIButton.click();
         },
         {Single(821, 0xFA)}, nullptr,
         [&] {
             for (int k = 1; k <= 8; ++k)
                 EXPECT_EQ(f.IDigitalI(k).Checked(), k != 1 && k != 3) << k;
         }},
        // An A/M bit is set while its channel is automatic.
        {"IN3 manual", [&] { f.IDigitalM(3).click(); }, {Single(823, 0xFB)}},
        {"IN3 automatic", [&] { f.IDigitalA(3).click(); }, {Single(823, 0xFF)}},
        {"all digital inputs manual", [&] { f.IDigitalMButton.click(); }, {Single(823, 0)}, nullptr,
         column([&](int k) -> platform::CheckBox& { return f.IDigitalM(k); }, 8)},
        {"all digital inputs automatic", [&] { f.IDigitalAButton.click(); }, {Single(823, 0xFF)}},
        {"OUT11", [&] {
             checkOnly(outputValues, {});
             f.ODigital(11).click();
         },
         {Single(825, 1024)}},
        {"output inversions inverted",
         [&] {
             for (int k = 1; k <= 11; ++k)
                 f.ODigitalI(k).setChecked(k == 11);
             f.ODigitalIButton.click();
         },
         {Single(824, 0x3FF)}},
        {"OUT11 manual", [&] { f.ODigitalM(11).click(); }, {Single(826, 0x3FF)}},
        {"all digital outputs manual", [&] { f.ODigitalMButton.click(); }, {Single(826, 0)}},
        {"all digital outputs automatic", [&] { f.ODigitalAButton.click(); }, {Single(826, 0x7FF)}, nullptr,
         column([&](int k) -> platform::CheckBox& { return f.ODigitalA(k); }, 11)},

        // The simulation modes as read (timers 1 and 3 PWM): a bit per PWM timer.
        {"SIM2 PWM", [&] { f.Sim2PwmdxfCheckBox.click(); }, {Single(830, 7)}},
        {"SIM1 ON/OFF", [&] { f.Sim1OnOffdxfCheckBox.click(); }, {Single(830, 6)}},
        {"SIM1 ON/OFF again", [&] { f.Sim1OnOffdxfCheckBox.click(); }, {Single(830, 6)}},
        // Item "0" is no alarm output (-1); item n is output n - 1.
        {"alarm output none", [&] { choose(f.AlarmOutputColumnComboBox, 0); }, {Single(831, 65535)}},
        {"alarm output 3", [&] { choose(f.AlarmOutputColumnComboBox, 3); }, {Single(831, 2)}},
    };
    run(cases);

    // The controller keeps what was written: the page reads it back as written.
    show(f.InOutTabSheet);
    EXPECT_EQ(f.IAnalog(1).Text(), "75");
    EXPECT_EQ(f.IAnalog(3).Text(), "-12.5");
    EXPECT_EQ(f.OAnalog(8).Text(), "12.3");
    EXPECT_EQ(f.SimT3AdvEdit.Text(), "6000");
    EXPECT_TRUE(f.IDigitalI(2).Checked());
    EXPECT_FALSE(f.IDigitalI(3).Checked());
    EXPECT_TRUE(f.ODigital(11).Checked());
    EXPECT_TRUE(f.ODigitalI(10).Checked());
    EXPECT_FALSE(f.ODigitalI(11).Checked());
    EXPECT_TRUE(f.Sim1OnOffdxfCheckBox.Checked());
    EXPECT_TRUE(f.Sim2PwmdxfCheckBox.Checked());
    EXPECT_EQ(f.AlarmOutputColumnComboBox.Text(), "3");
}
