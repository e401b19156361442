// The converter's register decoding and the Configuration write plan.
#include "converter/VexoRegisters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace pellix;

namespace {
// A function-3 reply as the client hands it over: function code, byte count, registers.
std::vector<std::uint8_t> Reply(std::initializer_list<std::uint16_t> regs) {
    // The byte count is the register count times two, cast to one byte, so Reply({0x1234, 0xABCD})
    // gives {3, 4, 0x12, 0x34, 0xAB, 0xCD}; each register goes high byte first, as Modbus sends
    // it.
    std::vector<std::uint8_t> b{3, static_cast<std::uint8_t>(regs.size() * 2)};
    for (auto r : regs) {
        b.push_back(static_cast<std::uint8_t>(r >> 8));
        b.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    return b;
}
// Same layout as the initializer-list form, for blocks that are first built up in a vector.
std::vector<std::uint8_t> Reply(const std::vector<std::uint16_t>& regs) {
    std::vector<std::uint8_t> b{3, static_cast<std::uint8_t>(regs.size() * 2)};
    for (auto r : regs) {
        b.push_back(static_cast<std::uint8_t>(r >> 8));
        b.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    return b;
}
// Keeps the reply bytes alive for as long as their registers are read.
struct Regs {
    // bytes is declared before regs, so it is moved in first and regs is built on its final
    // buffer; swapping the two declarations would hand regs the data of an empty vector.
    explicit Regs(std::vector<std::uint8_t> b) : bytes(std::move(b)), regs(bytes.data(), bytes.size()) {}
    // Deleting the copy also removes the implicit move, so no copy can leave regs pointing into
    // another object's bytes; "auto r = Regs(...)" still compiles through the guaranteed copy
    // elision of C++17.
    Regs(const Regs&) = delete;
    std::vector<std::uint8_t> bytes;
    ReplyRegisters regs;
    // Lets a Regs be passed straight to the Decode functions, which take a ReplyRegisters.
    operator const ReplyRegisters&() const { return regs; }
    const ReplyRegisters* operator->() const { return &regs; }
};
} // namespace

TEST(ReplyRegisters, ReadsOnlyWhatArrived) {
    auto b = Reply({0x1234, 0xABCD});
    // Only six bytes arrived, so two registers exist whatever the byte count says.
    b[1] = 40;   // claims 20 registers, holds 2
    ReplyRegisters r(b.data(), b.size());
    EXPECT_EQ(r.count(), 2u);
    EXPECT_EQ(r.word(1), 0xABCD);
    // A register past the end reads as zero rather than failing.
    EXPECT_EQ(r.word(2), 0);
    // dword joins register 0 as the high half with register 1 as the low half.
    EXPECT_EQ(r.dword(0), 0x1234ABCDu);
    // One byte is only the function code, with no byte count and no registers behind it.
    EXPECT_EQ(ReplyRegisters(b.data(), 1).count(), 0u);
    EXPECT_EQ(ReplyRegisters(nullptr, 0).count(), 0u);
}

TEST(ReplyRegisters, TextEndsAtZeroByteOrAtItsRegisters) {
    // "VEXO" then zeros.
    auto r = Regs(Reply({0x5645, 0x584F, 0, 0}));
    // text(k, n) reads at most n registers, that is 2n bytes, from register k, high byte first;
    // here the zero in register 2 ends it after four characters.
    EXPECT_EQ(r->text(0, 4), "VEXO");
    // A zero in the low byte of a register cuts the text there.
    EXPECT_EQ(Regs(Reply({0x4142, 0x4300, 0x4445}))->text(0, 3), "ABC");
    // Twenty non-zero bytes and more behind them: exactly twenty characters.
    std::vector<std::uint16_t> regs(12, 0x4142);
    // Ten registers give twenty bytes; the last two of the twelve registers are never read, and
    // with no zero byte the text runs to the limit.
    EXPECT_EQ(Regs(Reply(regs))->text(0, 10), "ABABABABABABABABABAB");
}

TEST(Identification, VersionPanelNameAndTitle) {
    // The number is shown as hundredths with two decimal places: 107 gives 1.07.
    EXPECT_EQ(SwVersionPanelText(102), " SW Version: 1.02");
    EXPECT_EQ(SwVersionPanelText(107), " SW Version: 1.07");
    // 65535 is taken as unsigned, giving 655.35 rather than a negative version.
    EXPECT_EQ(SwVersionPanelText(65535), " SW Version: 655.35");
    EXPECT_EQ(SwVersionPanelText(0), " SW Version: 0.00");
    // The name must match exactly: case and trailing spaces both count.
    EXPECT_TRUE(IsVexoName("VEXO"));
    EXPECT_FALSE(IsVexoName("vexo"));
    EXPECT_FALSE(IsVexoName("VEXO "));
    EXPECT_FALSE(IsVexoName(""));
    struct { const char* in; const char* out; } cases[] = {
        {"Vexo Manager v1.01 [VEXO]", "Vexo Manager v1.01"},
        {"Vexo Manager v1.01 [TINI]", "Vexo Manager v1.01"},
        {"Vexo Manager v1.01", "Vexo Manager v1.01"},
        {"Vexo Manager v1.01 [a] [b]", "Vexo Manager v1.01"},
        {"Vexo Manager v1.01[x]", "Vexo Manager v1.01[x]"},
    };
    // Bracketed groups that follow a space are stripped from the end, all of them; "[x]" joined
    // directly to the text stays.
    for (auto& c : cases) EXPECT_EQ(RemoveTitleSuffix(c.in), c.out) << c.in;
}

TEST(Configuration, DecodesRegistersZeroToTwenty) {
    // Element i is register i: 0 version, 1 hardware, 2 serial, 3 to 8 the static IP, subnet and
    // gateway at two octets per register, 9 the static prefix, 10 to 16 the current addresses and
    // prefix, 18 DHCP, 19 and 20 the socket time-out in milliseconds.
    auto r = Regs(Reply({107, 3, 4711, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0xFFE8,
                         0x0A00, 0x0005, 0xFF00, 0x0000, 0x0A00, 0x0001, 8, 0, 5, 0x0002, 0x49F0}));
    auto c = DecodeConfiguration(r);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->SwVersion, 107);
    EXPECT_EQ(c->HardwareVersion, 3);
    EXPECT_EQ(c->SerialNumber, 4711);
    // 0xC0A8 and 0x0164, split into their high and low bytes, give 192.168 and 1.100.
    EXPECT_EQ(c->StaticIP, (std::array<int, 4>{192, 168, 1, 100}));
    EXPECT_EQ(c->StaticSubnet, (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ(c->StaticGate, (std::array<int, 4>{192, 168, 1, 1}));
    // Register 9 is a signed 16-bit value: 0xFFE8 is 65512 - 65536 = -24.
    EXPECT_EQ(c->StaticPrefix, -24);
    EXPECT_EQ(c->CurrentIP, (std::array<int, 4>{10, 0, 0, 5}));
    EXPECT_EQ(c->CurrentSubnet, (std::array<int, 4>{255, 0, 0, 0}));
    EXPECT_EQ(c->CurrentGate, (std::array<int, 4>{10, 0, 0, 1}));
    EXPECT_EQ(c->CurrentPrefix, 8);
    EXPECT_TRUE(c->Dhcp);                      // any non-zero value is on
    // Registers 19 and 20 form 0x000249F0 = 150000 ms; only whole minutes are kept, so 2.5 becomes
    // 2.
    EXPECT_EQ(c->SocketTimeoutMinutes, 2u);    // 150000 ms: two and a half minutes
    // Three registers are fewer than the block needs, so decoding yields an empty result.
    EXPECT_FALSE(DecodeConfiguration(Regs(Reply({1, 2, 3}))));
}

TEST(Configuration, MacAndAddressRange) {
    // Each register becomes four upper-case hex digits, zero-padded so that 0x00AB keeps its
    // leading zeros; registers 0 to 2 are the static MAC, 3 to 5 the current one, and 6 and 7 the
    // address range.
    auto m = DecodeMacAndAddresses(Regs(Reply({0x00AB, 0x0CDE, 0xF012, 0x0A1B, 0x2C3D, 0x4E5F, 1, 253})));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->StaticMac, "00AB0CDEF012");
    EXPECT_EQ(m->CurrentMac, "0A1B2C3D4E5F");
    EXPECT_EQ(m->MinAddress, 1);
    EXPECT_EQ(m->MaxAddress, 253);
}

TEST(BoardInfo, DecodesEveryField) {
    std::vector<std::uint16_t> regs(27, 0);
    regs[0] = 0x0021;
    regs[1] = 3;
    regs[2] = 0x0000;   // 90061000 ms = 1 day 1 h 1 min 1 s
    regs[3] = 0;
    std::uint32_t ms = 90061000u;
    // The zeros set above are overwritten here: 90061000 is 0x055E38C8, so register 2 gets 0x055E
    // and register 3 gets 0x38C8.
    regs[2] = static_cast<std::uint16_t>(ms >> 16);
    regs[3] = static_cast<std::uint16_t>(ms & 0xFFFF);
    regs[4] = 65535;
    regs[5] = 0x0006;   // bits 0-1 = 2
    regs[6] = 0x0003;
    regs[7] = 0x4D58;   // "MX"
    regs[8] = 0x4943;   // "IC"
    for (int i = 17; i < 27; ++i) regs[i] = 0x5A5A;   // 20 x "Z", no terminator
    auto b = DecodeBoardInfo(Regs(Reply(regs)));
    ASSERT_TRUE(b);
    // Bit i of register 0 sets element i; 0x0021 has bits 0 and 5.
    EXPECT_EQ(b->ResetCauses, (std::array<bool, 6>{true, false, false, false, false, true}));
    EXPECT_EQ(b->FlashStatus, "CRC Error");
    EXPECT_EQ(b->OsTime, "1-01:01:01");
    EXPECT_EQ(b->Tasks, "65535");
    // Register 5 masked with 3: 0x0006 & 3 = 2.
    EXPECT_EQ(b->LinkSpeed, "100 Mbit/s");
    EXPECT_EQ(b->LinkStatus, "Link is up");
    // Registers 7 to 16 hold the manufacturer; register 9 is zero and ends it after four
    // characters.
    EXPECT_EQ(b->FlashManufacturer, "MXIC");
    // Registers 17 to 26 hold the type: twenty bytes with no zero among them, so all twenty are
    // kept.
    EXPECT_EQ(b->FlashType, std::string(20, 'Z'));
    EXPECT_FALSE(DecodeBoardInfo(Regs(Reply({1, 2}))));
}

TEST(BoardInfo, TextTables) {
    EXPECT_EQ(FormatOsTime(0), "0-00:00:00");
    // Milliseconds below a whole second are dropped.
    EXPECT_EQ(FormatOsTime(999), "0-00:00:00");
    // 4294967295 ms is 4294967 s; 49 days of 86400 s leave 61367 s, which is 17 h, 2 min and 47 s.
    EXPECT_EQ(FormatOsTime(4294967295u), "49-17:02:47");
    const char* flash[] = {"OK", "CRC1 Error", "CRC2 Error", "CRC Error", "RAM Error"};
    for (std::uint16_t i = 0; i < 5; ++i) EXPECT_EQ(FlashStatusText(i), flash[i]);
    // Codes beyond the table are shown with their number.
    EXPECT_EQ(FlashStatusText(9), "Unknown (9)");
    const char* speed[] = {"Unknown", "10 Mbit/s", "100 Mbit/s", "1000 Mbit/s"};
    // Only the low two bits count, so 4 to 7 repeat the texts of 0 to 3.
    for (std::uint16_t i = 0; i < 8; ++i) EXPECT_EQ(LinkSpeedText(i), speed[i & 3]);
    EXPECT_EQ(LinkStatusText(0), "Not ready");
    // 0xFFFE has every bit except bit 0 set and still reads as not ready, while 1 reads as up.
    EXPECT_EQ(LinkStatusText(0xFFFE), "Not ready");
    EXPECT_EQ(LinkStatusText(1), "Link is up");
}

TEST(DeviceIdentity, SignedIdNameAndCompilation) {
    std::vector<std::uint16_t> regs(32, 0);
    regs[0] = 0xFFFF;
    regs[1] = 0xFFFE;
    regs[2] = 0x5645;
    regs[3] = 0x584F;
    for (int i = 12; i < 32; ++i) regs[i] = 0x3132;
    auto d = DecodeDeviceIdentity(Regs(Reply(regs)));
    ASSERT_TRUE(d);
    // Registers 0 and 1 form one signed 32-bit number: 0xFFFFFFFE is -2.
    EXPECT_EQ(d->DeviceId, -2);
    EXPECT_EQ(d->DeviceName, "VEXO");
    // Registers 12 to 31 carry the compilation text, forty bytes with no zero among them.
    EXPECT_EQ(d->Compilation.size(), 40u);
}

namespace {
// Well-formed UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool ValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int more = 0;
        std::uint32_t cp = 0, min = 0;
        if (b < 0x80) { ++i; continue; }
        // C0 and C1 are left out because any two-byte form that starts with them is overlong; F5
        // and above, and stray continuation bytes, fall through to the final else.
        if (b >= 0xC2 && b <= 0xDF) { more = 1; cp = b & 0x1Fu; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { more = 2; cp = b & 0x0Fu; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { more = 3; cp = b & 0x07u; min = 0x10000; }
        else return false;
        // The sequence needs bytes i to i + more, so i + more must lie inside the string; a lead
        // byte at the very end fails here.
        if (i + static_cast<std::size_t>(more) >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3Fu);
        }
        // For "\xC3\xBC", cp = 0x03 << 6 | 0x3C = 0xFC, which is at least 0x80, so it passes; an
        // E0 lead followed by 0x80 0x80 gives 0, below 0x800, and fails as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

const std::string Replacement = "\xEF\xBF\xBD";   // U+FFFD

// The text with every U+FFFD taken out, and how many there were.
std::pair<std::string, std::size_t> WithoutReplacements(std::string s) {
    std::size_t count = 0;
    // The search resumes at pos because the erase moved the following text there; searching from
    // pos + 3 after the erase would skip text.
    for (auto pos = s.find(Replacement); pos != std::string::npos; pos = s.find(Replacement, pos)) {
        s.erase(pos, Replacement.size());
        ++count;
    }
    return {s, count};
}

// A register block holding `text` from register k on (high byte first), zeros after it.
void PutText(std::vector<std::uint16_t>& regs, std::size_t k, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // at() throws std::out_of_range if the text runs past the block, instead of writing beyond
        // it.
        auto& r = regs.at(k + i / 2);
        const auto byte = static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]));
        // Even offsets go into the high byte and odd ones into the low byte, keeping the other
        // half: "AB" at k puts 'A' << 8 | 'B' into register k.
        r = static_cast<std::uint16_t>(i % 2 == 0 ? (r & 0x00FF) | byte << 8 : (r & 0xFF00) | byte);
    }
}
} // namespace

