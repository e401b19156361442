// Operator actions versus code, control kind by control kind.
#include "platform/controls/Controls.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Each test gets its own virtual event loop, scripted dialogs, application and form. The decimal
// separator is reset to '.' before and after every test because TypeFilters changes it, and that
// setting outlives a single test.
struct Fixture : ::testing::Test {
    VirtualEventLoop loop;
    ScriptedDialogs dialogs;
    // app is built from loop and dialogs, and form from app, so these members must stay in this
    // order: members are initialised in declaration order, not in the order they are written in an
    // initialiser.
    Application app{loop, dialogs};
    Form form{app};
    void SetUp() override { setDecimalSeparator('.'); }
    void TearDown() override { setDecimalSeparator('.'); }
};

// ---------------------------------------------------------------------------------
// Every control on one form, with every event counted.
struct AllControls {
    // The members are initialised in their declaration order. updownEdit must be declared before
    // updown, which receives its address. pages must come before page1 and page2, and chart before
    // series, because each of these is built from the one before it.
    explicit AllControls(Form& f)
        : box(f, " Group "), check(box, "Check"), partner(box, "Partner"), radio(box, "Radio"),
          combo(box, {"a", "b", "c"}), edit(box, "E"), mask(box), ip(box), updownEdit(box),
          updown(box, &updownEdit), button(box, "Std"), graphic(box, "Vr", Button::Kind::Graphic),
          power(box, "Power"), pages(box), page1(pages, "One"), page2(pages, "Two"), memo(box),
          scroll(box), chart(box), series(chart, "S", clRed) {
        // Giving both boxes group index 1 under the same parent makes them exclusive. The first
        // test relies on this: checking partner from code clears check.
        check.setGroupIndex(1);
        partner.setGroupIndex(1);
        radio.setItems({"x", "y"});
        // One shared counter for every handler, so any event from any control leaves events above
        // zero.
        auto count = [this](Control&) { ++events; };
        check.OnClick = count;
        partner.OnClick = count;
        radio.OnClick = count;
        combo.OnChange = count;
        // mask and ip are cast to Edit* so the braced list has a single element type. The casts
        // compile only because both types convert to Edit*.
        for (Edit* e : {&edit, static_cast<Edit*>(&mask), static_cast<Edit*>(&ip), &updownEdit}) {
            e->OnChange = count;
            e->OnExit = count;
            e->OnEnter = count;
        }
        // UpDown and PageControl changing handlers take the allow flag rather than the sender, so
        // they need their own lambdas.
        updown.OnChanging = [this](bool&) { ++events; };
        updown.OnChangingEx = [this](bool&, int, UpDownDirection) { ++events; };
        button.OnClick = count;
        graphic.OnClick = count;
        power.OnClick = count;
        pages.OnChange = count;
        pages.OnChanging = [this](bool&) { ++events; };
        memo.OnChange = count;
        scroll.OnScroll = [this](ScrollCode, int&) { ++events; };
        scroll.OnChange = count;
        chart.OnZoom = count;
    }
    GroupBox box;
    CheckBox check, partner;
    RadioGroup radio;
    ComboBox combo;
    Edit edit;
    MaskEdit mask;
    IPEdit ip;
    Edit updownEdit;
    UpDown updown;
    Button button, graphic;
    PowerButton power;
    PageControl pages;
    TabSheet page1, page2;
    Memo memo;
    ScrollBar scroll;
    Chart chart;
    LineSeries series;
    int events = 0;
};

using CodeVersusOperator = Fixture;

// Every setter below changes state from code, and none may raise an event. The checks at the end
// confirm the changes still took effect.
TEST_F(CodeVersusOperator, SettingPropertiesFromCodeRaisesNothing) {
    AllControls c(form);
    c.check.setChecked(true);
    c.partner.setChecked(true);
    c.radio.setItemIndex(1);
    c.combo.setItemIndex(2);
    c.edit.setText("12");
    c.mask.setText("08:00");
    c.ip.setOctets(10, 0, 0, 1);
    c.updown.setPosition(40);
    c.power.setActive(true);
    c.pages.setActivePage(&c.page2);
    c.memo.addLine("x");
    c.memo.replaceLastLine("y");
    c.scroll.setPosition(30);
    c.series.Add(1);
    c.chart.BottomAxis().Scroll(5);
    EXPECT_EQ(c.events, 0);
    EXPECT_FALSE(c.check.Checked());     // the partner's check cleared it
    // setPosition writes the new position into the associated edit as text, and that edit's
    // OnChange stays silent.
    EXPECT_EQ(c.updownEdit.Text(), "40");
    EXPECT_EQ(c.pages.ActivePageIndex(), 1);
}

