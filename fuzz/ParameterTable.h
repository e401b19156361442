#pragma once
// The binding rows that the consoles' own definition file fits (DEFINITION_FILE, set by
// the build): the definition and configuration targets read files against them.
#include "boardconsole/ParameterFiles.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/IniFile.h"

#include <string>
#include <vector>

namespace fuzz {

inline const std::string& definitionFile()
{
    static const std::string path = DEFINITION_FILE;
    return path;
}

// Row i names what item i of the definition file names; the rows show nothing.
inline const std::vector<boardconsole::ParameterBinding>& parameterTable()
{
    static const std::vector<boardconsole::ParameterBinding> rows = [] {
        const platform::IniFile ini(definitionFile());
        const int count = ini.ReadInteger("Info", "Items", 0);
        FUZZ_CHECK(count > 0);
        std::vector<boardconsole::ParameterBinding> table;
        for (int i = 0; i < count; ++i) {
            const std::string section = std::to_string(i);
            boardconsole::ParameterBinding row;
            row.FirstRegister = static_cast<std::uint16_t>(ini.ReadInteger(section, "FirstRegister", 0));
            row.Registers = ini.ReadInteger(section, "Registers", 0);
            table.push_back(row);
        }
        return table;
    }();
    return rows;
}

} // namespace fuzz
