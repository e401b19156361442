// The "Ventilation" page of the Zandrel window against the K5 simulator over Modbus
// TCP (127.0.0.211-212, 219): what every control writes when the operator uses it, what is
// refused, and the remote-control controls that only boards with their registers
// let the operator use.

#include "ZandrelCommissioningSupport.h"

using namespace zandreltest;

TEST_F(ZandrelCommissioning, EveryVentilationControlWritesItsRegister)
{
    TestForm& f = connectTo("127.0.0.211");
    show(f.VentilationTabSheet);
    ASSERT_TRUE(f.KitchenHooddxfCheckBox.Enabled());

    const EditCase cases[] = {
        // Exclusive choices: the code of the box clicked.
        {"fan mode fixed values", [&] { f.FixedValdxfCheckBox.click(); }, {Single(1024, 1)}},
        {"fan mode without exhaust", [&] { f.WithoutExhaustdxfCheckBox.click(); }, {Single(1024, 3)}},
        {"fan mode 3 speed", [&] { f.ThreeSpeeddxfCheckBox.click(); }, {Single(1024, 0)}},
        {"correction below", [&] { f.BelowdxfCheckBox.click(); }, {Single(1034, 1)}},
        {"correction above", [&] { f.AbovedxfCheckBox.click(); }, {Single(1034, 0)}},
        {"correction off", [&] { clickTo(f.CorOndxfCheckBox, true); }, {Single(1033, 0)}},
        {"correction on", [&] { clickTo(f.CorOndxfCheckBox, false); }, {Single(1033, 1)}},
        {"influence on", [&] { clickTo(f.InfluencedxfCheckBox, false); }, {Single(1038, 1)}},

        // Lists, stored as the number they stand for less one (outputs "0": none).
        {"output III exhaust none", [&] { choose(f.VentOutput6ColumnComboBox, 0); }, {Single(1030, 65535)}},
        {"output I supply 11", [&] { choose(f.VentOutput1ColumnComboBox, 11); }, {Single(1025, 10)}},
        {"Ysupply 5", [&] { choose(f.SFanOutputColumnComboBox, 4); }, {Single(1031, 4)}},
        {"Yexhaust 1", [&] { choose(f.EFanOutputColumnComboBox, 0); }, {Single(1032, 0)}},
        {"correction input 8", [&] { choose(f.CorInputColumnComboBox, 3); }, {Single(1035, 7)}},
        {"supply pressure input 10", [&] { choose(f.SPControlInputColumnComboBox, 1); }, {Single(1039, 9)}},
        {"exhaust pressure input 9", [&] { choose(f.EPControlInputColumnComboBox, 0); }, {Single(1040, 8)}},
        {"speed 3, stored as itself", [&] { choose(f.SpeedColumnComboBox, 2); }, {Single(1049, 3)}},
        {"air volume CAV", [&] { choose(f.AVModeColumnComboBox, 0); }, {Single(1059, 0)}},
        {"air volume supply input 5", [&] { choose(f.SInputColumnComboBox, 0); }, {Single(1060, 4)}},
        {"air volume exhaust input 8", [&] { choose(f.EInputColumnComboBox, 3); }, {Single(1066, 7)}},

        // Tested numbers.
        {"correction Kp at its top", [&] { enter(f.CorKpAdvEdit, "100"); }, {Single(1036, 10000)}},
        {"correction Kp above", [&] { put(f.CorKpAdvEdit, "100.1"); }, {}, &f.CorKpAdvEdit},
        {"correction Kp at its foot", [&] { put(f.CorKpAdvEdit, "-100"); }, {Single(1036, 65536 - 10000)}},
        {"value in tenths", [&] { enter(f.ValueAdvEdit, "2.5"); }, {Single(1037, 25)}},
        {"value above", [&] { enter(f.ValueAdvEdit, "10.1"); }, {}, &f.ValueAdvEdit},
        {"hearth value at its foot", [&] { enter(f.HearthValueAdvEdit, "-50"); }, {Single(1057, 65536 - 50)}},
        {"hearth value below", [&] { enter(f.HearthValueAdvEdit, "-51"); }, {}, &f.HearthValueAdvEdit},
        {"hearth time at its top", [&] { enter(f.HearthTimeAdvEdit, "99"); }, {Single(1058, 99)}},
        {"hearth time above", [&] { enter(f.HearthTimeAdvEdit, "100"); }, {}, &f.HearthTimeAdvEdit},
        {"supply U100", [&] { enter(f.SU100AdvEdit, "10"); }, {Single(1065, 1000)}},
        // 400 V would be stored as 40000 and read back as -255.36.
        {"supply U100 beyond the register", [&] { enter(f.SU100AdvEdit, "400"); }, {}, &f.SU100AdvEdit},
        {"exhaust U100 at the register's top", [&] { put(f.EU100AdvEdit, "327.67"); }, {Single(1071, 32767)}},
        {"exhaust U100 beyond the register", [&] { put(f.EU100AdvEdit, "327.68"); }, {}, &f.EU100AdvEdit},

        // Intensities I .. III: elements of their item; whole numbers 20 .. 120.
        {"supply intensity I below", [&] { enter(f.VIS1AdvEdit, "19"); }, {}, &f.VIS1AdvEdit},
        {"supply intensity I at its foot", [&] { enter(f.VIS1AdvEdit, "20"); }, {Single(1050, 20)}},
        {"supply intensity III at its top", [&] { enter(f.VIS3AdvEdit, "120"); }, {Single(1052, 120)}},
        {"exhaust intensity II above", [&] { enter(f.VIE2AdvEdit, "121"); }, {}, &f.VIE2AdvEdit},
        {"exhaust intensity II", [&] { enter(f.VIE2AdvEdit, "75"); }, {Single(1054, 75)}},

        // Pressure control loops (1041 + Tag) and air volume loops (1061, 1067 + Tag).
        {"supply pressure period 0", [&] { enter(f.SPControlPeriodAdvEdit, "0"); }, {}, &f.SPControlPeriodAdvEdit},
        {"supply pressure period 255", [&] { enter(f.SPControlPeriodAdvEdit, "255"); }, {Single(1042, 255)}},
        {"supply pressure SPW", [&] { enter(f.SPControlSPWAdvEdit, "0.5"); }, {Single(1041, 50)}},
        {"supply pressure Ki at its top", [&] { enter(f.SPControlKiAdvEdit, "655"); }, {Single(1044, 65500)}},
        {"exhaust pressure SPW above", [&] { enter(f.EPControlSPWAdvEdit, "1.01"); }, {}, &f.EPControlSPWAdvEdit},
        {"exhaust pressure Kp at its top", [&] { enter(f.EPControlKpAdvEdit, "20"); }, {Single(1047, 2000)}},
        {"exhaust pressure Ki above", [&] { enter(f.EPControlKiAdvEdit, "656"); }, {}, &f.EPControlKiAdvEdit},
        {"air volume supply SPW", [&] { enter(f.SSPWAdvEdit, "1"); }, {Single(1061, 100)}},
        {"air volume supply T", [&] { enter(f.SPeriodAdvEdit, "1"); }, {Single(1062, 1)}},
        {"air volume supply Kp", [&] { enter(f.SKpAdvEdit, "0.07"); }, {Single(1063, 7)}},
        {"air volume supply Ki", [&] { enter(f.SKiAdvEdit, "655"); }, {Single(1064, 65500)}},
        {"air volume exhaust T 0", [&] { enter(f.EPeriodAdvEdit, "0"); }, {}, &f.EPeriodAdvEdit},
        {"air volume exhaust Ki above", [&] { enter(f.EKiAdvEdit, "656"); }, {}, &f.EKiAdvEdit},
        {"air volume exhaust Ki", [&] { enter(f.EKiAdvEdit, "300"); }, {Single(1070, 30000)}},

        // Buttons: a word on every press; the hearth's start word is never shown.
        {"hearth start twice",
         [&] {
             f.HearthStartVrDemoButton.click();
             f.HearthStartVrDemoButton.click();
         },
         {Single(1056, 1), Single(1056, 1)}},
        {"hearth stop", [&] { f.HearthStopVrDemoButton.click(); }, {Single(1056, 0)}},
        {"air volume calibration", [&] { f.CalibrationVrDemoButton.click(); }, {Single(1279, 1)}},

        // The remote control of this board (firmware x.x12).
        {"kitchen hood", [&] { f.KitchenHooddxfCheckBox.click(); }, {Single(1072, 1)}},
        {"start/stop input", [&] { f.StartStopdxfCheckBox.click(); }, {Single(1072, 0)}},
        {"kitchen hood again", [&] { f.KitchenHooddxfCheckBox.click(); }, {Single(1072, 1)}},
        {"fourth supply intensity", [&] { enter(f.VIS4AdvEdit, "20"); }, {Single(1073, 20)}},
        {"fourth exhaust intensity", [&] { enter(f.VIE4AdvEdit, "120"); }, {Single(1074, 120)}},
        {"fourth exhaust intensity below", [&] { enter(f.VIE4AdvEdit, "19"); }, {}, &f.VIE4AdvEdit},
    };
    run(cases);

    show(f.VentilationTabSheet);
    EXPECT_TRUE(f.ThreeSpeeddxfCheckBox.Checked());
    EXPECT_EQ(f.VentOutput6ColumnComboBox.Text(), "0");
    EXPECT_EQ(f.VentOutput1ColumnComboBox.Text(), "11");
    EXPECT_EQ(f.SpeedColumnComboBox.Text(), "3");
    EXPECT_EQ(f.CorKpAdvEdit.Text(), "-100");
    EXPECT_EQ(f.HearthValueAdvEdit.Text(), "-50");
    EXPECT_EQ(f.SKiAdvEdit.Text(), "655");
    EXPECT_EQ(f.EU100AdvEdit.Text(), "327.67");
    EXPECT_EQ(f.VIE2AdvEdit.Text(), "75");
    EXPECT_TRUE(f.KitchenHooddxfCheckBox.Checked());
    EXPECT_EQ(f.VIE4AdvEdit.Text(), "120");
    // The hearth start word is in the block the page reads, and nothing shows it.
    EXPECT_EQ(simulator.getRegister(1056), 0);
}