TEST(BoardTexts, EveryByteOutsidePrintableAsciiShowsAsOneReplacementCharacter) {
    std::string unprintable;
    // 0x00 is left out; the bytes taken are the 31 control codes from 0x01 to 0x1F and the 129
    // bytes from 0x7F to 0xFF, 160 in all.
    for (int b = 0x01; b <= 0x1F; ++b) unprintable.push_back(static_cast<char>(b));
    for (int b = 0x7F; b <= 0xFF; ++b) unprintable.push_back(static_cast<char>(b));
    // Printable characters between them, and a complete UTF-8 sequence (u with
    // umlaut): the board's texts are ASCII, so its two bytes are two unknown bytes.
    const std::string printable = " !09AZaz~";
    // The printable run sits between the 40th and the 41st unprintable byte, so the check also
    // shows that the replacements and the plain text keep their order.
    const std::string sent = "Name " + unprintable.substr(0, 40) + printable + unprintable.substr(40) + "\xC3\xBC";
    // Bytes such as 0x80 make the sent text invalid UTF-8 from the start.
    ASSERT_FALSE(ValidUtf8(sent));
    const std::string shown = ReadableText(sent);
    EXPECT_TRUE(ValidUtf8(shown));
    const auto [rest, replaced] = WithoutReplacements(shown);
    EXPECT_EQ(rest, "Name " + printable);
    // One replacement for each bad byte: 160, plus the two bytes of the umlaut sequence, gives
    // 162.
    EXPECT_EQ(replaced, unprintable.size() + 2);
    EXPECT_EQ(ReadableText(""), "");
    EXPECT_EQ(ReadableText("MX25L1606E"), "MX25L1606E");
}

