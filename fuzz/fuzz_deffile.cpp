// The definition-file reader on any file, against the binding rows of the J7 console's
// own definition file and against a shorter table. Besides not crashing: a file is
// either refused whole, with a line that names it, a reason and no items, or read
// whole, at least one item and every item fitting its row (register count, first
// register, a section and a key, zeroed values).
#include "boardconsole/ParameterFiles.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ParameterTable.h"
#include "platform/core/IniFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

void checkRead(const std::string& path, std::span<const boardconsole::ParameterBinding> rows)
{
    const boardconsole::DefinitionFile file = boardconsole::ReadDefinitionFile(path, rows);
    if (!file.Refusal.empty()) {
        FUZZ_CHECK(file.Items.empty());
        FUZZ_CHECK(!file.Reason.empty());
        FUZZ_CHECK(file.Refusal == "Definition file " + path + " refused: " + file.Reason);
        return;
    }
    FUZZ_CHECK(file.Reason.empty());
    // Read whole: as many items as the file says, each as its row says.
    const platform::IniFile ini(path);
    FUZZ_CHECK(file.Items.size() == static_cast<std::size_t>(ini.ReadInteger("Info", "Items", 0)));
    FUZZ_CHECK(!file.Items.empty() && file.Items.size() <= rows.size());
    for (std::size_t i = 0; i < file.Items.size(); ++i) {
        const boardconsole::TParamDataStr& item = file.Items[i];
        FUZZ_CHECK(item.Registers == rows[i].Registers);
        FUZZ_CHECK(item.FirstRegister == rows[i].FirstRegister);
        FUZZ_CHECK(item.Registers >= 1 && item.Registers <= boardconsole::MaxItemRegisters);
        FUZZ_CHECK(!item.Section.empty() && !item.Ident.empty());
        FUZZ_CHECK(item.Values == std::vector<std::int16_t>(static_cast<std::size_t>(item.Registers), 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchDir dir;
    static const bool missingIsRefused = [] {
        const boardconsole::DefinitionFile none = boardconsole::ReadDefinitionFile(dir.file("none.def"), fuzz::parameterTable());
        return none.Items.empty() && !none.Refusal.empty();
    }();
    FUZZ_CHECK(missingIsRefused);

    const std::string path = dir.write("def.def", std::string(reinterpret_cast<const char*>(data), size));
    const auto& rows = fuzz::parameterTable();
    checkRead(path, rows);
    checkRead(path, std::span(rows).first(rows.size() / 2));
    return 0;
}
