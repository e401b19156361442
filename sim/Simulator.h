#pragma once
// A simulated Modbus board: a bank of 65,536 holding registers served over Modbus TCP
// or Modbus RTU on a pseudo-terminal, on its own background thread. libmodbus parses
// every request and builds every normal reply; the simulator adds what a real board
// has on top (which registers exist, which unit ids it answers, side effects of
// writes) and what a bad link does (faults), and logs every request.
//
// Usage (tests run it in-process; every method is thread-safe):
//
//   sim::Simulator sim;
//   sim.addRange(0, 300);                 // registers 0..299 exist, others give exception 2
//   sim.setUnits({1, 254});               // answered unit ids; silent to the rest
//   sim.setRegister(10, 1234);
//   sim.addWriteHook(208, 1, [](sim::Simulator& s, const sim::WriteEvent& w) {
//       if (w.unit == 254) s.setUnits({static_cast<std::uint8_t>(w.values[0]), 254});
//   });
//   sim.addFault(sim::Fault::noReply().onFunction(3).onAddress(100).times(2));
//
//   std::string err;
//   if (!sim.startTcp("127.0.0.30", 502, &err)) FAIL() << err;   // or: sim.startPty(&err)
//   ... // point the program under test at 127.0.0.30:502, or at sim.slavePath() (COM1=...)
//   sim.waitForRequests(3, 5000);
//   auto writes = sim.log().writesTo(208);  // values written to register 208, in order
//   sim.stop();                            // also done by the destructor
//
// A board personality (sim/Personality.h) installs ranges, defaults, units and hooks:
//   sim::J7Board& j7 = sim.install<sim::J7Board>(options);
//
// A new simulator answers unit 1 and has no registers (every request gets exception 2)
// until ranges are added. Functions 3, 6 and 16 are served from the bank; any other
// function gets exception 1 unless a FunctionHandler is set for it. Over RTU a request
// for unit 0 (broadcast) is carried out without a reply; requests for units the board
// does not answer get no reply on either transport and are logged with forUs false.
//
// Hooks run on the simulator's thread with the simulator locked: they may call any
// method of the simulator (the lock is recursive) but must not block or call stop().
// A hook that throws makes that request answer exception 4.
//
// Requests are handled one at a time in arrival order on one thread; a delayed or
// split reply holds back every other connection meanwhile, as a real board would.
//
// The implementation is split by concern over the files beside this header;
// sim/SimulatorImpl.h says which file holds what.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace sim {

class Personality;

// Milliseconds of std::chrono::steady_clock since its epoch: the same clock as
// platform::PollEventLoop::now(), so log times compare with a program's loop time.
using Millis = std::int64_t;
Millis steadyNowMs();

enum class Transport { Tcp, Rtu };

// Selects requests by unit, function and a register address the request touches
// (address lies in [start, start+count), or equals the start when count is 0).
// An unset field matches anything.
struct RequestMatch {
    std::optional<std::uint8_t> unit;
    std::optional<std::uint8_t> function;
    std::optional<std::uint16_t> address;

    RequestMatch& onUnit(std::uint8_t u) { unit = u; return *this; }
    RequestMatch& onFunction(std::uint8_t f) { function = f; return *this; }
    RequestMatch& onAddress(std::uint16_t a) { address = a; return *this; }
};

// One request as received (including requests for units the board does not answer).
struct LoggedRequest {
    Transport transport = Transport::Tcp;
    std::uint8_t unit = 0;
    std::uint8_t function = 0;
    std::uint16_t address = 0;          // start register (functions 3, 6, 16; 0 otherwise)
    std::uint16_t count = 0;            // registers read or written (1 for function 6)
    std::vector<std::uint16_t> values;  // values written (functions 6 and 16)
    Millis timeMs = 0;                  // when the whole request had arrived (steadyNowMs)
    bool forUs = true;                  // its unit is one the board answers (or broadcast)
    bool answered = false;              // a reply (normal or exception) was sent
    std::uint8_t exception = 0;         // exception code sent, 0 for a normal reply
    std::vector<std::uint8_t> frame;    // the request's bytes as received (MBAP or RTU with CRC)

    bool matches(const RequestMatch& m) const;
    std::string describe() const;       // one line for test failure messages
};

// A snapshot of the request log with helpers for assertions.
class RequestLog {
public:
    RequestLog() = default;
    explicit RequestLog(std::vector<LoggedRequest> entries) : FEntries(std::move(entries)) {}

