/*
 * Turns Modbus read-holding-registers replies into the converter manager's displayed values, and
 * turns the manager's edited text back into register writes. ReplyRegisters is a view over one
 * reply; it hands out words, double words, text and address octets, and gives zeros or stops short
 * past the registers that arrived. Each Decode function builds on it and yields nothing when the
 * reply is shorter than its block. The Parse functions check edit-field text against register
 * ranges. PlanConfigurationWrite runs them over a whole configuration page and returns either the
 * first bad field or a list of writes in page order.
 */
#include "converter/VexoRegisters.h"

#include <cctype>
#include <cstdio>

namespace pellix {

ReplyRegisters::ReplyRegisters(const std::uint8_t* pMsg, std::size_t length) {
    // A missing message, or one shorter than the function code plus the byte count, leaves the
    // view empty. Every read from it then gives zero or empty text.
    if (pMsg == nullptr || length < 2) return;
    std::size_t byteCount = pMsg[1];
    // The byte count may claim more than arrived: trust only what is there.
    std::size_t available = length - 2;
    if (byteCount > available) byteCount = available;
    FData = pMsg + 2;
    FCount = byteCount / 2;
}

std::uint16_t ReplyRegisters::word(std::size_t k) const {
    if (k >= FCount) return 0;
    // Registers are big-endian, so bytes 0x01 0x2C give 300. A register past the reply reads as 0.
    return static_cast<std::uint16_t>(FData[2 * k] << 8 | FData[2 * k + 1]);
}

std::uint32_t ReplyRegisters::dword(std::size_t k) const {
    // Register k is the high half and k+1 the low half. If only k arrived, the low half is 0.
    return static_cast<std::uint32_t>(word(k)) << 16 | word(k + 1);
}

std::string ReplyRegisters::text(std::size_t k, std::size_t registers) const {
    std::string s;
    // Each register gives two characters, high byte first. Reading stops at the first zero byte or
    // the end of the reply, so 10 registers give at most 20 characters.
    for (std::size_t i = 0; i < registers && k + i < FCount; ++i) {
        for (int b = 0; b < 2; ++b) {
            char c = static_cast<char>(FData[2 * (k + i) + b]);
            if (c == '\0') return s;
            s.push_back(c);
        }
    }
    return s;
}

std::array<int, 4> ReplyRegisters::octets(std::size_t k) const {
    std::uint16_t a = word(k), b = word(k + 1);
    // Each register gives two octets, high byte first, so 0x1234 and 0x5678 give 0x12, 0x34, 0x56,
    // 0x78.
    return {a >> 8, a & 0xFF, b >> 8, b & 0xFF};
}

std::string ReadableText(std::string_view bytes) {
    static constexpr char Replacement[] = "\xEF\xBF\xBD";   // U+FFFD in UTF-8
    std::string s;
    s.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Only printable ASCII passes through. Every other byte becomes three bytes, so the result
        // can outgrow the reserve.
        if (u >= 0x20 && u <= 0x7E)
            s.push_back(c);
        else
            s += Replacement;
    }
    return s;
}

std::string SwVersionPanelText(std::uint16_t version) {
    char buf[32];
    // The version counts hundredths, so 107 shows as 1.07.
    std::snprintf(buf, sizeof buf, "%.2f", version / 100.0);
    return std::string(" SW Version: ") + buf;
}

bool IsVexoName(const std::string& deviceName) { return deviceName == "VEXO"; }

std::string RemoveTitleSuffix(const std::string& caption) {
    // Everything from the first " [" on is dropped. A caption without it comes back whole.
    auto pos = caption.find(" [");
    return pos == std::string::npos ? caption : caption.substr(0, pos);
}

std::string FormatMac(std::uint16_t hi, std::uint16_t mid, std::uint16_t lo) {
    char buf[16];
    // Each word becomes four upper-case hex digits, twelve in all, the form ParseMac reads back.
    std::snprintf(buf, sizeof buf, "%04X%04X%04X", hi, mid, lo);
    return buf;
}

std::optional<ConverterConfiguration> DecodeConfiguration(const ReplyRegisters& r) {
    // Needs registers 0 to 20. Register 17 is not used.
    if (!r.has(21)) return std::nullopt;
    ConverterConfiguration c;
    c.SwVersion = r.word(0);
    c.HardwareVersion = r.word(1);
    c.SerialNumber = r.word(2);
    c.StaticIP = r.octets(3);
    c.StaticSubnet = r.octets(5);
    c.StaticGate = r.octets(7);
    c.StaticPrefix = static_cast<std::int16_t>(r.word(9));
    c.CurrentIP = r.octets(10);
    c.CurrentSubnet = r.octets(12);
    c.CurrentGate = r.octets(14);
    c.CurrentPrefix = static_cast<std::int16_t>(r.word(16));
    c.Dhcp = r.word(18) != 0;
    // The board gives milliseconds, and only whole minutes are shown: 300000 gives 5 and 90000
    // gives 1.
    c.SocketTimeoutMinutes = r.dword(19) / 60000u;
    return c;
}