TEST(BoardTexts, InfoPageTextsAreShownReadable) {
    // Device name and compilation: a terminal escape, a tab, DEL and Latin-1 bytes.
    std::vector<std::uint16_t> identity(32, 0);
    // Nine bytes fill registers 2 to 6; the escape and DEL each become one replacement, while the
    // bracket text after the escape is kept.
    PutText(identity, 2, "VE\x1B[2JXO\x7F");
    PutText(identity, 12, "Jan\t12 2026 \xB0\xFF\x80 10:15");
    auto d = DecodeDeviceIdentity(Regs(Reply(identity)));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->DeviceName, "VE" + Replacement + "[2JXO" + Replacement);
    EXPECT_EQ(d->Compilation, "Jan" + Replacement + "12 2026 " + Replacement + Replacement + Replacement + " 10:15");
    // Flash manufacturer and type: a carriage return and a byte of a broken sequence.
    std::vector<std::uint16_t> info(27, 0);
    PutText(info, 7, "Macronix\r\n");
    // E2 82 starts a three-byte sequence that the L cuts short; each of its two bytes is replaced
    // on its own.
    PutText(info, 17, "MX25\xE2\x82L");
    auto b = DecodeBoardInfo(Regs(Reply(info)));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->FlashManufacturer, "Macronix" + Replacement + Replacement);
    EXPECT_EQ(b->FlashType, "MX25" + Replacement + Replacement + "L");
    for (const std::string* text : {&d->DeviceName, &d->Compilation, &b->FlashManufacturer, &b->FlashType})
        EXPECT_TRUE(ValidUtf8(*text)) << *text;
}

