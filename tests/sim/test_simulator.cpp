// The simulator core, driven through libmodbus's own client over TCP and over the
// pseudo-terminal, plus raw sockets where the bytes on the wire matter.
#include "sim/Simulator.h"
#include "tests/sim/ModbusPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace sim;
using sim::test::ModbusPeer;

namespace {

// Every test listens on its own port (0 = any free one) so ctest -j runs them side by side.
constexpr const char* kAddr = "127.0.0.31";

// Fixture: a simulator serving unit 1 over TCP with two register ranges, 0–99 and 200–209, and a
// libmodbus client already connected. The tests depend on the hole from 100 to 199 and on both
// upper edges.
class SimulatorTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.addRange(0, 100);
        sim.addRange(200, 10);
        sim.setUnits({1});
        std::string err;
        // Port 0 lets the system choose a free port, so port() must report a nonzero value before
        // the client can connect to it.
        ASSERT_TRUE(sim.startTcp(kAddr, 0, &err)) << err;
        ASSERT_NE(sim.port(), 0);
        peer = ModbusPeer::tcp(kAddr, sim.port(), 1);
        ASSERT_TRUE(peer) << peer.error();
    }

    Simulator sim;
    ModbusPeer peer;
};

// A raw TCP connection for checking the bytes and their timing.
struct RawTcp {
    int fd = -1;
    // If connect fails, fd is left at -1; tests that need the socket check raw.fd before using it.
    RawTcp(const char* addr, std::uint16_t port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, addr, &sa.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawTcp()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The ASSERT inside this void helper returns only from send() itself, so a short send records
    // a failure but the test keeps running.
    void send(const std::vector<std::uint8_t>& b) { ASSERT_EQ(::send(fd, b.data(), b.size(), 0), ssize_t(b.size())); }
    // Whatever arrives within ms (one read).
    std::vector<std::uint8_t> readOnce(int ms)
    {
        pollfd p{fd, POLLIN, 0};
        // A timeout or a poll error both give an empty result. So does a peer that closes the
        // connection, since recv then returns 0. "Nothing came" and "hung up" therefore look alike
        // to callers. The 300-byte buffer is larger than the biggest Modbus TCP frame of 260
        // bytes.
        if (::poll(&p, 1, ms) <= 0)
            return {};
        std::uint8_t buf[300];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::vector<std::uint8_t>(buf, buf + n) : std::vector<std::uint8_t>{};
    }
};

// Builds a function-3 request in Modbus TCP framing with all multi-byte fields big-endian. The
// protocol id is 0 and the length is 6, covering the unit byte plus the five-byte PDU. Example:
// mbapRead(0x0102, 1, 0, 2) gives 01 02 00 00 00 06 01 03 00 00 00 02.
std::vector<std::uint8_t> mbapRead(std::uint16_t tid, std::uint8_t unit, std::uint16_t addr, std::uint16_t n)
{
    return {std::uint8_t(tid >> 8), std::uint8_t(tid), 0, 0, 0, 6, unit, 3,
            std::uint8_t(addr >> 8), std::uint8_t(addr), std::uint8_t(n >> 8), std::uint8_t(n)};
}

} // namespace

TEST_F(SimulatorTcp, ReadsAndWritesTheBank)
{
    sim.setRegisters(10, {100, 200, 65535});
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(peer.read(10, 3, got)) << peer.error();
    EXPECT_EQ(got, (std::vector<std::uint16_t>{100, 200, 65535}));

    ASSERT_TRUE(peer.writeSingle(20, 0xBEEF)) << peer.error();
    ASSERT_TRUE(peer.writeMultiple(200, {1, 2, 3, 4})) << peer.error();
    EXPECT_EQ(sim.getRegister(20), 0xBEEF);
    EXPECT_EQ(sim.getRegisters(200, 4), (std::vector<std::uint16_t>{1, 2, 3, 4}));
}

