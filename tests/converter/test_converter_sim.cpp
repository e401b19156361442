// The simulated converters, checked with libmodbus as the client: unit 255 only, the
// register map of each kind, "Set Static Configuration", the socket count, the silent
// device-name read, and the command-line options.
#include "sim/Simulator.h"
#include "sim/personalities/ConverterBoard.h"
#include "sim/personalities/Registry.h"
#include "sim/personalities/Vexo.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <cerrno>
#include <memory>
#include <string>

namespace {

// Loopback address of this test binary; each simulator listens on a free port of its
// own, so the tests can run side by side.
const char* const Address = "127.0.0.89";

// Holds one libmodbus TCP context aimed at a running simulator and addressed to one unit; the
// destructor closes and frees it when the test's scope ends.
struct ModbusPeer {
    ModbusPeer(const sim::Simulator& s, int unit) {
        ctx = modbus_new_tcp(Address, s.port());
        modbus_set_slave(ctx, unit);
        // The arguments are 0 seconds and 300000 microseconds, so a request the simulator leaves
        // unanswered fails after 0.3 s; this keeps the unit-1 check and the silent-name check
        // short.
        modbus_set_response_timeout(ctx, 0, 300000);
        // ok records whether the connect succeeded; the constructor does not throw, so a test
        // checks ok before it relies on the link.
        ok = modbus_connect(ctx) == 0;
    }
    ~ModbusPeer() {
        modbus_close(ctx);
        modbus_free(ctx);
    }
    // Returns what modbus_read_registers returns: the number of registers read, or -1 with errno
    // set on an exception reply or a time-out.
    int read(int address, int count, std::uint16_t* out) { return modbus_read_registers(ctx, address, count, out); }
    modbus_t* ctx = nullptr;
    bool ok = false;
};

// Unpacks registers into text two bytes each, high byte first, and stops at the first zero byte;
// for example {0x4142, 0x4300} gives "ABC". With no zero byte, all 2*n characters are kept.
std::string Text(const std::uint16_t* regs, int n) {
    std::string s;
    // The brace list is an initializer_list<int>, because the shift and the mask promote each
    // uint16_t to int.
    for (int i = 0; i < n; ++i)
        for (int b : {regs[i] >> 8, regs[i] & 0xFF}) {
            if (b == 0) return s;
            s.push_back(static_cast<char>(b));
        }
    return s;
}

} // namespace

TEST(ConverterSim, VexoAnswersUnit255WithItsRegisterMap) {
    sim::Simulator s;
    s.install<sim::VexoBoard>();
    std::string error;
    ASSERT_TRUE(s.startTcp(Address, 0, &error)) << error;
    ModbusPeer peer(s, 255);
    ASSERT_TRUE(peer.ok);
    std::uint16_t r[40] = {};
    // Registers 0 to 20 come in one read; r[0] holds the version as a whole number, 102 for 1.02.
    ASSERT_EQ(peer.read(0, 21, r), 21);
    EXPECT_EQ(r[0], 102);
    EXPECT_EQ(r[3], 0xC0A8);
    EXPECT_EQ(r[10], r[3]);    // current = static at start
    // The device name fills ten registers, and Text stops at its first zero byte.
    ASSERT_EQ(peer.read(65502, 10, r), 10);
    EXPECT_EQ(Text(r, 10), "VEXO");
    ASSERT_EQ(peer.read(28, 8, r), 8);
    EXPECT_EQ(r[0], 0x001A);
    EXPECT_EQ(r[3], 0x001A);
    ASSERT_EQ(peer.read(38, 27, r), 27);
    EXPECT_EQ(r[0], 0x0002);
    EXPECT_EQ(Text(r + 7, 10), "Macronix");
    // Register 27 counts the open connections, and only this peer is connected so far.
    ASSERT_EQ(peer.read(27, 1, r), 1);
    EXPECT_EQ(r[0], 1);        // this connection
    ASSERT_EQ(peer.read(26, 1, r), 1);
    ASSERT_EQ(peer.read(60128, 1, r), 1);   // the firmware registers are there

    // "Set Static Configuration" makes the static settings and MAC current.
    std::uint16_t ip[2] = {0x0A00, 0x0007};
    // The new static address goes to registers 3 and 4 and the new MAC to 28 to 30; neither is
    // current until the command below.
    ASSERT_EQ(modbus_write_registers(peer.ctx, 3, 2, ip), 2);
    std::uint16_t mac[3] = {0x1111, 0x2222, 0x3333};
    ASSERT_EQ(modbus_write_registers(peer.ctx, 28, 3, mac), 3);
    ASSERT_EQ(peer.read(10, 2, r), 2);
    EXPECT_EQ(r[0], 0xC0A8);
    // Writing 1 to register 17 is the command; after it, the current address (10 and 11) and the
    // current MAC (31 to 33) hold the written values.
    ASSERT_EQ(modbus_write_register(peer.ctx, 17, 1), 1);
    ASSERT_EQ(peer.read(10, 2, r), 2);
    EXPECT_EQ(r[0], 0x0A00);
    EXPECT_EQ(r[1], 0x0007);
    ASSERT_EQ(peer.read(31, 3, r), 3);
    EXPECT_EQ(r[2], 0x3333);
    // The command register reads 0 again once the simulator has acted on it.
    EXPECT_EQ(s.getRegister(17), 0);

    // Another unit gets no answer.
    ModbusPeer other(s, 1);
    ASSERT_TRUE(other.ok);
    // Unit 1 gets no reply at all rather than an exception, so the read fails only when the 0.3 s
    // time-out ends.
    EXPECT_EQ(other.read(0, 1, r), -1);
    s.stop();
}

