// The ini reader and writer on any file: every section and key read every way, then
// a round of writes done twice, once write-through and once batched, on two copies.
// Besides not crashing: what was written reads back, what was not touched keeps its
// value, the two copies read alike, and each file read anew reads as the object that
// wrote it.
#include "fuzz/FuzzSupport.h"
#include "platform/core/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::IniFile;

// Bounds the reads and checks of one run, so that a long file still runs fast.
constexpr std::size_t MaxSections = 8;
constexpr std::size_t MaxKeysPerSection = 8;

// No value can hold a line end, so no file can hold this.
const std::string Missing = "\nmissing";
const std::string FuzzSection = "Fuzz Section";

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

struct Entry {
    std::string section, key, value;
};

// Every value the file holds; `everyWay` reads each as every type as well.
std::vector<Entry> readAll(const IniFile& ini, bool everyWay)
{
    std::vector<Entry> entries;
    std::vector<std::string> sections = ini.ReadSections();
    if (sections.size() > MaxSections)
        sections.resize(MaxSections);
    for (const std::string& section : sections) {
        FUZZ_CHECK(ini.SectionExists(section));
        std::vector<std::string> keys = ini.ReadSection(section);
        if (keys.size() > MaxKeysPerSection)
            keys.resize(MaxKeysPerSection);
        for (const std::string& key : keys) {
            const std::string value = ini.ReadString(section, key, Missing);
            FUZZ_CHECK(value != Missing);
            if (everyWay) {
                FUZZ_CHECK(ini.ValueExists(section, key));
                (void)ini.ReadInteger(section, key, 0);
                (void)ini.ReadBool(section, key, false);
                (void)ini.ReadFloat(section, key, 0.0);
            }
            entries.push_back({section, key, value});
        }
    }
    return entries;
}

bool sameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    return true;
}

// The writes of one round; `check` reads back each write on the write-through copy.
struct Round {
    std::string erased;          // section erased ("" when none)
    const Entry* deleted = nullptr;
    const Entry* changed = nullptr;
    std::string numberSection;   // where "Fuzz Number" went

    void apply(IniFile& ini, bool check) const
    {
        if (!erased.empty())
            FUZZ_CHECK(ini.EraseSection(erased));
        if (deleted)
            FUZZ_CHECK(ini.DeleteKey(deleted->section, deleted->key));
        if (changed) {
            FUZZ_CHECK(ini.WriteString(changed->section, changed->key, "changed"));
            if (check)
                FUZZ_CHECK(ini.ReadString(changed->section, changed->key, Missing) == "changed");
        }
        FUZZ_CHECK(ini.WriteInteger(numberSection, "Fuzz Number", -7));
        FUZZ_CHECK(ini.WriteFloat(FuzzSection, "Fuzz Float", 2.5));
        FUZZ_CHECK(ini.WriteString(FuzzSection, "Fuzz Key", "value 42"));
        FUZZ_CHECK(ini.WriteBool(FuzzSection, "Fuzz Flag", true));
        if (check) {
            FUZZ_CHECK(ini.ReadInteger(numberSection, "Fuzz Number", 0) == -7);
            FUZZ_CHECK(ini.ReadFloat(FuzzSection, "Fuzz Float", 0.0) == 2.5);
            FUZZ_CHECK(ini.ReadString(FuzzSection, "Fuzz Key", Missing) == "value 42");
            FUZZ_CHECK(ini.ReadBool(FuzzSection, "Fuzz Flag", false));
        }
    }

    // Whether the round may have changed the keys this section lists.
    bool reshapes(const std::string& section) const
    {
        return sameName(section, erased) || sameName(section, FuzzSection) || sameName(section, numberSection) ||
               (deleted && sameName(section, deleted->section));
    }

    // Whether the round may have changed what this entry reads (a duplicate section or
    // key behind an erased or deleted one comes to the front).
    bool touches(const Entry& e) const
    {
        return sameName(e.section, erased) || sameName(e.section, FuzzSection) ||
               (deleted && sameName(e.section, deleted->section) && sameName(e.key, deleted->key)) ||
               (changed && sameName(e.section, changed->section) && sameName(e.key, changed->key)) ||
               (sameName(e.section, numberSection) && sameName(e.key, "Fuzz Number"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchDir dir;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string directPath = dir.write("direct.ini", text);
    const std::string batchedPath = dir.write("batched.ini", text);
    IniFile direct(directPath);
    IniFile batched(batchedPath);

    const std::vector<Entry> before = readAll(direct, true);
    std::vector<std::string> sections = direct.ReadSections();
    std::vector<std::vector<std::string>> keysBefore;
    for (std::size_t i = 0; i < sections.size() && i < MaxSections; ++i)
        keysBefore.push_back(direct.ReadSection(sections[i]));

    Round round;
    round.numberSection = sections.empty() ? FuzzSection : sections.front();
    if (sections.size() >= 2 && !sameName(sections.back(), FuzzSection))
        round.erased = sections.back();
    for (const Entry& e : before) {
        if (sameName(e.section, round.erased) || sameName(e.section, FuzzSection))
            continue;
        if (!round.changed)
            round.changed = &e;
        else if (!sameName(e.section, round.changed->section) || !sameName(e.key, round.changed->key))
            round.deleted = &e;
    }

    round.apply(direct, true);
    batched.beginUpdate();
    round.apply(batched, false);
    FUZZ_CHECK(batched.endUpdate());

    const std::vector<Entry> after = readAll(direct, false);
    // A key written to one section never shows up in another.
    for (std::size_t i = 0; i < keysBefore.size(); ++i) {
        if (!round.reshapes(sections[i]))
            FUZZ_CHECK(direct.ReadSection(sections[i]) == keysBefore[i]);
    }
    for (const Entry& e : before) {
        if (!round.touches(e))
            FUZZ_CHECK(direct.ReadString(e.section, e.key, Missing) == e.value);
    }
    const std::vector<Entry> afterBatched = readAll(batched, false);
    FUZZ_CHECK(sameEntries(after, afterBatched));
    // The object's copy is what went to the file.
    FUZZ_CHECK(sameEntries(readAll(IniFile(directPath), false), after));
    FUZZ_CHECK(sameEntries(readAll(IniFile(batchedPath), false), afterBatched));
    return 0;
}