// Every operator action runs twice: first with the parent box disabled, then with it hidden. The
// shared counter must stay zero after each action.
TEST_F(CodeVersusOperator, DisabledOrHiddenControlsIgnoreOperatorActions) {
    AllControls c(form);
    const std::vector<std::function<void()>> actions = {
        [&] { c.check.click(); },           [&] { c.radio.selectItem(1); },
        [&] { c.combo.selectItem(1); },     [&] { c.edit.type("5"); },
        [&] { c.edit.leave(); },            [&] { c.edit.pressKey(keys::Enter); },
        [&] { c.mask.type("1"); },          [&] { c.ip.type("1"); },
        [&] { c.updown.stepUp(); },         [&] { c.button.click(); },
        [&] { c.graphic.click(); },         [&] { c.power.click(); },
        [&] { c.pages.selectPage(1); },     [&] { c.memo.edit("z"); },
        [&] { c.scroll.scroll(ScrollCode::LineDown); }, [&] { c.chart.zoom(0, 1, 0, 1); },
    };
    // The box is made visible and enabled again after each pass, so the second pass tests hiding
    // alone and not hiding plus disabling.
    for (bool hideInstead : {false, true}) {
        if (hideInstead) c.box.setVisible(false);
        else c.box.setEnabled(false);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            actions[i]();
            EXPECT_EQ(c.events, 0) << "action " << i << (hideInstead ? " hidden" : " disabled");
        }
        c.box.setVisible(true);
        c.box.setEnabled(true);
    }
    // The ignored actions must also leave no state behind: the power button is not toggled, the
    // edit holds no typed text and no control took the focus.
    EXPECT_FALSE(c.power.Active());
    EXPECT_EQ(c.edit.Text(), "");
    EXPECT_EQ(form.ActiveControl(), nullptr);
    // With the box back to normal, the same click raises exactly one event. This shows the zero
    // counts came from the box state and not from missing handler wiring.
    c.power.click();
    EXPECT_EQ(c.events, 1);
}

// ---------------------------------------------------------------------------------
using CheckBoxTest = Fixture;

// Two boxes that share a group index under one parent behave like radio buttons when all-up is not
// allowed. An operator click fires only the clicked box's OnClick.
TEST_F(CheckBoxTest, ExclusiveGroupWithoutAllUp) {
    GroupBox box(form, " Connection ");
    CheckBox serial(box, "Serial"), ethernet(box, "Ethernet");
    serial.setGroupIndex(1);
    ethernet.setGroupIndex(1);
    int serialClicks = 0, ethernetClicks = 0;
    serial.OnClick = [&] { ++serialClicks; };
    ethernet.OnClick = [&] { ++ethernetClicks; };

    serial.setChecked(true);
    ethernet.click();                        // partner cleared silently
    EXPECT_TRUE(ethernet.Checked());
    EXPECT_FALSE(serial.Checked());
    EXPECT_EQ(ethernetClicks, 1);
    EXPECT_EQ(serialClicks, 0);
    ethernet.click();                        // a checked box stays checked, the click counts
    EXPECT_TRUE(ethernet.Checked());
    EXPECT_EQ(ethernetClicks, 2);
    serial.setChecked(true);                 // code clears the partner, no events
    EXPECT_FALSE(ethernet.Checked());
    EXPECT_EQ(ethernetClicks + serialClicks, 2);
}

