// Forms, the application object and the dialogs service.
#include "platform/controls/Controls.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SplashForm : public Form {
public:
    explicit SplashForm(Application& app) : Form(app) {
        CloseTimer.setInterval(2000);
        // Disabling the timer before Close stops it from firing again every 2000 ms once the form
        // has closed.
        CloseTimer.setOnTimer([this] { CloseTimer.setEnabled(false); Close(); });
        // OnCreate is assigned before created() is called, so the single call to created() is what
        // raises the count to 1.
        OnCreate = [this] { ++creates; };
        created();
    }
    Label Title{*this, "Splash"};
    // Built on the form's loop(), which here is the fixture's VirtualEventLoop, so the 2000 ms
    // passes in virtual time.
    Timer CloseTimer{loop()};
    int creates = 0;
};

class MainForm : public Form {
public:
    explicit MainForm(Application& app) : Form(app) {
        setKeyPreview(true);
        // With key preview on, every key pressed on the form reaches this handler first. Setting
        // F1 to 0 consumes it, so the focused control never sees it. lastShift keeps only the
        // shift state of the most recent key.
        OnKeyDown = [this](int& key, unsigned shift) {
            seenKeys.push_back(key);
            if (key == keys::F1) key = 0;    // consumed
            lastShift = shift;
        };
        Period.OnKeyPress = [this](char& key) { periodKeys.push_back(key); };
        // The test picks the CloseAction through closeAction, and closes counts how often OnClose
        // ran.
        OnClose = [this](CloseAction& action) { action = closeAction; ++closes; };
        OnCloseQuery = [this](bool& canClose) { canClose = allowClose; };
        OnShow = [this] { ++shows; };
        // destroyed points at a counter owned by the test; while it is null, destruction is not
        // counted.
        OnDestroy = [this] { if (destroyed) ++*destroyed; };
        created();
    }
    Edit Period{*this, "T"};
    Button Ok{*this, "OK"};
    std::vector<int> seenKeys, periodKeys;
    unsigned lastShift = 0;
    CloseAction closeAction = CloseAction::Hide;
    bool allowClose = true;
    int closes = 0, shows = 0;
    int* destroyed = nullptr;
};

// app takes references to loop and dialogs, so both must be declared above it, since members are
// built in declaration order.
struct FormTest : ::testing::Test {
    VirtualEventLoop loop;
    ScriptedDialogs dialogs;
    Application app{loop, dialogs};
};

TEST_F(FormTest, ModalFormEndsWhenItsOwnTimerClosesIt) {
    SplashForm splash(app);
    EXPECT_EQ(splash.creates, 1);
    const Millis start = loop.now();
    // No modal result is ever set, so ShowModal returns mrCancel when the timer closes the form at
    // start + 2000.
    EXPECT_EQ(splash.ShowModal(), mrCancel);
    EXPECT_EQ(loop.now() - start, 2000);
    EXPECT_FALSE(splash.Shown());
    EXPECT_FALSE(splash.Modal());
    EXPECT_EQ(splash.creates, 1);
}