    const std::vector<LoggedRequest>& entries() const { return FEntries; }
    std::size_t size() const { return FEntries.size(); }
    bool empty() const { return FEntries.empty(); }
    const LoggedRequest& operator[](std::size_t i) const { return FEntries[i]; }

    std::vector<LoggedRequest> matching(const RequestMatch& m) const;
    std::size_t count(const RequestMatch& m = {}) const;
    std::optional<LoggedRequest> last(const RequestMatch& m = {}) const;
    // Functions 6 and 16 only, unit-independent unless a unit is given.
    std::vector<LoggedRequest> writes(std::optional<std::uint8_t> unit = std::nullopt) const;
    // Each value that a write put into this register, in order.
    std::vector<std::uint16_t> writesTo(std::uint16_t address) const;
    // Reads (function 3) whose start is this address.
    std::size_t readsOf(std::uint16_t address, std::optional<std::uint16_t> count = std::nullopt) const;
    std::string describe() const;       // every entry, one per line

private:
    std::vector<LoggedRequest> FEntries;
};

// A misbehaviour applied to requests that match. Build with the named constructors:
//   Fault::noReply().onUnit(1).onFunction(3).times(2)
//   Fault::delayed(800).onAddress(100)
//   Fault::exception(4).onFunction(16)
//   Fault::split({3, 5}, 40)     // reply cut after byte 3 and byte 5, 40 ms gaps
//   Fault::badCrc()              // RTU: last CRC byte inverted (TCP: reply unchanged)
//   Fault::wrongTransactionId()  // TCP: transaction id of the reply + 1 (RTU: unchanged)
//   Fault::dropConnection(2000)  // TCP: close the connection instead of replying,
//                                //      then refuse new connections for 2 s
//                                // RTU: no reply
// A fault applies to `times` matching requests (1 by default, -1 for ever) in the
// order faults were added; only the first matching fault applies to a request.
struct Fault {
    enum class Kind { NoReply, Delay, Exception, Split, BadCrc, WrongTransactionId, DropConnection };

    Kind kind = Kind::NoReply;
    RequestMatch match;
    int remaining = 1;                  // -1: never used up
    Millis delayMs = 0;                 // before the first byte of the reply (any kind that replies)
    std::uint8_t exceptionCode = 4;     // Exception
    std::vector<std::size_t> splitAt;   // Split: byte offsets where the reply is cut
    Millis gapMs = 0;                   // Split: pause between pieces
    Millis refuseMs = 0;                // DropConnection: refuse new connections this long
    // Whether the request takes effect (a write is stored). Default: not for NoReply,
    // DropConnection and Exception (the board never heard it or refused it), yes otherwise.
    std::optional<bool> executes;

    static Fault noReply();
    static Fault delayed(Millis ms);
    static Fault exception(std::uint8_t code);
    static Fault split(std::vector<std::size_t> cutOffsets, Millis gap);
    static Fault badCrc();
    static Fault wrongTransactionId();
    static Fault dropConnection(Millis refuseFor = 0);

    Fault& onUnit(std::uint8_t u) { match.unit = u; return *this; }
    Fault& onFunction(std::uint8_t f) { match.function = f; return *this; }
    Fault& onAddress(std::uint16_t a) { match.address = a; return *this; }
    Fault& times(int n) { remaining = n; return *this; }
    Fault& always() { remaining = -1; return *this; }
    Fault& after(Millis ms) { delayMs = ms; return *this; }
    Fault& executed(bool yes) { executes = yes; return *this; }

    bool requestExecutes() const;
};

using FaultId = std::uint64_t;

// A write that arrived (function 6 or 16), after range and unit checks.
struct WriteEvent {
    Transport transport = Transport::Tcp;
    std::uint8_t unit = 0;
    std::uint8_t function = 0;
    std::uint16_t address = 0;
    std::vector<std::uint16_t> values;
};

// A read that is about to be answered (function 3).
struct ReadEvent {
    Transport transport = Transport::Tcp;
    std::uint8_t unit = 0;
    std::uint16_t address = 0;
    std::uint16_t count = 0;
};

class Simulator;

// Runs before a write is stored; returns 0 to let it through or a Modbus exception
// code to refuse the whole request (nothing is stored).
using WriteCheck = std::function<std::uint8_t(Simulator&, const WriteEvent&)>;
// Runs after a write was stored (command registers, clocks, mirrors).
using WriteHook = std::function<void(Simulator&, const WriteEvent&)>;
// Runs before a read that touches its range is answered (computed registers).
using ReadHook = std::function<void(Simulator&, const ReadEvent&)>;
// Answers a function the core does not handle. Gets the request PDU (function code
// first, no unit, no CRC/MBAP) and returns the reply PDU (an exception reply is
// {function | 0x80, code}); std::nullopt sends nothing.
using FunctionHandler = std::function<std::optional<std::vector<std::uint8_t>>(
    Simulator&, std::uint8_t unit, std::span<const std::uint8_t> pdu)>;

