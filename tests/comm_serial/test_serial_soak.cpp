// The serial client soaked against a misbehaving server on the fake serial device, in
// both versions: the port's five threads and hand-offs run as in production, the
// request timer on a virtual clock. Broadcasts (unit 0) come up now and then. See
// tests/comm/SoakDriver.h for what each step does and what is checked.
//
// Each delivery waits until the client has taken its bytes, so pieces stay pieces and a
// run replays from its seed. SOAK_REQUESTS=<n> in the environment sets the number of
// requests of each soak.

#include "comm/serial/CommPort.h"
#include "comm/serial/SerialModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSerialDevice.h"
#include "PortTestSupport.h"
#include "platform/core/VirtualEventLoop.h"
#include "tests/comm/SoakDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using commcheck::Bytes;
using commcheck::RequestLedger;

class SerialSoakTransport {
public:
    explicit SerialSoakTransport(CommVersion version) : FClient(FLoop, version)
    {
        FLine->NoModemLines = true;   // like a pseudo-terminal or a plain adapter
        TCommTestAccess::SetDeviceFactory(FClient, [line = FLine] { return std::make_unique<TFakeSerialDevice>(line); });
        FClient.OnSend = [this](TModbusClient*, const std::uint8_t* p, std::uint16_t n) {
            FSent.assign(p, p + n);
            FLast = FSent;
            ++FTransmissions;
            FNew = true;
        };
        FClient.OnReceiv = [this](TModbusClient*, const std::uint8_t*, std::uint16_t n) { FReceived += n; };
    }

    TModbusClient& Client() { return FClient; }

    bool LinkUp(std::mt19937_64&, RequestLedger&, bool)
    {
        if (!FClient.IsActive()) {
            FClient.Open();
            if (!FClient.IsActive())
                FProblem = "the port did not open again";
        }
        return FClient.IsActive();
    }

    // The operator closes the port (which empties the queue); LinkUp opens it again.
    void Chaos(std::mt19937_64&, RequestLedger& ledger) { ledger.Emptying([&] { FClient.Close(); }); }

    bool TakeTransmission(Bytes& frame)
    {
        if (!FNew)
            return false;
        FNew = false;
        frame = FSent;
        ForgetWrites();
        return true;
    }
    const Bytes& LastFrame() const { return FLast; }
    std::uint64_t Transmissions() const { return FTransmissions; }

    void Deliver(const Bytes& data)
    {
        if (!FClient.IsActive() || data.empty())
            return;   // a closed port hears nothing
        const std::uint64_t target = FReceived + data.size();
        FLine->Arrive(data);
        if (!serialtest::Pump(FLoop, [&] { return FReceived >= target; }, 10000))
            FProblem = "bytes that arrived did not reach the client";
    }

    void Advance(std::int64_t ms) { FLoop.advance(ms); }

    std::string CheckInvariants() const
    {
        if (!FProblem.empty())
            return FProblem;
        if (FClient.IsActive() && FClient.StackCount() > 0 && !FClient.ModbusTimer().running())
            return "a request is queued on an open port and its timer does not run";
        return {};
    }

private:
    // The fake line keeps what it was given: once the writer has put out what is left
    // of the frames, forget them, so that a long soak stays flat.
    void ForgetWrites()
    {
        TCommPort& port = TCommTestAccess::Port(FClient);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port.OutBuffUsed() > 0) {
            // The writer is about to run: a sleep would cost far more than its work.
            std::this_thread::yield();
            if (std::chrono::steady_clock::now() > limit) {
                FProblem = "the writer did not empty the output";
                break;
            }
        }
        std::lock_guard lock(FLine->Mutex);
        FLine->Tx.clear();
        FLine->TxTaken = 0;
    }

    platform::VirtualEventLoop FLoop;
    std::shared_ptr<TFakeSerialLine> FLine = std::make_shared<TFakeSerialLine>();
    TSerialModbusClient FClient;
    Bytes FSent, FLast;
    bool FNew = false;
    std::uint64_t FTransmissions = 0;
    std::uint64_t FReceived = 0;
    std::string FProblem;
};

class SerialSoak : public ::testing::TestWithParam<CommVersion> {};

TEST_P(SerialSoak, EveryRequestEndsOnceAndTheQueueNeverSticks)
{
    const bool older = GetParam() == CommVersion::Older;
    SerialSoakTransport transport(GetParam());
    commcheck::SoakOptions options;
    options.Requests = commcheck::SoakRequests(100000, 4);
    options.Seed = older ? 0x5e71a1u : 0x5e71a2u;
    options.Broadcasts = true;
    commcheck::Soak<SerialSoakTransport> soak(transport, commcheck::Framing::Rtu, false, options);
    const commcheck::SoakResult result = soak.Run();
    std::printf("%s: %s\n", older ? "Older" : "Current", commcheck::Describe(result).c_str());
    ASSERT_EQ(result.Failure, "");
    const RequestLedger::Counts& n = result.Counts;
    EXPECT_EQ(n.Issued, options.Requests);
    EXPECT_GT(n.Good, n.Issued / 3);
    EXPECT_GT(n.Exceptions, 0u);
    EXPECT_GT(n.Timeouts, 0u);
    EXPECT_GT(n.Emptied, 0u);
    EXPECT_GT(n.Refused, 0u);
    EXPECT_LT(result.HeapGrowth, 256u * 1024u);
    EXPECT_EQ(n.Good + n.Exceptions + n.Timeouts + n.Emptied, n.Issued);
    EXPECT_EQ(soak.Ledger().Live(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, SerialSoak, ::testing::Values(CommVersion::Older, CommVersion::Current),
                         [](const auto& info) { return info.param == CommVersion::Older ? "Older" : "Current"; });

} // namespace
