#pragma once
// Parameter sets of both consoles: the definition file that lists a board's parameter
// items, the binding rows that show an item's registers on the window's pages, and the
// configuration files ("*.cnf") that keep a set.
//
// Definition file (ini syntax): [Info] Items = N; sections "0" .. "N-1" with
// "Registers", "FirstRegister", "Section" and "Ident". Item i is bound to row i of the
// console's binding table; a file that does not fit the table is refused whole (see
// ReadDefinitionFile), so everything after it may trust the items.
//
// Configuration file (ini syntax), one key per register in the item's Section: the
// key is Ident for an item of one register, Ident0 .. Ident(R-1) for an item of R
// registers; each value is the register's 16-bit pattern as a signed decimal number.
// A missing key, or one that is not a number, reads 0. Writing keeps every other key
// and section of an existing file, and replaces the file in one step.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace boardconsole {

// One definition item and its register values.
struct TParamDataStr {
    std::vector<std::int16_t> Values;   // Registers values, zero at creation
    std::int32_t Registers = 0;         // consecutive holding registers
    std::uint16_t FirstRegister = 0;    // first register (address on the wire)
    std::string Section;                // configuration-file section
    std::string Ident;                  // configuration-file key (stem)
};
using ParameterItems = std::vector<TParamDataStr>;

// One row of a console's binding table. Apply shows the item's Registers values in
// the window's controls and runs none of their handlers (showing never writes to a
// board); Collect takes them back from the controls into the same number of values.
// Collect receives the item's current values, so a control that shows nothing (a list
// without a selection) can keep the value it had; it may throw platform::EConvertError
// for a text that is not a number. Both are plain functions that act on the console's
// one main window. FirstRegister and Registers state what definition item i must name.
using ApplyFunction = void (*)(const std::int16_t* values);
using CollectFunction = void (*)(std::int16_t* values);
struct ParameterBinding {
    ApplyFunction Apply = nullptr;
    CollectFunction Collect = nullptr;
    std::uint16_t FirstRegister = 0;
    std::int32_t Registers = 0;
};

// Largest register count of one item (one function-16 write).
constexpr std::int32_t MaxItemRegisters = 123;

struct DefinitionFile {
    ParameterItems Items;
    // Why the file was refused (empty when it was read, or missing).
    std::string Refusal;
};
// Reads the definition file at path. A missing file gives no items and no refusal.
// A file is refused whole (no items, Refusal set) when its item count is negative or
// larger than the table, or when an item's register count lies outside
// 1 .. MaxItemRegisters, its register count or first register differs from its row's,
// or its Section or Ident is empty.
DefinitionFile ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings);

// The configuration-file key of register k of an item.
std::string ConfigurationKey(const TParamDataStr& item, std::int32_t k);

// Writes the keys of the first `count` items into the file `name`, keeping what else
// the file holds (with no items, the file is not made or touched). Returns false with the reason in *error when the file could not be
// written; the old file (if any) then stays as it was.
bool SaveConfigurationFile(const std::string& name, const ParameterItems& items, int count, std::string* error);
// Reads the keys of the first `count` items of the file `name` into their Values.
void LoadConfigurationFile(const std::string& name, ParameterItems& items, int count);

} // namespace boardconsole
