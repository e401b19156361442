#pragma once
// Event properties of the controls (OnClick, OnExit, OnKeyPress, ...).
//
// An Event<Args...> holds one handler. It accepts any callable taking all the
// arguments, all but the first (the Sender), or none:
//     Button.OnClick = [this](platform::Control& Sender) { ButtonClick(Sender); };
//     Button.OnClick = [this] { ButtonClick(); };
//     Edit.OnKeyPress = [this](platform::Control& Sender, char& Key) { ... };
//     Edit.OnKeyPress = [](char& Key) { if (Key == 13) ...; };
// Raising it with operator() runs the handler; an exception that escapes the handler
// ends that handler only and is shown in the application's exception box (see
// Application::ShowException), so an operator action never throws at its caller.
// call() runs the handler and lets exceptions through.

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

// Shows an exception that escaped an event handler: the current Application's
// exception box, or stderr when there is none. Never throws.
void reportHandlerException(std::exception_ptr error) noexcept;

namespace detail {
template <class F, class... A>
struct TailInvocable : std::false_type {};
template <class F, class A0, class... A>
struct TailInvocable<F, A0, A...> : std::bool_constant<std::is_invocable_v<F&, A...>> {};

template <class F, class A0, class... A>
void callTail(F& f, A0&&, A&&... rest) { f(std::forward<A>(rest)...); }
} // namespace detail

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Event>>>
    Event(F f) { assign(std::move(f)); }

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Event>>>
    Event& operator=(F f) { assign(std::move(f)); return *this; }
    Event& operator=(std::nullptr_t) { FHandler = nullptr; return *this; }

    explicit operator bool() const { return static_cast<bool>(FHandler); }
    const Handler& handler() const { return FHandler; }

    // Runs the handler (if any); exceptions go to the application's exception box.
    // The handler is copied first, so it may replace or clear this event safely.
    void operator()(Args... args) const {
        if (!FHandler) return;
        Handler h = FHandler;
        try {
            h(std::forward<Args>(args)...);
        } catch (...) {
            reportHandlerException(std::current_exception());
        }
    }
    // Runs the handler (if any) and lets exceptions through.
    void call(Args... args) const {
        if (!FHandler) return;
        Handler h = FHandler;
        h(std::forward<Args>(args)...);
    }

private:
    template <class F>
    void assign(F f) {
        if constexpr (std::is_same_v<std::decay_t<F>, std::nullptr_t>) {
            FHandler = nullptr;
        } else if constexpr (std::is_invocable_v<F&, Args...>) {
            FHandler = std::move(f);
        } else if constexpr (detail::TailInvocable<F, Args...>::value) {
            FHandler = [f = std::move(f)](Args... args) mutable {
                detail::callTail(f, std::forward<Args>(args)...);
            };
        } else {
            static_assert(std::is_invocable_v<F&>, "handler must take (Sender, args...), (args...) or ()");
            FHandler = [f = std::move(f)](Args...) mutable { f(); };
        }
    }

    Handler FHandler;
};

} // namespace platform
