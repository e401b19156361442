// The TCP client soaked against a misbehaving server on a fake socket and a virtual
// clock: Modbus TCP framing in both versions (the older with Reconnect on, as it comes,
// the current without), and RTU framing over TCP with Reconnect on. See
// tests/comm/SoakDriver.h for what each step does and what is checked.
//
// SOAK_REQUESTS=<n> in the environment sets the number of requests of each soak.

#include "comm/TCPModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSocket.h"
#include "platform/core/VirtualEventLoop.h"
#include "tests/comm/SoakDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using commcheck::Bytes;
using commcheck::RequestLedger;

// The same value is the client's reconnect interval and the virtual time LinkUp skips in
// WaitingToReconnect, so one step there spans a whole wait that began at or before the current
// virtual time.
constexpr std::uint32_t ReconnectInterval = 2000;

// Gives commcheck::Soak one TCP client with a fake socket and a virtual clock: it moves the link
// along, disturbs it, hands over what the client sent, delivers server bytes and advances time.
class TcpSoakTransport {
public:
    TcpSoakTransport(CommVersion version, TTCPModbusMode mode, bool reconnect)
    {
        // The raw pointer is taken before the socket moves into the client; it stays usable only
        // while FClient owns that socket.
        auto socket = std::make_unique<FakeSocket>(FLoop);
        FSocket = socket.get();
        FClient = TCommTestAccess::MakeTCPClient(FLoop, version, std::move(socket));
        FClient->SetServerAddress("192.168.1.20");
        FClient->SetTCPModbusMode(mode);
        FClient->SetReconnect(reconnect);
        FClient->SetReconnectInterval(ReconnectInterval);
    }

    TModbusClient& Client() { return *FClient; }

    // Returns true only on a connected, active link; otherwise it moves the link one step. With
    // calm set, every step makes progress; without it a closed link reopens one time in four and a
    // pending connect fails one time in eight.
    bool LinkUp(std::mt19937_64& random, RequestLedger& ledger, bool calm)
    {
        switch (FClient->LinkState()) {
        case TLinkState::Connected:
            return FClient->IsActive();
        case TLinkState::Closed:
            // The operator connects again, sooner or later.
            if (calm || random() % 4 == 0)
                ledger.Emptying([&] { FClient->Open(); });
            return false;
        case TLinkState::Connecting:
        case TLinkState::Reconnecting:
            // The server takes the connection, or (now and then) refuses it.
            if (FSocket->active() && !FSocket->connected()) {
                if (calm || random() % 8 != 0)
                    FSocket->completeConnect();
                else
                    FSocket->failConnect();
            }
            return FClient->IsActive();
        case TLinkState::WaitingToReconnect:
            Advance(ReconnectInterval);
            return false;
        }
        // Reached only for a state outside the listed cases.
        return false;
    }

    void Chaos(std::mt19937_64& random, RequestLedger& ledger)
    {
        // random() % 3 picks one of three disruptions: the client closes, the operator reopens
        // (emptying the queue), or the server drops the connection.
        switch (random() % 3) {
        case 0:
            FClient->Close();
            break;
        case 1:
            ledger.Emptying([&] { FClient->Open(); });
            break;
        default:
            FSocket->peerClose();
            break;
        }
    }

    bool TakeTransmission(Bytes& frame)
    {
        // Only the newest frame is returned, but every frame in the batch is counted. For example,
        // with two frames queued, FTaken grows by 2 and frame becomes the second one.
        if (FSocket->sent.empty())
            return false;
        frame = FSocket->sent.back();
        FLast = frame;
        FTaken += FSocket->sent.size();
        FSocket->sent.clear();
        return true;
    }
    // After TakeTransmission clears the socket's list, the last frame taken still answers.
    const Bytes& LastFrame() const { return FSocket->sent.empty() ? FLast : FSocket->sent.back(); }
    std::uint64_t Transmissions() const { return FTaken + FSocket->sent.size(); }
    void Deliver(const Bytes& data) { FSocket->deliver(data); }
    void Advance(std::int64_t ms) { FLoop.advance(ms); }

