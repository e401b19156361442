#pragma once
// Bookkeeping of Modbus requests for the soak tests and the fuzz targets. Every request
// is made through Issue(): its callbacks hold a token of their own, so the ledger sees
// each callback and also the moment the client frees the request record. From that it
// checks, request by request:
//  - it ends exactly once: one good reply, one exception reply or one final time-out,
//    or it is emptied by Open or Close (freed inside Emptying() without an end);
//  - no callback comes after the end, and none is lost: a record freed without an end
//    outside Emptying() is a request that vanished;
//  - a record is freed as soon as its end has run (CheckSettled), so the queue holds
//    nothing that has ended;
//  - a reply handed to a callback is one the request can take: its function code, its
//    length and, in RTU framing, its unit and CRC; and, where the caller says what the
//    peer answered, exactly those bytes. Every byte handed over is read (under
//    AddressSanitizer a byte past what was received is a finding).
// A TCP client with Reconnect on holds a request after its final time-out and sends it
// again once the link is back: with holdsTimedOut, time-outs may precede the end.
//
// The ledger keeps nothing per request once it is freed, so it stays flat in a soak.

#include "comm/ModbusClient.h"
#include "comm/ModbusCrc.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace commcheck {

enum class Framing { Tcp, Rtu };

// What was asked: the unit, the function (3, 6 or 16) and, for function 3, the quantity.
struct RequestShape {
    std::uint8_t Unit = 1;
    std::uint8_t Function = 3;
    std::uint16_t Quantity = 1;
    // The reply's bytes from the function code on, CRC excluded, when the caller knows
    // them (every good reply of this request must be exactly this); empty: not checked.
    std::vector<std::uint8_t> GoodPdu;
};

// Bytes of a good reply from the function code on (CRC excluded).
inline std::size_t GoodPduLength(const RequestShape& shape)
{
    return shape.Function == 3 ? 2u + 2u * shape.Quantity : 5u;
}

class RequestLedger {
public:
    using Failure = std::function<void(const std::string& what)>;
    // Runs inside a callback after the ledger's own checks (e.g. to make a request
    // from inside it, or to close the client).
    using After = std::function<void(TModbusClient* sender)>;

    struct Counts {
        std::uint64_t Issued = 0;      // accepted by the client
        std::uint64_t Refused = 0;
        std::uint64_t Good = 0;
        std::uint64_t Exceptions = 0;
        std::uint64_t Timeouts = 0;    // final time-outs
        std::uint64_t TimeoutCalls = 0;   // time-out callbacks, the held ones included
        std::uint64_t Emptied = 0;
    };

    RequestLedger(Framing framing, bool holdsTimedOut, Failure fail)
        : FState(std::make_shared<State>())
    {
        FState->Framing = framing;
        FState->HoldsTimedOut = holdsTimedOut;
        FState->Fail = std::move(fail);
    }
    RequestLedger(const RequestLedger&) = delete;
    RequestLedger& operator=(const RequestLedger&) = delete;

    // Makes one request: call(const FunctionsStr*) calls the client's request operation
    // and returns its result. Returns whether the client queued the request.
    template <class Call> bool Issue(const RequestShape& shape, Call&& call, After after = {})
    {
        State& s = *FState;
        const std::uint64_t id = ++s.NextId;
        s.Records.emplace(id, Record{shape, std::move(after)});
        auto token = std::make_shared<Token>(FState, id);
        bool queued;
        {
            const FunctionsStr callbacks = MakeCallbacks(token);
            const long held = token.use_count();
            const bool result = call(&callbacks);
            // The client copies the callbacks into the request it queues.
            queued = token.use_count() > held;
            if (result && !queued)
                s.Fail("a request reported as made was not queued");
            if (!queued)
                s.Records.at(id).Refused = true;
        }
        token.reset();
        if (queued)
            ++s.Counts.Issued;
        else
            ++s.Counts.Refused;
        return queued;
    }

    // Runs fn (an Open, a Close, the client's destruction): requests freed meanwhile
    // without an end were emptied, which is how those end a queue.
    template <class Fn> void Emptying(Fn&& fn)
    {
        ++FState->EmptyingDepth;
        fn();
        --FState->EmptyingDepth;
    }

    // Once control is back from the client: nothing that got its reply is still
    // queued, nor (unless the client holds them) anything that timed out.
    void CheckSettled() const
    {
        const State& s = *FState;
        for (const auto& [id, r] : s.Records) {
            if (r.Ended)
                s.Fail("request " + std::to_string(id) + " is still queued after its reply");
            else if (r.TimedOut && !s.HoldsTimedOut)
                s.Fail("request " + std::to_string(id) + " is still queued after its time-out");
        }
    }

    // Requests the client holds now.
    std::size_t Live() const { return FState->Records.size(); }
    const Counts& counts() const { return FState->Counts; }
    // "issued 3 refused 0 good 2 exceptions 0 timeouts 1 (time-out calls 1) emptied 0"
    std::string Summary() const
    {
        const Counts& c = FState->Counts;
        return "issued " + std::to_string(c.Issued) + " refused " + std::to_string(c.Refused) + " good " +
               std::to_string(c.Good) + " exceptions " + std::to_string(c.Exceptions) + " timeouts " +
               std::to_string(c.Timeouts) + " (time-out calls " + std::to_string(c.TimeoutCalls) + ") emptied " +
               std::to_string(c.Emptied);
    }
    // Ends of any kind so far (a change means the client made progress).
    std::uint64_t Ends() const
    {
        const Counts& c = FState->Counts;
        return c.Good + c.Exceptions + c.Timeouts + c.Emptied;
    }

private:
    struct Record {
        RequestShape Shape;
        After AfterEnd;
        bool Refused = false;
        bool TimedOut = false;   // its latest callback was a time-out
        bool Ended = false;      // a good or an exception reply
    };
    struct State {
        commcheck::Framing Framing = commcheck::Framing::Tcp;
        bool HoldsTimedOut = false;
        Failure Fail;
        std::unordered_map<std::uint64_t, Record> Records;
        std::uint64_t NextId = 0;
        int EmptyingDepth = 0;
        RequestLedger::Counts Counts;
    };
    // Held by the callbacks of one request: freed when the client frees the request.
    struct Token {
        Token(std::shared_ptr<State> state, std::uint64_t id) : S(std::move(state)), Id(id) {}
        ~Token() { Freed(*S, Id); }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        std::shared_ptr<State> S;
        std::uint64_t Id;
    };