// Reading 3 registers from 98 covers 98–100, and 100 lies past the first range. Writing 3
// registers at 208 covers 208–210, and 210 lies past the second range. Both get exception 2.
TEST_F(SimulatorTcp, ExceptionCodesForRangesCountsAndFunctions)
{
    std::vector<std::uint16_t> got;
    // A read that runs past the last existing register, or starts in a hole.
    EXPECT_FALSE(peer.read(98, 3, got));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    EXPECT_FALSE(peer.read(150, 1, got));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    EXPECT_FALSE(peer.writeSingle(100, 1));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    EXPECT_FALSE(peer.writeMultiple(208, {1, 2, 3}));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    // Counts libmodbus's client would refuse to send: raw requests.
    EXPECT_EQ(peer.rawException({1, 3, 0, 0, 0, 0}), 3);       // read 0 registers
    EXPECT_EQ(peer.rawException({1, 3, 0, 0, 0, 126}), 3);     // read 126
    // The count says 1 register, but the byte count says 4 while only two data bytes follow.
    EXPECT_EQ(peer.rawException({1, 16, 0, 0, 0, 1, 4, 0, 1, 0, 2}), 3);   // byte count disagrees
    // Functions the board does not have.
    EXPECT_FALSE(peer.readInput(0, 1, got));
    EXPECT_EQ(peer.lastErrno(), EMBXILFUN);
    EXPECT_EQ(peer.rawException({1, 1, 0, 0, 0, 1}), 1);
    EXPECT_EQ(peer.rawException({1, 5, 0, 0, 0xFF, 0}), 1);
    // Nothing was stored by the refused writes.
    EXPECT_EQ(sim.getRegister(208), 0);
    // Both function-16 requests were logged even though both were refused: the out-of-range write
    // and then the raw one. The later raw one carries exception 3.
    EXPECT_EQ(sim.log().count(RequestMatch().onFunction(16)), 2u);
    EXPECT_EQ(sim.log().last(RequestMatch().onFunction(16))->exception, 3);
}

TEST_F(SimulatorTcp, IgnoresOtherUnitsAndAnswersAddedOnes)
{
    std::vector<std::uint16_t> got;
    peer.setUnit(7);
    {
        // The guard lives inside the block so that the short timeout applies only to this read,
        // which gets no reply because unit 7 is not served.
        const auto quiet = peer.shortTimeout(150);
        EXPECT_FALSE(peer.read(0, 1, got));
        EXPECT_EQ(peer.lastErrno(), ETIMEDOUT);
    }
    sim.addUnit(7);
    peer.reconnect();
    EXPECT_TRUE(peer.read(0, 1, got)) << peer.error();
    sim.removeUnit(7);
    sim.setAnswerAnyUnit(true);
    EXPECT_TRUE(peer.read(0, 1, got)) << peer.error();

    // One entry per read: unit 7 unserved, unit 7 added, then any unit answered. The first entry
    // is logged but marked neither for us nor answered.
    const RequestLog log = sim.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[0].forUs);
    EXPECT_FALSE(log[0].answered);
    EXPECT_TRUE(log[1].forUs && log[1].answered);
}

TEST_F(SimulatorTcp, LogRecordsEveryRequestInOrder)
{
    const Millis before = steadyNowMs();
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(peer.read(5, 2, got));
    ASSERT_TRUE(peer.writeSingle(7, 42));
    ASSERT_TRUE(peer.writeMultiple(6, {1, 2, 3}));
    ASSERT_TRUE(sim.waitForRequests(3, 2000));

    const RequestLog log = sim.log();
    ASSERT_EQ(log.size(), 3u) << log.describe();
    EXPECT_EQ(log[0].transport, Transport::Tcp);
    EXPECT_EQ(log[0].unit, 1);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].address, 5);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_TRUE(log[0].values.empty());
    EXPECT_EQ(log[1].function, 6);
    EXPECT_EQ(log[1].values, (std::vector<std::uint16_t>{42}));
    EXPECT_EQ(log[2].function, 16);
    EXPECT_EQ(log[2].address, 6);
    EXPECT_EQ(log[2].count, 3);
    // 7 bytes of MBAP header, 6 bytes of function-16 header (function, address, count, byte
    // count), and 3 registers of 2 bytes each, giving 19.
    EXPECT_EQ(log[2].frame.size(), 7u + 6u + 6u);
    EXPECT_GE(log[0].timeMs, before);
    EXPECT_LE(log[0].timeMs, log[2].timeMs);
    EXPECT_LE(log[2].timeMs, steadyNowMs());

    // Register 7 was written twice: 42 by the single write, then 2 as the second value of the
    // block written from 6.
    EXPECT_EQ(log.writesTo(7), (std::vector<std::uint16_t>{42, 2}));
    EXPECT_EQ(log.writes().size(), 2u);
    EXPECT_EQ(log.readsOf(5), 1u);
    // The one read asked for 2 registers at 5, so a query for 3 registers at 5 matches nothing.
    EXPECT_EQ(log.readsOf(5, 3), 0u);
    EXPECT_EQ(log.count(RequestMatch().onAddress(8)), 1u);   // only the function-16 write touches 8
    EXPECT_EQ(sim.requestCount(RequestMatch().onFunction(6)), 1u);

    sim.clearLog();
    EXPECT_TRUE(sim.log().empty());
    // The log is empty and no new request is sent, so waiting for one request times out after 50
    // ms.
    EXPECT_FALSE(sim.waitForRequests(1, 50));
}