// Partners are matched by parent and group index together. b1 shares index 3 with a1, but sits in
// another box, so clicking b1 leaves a1 checked. a1 allows all up, so a second click unchecks it.
TEST_F(CheckBoxTest, AllowAllUpAndGroupsArePerParent) {
    GroupBox a(form), b(form);
    CheckBox a1(a, "1"), a2(a, "2"), b1(b, "1"), plain(a, "plain");
    for (CheckBox* x : {&a1, &a2, &b1}) x->setGroupIndex(3);
    a1.setAllowAllUp(true);
    a1.click();
    b1.click();                              // another parent: not a partner
    EXPECT_TRUE(a1.Checked());
    EXPECT_TRUE(b1.Checked());
    a1.click();                              // all up allowed: clears
    EXPECT_FALSE(a1.Checked());
    plain.click();
    plain.click();                           // group 0: a plain toggle
    EXPECT_FALSE(plain.Checked());
    // plain is in group 0, so checking it from code must not clear a2 even though both share a
    // parent.
    a2.setChecked(true);
    plain.setChecked(true);
    EXPECT_TRUE(a2.Checked());
}

// ---------------------------------------------------------------------------------
using EditTest = Fixture;

// Each case sets the separator, builds a fresh field of the given type and types the string one
// character at a time; refused characters are dropped. For example, unsigned Numeric "12a-3.4"
// keeps only the digits "1234", Float keeps only its first separator so "1.5.2-" becomes "1.52",
// and Hex uppercases and drops g and Z.
TEST_F(EditTest, TypeFilters) {
    struct Case {
        EditType type;
        bool isSigned;
        char separator;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {EditType::Numeric, false, '.', "12a-3.4", "1234"},
        {EditType::Numeric, true, '.', "-12-3", "-123"},
        {EditType::Numeric, true, '.', "1-2", "12"},      // a sign only in front
        {EditType::Float, false, '.', "1.5.2-", "1.52"},
        {EditType::Float, true, ',', "-0.25", "-0,25"},   // the person's '.' becomes the locale's ','
        {EditType::Float, false, ',', "3,1,4", "3,14"},
        {EditType::Hex, false, '.', "0a1FgZ", "0A1F"},
        {EditType::String, false, '.', "Ab 1\t", "Ab 1"},
    };
    // A new Edit per case means no text or focus carries over between cases.
    for (const auto& c : cases) {
        setDecimalSeparator(c.separator);
        Edit e(form, "", c.type);
        e.setSigned(c.isSigned);
        e.type(c.typed);
        EXPECT_EQ(e.Text(), c.expected) << c.typed;
    }
}

// The length limit applies to typing only. setText keeps all five digits. The first type replaces
// them and stops at three, giving "987". A limit of 5 lets "65" append to reach "98765". Backspace
// gives "9876", and a limit of 0 means none: appending "5432" yields eight characters.
TEST_F(EditTest, MaxLengthLimitsTypingOnlyAndCanChange) {
    Edit e(form, "T", EditType::Numeric);
    e.setMaxLength(3);
    e.setText("12345");                      // code: kept, not cut or reformatted
    EXPECT_EQ(e.Text(), "12345");
    e.type("9876");                          // focus selects all: typing replaces
    EXPECT_EQ(e.Text(), "987");
    e.setMaxLength(5);
    e.type("65");
    EXPECT_EQ(e.Text(), "98765");
    e.pressKey(keys::Backspace);
    EXPECT_EQ(e.Text(), "9876");
    e.setMaxLength(0);
    e.type("5432");
    EXPECT_EQ(e.Text(), "98765432");
}

// OnKeyPress sees every key, Enter (13) and Backspace (8) included, before filtering. Setting the
// key to 0 drops it and any other value replaces it. Typing "axb" thus yields "Ab", and Backspace
// leaves "A".
TEST_F(EditTest, KeyPressSeesEveryKeyAndMayChangeIt) {
    Edit e(form);
    std::vector<int> seen;
    e.OnKeyPress = [&](Control&, char& key) {
        seen.push_back(key);
        if (key == 'x') key = 0;             // swallowed
        if (key == 'a') key = 'A';           // changed
    };
    int changes = 0;
    e.OnChange = [&] { ++changes; };
    e.type("axb");
    e.pressKey(keys::Enter);
    e.pressKey(keys::Backspace);
    EXPECT_EQ(seen, (std::vector<int>{'a', 'x', 'b', 13, 8}));
    EXPECT_EQ(e.Text(), "A");
    // 'x' was swallowed and Enter edits nothing, so only three keys changed the text.
    EXPECT_EQ(changes, 3);                   // 'A', 'b', backspace
    // A read-only field still passes the key to the handler but does not insert it.
    e.setReadOnly(true);
    e.type("q");
    EXPECT_EQ(e.Text(), "A");
    EXPECT_EQ(seen.back(), 'q');             // a read-only field still sees the key
}

