// The Qt view of a test form: rendered offscreen to a PNG, and a person's clicks,
// keys and focus changes reach the controls' operator actions.
#include "platform/controls/Controls.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// A form with one of each control kind; its handlers only count calls or record values, so a test
// can tell which operator actions reached the model and which did not.
class TestForm : public Form {
public:
    explicit TestForm(Application& app) : Form(app) {
        setCaption("Test form");
        setClientSize(640, 480);
        // Key preview lets the form's OnKeyDown see keys before the focused control; the typing
        // test relies on it for F2.
        setKeyPreview(true);
        // Serial and Ethernet share group index 1, so checking one clears the other, in the model
        // and on the screen.
        Serial.setGroupIndex(1);
        Ethernet.setGroupIndex(1);
        Serial.setChecked(true);
        Period.setType(EditType::Numeric);
        // At most three characters: the typing test depends on this to stop "7123" at "712".
        Period.setMaxLength(3);
        Period.setText("1");
        Address.setType(EditType::Numeric);
        Address.setText("1");
        Ports.setItemIndex(0);
        // Range -1 to 6, starting at 2, so one step up gives 3, which the up-down test checks in
        // both lastStep and the edit's text.
        PositionUpDown.setMin(-1);
        PositionUpDown.setMax(6);
        PositionUpDown.setPosition(2);
        Status.addPanel("Control Status:", 160);
        Status.addPanel("Version:", 130);
        Progress.setPosition(40);
        Series1.setLineWidth(2);
        Steps.setStairs(true);
        Temperatures.LeftAxis().setMinMax(-20, 50);
        for (int i = 0; i < 30; ++i) {
            // Point 12 is a null, leaving a gap in the line; the others follow 10 + 10·sin(i/4),
            // so i = 0 gives 10.
            if (i == 12) Series1.AddNull();
            else Series1.Add(10 + 10 * std::sin(i / 4.0));
            // i % 7 of 0 to 2 gives 40 and 3 to 6 gives 30, a square wave that the stairs setting
            // draws as steps.
            Steps.Add(i % 7 < 3 ? 40 : 30);
        }
        Log.addLine("Reading HEX File...");
        Log.addLine("OK!");

        Serial.OnClick = [this] { ++serialClicks; };
        Ethernet.OnClick = [this] { ++ethernetClicks; };
        Period.OnExit = [this](Control& s) {
            ++periodExits;
            // Text that does not parse counts as 0; above 500 the handler puts the focus back, so
            // typing 600 and clicking elsewhere leaves Period focused.
            if (StrToIntDef(Period.Text(), 0) > 500) s.SetFocus();
        };
        Period.OnKeyPress = [this](char& key) { keysSeen.push_back(key); };
        Connect.OnClick = [this] { ++connectClicks; };
        Clear.OnClick = [this] { ++clearClicks; };
        Pages.OnChange = [this] { ++pageChanges; };
        Ports.OnChange = [this] { ++portChanges; };
        PositionUpDown.OnChangingEx = [this](bool&, int v, UpDownDirection) { lastStep = v; };
        OnKeyDown = [this](int& key, unsigned) { if (key == keys::F2) ++f2Presses; };
        created();
    }

    // Members are initialised in declaration order, so each container is declared before every
    // control that names it as parent.
    Row Top{*this};
    GroupBox Connection{Top, " Connection "};
    Led ConnectionLed{Connection};
    Button Connect{Connection, "Connect", Button::Kind::Graphic};
    CheckBox Serial{Connection, "Serial"};
    CheckBox Ethernet{Connection, "Ethernet"};
    IPEdit IP{Connection, "IP:"};
    ComboBox Ports{Connection, {"COM1", "COM2", "COM3", "COM4"}};
    Grid Settings{Top, 2};
    Edit Period{Settings, "T"};
    Edit Address{Settings, "A"};
    MaskEdit Start{Settings, "Start"};
    Row PositionRow{Settings};
    Edit PositionEdit{PositionRow, "Out"};
    // The up-down is bound to PositionEdit, whose text shows the current position.
    UpDown PositionUpDown{PositionRow, &PositionEdit};
    PageControl Pages{*this};
    TabSheet ChartPage{Pages, "Inputs && Outputs"};
    Chart Temperatures{ChartPage, "Temperatures"};
    LineSeries Series1{Temperatures, "Tin1", clRed};
    LineSeries Steps{Temperatures, "Rel1", clBlue};
    TabSheet LogPage{Pages, "Log"};
    Memo Log{LogPage};
    Row Bottom{*this};
    Button Clear{Bottom, "Clear"};
    ProgressBar Progress{Bottom};
    StatusBar Status{*this};