TEST_F(SimulatorTcp, HooksModelCommandsAndComputedRegisters)
{
    // A command register whose write is mirrored into a status register.
    sim.addWriteHook(20, 1, [](Simulator& s, const WriteEvent& w) { s.setRegister(21, w.values[0] * 2); });
    // A register computed on every read.
    int reads = 0;
    // The hook runs whenever a read covers register 30, and it runs before the reply values are
    // taken. The read at 29 for 2 registers makes reads 1. The read at 30 then makes reads 2 and
    // also returns 2.
    sim.addReadHook(30, 1, [&](Simulator& s, const ReadEvent&) { s.setRegister(30, static_cast<std::uint16_t>(++reads)); });
    // A register that refuses values above 10.
    sim.addWriteCheck(40, 1, [](Simulator&, const WriteEvent& w) -> std::uint8_t {
        // Picks the value aimed at register 40 in a write starting at or before it. For
        // writeMultiple(39, {5, 11}) that is index 1, so 11 > 10 and exception 3 is returned.
        return w.values[w.address == 40 ? 0 : 40 - w.address] > 10 ? 3 : 0;
    });

    ASSERT_TRUE(peer.writeSingle(20, 7));
    EXPECT_EQ(sim.getRegister(21), 14);
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(peer.read(29, 2, got));
    ASSERT_TRUE(peer.read(30, 1, got));
    EXPECT_EQ(got[0], 2);
    ASSERT_TRUE(peer.read(31, 1, got));   // outside the hook's range
    EXPECT_EQ(reads, 2);

    EXPECT_FALSE(peer.writeMultiple(39, {5, 11}));
    EXPECT_EQ(peer.lastErrno(), EMBXILVAL);
    // The check rejects the request before anything is stored, so even register 39, whose value 5
    // was acceptable, keeps 0.
    EXPECT_EQ(sim.getRegister(39), 0);   // the whole request was refused
    EXPECT_TRUE(peer.writeMultiple(39, {5, 10}));
    EXPECT_EQ(sim.getRegister(40), 10);

    // A hook that throws costs one request an exception 4, not the simulator.
    sim.addWriteHook(50, 1, [](Simulator&, const WriteEvent&) { throw std::runtime_error("broken model"); });
    EXPECT_FALSE(peer.writeSingle(50, 1));
    EXPECT_EQ(peer.lastErrno(), EMBXSFAIL);
    // The read after the failed write shows the server still answers after a hook threw.
    EXPECT_TRUE(peer.read(50, 1, got)) << peer.error();
}

TEST_F(SimulatorTcp, FunctionHandlersAnswerWhatTheCoreDoesNot)
{
    // A handler receives the PDU starting with the function code. It returns a reply PDU, or
    // nullopt to send nothing.
    sim.setFunctionHandler(17, [](Simulator&, std::uint8_t unit, std::span<const std::uint8_t> pdu)
                                   -> std::optional<std::vector<std::uint8_t>> {
        return std::vector<std::uint8_t>{pdu[0], 3, 'J', '7', unit};
    });
    sim.setFunctionHandler(4, [](Simulator&, std::uint8_t, std::span<const std::uint8_t> pdu)
                                  -> std::optional<std::vector<std::uint8_t>> {
        // {1, 4, 0, 0} gives a 3-byte PDU, so this handler answers exception 3. {1, 4, 0, 0, 0, 1}
        // has 5 bytes and gets silence, which rawException reports as -1.
        if (pdu.size() != 5)
            return std::vector<std::uint8_t>{0x84, 3};
        return std::nullopt;   // stays silent
    });
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(peer.raw({1, 17}), (Bytes{17, 3, 'J', '7', 1}));
    EXPECT_EQ(peer.rawException({1, 4, 0, 0}), 3);
    {
        const auto quiet = peer.shortTimeout(150);
        EXPECT_EQ(peer.rawException({1, 4, 0, 0, 0, 1}), -1);
    }
    // The request that got no answer is still the last entry logged.
    EXPECT_EQ(sim.log().last()->function, 4);
    // With the handler removed, function 17 falls back to the core. The core has no such function,
    // so it answers exception 1.
    sim.setFunctionHandler(17, nullptr);
    peer.reconnect();
    EXPECT_EQ(peer.rawException({1, 17}), 1);
}

