#pragma once
// The program ini file of both consoles: section "Connection" (link, poll period,
// unit address, client log settings) and section "BoardType". Read once when the
// main window is created, written back when it closes.

#include "platform/core/IniFile.h"

#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class Application;
}

namespace boardconsole {

struct ConnectionSettings {
    bool serial = false;                    // "Mode": true = serial line, false = Ethernet
    std::array<std::uint8_t, 4> ip{};       // "IP1" .. "IP4"
    int comPort = 0;                        // "COM Port": item index, 0 = COM1 .. 3 = COM4
    bool logFileEnabled = false;            // "Log File Enabled" (read only)
    int logFileExistTime = 7;               // "Log File Exist Time" (read only)
    int logFileLevel = 1;                   // "Log File Level" (read only)
    int readPeriod = 1;                     // "ReadPeriod", seconds
    int address = 1;                        // "Address"
    int boardType = 0;                      // "BoardType" / "BoardTypeIndex"
};

// Ports in the COM port list: "COM1" .. "COM4".
inline constexpr int ComPortCount = 4;

// Missing file or keys give the defaults above. IP bytes keep their low 8 bits; a
// "COM Port" outside the list reads as the first port.
ConnectionSettings ReadConnectionIni(const platform::IniFile& ini);

// What the window writes back at close. A period or address whose text is not a
// number is left out, so the old value of that key stays in the file.
struct ConnectionIniWrite {
    bool serial = false;
    std::array<std::uint8_t, 4> ip{};
    int comPort = 0;
    std::optional<int> readPeriod;
    std::optional<int> address;
    int boardType = 0;
};

// Writes "Mode", "IP1" .. "IP4", "COM Port", "ReadPeriod", "Address" in section
// "Connection", then "BoardTypeIndex" in "BoardType". Returns false when a write
// failed (IniFile::lastError() tells why); the file stays whole either way.
bool WriteConnectionIni(platform::IniFile& ini, const ConnectionIniWrite& values);

// Tells the operator that a settings file of the console (the program ini at close,
// "settings.ini" when a chart window closes) could not be written, and why; the
// program goes on.
void WarnSettingsNotSaved(platform::Application& app, const platform::IniFile& ini);

} // namespace boardconsole