TEST_F(ZandrelCommissioning, RemoteControlIsUsableOnlyOnBoardsThatAnswerItsRead)
{
    // Firmware x.x10 lacks registers 1072 .. 1074: the read is refused with an exception.
    TestForm& f = connectTo("127.0.0.212", sim::K5Options{.version = 2010});
    show(f.VentilationTabSheet);
    const std::vector<platform::Control*> remote = {&f.StartStopdxfCheckBox, &f.KitchenHooddxfCheckBox,
                                                    &f.VIS4AdvEdit, &f.VIE4AdvEdit};
    for (platform::Control* c : remote)
        EXPECT_FALSE(c->Enabled()) << c->Name();

    // Neither the boxes nor the fourth intensities can be operated: nothing is written.
    act([&] {
        f.KitchenHooddxfCheckBox.click();
        f.StartStopdxfCheckBox.click();
        enter(f.VIS4AdvEdit, "99");
        f.VIE4AdvEdit.pressKey(platform::keys::Enter);
    });
    EXPECT_TRUE(requestsLogged().empty());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(f.KitchenHooddxfCheckBox.Checked());
    EXPECT_EQ(f.VIS4AdvEdit.Text(), "20");
    // The rest of the page writes as on any board.
    act([&] { enter(f.VIS1AdvEdit, "45"); });
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{Single(1050, 45)}));

    // The same board with the registers (a firmware update): the next read of the page
    // enables them, and they write.
    simulator.addRange(1072, 3);
    show(f.VentilationTabSheet);
    for (platform::Control* c : remote)
        EXPECT_TRUE(c->Enabled()) << c->Name();
    act([&] {
        f.KitchenHooddxfCheckBox.click();
        enter(f.VIS4AdvEdit, "99");
    });
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{Single(1072, 1), Single(1073, 99)}));

    // And a board that refuses the read again disables them again.
    simulator.removeRange(1072, 3);
    show(f.VentilationTabSheet);
    for (platform::Control* c : remote)
        EXPECT_FALSE(c->Enabled()) << c->Name();
}

