// How the Qt view draws a form's window: the frame and client size the form gives, the
// metrics a page author counts on, controls placed where the form says, fields wide
// enough for their longest value, the status bar's reading order, and a change that
// repaints only the widget showing it.
#include "platform/controls/Controls.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "tests/platform_qt/ViewChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Like the other view fixture, but settle runs the loop for 30 ms and then calls viewcheck::flush.
struct ViewTest : ::testing::Test {
    qt::QtEventLoop loop;
    ScriptedDialogs dialogs;
    Application app{loop, dialogs};
    qt::QtView view{app};
    void settle() {
        loop.runUntil([] { return false; }, 30);
        viewcheck::flush();
    }
    // Shows the form, lets the loop settle, and returns the Qt window that now stands for it.
    QWidget* shown(Form& form) {
        form.Show();
        settle();
        return view.windowOf(form);
    }
    // Where a control's widget sits in the window (its caption label included).
    QRect inWindow(Form& form, const Control& c) {
        QWidget* w = view.widgetOf(c);
        // A line edit with a parent is measured by that parent, so the rectangle covers the
        // caption label beside the field.
        if (auto* line = qobject_cast<QLineEdit*>(w); line && line->parentWidget()) w = line->parentWidget();
        // The widget's origin is mapped into window coordinates; the size is the widget's own.
        return QRect(w->mapTo(view.windowOf(form), QPoint(0, 0)), w->size());
    }
};

// ---- the metrics a page author counts on ------------------------------------------------

class MetricsForm : public Form {
public:
    // A 400 by 300 form with three numeric edits limited to 3 characters and one each of the usual
    // controls, laid out automatically so the spacing rules can be measured.
    explicit MetricsForm(Application& app) : Form(app) {
        setClientSize(400, 300);
        for (Edit* e : {&First, &Second, &Value}) e->setMaxLength(3);
        created();
    }
    GroupBox Box{*this, " Two edits "};
    Edit First{Box, "First", EditType::Numeric};
    Edit Second{Box, "Second", EditType::Numeric};
    Row Others{*this};
    CheckBox Check{Others, "Check"};
    Label Text{Others, "Label"};
    Button Push{Others, "Push"};
    Led Lamp{Others};
    ProgressBar Progress{Others};
    Grid Settings{*this, 2};
    Row ValueRow{Settings};
    Edit Value{ValueRow, "Value", EditType::Numeric};
    UpDown ValueUpDown{ValueRow, &Value};
    Label Unit{Settings, "min"};
    PageControl Pages{*this};
    TabSheet Page{Pages, "Page"};
    Label OnPage{Page, "On the page"};
    StatusBar Status{*this};
};

