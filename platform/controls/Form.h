#pragma once
// Forms (windows) and the application object that owns the loop, the dialogs and
// the forms created through it.

#include "platform/controls/Control.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/EventLoop.h"

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

class Application;

enum class CloseAction { None, Hide, Free, Minimize };
enum class FormPosition { Designed, ScreenCenter, DesktopCenter, MainFormCenter };
enum class BorderStyle { Sizeable, Single, Dialog, None };
// Border icons (bit set).
enum BorderIcons : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// Implemented by the view (Qt): learns when forms appear and go.
class FormView {
public:
    virtual ~FormView() = default;
    virtual void formShown(Form& form) = 0;      // Show() or ShowModal() (form.Modal() tells)
    virtual void formHidden(Form& form) = 0;
    virtual void formDestroyed(Form& form) = 0;
};

class Form : public Container {
public:
    explicit Form(Application& app);
    ~Form() override;

    Application& app() const { return FApp; }
    EventLoop& loop() const;
    Dialogs& dialogs() const;

    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    void setClientSize(int width, int height);
    FormPosition Position() const { return FPosition; }
    void setPosition(FormPosition position);
    BorderStyle FormBorderStyle() const { return FBorderStyle; }
    void setBorderStyle(BorderStyle style);
    unsigned FormBorderIcons() const { return FBorderIcons; }
    void setBorderIcons(unsigned icons);
    bool StayOnTop() const { return FStayOnTop; }
    void setStayOnTop(bool stayOnTop);
    bool KeyPreview() const { return FKeyPreview; }
    void setKeyPreview(bool preview) { FKeyPreview = preview; }

    // Focus: the control that has it (nullptr = none). Setting it from code moves the
    // focus without running any OnExit/OnEnter (the initial focus of a window).
    Control* ActiveControl() const { return FActive; }
    void setActiveControl(Control* control);

    // Runs OnCreate once. A form class calls it as the last statement of its
    // constructor (Application::CreateForm and Show call it too; it runs only once).
    void created();
    bool isCreated() const { return FCreated; }

    // Shows the window (OnShow runs when it becomes visible).
    void Show();
    void Hide();
    bool Shown() const { return FShown; }
    // Shows the window modally: runs the event loop until the form is closed or
    // ModalResult is set, then hides it and returns ModalResult (mrCancel when
    // closed without one). Should the loop give up (a virtual-time test loop with
    // nothing left to run), it returns mrCancel rather than hang.
    ModalResult ShowModal();
    bool Modal() const { return FModal; }
    ModalResult modalResult() const { return FModalResult; }
    // Setting a non-zero result while the form runs modally closes it.
    void setModalResult(ModalResult result);

    // Closes the window: OnCloseQuery (may refuse), then OnClose with the action
    // (Hide by default; the main form's close ends the application). Free hides the
    // window and destroys it later from the event loop (forms created through the
    // application only; others are hidden).
    void Close();
    // Destroys the form later from the event loop (if owned by the application).
    void Release();
    bool releasePending() const { return FReleasePending; }

    Event<Control&> OnCreate;
    Event<Control&> OnShow;
    Event<Control&> OnHide;
    Event<Control&, bool&> OnCloseQuery;
    Event<Control&, CloseAction&> OnClose;
    Event<Control&> OnDestroy;   // raised by the application before it destroys an owned form
    Event<Control&, int&, unsigned> OnKeyDown;   // key, shift; set key = 0 to consume it

    // Operator: a key pressed in the window. With KeyPreview, OnKeyDown sees it first;
    // then it goes to the focused control (Enter reaches its OnKeyPress as 13).
    void pressKey(int key, unsigned shift = ssNone) override;
    // Operator: the window's close box.
    void closeBox() { Close(); }
    // Operator: Tab / Shift+Tab.
    void focusNext(bool backwards = false);

    // Controls created at run time, owned by the form.
    template <class T, class... A>
    T& make(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        FOwned.push_back(std::move(owned));
        return ref;
    }