// The exit handler rejects values above 500 by showing a warning and calling SetFocus on the
// sender. A graphic button does not take the focus, so its click fires without an exit. A standard
// button does take the focus, so the refused exit swallows its click.
TEST_F(EditTest, ExitRunsOnLeavingAndAHandlerKeepsTheFocus) {
    Edit period(form, "T", EditType::Numeric), address(form, "A", EditType::Numeric);
    Button standard(form, "Clear"), graphic(form, "Connect", Button::Kind::Graphic);
    int exits = 0, standardClicks = 0, graphicClicks = 0;
    period.OnExit = [&](Control& s) {
        ++exits;
        if (StrToInt(period.Text()) > 500) {
            form.app().MessageBox("Input range error!", "Warning", MB_OK | MB_ICONWARNING);
            s.SetFocus();
        }
    };
    standard.OnClick = [&] { ++standardClicks; };
    graphic.OnClick = [&] { ++graphicClicks; };

    period.type("600");
    period.leave();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(form.ActiveControl(), &period);
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Message), 1u);
    EXPECT_EQ(dialogs.last().text, "Input range error!");
    EXPECT_EQ(dialogs.last().caption, "Warning");
    EXPECT_EQ(dialogs.last().icon, MsgIcon::Warning);

    graphic.click();                         // keeps the focus where it is: no exit
    EXPECT_EQ(graphicClicks, 1);
    EXPECT_EQ(exits, 1);
    standard.click();                        // takes the focus: the exit refuses, the click is lost
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(standardClicks, 0);
    EXPECT_EQ(form.ActiveControl(), &period);

    // Once the text passes the check, the exit lets the focus go and the standard button's click
    // arrives.
    period.type("50");
    standard.click();
    EXPECT_EQ(exits, 3);
    EXPECT_EQ(standardClicks, 1);
    EXPECT_EQ(form.ActiveControl(), &standard);
    graphic.SetFocus();                      // SetFocus still works on a graphic button
    EXPECT_EQ(form.ActiveControl(), &graphic);
    address.type("7");
    // Tab on a field moves the focus away from it.
    address.pressKey(keys::Tab);
    EXPECT_NE(form.ActiveControl(), &address);
}

// StrToInt throws on the empty text, so the handler ends before incrementing after. The exception
// reaches the application, which shows an exception dialog captioned with the application title.
// The focus still leaves the field.
TEST_F(EditTest, ConversionErrorInAHandlerEndsItAndReachesTheExceptionBox) {
    app.setTitle("Ventilation");
    Edit e(form, "", EditType::Numeric);
    int after = 0;
    e.OnExit = [&] {
        StrToInt(e.Text());
        ++after;
    };
    e.type("");
    e.leave();
    EXPECT_EQ(after, 0);
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Exception), 1u);
    EXPECT_EQ(dialogs.last().text, "'' is not a valid integer value");
    EXPECT_EQ(dialogs.last().caption, "Ventilation");
    EXPECT_NE(form.ActiveControl(), &e);     // the handler did not put the focus back
}

