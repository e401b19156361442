// The setting tabs of the Quorvel window against the J7 board simulator over Modbus
// TCP (127.0.0.62-69:502): what each tab reads when it comes to the front, what the
// replies show, and what every setting control writes when the operator uses it.

#include "QuorvelSimSupport.h"

#include <functional>
#include <utility>
#include <vector>

using namespace quorveltest;

namespace {

using Block = std::pair<std::uint16_t, std::uint16_t>;       // first register, count
using Written = std::pair<std::uint16_t, std::uint16_t>;     // register, value

// Fixture for the tab tests. It adds to QuorvelSim a way to bring a tab to the front, and two
// views of the simulator's request log: one for reads and one for writes. Both views expect every
// request to go to unit 1.
class QuorvelTabs : public QuorvelSim {
protected:
    // The operator brings the tab to the front; the replies are in when this returns.
    void visit(platform::TabSheet& tab)
    {
        // Putting InputsOutputsTabSheet in front first means the wanted tab is not already the
        // active page when selectPage runs, as Timers is right after connecting. Every visit
        // therefore goes through a real change of page.
        form->MainPageControl.setActivePage(&form->InputsOutputsTabSheet);
        form->MainPageControl.selectPage(tab);
        // settle lets the window's requests and the simulator's replies finish, so the caller can
        // check the log and the controls straight away.
        settle();
    }

    // Turns the log into (first register, count) blocks, in the order they were sent. Any entry
    // that is not a function 3 read on unit 1 fails the test, so a stray write after clearLog
    // shows up here as well.
    std::vector<Block> readsLogged() const
    {
        std::vector<Block> blocks;
        const sim::RequestLog log = simulator.log();
        for (const sim::LoggedRequest& r : log.entries()) {
            EXPECT_EQ(r.function, 3) << r.describe();
            EXPECT_EQ(r.unit, 1) << r.describe();
            blocks.emplace_back(r.address, r.count);
        }
        return blocks;
    }

    // Flattens the logged writes into (register, value) pairs, one per register. A write of {5, 6}
    // at register 40 gives (40, 5) and (41, 6). Each write must be function 6 to unit 1 and must
    // not have drawn an exception reply.
    std::vector<Written> writesLogged() const
    {
        std::vector<Written> writes;
        // Only the writes are taken, so the reads an action sets off stay out of the comparison.
        const std::vector<sim::LoggedRequest> logged = simulator.log().writes();
        for (const sim::LoggedRequest& r : logged) {
            EXPECT_EQ(r.function, 6) << r.describe();
            EXPECT_EQ(r.unit, 1) << r.describe();
            EXPECT_EQ(r.exception, 0) << r.describe();
            for (std::size_t i = 0; i < r.values.size(); ++i)
                writes.emplace_back(static_cast<std::uint16_t>(r.address + i), r.values[i]);
        }
        return writes;
    }
};

// Operator actions.
void enter(platform::Edit& edit, const std::string& text)
{
    // The leave is the moment the window checks the typed text and either writes it or refuses it.
    // That is why refused cases find the focus back in the field.
    edit.focus();
    edit.type(text);
    edit.leave();
}
// The position is set first, so the step starts from a known value. SensorNoUpDown at 4 stepped up
// stays at its top and goes out as register value 3.
void stepFrom(platform::UpDown& upDown, int position, bool up)
{
    upDown.setPosition(position);
    if (up)
        upDown.stepUp();
    else
        upDown.stepDown();
}
// The box is set to before without a click, so the click that follows turns it to the opposite
// state. clickTo(box, false) ends with the box checked, as in "cascade on", which writes 1 to
// register 55.
void clickTo(platform::CheckBox& box, bool before)
{
    box.setChecked(before);
    box.click();
}
// The list is first set to an item other than the wanted one (1 when item is 0, else 0), so
// selectItem always changes the choice. Item 3 of the delta U list then goes out as 100, and item
// 0 as 10.
void choose(platform::ComboBox& list, int item)
{
    list.setItemIndex(item == 0 ? 1 : 0);
    list.selectItem(item);
}

} // namespace

