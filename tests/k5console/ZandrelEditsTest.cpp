// What the controls of the Zandrel window's Settings, Heating, Cooling and Cascade pages
// write, against the K5 simulator over Modbus TCP (127.0.0.190-196:502): each control's
// register and encoding with both edges of its range and negative values, refusals that
// send nothing and keep the focus in the field, and Enter that checks and writes while
// the focus stays.

#include "OperatorActions.h"
#include "ZandrelTestSupport.h"

#include <functional>
#include <ostream>
#include <span>
#include <utility>

using namespace zandreltest;
using namespace consoletest;

namespace {

using Written = std::pair<std::uint16_t, std::uint16_t>;   // register, value (function 6)

// One operator action and what the board must hear: the expected writes as register-value pairs in
// order, and where a refusal must leave the focus. A null refusedIn means no dialog may appear at
// all.
struct Case {
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char* what;
    std::function<void()> act;
    // Compared against writesLogged, so both the order and the number of writes matter.
    std::vector<Written> writes;               // nothing, when refused
    platform::Control* refusedIn = nullptr;    // where "Input range error!" leaves the focus
};

// Compares only the writes the board heard, flattened to one pair per register, and expects every
// one of them to be a function 6 to unit 1 with no exception reply.
class ZandrelEdits : public ZandrelSimFixture {
protected:
    // The page read from the board, the log cleared.
    TestForm& connectOn(const std::string& address, platform::TabSheet TestForm::*page)
    {
        startBoard(Link::Tcp, address);
        TestForm& f = startConnected();
        // page is a pointer to a TestForm member, so one helper can open any page. settle lets the
        // read that the selection starts finish.
        f.MainPageControl.selectPage(f.*page);
        settle();
        // Clearing the log after that read leaves it holding only what the cases cause.
        simulator.clearLog();
        return f;
    }

    // Each action from a clean start (the focus nowhere, no log, no boxes): what the
    // board heard, every write a function 6 to unit 1 that it took; and the refusal
    // with the focus back in the field, or no box at all.
    void run(std::span<const Case> cases)
    {
        // The cases share one connection and run in order, so a value one case writes stays in the
        // board and in the edit for the cases after it.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Clearing the focus first means a refusal shows as the focus landing in the field,
            // not as focus left there by the previous case.
            form->setActiveControl(nullptr);
            simulator.clearLog();
            dialogs.clear();
            c.act();
            // The comparison waits for settle, so writes still under way when act returns are
            // counted too.
            settle();
            EXPECT_EQ(writesLogged(), c.writes) << simulator.log().describe();
            // A refusal must show exactly one "Input range error!" warning and put the focus back
            // in the field. A conversion exception, or a second box, fails here.
            if (c.refusedIn) {
                ASSERT_EQ(dialogs.messages().size(), 1u);
                EXPECT_EQ(dialogs.last().text, "Input range error!");
                EXPECT_EQ(dialogs.last().caption, "Warning");
                EXPECT_EQ(dialogs.last().icon, platform::MsgIcon::Warning);
                EXPECT_EQ(form->ActiveControl(), c.refusedIn);
            } else {
                // Prints the text of the unexpected box, so the failure shows what the window
                // said.
                EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
            }
        }
    }

    std::vector<Written> writesLogged() const
    {
        // A write of n values at address a becomes the pairs for a, a+1 up to a+n-1. A
        // multi-register write is still flattened, while the checks below flag its function code.
        std::vector<Written> writes;
        for (const sim::LoggedRequest& r : simulator.log().writes()) {
            // Each check prints the request's own description, so a write to another unit or one
            // answered with an exception is named in the failure.
            EXPECT_EQ(r.function, 6) << r.describe();
            EXPECT_EQ(r.unit, 1) << r.describe();
            EXPECT_EQ(r.exception, 0) << r.describe();
            for (std::size_t i = 0; i < r.values.size(); ++i)
                writes.emplace_back(static_cast<std::uint16_t>(r.address + i), r.values[i]);
        }
        return writes;
    }
};

} // namespace