TEST_F(FormTest, ModalResultEndsTheModalLoopUnlessTheCloseIsRefused) {
    MainForm dialog(app);
    dialog.Ok.setModalResult(mrOk);
    int attempts = 0;
    // At 10 ms the close is refused, so the modal loop keeps running. At 20 ms it is allowed and
    // the loop ends with mrOk. closes == 1 shows OnClose ran only for the allowed close.
    loop.startTimer(10, [&] { ++attempts; dialog.allowClose = false; dialog.Ok.click(); });
    loop.startTimer(20, [&] { ++attempts; dialog.allowClose = true; dialog.Ok.click(); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(dialog.closes, 1);
}

TEST_F(FormTest, KeyPreviewSeesKeysBeforeTheFocusedControl) {
    MainForm form(app);
    form.Show();
    form.Period.focus();
    // Trace: F2 with Shift is seen by the form but is no character. F1 is seen and consumed. Enter
    // pressed on Period is still previewed, which resets lastShift to ssNone, and then reaches
    // Period as character 13.
    form.pressKey(keys::F2, ssShift);
    form.pressKey(keys::F1);
    form.Period.pressKey(keys::Enter);
    EXPECT_EQ(form.seenKeys, (std::vector<int>{keys::F2, keys::F1, keys::Enter}));
    EXPECT_EQ(form.lastShift, ssNone);
    EXPECT_EQ(form.periodKeys, (std::vector<int>{13}));   // F1 was consumed, F2 is no character
    form.setKeyPreview(false);
    // With preview off, the form's OnKeyDown is skipped, so seenKeys stays at 3.
    form.pressKey(keys::F2);
    EXPECT_EQ(form.seenKeys.size(), 3u);
}

TEST_F(FormTest, CloseActionsAndTheMainForm) {
    auto& main = app.CreateForm<MainForm>();
    auto& second = app.CreateForm<MainForm>();
    EXPECT_EQ(app.MainForm(), &main);
    int destroyed = 0;
    second.destroyed = &destroyed;
    main.Show();
    second.Show();
    EXPECT_EQ(main.shows, 1);

    // CloseAction::None keeps the form shown even though the close box was used.
    second.closeAction = CloseAction::None;
    second.closeBox();
    EXPECT_TRUE(second.Shown());
    second.closeAction = CloseAction::Free;
    second.closeBox();
    EXPECT_FALSE(second.Shown());
    // With CloseAction::Free the form is only hidden at once. Destruction is queued on the loop,
    // and runPending carries it out.
    EXPECT_EQ(app.forms().size(), 2u);          // freed later, from the loop
    loop.runPending();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(app.forms().size(), 1u);

    main.allowClose = false;
    // A refused close of the main form leaves the application running.
    main.Close();
    EXPECT_FALSE(app.Terminated());
    main.allowClose = true;
    main.Close();                                // hidden; closing the main form ends the program
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(main.Shown());
}

TEST_F(FormTest, FormNotOwnedByTheApplicationIsOnlyHiddenOnFree) {
    MainForm form(app);
    // This form was not made with CreateForm, so Free only hides it, and runPending destroys
    // nothing.
    form.closeAction = CloseAction::Free;
    form.Show();
    form.Close();
    loop.runPending();
    EXPECT_FALSE(form.Shown());
    EXPECT_EQ(app.forms().size(), 1u);
}

TEST_F(FormTest, TabMovesThroughFocusableControlsInOrder) {
    MainForm form(app);
    Label label(form, "not focusable");
    Edit hidden(form);
    Edit last(form);
    hidden.setVisible(false);
    form.Show();
    EXPECT_EQ(form.ActiveControl(), &form.Period);   // the first one when shown
    std::vector<Control*> visited;
    // Tab skips the label and the hidden edit, then wraps from last back to Period. Shift+Tab then
    // steps back from Period to last.
    for (int i = 0; i < 3; ++i) {
        form.pressKey(keys::Tab);
        visited.push_back(form.ActiveControl());
    }
    EXPECT_EQ(visited, (std::vector<Control*>{&form.Ok, &last, &form.Period}));
    form.pressKey(keys::Tab, ssShift);
    EXPECT_EQ(form.ActiveControl(), &last);
}

TEST_F(FormTest, ControlsMadeAtRunTimeBelongToTheForm) {
    MainForm form(app);
    auto& extra = form.make<Edit>(form, "X");
    // Typing into the control made at run time also makes it the active control.
    extra.type("5");
    EXPECT_EQ(form.ActiveControl(), &extra);
    EXPECT_EQ(form.children().back(), &extra);
}

TEST_F(FormTest, ExceptionsEscapingHandlersAndTimers) {
    app.setTitle("Vexo Manager");
    MainForm form(app);
    int after = 0;
    // The exception is caught at click() and reported through dialogs with the application title
    // as caption, so ++after never runs.
    form.Ok.OnClick = [&] {
        throw std::runtime_error("Hour < 0 or Hour > 23");
        ++after;
    };
    form.Ok.click();                              // never throws at the operator
    Timer timer(loop);
    timer.setInterval(100);
    // guard() sends the timer's exception to the dialogs instead of out of advance(); compare the
    // TimerException test below.
    timer.setOnTimer(guard([] { throw EConvertError("'x' is not a valid integer value"); }));
    loop.advance(100);
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Exception), 2u);
    EXPECT_EQ(dialogs.messages()[0].text, "Hour < 0 or Hour > 23");
    EXPECT_EQ(dialogs.messages()[0].caption, "Vexo Manager");
    EXPECT_EQ(dialogs.messages()[1].text, "'x' is not a valid integer value");
    EXPECT_EQ(after, 0);
}