TEST(ConverterSim, OtherConverterVersionsAndTheSilentNameRead) {
    {
        sim::Simulator s;
        s.install<sim::ConverterBoard>();   // version 1.06: no register 26, no MAC
        std::string error;
        ASSERT_TRUE(s.startTcp(Address, 0, &error)) << error;
        ModbusPeer peer(s, 255);
        std::uint16_t r[32] = {};
        ASSERT_EQ(peer.read(0, 21, r), 21);
        EXPECT_EQ(r[0], 106);
        // Register 26 brings an illegal-address exception reply, which libmodbus reports through
        // errno.
        EXPECT_EQ(peer.read(26, 1, r), -1);
        EXPECT_EQ(errno, EMBXILADD);
        // The MAC registers are absent on this version too.
        EXPECT_EQ(peer.read(28, 3, r), -1);
        ASSERT_EQ(peer.read(65502, 10, r), 10);
        EXPECT_EQ(Text(r, 10), "TINI");
        s.stop();
    }
    {
        sim::ConverterOptions o;
        o.version = 107;
        // With answersName false, the board ignores the ten-register read at 65502 but still
        // answers every other read.
        o.answersName = false;
        sim::Simulator s;
        s.install<sim::ConverterBoard>(o);
        std::string error;
        ASSERT_TRUE(s.startTcp(Address, 0, &error)) << error;
        ModbusPeer peer(s, 255);
        std::uint16_t r[32] = {};
        EXPECT_EQ(peer.read(65502, 10, r), -1);   // never answered
        // Discards anything left in the receive buffer, so the next reply is read on its own.
        modbus_flush(peer.ctx);
        ASSERT_EQ(peer.read(26, 1, r), 1);
        // Version 1.07 has register 26, and here it reads 60.
        EXPECT_EQ(r[0], 60);
        ASSERT_EQ(peer.read(0, 1, r), 1);
        EXPECT_EQ(r[0], 107);
        s.stop();
    }
}

TEST(ConverterSim, CommandLineOptions) {
    struct Case {
        const char* kind;
        sim::BoardOptions options;
        bool ok;
        std::string summary;
    } cases[] = {
        {"vexo", {}, true, "vexo \"VEXO\" version 1.02, unit 255"},
        {"vexo", {{"version", "1.07"}}, true, "vexo \"VEXO\" version 1.07, unit 255"},
        {"converter", {{"version", "107"}, {"name", "vexo"}}, true, "converter \"vexo\" version 1.07, unit 255"},
        {"converter", {{"silentname", "1"}}, true,
         "converter \"TINI\" version 1.06, unit 255, silent to the device-name read"},
        {"converter", {{"version", "1.7"}}, false, ""},
        // A leading zero is a decimal digit, not an octal prefix.
        {"converter", {{"version", "0.99"}}, true, "converter \"TINI\" version 0.99, unit 255"},
        {"converter", {{"version", "01.07"}}, true, "converter \"TINI\" version 1.07, unit 255"},
        {"converter", {{"name", std::string(21, 'x')}}, false, ""},
        {"converter", {{"unit", "1"}}, false, ""},
        {"vexo", {{"colour", "red"}}, false, ""},
    };
    for (auto& c : cases) {
        // Each kind name used here must be registered; an unknown one ends the test at this line.
        const sim::BoardKind* kind = sim::findBoardKind(c.kind);
        ASSERT_NE(kind, nullptr) << c.kind;
        std::string error;
        // make checks the options and returns null with error filled on a bad one, such as "1.7",
        // a 21-character name, a unit or an unknown key; "107", "1.07" and "01.07" all give
        // version 1.07.
        auto p = kind->make(c.options, &error);
        EXPECT_EQ(p != nullptr, c.ok) << c.kind << " " << error;
        // The summary is compared only for boards that were made, and a refusal must come with an
        // error text.
        if (p) EXPECT_EQ(p->summary(), c.summary);
        else EXPECT_FALSE(error.empty());
    }
}