// Settings page at 127.0.0.190. Temperatures and gains go out in hundredths, timers and periods as
// typed, and lists by their index.
TEST_F(ZandrelEdits, EverySettingsControlWritesItsRegister)
{
    TestForm& f = connectOn("127.0.0.190", &TestForm::SettingsTabSheet);
    // The table's encodings, worked through. 55 goes out as 5500 and -10 as 65536 - 1000 = 64536
    // in two's complement. Lists whose first entry is "none" store index 0 as 65535 and index i as
    // i - 1, so DiRotor's index 11 writes 10. Rotor Ki 655 writes 65500, above the signed top of
    // 32767. Stop codes start at 25 for index 0, so FROST's index 3 writes 28.
    const Case cases[] = {
        {"supply air at its top", [&] { enter(f.SupplySPAdvEdit, "55"); }, {{512, 5500}}},
        {"supply air above", [&] { enter(f.SupplySPAdvEdit, "55.1"); }, {}, &f.SupplySPAdvEdit},
        {"supply air at its foot", [&] { enter(f.SupplySPAdvEdit, "10"); }, {{512, 1000}}},
        {"supply air below", [&] { enter(f.SupplySPAdvEdit, "9.9"); }, {}, &f.SupplySPAdvEdit},
        {"supply sensor 4", [&] { choose(f.SupplySensorColumnComboBox, 3); }, {{513, 3}}},
        {"outdoor sensor 1", [&] { choose(f.OutdoorSensorColumnComboBox, 0); }, {{514, 0}}},
        {"anti-freezing at its foot", [&] { enter(f.AntiFreezingTempAdvEdit, "-10"); }, {{516, 65536 - 1000}}},
        {"anti-freezing below", [&] { enter(f.AntiFreezingTempAdvEdit, "-10.1"); }, {}, &f.AntiFreezingTempAdvEdit},
        {"anti-freezing negative, truncated", [&] { enter(f.AntiFreezingTempAdvEdit, "-2.5"); }, {{516, 65536 - 250}}},
        {"anti-freezing at its top", [&] { enter(f.AntiFreezingTempAdvEdit, "10"); }, {{516, 1000}}},
        {"anti-freezing above", [&] { enter(f.AntiFreezingTempAdvEdit, "10.1"); }, {}, &f.AntiFreezingTempAdvEdit},
        {"anti-freezing sensor none", [&] { choose(f.AntiFreezingSensorColumnComboBox, 0); }, {{517, 65535}}},
        {"anti-freezing sensor 4", [&] { choose(f.AntiFreezingSensorColumnComboBox, 4); }, {{517, 3}}},
        {"rotor analog output 5", [&] { choose(f.AnRotorOutputColumnComboBox, 4); }, {{518, 4}}},
        {"rotor digital output none", [&] { choose(f.DiRotorOutputColumnComboBox, 0); }, {{519, 65535}}},
        {"rotor digital output 11", [&] { choose(f.DiRotorOutputColumnComboBox, 11); }, {{519, 10}}},
        {"rotor stop 0", [&] { enter(f.RotorTimeAdvEdit, "0"); }, {}, &f.RotorTimeAdvEdit},
        {"rotor stop 1", [&] { enter(f.RotorTimeAdvEdit, "1"); }, {{520, 1}}},
        {"rotor stop 6", [&] { enter(f.RotorTimeAdvEdit, "6"); }, {{520, 6}}},
        {"rotor stop 7", [&] { enter(f.RotorTimeAdvEdit, "7"); }, {}, &f.RotorTimeAdvEdit},
        // Its low 16 bits would be 1: the number as typed is what is checked.
        {"rotor stop 65537", [&] { put(f.RotorTimeAdvEdit, "65537"); }, {}, &f.RotorTimeAdvEdit},
        {"rotor stop -65535", [&] { put(f.RotorTimeAdvEdit, "-65535"); }, {}, &f.RotorTimeAdvEdit},
        {"rotor period 255", [&] { enter(f.RotorPeriodAdvEdit, "255"); }, {{521, 255}}},
        {"rotor period 256", [&] { enter(f.RotorPeriodAdvEdit, "256"); }, {}, &f.RotorPeriodAdvEdit},
        {"rotor period 0", [&] { enter(f.RotorPeriodAdvEdit, "0"); }, {}, &f.RotorPeriodAdvEdit},
        {"rotor SPW 0.7", [&] { enter(f.RotorSPWAdvEdit, "0.7"); }, {{522, 70}}},
        {"rotor SPW at its top", [&] { enter(f.RotorSPWAdvEdit, "1"); }, {{522, 100}}},
        {"rotor SPW above", [&] { enter(f.RotorSPWAdvEdit, "1.1"); }, {}, &f.RotorSPWAdvEdit},
        {"rotor Kp at its top", [&] { enter(f.RotorKpAdvEdit, "20"); }, {{523, 2000}}},
        {"rotor Kp above", [&] { enter(f.RotorKpAdvEdit, "20.1"); }, {}, &f.RotorKpAdvEdit},
        {"rotor Ki at its top, unsigned", [&] { enter(f.RotorKiAdvEdit, "655"); }, {{524, 65500}}},
        {"rotor Ki above", [&] { enter(f.RotorKiAdvEdit, "656"); }, {}, &f.RotorKiAdvEdit},
        {"rotor Ki at its foot", [&] { enter(f.RotorKiAdvEdit, "0"); }, {{524, 0}}},
        {"T1 at its foot", [&] { enter(f.T1AdvEdit, "0"); }, {{525, 0}}},
        {"T1 at its top", [&] { enter(f.T1AdvEdit, "200"); }, {{525, 200}}},
        {"T1 above", [&] { enter(f.T1AdvEdit, "201"); }, {}, &f.T1AdvEdit},
        // Its low 16 bits would be 0, inside T1's range.
        {"T1 65536", [&] { put(f.T1AdvEdit, "65536"); }, {}, &f.T1AdvEdit},
        {"T2 300", [&] { enter(f.T2AdvEdit, "300"); }, {}, &f.T2AdvEdit},
        {"T3 300", [&] { enter(f.T3AdvEdit, "300"); }, {{527, 300}}},
        {"T3 301", [&] { enter(f.T3AdvEdit, "301"); }, {}, &f.T3AdvEdit},
        {"T3 -1", [&] { put(f.T3AdvEdit, "-1"); }, {}, &f.T3AdvEdit},
        {"active control output 11", [&] { choose(f.ActiveControlColumnComboBox, 10); }, {{528, 10}}},
        {"water pump output 1", [&] { choose(f.WaterPumpColumnComboBox, 0); }, {{529, 0}}},
        {"stop input DIN3 alone",
         [&] {
             // setChecked clears the other DIN boxes without a write, as the single expected write
             // shows. The click on DIN3 then writes a mask with only bit 2 set, 0x04, and adding
             // DIN8's bit 7 gives 0x84.
             for (platform::CheckBox* b : {&f.Din1dxfCheckBox, &f.Din2dxfCheckBox, &f.Din4dxfCheckBox,
                                           &f.Din5dxfCheckBox, &f.Din6dxfCheckBox, &f.Din7dxfCheckBox,
                                           &f.Din8dxfCheckBox})
                 b->setChecked(false);
             clickTo(f.Din3dxfCheckBox, false);
         },
         {{530, 0x04}}},
        {"stop input DIN8 added", [&] { clickTo(f.Din8dxfCheckBox, false); }, {{530, 0x84}}},
        {"stop inputs AIN1 and AIN10",
         [&] {
             // The analog stop inputs follow the same pattern: AIN1 is bit 0 and AIN10 is bit 9.
             for (platform::CheckBox* b : {&f.Ain2dxfCheckBox, &f.Ain3dxfCheckBox, &f.Ain4dxfCheckBox,
                                           &f.Ain5dxfCheckBox, &f.Ain6dxfCheckBox, &f.Ain7dxfCheckBox,
                                           &f.Ain8dxfCheckBox, &f.Ain9dxfCheckBox})
                 b->setChecked(false);
             f.Ain1dxfCheckBox.setChecked(true);
             // This click writes both bits, 0x201, because AIN1 was set beforehand. Clearing AIN1
             // in the next case leaves 0x200.
             clickTo(f.Ain10dxfCheckBox, false);
         },
         {{531, 0x201}}},
        {"stop input AIN1 cleared", [&] { clickTo(f.Ain1dxfCheckBox, true); }, {{531, 0x200}}},
        {"manual", [&] { clickTo(f.ModeMandxfCheckBox, false); }, {{532, 0}}},
        {"auto", [&] { clickTo(f.ModeAutdxfCheckBox, false); }, {{532, 1}}},
        {"auto again", [&] { clickTo(f.ModeAutdxfCheckBox, true); }, {{532, 1}}},
        {"season mode Auto", [&] { choose(f.SeasonModeColumnComboBox, 2); }, {{533, 2}}},
        {"season mode Summer", [&] { choose(f.SeasonModeColumnComboBox, 0); }, {{533, 0}}},
        {"heater control on", [&] { clickTo(f.HeaterControldxfCheckBox, false); }, {{535, 1}}},
        {"heater control off", [&] { clickTo(f.HeaterControldxfCheckBox, true); }, {{535, 0}}},
        {"heater control inverted", [&] { clickTo(f.HeaterControlInvdxfCheckBox, false); }, {{536, 1}}},
        // Inputs "5" .. "8" are stored as the input number - 1.
        {"heater control input 5", [&] { choose(f.HeaterControlInputColumnComboBox, 0); }, {{537, 4}}},
        {"heater control input 8", [&] { choose(f.HeaterControlInputColumnComboBox, 3); }, {{537, 7}}},
        {"stop control 2 enabled", [&] { clickTo(f.StopControl2dxfCheckBox, false); }, {{539, 1}}},
        {"stop control 1 disabled", [&] { clickTo(f.StopControl1dxfCheckBox, true); }, {{538, 0}}},
        {"stop control 4 inverted", [&] { clickTo(f.StopControlInv4dxfCheckBox, false); }, {{545, 1}}},
        {"stop control 3 input 8", [&] { choose(f.StopControlUin3ColumnComboBox, 3); }, {{548, 7}}},
        {"stop control 1 input 5", [&] { choose(f.StopControlUin1ColumnComboBox, 0); }, {{546, 4}}},
        {"stop control 1 value at its top", [&] { enter(f.StopControlValue1AdvEdit, "655"); }, {{550, 65500}}},
        {"stop control 1 value above", [&] { enter(f.StopControlValue1AdvEdit, "656"); }, {},
         &f.StopControlValue1AdvEdit},
        {"stop control 4 value at its foot", [&] { enter(f.StopControlValue4AdvEdit, "0"); }, {{553, 0}}},
        {"stop control 2 value 0.7", [&] { enter(f.StopControlValue2AdvEdit, "0.7"); }, {{551, 70}}},
        {"stop control 3 value negative", [&] { put(f.StopControlValue3AdvEdit, "-0.1"); }, {},
         &f.StopControlValue3AdvEdit},
        {"stop control 1 code STOP", [&] { choose(f.StopControlCode1ColumnComboBox, 0); }, {{554, 25}}},
        {"stop control 2 code FROST", [&] { choose(f.StopControlCode2ColumnComboBox, 3); }, {{555, 28}}},
        {"output control 3 enabled", [&] { clickTo(f.OutputControl3dxfCheckBox, false); }, {{560, 1}}},
        {"output control 1 inverted", [&] { clickTo(f.OutputControlInv1dxfCheckBox, false); }, {{562, 1}}},
        {"output control 4 input 5", [&] { choose(f.OutputControlInput4ColumnComboBox, 0); }, {{569, 4}}},
        {"output control 2 input 8", [&] { choose(f.OutputControlInput2ColumnComboBox, 3); }, {{567, 7}}},
        {"output control 2 value", [&] { enter(f.OutputControlValue2AdvEdit, "2.5"); }, {{571, 250}}},
        {"output control 3 value above", [&] { enter(f.OutputControlValue3AdvEdit, "656"); }, {},
         &f.OutputControlValue3AdvEdit},
        {"output control 4 output 11", [&] { choose(f.OutputControlOutput4ColumnComboBox, 10); }, {{577, 10}}},
        {"output control 1 output 1", [&] { choose(f.OutputControlOutput1ColumnComboBox, 0); }, {{574, 0}}},
    };
    // Performs the table in order. In the on/off pairs above, clickTo with false turns a box on
    // and with true turns it off, while the checked Auto box clicked again still writes 1.
    run(cases);
    // What was written is what the controller keeps.
    EXPECT_EQ(simulator.getRegister(512), 1000);
    // 516 holds 1000 from the last anti-freezing value accepted, 10, which replaced the -2.5
    // written earlier as 65536 - 250 = 65286.
    EXPECT_EQ(simulator.getRegister(516), 1000);
    // 524 holds 0 from Ki at its foot, written after 65500.
    EXPECT_EQ(simulator.getRegister(524), 0);
    // 527 keeps 300 because 301 and -1 after it were refused.
    EXPECT_EQ(simulator.getRegister(527), 300);
}

