/*
 * Implements forms and the application that owns them: focus movement between controls, modeless
 * and modal showing, and closing with its query and action handlers. It also covers deferred
 * destruction and the routing of handler exceptions to an exception box. A Form registers with its
 * Application when built and unregisters when destroyed. An Application may also own forms, and
 * the first one adopted becomes the main form. Releasing a form posts its destruction to the event
 * loop, and a shared alive flag lets posted work and modal loops notice that the Application is
 * gone.
 */
#include "platform/controls/Form.h"

#include "platform/controls/StdControls.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {
// The Application that reportHandlerException reports to; each Application constructor sets it,
// and the destructor hands it back through FPrevious.
Application* gCurrent = nullptr;

// Walks depth-first in child order, listing a focusable tab-stop control before its own children,
// which gives the Tab order. The children of a hidden or disabled container are skipped, though
// the container itself may still be listed.
void collectFocusable(const Container& c, std::vector<Control*>& out) {
    for (Control* child : c.children()) {
        if (child->CanFocus() && child->TabStop()) out.push_back(child);
        if (auto* sub = dynamic_cast<Container*>(child)) {
            if (!sub->Visible() || !sub->Enabled()) continue;
            if (auto* pages = dynamic_cast<PageControl*>(sub)) {
                // Only the page in front holds reachable controls.
                if (pages->ActivePage()) collectFocusable(*pages->ActivePage(), out);
                continue;
            }
            collectFocusable(*sub, out);
        }
    }
}

// Returns the first button, in the same depth-first order, that matches pred and can be operated;
// containers are not filtered here, only the button's canOperate().
template <class Pred>
Button* findButton(const Container& c, Pred pred) {
    for (Control* child : c.children()) {
        if (auto* b = dynamic_cast<Button*>(child); b && pred(*b) && b->canOperate()) return b;
        if (auto* sub = dynamic_cast<Container*>(child))
            if (Button* b = findButton(*sub, pred)) return b;
    }
    return nullptr;
}
} // namespace

