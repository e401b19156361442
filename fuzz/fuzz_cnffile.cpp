// The configuration-file reader and writer on any existing file, with the items of the
// J7 console's own definition file. Besides not crashing:
//  - a file that is not text is refused and changes no item, and a save into it is
//    refused and leaves it byte for byte, or loads back as saved; of a file that is read,
//    the keys said to be missing are those whose registers read 0;
//  - what a file holds survives a save of what was loaded from it: load, save, load
//    again gives the same values;
//  - values saved read back as saved;
//  - every key that is not an item's (and every section) keeps its value.
#include "boardconsole/ParameterFiles.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ParameterTable.h"
#include "platform/core/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using boardconsole::ParameterItems;

// A long file would only make each run slow without reaching new code. For the same
// reason the files are read for the first items only (single and multi-register ones,
// in several sections).
constexpr std::size_t MaxSections = 16;
constexpr std::size_t MaxKeysPerSection = 16;
constexpr int ItemsUsed = 12;

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

using Key = std::pair<std::string, std::string>;   // section and key, lower case

// The values of the items that the files are read for.
std::vector<std::vector<std::int16_t>> valuesOf(const ParameterItems& items)
{
    std::vector<std::vector<std::int16_t>> values;
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(ItemsUsed); ++i)
        values.push_back(items[i].Values);
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchDir dir;
    static const ParameterItems definition = [] {
        boardconsole::DefinitionFile file =
            boardconsole::ReadDefinitionFile(fuzz::definitionFile(), fuzz::parameterTable());
        FUZZ_CHECK(file.Refusal.empty() && !file.Items.empty());
        return file.Items;
    }();
    static const std::map<Key, bool> itemKeys = [] {
        std::map<Key, bool> keys;
        for (int i = 0; i < ItemsUsed && i < static_cast<int>(definition.size()); ++i)
            for (std::int32_t k = 0; k < definition[i].Registers; ++k)
                keys[{lower(definition[i].Section), lower(boardconsole::ConfigurationKey(definition[i], k))}] = true;
        return keys;
    }();
    const int count = std::min(ItemsUsed, static_cast<int>(definition.size()));

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = dir.write("set.cnf", text);

    // What else the file holds.
    std::vector<std::pair<std::string, std::string>> others;   // section, key
    std::vector<std::string> otherValues;
    {
        const platform::IniFile ini(path);
        std::vector<std::string> sections = ini.ReadSections();
        if (sections.size() > MaxSections)
            sections.resize(MaxSections);
        for (const std::string& section : sections) {
            std::vector<std::string> keys = ini.ReadSection(section);
            if (keys.size() > MaxKeysPerSection)
                keys.resize(MaxKeysPerSection);
            for (const std::string& key : keys) {
                if (itemKeys.count({lower(section), lower(key)}))
                    continue;
                others.emplace_back(section, key);
                otherValues.push_back(ini.ReadString(section, key, ""));
            }
        }
    }

    // New values for the saves below (every 16-bit pattern, from the input).
    ParameterItems saved = definition;
    std::uint32_t seed = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    for (auto& item : saved)
        for (auto& v : item.Values) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<std::int16_t>(seed >> 16);
        }
    std::string error;

    // A file that is not text changes nothing, and a save into it is refused and leaves
    // it as it was, or (an empty file) makes it a set that loads back as saved.
    ParameterItems loaded = definition;
    for (auto& item : loaded)
        std::fill(item.Values.begin(), item.Values.end(), std::int16_t{7});
    const ParameterItems before = loaded;
    const boardconsole::ConfigurationFileRead first = boardconsole::LoadConfigurationFile(path, loaded, count);
    if (!first.Refusal.empty()) {
        FUZZ_CHECK(first.MissingKeys.empty());
        FUZZ_CHECK(valuesOf(loaded) == valuesOf(before));
        if (!boardconsole::SaveConfigurationFile(path, saved, count, &error)) {
            FUZZ_CHECK(error.find(" refused: ") != std::string::npos);
            FUZZ_CHECK(fuzz::readFile(path) == text);
            return 0;
        }
        ParameterItems read = definition;
        FUZZ_CHECK(boardconsole::LoadConfigurationFile(path, read, count).Refusal.empty());
        FUZZ_CHECK(valuesOf(read) == valuesOf(saved));
        return 0;
    }
    FUZZ_CHECK(first.MissingKeys.size() == static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        for (const std::string& key : first.MissingKeys[static_cast<std::size_t>(i)]) {
            const auto& item = loaded[static_cast<std::size_t>(i)];
            std::int32_t k = 0;
            while (k < item.Registers && boardconsole::ConfigurationKey(item, k) != key)
                ++k;
            FUZZ_CHECK(k < item.Registers && item.Values[static_cast<std::size_t>(k)] == 0);
        }

    // What was loaded survives a save.
    FUZZ_CHECK(boardconsole::SaveConfigurationFile(path, loaded, count, &error));
    ParameterItems again = definition;
    FUZZ_CHECK(boardconsole::LoadConfigurationFile(path, again, count).Refusal.empty());
    FUZZ_CHECK(valuesOf(again) == valuesOf(loaded));

    // New values read back as saved.
    FUZZ_CHECK(boardconsole::SaveConfigurationFile(path, saved, count, &error));
    ParameterItems read = definition;
    const boardconsole::ConfigurationFileRead last = boardconsole::LoadConfigurationFile(path, read, count);
    FUZZ_CHECK(last.Refusal.empty());
    for (const auto& keys : last.MissingKeys)
        FUZZ_CHECK(keys.empty());
    FUZZ_CHECK(valuesOf(read) == valuesOf(saved));

    const platform::IniFile ini(path);
    for (std::size_t i = 0; i < others.size(); ++i)
        FUZZ_CHECK(ini.ReadString(others[i].first, others[i].second, "\nmissing") == otherValues[i]);
    return 0;
}