// Heating page at 127.0.0.191. Periods accept 1 to 255, Kp up to 20 goes out as 2000, Ki up to 655
// as 65500, and SPW up to 1 as 100. The electric heater boxes write None 0, Analog 1, An+Dig 2 and
// 3xPWM 3.
TEST_F(ZandrelEdits, EveryHeatingControlWritesItsRegister)
{
    TestForm& f = connectOn("127.0.0.191", &TestForm::HeatingTabSheet);
    const Case cases[] = {
        {"water heater off", [&] { clickTo(f.WHNonedxfCheckBox, false); }, {{578, 0}}},
        {"water heater on", [&] { clickTo(f.WHPIdxfCheckBox, false); }, {{578, 1}}},
        {"water heater period 1", [&] { enter(f.WHPeriodAdvEdit, "1"); }, {{579, 1}}},
        {"water heater period 255", [&] { enter(f.WHPeriodAdvEdit, "255"); }, {{579, 255}}},
        {"water heater period 256", [&] { enter(f.WHPeriodAdvEdit, "256"); }, {}, &f.WHPeriodAdvEdit},
        {"water heater period 0", [&] { enter(f.WHPeriodAdvEdit, "0"); }, {}, &f.WHPeriodAdvEdit},
        {"water heater output 5", [&] { choose(f.WHOutputColumnComboBox, 4); }, {{580, 4}}},
        {"valve off voltage at its top", [&] { enter(f.UOffAdvEdit, "10"); }, {{581, 1000}}},
        {"valve off voltage above", [&] { enter(f.UOffAdvEdit, "10.1"); }, {}, &f.UOffAdvEdit},
        {"valve off voltage at its foot", [&] { enter(f.UOffAdvEdit, "0"); }, {{581, 0}}},
        {"valve off voltage negative", [&] { put(f.UOffAdvEdit, "-0.1"); }, {}, &f.UOffAdvEdit},
        {"water heater SPW 0.7", [&] { enter(f.WHPISPWAdvEdit, "0.7"); }, {{582, 70}}},
        {"water heater SPW above", [&] { enter(f.WHPISPWAdvEdit, "1.1"); }, {}, &f.WHPISPWAdvEdit},
        {"water heater Kp at its top", [&] { enter(f.WHPIKpAdvEdit, "20"); }, {{583, 2000}}},
        {"water heater Kp above", [&] { enter(f.WHPIKpAdvEdit, "20.5"); }, {}, &f.WHPIKpAdvEdit},
        {"water heater Ki at its top", [&] { enter(f.WHPIKiAdvEdit, "655"); }, {{584, 65500}}},
        {"water heater Ki above", [&] { enter(f.WHPIKiAdvEdit, "656"); }, {}, &f.WHPIKiAdvEdit},
        {"electric heater 3xPWM", [&] { clickTo(f.EHpwm3dxfCheckBox, false); }, {{585, 3}}},
        {"electric heater An+Dig", [&] { clickTo(f.EHAnDigdxfCheckBox, false); }, {{585, 2}}},
        {"electric heater Analog", [&] { clickTo(f.EHAnalogdxfCheckBox, false); }, {{585, 1}}},
        {"electric heater off", [&] { clickTo(f.EHNonedxfCheckBox, false); }, {{585, 0}}},
        {"electric heater period 1", [&] { enter(f.EHPeriodAdvEdit, "1"); }, {{586, 1}}},
        {"electric heater period 0", [&] { enter(f.EHPeriodAdvEdit, "0"); }, {}, &f.EHPeriodAdvEdit},
        {"electric heater SPW at its foot", [&] { enter(f.EHPISPWAdvEdit, "0"); }, {{587, 0}}},
        {"electric heater SPW at its top", [&] { enter(f.EHPISPWAdvEdit, "1"); }, {{587, 100}}},
        {"electric heater Kp 0.5", [&] { enter(f.EHPIKpAdvEdit, "0.5"); }, {{588, 50}}},
        {"electric heater Kp above", [&] { enter(f.EHPIKpAdvEdit, "21"); }, {}, &f.EHPIKpAdvEdit},
        {"electric heater Ki at its foot", [&] { enter(f.EHPIKiAdvEdit, "0"); }, {{589, 0}}},
        {"electric heater Ki above", [&] { enter(f.EHPIKiAdvEdit, "999"); }, {}, &f.EHPIKiAdvEdit},
        // The stage rule: stage I stays on, stage III only with stage II.
        {"stage I stays on",
         [&] {
             clickTo(f.Stage1dxfCheckBox, true);
             EXPECT_TRUE(f.Stage1dxfCheckBox.Checked());
         },
         {}},
        {"stage II off takes stage III with it",
         [&] {
             f.Stage3dxfCheckBox.setChecked(true);
             clickTo(f.Stage2dxfCheckBox, true);
             EXPECT_FALSE(f.Stage3dxfCheckBox.Checked());
         },
         {{590, 1}}},
        {"stage III on brings stage II",
         [&] {
             // Checking stage III also checks stage II, so all three stages are on and 590 gets 3.
             // Unchecking stage III in the next case leaves two and writes 2.
             clickTo(f.Stage3dxfCheckBox, false);
             EXPECT_TRUE(f.Stage2dxfCheckBox.Checked());
         },
         {{590, 3}}},
        {"stage III off", [&] { clickTo(f.Stage3dxfCheckBox, true); }, {{590, 2}}},
        {"power I at its top", [&] { enter(f.Power1AdvEdit, "100"); }, {{591, 100}}},
        {"power II above", [&] { enter(f.Power2AdvEdit, "101"); }, {}, &f.Power2AdvEdit},
        {"power III at its foot", [&] { enter(f.Power3AdvEdit, "0"); }, {{593, 0}}},
        {"power III 65536", [&] { put(f.Power3AdvEdit, "65536"); }, {}, &f.Power3AdvEdit},
        // One power edit writes its own register whatever the other two hold.
        {"power II beside an emptied power I",
         [&] {
             f.Power1AdvEdit.setText("");
             enter(f.Power2AdvEdit, "50");
         },
         {{592, 50}}},
        {"analog output I 8", [&] { choose(f.AnOutput1ColumnComboBox, 7); }, {{594, 7}}},
        {"analog output III 1", [&] { choose(f.AnOutput3ColumnComboBox, 0); }, {{596, 0}}},
        {"digital output II 11", [&] { choose(f.DigOutput2ColumnComboBox, 10); }, {{597, 10}}},
        {"digital output III 1", [&] { choose(f.DigOutput3ColumnComboBox, 0); }, {{598, 0}}},
        {"heating sequence ELECTRIC-WATER", [&] { choose(f.HeatingSequenceColumnComboBox, 1); }, {{599, 1}}},
        {"heating sequence WATER-ELECTRIC", [&] { choose(f.HeatingSequenceColumnComboBox, 0); }, {{599, 0}}},
    };
    run(cases);
    // 584 keeps 65500 because 656 was refused.
    EXPECT_EQ(simulator.getRegister(584), 65500);
    // 590 holds 2 from stage III off, and 592 holds the 50 written beside the empty power I.
    EXPECT_EQ(simulator.getRegister(590), 2);
    EXPECT_EQ(simulator.getRegister(592), 50);
}