TEST_F(SimulatorTcp, NoReplyDelayAndExceptionFaults)
{
    std::vector<std::uint16_t> got;
    // The fault matches any function-3 request whose range covers address 11. The read at 10 for 2
    // registers covers 10–11, so it matches, and this uses one of its two shots.
    sim.addFault(Fault::noReply().onFunction(3).onAddress(11).times(2));
    {
        const auto quiet = peer.shortTimeout(300);
        EXPECT_FALSE(peer.read(10, 2, got));
        EXPECT_EQ(peer.lastErrno(), ETIMEDOUT);
    }
    peer.reconnect();   // drop any late bytes
    EXPECT_TRUE(peer.read(12, 1, got)) << "address 12 does not match";
    {
        const auto quiet = peer.shortTimeout(300);
        EXPECT_FALSE(peer.read(11, 1, got));
    }
    peer.reconnect();
    EXPECT_TRUE(peer.read(11, 1, got)) << "used up after two";
    EXPECT_EQ(sim.pendingFaults(), 0u);

    // A write that got no reply did not take effect; a delayed one did.
    sim.addFault(Fault::noReply().onFunction(6));
    {
        const auto quiet = peer.shortTimeout(300);
        EXPECT_FALSE(peer.writeSingle(1, 5));
    }
    EXPECT_EQ(sim.getRegister(1), 0);
    peer.reconnect();

    sim.addFault(Fault::delayed(150).onUnit(1));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(peer.writeSingle(1, 6)) << peer.error();
    // The bound is set a little under the 150 ms delay to allow for clock granularity; likewise 95
    // and 190 below.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
    EXPECT_EQ(sim.getRegister(1), 6);

    // A board's turnaround time applies to every reply, a fault's delay on top.
    sim.setReplyDelay(100);
    auto t1 = std::chrono::steady_clock::now();
    EXPECT_TRUE(peer.read(1, 1, got)) << peer.error();
    EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(95));
    sim.addFault(Fault::delayed(100));
    t1 = std::chrono::steady_clock::now();
    EXPECT_TRUE(peer.read(1, 1, got)) << peer.error();
    // The board's 100 ms reply delay and the fault's extra 100 ms add up, so the bound is just
    // under 200 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(190));
    sim.setReplyDelay(0);

    sim.addFault(Fault::exception(4).onFunction(16).always());
    EXPECT_FALSE(peer.writeMultiple(1, {9}));
    EXPECT_EQ(peer.lastErrno(), EMBXSFAIL);
    EXPECT_FALSE(peer.writeMultiple(1, {9}));
    EXPECT_EQ(sim.getRegister(1), 6);
    // An always() fault stays pending after firing twice, and neither refused write reached
    // register 1. Only clearFaults removes it.
    EXPECT_EQ(sim.pendingFaults(), 1u);
    sim.clearFaults();
    EXPECT_TRUE(peer.writeMultiple(1, {9}));
}

