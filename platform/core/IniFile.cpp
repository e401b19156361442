/*
 * Reads a settings file once through readPlainFile, splits it into sections of lines kept as they
 * were, and serves every read and write from that copy. parse fills Contents with the leading
 * byte-order marks, a CRLF flag taken from the first line, sections[0] for the lines before any
 * header, and an index from lower-cased section names to their first occurrence. findKey builds
 * each section's key index at its first lookup. Each change snapshots FContents into FBackup
 * unless an update is running, edits the copy and calls commit, which writes the whole text
 * through replaceFile and restores the snapshot when that fails. A read error recorded by parse
 * blocks every save.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// The value findKey gives for a key it did not find; it equals std::string_view::npos.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// Only spaces, tabs and CR are stripped, so a line of nothing but these counts as blank for
// WriteString's placement of keys and sections.
std::string_view trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Lowers only A to Z, so names compare without case only in ASCII; the bytes of other letters
// compare as they are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "[name]" -> name; nullopt for other lines.
std::optional<std::string_view> sectionName(std::string_view line) {
    std::string_view t = trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    // Text after the first ']' is ignored: "  [ Motor ] ; x" gives "Motor", and "[]" gives an
    // empty name that is still a section.
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

bool isComment(std::string_view t) { return !t.empty() && (t.front() == ';' || t.front() == '#'); }

// "key=value" -> key, value (trimmed, one pair of surrounding quotes removed).
bool keyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trim(line);
    // A line starting with '[' that sectionName refused, such as "[abc", is neither a header nor a
    // key.
    if (t.empty() || isComment(t) || t.front() == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    // Only one matching pair is removed: 'abc' gives abc, while "a' keeps both quotes because its
    // ends differ.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // A line such as "=5" has no key and is not indexed.
    return !key.empty();
}

std::string keyOf(std::string_view line) {
    std::string_view k, v;
    return keyValue(line, k, v) ? std::string(k) : std::string();
}

std::string valueOf(std::string_view line) {
    std::string_view k, v;
    // Called only on lines that findKey indexed, so keyValue succeeds here.
    keyValue(line, k, v);
    return std::string(v);
}

std::string failure(const char* what, const std::string& path, const std::string& reason) {
    return std::string(what) + " " + path + ": " + reason;
}

} // namespace

void IniLineCounter::add(std::string_view piece) {
    if (piece.empty()) return;
    // For "a\nb" FEnds is 1 and FOpen is true, giving 2 lines. For "a\n" there is 1 line. An empty
    // piece leaves FOpen as the earlier piece set it.
    FEnds += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
    FOpen = piece.back() != '\n';
}

std::string tooManyLinesReason(std::uint64_t lines) {
    return "too many lines, " + std::to_string(lines) + "; at most " + std::to_string(IniFileMaxLines) + " are read";
}

IniFile::IniFile(std::string path) : FPath(std::move(path)) { load(); }

void IniFile::load() {
    try {
        parse();
    } catch (const std::bad_alloc&) {
        // Within the bound a file cannot take that much, but a machine short of memory
        // may still refuse it: the file then reads as one that could not be read.
        FContents = Contents{};
        // sections[0] must exist, because WriteString appends to sections.back().
        FContents.sections.assign(1, Section{});
        FReadError = std::strerror(ENOMEM);
        FLastError = failure("cannot read", FPath, FReadError);
    }
}

void IniFile::parse() {
    bool missing = false;
    std::string reason;
    std::optional<std::string> text = readPlainFile(FPath, IniFileMaxBytes, &reason, &missing);
    if (!text) {
        // A missing file leaves FReadError empty, so the first write creates the file.
        if (!missing) {
            FReadError = reason;
            FLastError = failure("cannot read", FPath, FReadError);
        }
        // The file then parses as empty text.
        text.emplace();
    }
    std::string_view rest = *text;
    // Editors that save "UTF-8 with BOM" put three bytes before the first section; left
    // there, they hide that section's name and with it every key in it. Some tools add a
    // mark to a file that has one already, so every mark at the start is skipped, and
    // written back as it was: a file read again after a write must read as it was written.
    std::size_t marks = 0;
    while (rest.substr(marks).starts_with(Utf8Mark)) marks += Utf8Mark.size();
    FContents.marks = std::string(rest.substr(0, marks));
    rest.remove_prefix(marks);
    IniLineCounter counter;
    counter.add(rest);
    // A file over the line bound reads as empty and its marks are dropped, while FReadError keeps
    // save from writing over it.
    if (counter.lines() > IniFileMaxLines) {
        FReadError = tooManyLinesReason(counter.lines());
        FLastError = failure("cannot read", FPath, FReadError);
        FContents.marks.clear();
        rest = {};
    }

    Contents& c = FContents;
    // sections[0] always exists and holds the lines before the first header, with hasHeader false.
    c.sections.assign(1, Section{});
    bool first = true;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A final "\n" yields no extra empty line, and save ends every line with a line end, so a
        // file without a last line end gains one.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            // Only the first line decides the style; CRs are stripped from every line, and save
            // writes all lines with that one ending.
            if (first) c.crlf = true;
        }
        first = false;
        if (auto name = sectionName(line)) {
            Section s;
            s.hasHeader = true;
            s.name = std::string(*name);
            s.header = std::string(line);
            c.sections.push_back(std::move(s));
        } else {
            // Comments, blank lines and keys are kept verbatim, less a trailing CR.
            c.sections.back().lines.emplace_back(line);
        }
    }
    indexSections(c);
}

void IniFile::indexSections(Contents& contents) {
    contents.index.clear();
    // Starts at 1 to skip sections[0]. try_emplace keeps the first of sections whose names differ
    // only in case, so lookups reach that one.
    for (std::size_t i = 1; i < contents.sections.size(); ++i)
        contents.index.try_emplace(lower(contents.sections[i].name), i);
}

const IniFile::Section* IniFile::findSection(const std::string& section) const {
    auto it = FContents.index.find(lower(section));
    return it == FContents.index.end() ? nullptr : &FContents.sections[it->second];
}

std::size_t IniFile::findKey(const Section& section, const std::string& key) {
    // Built lazily, and mutable so that const readers can fill it; DeleteKey clears indexed to
    // force a rebuild.
    if (!section.indexed) {
        section.keys.clear();
        for (std::size_t i = 0; i < section.lines.size(); ++i) {
            std::string_view k, v;
            if (keyValue(section.lines[i], k, v)) section.keys.try_emplace(lower(k), i);
        }
        section.indexed = true;
    }
    auto it = section.keys.find(lower(key));
    return it == section.keys.end() ? npos : it->second;
}

void IniFile::beginUpdate() {
    if (FUpdating) return;
    FBackup = FContents;
    FUpdating = true;
}

bool IniFile::endUpdate() {
    // Without a beginUpdate this returns true and writes nothing.
    if (!FUpdating) return true;
    FUpdating = false;
    return commit();
}

bool IniFile::commit() {
    // During an update, writes only change the copy, and FBackup keeps the snapshot from
    // beginUpdate.
    if (FUpdating) return true;
    bool ok = save();
    // Brings back the copy as it was before this write, or before beginUpdate.
    if (!ok) FContents = std::move(FBackup);
    FBackup = Contents{};
    return ok;
}

bool IniFile::save() {
    // Replacing a file that could not be read would lose what it holds.
    if (!FReadError.empty()) {
        FLastError = failure("cannot write", FPath, FReadError);
        return false;
    }
    std::string text;
    const char* eol = FContents.crlf ? "\r\n" : "\n";
    std::size_t size = 0;
    for (const Section& s : FContents.sections) {
        // Counts 2 bytes for every line end, so the reservation covers CR LF too; sections[0]'s
        // absent header adds 2 unused bytes.
        size += s.header.size() + 2;
        for (const Line& l : s.lines) size += l.text.size() + 2;
    }
    text.reserve(FContents.marks.size() + size);
    text = FContents.marks;
    for (const Section& s : FContents.sections) {
        // sections[0] has no header line to write.
        if (s.hasHeader) (text += s.header) += eol;
        for (const Line& l : s.lines) (text += l.text) += eol;
    }

    std::string reason;
    if (!replaceFile(FPath, text, &reason)) {
        FLastError = failure("cannot write", FPath, reason);
        return false;
    }
    // A success clears the text of an earlier failed write.
    FLastError.clear();
    return true;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const Section* s = findSection(section);
    std::size_t at = s ? findKey(*s, key) : npos;
    return at == npos ? fallback : valueOf(s->lines[at]);
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
    const Section* s = findSection(section);
    std::size_t at = s ? findKey(*s, key) : npos;
    if (at == npos) return fallback;
    return StrToIntDef(valueOf(s->lines[at]), fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    // "2" reads as true, and a value that is not a whole number gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double fallback) const {
    const Section* s = findSection(section);
    std::size_t at = s ? findKey(*s, key) : npos;
    if (at == npos) return fallback;
    const std::string value = valueOf(s->lines[at]);
    if (auto v = TryStrToFloat(value)) return *v;
    // A file written under another locale.
    std::string other = value;
    // Both '.' and ',' become the current separator and the value is parsed again: under a '.'
    // separator, "1,5" becomes "1.5".
    for (char& c : other)
        if (c == '.' || c == ',') c = decimalSeparator();
    if (auto v = TryStrToFloat(other)) return *v;
    return fallback;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // Taken before any change, so that commit can restore it if the save fails.
    if (!FUpdating) FBackup = FContents;
    Contents& c = FContents;
    if (const Section* found = findSection(section)) {
        // found points into c.sections as const; its offset gives the same section for editing.
        Section& s = c.sections[static_cast<std::size_t>(found - c.sections.data())];
        std::size_t at = findKey(s, key);
        if (at != npos) {
            // Keep the key as the file spells it.
            s.lines[at] = keyOf(s.lines[at]) + "=" + value;
        } else {
            // After the section's last non-blank line; only blank lines follow it, so the
            // keys before keep their places.
            at = s.lines.size();
            while (at > 0 && trim(s.lines[at - 1]).empty()) --at;
            // With lines "a=1", "", "" the scan stops at 1, so the new key goes there and the
            // blanks follow it; keyed lines keep their indexes, and the key index stays valid.
            s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
            // Indexed as it will read back (a key with blanks around it is trimmed).
            std::string_view k, v;
            if (keyValue(s.lines[at], k, v)) s.keys.try_emplace(lower(k), at);
        }
    } else {
        Section& last = c.sections.back();
        // A blank line separates the new section, unless the file is empty or its last line is
        // already blank. A section holding only a header is followed by a blank line.
        const bool fileEmpty = c.sections.size() == 1 && last.lines.empty();
        const bool endsBlank = !last.lines.empty() ? trim(last.lines.back()).empty() : !last.hasHeader;
        if (!fileEmpty && !endsBlank) last.lines.emplace_back();
        Section s;
        s.hasHeader = true;
        s.header = "[" + section + "]";
        // The name as the header will read back (a name with blanks around it is trimmed).
        s.name = std::string(sectionName(s.header).value_or(section));
        s.lines.push_back(key + "=" + value);
        // sections.size() before the push_back is the new section's index.
        c.index.try_emplace(lower(s.name), c.sections.size());
        c.sections.push_back(std::move(s));
    }
    return commit();
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    return WriteString(section, key, FloatToStr(value));
}

bool IniFile::SectionExists(const std::string& section) const { return findSection(section) != nullptr; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    const Section* s = findSection(section);
    return s && findKey(*s, key) != npos;
}

std::vector<std::string> IniFile::ReadSections() const {
    // Each name once, as its first section spells it.
    std::vector<std::string> out;
    for (std::size_t i = 1; i < FContents.sections.size(); ++i) {
        const Section& s = FContents.sections[i];
        // The index holds only a name's first section, so later sections of the same name are
        // skipped.
        if (FContents.index.at(lower(s.name)) == i) out.push_back(s.name);
    }
    return out;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            std::string_view k, v;
            // Keys are spelled as in the file, and a duplicate key appears each time it occurs.
            if (keyValue(line, k, v)) out.emplace_back(k);
        }
    }
    return out;
}

bool IniFile::EraseSection(const std::string& section) {
    const Section* found = findSection(section);
    // A missing section is a success without any write.
    if (!found) return true;
    if (!FUpdating) FBackup = FContents;
    Contents& c = FContents;
    // Only the first section of that name is removed.
    c.sections.erase(c.sections.begin() + (found - c.sections.data()));
    // A later section of the same name now answers for it.
    indexSections(c);
    return commit();
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    const Section* found = findSection(section);
    std::size_t at = found ? findKey(*found, key) : npos;
    // A missing key is a success without any write.
    if (at == npos) return true;
    if (!FUpdating) FBackup = FContents;
    Section& s = FContents.sections[static_cast<std::size_t>(found - FContents.sections.data())];
    // Only the key's first occurrence is removed.
    s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(at));
    s.indexed = false;   // the keys after it moved up, and a later duplicate now answers
    return commit();
}

} // namespace platform