TEST_F(ViewTest, MetricsAPageAuthorCountsOn) {
    MetricsForm form(app);
    QWidget* window = shown(form);
    ASSERT_NE(window, nullptr);
    const QFontMetrics fm(QApplication::font());
    // An 11 px application font gives 13 px lines and 6 px digits; every pixel figure below is
    // worked out from this font.
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
    EXPECT_EQ(fm.height(), 13);
    EXPECT_EQ(fm.horizontalAdvance(QLatin1Char('0')), 6);

    // Row heights.
    EXPECT_EQ(inWindow(form, form.First).height(), 21);
    EXPECT_EQ(view.widgetOf(form.First)->height(), 21);
    EXPECT_EQ(inWindow(form, form.Check).height(), 17);
    EXPECT_EQ(inWindow(form, form.Text).height(), 13);
    EXPECT_EQ(inWindow(form, form.Push).height(), 23);
    EXPECT_EQ(inWindow(form, form.Lamp).size(), QSize(13, 13));
    EXPECT_EQ(inWindow(form, form.Progress).height(), 17);

    // The form keeps 4 px round its content; controls 4 px apart.
    const QRect box = inWindow(form, form.Box);
    EXPECT_EQ(box.topLeft(), QPoint(4, 4));
    // QRect::bottom() is top + height - 1, hence the + 1 before the 4 px gap.
    EXPECT_EQ(inWindow(form, form.Others).top(), box.bottom() + 1 + 4);
    // A group box: 19 px above its first control, 6 px at its sides, 6 px below.
    const QRect first = inWindow(form, form.First), second = inWindow(form, form.Second);
    EXPECT_EQ(first.top() - box.top(), 19);
    EXPECT_EQ(first.left() - box.left(), 6);
    EXPECT_EQ(box.right() - first.right(), 6);
    EXPECT_EQ(second.top() - first.bottom() - 1, 4);
    EXPECT_EQ(box.bottom() - second.bottom(), 6);
    // 19 above, 21 for First, 4 between, 21 for Second and 6 below make 71, written as 25 * 2 +
    // 21.
    EXPECT_EQ(box.height(), 25 * 2 + 21);

    // A grid's next column starts 4 px after the widest cell; an up-down is 15 x 21.
    const QRect valueRow = inWindow(form, form.ValueRow);
    // QRect::right() is inclusive, so the next column starts 1 + 4 px after the widest cell of the
    // first.
    EXPECT_EQ(inWindow(form, form.Unit).left(), valueRow.right() + 1 + 4);
    EXPECT_EQ(inWindow(form, form.ValueUpDown).size(), QSize(15, 21));

    // A tab page: 19 px of tabs above it, a 2 px frame at its other sides, controls
    // 4 px inside.
    const QRect pages = inWindow(form, form.Pages);
    const QRect onPage = inWindow(form, form.OnPage);
    const QRect page = inWindow(form, form.Page);
    // Growing the page by 2 px left, 19 px top, 2 px right and 2 px bottom gives the whole page
    // control.
    EXPECT_EQ(page.adjusted(-2, -19, 2, 2), pages);
    EXPECT_EQ(onPage.topLeft() - page.topLeft(), QPoint(4, 4));

    // The status bar: the whole width at the bottom, 19 px.
    EXPECT_EQ(inWindow(form, form.Status), QRect(0, 300 - 19, 400, 19));
    // viewcheck::problems must report nothing for this window; its list is printed when it does
    // not.
    EXPECT_TRUE(viewcheck::problems(window).empty()) << ::testing::PrintToString(viewcheck::problems(window));
}

// ---- the window's frame -------------------------------------------------------------------