// The mask holds two-digit hours and minutes in five characters, starting as "  :  ". Typing
// replaces the "08:00" set from code, and leaving right-aligns each part: "7:05" becomes " 7:05",
// "23:5" becomes "23: 5", and in "1x2y30" the letters are skipped, giving "12:30".
TEST_F(EditTest, MaskEditForTimesOfDay) {
    struct Case { const char* typed; const char* expected; };
    const Case cases[] = {
        {"0705", "07:05"}, {"7:05", " 7:05"}, {" 705", " 7:05"}, {"23:5", "23: 5"},
        {"1x2y30", "12:30"}, {"7", " 7:  "},
    };
    for (const auto& c : cases) {
        MaskEdit m(form, "Start");
        EXPECT_EQ(m.Text(), "  :  ");
        m.setText("08:00");
        m.type(c.typed);
        m.leave();
        EXPECT_EQ(m.Text(), c.expected) << c.typed;
        EXPECT_EQ(m.Text().size(), 5u);
    }
    // Text set from code in another shape is kept as is until the field gets the focus. The field
    // then reshapes it to " 8:00", and Home plus "1" overwrites the leading space to give "18:00".
    MaskEdit m(form);
    m.setText("8:00");                       // code: kept as given
    EXPECT_EQ(m.Text(), "8:00");
    m.focus();                               // editing starts from the mask's shape
    EXPECT_EQ(m.Text(), " 8:00");
    m.pressKey(keys::Home);
    m.type("1");
    m.leave();
    EXPECT_EQ(m.Text(), "18:00");
    // Typing "12" and erasing the 2 leaves a single hour digit, which is right-aligned on leaving
    // as " 1:  ".
    m.type("12");
    m.pressKey(keys::Backspace);
    m.leave();
    EXPECT_EQ(m.Text(), " 1:  ");
}

TEST_F(EditTest, MaskEditEnterSeesTheFieldsLinedUp) {
    // A validated field runs its exit check on Enter: the check must read the text
    // the field will show once left, whether Enter is pressed or typed.
    struct Case { const char* typed; bool pressed; const char* seen; };
    const Case cases[] = {
        {"7:30", true, " 7:30"}, {"12:3", true, "12: 3"}, {"7:30\r", false, " 7:30"}, {"2359", true, "23:59"},
    };
    // Enter counts once whether it is pressed or typed as "\r" at the end of the string. In both
    // cases the handler already reads the aligned text, e.g. "12:3" is read as "12: 3", and the
    // field keeps the focus.
    for (const auto& c : cases) {
        MaskEdit m(form);
        std::string seen;
        int enters = 0;
        m.OnKeyPress = [&](char& key) {
            if (key == keys::Enter) {
                seen = m.Text();
                ++enters;
            }
        };
        m.setText("08:00");
        m.type(c.typed);
        if (c.pressed) m.pressKey(keys::Enter);
        EXPECT_EQ(enters, 1) << c.typed;
        EXPECT_EQ(seen, c.seen) << c.typed;
        EXPECT_EQ(m.Text(), c.seen) << c.typed;
        EXPECT_TRUE(m.Focused()) << c.typed;   // Enter lines up; the focus stays
    }
    // A command that takes the text while the operator is still in the field.
    MaskEdit m(form);
    // Without leaving or pressing Enter, typed characters stay where they landed, so "7:05" reads
    // "7 :05" until lineUpFields aligns it.
    m.type("7:05");
    EXPECT_EQ(m.Text(), "7 :05");
    m.lineUpFields();
    EXPECT_EQ(m.Text(), " 7:05");
    m.setText("8:00");                       // set from code in another shape: left alone
    m.lineUpFields();
    EXPECT_EQ(m.Text(), "8:00");
}

TEST_F(EditTest, IPEditOctetsAndTyping) {
    IPEdit ip(form);
    EXPECT_EQ(ip.Text(), "0.0.0.0");
    ip.setOctets(192, 168, 1, 300);
    EXPECT_EQ(ip.Text(), "192.168.1.255");
    ip.setOctet(3, 7);
    EXPECT_EQ(ip.Octet(3), 7);
    ip.type("10.0.256.1.5");                 // 256 refused digit by digit, no fifth part
    EXPECT_EQ(ip.Text(), "10.0.25.15");
    // Octets missing from the text, and any index past the fourth, read as 0.
    ip.setText("1.2");
    EXPECT_EQ(ip.Octet(0), 1);
    EXPECT_EQ(ip.Octet(1), 2);
    EXPECT_EQ(ip.Octet(2), 0);
    EXPECT_EQ(ip.Octet(9), 0);
}

