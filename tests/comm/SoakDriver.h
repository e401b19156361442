#pragma once
// The soak: a Modbus client against a FaultyPeer for many requests, on a virtual clock.
// Each step may bring a link event (the operator's Close or Open, the server closing
// the link, a connection attempt that fails), keeps a few requests queued (now and then
// more than the queue takes), lets the peer answer the latest frame the client sent as
// its plan says, or lets time pass (repeats, time-outs, reconnect attempts). Callbacks
// now and then make a request or close or open their own client.
//
// What it checks, besides the sanitizers' findings:
//  - every request ends exactly once, or is emptied by Open or Close, and no callback is
//    lost or doubled (RequestLedger, after every step);
//  - the queue never sticks: while the link is up a queued request always has its timer
//    running, and every CalmEvery requests the peer behaves until the queue is empty,
//    which must take only a bounded number of exchanges;
//  - memory stays flat: the client holds no more records than its queue takes, and the
//    heap in use after the soak is what it was after the first calm phase.
//
// A transport adapts one kind of client (see tests/comm/test_soak.cpp and
// tests/comm_serial/test_serial_soak.cpp). It offers:
//   TModbusClient& Client();
//   bool LinkUp(std::mt19937_64&, RequestLedger&, bool calm);  // as operator and server
//       would bring the link up; true when a request can be made now
//   void Chaos(std::mt19937_64&, RequestLedger&);  // one link event; also from inside a
//       callback (the owner closes or opens its client there, or a modal window runs the
//       loop and the server's close lands in it)
//   bool TakeTransmission(Bytes& frame);   // the latest frame sent since the last call
//   const Bytes& LastFrame() const;         // the latest frame sent
//   std::uint64_t Transmissions() const;    // frames sent in all
//   void Deliver(const Bytes&);             // bytes arrive; returns once the client has them
//   void Advance(std::int64_t ms);          // the clock moves on
//   std::string CheckInvariants() const;    // "" or what is wrong

#include "tests/comm/FaultyPeer.h"
#include "tests/comm/RequestLedger.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (GCC ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace commcheck {

// Heap bytes in use: every thread's under AddressSanitizer; otherwise glibc's main
// arena, where the loop's thread allocates (request records, callbacks, the ledger).
inline std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

inline constexpr bool UnderSanitizers()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// How many requests a soak makes: `plain`, divided by `sanitizerDivisor` under the
// sanitizers; SOAK_REQUESTS in the environment sets it for a longer run by hand.
inline std::uint64_t SoakRequests(std::uint64_t plain, unsigned sanitizerDivisor)
{
    if (const char* text = std::getenv("SOAK_REQUESTS"); text && *text)
        return std::strtoull(text, nullptr, 10);
    return UnderSanitizers() ? plain / sanitizerDivisor : plain;
}

struct SoakOptions {
    std::uint64_t Requests = 100000;
    std::uint64_t Seed = 1;
    std::uint32_t Timeout = 1000;       // of every request
    std::uint64_t CalmEvery = 5000;     // requests between two checks that the queue drains
    bool Broadcasts = false;            // unit 0 now and then (serial)
};

struct SoakResult {
    std::string Failure;                // empty when every check held
    RequestLedger::Counts Counts;
    std::map<Fault, std::uint64_t> Faults;
    std::size_t HeapGrowth = 0;         // bytes, from the first calm phase to the end
    std::uint64_t Steps = 0;
};