std::optional<MacAndAddresses> DecodeMacAndAddresses(const ReplyRegisters& r) {
    if (!r.has(8)) return std::nullopt;
    MacAndAddresses m;
    m.StaticMac = FormatMac(r.word(0), r.word(1), r.word(2));
    m.CurrentMac = FormatMac(r.word(3), r.word(4), r.word(5));
    m.MinAddress = r.word(6);
    m.MaxAddress = r.word(7);
    return m;
}

std::string FlashStatusText(std::uint16_t value) {
    static const char* const texts[] = {"OK", "CRC1 Error", "CRC2 Error", "CRC Error", "RAM Error"};
    if (value < 5) return texts[value];
    // No text of its own: show the number, so the engineer still sees what the board says.
    return "Unknown (" + std::to_string(value) + ")";
}

std::string FormatOsTime(std::uint32_t milliseconds) {
    // 90061000 ms is 90061 s, shown as 1-01:01:01 (days-hh:mm:ss).
    std::uint32_t s = milliseconds / 1000u;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u-%2.2u:%2.2u:%2.2u", s / 86400u, (s % 86400u) / 3600u,
                  (s % 3600u) / 60u, s % 60u);
    return buf;
}

std::string LinkSpeedText(std::uint16_t value) {
    static const char* const texts[] = {"Unknown", "10 Mbit/s", "100 Mbit/s", "1000 Mbit/s"};
    // Only the low two bits choose the text, so 6 reads as 100 Mbit/s.
    return texts[value & 3u];
}

std::string LinkStatusText(std::uint16_t value) { return (value & 1u) ? "Link is up" : "Not ready"; }

std::optional<BoardInfo> DecodeBoardInfo(const ReplyRegisters& r) {
    if (!r.has(reg::BoardInfoCount)) return std::nullopt;
    BoardInfo b;
    std::uint16_t resets = r.word(0);
    // Bits 0 to 5 of register 0 are the six reset causes. Higher bits are dropped.
    for (int i = 0; i < 6; ++i) b.ResetCauses[i] = (resets >> i) & 1u;
    b.FlashStatus = FlashStatusText(r.word(1));
    b.OsTime = FormatOsTime(r.dword(2));
    b.Tasks = std::to_string(r.word(4));
    b.LinkSpeed = LinkSpeedText(r.word(5));
    b.LinkStatus = LinkStatusText(r.word(6));
    // Manufacturer and type each take ten registers, so each is up to 20 characters.
    b.FlashManufacturer = ReadableText(r.text(7, 10));
    b.FlashType = ReadableText(r.text(17, 10));
    return b;
}

std::optional<DeviceIdentity> DecodeDeviceIdentity(const ReplyRegisters& r) {
    if (!r.has(reg::DeviceIdentityCount)) return std::nullopt;
    DeviceIdentity d;
    d.DeviceId = static_cast<std::int32_t>(r.dword(0));
    d.DeviceName = ReadableText(r.text(2, 10));
    // The compilation text takes 20 registers, so it is up to 40 characters.
    d.Compilation = ReadableText(r.text(12, 20));
    return d;
}

std::string DebugDecimalText(std::uint16_t value) {
    return std::to_string(static_cast<std::int16_t>(value));
}

std::string DebugHexText(std::uint16_t value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", value);
    return buf;
}

// ---- parsing -------------------------------------------------------------------------

namespace {
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}
} // namespace

std::optional<long long> ParseInteger(const std::string& text) {
    std::string t = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    // One optional sign is allowed. A sign alone, or empty or all-space text, is rejected.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        // Any other character rejects the whole text, including an inner space as in "1 2".
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        v = v * 10 + (t[i] - '0');
        // Checked after each digit, so v keeps at most 11 digits and the next multiply by 10
        // cannot overflow.
        if (v > 99999999999LL) return std::nullopt;   // far beyond anything a field holds
    }
    return negative ? -v : v;
}