TEST(DebugVariables, DecimalAndHexTexts) {
    // The register is read as signed 16-bit for the decimal text, and as four upper-case hex
    // digits for the hex text.
    EXPECT_EQ(DebugDecimalText(0xFFFE), "-2");
    EXPECT_EQ(DebugHexText(0xFFFE), "0xFFFE");
    EXPECT_EQ(DebugDecimalText(0x7FFF), "32767");
    EXPECT_EQ(DebugHexText(0x00AB), "0x00AB");
}

namespace {
// The page fields are held as text, as the Configuration page's edit boxes hold them, and every
// value here fits.
ConfigurationInput Input(bool vexo, std::int16_t sw) {
    ConfigurationInput in;
    in.Vexo = vexo;
    in.SwVersion = sw;
    in.HardwareVersion = "3";
    in.SerialNumber = "4711";
    in.StaticIP = {192, 168, 1, 100};
    in.StaticSubnet = {255, 255, 255, 0};
    in.StaticGate = {192, 168, 1, 1};
    in.StaticPrefix = "24";
    in.Dhcp = true;
    in.SocketTimeoutMinutes = "1";
    in.MacAddress = "0A1B2C3D4E5F";
    in.TcpTimeout = "30";
    in.MinAddress = "1";
    in.MaxAddress = "253";
    return in;
}
std::vector<RegisterWrite> Plan(const ConfigurationInput& in) {
    auto p = PlanConfigurationWrite(in);
    // On failure the check is recorded and an empty plan is returned, so the callers' size
    // assertions fail instead of dereferencing an empty result.
    EXPECT_TRUE(p);
    return p ? *p : std::vector<RegisterWrite>{};
}
} // namespace