TEST_F(SimulatorTcp, SplitReplyArrivesInPieces)
{
    sim.setRegisters(0, {0x1122, 0x3344});
    // The 13-byte reply is cut at offsets 4 and 9, with 120 ms gaps, so each piece arrives in its
    // own recv. The second piece holds length 7, unit 1, function 3 and byte count 4.
    sim.addFault(Fault::split({4, 9}, 120));
    RawTcp raw(kAddr, sim.port());
    ASSERT_GE(raw.fd, 0);
    raw.send(mbapRead(0x0102, 1, 0, 2));
    const auto first = raw.readOnce(2000);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{0x01, 0x02, 0, 0}));
    const auto second = raw.readOnce(2000);
    EXPECT_EQ(second, (std::vector<std::uint8_t>{0, 7, 1, 3, 4}));
    const auto third = raw.readOnce(2000);
    EXPECT_EQ(third, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));

    // libmodbus's client puts the pieces back together when the gaps are short.
    sim.addFault(Fault::split({3, 8}, 20));
    std::vector<std::uint16_t> got;
    EXPECT_TRUE(peer.read(0, 2, got)) << peer.error();
}

TEST_F(SimulatorTcp, MalformedRequestsAreIgnoredAndTheNextOneAnswered)
{
    sim.setRegister(0, 0x0A0B);
    RawTcp raw(kAddr, sim.port());
    // Function 16 announcing 4 data bytes but carrying 2 (the MBAP length agrees with what is sent).
    raw.send({0, 1, 0, 0, 0, 9, 1, 16, 0, 0, 0, 2, 4, 0, 1});
    EXPECT_TRUE(raw.readOnce(300).empty());
    // A read with trailing junk inside its MBAP length: answered, the junk dropped.
    raw.send({0, 2, 0, 0, 0, 8, 1, 3, 0, 0, 0, 1, 0xEE, 0xEE});
    // The length of 8 includes two junk bytes after the 5-byte PDU. The reply still echoes
    // transaction id 2 and carries register 0's value 0x0A0B.
    EXPECT_EQ(raw.readOnce(2000), (std::vector<std::uint8_t>{0, 2, 0, 0, 0, 5, 1, 3, 2, 0x0A, 0x0B}));
    raw.send(mbapRead(3, 1, 0, 1));
    EXPECT_EQ(raw.readOnce(2000), (std::vector<std::uint8_t>{0, 3, 0, 0, 0, 5, 1, 3, 2, 0x0A, 0x0B}));
    // The ignored function-16 request changed neither register 0, which still reads 0x0A0B, nor
    // register 1.
    EXPECT_EQ(sim.getRegister(1), 0);

    // A length field no Modbus frame has: the simulator hangs up on that peer only.
    RawTcp bad(kAddr, sim.port());
    // A length of 0xFFFF exceeds any Modbus frame, so the server closes this connection. readOnce
    // then sees an empty recv, and the fixture's client is unaffected.
    bad.send({0, 1, 0, 0, 0xFF, 0xFF, 1, 3});
    EXPECT_TRUE(bad.readOnce(2000).empty());
    std::vector<std::uint16_t> got;
    EXPECT_TRUE(peer.read(0, 1, got)) << peer.error();
}

TEST_F(SimulatorTcp, WrongTransactionIdIsRejectedByTheClient)
{
    sim.addFault(Fault::wrongTransactionId());
    RawTcp raw(kAddr, sim.port());
    raw.send(mbapRead(0x00FF, 1, 0, 1));
    const auto reply = raw.readOnce(2000);
    // The 11-byte reply carries transaction id 0x0100 instead of the 0x00FF that was sent.
    ASSERT_EQ(reply.size(), 11u);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x00);

    sim.addFault(Fault::wrongTransactionId());
    std::vector<std::uint16_t> got;
    EXPECT_FALSE(peer.read(0, 1, got));
    EXPECT_EQ(peer.lastErrno(), EMBBADDATA);
}