TEST_F(ZandrelEdits, EveryCoolingControlWritesItsRegister)
{
    // Cooling page at 127.0.0.192. It follows the heating rules: periods 1 to 255, SPW 0 to 1 in
    // hundredths, negative SPW refused, and Ki up to 655. DX output II's "none" is stored as
    // 65535.
    TestForm& f = connectOn("127.0.0.192", &TestForm::CoolingTabSheet);
    const Case cases[] = {
        {"water cooler off", [&] { clickTo(f.WCNonedxfCheckBox, false); }, {{600, 0}}},
        {"water cooler on", [&] { clickTo(f.WCPIdxfCheckBox, false); }, {{600, 1}}},
        {"water cooler period 255", [&] { enter(f.WCPeriodAdvEdit, "255"); }, {{601, 255}}},
        {"water cooler period 256", [&] { enter(f.WCPeriodAdvEdit, "256"); }, {}, &f.WCPeriodAdvEdit},
        {"water cooler period 0", [&] { enter(f.WCPeriodAdvEdit, "0"); }, {}, &f.WCPeriodAdvEdit},
        {"water cooler period 1", [&] { enter(f.WCPeriodAdvEdit, "1"); }, {{601, 1}}},
        {"water cooler output 5", [&] { choose(f.WCOutputColumnComboBox, 4); }, {{602, 4}}},
        {"water cooler SPW at its top", [&] { enter(f.WCPISPWAdvEdit, "1"); }, {{603, 100}}},
        {"water cooler SPW above", [&] { enter(f.WCPISPWAdvEdit, "1.1"); }, {}, &f.WCPISPWAdvEdit},
        {"water cooler SPW negative", [&] { put(f.WCPISPWAdvEdit, "-0.1"); }, {}, &f.WCPISPWAdvEdit},
        {"water cooler Kp at its top", [&] { enter(f.WCPIKpAdvEdit, "20"); }, {{604, 2000}}},
        {"water cooler Kp at its foot", [&] { enter(f.WCPIKpAdvEdit, "0"); }, {{604, 0}}},
        {"water cooler Ki at its top", [&] { enter(f.WCPIKiAdvEdit, "655"); }, {{605, 65500}}},
        {"water cooler Ki above", [&] { enter(f.WCPIKiAdvEdit, "656"); }, {}, &f.WCPIKiAdvEdit},
        {"DX cooling on", [&] { clickTo(f.ECOndxfCheckBox, false); }, {{606, 1}}},
        {"DX cooling off", [&] { clickTo(f.ECNonedxfCheckBox, false); }, {{606, 0}}},
        // Output I counts from "1"; output II offers "0" for none.
        {"DX output I 11", [&] { choose(f.ECOutput1ColumnComboBox, 10); }, {{607, 10}}},
        {"DX output I 1", [&] { choose(f.ECOutput1ColumnComboBox, 0); }, {{607, 0}}},
        {"DX output II none", [&] { choose(f.ECOutput2ColumnComboBox, 0); }, {{608, 65535}}},
        {"DX output II 11", [&] { choose(f.ECOutput2ColumnComboBox, 11); }, {{608, 10}}},
    };
    run(cases);
    // 605 keeps 65500 because the 656 after it was refused.
    EXPECT_EQ(simulator.getRegister(605), 65500);
    EXPECT_EQ(simulator.getRegister(609), 10);   // hidden: never written from the page
}