    int serialClicks = 0, ethernetClicks = 0, periodExits = 0, connectClicks = 0, clearClicks = 0;
    // lastStep starts at -100, outside the up-down's range, so a handler that never ran is
    // visible.
    int pageChanges = 0, portChanges = 0, f2Presses = 0, lastStep = -100;
    std::vector<int> keysSeen;
};

// The loop, dialogs, application and view are built in member order, the view on top of the
// application. settle runs the loop for 20 ms with a predicate that never holds, letting queued
// work and painting happen.
struct QtViewTest : ::testing::Test {
    qt::QtEventLoop loop;
    ScriptedDialogs dialogs;
    Application app{loop, dialogs};
    qt::QtView view{app};
    // The decimal separator is fixed before each test, so number text does not depend on the
    // machine's setting.
    void SetUp() override { setDecimalSeparator('.'); }
    void settle() { loop.runUntil([] { return false; }, 20); }
};

// The Qt widget showing a control, cast to W; dynamic_cast yields null when there is none or it is
// of another class.
template <class W>
W* widget(qt::QtView& view, const Control& c) {
    return dynamic_cast<W*>(view.widgetOf(c));
}

TEST_F(QtViewTest, RendersTheFormToPng) {
    TestForm form(app);
    form.Show();
    settle();
    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Test form");
    auto* tabs = widget<QTabWidget>(view, form.Pages);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabBar()->tabText(0), "Inputs && Outputs");   // Qt shows one '&'
    const std::string path = std::string(SHOT_DIR) + "/test_form.png";
    // Removing the file first means the size check below measures this run's image, not a
    // leftover.
    std::filesystem::remove(path);
    ASSERT_TRUE(window->grab().save(QString::fromStdString(path)));
    // More than 1000 bytes rules out an empty or near-empty image.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // A client size set in code resizes the window to exactly 800 by 700 once the loop settles.
    form.setClientSize(800, 700);
    form.Pages.setActivePage(&form.ChartPage);
    settle();
    EXPECT_EQ(window->size(), QSize(800, 700));
    ASSERT_TRUE(window->grab().save(QString::fromStdString(std::string(SHOT_DIR) + "/test_form_large.png")));
}

TEST_F(QtViewTest, CheckBoxClickRunsOnClickOnceAndCodeRunsNone) {
    TestForm form(app);
    form.Show();
    settle();
    auto* ethernet = widget<QCheckBox>(view, form.Ethernet);
    auto* serial = widget<QCheckBox>(view, form.Serial);
    ASSERT_TRUE(ethernet && serial);
    const QPoint box(8, ethernet->height() / 2);   // on the indicator
    // A real click runs OnClick once and, through the shared group index, unchecks Serial without
    // running Serial's handler.
    QTest::mouseClick(ethernet, Qt::LeftButton, {}, box);
    EXPECT_EQ(form.ethernetClicks, 1);
    EXPECT_EQ(form.serialClicks, 0);
    EXPECT_TRUE(form.Ethernet.Checked());
    EXPECT_FALSE(serial->isChecked());        // the partner was cleared on the screen too
    QTest::mouseClick(ethernet, Qt::LeftButton, {}, box);   // a checked box of the group stays checked
    EXPECT_EQ(form.ethernetClicks, 2);
    EXPECT_TRUE(ethernet->isChecked());
    form.Serial.setChecked(true);               // code: the screen follows, no handler
    EXPECT_TRUE(serial->isChecked());
    EXPECT_FALSE(ethernet->isChecked());
    EXPECT_EQ(form.serialClicks, 0);
    // Disabling in code reaches the widget at once, with no settle in between.
    form.Ethernet.setEnabled(false);
    EXPECT_FALSE(ethernet->isEnabled());
}

TEST_F(QtViewTest, TypingGoesThroughKeyPressFilterAndMaxLength) {
    TestForm form(app);
    form.Show();
    settle();
    auto* period = widget<QLineEdit>(view, form.Period);
    ASSERT_NE(period, nullptr);
    // A click gives the focus to Period and makes it the form's active control.
    QTest::mouseClick(period, Qt::LeftButton);
    EXPECT_EQ(form.ActiveControl(), &form.Period);
    period->selectAll();
    // Traced: '7' is taken, 'x' is refused by the numeric type, '1' and '2' are taken, '3' is
    // refused because three characters are already there.
    QTest::keyClicks(period, "7x123");
    EXPECT_EQ(form.Period.Text(), "712");        // letters refused, three digits at most
    EXPECT_EQ(period->text(), "712");
    QTest::keyClick(period, Qt::Key_Return);
    ASSERT_FALSE(form.keysSeen.empty());
    // Return reaches OnKeyPress as character 13.
    EXPECT_EQ(form.keysSeen.back(), 13);
    QTest::keyClick(period, Qt::Key_F2);          // the form previews keys
    EXPECT_EQ(form.f2Presses, 1);
}

