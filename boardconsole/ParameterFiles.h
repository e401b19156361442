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
// and section of an existing file, and replaces the file in one step. A file that is
// not text is never read as a set (its "keys" would all read 0), nor saved into (the
// set could not be loaded from it again).

#include <cstddef>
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
    // Why the file was refused, as a line for the memo that names the file ("Definition
    // file <path> refused: <reason>"), and the reason alone; both empty when it was read.
    std::string Refusal;
    std::string Reason;
};
// Reads the definition file at path. A file is refused whole (no items, Refusal set)
// when it cannot be read or is not text (TextFileRefusal), when [Info] "Items" is
// missing or not a whole number, when the count is below 1 or larger than the table,
// or when an item's "Registers" or "FirstRegister" is missing or not a whole number,
// its register count lies outside 1 .. MaxItemRegisters, its register count or first
// register differs from its row's, or its Section or Ident is empty. A missing file
// and an empty path (no file for the board type) are refused as well: a set without
// items would "compare equal" with any board.
DefinitionFile ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings);

// Why a file that is to be read as ini text cannot be: it cannot be read (missing, a
// folder, no permission, more bytes or lines than the ini reader reads, or not a file at
// all: a pipe, a socket or a device, none of which is opened in a way that could wait),
// it is empty, or it is not text (UTF-16 with or without its byte-order mark, judged at
// its start; NUL bytes or control characters that no editor writes, anywhere in the
// file). "" when it can. The text is judged as
// the ini reader sees it, after the UTF-8 byte-order marks at its start; bytes of an
// 8-bit code page (a comment with an umlaut) are text.
std::string TextFileRefusal(const std::string& path);

// Why a configuration file may not be saved at `path`, or "" when it may: an existing
// file that LoadConfigurationFile would refuse as unreadable or not text (a set saved
// into it could never be loaded again), or a symbolic link that points nowhere or that is
// not followed (platform::writeTarget). A path where nothing is yet, and an empty file,
// take a set.
std::string SaveTargetRefusal(const std::string& path);

// The memo line that refuses configuration file `name` for `reason`.
std::string ConfigurationFileRefusal(const std::string& name, const std::string& reason);

// The configuration-file key of register k of an item.
std::string ConfigurationKey(const TParamDataStr& item, std::int32_t k);

// Writes the keys of the first `count` items into the file `name`, keeping what else
// the file holds (with no items, the file is not made or touched). A target that
// SaveTargetRefusal refuses is left alone ("Configuration file <name> refused:
// <reason>"). Returns false with the reason in *error when the file could not be
// written; the old file (if any) then stays as it was.
bool SaveConfigurationFile(const std::string& name, const ParameterItems& items, int count, std::string* error);
// What reading a configuration file found.
struct ConfigurationFileRead {
    // Why the file was not read (TextFileRefusal); the items are then left as they were.
    std::string Refusal;
    // For each of the first `count` items, the keys of its registers that the file
    // lacks (those registers read 0), in register order.
    std::vector<std::vector<std::string>> MissingKeys;
};
// Reads the keys of the first `count` items of the file `name` into their Values,
// unless the file cannot be read or is not text.
ConfigurationFileRead LoadConfigurationFile(const std::string& name, ParameterItems& items, int count);

} // namespace boardconsole