using HookId = std::uint64_t;

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // --- transports (one at a time) ---------------------------------------------------
    // Listens on address:port (port 0 picks a free one, see port()). Accepts several
    // clients at once. Returns false with a reason in *error on failure.
    bool startTcp(const std::string& address, std::uint16_t port = 502, std::string* error = nullptr);
    // Creates a pseudo-terminal pair and serves RTU on its master side; the slave's
    // path (slavePath()) is what a program opens as its serial port.
    bool startPty(std::string* error = nullptr);
    // Stops the thread and closes every descriptor. Safe to call twice.
    void stop();
    bool running() const;
    std::uint16_t port() const;          // TCP: the port actually listened on
    std::string slavePath() const;       // RTU: e.g. "/dev/pts/5"
    Transport transport() const;

    // --- register bank -------------------------------------------------------------------
    void addRange(std::uint16_t first, std::uint32_t count);     // these registers exist
    void removeRange(std::uint16_t first, std::uint32_t count);
    bool exists(std::uint16_t address) const;
    bool existsAll(std::uint16_t first, std::uint32_t count) const;
    void setRegister(std::uint16_t address, std::uint16_t value);
    void setRegisters(std::uint16_t first, std::span<const std::uint16_t> values);
    void setRegisters(std::uint16_t first, std::initializer_list<std::uint16_t> values);
    void setSigned(std::uint16_t address, std::int16_t value);
    std::uint16_t getRegister(std::uint16_t address) const;
    std::int16_t getSigned(std::uint16_t address) const;
    std::vector<std::uint16_t> getRegisters(std::uint16_t first, std::uint32_t count) const;

    // --- unit ids ------------------------------------------------------------------------
    void setUnits(std::set<std::uint8_t> units);
    void addUnit(std::uint8_t unit);
    void removeUnit(std::uint8_t unit);
    std::set<std::uint8_t> units() const;
    // Answer whatever unit id a request carries (off by default).
    void setAnswerAnyUnit(bool on);
    bool answers(std::uint8_t unit) const;

    // --- behaviour -----------------------------------------------------------------------
    HookId addWriteCheck(std::uint16_t first, std::uint32_t count, WriteCheck check);
    HookId addWriteHook(std::uint16_t first, std::uint32_t count, WriteHook hook);
    HookId addReadHook(std::uint16_t first, std::uint32_t count, ReadHook hook);
    void removeHook(HookId id);
    void setFunctionHandler(std::uint8_t function, FunctionHandler handler);

    // Takes ownership of a personality and lets it install itself. Returns it.
    Personality& install(std::unique_ptr<Personality> personality);
    template <class T, class... Args>
    T& install(Args&&... args)
    {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        install(std::unique_ptr<Personality>(std::move(p)));
        return ref;
    }
    Personality* personality() const;

    // --- faults --------------------------------------------------------------------------
    FaultId addFault(Fault fault);
    void removeFault(FaultId id);
    void clearFaults();
    std::size_t pendingFaults() const;   // faults not used up yet
    // Every reply waits this long before its first byte (a board's turnaround time);
    // a fault's own delay comes on top. 0 by default.
    void setReplyDelay(Millis ms);
    // TCP: new connections are refused for this long (the listening socket is closed).
    void refuseConnections(Millis duration);
    // TCP: closes every client connection now.
    void dropConnections();
    std::size_t connectionCount() const;

    // --- request log ---------------------------------------------------------------------
    RequestLog log() const;
    void clearLog();
    std::size_t requestCount(const RequestMatch& m = {}) const;
    // Waits (real time) until at least n logged requests match m. True if they did.
    bool waitForRequests(std::size_t n, Millis timeoutMs, const RequestMatch& m = {}) const;
    // Keeps only the newest maxEntries requests (0, the default: all), for long runs.
    void setLogLimit(std::size_t maxEntries);
    // Prints one line per request to stderr as it arrives (the command-line tool).
    void setVerbose(bool on);

    // The mutex that guards the bank, units, hooks, faults and log; lock it to make
    // several calls atomic with respect to the simulator's thread.
    std::recursive_mutex& mutex() const;

    struct Impl;
private:
    std::unique_ptr<Impl> FImpl;
};

} // namespace sim