TEST_F(FormTest, MessageBoxFlagsAndScriptedAnswers) {
    // With no answer queued, the scripted box returns the first button of each set: mrOk, mrYes or
    // mrRetry.
    struct Case { unsigned flags; MsgIcon icon; MsgButtons buttons; ModalResult defaultAnswer; };
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, MsgIcon::Warning, MsgButtons::OK, mrOk},
        {MB_YESNO | MB_ICONQUESTION, MsgIcon::Question, MsgButtons::YesNo, mrYes},
        {MB_OKCANCEL | MB_ICONERROR, MsgIcon::Error, MsgButtons::OKCancel, mrOk},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, MsgIcon::Information, MsgButtons::RetryCancel, mrRetry},
        {MB_YESNOCANCEL, MsgIcon::None, MsgButtons::YesNoCancel, mrYes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.MessageBox("text", "caption", c.flags), c.defaultAnswer);
        EXPECT_EQ(dialogs.last().icon, c.icon);
        EXPECT_EQ(dialogs.last().buttons, c.buttons);
    }
    // A queued answer replaces that default for the next box only.
    dialogs.queueAnswer(mrNo);
    EXPECT_EQ(app.MessageBox("Overwrite?", "Save", MB_YESNO), mrNo);
    EXPECT_TRUE(dialogs.shown("Overwrite?"));
    std::vector<std::string> whileOpen;
    // onShow runs while the box is open, before MessageBox returns.
    dialogs.onShow = [&](const ScriptedDialogs::Record& r) { whileOpen.push_back(r.text); };
    app.MessageBox("Input range error!", "Warning", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(whileOpen, (std::vector<std::string>{"Input range error!"}));
}

TEST_F(FormTest, FileDialogComponents) {
    MainForm form(app);
    SaveDialog save(form);
    save.setTitle("Save configuration");
    save.setDefaultExt("cnf");
    save.setFilter("Config files (*.cnf)|*.cnf");
    save.setOverwritePrompt(true);
    OpenDialog open(form);
    open.setFileMustExist(true);

    // Answers are taken in queue order. The save gets "/tmp/board" and has DefaultExt "cnf"
    // appended. The first open gets nullopt and is cancelled. The second open gets the hex path as
    // given.
    dialogs.queueFileName("/tmp/board");
    dialogs.queueFileName(std::nullopt);
    dialogs.queueFileName("/tmp/fw.v2/image.hex");
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), "/tmp/board.cnf");
    EXPECT_FALSE(open.Execute());               // cancelled
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), "/tmp/fw.v2/image.hex");
    EXPECT_FALSE(open.Execute());               // nothing queued: cancelled
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Save), 1u);
    const auto& r = dialogs.records().front();
    EXPECT_EQ(r.caption, "Save configuration");
    EXPECT_TRUE(r.request.OverwritePrompt);
    EXPECT_EQ(r.request.Filter, "Config files (*.cnf)|*.cnf");
    // Cancelled opens are recorded too, so three Open records exist against one Save.
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Open), 3u);
}

TEST_F(FormTest, ApplicationRunEndsWhenTheMainFormCloses) {
    auto& main = app.CreateForm<MainForm>();
    loop.startTimer(500, [&] { main.Close(); });
    // Run shows the main form once and returns when its close at 500 virtual ms terminates the
    // application.
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(loop.now(), 500);
    EXPECT_EQ(main.shows, 1);
}

} // namespace

namespace {

TEST(TimerException, ATimerWhoseHandlerThrewKeepsTicking) {
    VirtualEventLoop loop;
    Timer timer(loop);
    int ticks = 0;
    timer.setInterval(100);
    timer.setOnTimer([&] {
        if (++ticks == 1) throw std::runtime_error("once");
    });
    // Unguarded, the first tick's exception leaves advance(), but the timer stays enabled.
    // advance(200) then ticks at 200 and 300, giving 3 ticks in all.
    EXPECT_THROW(loop.advance(100), std::runtime_error);   // without guard() it reaches the loop
    loop.advance(200);
    EXPECT_EQ(ticks, 3);
}

} // namespace