TEST_F(QtViewTest, FocusChangesRunExitAndAnExitHandlerKeepsTheFocus) {
    TestForm form(app);
    form.Show();
    settle();
    auto* period = widget<QLineEdit>(view, form.Period);
    auto* address = widget<QLineEdit>(view, form.Address);
    ASSERT_TRUE(period && address);
    QTest::mouseClick(period, Qt::LeftButton);
    period->selectAll();
    QTest::keyClicks(period, "600");
    QTest::mouseClick(address, Qt::LeftButton);   // leaving: OnExit refuses and refocuses
    EXPECT_EQ(form.periodExits, 1);
    EXPECT_EQ(form.ActiveControl(), &form.Period);
    EXPECT_EQ(QApplication::focusWidget(), period);
    period->selectAll();
    // "5" is not above 500, so this time the exit handler lets the focus move to Address.
    QTest::keyClicks(period, "5");
    QTest::mouseClick(address, Qt::LeftButton);
    EXPECT_EQ(form.periodExits, 2);
    EXPECT_EQ(form.ActiveControl(), &form.Address);
    EXPECT_EQ(QApplication::focusWidget(), address);
    // A graphic button leaves the focus where it is and runs no exit.
    QTest::mouseClick(widget<QPushButton>(view, form.Connect), Qt::LeftButton);
    EXPECT_EQ(form.connectClicks, 1);
    EXPECT_EQ(form.ActiveControl(), &form.Address);
}

// Operator actions on the tab bar run OnChange; the same changes made in code update the widget
// but run no handler.
TEST_F(QtViewTest, TabsComboAndUpDownReachOperatorActions) {
    TestForm form(app);
    form.Show();
    settle();
    auto* tabs = widget<QTabWidget>(view, form.Pages);
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    // The click lands at the centre of the second tab's rectangle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(form.pageChanges, 1);
    EXPECT_EQ(form.Pages.ActivePageIndex(), 1);
    form.Pages.setActivePageIndex(0);              // code: the screen follows, no OnChange
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(form.pageChanges, 1);

    auto* combo = widget<QComboBox>(view, form.Ports);
    ASSERT_NE(combo, nullptr);
    // The combo shows index 2 at once, and portChanges stays 0 because the change came from code.
    form.Ports.setItemIndex(2);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(form.portChanges, 0);

    QWidget* upDown = view.widgetOf(form.PositionUpDown);
    ASSERT_NE(upDown, nullptr);
    // The up-down widget holds exactly two tool buttons; clicking the first steps from 2 to 3.
    auto buttons = upDown->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(form.lastStep, 3);
    EXPECT_EQ(widget<QLineEdit>(view, form.PositionEdit)->text(), "3");
}

// A form whose own 50 ms timer closes it; the handler disables the timer before Close so it cannot
// tick again while the form closes.
TEST_F(QtViewTest, ModalFormClosedByItsOwnTimer) {
    class Splash : public Form {
    public:
        explicit Splash(Application& app) : Form(app) {
            setCaption("Splash");
            CloseTimer.setInterval(50);
            CloseTimer.setOnTimer([this] { CloseTimer.setEnabled(false); Close(); });
            created();
        }
        Label Text{*this, "Starting"};
        Timer CloseTimer{loop()};
    };
    Splash splash(app);
    // Closed by Close() with no modal result set, ShowModal returns mrCancel, and the window is
    // hidden afterwards.
    EXPECT_EQ(splash.ShowModal(), mrCancel);
    EXPECT_FALSE(view.windowOf(splash)->isVisible());
}

TEST_F(QtViewTest, FreedFormLeavesTheViewClean) {
    // Created through the application, this form becomes the main form; OnClose choosing Free
    // makes closing destroy it.
    auto& form = app.CreateForm<TestForm>();
    form.OnClose = [](CloseAction& action) { action = CloseAction::Free; };
    form.Show();
    settle();
    ASSERT_NE(view.windowOf(form), nullptr);
    QWidget* window = view.windowOf(form);
    // F2 passes through the form's key preview just before the window is closed.
    QTest::keyClick(window, Qt::Key_F2);
    window->close();                               // the person's close box
    // The form is freed through the loop, so the test waits up to 5 s for the application's form
    // list to empty.
    EXPECT_TRUE(loop.runUntil([&] { return app.forms().empty(); }, 5000));
    EXPECT_TRUE(app.Terminated());                 // it was the main form
}

