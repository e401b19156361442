#pragma once
// The converter's register map as the manager uses it, as plain functions: decoding
// the replies of the identification, Configuration and Info pages, and planning the
// Configuration write. The window only moves texts between these and its controls,
// so everything that can be wrong about a register is testable without a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

// Every request of the manager goes to this unit.
inline constexpr std::uint8_t ConverterUnit = 255;

// Register addresses.
namespace reg {
inline constexpr std::uint16_t SwVersion = 0;
inline constexpr std::uint16_t HardwareVersion = 1;
inline constexpr std::uint16_t SetStaticConfig = 17;
inline constexpr std::uint16_t Dhcp = 18;
inline constexpr std::uint16_t TcpTimeout = 26;
inline constexpr std::uint16_t SocketCount = 27;
inline constexpr std::uint16_t MacAddress = 28;
inline constexpr std::uint16_t MinAddress = 34;
inline constexpr std::uint16_t MaxAddress = 35;
inline constexpr std::uint16_t BoardInfo = 38;        // 38..64
inline constexpr std::uint16_t BoardInfoCount = 27;
inline constexpr std::uint16_t DebugVariables = 65450; // 65450..65469
inline constexpr std::uint16_t DebugVariableCount = 20;
inline constexpr std::uint16_t DeviceId = 65500;       // 65500..65531
inline constexpr std::uint16_t DeviceIdentityCount = 32;
inline constexpr std::uint16_t DeviceName = 65502;     // 65502..65511
inline constexpr std::uint16_t DeviceNameCount = 10;
inline constexpr std::uint16_t Compilation = 65512;    // 65512..65531
} // namespace reg

// The registers of a function-3 reply. pMsg points at the function code, length counts
// from there (over a serial line with the two CRC bytes). Only registers that really
// arrived can be read: a short reply yields fewer registers, never bytes beyond it.
class ReplyRegisters {
public:
    ReplyRegisters(const std::uint8_t* pMsg, std::size_t length);
    std::size_t count() const { return FCount; }
    bool has(std::size_t n) const { return n <= FCount; }   // has n registers
    std::uint16_t word(std::size_t k) const;                  // 0 when absent
    std::uint32_t dword(std::size_t k) const;                 // high word first
    // Text of `registers` registers from k: high byte first, up to the first zero byte.
    std::string text(std::size_t k, std::size_t registers) const;
    // Four octets of an address spanning registers k and k+1.
    std::array<int, 4> octets(std::size_t k) const;

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FCount = 0;
};

// A text of the board's bytes as the window shows it: printable ASCII (0x20 .. 0x7E)
// as it is, every other byte (control characters, DEL, bytes above 0x7F) as one U+FFFD
// replacement character, so the result is always valid UTF-8 and nothing the board
// sends is drawn as a broken glyph or moves the text about.
std::string ReadableText(std::string_view bytes);

// " SW Version: " + version / 100 with two decimals.
std::string SwVersionPanelText(std::uint16_t version);
bool IsVexoName(const std::string& deviceName);

// The caption cut before its first " [" (unchanged without one).
std::string RemoveTitleSuffix(const std::string& caption);

// Twelve upper-case hexadecimal digits of the 48 bits in three registers.
std::string FormatMac(std::uint16_t hi, std::uint16_t mid, std::uint16_t lo);

// Registers 0..20 of a Configuration read.
struct ConverterConfiguration {
    std::uint16_t SwVersion = 0;
    std::uint16_t HardwareVersion = 0;
    std::uint16_t SerialNumber = 0;
    std::array<int, 4> StaticIP{}, StaticSubnet{}, StaticGate{};
    std::int16_t StaticPrefix = 0;
    std::array<int, 4> CurrentIP{}, CurrentSubnet{}, CurrentGate{};
    std::int16_t CurrentPrefix = 0;
    bool Dhcp = false;
    std::uint32_t SocketTimeoutMinutes = 0;
};
std::optional<ConverterConfiguration> DecodeConfiguration(const ReplyRegisters& r);