// With no current Application the message goes to stderr; rethrowing is the only way to read what
// an exception_ptr holds.
void reportHandlerException(std::exception_ptr error) noexcept {
    if (Application* app = Application::current()) {
        app->handleException(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in handler\n");
    }
}

// Wraps f so an exception leaving it is reported like a handler's instead of reaching whoever
// calls the wrapper.
std::function<void()> guard(std::function<void()> f) {
    return [f = std::move(f)] {
        try {
            f();
        } catch (...) {
            reportHandlerException(std::current_exception());
        }
    };
}

// ---------------------------------------------------------------------------------

Form::Form(Application& app) : Container(*this), FApp(app) {
    // The form never takes the focus itself; Container(*this) makes it its own form.
    FFocusable = false;
    app.registerForm(*this);
}

Form::~Form() {
    // Owned children go before the view and the application are told, and FActive is cleared so
    // nothing reads a destroyed control.
    FOwned.clear();
    FActive = nullptr;
    if (FApp.view()) FApp.view()->formDestroyed(*this);
    // Unregistering also clears the application's main form if it was this one.
    FApp.unregisterForm(*this);
}

EventLoop& Form::loop() const { return FApp.loop(); }

Dialogs& Form::dialogs() const { return FApp.dialogs(); }

void Form::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

void Form::setClientSize(int width, int height) {
    FClientWidth = width;
    FClientHeight = height;
    changed();
}

void Form::setPosition(FormPosition position) {
    FPosition = position;
    changed();
}

void Form::setBorderStyle(BorderStyle style) {
    FBorderStyle = style;
    changed();
}

void Form::setBorderIcons(unsigned icons) {
    FBorderIcons = icons;
    changed();
}

void Form::setStayOnTop(bool stayOnTop) {
    FStayOnTop = stayOnTop;
    changed();
}

// Sets the focus directly: a control of another form is ignored, and unlike moveFocus no OnExit or
// OnEnter runs, only focusEntered().
void Form::setActiveControl(Control* control) {
    if (control != nullptr && &control->form() != this) return;
    FActive = control;
    if (control) control->focusEntered();
    changed();
}

// OnCreate runs once, on the first Show or ShowModal.
void Form::created() {
    if (FCreated) return;
    FCreated = true;
    OnCreate(*this);
}

void Form::Show() {
    created();
    if (FShown) return;
    FShown = true;
    OnShow(*this);
    if (!FShown) return;   // closed by its own OnShow
    // Without an active control, the first control in Tab order gets the focus.
    if (FActive == nullptr) {
        auto order = focusOrder();
        if (!order.empty()) setActiveControl(order.front());
    }
    if (FApp.view()) FApp.view()->formShown(*this);
    changed();
}

void Form::Hide() {
    if (!FShown) return;
    FShown = false;
    if (FApp.view()) FApp.view()->formHidden(*this);
    OnHide(*this);
    changed();
}

// Runs its own loop until a modal result is set, the window is hidden, or the application goes
// away. A second call while modal returns mrCancel at once. A form already shown is hidden first
// so it shows again as modal.
ModalResult Form::ShowModal() {
    created();
    if (FModal) return mrCancel;
    if (FShown) Hide();
    FModalResult = mrNone;
    FModal = true;
    // The weak copy expires if the Application is destroyed inside the loop; the method then
    // returns without touching the form again.
    std::weak_ptr<bool> appAlive = FApp.FAlive;
    Show();
    while (true) {
        const bool ended =
            loop().runUntil([&] { return FModalResult != mrNone || !FShown || appAlive.expired(); });
        if (appAlive.expired()) return mrCancel;
        if (!FShown) break;                 // Close() ran and hid the window
        if (!ended) {
            // The loop gave up: nothing is left that could ever close the window
            // (a test loop in virtual time). End it as cancelled instead of hanging.
            std::fprintf(stderr, "Modal window \"%s\" ended: nothing left to close it\n", FCaption.c_str());
            FModalResult = mrCancel;
            break;
        }
        // A modal result was set: the window closes, unless the close is refused.
        bool canClose = true;
        OnCloseQuery(*this, canClose);
        CloseAction action = CloseAction::Hide;
        if (canClose) OnClose(*this, action);
        // A refusal clears the result and the loop resumes, so setting a result again asks again.
        if (!canClose || action == CloseAction::None) {
            FModalResult = mrNone;
            continue;
        }
        // Release only posts the destruction, so the form stays valid through the lines below.
        FModal = false;
        Hide();
        if (action == CloseAction::Free) Release();
        break;
    }
    FModal = false;
    if (FShown) Hide();
    // A loop that ended by hiding without a result counts as cancelled.
    if (FModalResult == mrNone) FModalResult = mrCancel;
    return FModalResult;
}

void Form::setModalResult(ModalResult result) { FModalResult = result; }

void Form::Close() {
    // FClosing stops a Close() called from OnCloseQuery or OnClose from running the handlers a
    // second time.
    if (FClosing) return;
    FClosing = true;
    bool canClose = true;
    OnCloseQuery(*this, canClose);
    CloseAction action = CloseAction::Hide;
    if (canClose) OnClose(*this, action);
    FClosing = false;
    if (!canClose || action == CloseAction::None) return;
    // Read before anything is hidden or released.
    const bool isMain = FApp.MainForm() == this;
    // In a modal form, closing ends ShowModal: hiding stops its loop, which breaks before asking
    // again because the handlers already ran here.
    if (FModal) {
        if (FModalResult == mrNone) FModalResult = mrCancel;
        Hide();
        if (action == CloseAction::Free) Release();
        return;
    }
    switch (action) {
    // Minimize leaves the form shown; an accepted close of the main form still ends the
    // application below, whatever the action.
    case CloseAction::Minimize:
        break;
    case CloseAction::Free:
        Hide();
        Release();
        break;
    default:
        Hide();
        break;
    }
    if (isMain) FApp.Terminate();
}

// Only forms the Application owns can be released; FReleasePending keeps a second call from
// posting twice.
void Form::Release() {
    if (FReleasePending) return;
    if (!FApp.owns(*this)) return;
    FReleasePending = true;
    FApp.scheduleRelease(*this);
}

// With KeyPreview the form's OnKeyDown sees the key first, and a key that reads 0 afterwards goes
// no further.
void Form::pressKey(int key, unsigned shift) {
    if (FKeyPreview) {
        OnKeyDown(*this, key, shift);
        if (key == 0) return;
    }
    // An operable active control takes every key, so Tab, Enter and Escape below act only when no
    // such control has the focus.
    if (FActive != nullptr && FActive->canOperate()) {
        FActive->keyDown(key, shift);
        return;
    }
    if (key == keys::Tab) {
        focusNext((shift & ssShift) != 0);
    } else if (key == keys::Enter) {
        // Enter clicks the first operable Default button; Escape clicks the first operable Cancel
        // button.
        if (Button* b = findButton(*this, [](Button& b) { return b.Default(); })) b->click();
    } else if (key == keys::Escape) {
        if (Button* b = findButton(*this, [](Button& b) { return b.Cancel(); })) b->click();
    }
}

std::vector<Control*> Form::focusOrder() const {
    std::vector<Control*> out;
    collectFocusable(*this, out);
    return out;
}

void Form::focusNext(bool backwards) {
    auto order = focusOrder();
    Control* target = nullptr;
    if (!order.empty()) {
        auto it = std::find(order.begin(), order.end(), FActive);
        if (it == order.end()) {
            // When the focus is on no listed control, Tab starts at the first one and Shift+Tab at
            // the last.
            target = backwards ? order.back() : order.front();
        } else {
            std::size_t i = static_cast<std::size_t>(it - order.begin());
            std::size_t n = order.size();
            // Wraps around: with three controls, going backwards from index 0 gives (0 + 3 - 1) %
            // 3 = 2, the last one.
            target = order[backwards ? (i + n - 1) % n : (i + 1) % n];
        }
    }
    if (target == FActive) target = nullptr;   // the only field: the focus leaves it
    moveFocus(target, true);
}

// Returns false when an OnExit handler kept or moved the focus; target is then left unfocused.
bool Form::moveFocus(Control* target, bool runExit) {
    if (FExiting != nullptr) {
        // Called from inside an OnExit handler: that handler decides where the focus goes.
        FRefocused = true;
        // No OnEnter runs on this path, only focusEntered().
        FActive = target;
        if (target) target->focusEntered();
        changed();
        return true;
    }
    // Moving to the current control runs nothing.
    if (target == FActive) return true;
    Control* old = FActive;
    if (old != nullptr && runExit) {
        // focusLeaving runs before OnExit, so the handler sees the settled text, such as lined-up
        // mask fields.
        old->focusLeaving();
        FExiting = old;
        FRefocused = false;
        old->OnExit(*old);
        // The handler counts as redirecting if it called moveFocus (FRefocused) or changed FActive
        // another way, such as through setActiveControl.
        const bool redirected = FRefocused;
        FExiting = nullptr;
        if (redirected || FActive != old) {
            changed();
            return false;
        }
    }
    FActive = target;
    if (target) {
        target->focusEntered();
        target->OnEnter(*target);
    }
    changed();
    return true;
}

// Called when a control goes away, so FActive and FExiting never keep pointing at it.
void Form::controlGone(Control& control) {
    if (FActive == &control) FActive = nullptr;
    if (FExiting == &control) FExiting = nullptr;
}

// ---------------------------------------------------------------------------------

Application::Application(EventLoop& loop, Dialogs& dialogs) : FLoop(loop), FDialogs(&dialogs) {
    // Applications nest: the previous current one is remembered here and restored by the
    // destructor.
    FPrevious = gCurrent;
    gCurrent = this;
}

// The alive flag is marked and dropped first, so the weak copies held by posted releases and modal
// loops expire.
Application::~Application() {
    *FAlive = false;
    FAlive.reset();
    // Owned forms are destroyed newest first, each moved out of FOwned before its destructor runs,
    // so owns() is false for it meanwhile.
    while (!FOwned.empty()) {
        std::unique_ptr<Form> last = std::move(FOwned.back());
        FOwned.pop_back();
        last.reset();
    }
    // Only the current Application hands back to its predecessor.
    if (gCurrent == this) gCurrent = FPrevious;
}

Application* Application::current() { return gCurrent; }

bool Application::owns(const Form& form) const {
    for (const auto& f : FOwned)
        if (f.get() == &form) return true;
    return false;
}

// The first adopted form becomes the main form.
void Application::adopt(std::unique_ptr<Form> form) {
    if (FMainForm == nullptr) FMainForm = form.get();
    FOwned.push_back(std::move(form));
}

void Application::registerForm(Form& form) { FForms.push_back(&form); }

void Application::unregisterForm(Form& form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), &form), FForms.end());
    if (FMainForm == &form) FMainForm = nullptr;
}