TEST_F(ViewTest, TheFrameIsTheFormsBorderStyleIconsAndClientSize) {
    struct Case {
        BorderStyle border;
        unsigned icons;
        viewcheck::Frame frame;
    };
    const QSize client(271, 94);
    // Sizeable with every icon keeps the frame's defaults; Single drops resizing and maximizing
    // even with biMaximize; a help button is expected only when minimize is absent; Dialog never
    // minimizes, and without icons cannot be closed.
    const Case cases[] = {
        {BorderStyle::Sizeable, biSystemMenu | biMinimize | biMaximize, {.client = client}},
        {BorderStyle::Single, biSystemMenu | biMinimize | biMaximize,
         {.client = client, .resizable = false, .maximizable = false}},
        {BorderStyle::Single, biSystemMenu | biMinimize | biHelp,
         {.client = client, .resizable = false, .maximizable = false}},
        {BorderStyle::Single, biSystemMenu | biHelp,
         {.client = client, .resizable = false, .maximizable = false, .minimizable = false, .help = true}},
        {BorderStyle::Dialog, biSystemMenu | biMinimize,
         {.client = client, .resizable = false, .maximizable = false, .minimizable = false}},
        {BorderStyle::Dialog, 0,
         {.client = client, .resizable = false, .maximizable = false, .minimizable = false, .closable = false}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each failure is labelled with the index of its case.
        SCOPED_TRACE(n++);
        Form form(app);
        form.setBorderStyle(c.border);
        form.setBorderIcons(c.icons);
        form.setClientSize(271, 94);
        // Declared after the form, the label is destroyed before it at the end of each iteration.
        Label text{form, "Some text"};
        QWidget* window = shown(form);
        EXPECT_EQ(viewcheck::frameOf(window), c.frame);
        // Content that would need more room does not stretch a fixed window.
        text.setCaption(std::string(200, 'W'));
        settle();
        // Only fixed frames are held to the client size; sizeable windows are not checked here.
        if (!c.frame.resizable) {
            EXPECT_EQ(window->size(), client);
        }
    }
}

TEST_F(ViewTest, WindowsAreCentredOnTheScreenOrOnTheMainWindow) {
    Form main(app);
    app.setMainForm(&main);
    main.setBorderStyle(BorderStyle::Single);
    main.setClientSize(720, 540);
    main.setPosition(FormPosition::ScreenCenter);
    QWidget* mainWindow = shown(main);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame's centre must lie within 2 px, Manhattan distance, of the centre of the primary
    // screen's available area.
    EXPECT_LE((mainWindow->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    // Moving the main window away from the screen centre first means the next check cannot pass by
    // both windows simply sitting at the screen centre.
    mainWindow->move(30, 40);
    Form error(app);
    error.setBorderStyle(BorderStyle::Dialog);
    error.setClientSize(270, 94);
    error.setStayOnTop(true);
    error.setPosition(FormPosition::MainFormCenter);
    QWidget* errorWindow = shown(error);
    EXPECT_LE((errorWindow->frameGeometry().center() - mainWindow->frameGeometry().center()).manhattanLength(), 2);
    // StayOnTop shows up in the window's frame as on-top.
    EXPECT_TRUE(viewcheck::frameOf(errorWindow).onTop);
}

// ---- placed controls ----------------------------------------------------------------------

TEST_F(ViewTest, PlacedControlsKeepTheirPositionAndSize) {
    Form form(app);
    form.setBorderStyle(BorderStyle::Dialog);
    form.setClientSize(271, 94);
    Label big{form, "Communication error!"};
    // Bounds are in client coordinates; the label inside the group box is placed relative to the
    // box.
    big.setBounds(40, 32, 182, 24);
    big.setFontHeight(19);
    big.setFontColor(clRed);
    big.setAlignment(Alignment::Center);
    Label small{form, "ok"};
    small.setBounds(10, 70, 50, 16);
    GroupBox box{form, " Box "};
    Label inBox{box, "in the box"};
    inBox.setBounds(8, 20, 80, 13);
    box.setBounds(150, 60, 110, 34);
    QWidget* window = shown(form);

    EXPECT_EQ(view.widgetOf(small)->geometry(), QRect(10, 70, 50, 16));
    EXPECT_EQ(view.widgetOf(inBox)->geometry(), QRect(8, 20, 80, 13));
    EXPECT_EQ(view.widgetOf(box)->geometry(), QRect(150, 60, 110, 34));
    // Too wide for 182 px in 19 px characters, the label widens around its centre.
    QWidget* label = view.widgetOf(big);
    EXPECT_EQ(label->font().pixelSize(), 19);
    EXPECT_EQ(label->geometry().top(), 32);
    EXPECT_EQ(label->geometry().height(), 24);
    EXPECT_GT(label->width(), 182);
    // The centre stays at x = 40 + 182 / 2 = 131 while the width grows.
    EXPECT_EQ(label->geometry().center().x(), 40 + 182 / 2);
    EXPECT_TRUE(viewcheck::problems(window).empty()) << ::testing::PrintToString(viewcheck::problems(window));
}

// ---- widths -------------------------------------------------------------------------------

TEST_F(ViewTest, EveryEditShowsItsLongestValueWhole) {
    Form form(app);
    form.setClientSize(400, 400);
    struct Case {
        Edit* edit;
        const char* longest;
    };
    auto& minutes = form.make<Edit>(form, "Socket Timeout:", EditType::Numeric);
    minutes.setMaxLength(5);
    auto& signedWord = form.make<Edit>(form, "TCP Timeout:", EditType::Numeric);
    signedWord.setMaxLength(5);
    signedWord.setSigned(true);
    auto& mac = form.make<Edit>(form, "MAC Addr.:", EditType::Hex);
    mac.setMaxLength(12);
    auto& scaled = form.make<Edit>(form, "", EditType::Float);
    scaled.setMaxLength(6);
    auto& ip = form.make<IPEdit>(form, "IP:");
    auto& time = form.make<MaskEdit>(form, "Start");
    // The longest value for each type and length: 5 digits, a minus and 5 digits, 12 hex digits, 6
    // characters of float, 15 of a dotted address, 5 of a time; minutes and mac get two values
    // each, so different characters of the same count are checked.
    const Case cases[] = {{&minutes, "71582"}, {&minutes, "88888"},    {&signedWord, "-32768"},
                          {&mac, "DDDDDDDDDDDD"}, {&mac, "BBBBBBBBBBBB"}, {&scaled, "9999.9"},
                          {&ip, "255.255.255.255"}, {&time, "23:59"}};
    QWidget* window = shown(form);
    for (const Case& c : cases) {
        c.edit->setText(c.longest);
        settle();
        auto* line = qobject_cast<QLineEdit*>(view.widgetOf(*c.edit));
        ASSERT_NE(line, nullptr);
        // Each edit must show its longest value entirely at the width the view chose.
        EXPECT_TRUE(viewcheck::showsWhole(*line, QString::fromStdString(c.longest))) << c.longest;
        // ... and not much more: room for two more characters would be a wasted column.
        EXPECT_FALSE(viewcheck::showsWhole(*line, QString::fromStdString(std::string(c.longest) + "88")))
            << c.longest;
    }
    EXPECT_TRUE(viewcheck::problems(window).empty()) << ::testing::PrintToString(viewcheck::problems(window));
}

TEST_F(ViewTest, ALabelWithoutAutoSizeKeepsItsWidthAndShortensItsTextInTheMiddle) {
    Form form(app);
    form.setBorderStyle(BorderStyle::Single);
    form.setClientSize(300, 60);
    Row row{form};
    Label fileName{row};
    // With AutoSize off and a width of 150 the label keeps that width whatever its caption.
    fileName.setAutoSize(false);
    fileName.setWidth(150);
    Button browse{row, "Browse"};
    QWidget* window = shown(form);
    const int browseLeft = view.widgetOf(browse)->x();
    fileName.setCaption("vexo_firmware_release_candidate_2026_01_12_build_4711_signed.hex");
    settle();
    auto* label = qobject_cast<QLabel*>(view.widgetOf(fileName));
    EXPECT_EQ(label->width(), 150);
    // Browse stays where it was, so the long caption did not push the row apart.
    EXPECT_EQ(view.widgetOf(browse)->x(), browseLeft);
    // The text is shortened in the middle: both its start and its end stay visible.
    EXPECT_TRUE(label->text().startsWith("vexo_")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("signed.hex")) << label->text().toStdString();
    EXPECT_TRUE(viewcheck::problems(window).empty()) << ::testing::PrintToString(viewcheck::problems(window));
}

// ---- the status bar -----------------------------------------------------------------------

TEST_F(ViewTest, AStatusBarReadsRightToLeftWhenTheFormSaysSo) {
    Form form(app);
    form.setClientSize(400, 60);
    StatusBar left{form};
    StatusBar right{form};
    // Both bars get a 160 px panel holding "3" and an empty 50 px panel.
    for (StatusBar* bar : {&left, &right}) bar->setPanels({{"3", 160}, {"", 50}});
    right.setRightToLeft(true);
    shown(form);
    // The short text "3": at the left of its panel, or at its right.
    const QRect panel(0, 4, 160, 12);
    const QImage l = view.widgetOf(left)->grab().toImage();
    const QImage r = view.widgetOf(right)->grab().toImage();
    // The scanned area trims 3 px on the left and 8 px on the right, x from 3 to 151; left to
    // right the ink ends before x 20, right to left it starts after x 130.
    EXPECT_LT(viewcheck::inkRight(l, panel.adjusted(3, 0, -8, 0)), 20);
    EXPECT_GT(viewcheck::inkLeft(r, panel.adjusted(3, 0, -8, 0)), 130);
}

// ---- what a change repaints ------------------------------------------------------------------

class ValuesForm : public Form {
public:
    // A read-only, right-aligned 60 px edit and three status panels of 160, 200 and 50 px, so each
    // change can be checked against one widget.
    explicit ValuesForm(Application& app) : Form(app) {
        setBorderStyle(BorderStyle::Single);
        setClientSize(500, 200);
        Value.setReadOnly(true);
        Value.setWidth(60);
        Value.setAlignment(Alignment::Right);
        Status.setPanels({{"Control Status:", 160}, {"Debug var:", 200}, {"", 50}});
        created();
    }
    GroupBox Box{*this, " Values ", Container::Layout::Grid};
    Edit Value{Box, "Sensor 1"};
    Label Time{Box, "00:00:00"};
    Led Lamp{Box};
    CheckBox Stop{Box, "Frost possibility"};
    Button StartStop{Box, "Start", Button::Kind::Graphic};
    ProgressBar Progress{Box};
    StatusBar Status{*this};

    // One poll: every value set again, as a reply decoder does.
    struct Values {
        std::string value = "21.55", time = "09:05:03", status = "Control Status: 3", caption = "Start";
        bool lamp = false, stop = false;
        int progress = 10;
    };
    void show(const Values& v) {
        Value.setText(v.value);
        Value.setFontColor(clGreen);
        Time.setCaption(v.time);
        Lamp.setActive(v.lamp);
        Stop.setChecked(v.stop);
        StartStop.setCaption(v.caption);
        Progress.setPosition(v.progress);
        Status.setPanelText(0, v.status);
        Status.setPanelText(1, "Debug var: 0 0x0000");
    }
};

TEST_F(ViewTest, APollThatChangesOneValueRepaintsThatWidgetOnly) {
    ValuesForm form(app);
    ValuesForm::Values v;
    // Showing the values before and after the window appears, then settling, lets first paints and
    // layout finish before anything is counted.
    form.show(v);
    shown(form);
    form.show(v);
    settle();

    struct Case {
        const char* what;
        std::function<void(ValuesForm::Values&)> change;
        const Control* painted;
    };
    const Case cases[] = {
        {"edit", [](auto& v) { v.value = "21.6"; }, &form.Value},
        {"label", [](auto& v) { v.time = "09:05:04"; }, &form.Time},
        {"lamp", [](auto& v) { v.lamp = true; }, &form.Lamp},
        {"check box", [](auto& v) { v.stop = true; }, &form.Stop},
        {"button caption", [](auto& v) { v.caption = "Stop"; }, &form.StartStop},
        {"progress", [](auto& v) { v.progress = 50; }, &form.Progress},
        {"status panel", [](auto& v) { v.status = "Control Status: 4"; }, &form.Status},
    };
    // The counter starts only after the window has settled, so it sees nothing of the first
    // showing.
    viewcheck::PaintCounter counter;
    // Setting the same values again must paint nothing at all.
    form.show(v);
    settle();
    EXPECT_TRUE(counter.paints.empty()) << ::testing::PrintToString(counter.paintedWidgets());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // v is not reset between cases, so each change builds on the previous ones and only the
        // newest field differs from the last show.
        counter.reset();
        c.change(v);
        form.show(v);
        settle();
        // Exactly one widget repaints, it is the one showing the changed value, and no layout is
        // requested.
        ASSERT_EQ(counter.paints.size(), 1u) << ::testing::PrintToString(counter.paintedWidgets());
        EXPECT_EQ(counter.paints.begin()->first, view.widgetOf(*c.painted));
        EXPECT_EQ(counter.layoutRequests, 0);
    }
    // The status bar repaints the panel whose text changed, not the bar.
    EXPECT_EQ(counter.painted[view.widgetOf(form.Status)].boundingRect().width(), 160);
}

} // namespace
