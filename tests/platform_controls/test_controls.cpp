// Operator actions versus code for each control kind.
#include "platform/controls/Controls.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Fixture : ::testing::Test {
    VirtualEventLoop loop;
    ScriptedDialogs dialogs;
    Application app{loop, dialogs};
    Form form{app};
    void SetUp() override { setDecimalSeparator('.'); }
};

using CheckBoxTest = Fixture;

TEST_F(CheckBoxTest, ExclusiveGroupWithoutAllUp) {
    GroupBox box(form, " Connection ");
    CheckBox serial(box, "Serial"), ethernet(box, "Ethernet");
    serial.setGroupIndex(1);
    ethernet.setGroupIndex(1);
    int serialClicks = 0, ethernetClicks = 0;
    serial.OnClick = [&] { ++serialClicks; };
    ethernet.OnClick = [&] { ++ethernetClicks; };

    serial.setChecked(true);                 // code: no click
    EXPECT_EQ(serialClicks, 0);
    ethernet.click();                        // operator: partner cleared silently
    EXPECT_TRUE(ethernet.Checked());
    EXPECT_FALSE(serial.Checked());
    EXPECT_EQ(ethernetClicks, 1);
    EXPECT_EQ(serialClicks, 0);
    ethernet.click();                        // checked box stays checked, click counts
    EXPECT_TRUE(ethernet.Checked());
    EXPECT_EQ(ethernetClicks, 2);
    serial.setChecked(true);                 // code clears the partner, no events
    EXPECT_FALSE(ethernet.Checked());
    EXPECT_EQ(ethernetClicks + serialClicks, 2);
}

TEST_F(CheckBoxTest, DisabledOrHiddenIgnoresClicks) {
    GroupBox box(form);
    CheckBox a(box, "A");
    int clicks = 0;
    a.OnClick = [&] { ++clicks; };
    a.setEnabled(false);
    a.click();
    box.setVisible(false);
    a.setEnabled(true);
    a.click();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(a.Checked());
    box.setVisible(true);
    a.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(a.Checked());
}

using EditTest = Fixture;

TEST_F(EditTest, NumericTypingMaxLengthAndExitFocusKept) {
    Edit period(form, "T", EditType::Numeric), address(form, "A", EditType::Numeric);
    period.setMaxLength(3);
    period.setText("1234");                  // code: kept as it is
    EXPECT_EQ(period.Text(), "1234");
    period.type("12a-345");
    EXPECT_EQ(period.Text(), "123");
    int exits = 0;
    period.OnExit = [&](Control& s) {
        ++exits;
        if (StrToInt(period.Text()) > 100) s.SetFocus();
    };
    period.leave();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(form.ActiveControl(), &period);
    period.type("50");
    address.type("7");                       // moving into another field runs the exit
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(form.ActiveControl(), &address);
    EXPECT_EQ(period.Text(), "50");
}

TEST_F(EditTest, EnterReachesKeyPressAsCharacter13) {
    Edit e(form, "", EditType::Float);
    std::vector<int> keys;
    e.OnKeyPress = [&](char& k) { keys.push_back(k); };
    e.type("1,5");
    e.pressKey(keys::Enter);
    EXPECT_EQ(e.Text(), "1.5");
    EXPECT_EQ(keys.back(), 13);
}

using UpDownTest = Fixture;

TEST_F(UpDownTest, StepStartsFromEditAndReportsNewValue) {
    Edit e(form, "", EditType::Numeric);
    UpDown ud(form, &e);
    ud.setMin(-1);
    ud.setMax(6);
    ud.setPosition(6);
    EXPECT_EQ(e.Text(), "6");
    std::vector<int> seen;
    std::vector<std::string> order;
    ud.OnChanging = [&](bool&) { order.push_back("changing"); };
    ud.OnChangingEx = [&](bool&, int v, UpDownDirection) { order.push_back("ex"); seen.push_back(v); };
    ud.stepUp();
    EXPECT_EQ(seen.back(), 7);
    EXPECT_EQ(ud.Position(), 6);
    e.setText("2");
    ud.stepDown();
    EXPECT_EQ(seen.back(), 1);
    EXPECT_EQ(ud.Position(), 1);
    EXPECT_EQ(e.Text(), "1");
    EXPECT_EQ(order, (std::vector<std::string>{"changing", "ex", "changing", "ex"}));
}

} // namespace