TEST_F(ZandrelEdits, EveryCascadeControlWritesItsRegister)
{
    // Cascade page at 127.0.0.193. Air temperatures go out in hundredths; the temperature
    // difference and the period are whole numbers. Recycle times are minutes after midnight, so
    // 7:30 is 7 × 60 + 30 = 450 and 23:59 is 1439.
    TestForm& f = connectOn("127.0.0.193", &TestForm::CascadeTabSheet);
    const Case cases[] = {
        {"regulation AUTO", [&] { choose(f.RegulationModeColumnComboBox, 2); }, {{768, 2}}},
        {"regulation FIXED SP", [&] { choose(f.RegulationModeColumnComboBox, 0); }, {{768, 0}}},
        {"temperature difference at its top", [&] { enter(f.RegulationTempDiffAdvEdit, "5"); }, {{769, 5}}},
        {"temperature difference above", [&] { enter(f.RegulationTempDiffAdvEdit, "6"); }, {},
         &f.RegulationTempDiffAdvEdit},
        {"temperature difference at its foot", [&] { enter(f.RegulationTempDiffAdvEdit, "0"); }, {{769, 0}}},
        {"room air at its top", [&] { enter(f.RoomAirAdvEdit, "55"); }, {{770, 5500}}},
        {"room air above", [&] { enter(f.RoomAirAdvEdit, "55.1"); }, {}, &f.RoomAirAdvEdit},
        {"room air at its foot", [&] { enter(f.RoomAirAdvEdit, "10"); }, {{770, 1000}}},
        {"room air below", [&] { enter(f.RoomAirAdvEdit, "9.9"); }, {}, &f.RoomAirAdvEdit},
        {"room sensor 4", [&] { choose(f.RoomSensorNoColumnComboBox, 3); }, {{771, 3}}},
        {"supply air min at its top", [&] { enter(f.SupplyAirMinLimitAdvEdit, "50"); }, {{772, 5000}}},
        {"supply air min above", [&] { enter(f.SupplyAirMinLimitAdvEdit, "50.1"); }, {}, &f.SupplyAirMinLimitAdvEdit},
        {"supply air min at its foot", [&] { enter(f.SupplyAirMinLimitAdvEdit, "0"); }, {{772, 0}}},
        {"supply air min negative", [&] { put(f.SupplyAirMinLimitAdvEdit, "-1"); }, {}, &f.SupplyAirMinLimitAdvEdit},
        {"supply air max at its top", [&] { enter(f.SupplyAirMaxLimitAdvEdit, "55"); }, {{773, 5500}}},
        {"supply air max above", [&] { enter(f.SupplyAirMaxLimitAdvEdit, "55.5"); }, {}, &f.SupplyAirMaxLimitAdvEdit},
        {"maximum difference at its top", [&] { enter(f.MaximumDiffAdvEdit, "30"); }, {{774, 3000}}},
        {"maximum difference above", [&] { enter(f.MaximumDiffAdvEdit, "30.1"); }, {}, &f.MaximumDiffAdvEdit},
        // The period is written as typed, unscaled.
        {"cascade period 1", [&] { enter(f.WCCascPeriodAdvEdit, "1"); }, {{775, 1}}},
        {"cascade period 255", [&] { enter(f.WCCascPeriodAdvEdit, "255"); }, {{775, 255}}},
        {"cascade period 256", [&] { enter(f.WCCascPeriodAdvEdit, "256"); }, {}, &f.WCCascPeriodAdvEdit},
        {"cascade period 0", [&] { enter(f.WCCascPeriodAdvEdit, "0"); }, {}, &f.WCCascPeriodAdvEdit},
        {"cascade SPW 0.5", [&] { enter(f.WCCascSPWAdvEdit, "0.5"); }, {{776, 50}}},
        {"cascade SPW above", [&] { enter(f.WCCascSPWAdvEdit, "1.5"); }, {}, &f.WCCascSPWAdvEdit},
        {"cascade Kp at its top", [&] { enter(f.WCCascKpAdvEdit, "20"); }, {{777, 2000}}},
        {"cascade Ki at its top", [&] { enter(f.WCCascKiAdvEdit, "655"); }, {{778, 65500}}},
        {"cascade Ki above", [&] { enter(f.WCCascKiAdvEdit, "656"); }, {}, &f.WCCascKiAdvEdit},
        {"recirculation enabled off", [&] { clickTo(f.RcEnableddxfCheckBox, true); }, {{779, 0}}},
        {"recirculation stops the exhaust fan", [&] { clickTo(f.RcStopFandxfCheckBox, false); }, {{780, 1}}},
        {"recirculation leaves the rotor", [&] { clickTo(f.RcStopRotordxfCheckBox, true); }, {{781, 0}}},
        {"recycling active", [&] { clickTo(f.RecycleActivedxfCheckBox, false); }, {{782, 1}}},
        {"recycle start 7:30", [&] { enter(f.RecycleStartAdvMaskEdit, "7:30"); }, {{783, 450}}},
        {"recycle stop 23:59", [&] { enter(f.RecycleStopAdvMaskEdit, "23:59"); }, {{784, 1439}}},
        {"recycle start 0:00", [&] { enter(f.RecycleStartAdvMaskEdit, "0:00"); }, {{783, 0}}},
    };
    run(cases);
    // RecycleStart and RecycleStop return the minutes the fields hold: 0 from the last 0:00, and
    // 1439 from 23:59.
    EXPECT_EQ(f.RecycleStart(), 0);
    EXPECT_EQ(f.RecycleStop(), 1439);
    // 775 keeps 255 because the 256 and 0 after it were refused and sent nothing.
    EXPECT_EQ(simulator.getRegister(775), 255);
}