// ---------------------------------------------------------------------------------
using ListTest = Fixture;

// setItemIndex accepts only 0 to 3; 4 and -5 both clear the choice to -1. The loop ends on 0, so
// the text is COM1. Choosing that item again changes nothing, choosing 3 fires once, and 7 is
// ignored. setItems clears the index.
TEST_F(ListTest, ComboBoxIndexFromCodeAndOperatorChoice) {
    ComboBox ports(form, {"COM1", "COM2", "COM3", "COM4"});
    int changes = 0;
    ports.OnChange = [&] { ++changes; };
    EXPECT_EQ(ports.ItemIndex(), -1);
    for (int index : {2, 4, -5, 0}) {
        ports.setItemIndex(index);
        EXPECT_EQ(ports.ItemIndex(), index >= 0 && index < 4 ? index : -1) << index;
    }
    EXPECT_EQ(ports.Text(), "COM1");
    ports.selectItem(0);                     // same choice: no change
    ports.selectItem(3);
    ports.selectItem(7);                     // no such item
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ports.Text(), "COM4");
    ports.setItems({"a"});
    EXPECT_EQ(ports.ItemIndex(), -1);
}

// setItemIndex is silent. Only the operator's first choice of Mon fires, because the repeat picks
// the same item. An out-of-range index clears the choice to -1.
TEST_F(ListTest, RadioGroupClickOnOperatorChoice) {
    RadioGroup days(form, " Day ");
    days.setItems({"Mon", "Tue"});
    int clicks = 0;
    days.OnClick = [&] { ++clicks; };
    days.setItemIndex(1);
    days.selectItem(0);
    days.selectItem(0);
    days.setItemIndex(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(days.ItemIndex(), -1);
}

// ---------------------------------------------------------------------------------
using UpDownTest = Fixture;

// The range is -1 to 6. Each step starts from the edit's number when it parses, otherwise from the
// position. Up from "6" reports 7, which is outside the range, so the position stays 6. Down from
// "2" gives 1, up from "x" starts at position 1 and gives 2, and down from "-1" reports -2 but
// stays at -1. The edit is rewritten to the position each time.
TEST_F(UpDownTest, StepStartsFromEditAndReportsNewValue) {
    Edit e(form, "", EditType::Numeric);
    UpDown ud(form, &e);
    ud.setMin(-1);
    ud.setMax(6);
    ud.setPosition(6);
    EXPECT_EQ(e.Text(), "6");
    std::vector<std::string> order;
    std::vector<int> seen;
    ud.OnChanging = [&](bool&) { order.push_back("changing"); };
    ud.OnChangingEx = [&](bool&, int v, UpDownDirection d) {
        order.push_back(d == UpDownDirection::Up ? "up" : "down");
        seen.push_back(v);
    };
    struct Case { const char* editText; int sign; int reported; int position; };
    const Case cases[] = {
        {"6", +1, 7, 6},       // one step outside the range is reported, the position stays
        {"2", -1, 1, 1},       // starts from the edit's number, not the position
        {"x", +1, 2, 2},       // not a number: from the position
        {"-1", -1, -2, -1},
    };
    for (const auto& c : cases) {
        e.setText(c.editText);
        c.sign > 0 ? ud.stepUp() : ud.stepDown();
        EXPECT_EQ(seen.back(), c.reported) << c.editText;
        EXPECT_EQ(ud.Position(), c.position) << c.editText;
        EXPECT_EQ(e.Text(), std::to_string(c.position));
    }
    // Four steps, each logging OnChanging before the direction from OnChangingEx.
    EXPECT_EQ(order.size(), 8u);
    EXPECT_EQ(order[0], "changing");
    EXPECT_EQ(order[1], "up");
}

// The maximum starts at 100, so 409 is limited to it until Max is raised to 4095. When OnChanging
// refuses a step, the position is unchanged and OnChangingEx never runs.
TEST_F(UpDownTest, AHandlerMayRefuseTheStep) {
    Edit e(form);
    UpDown ud(form, &e);
    ud.setPosition(409);
    EXPECT_EQ(ud.Position(), 100);           // limited to Max from code
    ud.setMax(4095);
    ud.setPosition(409);
    ud.OnChanging = [](bool& allow) { allow = false; };
    int ex = 0;
    ud.OnChangingEx = [&](bool&, int, UpDownDirection) { ++ex; };
    ud.stepUp();
    EXPECT_EQ(ud.Position(), 409);
    EXPECT_EQ(ex, 0);
}

// ---------------------------------------------------------------------------------
using PagesTest = Fixture;

// In tab captions "&&" displays as "&" and a single '&' is dropped. Changing the page from code is
// silent. A hidden tab cannot be chosen by the operator. When OnChanging refuses, the page stays
// and OnChange does not fire. The hidden tab does not shift stop's index of 1.
TEST_F(PagesTest, OperatorChangeOnlyAndHiddenTabs) {
    PageControl pages(form);
    TabSheet io(pages, "Inputs && Outputs"), stop(pages, "Stop"), debug(pages, "&Debug");
    debug.setTabVisible(false);
    EXPECT_EQ(io.displayCaption(), "Inputs & Outputs");
    EXPECT_EQ(debug.displayCaption(), "Debug");
    EXPECT_EQ(pages.ActivePage(), &io);
    int changes = 0;
    bool refuse = false;
    pages.OnChanging = [&](bool& allow) { allow = !refuse; };
    pages.OnChange = [&] { ++changes; };
    pages.setActivePageIndex(1);
    EXPECT_EQ(changes, 0);
    pages.selectPage(0);
    EXPECT_EQ(changes, 1);
    pages.selectPage(debug);                 // no tab to click
    EXPECT_EQ(pages.ActivePage(), &io);
    refuse = true;
    pages.selectPage(stop);
    EXPECT_EQ(pages.ActivePage(), &io);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stop.PageIndex(), 1);
}