TEST(QtDialogsFilter, VclFiltersBecomeQtNameFilters) {
    // Filters are pipe-separated description and pattern pairs; a description already holding its
    // pattern is kept as it is, otherwise " (pattern)" is appended, so "All files" with "*.*"
    // becomes "All files (*.*)". Empty input yields no filters.
    auto f = qt::qtNameFilters("Config files (*.cnf)|*.cnf|All files|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], "Config files (*.cnf)");
    EXPECT_EQ(f[1], "All files (*.*)");
    EXPECT_TRUE(qt::qtNameFilters("").empty());
}

} // namespace

namespace {

TEST_F(QtViewTest, LogMemoFollowsAppendsAndLastLineRewrites) {
    TestForm form(app);
    form.Show();
    settle();
    auto* memo = dynamic_cast<QPlainTextEdit*>(view.widgetOf(form.Log));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), "Reading HEX File...\nOK!");
    // The last line "OK!" becomes "FAIL!"; after three appends, "Page 2" is the last line and
    // becomes "Page 2 done".
    form.Log.replaceLastLine("FAIL!");
    for (int i = 0; i < 3; ++i) form.Log.addLine("Page " + std::to_string(i));
    form.Log.replaceLastLine("Page 2 done");
    EXPECT_EQ(memo->toPlainText(), "Reading HEX File...\nFAIL!\nPage 0\nPage 1\nPage 2 done");
    // After clear the next line is the only one, with no blank line before it.
    form.Log.clear();
    form.Log.addLine("again");
    EXPECT_EQ(memo->toPlainText(), "again");
}

// Answers the modal box that the dialog call opens, from the loop, with the given button.
void answerNextBox(QMessageBox::StandardButton button, QString* seenText, QString* seenTitle) {
    // The timer is armed before the blocking dialog call; 50 ms later it fires inside the box's
    // own modal loop, records the box's text and title, and presses the requested button.
    QTimer::singleShot(50, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // When no message box is modal yet, nothing is recorded and no button is pressed.
        if (!box) return;
        *seenText = box->text();
        *seenTitle = box->windowTitle();
        // A button the box does not have is not pressed.
        if (QAbstractButton* b = box->button(button)) b->click();
    });
}

// QtDialogs is used directly here, with no Application or loop object.
TEST(QtDialogsTest, MessageAndExceptionBoxesAreModalAndReportTheButton) {
    qt::QtDialogs dialogs;
    QString text, title;
    answerNextBox(QMessageBox::No, &text, &title);
    // Pressing No maps to mrNo, and the first two arguments become the text and the title.
    EXPECT_EQ(dialogs.messageBox("Overwrite?", "Save", MsgIcon::Question, MsgButtons::YesNo), mrNo);
    EXPECT_EQ(text, "Overwrite?");
    EXPECT_EQ(title, "Save");
    answerNextBox(QMessageBox::Ok, &text, &title);
    EXPECT_EQ(dialogs.messageBox("Input range error!", "Warning", MsgIcon::Warning, MsgButtons::OK), mrOk);
    answerNextBox(QMessageBox::Ok, &text, &title);
    // exceptionBox shows its first argument as the text and its second as the title.
    dialogs.exceptionBox("Hour < 0 or Hour > 23", "Ventilation");
    EXPECT_EQ(text, "Hour < 0 or Hour > 23");
    EXPECT_EQ(title, "Ventilation");
}

} // namespace

namespace {

TEST_F(QtViewTest, AHandlerMayDestroyItsOwnFormDuringAQtClick) {
    auto& form = app.CreateForm<TestForm>();
    form.Show();
    settle();
    bool destroyed = false;
    // The handler destroys the very form whose check box is still in the middle of handling the
    // click; the click must return without touching the destroyed controls.
    form.Ethernet.OnClick = [&] {
        app.destroyForm(form);
        destroyed = true;
    };
    auto* ethernet = widget<QCheckBox>(view, form.Ethernet);
    ASSERT_NE(ethernet, nullptr);
    QTest::mouseClick(ethernet, Qt::LeftButton, {}, QPoint(8, ethernet->height() / 2));
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(app.forms().empty());
    settle();   // the window goes later, quietly
}

} // namespace