TEST(ConfigurationWrite, VexoOfVersion107WritesEverythingInOrder) {
    auto plan = Plan(Input(true, 107));
    // Function 16 writes a run of registers and function 6 a single one. Registers 1 to 9 take the
    // hardware, the serial, the three static addresses at two registers each, and the prefix; 18
    // to 20 take DHCP and 1 minute as 60000 ms, split into high and low; 28 to 30 take the MAC.
    // Then come the TCP time-out at 26, the address range at 34 and 35, and register 26 once more.
    // The version, register 0, is not written.
    std::vector<RegisterWrite> expected{
        {16, 1, {3, 4711, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 24}},
        {16, 18, {1, 0, 60000}},
        {16, 28, {0x0A1B, 0x2C3D, 0x4E5F}},
        {6, 26, {30}},
        {6, 34, {1}},
        {6, 35, {253}},
        {6, 26, {30}},
    };
    EXPECT_EQ(plan, expected);
}

TEST(ConfigurationWrite, OtherConverterTouchesRegister26OnlyFrom107) {
    auto in = Input(false, 106);
    in.TcpTimeout = "";           // disabled and empty: not written, so not checked
    in.MacAddress = "000000000000";
    auto p106 = Plan(in);
    // Version 106 of another converter gets only the writes to registers 1 to 9 and 18 to 20.
    ASSERT_EQ(p106.size(), 2u);
    EXPECT_EQ(p106[0].Address, 1);
    EXPECT_EQ(p106[1].Address, 18);
    auto p107 = Plan(Input(false, 107));
    ASSERT_EQ(p107.size(), 3u);
    EXPECT_EQ(p107[2], (RegisterWrite{6, 26, {30}}));
    // The version is compared as a signed number.
    EXPECT_EQ(Plan(Input(false, -1)).size(), 2u);
    // A VEXO of an older version gets register 26 once, with the MAC group.
    auto vexo102 = Plan(Input(true, 102));
    // Version 102 loses only the trailing write of register 26: seven writes less one.
    ASSERT_EQ(vexo102.size(), 6u);
    EXPECT_EQ(vexo102[3], (RegisterWrite{6, 26, {30}}));
}