// Recycle times that are no time of day raise a conversion exception instead of the range warning.
// They leave the focus in the mask edit and send nothing.
TEST_F(ZandrelEdits, RecycleTimesOutsideADayAreRefusedWithTheFocusBack)
{
    TestForm& f = connectOn("127.0.0.194", &TestForm::CascadeTabSheet);
    // Each case pairs a mask edit with its text and a fragment that the exception's message must
    // contain.
    const struct {
        platform::MaskEdit& edit;
        const char* text;
        const char* message;
    } cases[] = {
        {f.RecycleStopAdvMaskEdit, "24:00", "Hour < 0 or Hour > 23"},
        {f.RecycleStartAdvMaskEdit, "12:60", "Min < 0 or Min > 59"},
        {f.RecycleStartAdvMaskEdit, "", "is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        f.setActiveControl(nullptr);
        // The empty case puts the mask's emptyText() instead of entering a time; the others are
        // entered as typed.
        if (*c.text)
            enter(c.edit, c.text);
        else
            put(c.edit, c.edit.emptyText());
        ASSERT_EQ(dialogs.messages().size(), 1u);
        // The dialog must be an exception, not the warning a range refusal shows.
        EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
        // Only the fragment is searched for, so the full message may carry more around it.
        EXPECT_NE(dialogs.last().text.find(c.message), std::string::npos) << dialogs.last().text;
        EXPECT_EQ(f.ActiveControl(), &c.edit);
    }
    // settle runs once after all three cases, so a write posted by any of them would still show in
    // the log.
    settle();
    EXPECT_TRUE(simulator.log().writes().empty());
    // The fields keep what the page read, which is what a parameter set collects.
    EXPECT_EQ(f.RecycleStart(), 480);
    EXPECT_EQ(f.RecycleStop(), 1080);
}

// Enter checks and writes like leaving the field, but the focus stays; leaving afterwards checks
// and writes the same value once more.
TEST_F(ZandrelEdits, EnterChecksAndWritesWhileTheFocusStaysInTheField)
{
    TestForm& f = connectOn("127.0.0.195", &TestForm::SettingsTabSheet);
    // Focuses the edit, types the text and presses Enter, the way an operator commits a value
    // without leaving the field.
    auto press = [](platform::Edit& edit, const std::string& text) {
        edit.focus();
        edit.type(text);
        edit.pressKey(platform::keys::Enter);
    };
    // One edit of each kind: a number written as its item encodes it, a whole number,
    // a group edit scaling by itself, a timer.
    const struct {
        // Covers one edit of each kind: SupplySP 21.5 goes out as 2150, the rotor period 90 as
        // typed, stop control value 3's 4.5 as 450 to 552, and T2's 45 to 526.
        platform::Edit& edit;
        const char* text;
        Written written;
    } accepted[] = {
        {f.SupplySPAdvEdit, "21.5", {512, 2150}},
        {f.RotorPeriodAdvEdit, "90", {521, 90}},
        {f.StopControlValue3AdvEdit, "4.5", {552, 450}},
        {f.T2AdvEdit, "45", {526, 45}},
    };
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.text);
        simulator.clearLog();
        press(a.edit, a.text);
        settle();
        // After Enter the focus is still in the edit and the text is exactly as typed.
        EXPECT_EQ(f.ActiveControl(), &a.edit);
        EXPECT_EQ(a.edit.Text(), a.text);
        // Leaving afterwards checks and writes once more.
        a.edit.leave();
        settle();
        // writesTo lists the values sent to one register, so two equal values mean Enter and
        // leaving each wrote once.
        EXPECT_EQ(simulator.log().writesTo(a.written.first),
                  (std::vector<std::uint16_t>{a.written.second, a.written.second}));
        EXPECT_NE(f.ActiveControl(), &a.edit);
    }
    EXPECT_TRUE(dialogs.empty());

    // A refused value: the box, nothing sent, the rejected text kept and the focus in
    // the field; the corrected value then goes out on Enter.
    f.setActiveControl(nullptr);
    simulator.clearLog();
    // 9 is above the rotor stop's top of 6, so Enter shows the range box at once, before settle.
    // The text and the focus stay.
    press(f.RotorTimeAdvEdit, "9");
    EXPECT_TRUE(dialogs.shown("Input range error!"));
    EXPECT_EQ(f.ActiveControl(), &f.RotorTimeAdvEdit);
    EXPECT_EQ(f.RotorTimeAdvEdit.Text(), "9");
    settle();
    // The refused 9 sent nothing, even after settle.
    EXPECT_TRUE(simulator.log().writes().empty());
    dialogs.clear();
    // Backspace removes the refused 9, so the next press leaves 4 alone in the edit.
    f.RotorTimeAdvEdit.pressKey(platform::keys::Backspace);
    press(f.RotorTimeAdvEdit, "4");
    settle();
    // A single write of 4 to 520, with the focus still in the field.
    EXPECT_EQ(simulator.log().writesTo(520), (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(f.ActiveControl(), &f.RotorTimeAdvEdit);

    // A time of day on the Cascade page.
    f.MainPageControl.selectPage(f.CascadeTabSheet);
    settle();
    f.setActiveControl(nullptr);
    simulator.clearLog();
    f.RecycleStopAdvMaskEdit.focus();
    f.RecycleStopAdvMaskEdit.type("6:15");
    f.RecycleStopAdvMaskEdit.pressKey(platform::keys::Enter);
    settle();
    // 6:15 is 6 × 60 + 15 = 375 minutes.
    EXPECT_EQ(simulator.log().writesTo(784), (std::vector<std::uint16_t>{375}));
    EXPECT_EQ(f.ActiveControl(), &f.RecycleStopAdvMaskEdit);
    // The mask pads the hour with a space to two places, so the edit shows " 6:15".
    EXPECT_EQ(f.RecycleStopAdvMaskEdit.Text(), " 6:15");
    EXPECT_TRUE(dialogs.empty());
}

// Text that does not convert gives the exact conversion message as an exception, and nothing is
// written.
TEST_F(ZandrelEdits, TextThatIsNoNumberGivesTheConversionMessageAndWritesNothing)
{
    TestForm& f = connectOn("127.0.0.196", &TestForm::CascadeTabSheet);
    const struct {
        platform::Edit& edit;
        const char* text;
        const char* message;
    } cases[] = {
        {f.RoomAirAdvEdit, "", "'' is not a valid floating point value"},
        {f.WCCascPeriodAdvEdit, "", "'' is not a valid integer value"},
        // Within the check's range, but the item keeps whole numbers only.
        {f.RegulationTempDiffAdvEdit, "2.5", "'2.5' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        f.setActiveControl(nullptr);
        // Each text is put with the focus nowhere, and each must give exactly one dialog.
        put(c.edit, c.text);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
        // The message must match exactly, quotes and value included.
        EXPECT_EQ(dialogs.last().text, c.message);
    }
    // A single settle after all three cases catches a write that any of them posted.
    settle();
    EXPECT_TRUE(simulator.log().writes().empty());
}

// Needs no board: ConvertNumber applies the rule to the text and returns the 16-bit word, or
// nothing when the text is refused.
TEST(ZandrelEditRules, AnUnboundedFieldRefusesWhatItsRegisterCannotHold)
{
    // The air volume U100 fields: any number whose hundredths fit a signed 16-bit word.
    const boardconsole::NumberRule rule = zandrel::FitsSignedWord(100);
    // 327.67 gives 32767, the top; 327.68 gives 32768, one over. -327.68 gives -32768, stored as
    // 0x8000. -0.05 gives -5, stored as 0xFFFB. 10 gives 1000, and 9999 gives 999900, far out of
    // range.
    const struct {
        const char* text;
        std::optional<std::uint16_t> word;
    } cases[] = {
        {"327.67", 32767}, {"327.68", std::nullopt}, {"-327.68", 0x8000}, {"-327.69", std::nullopt},
        {"9999", std::nullopt}, {"-0.05", 0xFFFB}, {"10", 1000},
    };
    // The text is printed with a failing case, so it names which input broke.
    for (const auto& c : cases)
        EXPECT_EQ(boardconsole::ConvertNumber(c.text, rule), c.word) << c.text;
}
