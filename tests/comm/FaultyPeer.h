#pragma once
// A Modbus server that misbehaves on purpose, for the soak tests: for each request frame
// it plans what arrives back and when: the right reply, an exception, nothing, the reply
// late, in pieces, twice, garbage, or a reply with a wrong unit, function code,
// transaction identifier, protocol identifier or CRC. Plans are drawn from a seeded
// generator, so a failing soak replays.
//
// The good replies are a function of the request (registers read hold values computed
// from unit and address; writes are echoed), so the test knows before it asks what a
// good reply must hold (GoodPdu), and a reply taken for the wrong request shows.

#include "comm/ModbusCrc.h"
#include "tests/comm/RequestLedger.h"

#include <cstdint>
#include <random>
#include <vector>

namespace commcheck {

using Bytes = std::vector<std::uint8_t>;

enum class Fault {
    Answer, Exception, Delayed, Late, Silence, Pieces, Twice, Garbage, NoiseFirst,
    WrongUnit, WrongFunction, WrongTransaction, WrongProtocol, BadCrc
};

// One arrival: after `Delay` ms of the request timer's clock, these bytes.
struct Delivery {
    std::int64_t Delay = 0;
    Bytes Data;
};

struct Plan {
    Fault Kind = Fault::Answer;
    std::vector<Delivery> Deliveries;
};

class FaultyPeer {
public:
    // timeout: the request time-out the client uses (late replies come after it).
    FaultyPeer(Framing framing, std::uint32_t timeout) : FFraming(framing), FTimeout(timeout) {}

    static std::uint16_t RegisterValue(std::uint8_t unit, std::uint16_t address)
    {
        return static_cast<std::uint16_t>(address * 40503u + unit * 977u + 0x5A5Au);
    }

    // The good reply to a request, from the function code on (no CRC).
    static Bytes GoodPdu(std::uint8_t function, std::uint8_t unit, std::uint16_t address, std::uint16_t quantityOrValue)
    {
        Bytes pdu{function};
        if (function == 3) {
            pdu.push_back(static_cast<std::uint8_t>(2 * quantityOrValue));
            for (std::uint16_t i = 0; i < quantityOrValue; ++i)
                Word(pdu, RegisterValue(unit, static_cast<std::uint16_t>(address + i)));
        } else {
            Word(pdu, address);
            Word(pdu, quantityOrValue);
        }
        return pdu;
    }

    // The right reply to the request frame (as the client sent it), at once; nothing
    // for a broadcast.
    Plan Answer(const Bytes& request) const
    {
        Plan plan;
        Request r;
        if (Parse(request, r) && !(FFraming == Framing::Rtu && r.Unit == 0))
            plan.Deliveries.push_back({0, Frame(r.Tid, r.Unit, r.Good)});
        return plan;
    }

    // What answers the request frame (as the client sent it).
    Plan Respond(const Bytes& request, std::mt19937_64& random) const
    {
        Plan plan;
        Request r;
        if (!Parse(request, r))
            return plan;
        const std::uint16_t tid = r.Tid;
        const std::uint8_t unit = r.Unit;
        const std::uint8_t function = r.Function;
        const Bytes& good = r.Good;
        const Bytes reply = Frame(tid, unit, good);
        plan.Kind = Draw(random);
        if (FFraming == Framing::Rtu && unit == 0)
            plan.Kind = Fault::Silence;   // nobody answers a broadcast
        auto now = [&](Bytes data) { plan.Deliveries.push_back({0, std::move(data)}); };
        auto uniform = [&](std::int64_t low, std::int64_t high) {
            return std::uniform_int_distribution<std::int64_t>(low, high)(random);
        };
        switch (plan.Kind) {
        case Fault::Answer:
            now(reply);
            break;
        case Fault::Exception:
            now(Frame(tid, unit, {static_cast<std::uint8_t>(function | 0x80), static_cast<std::uint8_t>(uniform(1, 4))}));
            break;
        case Fault::Delayed:
            plan.Deliveries.push_back({uniform(1, FTimeout - 1), reply});
            break;
        case Fault::Late:
            plan.Deliveries.push_back({uniform(FTimeout, FTimeout * 5 / 2), reply});
            break;
        case Fault::Silence:
            break;
        case Fault::Pieces: {
            // Two to four pieces, a little time between them.
            std::size_t pos = 0;
            const int pieces = static_cast<int>(uniform(2, 4));
            for (int k = 0; k < pieces && pos < reply.size(); ++k) {
                const std::size_t left = reply.size() - pos;
                const std::size_t n = k == pieces - 1 ? left : static_cast<std::size_t>(uniform(1, static_cast<std::int64_t>(left)));
                plan.Deliveries.push_back({k == 0 ? 0 : uniform(0, FTimeout / 10), Bytes(reply.begin() + static_cast<long>(pos), reply.begin() + static_cast<long>(pos + n))});
                pos += n;
            }
            break;
        }
        case Fault::Twice:
            now(reply);
            now(reply);
            break;
        case Fault::Garbage:
            now(Noise(random, static_cast<std::size_t>(uniform(1, 300))));
            break;
        case Fault::NoiseFirst:
            now(Noise(random, static_cast<std::size_t>(uniform(1, 8))));
            now(reply);
            break;
        case Fault::WrongUnit:
            now(Frame(tid, static_cast<std::uint8_t>(unit + uniform(1, 255)), good));
            break;
        case Fault::WrongFunction: {
            // Another function of the same length (6 and 16 replies look alike), or any other.
            Bytes pdu = good;
            pdu[0] = function == 6 ? 16 : function == 16 ? 6 : static_cast<std::uint8_t>(function ^ uniform(1, 0x7F));
            now(Frame(tid, unit, pdu));
            break;
        }
        case Fault::WrongTransaction:
            now(Frame(static_cast<std::uint16_t>(tid + uniform(1, 0xFFFF)), unit, good));
            break;
        case Fault::WrongProtocol: {
            Bytes frame = reply;
            frame[2] = static_cast<std::uint8_t>(uniform(1, 255));
            now(frame);
            break;
        }
        case Fault::BadCrc: {
            Bytes frame = reply;
            frame.back() ^= static_cast<std::uint8_t>(uniform(1, 255));
            now(frame);
            break;
        }
        }
        return plan;
    }