// Registers 28..35 of a VEXO.
struct MacAndAddresses {
    std::string StaticMac, CurrentMac;
    std::uint16_t MinAddress = 0, MaxAddress = 0;
};
std::optional<MacAndAddresses> DecodeMacAndAddresses(const ReplyRegisters& r);

// Registers 38..64 of a VEXO. The flash texts are readable (ReadableText).
struct BoardInfo {
    std::array<bool, 6> ResetCauses{};   // External, Power on, Brown-out, Watchdog, Software, LDO
    std::string FlashStatus, OsTime, Tasks, LinkSpeed, LinkStatus, FlashManufacturer, FlashType;
};
std::optional<BoardInfo> DecodeBoardInfo(const ReplyRegisters& r);
std::string FlashStatusText(std::uint16_t value);
// "%u-%2.2u:%2.2u:%2.2u" of days, hours, minutes, seconds of ms / 1000.
std::string FormatOsTime(std::uint32_t milliseconds);
std::string LinkSpeedText(std::uint16_t value);
std::string LinkStatusText(std::uint16_t value);

// Registers 65500..65531. The name and the compilation are readable (ReadableText).
struct DeviceIdentity {
    std::int32_t DeviceId = 0;
    std::string DeviceName, Compilation;
};
std::optional<DeviceIdentity> DecodeDeviceIdentity(const ReplyRegisters& r);

// One row of the Debug page: signed decimal and "0x" + four upper-case digits.
std::string DebugDecimalText(std::uint16_t value);
std::string DebugHexText(std::uint16_t value);

// ---- Configuration write ----------------------------------------------------------

// What the Configuration page holds when Write is clicked, as the operator typed it.
struct ConfigurationInput {
    bool Vexo = false;
    std::int16_t SwVersion = 0;
    std::string HardwareVersion, SerialNumber;
    std::array<int, 4> StaticIP{}, StaticSubnet{}, StaticGate{};
    std::string StaticPrefix;
    bool Dhcp = false;
    std::string SocketTimeoutMinutes;
    std::string MacAddress;
    std::string TcpTimeout, MinAddress, MaxAddress;
};

struct RegisterWrite {
    std::uint8_t Function = 0;           // 6 or 16
    std::uint16_t Address = 0;
    std::vector<std::uint16_t> Values;   // one value for function 6
    bool operator==(const RegisterWrite&) const = default;
};

// The fields of the Configuration page a write can refuse.
enum class ConfigField {
    None, HardwareVersion, SerialNumber, StaticIP, StaticSubnet, StaticGate, StaticPrefix,
    SocketTimeout, MacAddress, TcpTimeout, MinAddress, MaxAddress,
};

// The writes in the order they go out, or nothing when any field that would be written
// does not fit its registers (the caller then reports "Input range error!" and sends
// nothing, so a bad field never leaves half a configuration on the board). *bad names
// the first field that failed.
std::optional<std::vector<RegisterWrite>> PlanConfigurationWrite(const ConfigurationInput& in,
                                                                 ConfigField* bad = nullptr);

// Parsing of operator text. Blanks around the number are allowed.
std::optional<long long> ParseInteger(const std::string& text);
// An unsigned 16-bit register value: 0 to 65535.
std::optional<std::uint16_t> ParseRegisterValue(const std::string& text);
// A signed 16-bit register (the Read shows it signed): -32768 to 65535, low 16 bits.
std::optional<std::uint16_t> ParseSignedRegisterValue(const std::string& text);
// Socket time-out minutes whose milliseconds fit in 32 bits.
std::optional<std::uint32_t> ParseSocketTimeoutMs(const std::string& minutes);
// 1 to 12 hexadecimal digits.
std::optional<std::uint64_t> ParseMac(const std::string& text);


} // namespace pellix
