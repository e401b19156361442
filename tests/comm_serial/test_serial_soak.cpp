// The serial client soaked against a misbehaving server on the fake serial device, in
// both versions: the port's five threads and hand-offs run as in production, the
// request timer on a virtual clock. Broadcasts (unit 0) come up now and then. See
// tests/comm/SoakDriver.h for what each step does and what is checked.
//
// Each delivery waits until the client has taken its bytes, so pieces stay pieces and a
// run replays from its seed. SOAK_REQUESTS=<n> in the environment sets the number of
// requests of each soak.

#include "tests/comm/SoakDriver.h"
#include "tests/comm_serial/FakeLineClient.h"

#include <gtest/gtest.h>


namespace {

using commcheck::Bytes;
using commcheck::RequestLedger;

class SerialSoakTransport {
public:
    explicit SerialSoakTransport(CommVersion version) : F(version)
    {
        F.Client.OnSend = [this](TModbusClient*, const std::uint8_t* p, std::uint16_t n) {
            FSent.assign(p, p + n);
            ++FTransmissions;
            FNew = true;
        };
    }

    TModbusClient& Client() { return F.Client; }

    bool LinkUp(std::mt19937_64&, RequestLedger&, bool)
    {
        if (!F.Client.IsActive()) {
            F.Client.Open();
            if (!F.Client.IsActive())
                FProblem = "the port did not open again";
        }
        return F.Client.IsActive();
    }

    // The owner closes the port (which empties the queue); LinkUp opens it again.
    void Chaos(std::mt19937_64&, RequestLedger& ledger) { ledger.Emptying([&] { F.Client.Close(); }); }

    bool TakeTransmission(Bytes& frame)
    {
        if (!FNew)
            return false;
        FNew = false;
        frame = FSent;
        if (!F.ForgetWrites())
            FProblem = "the writer did not empty the output";
        return true;
    }
    const Bytes& LastFrame() const { return FSent; }
    std::uint64_t Transmissions() const { return FTransmissions; }

    void Deliver(const Bytes& data)
    {
        if (!F.Client.IsActive() || data.empty())
            return;   // a closed port hears nothing
        if (!F.Deliver(data))
            FProblem = "bytes that arrived did not reach the client";
    }

    void Advance(std::int64_t ms) { F.Loop.advance(ms); }

    std::string CheckInvariants() const
    {
        if (!FProblem.empty())
            return FProblem;
        if (F.Client.IsActive() && F.Client.StackCount() > 0 && !F.Client.ModbusTimer().running())
            return "a request is queued on an open port and its timer does not run";
        return {};
    }

private:
    serialtest::TFakeLineClient F;
    Bytes FSent;
    bool FNew = false;
    std::uint64_t FTransmissions = 0;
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