    static void Freed(State& s, std::uint64_t id)
    {
        auto it = s.Records.find(id);
        if (it == s.Records.end())
            return;
        const Record& r = it->second;
        if (r.Refused || r.Ended) {
            // Counted at the refusal or the reply.
        } else if (s.EmptyingDepth > 0) {
            ++s.Counts.Emptied;
        } else if (r.TimedOut) {
            ++s.Counts.Timeouts;
        } else {
            s.Fail("request " + std::to_string(id) + " was dropped without any callback");
        }
        s.Records.erase(it);
    }

    // The record of a callback, or nullptr after a failure was reported.
    static Record* Find(State& s, std::uint64_t id, const char* callback)
    {
        auto it = s.Records.find(id);
        if (it == s.Records.end()) {
            s.Fail(std::string(callback) + " for request " + std::to_string(id) + ", which is not queued");
            return nullptr;
        }
        if (it->second.Ended) {
            s.Fail(std::string(callback) + " for request " + std::to_string(id) + ", which has ended already");
            return nullptr;
        }
        if (it->second.TimedOut && !s.HoldsTimedOut) {
            s.Fail(std::string(callback) + " for request " + std::to_string(id) + " after its final time-out");
            return nullptr;
        }
        return &it->second;
    }

    // Checks a reply of the request: every byte from the function code to the end.
    static void CheckReply(State& s, const Record& r, bool exception, std::uint8_t unit, const std::uint8_t* p,
                           std::uint16_t n)
    {
        // Read every byte handed over, as an owner would.
        const std::vector<std::uint8_t> bytes(p, p + n);
        const RequestShape& shape = r.Shape;
        const bool rtu = s.Framing == Framing::Rtu;
        const std::size_t crc = rtu ? 2 : 0;
        auto fail = [&](const std::string& what) {
            s.Fail(std::string(exception ? "exception" : "good") + " reply to function " +
                   std::to_string(shape.Function) + ": " + what);
        };
        if (bytes.empty()) {
            fail("no bytes");
            return;
        }
        const std::uint8_t function = exception ? static_cast<std::uint8_t>(shape.Function | 0x80) : shape.Function;
        if (bytes[0] != function)
            fail("function code " + std::to_string(bytes[0]));
        if (rtu && unit != shape.Unit)
            fail("unit " + std::to_string(unit) + " answered unit " + std::to_string(shape.Unit));
        const std::size_t length = exception ? 2 : GoodPduLength(shape);
        // Modbus TCP takes an exception reply of any length from its exception code on.
        if (exception && !rtu ? bytes.size() < length : bytes.size() != length + crc) {
            fail("length " + std::to_string(bytes.size()));
            return;
        }
        if (rtu) {
            std::vector<std::uint8_t> frame{unit};
            frame.insert(frame.end(), bytes.begin(), bytes.end());
            if (!CheckCrc16(frame.data(), frame.size()))
                fail("bad CRC");
        }
        if (!exception && !shape.GoodPdu.empty() &&
            !std::equal(shape.GoodPdu.begin(), shape.GoodPdu.end(), bytes.begin(), bytes.begin() + length))
            fail("not the bytes the peer sent for this request (a reply to another request?)");
    }

    static void Reply(const std::shared_ptr<Token>& t, bool exception, TModbusClient* sender, std::uint8_t unit,
                      const std::uint8_t* p, std::uint16_t n)
    {
        State& s = *t->S;
        Record* r = Find(s, t->Id, exception ? "exception reply" : "good reply");
        if (!r)
            return;
        CheckReply(s, *r, exception, unit, p, n);
        r->Ended = true;
        ++(exception ? s.Counts.Exceptions : s.Counts.Good);
        if (r->AfterEnd) {
            const After after = r->AfterEnd;   // the record may go while it runs
            after(sender);
        }
    }

    static FunctionsStr MakeCallbacks(const std::shared_ptr<Token>& token)
    {
        FunctionsStr f;
        f.OnGoodReply = [token](TModbusClient* sender, std::uint8_t unit, const std::uint8_t* p, std::uint16_t n) {
            Reply(token, false, sender, unit, p, n);
        };
        f.OnExceptionReply = [token](TModbusClient* sender, std::uint8_t unit, const std::uint8_t* p,
                                     std::uint16_t n) { Reply(token, true, sender, unit, p, n); };
        f.OnReplyTimeout = [token](TModbusClient* sender) {
            State& s = *token->S;
            Record* r = Find(s, token->Id, "time-out");
            if (!r)
                return;
            r->TimedOut = true;
            ++s.Counts.TimeoutCalls;
            if (r->AfterEnd) {
                const After after = r->AfterEnd;
                after(sender);
            }
        };
        return f;
    }

    std::shared_ptr<State> FState;
};

} // namespace commcheck