template <class Transport> class Soak {
public:
    Soak(Transport& transport, Framing framing, bool holdsTimedOut, SoakOptions options)
        : T(transport), O(options), FPeer(framing, options.Timeout), FFraming(framing), FRandom(options.Seed),
          FLedger(framing, holdsTimedOut, [this](const std::string& what) { Fail(what); })
    {
    }

    SoakResult Run()
    {
        std::size_t baseline = 0;
        bool measured = false;
        std::uint64_t nextCalm = O.CalmEvery;
        while (R.Failure.empty() && FLedger.counts().Issued < O.Requests) {
            Step();
            if (FLedger.counts().Issued >= nextCalm) {
                Calm();
                nextCalm += O.CalmEvery;
                // The first calm phase after a tenth of the soak: every table has its size.
                if (!measured && FLedger.counts().Issued >= O.Requests / 10) {
                    baseline = HeapInUse();
                    measured = true;
                }
            }
        }
        Calm();
        const std::size_t end = HeapInUse();
        R.HeapGrowth = measured && end > baseline ? end - baseline : 0;
        R.Counts = FLedger.counts();
        return R;
    }

    RequestLedger& Ledger() { return FLedger; }

private:
    void Fail(const std::string& what)
    {
        if (R.Failure.empty())
            R.Failure = what + " (seed " + std::to_string(O.Seed) + ", step " + std::to_string(R.Steps) + ")";
    }

    std::int64_t Uniform(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(FRandom);
    }
    bool Chance(int perMille) { return Uniform(0, 999) < perMille; }

    void Issue()
    {
        TModbusClient& client = T.Client();
        RequestShape shape;
        shape.Unit = O.Broadcasts && Chance(20) ? 0 : static_cast<std::uint8_t>(Uniform(1, 247));
        const std::int64_t kind = Uniform(0, 9);
        shape.Function = kind < 6 ? 3 : kind < 8 ? 6 : 16;
        if (shape.Unit == 0 && shape.Function == 3)
            shape.Function = 6;   // a broadcast writes
        const auto address = static_cast<std::uint16_t>(Uniform(0, 0xFFFF));
        const auto value = static_cast<std::uint16_t>(shape.Function == 3    ? Uniform(1, 125)
                                                      : shape.Function == 16 ? Uniform(1, 123)
                                                                             : Uniform(0, 0xFFFF));
        shape.Quantity = value;
        shape.GoodPdu = FaultyPeer::GoodPdu(shape.Function, shape.Unit, address, value);
        RequestLedger::After after;
        if (Chance(10))   // a request made from inside a callback
            after = [this](TModbusClient*) {
                if (FLedger.counts().Issued < O.Requests)
                    Issue();
            };
        else if (Chance(2) && !FCalm)   // a link event while a callback runs
            after = [this](TModbusClient*) { T.Chaos(FRandom, FLedger); };
        FLedger.Issue(
            shape,
            [&](const FunctionsStr* f) {
                switch (shape.Function) {
                case 3: return client.ReadHoldingRegisters(shape.Unit, address, value, O.Timeout, f);
                case 6: return client.WriteSingleRegister(shape.Unit, address, value, O.Timeout, f);
                default: {
                    std::uint16_t values[TModbusClient::MaxWriteQuantity];
                    for (std::uint16_t i = 0; i < value; ++i)
                        values[i] = static_cast<std::uint16_t>(Uniform(0, 0xFFFF));
                    return client.WriteMultipleRegisters(shape.Unit, address, value, values, O.Timeout, f);
                }
                }
            },
            std::move(after));
    }

    void Step()
    {
        ++R.Steps;
        TModbusClient& client = T.Client();
        if (!FCalm && Chance(3))
            T.Chaos(FRandom, FLedger);
        if (T.LinkUp(FRandom, FLedger, FCalm) && !FCalm) {
            // A few requests queued; now and then more than the queue takes.
            const std::size_t want = Chance(20) ? client.RingSize() + 2 : static_cast<std::size_t>(Uniform(0, 3));
            while (client.StackCount() < want && client.IsActive() && FLedger.counts().Issued < O.Requests &&
                   R.Failure.empty()) {
                const std::uint64_t refused = FLedger.counts().Refused;
                Issue();
                if (FLedger.counts().Refused != refused)
                    break;   // the queue is full
            }
        }
        Bytes frame;
        if (T.TakeTransmission(frame)) {
            const Plan plan = FCalm ? FPeer.Answer(frame) : FPeer.Respond(frame, FRandom);
            ++R.Faults[plan.Kind];
            const std::uint64_t sent = T.Transmissions();
            for (const Delivery& d : plan.Deliveries) {
                if (d.Delay > 0)
                    T.Advance(d.Delay);
                // RTU framing has no transaction identifier: a reply that comes after the
                // client moved on to another request would be taken for that one's. Such
                // a peer is broken beyond what any client can tell, so it is not played.
                if (FFraming == Framing::Rtu && T.Transmissions() != sent && T.LastFrame() != frame)
                    break;
                T.Deliver(d.Data);
            }
        } else {
            T.Advance(Uniform(1, O.Timeout));
        }
        FLedger.CheckSettled();
        Check(T.CheckInvariants());
        if (FLedger.Live() != client.StackCount())
            Fail("the ledger holds " + std::to_string(FLedger.Live()) + " requests, the queue " +
                 std::to_string(client.StackCount()));
        if (client.StackCount() > client.RingSize())
            Fail("the queue holds more than it takes");
    }

    // The peer behaves and nothing disturbs the link: the queue must empty within a
    // bounded number of steps.
    void Calm()
    {
        FCalm = true;
        const std::uint64_t limit = 4 * T.Client().RingSize() + 20;
        std::uint64_t steps = 0;
        while (R.Failure.empty() && (FLedger.Live() > 0 || !T.LinkUp(FRandom, FLedger, true))) {
            if (++steps > limit) {
                Fail("the queue stuck: " + std::to_string(FLedger.Live()) + " requests still queued after " +
                     std::to_string(limit) + " steps with a peer that answers");
                break;
            }
            Step();
        }
        FCalm = false;
    }

    void Check(const std::string& problem)
    {
        if (!problem.empty())
            Fail(problem);
    }

    Transport& T;
    SoakOptions O;
    FaultyPeer FPeer;
    Framing FFraming;
    std::mt19937_64 FRandom;
    SoakResult R;
    RequestLedger FLedger;
    bool FCalm = false;
};

inline const char* FaultName(Fault f)
{
    switch (f) {
    case Fault::Answer: return "answer";
    case Fault::Exception: return "exception";
    case Fault::Delayed: return "delayed";
    case Fault::Late: return "late";
    case Fault::Silence: return "silence";
    case Fault::Pieces: return "pieces";
    case Fault::Twice: return "twice";
    case Fault::Garbage: return "garbage";
    case Fault::NoiseFirst: return "noise first";
    case Fault::WrongUnit: return "wrong unit";
    case Fault::WrongFunction: return "wrong function";
    case Fault::WrongTransaction: return "wrong transaction";
    case Fault::WrongProtocol: return "wrong protocol";
    case Fault::BadCrc: return "bad CRC";
    }
    return "?";
}

inline std::string Describe(const SoakResult& r)
{
    const RequestLedger::Counts& c = r.Counts;
    std::string text = std::to_string(c.Issued) + " requests (" + std::to_string(c.Refused) + " refused) in " +
                       std::to_string(r.Steps) + " steps: " + std::to_string(c.Good) + " good, " +
                       std::to_string(c.Exceptions) + " exceptions, " + std::to_string(c.Timeouts) + " time-outs (" +
                       std::to_string(c.TimeoutCalls) + " time-out calls), " + std::to_string(c.Emptied) +
                       " emptied; heap growth " + std::to_string(r.HeapGrowth) + " bytes; plans:";
    for (const auto& [fault, n] : r.Faults)
        text += std::string(" ") + FaultName(fault) + " " + std::to_string(n);
    return text;
}

} // namespace commcheck