TEST_F(QuorvelTabs, EachTabReadsItsBlocksInOrderAndWritesNothing)
{
    startTcp("127.0.0.62");
    TestForm& f = start();
    showAndWaitForSplash();

    // Offline, bringing a tab to the front sends nothing and leaves its texts.
    f.MainPageControl.selectPage(f.SettingsTabSheet);
    // Offline, selecting tabs sends no request at all, and the edits keep their initial "0".
    f.MainPageControl.selectPage(f.TimersTabSheet);
    loop.runPending();
    EXPECT_EQ(simulator.requestCount(), 0u);
    EXPECT_EQ(f.SupplyAirAdvEdit.Text(), "0");
    EXPECT_EQ(f.SerialNoAdvEdit.Text(), "0");

    f.ConnectVrButton.click();
    // The assertion ends the test if pump returns false, since the later checks need the link up.
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    settle();
    // The Timers tab was in front when the link came up: it is read at once.
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{193, 3}, {199, 3}, {249, 1}, {208, 1}}));

    // Each entry pairs a tab with the exact reads it must send, in order; an empty list means the
    // tab reads nothing. With the default board type and firmware, the correction block at 260 and
    // the status block at 250 are absent.
    const struct {
        platform::TabSheet& tab;
        std::vector<Block> reads;
    } plans[] = {
        {f.SettingsTabSheet, {{29, 6}, {169, 12}, {37, 5}, {55, 1}, {42, 2}, {28, 1}, {45, 4}}},
        {f.HeatingTabSheet, {{56, 7}, {63, 14}}},
        {f.CoolingTabSheet, {{77, 10}, {87, 2}}},
        {f.CascadeTabSheet, {{49, 6}, {80, 4}, {206, 1}}},
        {f.InOutTabSheet,
         {{181, 6}, {187, 6}, {202, 1}, {207, 1}, {203, 1}, {162, 7}, {155, 7}, {205, 1}, {204, 1}, {152, 3},
          {36, 1}, {264, 1}}},
        // Board type 0: no temperature correction.
        {f.TimersTabSheet, {{193, 3}, {199, 3}, {249, 1}, {208, 1}}},
        // Firmware 3.12: no calibration status.
        {f.CalibrationTabSheet, {{247, 1}}},
        {f.StopTabSheet, {}},
        {f.ParametersTabSheet, {}},
    };
    for (const auto& plan : plans) {
        // Clearing the log before each visit makes each comparison cover one tab only. The tab
        // caption in the message names the failing entry.
        simulator.clearLog();
        visit(plan.tab);
        EXPECT_EQ(readsLogged(), plan.reads) << plan.tab.Caption();
    }
    // Bringing tabs to the front reads only: nothing is written and no box appears.
    EXPECT_TRUE(simulator.log().writes().empty());
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelTabs, TemperatureCorrectionAndCalibrationStatusAreReadWhereTheBoardHasThem)
{
    // Version 1000 and board type 1, with BoardTypeIndex=1 in the ini, are what add the block at
    // 260 to the Timers reads and the block at 250 to the Calibration reads, compared with the
    // first test.
    boardOptions = {.address = 1, .version = 1000, .serial = 10452, .boardType = 1};
    extraIni = "[BoardType]\nBoardTypeIndex=1\n";
    startTcp("127.0.0.63");
    // Register 260 holds a signed value: -3 is stored as 65533 and shown as "-3", with the up-down
    // at position -3.
    simulator.setSigned(260, -3);
    // Correction times are minutes of the day. 450 is 7*60+30 and is shown as " 7:30", with the
    // hour padded by a space. 1335 is 22*60+15 and is shown as "22:15".
    simulator.setRegister(262, 450);
    simulator.setRegister(263, 1335);
    // Status registers 250 to 259. 0x0100 has a zero low byte, so it lights its LED just as 0
    // does, while 1, 0xFF and 2 leave theirs dark.
    simulator.setRegisters(250, {0, 0x0100, 1, 0, 0, 0xFF, 0, 0, 2, 0});
    TestForm& f = startConnected();
    // The assertion stops the test before the visits, whose read plans depend on the version being
    // known.
    tick();   // the first tick reads the firmware version
    ASSERT_EQ(f.FirmwareVersion(), 1000);

    simulator.clearLog();
    visit(f.TimersTabSheet);
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{193, 3}, {199, 3}, {249, 1}, {208, 1}, {260, 4}}));
    EXPECT_EQ(f.TCorValueAdvEdit.Text(), "-3");
    EXPECT_EQ(f.TCorValueUpDown.Position(), -3);
    EXPECT_EQ(f.TCorStartAdvMaskEdit.Text(), " 7:30");
    EXPECT_EQ(f.TCorStopAdvMaskEdit.Text(), "22:15");
    EXPECT_EQ(f.CorrectionStart(), 450);
    EXPECT_EQ(f.CorrectionStop(), 1335);

    simulator.clearLog();
    visit(f.CalibrationTabSheet);
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{247, 1}, {250, 10}}));
    // Lit when the low byte is 0.
    const bool lit[10] = {true, true, false, true, true, false, true, true, false, true};
    // The LEDs in register order: 250 for AIN1 through 259 for AOUT4.
    const std::array<platform::Led*, 10> leds = {&f.Ain1VrUserLed,  &f.Ain2VrUserLed,  &f.Ain3VrUserLed,
                                                 &f.Ain4VrUserLed,  &f.Ain5VrUserLed,  &f.Ain6VrUserLed,
                                                 &f.Aout1VrUserLed, &f.Aout2VrUserLed, &f.Aout3VrUserLed,
                                                 &f.Aout4VrUserLed};
    for (std::size_t i = 0; i < leds.size(); ++i)
        EXPECT_EQ(leds[i]->Active(), lit[i]) << "status " << 250 + i;

    // F1: the same tab without the correction registers.
    int key = platform::keys::F1;
    f.FormKeyDown(key, 0);
    // Letting whatever the key sets off finish before clearing the log keeps its requests out of
    // the next comparison.
    settle();
    simulator.clearLog();
    visit(f.TimersTabSheet);
    EXPECT_EQ(readsLogged(), (std::vector<Block>{{193, 3}, {199, 3}, {249, 1}, {208, 1}}));
    EXPECT_TRUE(simulator.log().writes().empty());
}