    // Returns an empty string when every check holds, otherwise a sentence naming the broken one.
    std::string CheckInvariants() const
    {
        const TLinkState state = FClient->LinkState();
        if (state == TLinkState::Connected && !FClient->IsActive())
            return "the link state says connected, the socket does not";
        // A queued request on a live link with no timer running would never be sent again or time
        // out, and the queue would stick.
        if (state == TLinkState::Connected && FClient->StackCount() > 0 && !FClient->ModbusTimer().running())
            return "a request is queued on a live link and its timer does not run";
        if (state == TLinkState::WaitingToReconnect && !FClient->ModbusTimer().running())
            return "waiting to reconnect without a timer";
        return {};
    }

private:
    // Declared first, so it is built before, and destroyed after, the socket and client that use
    // it.
    platform::VirtualEventLoop FLoop;
    FakeSocket* FSocket = nullptr;
    std::unique_ptr<TTCPModbusClient> FClient;
    Bytes FLast;
    std::uint64_t FTaken = 0;
};

struct TcpSoakCase {
    const char* Name;
    CommVersion Version;
    TTCPModbusMode Mode;
    bool Reconnect;
};

class TcpSoak : public ::testing::TestWithParam<TcpSoakCase> {};

TEST_P(TcpSoak, EveryRequestEndsOnceAndTheQueueNeverSticks)
{
    const TcpSoakCase& c = GetParam();
    // Resetting the counter makes each case number its frames from zero, whatever ran before it.
    TCommTestAccess::SetNextTransactionIdentifier(0);
    TcpSoakTransport transport(c.Version, c.Mode, c.Reconnect);
    commcheck::SoakOptions options;
    options.Requests = commcheck::SoakRequests(1000000, 4);
    // Each case gets a fixed seed of its own: the base, plus twice the mode's value, plus one for
    // the older version. This keeps the three seeds apart.
    options.Seed = 0x5eed0000u + static_cast<unsigned>(c.Mode) * 2 + (c.Version == CommVersion::Older ? 1 : 0);
    const commcheck::Framing framing = c.Mode == mmTCPModbus ? commcheck::Framing::Tcp : commcheck::Framing::Rtu;
    commcheck::Soak<TcpSoakTransport> soak(transport, framing, c.Reconnect, options);
    const commcheck::SoakResult result = soak.Run();
    std::printf("%s: %s\n", c.Name, commcheck::Describe(result).c_str());
    ASSERT_EQ(result.Failure, "");
    const RequestLedger::Counts& n = result.Counts;
    EXPECT_EQ(n.Issued, options.Requests);
    // Every way to end came up, and requests went through.
    EXPECT_GT(n.Good, n.Issued / 3);
    EXPECT_GT(n.Exceptions, 0u);
    // With Reconnect on, a count in TimeoutCalls is accepted in place of Timeouts.
    EXPECT_GT(n.Timeouts + (c.Reconnect ? n.TimeoutCalls : 0), 0u);
    EXPECT_GT(n.Emptied, 0u);
    EXPECT_GT(n.Refused, 0u);
    // The heap may grow by less than 256 KiB over the whole soak.
    EXPECT_LT(result.HeapGrowth, 256u * 1024u);
    // Ends and refusals account for every request: nothing is left over.
    EXPECT_EQ(n.Good + n.Exceptions + n.Timeouts + n.Emptied, n.Issued);
    EXPECT_EQ(soak.Ledger().Live(), 0u);
}

// The names make parameters show as
// Framings/TcpSoak.EveryRequestEndsOnceAndTheQueueNeverSticks/RtuOverTcp and so on.
INSTANTIATE_TEST_SUITE_P(Framings, TcpSoak,
                         ::testing::Values(TcpSoakCase{"ModbusTcpOlder", CommVersion::Older, mmTCPModbus, true},
                                           TcpSoakCase{"ModbusTcpCurrent", CommVersion::Current, mmTCPModbus, false},
                                           TcpSoakCase{"RtuOverTcp", CommVersion::Current, mmRTUModbus, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
