#include "boardconsole/ConnectionIni.h"

#include "platform/controls/Form.h"

#include <string>

namespace boardconsole {

namespace {
const char* const Connection = "Connection";
const char* const BoardType = "BoardType";
} // namespace

ConnectionSettings ReadConnectionIni(const platform::IniFile& ini)
{
    ConnectionSettings s;
    s.serial = ini.ReadBool(Connection, "Mode", false);
    for (int i = 0; i < 4; ++i)
        s.ip[i] = static_cast<std::uint8_t>(ini.ReadInteger(Connection, "IP" + std::to_string(i + 1), 0));
    // An index that names none of the ports would open "COM0" or "COM8" and be written
    // back as it is: take the first port instead.
    s.comPort = ini.ReadInteger(Connection, "COM Port", 0);
    if (s.comPort < 0 || s.comPort >= ComPortCount)
        s.comPort = 0;
    s.logFileEnabled = ini.ReadBool(Connection, "Log File Enabled", false);
    s.logFileExistTime = ini.ReadInteger(Connection, "Log File Exist Time", 7);
    s.logFileLevel = ini.ReadInteger(Connection, "Log File Level", 1);
    s.readPeriod = ini.ReadInteger(Connection, "ReadPeriod", 1);
    s.address = ini.ReadInteger(Connection, "Address", 1);
    s.boardType = ini.ReadInteger(BoardType, "BoardTypeIndex", 0);
    return s;
}

bool WriteConnectionIni(platform::IniFile& ini, const ConnectionIniWrite& v)
{
    // One write of the whole file: a failure leaves the old file as it was.
    ini.beginUpdate();
    bool ok = ini.WriteBool(Connection, "Mode", v.serial);
    for (int i = 0; i < 4; ++i)
        ok = ini.WriteInteger(Connection, "IP" + std::to_string(i + 1), v.ip[i]) && ok;
    ok = ini.WriteInteger(Connection, "COM Port", v.comPort) && ok;
    if (v.readPeriod)
        ok = ini.WriteInteger(Connection, "ReadPeriod", *v.readPeriod) && ok;
    if (v.address)
        ok = ini.WriteInteger(Connection, "Address", *v.address) && ok;
    ok = ini.WriteInteger(BoardType, "BoardTypeIndex", v.boardType) && ok;
    return ini.endUpdate() && ok;
}

void WarnSettingsNotSaved(platform::Application& app, const platform::IniFile& ini)
{
    app.MessageBox("The settings could not be saved: " + ini.lastError(), "Warning",
                   platform::MB_OK | platform::MB_ICONWARNING);
}

} // namespace boardconsole