namespace {

void collectEdits(const platform::Container& parent, std::vector<platform::Edit*>& edits)
{
    for (platform::Control* child : parent.children()) {
        if (auto* edit = dynamic_cast<platform::Edit*>(child))
            edits.push_back(edit);
        else if (auto* inner = dynamic_cast<const platform::Container*>(child))
            collectEdits(*inner, edits);
    }
}

} // namespace

TEST_F(ZandrelCommissioning, EveryVentilationFieldFilledFromTheBoardCanBeLeftAsItIs)
{
    TestForm& f = connectTo("127.0.0.219");
    // Loop Ki values with hundredths: whole-number fields show them as fractions.
    for (std::uint16_t ki : {1044, 1048, 1064, 1070})
        simulator.setRegister(ki, 12345);
    show(f.VentilationTabSheet);
    ASSERT_EQ(f.SKiAdvEdit.Text(), "123.45");
    ASSERT_EQ(f.EKiAdvEdit.Text(), "123.45");
    ASSERT_EQ(f.SPControlKiAdvEdit.Text(), "123.45");
    const std::vector<std::uint16_t> before = simulator.getRegisters(1024, 51);

    std::vector<platform::Edit*> edits;
    collectEdits(f.VentilationTabSheet, edits);
    ASSERT_EQ(edits.size(), 30u);
    for (platform::Edit* edit : edits) {
        if (!edit->Visible() || !edit->Enabled())
            continue;
        SCOPED_TRACE(edit->Name() + " showing " + edit->Text());
        const std::string shown = edit->Text();
        act([&] {
            edit->focus();
            edit->leave();
        });
        expectRefusedIn(nullptr);
        EXPECT_EQ(edit->Text(), shown);
        // Leaving a field writes it; what it writes is what the board holds already.
        for (const WriteRequest& w : requestsLogged())
            for (std::size_t k = 0; k < w.values.size(); ++k)
                EXPECT_EQ(w.values[k], before.at(static_cast<std::size_t>(w.first + k - 1024))) << w;
    }
    EXPECT_EQ(simulator.getRegisters(1024, 51), before);
}