std::optional<std::uint16_t> ParseRegisterValue(const std::string& text) {
    auto v = ParseInteger(text);
    if (!v || *v < 0 || *v > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
}

std::optional<std::uint16_t> ParseSignedRegisterValue(const std::string& text) {
    auto v = ParseInteger(text);
    if (!v || *v < -32768 || *v > 65535) return std::nullopt;
    // The signed and unsigned ranges are both accepted and stored as 16 bits, so -1 and 65535 both
    // give 0xFFFF.
    return static_cast<std::uint16_t>(*v & 0xFFFF);
}

std::optional<std::uint32_t> ParseSocketTimeoutMs(const std::string& minutes) {
    auto v = ParseInteger(minutes);
    // The largest accepted value is 71582 minutes, or 4294920000 ms. 71583 minutes would not fit
    // in 32 bits.
    if (!v || *v < 0 || *v * 60000LL > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(*v * 60000LL);
}

std::optional<std::uint64_t> ParseMac(const std::string& text) {
    std::string t = Trim(text);
    // Up to twelve hex digits in either case are read. Fewer digits mean leading zeros, so "1A" is
    // 0x1A.
    if (t.empty() || t.size() > 12) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                             : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        v = v << 4 | static_cast<unsigned>(d);
    }
    return v;
}

// ---- Configuration write ----------------------------------------------------------

std::optional<std::vector<RegisterWrite>> PlanConfigurationWrite(const ConfigurationInput& in, ConfigField* bad) {
    ConfigField failed = ConfigField::None;
    auto check = [&](bool ok, ConfigField field) {
        // Only the first failure is kept, so bad names the earliest bad field in page order.
        if (!ok && failed == ConfigField::None) failed = field;
    };
    auto octetsOk = [](const std::array<int, 4>& o) {
        for (int v : o)
            if (v < 0 || v > 255) return false;
        return true;
    };
    // Every field that will be written is checked before anything is planned, in the
    // order of the page, so the first bad one can take the focus.
    auto hw = ParseRegisterValue(in.HardwareVersion);
    check(hw.has_value(), ConfigField::HardwareVersion);
    auto serial = ParseRegisterValue(in.SerialNumber);
    check(serial.has_value(), ConfigField::SerialNumber);
    check(octetsOk(in.StaticIP), ConfigField::StaticIP);
    check(octetsOk(in.StaticSubnet), ConfigField::StaticSubnet);
    check(octetsOk(in.StaticGate), ConfigField::StaticGate);
    auto prefix = ParseSignedRegisterValue(in.StaticPrefix);
    check(prefix.has_value(), ConfigField::StaticPrefix);
    auto socketMs = ParseSocketTimeoutMs(in.SocketTimeoutMinutes);
    check(socketMs.has_value(), ConfigField::SocketTimeout);

    // The TCP timeout is checked for a VEXO board or for software version 107 or later. MAC and
    // address limits are checked only for VEXO.
    bool writesTcpTimeout = in.Vexo || in.SwVersion >= 107;
    std::optional<std::uint16_t> tcp, minAddr, maxAddr;
    std::optional<std::uint64_t> mac;
    if (in.Vexo) {
        mac = ParseMac(in.MacAddress);
        check(mac.has_value(), ConfigField::MacAddress);
    }
    if (writesTcpTimeout) {
        tcp = ParseSignedRegisterValue(in.TcpTimeout);
        check(tcp.has_value(), ConfigField::TcpTimeout);
    }
    if (in.Vexo) {
        minAddr = ParseRegisterValue(in.MinAddress);
        check(minAddr.has_value(), ConfigField::MinAddress);
        maxAddr = ParseRegisterValue(in.MaxAddress);
        check(maxAddr.has_value(), ConfigField::MaxAddress);
    }
    // bad is set to None when nothing failed.
    if (bad) *bad = failed;
    if (failed != ConfigField::None) return std::nullopt;

    auto pair = [](const std::array<int, 4>& o) {
        // Four octets pack into two registers, with the first octet in the high byte of the first
        // register.
        return std::array<std::uint16_t, 2>{static_cast<std::uint16_t>(o[0] << 8 | o[1]),
                                            static_cast<std::uint16_t>(o[2] << 8 | o[3])};
    };
    std::vector<RegisterWrite> plan;
    // The first write uses function 16 and starts at the hardware-version register. It carries
    // nine values: hardware version, serial number, the three addresses at two registers each, and
    // the prefix.
    RegisterWrite first{16, reg::HardwareVersion, {*hw, *serial}};
    for (const auto* address : {&in.StaticIP, &in.StaticSubnet, &in.StaticGate}) {
        auto p = pair(*address);
        first.Values.push_back(p[0]);
        first.Values.push_back(p[1]);
    }
    first.Values.push_back(*prefix);
    plan.push_back(first);
    // The DHCP flag comes first, then the socket timeout in milliseconds, high word first.
    plan.push_back({16, reg::Dhcp,
                    {static_cast<std::uint16_t>(in.Dhcp ? 1 : 0), static_cast<std::uint16_t>(*socketMs >> 16),
                     static_cast<std::uint16_t>(*socketMs & 0xFFFF)}});
    if (in.Vexo) {
        // The 48-bit MAC goes out as three registers, top 16 bits first.
        plan.push_back({16, reg::MacAddress,
                        {static_cast<std::uint16_t>(*mac >> 32 & 0xFFFF), static_cast<std::uint16_t>(*mac >> 16 & 0xFFFF),
                         static_cast<std::uint16_t>(*mac & 0xFFFF)}});
        // The TCP timeout and the address limits go out as single-register writes, function 6.
        plan.push_back({6, reg::TcpTimeout, {*tcp}});
        plan.push_back({6, reg::MinAddress, {*minAddr}});
        plan.push_back({6, reg::MaxAddress, {*maxAddr}});
    }
    // A board at version 107 or later gets the TCP timeout as well, which was checked above for
    // that case.
    if (in.SwVersion >= 107) plan.push_back({6, reg::TcpTimeout, {*tcp}});
    return plan;
}

} // namespace pellix