TEST_F(QuorvelTabs, DecodersShowTheRegistersEdgeValues)
{
    startTcp("127.0.0.64");
    // Raw values the board will answer with. Negative ones go through the cast below as 16-bit
    // two's complement: -1 becomes 65535, -100 becomes 65436 and -61 becomes 65475.
    const struct {
        std::uint16_t reg;
        int value;
    } registers[] = {
        {28, 0x4000 | 0x2000 | 0x0100 | 0x0005}, {29, 2155}, {30, 3}, {34, -1}, {39, 30}, {45, 455}, {46, -100},
        {47, 0x83}, {48, 0x7F}, {55, 5}, {169, 30}, {171, -61}, {172, 200},
        {58, 6000}, {60, 7}, {67, 5}, {69, 0}, {85, 0}, {86, 3}, {87, 3},
        {80, 30}, {81, 0}, {206, 0}, {54, 0},
        {152, 60000}, {166, 1000}, {187, 0x0100}, {188, 1}, {203, 0x04}, {36, 0x02}, {264, 0xFFFF},
        {249, 65535},
    };
    for (const auto& r : registers)
        simulator.setRegister(r.reg, static_cast<std::uint16_t>(r.value));
    TestForm& f = startConnected();

    // What a register value that a control does not know leaves as it was.
    f.DeltaUColumnComboBox.setItemIndex(2);
    // These controls get states that the coming reads must leave alone: register 69 holds 0
    // stages, 87 holds 3, which is no mode, and WCCascPeriod holds "77" until the Cascade tab
    // reads 80.
    f.Stage2dxfCheckBox.setChecked(true);
    f.Stage3dxfCheckBox.setChecked(true);
    f.ECIdxfCheckBox.setChecked(true);
    f.WCCascPeriodAdvEdit.setText("77");

    visit(f.SettingsTabSheet);
    // 2155 in hundredths is "21.55". Sensor numbers are shown one above the register: 3 shows "4",
    // and 65535 wraps to "0".
    EXPECT_EQ(f.SupplyAirAdvEdit.Text(), "21.55");
    EXPECT_EQ(f.SensorNoAdvEdit.Text(), "4");
    EXPECT_EQ(f.AntiFreezingSNAdvEdit.Text(), "0");
    EXPECT_EQ(f.DeltaUColumnComboBox.ItemIndex(), 2);   // 30 is none of its values
    // 455 and -100 in hundredths read as "4.55" and "-1", and the chart's first point takes the
    // same 4.55.
    EXPECT_EQ(f.StopAin5AdvEdit.Text(), "4.55");
    EXPECT_EQ(f.StopAin6AdvEdit.Text(), "-1");
    EXPECT_FLOAT_EQ(f.ChartRib()[0], 4.55f);
    // 47 = 0x83 shows REL2 with the invert box checked. 48 = 0x7F leaves invert clear, and its
    // item, 127, is no entry. The 0x80 bit drives the invert box; the rest picks the item.
    EXPECT_EQ(f.AIN5ColumnComboBox.Text(), "REL2");
    EXPECT_TRUE(f.AInv5dxfCheckBox.Checked());
    EXPECT_EQ(f.AIN6ColumnComboBox.ItemIndex(), -1);    // 127 lies beyond the list
    EXPECT_FALSE(f.AInv6dxfCheckBox.Checked());
    EXPECT_TRUE(f.CascadedxfCheckBox.Checked());
    // T1 is shown in seconds as stored, and T3 in whole minutes.
    EXPECT_EQ(f.T1AdvEdit.Text(), "30");
    EXPECT_EQ(f.T3AdvEdit.Text(), "-1");                // -61 s in minutes, toward zero
    EXPECT_EQ(f.T4AdvEdit.Text(), "200");
    // Register 28 = 0x6105. Bits 0 and 2 check DIN1 and DIN3, bit 8 checks AIN1 and bit 13 checks
    // AIN6. Bit 14 matches none of these fourteen boxes.
    const bool stops[14] = {true, false, true, false, false, false, false, false,    // DIN1 .. DIN8
                            true, false, false, false, false, true};                 // AIN1 .. AIN6
    const platform::CheckBox* boxes[14] = {&f.Din1dxfCheckBox, &f.Din2dxfCheckBox, &f.Din3dxfCheckBox,
                                           &f.Din4dxfCheckBox, &f.Din5dxfCheckBox, &f.Din6dxfCheckBox,
                                           &f.Din7dxfCheckBox, &f.Din8dxfCheckBox, &f.Ain1dxfCheckBox,
                                           &f.Ain2dxfCheckBox, &f.Ain3dxfCheckBox, &f.Ain4dxfCheckBox,
                                           &f.Ain5dxfCheckBox, &f.Ain6dxfCheckBox};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(boxes[i]->Checked(), stops[i]) << boxes[i]->Caption();

    visit(f.HeatingTabSheet);
    // 6000 in hundredths shows as "60".
    EXPECT_EQ(f.WHPIKiAdvEdit.Text(), "60");
    EXPECT_TRUE(f.WHPIdxfCheckBox.Checked());
    EXPECT_TRUE(f.EHStagesdxfCheckBox.Checked());        // 5: neither "Off" nor "PI"
    EXPECT_TRUE(f.Stage1dxfCheckBox.Checked());
    EXPECT_TRUE(f.Stage2dxfCheckBox.Checked());          // 0 stages leaves II and III
    EXPECT_TRUE(f.Stage3dxfCheckBox.Checked());

    visit(f.CoolingTabSheet);
    // 85 = 0 checks the "None" box, and 86 = 3 shows output "4", one above the register.
    EXPECT_TRUE(f.WCNonedxfCheckBox.Checked());
    EXPECT_EQ(f.WCOutputAdvEdit.Text(), "4");
    EXPECT_TRUE(f.ECIdxfCheckBox.Checked());             // 3 is no mode
    EXPECT_EQ(f.WCCascPeriodAdvEdit.Text(), "77");       // 80 .. 83 are the Cascade tab's

    visit(f.CascadeTabSheet);
    // Only this tab reads 80, so "77" gives way to 30 here. 54 = 0 shows room sensor "1", and 206
    // = 0 checks Summer and clears Winter.
    EXPECT_EQ(f.WCCascPeriodAdvEdit.Text(), "30");
    EXPECT_EQ(f.WCCascSPWAdvEdit.Text(), "0");
    EXPECT_EQ(f.RoomSensorNoAdvEdit.Text(), "1");
    EXPECT_TRUE(f.SummerdxfCheckBox.Checked());
    EXPECT_FALSE(f.WinterdxfCheckBox.Checked());

    visit(f.InOutTabSheet);
    EXPECT_EQ(f.SimT1AdvEdit.Text(), "6000");
    EXPECT_EQ(f.OAnalog5AdvEdit.Text(), "100");
    EXPECT_TRUE(f.IAnalogA1dxfCheckBox.Checked());       // only the low byte counts
    EXPECT_TRUE(f.IAnalogM2dxfCheckBox.Checked());
    EXPECT_TRUE(f.IDigitalM3dxfCheckBox.Checked());
    EXPECT_TRUE(f.IDigitalA2dxfCheckBox.Checked());
    EXPECT_TRUE(f.Sim2PwmdxfCheckBox.Checked());
    EXPECT_TRUE(f.Sim1OnOffdxfCheckBox.Checked());
    EXPECT_EQ(f.AlarmOutputColumnComboBox.Text(), "0");  // none

    visit(f.TimersTabSheet);
    // 65535 is shown in full, as an unsigned value.
    EXPECT_EQ(f.SerialNoAdvEdit.Text(), "65535");
    EXPECT_EQ(f.BoardAddrAdvEdit.Text(), "1");

    // A second read with other values.
    simulator.setRegister(39, 200);
    // 119 seconds is 1 minute toward zero, the mirror of -61 showing "-1".
    simulator.setRegister(171, 119);
    // 6 shows as alarm output "7", one above the register, just as 65535 showed "0".
    simulator.setRegister(264, 6);
    // 2 stages checks II and clears III, where 0 left both boxes as they were.
    simulator.setRegister(69, 2);
    visit(f.SettingsTabSheet);
    // 200 reads "2,0V", on the same scale as the 10 and 100 that the write cases send for 0,1 V
    // and 1,0V.
    EXPECT_EQ(f.DeltaUColumnComboBox.Text(), "2,0V");
    EXPECT_EQ(f.T3AdvEdit.Text(), "1");
    visit(f.InOutTabSheet);
    EXPECT_EQ(f.AlarmOutputColumnComboBox.Text(), "7");
    visit(f.HeatingTabSheet);
    EXPECT_TRUE(f.Stage2dxfCheckBox.Checked());
    EXPECT_FALSE(f.Stage3dxfCheckBox.Checked());

    EXPECT_TRUE(simulator.log().writes().empty());
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelTabs, EverySettingControlWritesItsRegister)
{
    // Board type 1, as in the test that found registers 260 to 263, for the correction cases near
    // the end of the table.
    boardOptions.boardType = 1;
    extraIni = "[BoardType]\nBoardTypeIndex=1\n";
    startTcp("127.0.0.65");
    TestForm& f = startConnected();

    // The cases run in table order on one window and one board, so each starts from what the
    // earlier ones left. "water heater off again" follows "on", the INV6 case keeps bit 14 in
    // register 28 because AIN5 was left on STOP, and "stop" undoes "start". A refused case expects
    // no write and names the field the focus returns to.
    const struct {
        const char* what;
        // Edits scale to hundredths ("0.5" gives 50) and minutes to seconds ("60" gives 3600). The
        // correction foot of -9 goes out as 65527. T6 at 1094 minutes is 65640 seconds, which is
        // 104 after 16-bit wrapping, yet the case expects a refusal.
        std::function<void()> act;
        std::vector<Written> writes;               // nothing, when refused
        platform::Control* refusedIn = nullptr;    // the field the focus goes back to
    } cases[] = {
        // "Settings"
        {"supply air at its top", [&] { enter(f.SupplyAirAdvEdit, "30"); }, {{29, 3000}}},
        {"supply air above", [&] { enter(f.SupplyAirAdvEdit, "30.1"); }, {}, &f.SupplyAirAdvEdit},
        {"delta T at its foot", [&] { enter(f.DeltaTAdvEdit, "0.5"); }, {{31, 50}}},
        {"delta T below", [&] { enter(f.DeltaTAdvEdit, "0.4"); }, {}, &f.DeltaTAdvEdit},
        {"anti-freezing", [&] { enter(f.AntiFreezingAdvEdit, "3"); }, {{33, 300}}},
        {"anti-freezing above", [&] { enter(f.AntiFreezingAdvEdit, "10.5"); }, {}, &f.AntiFreezingAdvEdit},
        {"dead zone", [&] { enter(f.TZoneAdvEdit, "5"); }, {{37, 500}}},
        {"dead zone above", [&] { enter(f.TZoneAdvEdit, "5.01"); }, {}, &f.TZoneAdvEdit},
        {"high limit", [&] { enter(f.THiLimAdvEdit, "1"); }, {{40, 100}}},
        {"high limit above", [&] { enter(f.THiLimAdvEdit, "25.5"); }, {}, &f.THiLimAdvEdit},
        {"low limit", [&] { enter(f.TLoLimAdvEdit, "15"); }, {{41, 1500}}},
        {"low limit below", [&] { enter(f.TLoLimAdvEdit, "0.9"); }, {}, &f.TLoLimAdvEdit},
        {"AIN5 stop level", [&] { enter(f.StopAin5AdvEdit, "10"); }, {{45, 1000}}},
        {"AIN6 stop level", [&] { enter(f.StopAin6AdvEdit, "0.7"); }, {{46, 70}}},
        {"AIN6 stop level above", [&] { enter(f.StopAin6AdvEdit, "10.1"); }, {}, &f.StopAin6AdvEdit},
        {"T1 in seconds", [&] { enter(f.T1AdvEdit, "180"); }, {{169, 180}}},
        {"T1 above", [&] { enter(f.T1AdvEdit, "181"); }, {}, &f.T1AdvEdit},
        {"T3 in minutes", [&] { enter(f.T3AdvEdit, "60"); }, {{171, 3600}}},
        {"T4 below", [&] { enter(f.T4AdvEdit, "4"); }, {}, &f.T4AdvEdit},
        {"T6 in minutes", [&] { enter(f.T6AdvEdit, "30"); }, {{174, 1800}}},
        {"T6 above", [&] { enter(f.T6AdvEdit, "31"); }, {}, &f.T6AdvEdit},
        {"T6 wrapping into range", [&] { enter(f.T6AdvEdit, "1094"); }, {}, &f.T6AdvEdit},
        {"T9 below", [&] { enter(f.T9AdvEdit, "1"); }, {}, &f.T9AdvEdit},
        {"T12 at its top", [&] { enter(f.T12AdvEdit, "60"); }, {{180, 3600}}},
        {"sensor at its first", [&] { stepFrom(f.SensorNoUpDown, 2, false); }, {{30, 0}}},
        {"sensor past its end", [&] { stepFrom(f.SensorNoUpDown, 4, true); }, {{30, 3}}},
        {"outside air sensor", [&] { stepFrom(f.ReturnUpDown, 1, true); }, {{32, 1}}},
        {"anti-freezing sensor none", [&] { stepFrom(f.AntiFreezingUpDown, 1, false); }, {{34, 65535}}},
        {"output past its end", [&] { stepFrom(f.OutNoUpDown, 7, true); }, {{38, 6}}},
        {"fan speed", [&] { stepFrom(f.SpeedUpDown, 1, true); }, {{42, 2}}},
        {"fan output past its end", [&] { stepFrom(f.FanOutNoUpDown, 4, true); }, {{43, 3}}},
        {"delta U 1,0V", [&] { choose(f.DeltaUColumnComboBox, 3); }, {{39, 100}}},
        {"delta U 0,1 V", [&] { choose(f.DeltaUColumnComboBox, 0); }, {{39, 10}}},
        {"cascade on", [&] { clickTo(f.CascadedxfCheckBox, false); }, {{55, 1}}},
        {"cascade off", [&] { clickTo(f.CascadedxfCheckBox, true); }, {{55, 0}}},
        {"stop mask",
         [&] {
             // Both AIN columns go to item 0, and every box but DIN1 and DIN3 is cleared without a
             // click. The click on AIN2 then writes the whole mask: bits 0, 2 and 9, that is
             // 1+4+512 = 517.
             f.AIN5ColumnComboBox.setItemIndex(0);
             f.AIN6ColumnComboBox.setItemIndex(0);
             for (platform::CheckBox* b : {&f.Din2dxfCheckBox, &f.Din4dxfCheckBox, &f.Din5dxfCheckBox,
                                           &f.Din6dxfCheckBox, &f.Din7dxfCheckBox, &f.Din8dxfCheckBox,
                                           &f.Ain1dxfCheckBox, &f.Ain3dxfCheckBox, &f.Ain4dxfCheckBox,
                                           &f.Ain5dxfCheckBox, &f.Ain6dxfCheckBox})
                 b->setChecked(false);
             f.Din1dxfCheckBox.setChecked(true);
             f.Din3dxfCheckBox.setChecked(true);
             clickTo(f.Ain2dxfCheckBox, false);
         },
         {{28, 517}}},
        {"AIN5 on STOP, inverted",
         [&] {
             // Invert is set silently, so choosing STOP (item 1) writes 0x80+1 = 129 to register
             // 47 and rewrites the mask with bit 14 added.
             f.AInv5dxfCheckBox.setChecked(true);
             choose(f.AIN5ColumnComboBox, 1);
         },
         {{47, 129}, {28, 0x4000 | 517}}},
        {"INV6 with AIN6 on REL1",
         [&] {
             // AIN6 on item 2 with invert clicked on gives 0x80+2 = 130. The mask still carries
             // bit 14 from AIN5 in the case before.
             f.AIN6ColumnComboBox.setItemIndex(2);
             clickTo(f.AInv6dxfCheckBox, false);
         },
         {{48, 130}, {28, 0x4000 | 517}}},
        {"INV6 with no function chosen",
         [&] {
             // With no item chosen, clicking invert off writes nothing at all.
             f.AIN6ColumnComboBox.setItemIndex(-1);
             clickTo(f.AInv6dxfCheckBox, true);
         },
         {}},
        // "Heating"
        {"water heater on", [&] { clickTo(f.WHPIdxfCheckBox, false); }, {{60, 1}}},
        {"water heater off again", [&] { clickTo(f.WHNonedxfCheckBox, true); }, {{60, 0}}},
        {"water heater period", [&] { enter(f.WHPeriodAdvEdit, "999"); }, {{59, 999}}},
        {"water heater period zero", [&] { enter(f.WHPeriodAdvEdit, "0"); }, {}, &f.WHPeriodAdvEdit},
        {"water heater output", [&] { stepFrom(f.WHOutputUpDown, 4, true); }, {{61, 3}}},
        {"valve off voltage", [&] { enter(f.UOffAdvEdit, "10"); }, {{62, 1000}}},
        {"valve off voltage above", [&] { enter(f.UOffAdvEdit, "10.5"); }, {}, &f.UOffAdvEdit},
        {"water heater SPW", [&] { enter(f.WHPISPWAdvEdit, "0.7"); }, {{56, 70}}},
        {"water heater SPW above", [&] { enter(f.WHPISPWAdvEdit, "1.01"); }, {}, &f.WHPISPWAdvEdit},
        {"water heater Kp", [&] { enter(f.WHPIKpAdvEdit, "20"); }, {{57, 2000}}},
        {"water heater Ki", [&] { enter(f.WHPIKiAdvEdit, "250"); }, {{58, 25000}}},
        {"water heater Ki above", [&] { enter(f.WHPIKiAdvEdit, "251"); }, {}, &f.WHPIKiAdvEdit},
        {"electric heater stages", [&] { clickTo(f.EHStagesdxfCheckBox, false); }, {{67, 2}}},
        {"electric heater PI", [&] { clickTo(f.EHPIdxfCheckBox, false); }, {{67, 1}}},
        {"three-stage PWM", [&] { clickTo(f.EH3XPWMdxfCheckBox, false); }, {{73, 1}}},
        {"electric heater period", [&] { enter(f.EHPeriodAdvEdit, "1"); }, {{66, 1}}},
        {"electric heater period zero", [&] { enter(f.EHPeriodAdvEdit, "0"); }, {}, &f.EHPeriodAdvEdit},
        {"electric heater SPW", [&] { enter(f.EHPISPWAdvEdit, "1"); }, {{63, 100}}},
        {"electric heater Kp", [&] { enter(f.EHPIKpAdvEdit, "0"); }, {{64, 0}}},
        {"electric heater Ki", [&] { enter(f.EHPIKiAdvEdit, "250"); }, {{65, 25000}}},
        {"electric heater output at its first", [&] { stepFrom(f.EHOutputUpDown, 1, false); }, {{68, 0}}},
        {"stage II off takes III",
         [&] {
             // Stage III is set on silently, so clicking II off must also take III away, leaving 1
             // stage. The next case turns III on and gets 3, with II back.
             f.Stage3dxfCheckBox.setChecked(true);
             clickTo(f.Stage2dxfCheckBox, true);
         },
         {{69, 1}}},
        {"stage III on brings II", [&] { clickTo(f.Stage3dxfCheckBox, false); }, {{69, 3}}},
        {"stage I stays on", [&] { clickTo(f.Stage1dxfCheckBox, true); }, {}},
        {"stage III output", [&] { stepFrom(f.Stage3UpDown, 6, true); }, {{72, 6}}},
        {"stage I output below", [&] { stepFrom(f.Stage1UpDown, 5, false); }, {{70, 4}}},
        {"stage power", [&] { enter(f.Power1AdvEdit, "100"); }, {{74, 100}}},
        {"stage power above", [&] { enter(f.Power2AdvEdit, "101"); }, {}, &f.Power2AdvEdit},
        {"stage power zero", [&] { enter(f.Power3AdvEdit, "0"); }, {{76, 0}}},
        // "Cooling"
        {"water cooler on", [&] { clickTo(f.WCPIdxfCheckBox, false); }, {{85, 1}}},
        {"water cooler period", [&] { enter(f.WCPeriodAdvEdit, "999"); }, {{84, 999}}},
        {"water cooler SPW", [&] { enter(f.WCPISPWAdvEdit, "0.5"); }, {{77, 50}}},
        {"water cooler Kp", [&] { enter(f.WCPIKpAdvEdit, "20"); }, {{78, 2000}}},
        {"water cooler Ki", [&] { enter(f.WCPIKiAdvEdit, "0"); }, {{79, 0}}},
        {"water cooler Ki above", [&] { enter(f.WCPIKiAdvEdit, "300"); }, {}, &f.WCPIKiAdvEdit},
        {"water cooler output", [&] { stepFrom(f.WCOutputUpDown, 1, true); }, {{86, 1}}},
        {"electric cooler II", [&] { clickTo(f.ECIIdxfCheckBox, false); }, {{87, 2}}},
        {"electric cooler II again", [&] { clickTo(f.ECIIdxfCheckBox, true); }, {{87, 2}}},
        {"electric cooler output", [&] { stepFrom(f.ECOutputUpDown, 4, true); }, {{88, 3}}},
        // "Cascade"
        {"room air", [&] { enter(f.RoomAirAdvEdit, "30"); }, {{52, 3000}}},
        {"room air above", [&] { enter(f.RoomAirAdvEdit, "30.5"); }, {}, &f.RoomAirAdvEdit},
        {"supply air max", [&] { enter(f.SupplyAirMaxLimitAdvEdit, "50"); }, {{50, 5000}}},
        {"supply air min above", [&] { enter(f.SupplyAirMinLimitAdvEdit, "50.1"); }, {}, &f.SupplyAirMinLimitAdvEdit},
        {"supply air min", [&] { enter(f.SupplyAirMinLimitAdvEdit, "12.5"); }, {{49, 1250}}},
        {"maximum difference", [&] { enter(f.MaximumDiffAdvEdit, "30"); }, {{51, 3000}}},
        {"supply air to room", [&] { enter(f.DiffSuplyAirRoomAdvEdit, "20"); }, {{53, 2000}}},
        {"supply air to room above", [&] { enter(f.DiffSuplyAirRoomAdvEdit, "21"); }, {}, &f.DiffSuplyAirRoomAdvEdit},
        {"room sensor", [&] { stepFrom(f.RoomSensorNoUpDown, 2, false); }, {{54, 0}}},
        {"water cascade period", [&] { enter(f.WCCascPeriodAdvEdit, "120"); }, {{80, 120}}},
        {"water cascade period zero", [&] { enter(f.WCCascPeriodAdvEdit, "0"); }, {}, &f.WCCascPeriodAdvEdit},
        {"water cascade SPW", [&] { enter(f.WCCascSPWAdvEdit, "0.5"); }, {{81, 50}}},
        {"water cascade Kp", [&] { enter(f.WCCascKpAdvEdit, "20"); }, {{82, 2000}}},
        {"water cascade Ki", [&] { enter(f.WCCascKiAdvEdit, "250"); }, {{83, 25000}}},
        {"winter", [&] { clickTo(f.WinterdxfCheckBox, false); }, {{206, 1}}},
        {"summer", [&] { clickTo(f.SummerdxfCheckBox, false); }, {{206, 0}}},
        // "Timers"
        {"fan speed MIN", [&] { enter(f.MinSpeedAdvEdit, "9"); }, {{193, 900}}},
        {"fan speed MIN zero", [&] { enter(f.MinSpeedAdvEdit, "0"); }, {}, &f.MinSpeedAdvEdit},
        {"fan speed MID", [&] { enter(f.MidSpeedAdvEdit, "1"); }, {{194, 100}}},
        {"fan speed MAX", [&] { enter(f.MaxSpeedAdvEdit, "10"); }, {{195, 1000}}},
        {"active control none", [&] { stepFrom(f.UpDown4, 1, false); }, {{199, 65535}}},
        {"anti-freezing heater", [&] { stepFrom(f.UpDown5, 3, true); }, {{200, 3}}},
        {"water pump past its end", [&] { stepFrom(f.UpDown6, 7, true); }, {{201, 6}}},
        {"correction past its top", [&] { stepFrom(f.TCorValueUpDown, 9, true); }, {{260, 9}}},
        {"correction at its foot", [&] { stepFrom(f.TCorValueUpDown, -9, false); }, {{260, 65536 - 9}}},
        {"correction start", [&] { enter(f.TCorStartAdvMaskEdit, "7:30"); }, {{262, 450}}},
        {"correction stop", [&] { enter(f.TCorStopAdvMaskEdit, "23:59"); }, {{263, 1439}}},
        // The main window
        {"automatic", [&] { clickTo(f.ModeAutdxfCheckBox, false); }, {{20, 1}}},
        {"manual", [&] { clickTo(f.ModeMandxfCheckBox, false); }, {{20, 0}}},
        {"start", [&] { f.StartStopVrButton.click(); }, {{26, 1}}},
        {"stop", [&] { f.StartStopVrButton.click(); }, {{26, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts clean: focus nowhere, log and dialogs cleared. settle waits for the
        // replies before the writes are compared.
        f.setActiveControl(nullptr);   // each case starts with the focus nowhere
        simulator.clearLog();
        dialogs.clear();
        c.act();
        settle();
        EXPECT_EQ(writesLogged(), c.writes);
        // A refused case must show exactly one "Input range error!" warning and leave the focus in
        // the named field. Any other case must show no box.
        if (c.refusedIn) {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.last().text, "Input range error!");
            EXPECT_EQ(dialogs.last().caption, "Warning");
            EXPECT_EQ(f.ActiveControl(), c.refusedIn);
        } else {
            EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
        }
    }
    // What was written is what the board keeps.
    EXPECT_EQ(simulator.getRegister(29), 3000);
    // 1800 comes from "T6 in minutes", since both later T6 entries were refused.
    EXPECT_EQ(simulator.getRegister(174), 1800);
    // 130 stays, because the last INV6 case, with no item chosen, wrote nothing.
    EXPECT_EQ(simulator.getRegister(48), 130);
    EXPECT_EQ(simulator.getRegister(262), 450);
    // The window's own copies of the times follow what it wrote.
    EXPECT_EQ(f.CorrectionStart(), 450);
    EXPECT_EQ(f.CorrectionStop(), 1439);
    // Start followed by stop leaves the button caption at "Start".
    EXPECT_EQ(f.StartStopVrButton.Caption(), "Start");
}

TEST_F(QuorvelTabs, CorrectionTimesOutsideADayAreRefusedWithTheFocusBack)
{
    boardOptions.boardType = 1;
    extraIni = "[BoardType]\nBoardTypeIndex=1\n";
    startTcp("127.0.0.66");
    TestForm& f = startConnected();
    const struct {
        platform::MaskEdit& edit;
        const char* text;
        const char* message;
    } cases[] = {
        {f.TCorStopAdvMaskEdit, "24:00", "Hour < 0 or Hour > 23"},
        {f.TCorStartAdvMaskEdit, "12:60", "Min < 0 or Min > 59"},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        f.setActiveControl(nullptr);
        enter(c.edit, c.text);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        // An out-of-day time comes back as an Exception dialog carrying the check's own message,
        // not as the range warning.
        EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
        EXPECT_EQ(dialogs.last().text, c.message);
        EXPECT_EQ(f.ActiveControl(), &c.edit);
    }
    // settle only after both entries, so any write they had queued would show in the log.
    settle();
    EXPECT_TRUE(simulator.log().writes().empty());
    // Neither time changes: the window keeps 480 and 1080 minutes, that is 8:00 and 18:00.
    EXPECT_EQ(f.CorrectionStart(), 480);
    EXPECT_EQ(f.CorrectionStop(), 1080);
}

TEST_F(QuorvelTabs, BoardAddressIsSetThroughTheSetupUnitAndReadBack)
{
    startTcp("127.0.0.67");
    TestForm& f = start();
    showAndWaitForSplash();

    // Out of range: refused whether connected or not.
    for (const char* text : {"0", "248"}) {
        // 0 and 248 are refused even while offline, each with the focus back in the edit.
        dialogs.clear();
        f.BoardAddrAdvEdit.setText(text);
        f.AddressVrDemoButton.click();
        EXPECT_TRUE(dialogs.shown("Input range error!")) << text;
        EXPECT_EQ(f.ActiveControl(), &f.BoardAddrAdvEdit);
    }
    // In range while disconnected: nothing.
    dialogs.clear();
    // An accepted address while offline draws no box and sends no request.
    f.BoardAddrAdvEdit.setText("5");
    f.AddressVrDemoButton.click();
    loop.runPending();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(simulator.requestCount(), 0u);

    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    settle();
    simulator.clearLog();
    f.BoardAddrAdvEdit.setText("5");
    f.AddressVrDemoButton.click();
    // The edit is emptied right after the click, so the later "5" can only come from the
    // read-back.
    f.BoardAddrAdvEdit.setText("");   // the read-back fills it
    settle();
    const sim::RequestLog log = simulator.log();
    // Exactly two requests, both to unit 254 rather than the window's unit 1: a function 6 write
    // of 5 to register 208, then a function 3 read of 208 and 209.
    ASSERT_EQ(log.size(), 2u) << log.describe();
    EXPECT_EQ(log[0].unit, 254);
    EXPECT_EQ(log[0].function, 6);
    EXPECT_EQ(log[0].address, 208);
    EXPECT_EQ(log[0].values, (std::vector<std::uint16_t>{5}));
    EXPECT_EQ(log[1].unit, 254);
    EXPECT_EQ(log[1].function, 3);
    EXPECT_EQ(log[1].address, 208);
    EXPECT_EQ(log[1].count, 2);
    EXPECT_EQ(f.BoardAddrAdvEdit.Text(), "5");
    // The simulated board itself now answers at address 5.
    EXPECT_EQ(board->address(), 5);
    // The window still talks to the unit of its Address edit.
    EXPECT_EQ(f.SlaveAddress(), 1);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelTabs, SerialNumberIsWrittenWhenItFitsAndReadBack)
{
    startTcp("127.0.0.68");
    TestForm& f = start();
    showAndWaitForSplash();
    // While offline, Set sends nothing.
    f.SerialNoAdvEdit.setText("4464");
    f.SetVrButton.click();   // disconnected: nothing
    loop.runPending();
    EXPECT_EQ(simulator.requestCount(), 0u);

    f.ConnectVrButton.click();
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    settle();
    simulator.clearLog();
    // 70000 does not fit: refused, where its low 16 bits would have gone out as 4464.
    f.SerialNoAdvEdit.setText("70000");
    f.SetVrButton.click();
    // The refusal comes at once: the box and the focus are checked before settle.
    EXPECT_TRUE(dialogs.shown("Input range error!"));
    EXPECT_EQ(f.ActiveControl(), &f.SerialNoAdvEdit);
    settle();
    EXPECT_EQ(simulator.requestCount(), 0u);

    dialogs.clear();
    // 65535, the largest 16-bit value, is accepted and sent.
    f.SerialNoAdvEdit.setText("65535");
    f.SetVrButton.click();
    settle();
    const sim::RequestLog log = simulator.log();
    // Two requests: the write of 65535 to register 249, then a function 3 read of 248 and 249,
    // which feeds the status bar.
    ASSERT_EQ(log.size(), 2u) << log.describe();
    EXPECT_EQ(log.writesTo(249), (std::vector<std::uint16_t>{65535}));
    EXPECT_EQ(log[1].function, 3);
    EXPECT_EQ(log[1].address, 248);
    EXPECT_EQ(log[1].count, 2);
    EXPECT_EQ(f.StatusBar.PanelText(2), "Serial No.: 65535");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(QuorvelTabs, AWriteThatIsNeverAnsweredOpensTheErrorWindow)
{
    startTcp("127.0.0.69");
    TestForm& f = startConnected();
    settle();
    // From here on, every function 6 request gets no reply; the fault matches only that function.
    simulator.addFault(sim::Fault::noReply().onFunction(6).always());
    // 21.5 goes to register 29 as 2150.
    enter(f.SupplyAirAdvEdit, "21.5");
    // waitForRequests waits up to 3000 ms of real time for the first write to reach the simulator.
    ASSERT_TRUE(simulator.waitForRequests(1, 3000, sim::RequestMatch{}.onFunction(6)));
    // Moving the window's clock on by 3000 ms makes it send the same write again.
    loop.advance(3000);   // the repeat
    ASSERT_TRUE(simulator.waitForRequests(2, 3000, sim::RequestMatch{}.onFunction(6)));
    // Another 3000 ms with no reply ends the exchange.
    loop.advance(3000);   // the final time-out
    loop.runPending();
    // One error window opens, CommOk turns false, and the board heard the write of 2150 twice.
    EXPECT_EQ(errorWindows(), 1);
    EXPECT_FALSE(f.CommOk());
    EXPECT_EQ(simulator.log().writesTo(29), (std::vector<std::uint16_t>{2150, 2150}));
}
