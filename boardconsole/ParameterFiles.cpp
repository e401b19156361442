#include "boardconsole/ParameterFiles.h"

#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"

namespace boardconsole {

namespace {

std::string ItemText(int index, const TParamDataStr& item)
{
    return "item " + std::to_string(index) + " (" + item.Section + " " + item.Ident + ")";
}

// Why item i does not fit its row, or "" when it does.
std::string ItemMismatch(int index, const TParamDataStr& item, const ParameterBinding& row)
{
    if (item.Section.empty() || item.Ident.empty())
        return "item " + std::to_string(index) + " has no section or key";
    if (item.Registers < 1 || item.Registers > MaxItemRegisters || item.Registers != row.Registers)
        return ItemText(index, item) + " has " + std::to_string(item.Registers) + " registers, the console " +
               std::to_string(row.Registers);
    if (item.FirstRegister != row.FirstRegister)
        return ItemText(index, item) + " starts at register " + std::to_string(item.FirstRegister) +
               ", the console at " + std::to_string(row.FirstRegister);
    return {};
}

} // namespace

DefinitionFile ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings)
{
    DefinitionFile result;
    if (path.empty() || !platform::fileExists(path))
        return result;
    const platform::IniFile ini(path);
    const std::int32_t count = ini.ReadInteger("Info", "Items", 0);
    const std::string name = platform::extractFileName(path);
    if (count < 0 || static_cast<std::size_t>(count) > bindings.size()) {
        result.Refusal = "Definition file " + name + " refused: " + std::to_string(count) +
                         " items, the console has " + std::to_string(bindings.size());
        return result;
    }
    ParameterItems items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TParamDataStr& item = items[static_cast<std::size_t>(i)];
        const std::string section = std::to_string(i);
        item.Registers = ini.ReadInteger(section, "Registers", 0);
        item.FirstRegister = static_cast<std::uint16_t>(ini.ReadInteger(section, "FirstRegister", 0));
        item.Section = ini.ReadString(section, "Section", "");
        item.Ident = ini.ReadString(section, "Ident", "");
        const std::string mismatch = ItemMismatch(i, item, bindings[static_cast<std::size_t>(i)]);
        if (!mismatch.empty()) {
            result.Refusal = "Definition file " + name + " refused: " + mismatch;
            return result;
        }
        item.Values.assign(static_cast<std::size_t>(item.Registers), 0);
    }
    result.Items = std::move(items);
    return result;
}

std::string ConfigurationKey(const TParamDataStr& item, std::int32_t k)
{
    return item.Registers == 1 ? item.Ident : item.Ident + std::to_string(k);
}

bool SaveConfigurationFile(const std::string& name, const ParameterItems& items, int count, std::string* error)
{
    const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max(count, 0)));
    if (n == 0)
        return true;   // no keys to write: no file is made or touched
    platform::IniFile ini(name);
    // All keys go into one copy that replaces the file at the end: a failure on the way
    // leaves the old file whole instead of half a set.
    ini.beginUpdate();
    for (std::size_t i = 0; i < n; ++i) {
        const TParamDataStr& item = items[i];
        for (std::int32_t k = 0; k < item.Registers && k < static_cast<std::int32_t>(item.Values.size()); ++k)
            ini.WriteInteger(item.Section, ConfigurationKey(item, k), item.Values[static_cast<std::size_t>(k)]);
    }
    if (ini.endUpdate())
        return true;
    if (error)
        *error = ini.lastError();
    return false;
}

void LoadConfigurationFile(const std::string& name, ParameterItems& items, int count)
{
    const platform::IniFile ini(name);
    const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        TParamDataStr& item = items[i];
        for (std::int32_t k = 0; k < item.Registers && k < static_cast<std::int32_t>(item.Values.size()); ++k)
            item.Values[static_cast<std::size_t>(k)] =
                static_cast<std::int16_t>(ini.ReadInteger(item.Section, ConfigurationKey(item, k), 0));
    }
}

} // namespace boardconsole