void Application::scheduleRelease(Form& form) {
    std::weak_ptr<bool> alive = FAlive;
    Form* target = &form;
    // The destruction runs later from the loop, never inside the handler that asked for it; the
    // alive flag and owns() skip it if the application or the form is gone by then.
    FLoop.post([this, alive, target] {
        if (alive.expired() || !owns(*target)) return;
        if (target->Modal()) {
            // Still inside its ShowModal: try again once that has returned.
            target->FReleasePending = false;
            target->Release();
            return;
        }
        destroyForm(*target);
    });
}

// OnDestroy runs while the form is still owned and intact; the form is then taken out of FOwned
// before it is destroyed.
void Application::destroyForm(Form& form) {
    auto it = std::find_if(FOwned.begin(), FOwned.end(), [&](const auto& f) { return f.get() == &form; });
    if (it == FOwned.end()) return;
    form.OnDestroy(form);
    std::unique_ptr<Form> owned = std::move(*it);
    FOwned.erase(it);
    owned.reset();
}

// Returns once FTerminated is set through Terminate, as Close does for the main form.
void Application::Run() {
    if (FMainForm) FMainForm->Show();
    FLoop.runUntil([this] { return FTerminated; });
}

void Application::ShowException(const std::exception& error) { ShowException(std::string(error.what())); }