TEST_F(SimulatorTcp, DroppedAndRefusedConnections)
{
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(peer.read(0, 1, got));
    EXPECT_EQ(sim.connectionCount(), 1u);
    // After the drop, new connections are refused for about 400 ms. The loop below retries every
    // 50 ms for up to 5 s and expects at least 350 ms to pass, leaving slack for timing.
    sim.addFault(Fault::dropConnection(400).onAddress(3));
    EXPECT_FALSE(peer.read(3, 1, got));
    const auto dropped = std::chrono::steady_clock::now();
    // Refused while the window lasts...
    peer.close();
    EXPECT_FALSE(peer.connect());
    EXPECT_EQ(peer.lastErrno(), ECONNREFUSED);
    // ...then accepted again.
    bool back = false;
    while (!back && std::chrono::steady_clock::now() - dropped < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        back = peer.connect();
    }
    ASSERT_TRUE(back);
    EXPECT_GE(std::chrono::steady_clock::now() - dropped, std::chrono::milliseconds(350));
    EXPECT_TRUE(peer.read(3, 1, got)) << peer.error();

    // Dropping every connection from the test side.
    sim.dropConnections();
    EXPECT_FALSE(peer.read(3, 1, got));
    ASSERT_TRUE(peer.reconnect());
    EXPECT_TRUE(peer.read(3, 1, got));
    // refuseConnections blocks only new connections; the already-connected peer keeps working.
    sim.refuseConnections(300);
    ModbusPeer other = ModbusPeer::tcp(kAddr, sim.port(), 1);
    EXPECT_FALSE(other);
    EXPECT_EQ(other.lastErrno(), ECONNREFUSED);
    EXPECT_TRUE(peer.read(3, 1, got)) << "an open connection stays";
}