    // Focus machinery (used by Control).
    bool moveFocus(Control* target, bool runExit);
    std::vector<Control*> focusOrder() const;

private:
    friend class Control;
    friend class Application;
    void controlGone(Control& control);

    Application& FApp;
    std::string FCaption;
    int FClientWidth = 0;
    int FClientHeight = 0;
    FormPosition FPosition = FormPosition::Designed;
    BorderStyle FBorderStyle = BorderStyle::Sizeable;
    unsigned FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    bool FStayOnTop = false;
    bool FKeyPreview = false;
    Control* FActive = nullptr;
    Control* FExiting = nullptr;     // control whose OnExit runs now
    bool FRefocused = false;          // its exit handler asked for the focus
    bool FCreated = false;
    bool FShown = false;
    bool FModal = false;
    bool FClosing = false;
    bool FReleasePending = false;
    ModalResult FModalResult = mrNone;
    std::vector<std::unique_ptr<Control>> FOwned;
};

class Application {
public:
    Application(EventLoop& loop, Dialogs& dialogs);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application constructed last and still alive (nullptr if none).
    static Application* current();

    EventLoop& loop() const { return FLoop; }
    Dialogs& dialogs() const { return *FDialogs; }
    void setDialogs(Dialogs& dialogs) { FDialogs = &dialogs; }

    const std::string& Title() const { return FTitle; }
    void setTitle(std::string title) { FTitle = std::move(title); }
    const std::string& HelpFile() const { return FHelpFile; }
    void setHelpFile(std::string file) { FHelpFile = std::move(file); }

    // Creates a form owned by the application: T(app, args...), then its OnCreate.
    // The first form created this way becomes the main form.
    template <class T, class... A>
    T& CreateForm(A&&... args) {
        static_assert(std::is_base_of_v<Form, T>);
        auto owned = std::make_unique<T>(*this, std::forward<A>(args)...);
        T& ref = *owned;
        adopt(std::move(owned));
        ref.created();
        return ref;
    }
    Form* MainForm() const { return FMainForm; }
    void setMainForm(Form* form) { FMainForm = form; }
    // All forms that exist now (owned or not), in creation order.
    const std::vector<Form*>& forms() const { return FForms; }
    bool owns(const Form& form) const;

    // Shows the main form and runs the loop until Terminate() (or the main form closes).
    void Run();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }

    // The application's exception box with the error's message.
    void ShowException(const std::exception& error);
    void ShowException(const std::string& message);
    // Calls f; an exception is shown in the exception box instead of escaping.
    template <class F>
    void guarded(F&& f) noexcept {
        try { f(); } catch (...) { handleException(std::current_exception()); }
    }
    void handleException(std::exception_ptr error) noexcept;
    // Message box with Windows flags (MB_OK | MB_ICONWARNING ...); returns mrOk, mrYes ...
    ModalResult MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    FormView* view() const { return FView; }
    void setView(FormView* view) { FView = view; }

    // Destroys an owned form now (used by the deferred release).
    void destroyForm(Form& form);

private:
    friend class Form;
    void adopt(std::unique_ptr<Form> form);
    void registerForm(Form& form);
    void unregisterForm(Form& form);
    void scheduleRelease(Form& form);

    EventLoop& FLoop;
    Dialogs* FDialogs;
    std::string FTitle;
    std::string FHelpFile;
    Form* FMainForm = nullptr;
    std::vector<Form*> FForms;
    std::vector<std::unique_ptr<Form>> FOwned;
    bool FTerminated = false;
    FormView* FView = nullptr;
    Application* FPrevious = nullptr;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Wraps a closure (a timer handler) so an exception it throws goes to the current
// application's exception box: Timer.setOnTimer(platform::guard([this] { ReadTimerTimer(); })).
std::function<void()> guard(std::function<void()> f);

} // namespace platform