// ---------------------------------------------------------------------------------
using DisplayTest = Fixture;

// Active flips before OnClick runs, so the handler already sees the new state.
TEST_F(DisplayTest, PowerButtonTogglesBeforeItsClick) {
    PowerButton power(form, "Start/Stop");
    EXPECT_FALSE(power.Active());
    std::vector<bool> seen;
    power.OnClick = [&] { seen.push_back(power.Active()); };
    power.click();
    power.click();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// replaceLastLine rewrites only the last line, and setMaxLines(1) drops the older lines, keeping
// "Page 1". On an empty memo replaceLastLine adds the line.
TEST_F(DisplayTest, MemoProgressStatusAndStopwatch) {
    Memo log(form);
    log.addLine("Reading HEX File...");
    log.replaceLastLine("Reading HEX File... OK!");
    log.addLine("Page 1");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Reading HEX File... OK!", "Page 1"}));
    log.setMaxLines(1);
    EXPECT_EQ(log.Text(), "Page 1");
    log.clear();
    log.replaceLastLine("first");
    EXPECT_EQ(log.LineCount(), 1);

    // 384 of 768 shows "50%". A position above the maximum reads 100 percent, and a maximum of 0
    // reads 0 percent.
    ProgressBar bar(form);
    bar.setMax(768);
    bar.setPosition(384);
    EXPECT_EQ(bar.Text(), "50%");
    bar.setPosition(1000);
    EXPECT_EQ(bar.Percent(), 100);
    bar.setMax(0);
    EXPECT_EQ(bar.Percent(), 0);

    StatusBar status(form);
    status.addPanel("Control Status:", 160);
    status.addPanel("Version:", 130);
    status.setPanelText(1, "Version: 3.05");
    // An index past the last panel is ignored when set and reads as empty.
    status.setPanelText(7, "ignored");
    EXPECT_EQ(status.PanelText(1), "Version: 3.05");
    EXPECT_EQ(status.PanelText(7), "");

    // 61500 ms shows as 00:01:01; the half second is not shown. After stop, time advanced on the
    // loop is not counted, and reset returns to zero.
    Stopwatch watch(form);
    watch.start();
    loop.advance(61500);
    EXPECT_EQ(watch.Text(), "00:01:01");
    watch.stop();
    loop.advance(5000);
    EXPECT_EQ(watch.Elapsed(), 61500);
    watch.reset();
    EXPECT_EQ(watch.Text(), "00:00:00");
}

// The handler sees the proposed position before it applies and may rewrite it. Tracing from 0 with
// a large change of 10: LineDown gives 1, PageDown 11, LineUp 10, and Track to 77 is rewritten to
// 42. Bottom gives 100, and LineDown there stays at 100. Top gives 0, and EndScroll reports the
// current 0.
TEST_F(DisplayTest, ScrollBarCodesAndAHandlerRewritingThePosition) {
    ScrollBar bar(form);
    bar.setLargeChange(10);
    std::vector<std::pair<ScrollCode, int>> seen;
    bar.OnScroll = [&](ScrollCode code, int& pos) {
        seen.emplace_back(code, pos);
        if (code == ScrollCode::Track) pos = 42;
    };
    struct Case { ScrollCode code; int pos; int reported; int after; };
    const Case cases[] = {
        {ScrollCode::LineDown, -1, 1, 1}, {ScrollCode::PageDown, -1, 11, 11}, {ScrollCode::LineUp, -1, 10, 10},
        {ScrollCode::Track, 77, 77, 42},  {ScrollCode::Bottom, -1, 100, 100}, {ScrollCode::LineDown, -1, 100, 100},
        {ScrollCode::Top, -1, 0, 0},      {ScrollCode::EndScroll, -1, 0, 0},
    };
    for (const auto& c : cases) {
        if (c.pos >= 0) bar.scroll(c.code, c.pos);
        else bar.scroll(c.code);
        EXPECT_EQ(seen.back().second, c.reported);
        EXPECT_EQ(bar.Position(), c.after);
    }
}

// Each point's X value is its index, and every index ending in 3 is a null. The axis spans 0 to
// 100, so indexes 0 to 100 are visible. Scrolling by 1 shifts this to 1 to 101, which is 101
// points.
TEST_F(DisplayTest, ChartVisibleIndexesFollowTheBottomAxis) {
    Chart chart(form, "Temperatures");
    LineSeries tin1(chart, "Tin1", clRed);
    chart.BottomAxis().setMinMax(0, 100);
    EXPECT_EQ(tin1.FirstValueIndex(), -1);
    for (int i = 0; i < 102; ++i) {
        if (i % 10 == 3) tin1.AddNull();
        else tin1.Add(i * 0.5);
    }
    EXPECT_EQ(tin1.Count(), 102);
    EXPECT_TRUE(tin1.IsNull(3));
    EXPECT_EQ(tin1.XValue(101), 101);
    EXPECT_EQ(tin1.point(5).color, clRed);
    EXPECT_EQ(tin1.FirstValueIndex(), 0);
    EXPECT_EQ(tin1.LastValueIndex(), 100);
    chart.BottomAxis().Scroll(1);
    EXPECT_EQ(tin1.FirstValueIndex(), 1);
    EXPECT_EQ(tin1.LastValueIndex(), 101);
    EXPECT_EQ(tin1.VisibleCount(), 101);

    // With zoom not allowed the axis stays put. When allowed, the first two zoom arguments set the
    // visible X range 10 to 20, and undoZoom restores the 1 to 101 range from before the zoom.
    chart.setAllowZoom(false);
    chart.zoom(10, 20, 0, 5);                // not allowed
    EXPECT_EQ(chart.BottomAxis().Minimum(), 1);
    chart.setAllowZoom(true);
    chart.zoom(10, 20, 0, 5);
    EXPECT_EQ(tin1.FirstValueIndex(), 10);
    EXPECT_EQ(tin1.LastValueIndex(), 20);
    chart.undoZoom();
    EXPECT_EQ(chart.BottomAxis().Minimum(), 1);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 101);
    // A cleared series reports -1 for its last visible index, as the empty series did before any
    // points were added.
    tin1.Clear();
    EXPECT_EQ(tin1.Count(), 0);
    EXPECT_EQ(tin1.LastValueIndex(), -1);
}

} // namespace