    // A frame in the peer's framing: MBAP header or CRC around unit and PDU.
    Bytes Frame(std::uint16_t tid, std::uint8_t unit, const Bytes& pdu) const
    {
        Bytes frame;
        if (FFraming == Framing::Tcp) {
            Word(frame, tid);
            Word(frame, 0);
            Word(frame, static_cast<std::uint16_t>(pdu.size() + 1));
        }
        frame.push_back(unit);
        frame.insert(frame.end(), pdu.begin(), pdu.end());
        if (FFraming == Framing::Rtu) {
            frame.resize(frame.size() + 2);
            AppendCrc16(frame.data(), frame.size() - 2);
        }
        return frame;
    }

private:
    struct Request {
        std::uint16_t Tid = 0;
        std::uint8_t Unit = 0;
        std::uint8_t Function = 0;
        Bytes Good;   // the good reply's PDU
    };
    bool Parse(const Bytes& request, Request& r) const
    {
        const std::size_t at = FFraming == Framing::Tcp ? 6 : 0;   // the unit's position
        if (request.size() < at + 6)
            return false;
        r.Tid = FFraming == Framing::Tcp ? Read(request, 0) : 0;
        r.Unit = request[at];
        r.Function = request[at + 1];
        r.Good = GoodPdu(r.Function, r.Unit, Read(request, at + 2), Read(request, at + 4));
        return true;
    }

    Fault Draw(std::mt19937_64& random) const
    {
        // Mostly good replies, so that requests keep flowing; every fault often enough
        // to come up thousands of times in a soak. Identifiers each framing carries.
        struct Weighted {
            Fault Kind;
            int Weight;
        };
        static const Weighted tcp[] = {
            {Fault::Answer, 44}, {Fault::Exception, 5}, {Fault::Delayed, 8}, {Fault::Late, 4}, {Fault::Silence, 4},
            {Fault::Pieces, 6}, {Fault::Twice, 5}, {Fault::Garbage, 5}, {Fault::NoiseFirst, 3}, {Fault::WrongUnit, 3},
            {Fault::WrongFunction, 4}, {Fault::WrongTransaction, 5}, {Fault::WrongProtocol, 4}};
        static const Weighted rtu[] = {
            {Fault::Answer, 44}, {Fault::Exception, 5}, {Fault::Delayed, 8}, {Fault::Late, 4}, {Fault::Silence, 4},
            {Fault::Pieces, 10}, {Fault::Twice, 4}, {Fault::Garbage, 5}, {Fault::NoiseFirst, 4}, {Fault::WrongUnit, 4},
            {Fault::WrongFunction, 4}, {Fault::BadCrc, 4}};
        const Weighted* table = FFraming == Framing::Tcp ? tcp : rtu;
        const std::size_t size = FFraming == Framing::Tcp ? std::size(tcp) : std::size(rtu);
        int total = 0;
        for (std::size_t i = 0; i < size; ++i)
            total += table[i].Weight;
        int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
        for (std::size_t i = 0; i < size; ++i) {
            if (pick < table[i].Weight)
                return table[i].Kind;
            pick -= table[i].Weight;
        }
        return Fault::Answer;
    }

    static Bytes Noise(std::mt19937_64& random, std::size_t n)
    {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(random());
        return b;
    }
    static void Word(Bytes& b, std::uint16_t v)
    {
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
    }
    static std::uint16_t Read(const Bytes& b, std::size_t at)
    {
        return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
    }

    Framing FFraming;
    std::int64_t FTimeout;
};

} // namespace commcheck