TEST(ConfigurationWrite, SocketTimeoutAndMacEncodings) {
    struct { const char* minutes; std::uint16_t hi, lo; } socket[] = {
        {"0", 0, 0}, {"1", 0, 60000}, {"2", 1, 54464}, {"71582", 0xFFFF, 0x4740}};
    for (auto& s : socket) {
        auto in = Input(true, 107);
        in.SocketTimeoutMinutes = s.minutes;
        auto plan = Plan(in);
        ASSERT_GE(plan.size(), 2u);
        EXPECT_EQ(plan[1].Values, (std::vector<std::uint16_t>{1, s.hi, s.lo})) << s.minutes;
    }
    struct { const char* mac; std::vector<std::uint16_t> regs; } macs[] = {
        {"0A1B2C3D4E5F", {0x0A1B, 0x2C3D, 0x4E5F}},
        {"0a1b2c3d4e5f", {0x0A1B, 0x2C3D, 0x4E5F}},
        {"1", {0, 0, 1}},
        {"FFFFFFFFFFFF", {0xFFFF, 0xFFFF, 0xFFFF}},
    };
    for (auto& m : macs) {
        auto in = Input(true, 107);
        in.MacAddress = m.mac;
        auto plan = Plan(in);
        ASSERT_GE(plan.size(), 3u);
        EXPECT_EQ(plan[2].Values, m.regs) << m.mac;
    }
}