void Application::ShowException(const std::string& message) {
    FDialogs->exceptionBox(message, FTitle);
}

// The outer try keeps this noexcept: an exception from the dialog itself goes to stderr instead.
void Application::handleException(std::exception_ptr error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            ShowException(std::string("Unknown exception"));
        }
    } catch (...) {
        std::fprintf(stderr, "Exception while showing an exception\n");
    }
}

// The low four bits choose the buttons and the next four the icon, so MB_YESNO | MB_ICONQUESTION
// gives Yes and No with a question icon; values not listed give OK and no icon.
ModalResult Application::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MsgButtons buttons = MsgButtons::OK;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = MsgButtons::OKCancel; break;
    case MB_ABORTRETRYIGNORE: buttons = MsgButtons::AbortRetryIgnore; break;
    case MB_YESNOCANCEL: buttons = MsgButtons::YesNoCancel; break;
    case MB_YESNO: buttons = MsgButtons::YesNo; break;
    case MB_RETRYCANCEL: buttons = MsgButtons::RetryCancel; break;
    default: break;
    }
    MsgIcon icon = MsgIcon::None;
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = MsgIcon::Error; break;
    case MB_ICONQUESTION: icon = MsgIcon::Question; break;
    case MB_ICONWARNING: icon = MsgIcon::Warning; break;
    case MB_ICONINFORMATION: icon = MsgIcon::Information; break;
    default: break;
    }
    return FDialogs->messageBox(text, caption, icon, buttons);
}

} // namespace platform