TEST(SimulatorStart, FailsCleanlyAndRestarts)
{
    Simulator a;
    std::string err;
    ASSERT_TRUE(a.startTcp("127.0.0.32", 0, &err)) << err;
    Simulator b;
    // Binding a second simulator to the same address and port fails. It must report an error and
    // be left not running.
    EXPECT_FALSE(b.startTcp("127.0.0.32", a.port(), &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(b.running());
    EXPECT_FALSE(b.startTcp("not an address", 0, &err));
    a.stop();
    // Calling stop a second time is allowed. After stopping, the same object can start again on a
    // pseudo-terminal.
    a.stop();
    EXPECT_FALSE(a.running());
    ASSERT_TRUE(a.startPty(&err)) << err;
    // rfind with position 0 works as a prefix test: the slave path must begin with /dev/pts/.
    EXPECT_EQ(a.slavePath().rfind("/dev/pts/", 0), 0u);
}

TEST(SimulatorPort502, ServesTheModbusPort)
{
    Simulator s;
    s.addRange(0, 1);
    s.setRegister(0, 77);
    std::string err;
    // The test is skipped on any start failure, not only a permission error.
    if (!s.startTcp("127.0.0.30", 502, &err))
        GTEST_SKIP() << "port 502 needs root: " << err;
    EXPECT_EQ(s.port(), 502);
    ModbusPeer p = ModbusPeer::tcp("127.0.0.30", 502, 1);
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(p.read(0, 1, got)) << p.error();
    EXPECT_EQ(got[0], 77);
}

// --- RTU on the pseudo-terminal -----------------------------------------------------------

class SimulatorRtu : public ::testing::Test {
protected:
    // Fixture: 50 registers served to units 5 and 254 on a pseudo-terminal, with a libmodbus RTU
    // client addressing unit 5.
    void SetUp() override
    {
        sim.addRange(0, 50);
        sim.setUnits({5, 254});
        std::string err;
        ASSERT_TRUE(sim.startPty(&err)) << err;
        peer = ModbusPeer::rtu(sim.slavePath(), 5);
        ASSERT_TRUE(peer) << peer.error();
    }

    Simulator sim;
    ModbusPeer peer;
};

TEST_F(SimulatorRtu, AnswersItsUnitsOnly)
{
    sim.setRegister(3, 333);
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(peer.read(3, 1, got)) << peer.error();
    EXPECT_EQ(got[0], 333);

    peer.setUnit(6);
    {
        const auto quiet = peer.shortTimeout(300);
        EXPECT_FALSE(peer.read(3, 1, got));
        EXPECT_EQ(peer.lastErrno(), ETIMEDOUT);
    }

    // Unit 254 is beyond what libmodbus's RTU client can address: raw frame.
    const auto reply = peer.rawRtu({254, 3, 0, 3, 0, 1});
    // An RTU reply is unit, function, byte count, two data bytes and a two-byte CRC, giving 7
    // bytes.
    ASSERT_EQ(reply.size(), 7u);
    EXPECT_EQ(reply[0], 254);
    EXPECT_EQ((reply[3] << 8) | reply[4], 333);

    // A broadcast write takes effect without a reply.
    EXPECT_TRUE(peer.rawRtu({0, 6, 0, 4, 0, 9}, 300).empty());
    EXPECT_EQ(sim.getRegister(4), 9);

    const RequestLog log = sim.log();
    // Entry 0 is the 8-byte read frame: unit, 5 PDU bytes, CRC. Entry 1 is the unit-6 read, not
    // for us. Entry 2 is the raw unit-254 read. Entry 3 is the broadcast, which is for us but
    // never answered.
    ASSERT_EQ(log.size(), 4u) << log.describe();
    EXPECT_EQ(log[0].transport, Transport::Rtu);
    EXPECT_EQ(log[0].frame.size(), 8u);
    EXPECT_FALSE(log[1].forUs);
    EXPECT_EQ(log[2].unit, 254);
    EXPECT_TRUE(log[3].forUs);
    EXPECT_FALSE(log[3].answered);
}

TEST_F(SimulatorRtu, FunctionWithUnknownLengthIsFramedBySilence)
{
    sim.setFunctionHandler(17, [](Simulator&, std::uint8_t, std::span<const std::uint8_t> pdu)
                                   -> std::optional<std::vector<std::uint8_t>> {
        return std::vector<std::uint8_t>{pdu[0], static_cast<std::uint8_t>(pdu.size())};
    });
    // The core does not know function 17's length, so the frame can only end at the pause after
    // it. The handler therefore sees the PDU {17, 9, 9, 9} of 4 bytes.
    const auto reply = peer.rawRtu({5, 17, 9, 9, 9});
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_EQ(reply[1], 17);
    EXPECT_EQ(reply[2], 4) << "the handler got function code and three data bytes";
}

TEST_F(SimulatorRtu, IgnoresARequestWithABadCrc)
{
    peer.setUnit(5);
    // rawBytes sends the bytes as given, CRC included. The test expects no reply within 300 ms.
    EXPECT_TRUE(peer.rawBytes({5, 3, 0, 0, 0, 1, 0x00, 0x00}, 300).empty());
    std::vector<std::uint16_t> got;
    EXPECT_TRUE(peer.read(0, 1, got)) << "the next good frame is answered";
    // Only the later good read is in the log, so a frame that fails the CRC check is not recorded.
    EXPECT_EQ(sim.log().size(), 1u);
}

TEST_F(SimulatorRtu, LineNoiseIsDroppedAtTheNextPause)
{
    sim.setRegister(0, 7);
    // The noise is discarded when the line goes quiet, without being logged or answered. The
    // following read still gets a reply.
    EXPECT_TRUE(peer.rawBytes({0x55, 0xAA, 0x05}, 300).empty());
    std::vector<std::uint16_t> got;
    ASSERT_TRUE(peer.read(0, 1, got)) << peer.error();
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(sim.log().size(), 1u);
}

TEST_F(SimulatorRtu, ReplyFaults)
{
    std::vector<std::uint16_t> got;
    sim.addFault(Fault::badCrc());
    EXPECT_FALSE(peer.read(0, 2, got));
    EXPECT_EQ(peer.lastErrno(), EMBBADCRC);
    // flush discards any bytes left on the line before the next request.
    peer.flush();

    // The read at 0 for 2 registers covers address 1, so the fault answers exception 2.
    sim.addFault(Fault::exception(2).onAddress(1));
    EXPECT_FALSE(peer.read(0, 2, got));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);

    sim.addFault(Fault::noReply());
    {
        const auto quiet = peer.shortTimeout(300);
        EXPECT_FALSE(peer.read(0, 2, got));
        EXPECT_EQ(peer.lastErrno(), ETIMEDOUT);
    }

    // Split with a short gap: libmodbus reassembles; the bytes came in two writes.
    sim.setRegisters(0, {1, 2});
    sim.addFault(Fault::split({2}, 30));
    EXPECT_TRUE(peer.read(0, 2, got)) << peer.error();
    EXPECT_EQ(got, (std::vector<std::uint16_t>{1, 2}));

    // Split with a gap longer than the client's byte timeout: it gives up.
    peer.setByteTimeout(50);
    // The 250 ms gap exceeds the 50 ms byte timeout just set, so the client abandons the reply
    // partway.
    sim.addFault(Fault::split({3}, 250));
    EXPECT_FALSE(peer.read(0, 2, got));

    // All five requests are logged, including those whose replies the faults corrupted, withheld
    // or split.
    EXPECT_EQ(sim.log().size(), 5u);
}