TEST(ConfigurationWrite, AnyFieldThatDoesNotFitRefusesTheWholeWrite) {
    struct Case {
        const char* what;
        void (*spoil)(ConfigurationInput&);
        ConfigField field;
    } cases[] = {
        {"hardware 65536", [](ConfigurationInput& i) { i.HardwareVersion = "65536"; }, ConfigField::HardwareVersion},
        {"serial empty", [](ConfigurationInput& i) { i.SerialNumber = ""; }, ConfigField::SerialNumber},
        {"serial negative", [](ConfigurationInput& i) { i.SerialNumber = "-1"; }, ConfigField::SerialNumber},
        {"prefix below int16", [](ConfigurationInput& i) { i.StaticPrefix = "-32769"; }, ConfigField::StaticPrefix},
        {"prefix text", [](ConfigurationInput& i) { i.StaticPrefix = "24a"; }, ConfigField::StaticPrefix},
        {"socket beyond 32 bits", [](ConfigurationInput& i) { i.SocketTimeoutMinutes = "71583"; }, ConfigField::SocketTimeout},
        {"socket huge", [](ConfigurationInput& i) { i.SocketTimeoutMinutes = "99999999999999999999"; }, ConfigField::SocketTimeout},
        {"mac 13 digits", [](ConfigurationInput& i) { i.MacAddress = "0A1B2C3D4E5F0"; }, ConfigField::MacAddress},
        {"mac empty", [](ConfigurationInput& i) { i.MacAddress = ""; }, ConfigField::MacAddress},
        {"mac not hex", [](ConfigurationInput& i) { i.MacAddress = "0A1B2C3D4E5G"; }, ConfigField::MacAddress},
        {"mac with 0x", [](ConfigurationInput& i) { i.MacAddress = "0x0A1B"; }, ConfigField::MacAddress},
        {"tcp 70000", [](ConfigurationInput& i) { i.TcpTimeout = "70000"; }, ConfigField::TcpTimeout},
        {"min 65536", [](ConfigurationInput& i) { i.MinAddress = "65536"; }, ConfigField::MinAddress},
        {"max empty", [](ConfigurationInput& i) { i.MaxAddress.assign(1, ' '); }, ConfigField::MaxAddress},
        {"octet 256", [](ConfigurationInput& i) { i.StaticGate[3] = 256; }, ConfigField::StaticGate},
    };
    for (auto& c : cases) {
        auto in = Input(true, 107);
        c.spoil(in);
        // PlanConfigurationWrite sets this out-parameter to the refused field.
        ConfigField bad = ConfigField::None;
        EXPECT_FALSE(PlanConfigurationWrite(in, &bad)) << c.what;
        EXPECT_EQ(bad, c.field) << c.what;
    }
    // The first bad field of the page is the one reported.
    auto two = Input(true, 107);
    two.MaxAddress = "x";
    // Both fields are bad; the serial number comes earlier on the page.
    two.SerialNumber = "70000";
    ConfigField bad = ConfigField::None;
    EXPECT_FALSE(PlanConfigurationWrite(two, &bad));
    EXPECT_EQ(bad, ConfigField::SerialNumber);
    // Fields another converter never writes are not held against it.
    auto other = Input(false, 106);
    other.MacAddress = "nonsense";
    other.TcpTimeout = "70000";
    other.MinAddress = "";
    // None of the spoiled fields is in the two writes that a version-106 converter gets.
    EXPECT_TRUE(PlanConfigurationWrite(other));
    // Values at the very top still fit, and the signed registers take what a Read shows.
    auto top = Input(true, 107);
    top.HardwareVersion = "65535";
    top.TcpTimeout = " 65535 ";
    EXPECT_TRUE(PlanConfigurationWrite(top));
    auto negative = Input(true, 107);
    negative.StaticPrefix = "-24";
    // Both -1 and 65535 pass for the TCP time-out, and each becomes 0xFFFF.
    negative.TcpTimeout = "-1";
    auto plan = Plan(negative);
    ASSERT_EQ(plan.size(), 7u);
    // Element 8 of the first write is register 9, the prefix: -24 in two's complement is 0xFFE8.
    EXPECT_EQ(plan[0].Values[8], 0xFFE8);
    // plan[3] is the first write of register 26, the TCP time-out.
    EXPECT_EQ(plan[3].Values[0], 0xFFFF);
}


