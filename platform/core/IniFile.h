#pragma once
// Ini file with the semantics of Windows profile files: sections and keys compared
// without case, values trimmed, every other line kept as it was, a key replaced in
// place, a missing key appended to the end of its section, a missing section appended
// to the file. UTF-8 byte-order marks before the first line are skipped, and written
// back as they were.
//
// The file is read and indexed once, when the object is made; reads and writes then
// work on that copy, so a lookup costs no more than a hash lookup whatever the file's
// size. The object sees its own writes, not what others write to the file later: make
// one, read or write what is needed, and drop it (as every caller does).
// A missing file reads as empty (every Read* gives its default). A file that exists but
// cannot be read also reads as empty, leaves lastError() set, and is never written over;
// so does anything at the path that is not a file (a folder, a pipe, a socket, a device),
// which is never opened in a way that could wait, and a file over IniFileMaxBytes, which
// is judged by its size and not read at all, or over IniFileMaxLines, which is not indexed.
//
// Each Write* writes the whole file at once (write-through); between beginUpdate() and
// endUpdate() writes only change the copy and endUpdate() writes the file once. A file
// is replaced through a temporary file in the same folder, flushed to the disk before
// it is renamed over the old one, and the folder flushed after, so a crash, a power cut
// or a full disk never leaves half a file (the file's permissions and line endings are
// kept, and so are its owner and group). Through a symbolic link, the file it points to
// is replaced, in its own folder, and the link stays; a link that points nowhere, or one
// that the kernel would not follow (another user's, in a shared sticky folder), is
// refused rather than followed or replaced by a file of its own. A file without any
// write permission, or one the user may not write, is not replaced (platform/core/Files.h
// holds these rules). A failed write returns false with lastError() set, leaves no
// temporary file and leaves both the old file and the object's copy as they were.

#include "platform/core/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// The largest file read as a settings file or a parameter set. Settings files hold a few
// kilobytes and a parameter set with years of notes some megabytes; anything larger is a
// wrong file in its place, read as one that cannot be read rather than into memory.
inline constexpr std::uint64_t IniFileMaxBytes = std::uint64_t{16} << 20;
// The most lines read as one (a parameter set of 10 MB has some 600,000). Each line is an
// object of its own once the file is indexed, so a file of nothing but line ends or
// section headers would take a gigabyte and seconds within the size bound alone.
inline constexpr std::uint64_t IniFileMaxLines = std::uint64_t{1} << 20;
// Counts the lines of a text as the reader takes them, piece by piece as it is read: its
// line feeds, and one more for a last line without one.
class IniLineCounter {
public:
    void add(std::string_view piece);
    std::uint64_t lines() const { return FEnds + (FOpen ? 1 : 0); }

private:
    std::uint64_t FEnds = 0;
    bool FOpen = false;   // the text so far ends inside a line
};
// Why a text of `lines` lines is not read: "too many lines, <lines>; at most
// <IniFileMaxLines> are read".
std::string tooManyLinesReason(std::uint64_t lines);

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& FileName() const { return FPath; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Missing or not a whole number (leading blanks allowed, "0x"/"$" hex accepted) -> fallback.
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t fallback) const;
    // ReadInteger(..., fallback ? 1 : 0) != 0.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
    // Missing or not a number (either decimal separator) -> fallback.
    double ReadFloat(const std::string& section, const std::string& key, double fallback) const;

    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);   // "1" / "0"
    bool WriteFloat(const std::string& section, const std::string& key, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;   // key names
    bool EraseSection(const std::string& section);
    bool DeleteKey(const std::string& section, const std::string& key);

    // Batches many writes (a configuration file of hundreds of keys): between
    // beginUpdate() and endUpdate() writes change the copy in memory, and endUpdate()
    // writes the file once and reports its success. When it fails, the copy goes back
    // to what it was at beginUpdate().
    void beginUpdate();
    bool endUpdate();
    bool updating() const { return FUpdating; }

    // Text of the last failure ("cannot write <path>: <reason>", or "cannot read
    // <path>: <reason>" after a file that could not be read, e.g. "cannot read <path>:
    // too large, <size> bytes; at most <IniFileMaxBytes> are read", or one of more than
    // IniFileMaxLines lines), empty after success.
    const std::string& lastError() const { return FLastError; }

private:
    // One line of the file without its line end. A type of its own rather than a plain
    // std::string, so that every vector operation on the lines is compiled here: the
    // fuzz build marks a vector's unused capacity, and a copy of vector<std::string>
    // that another library brings (the fuzzer's) does not.
    struct Line {
        std::string text;
        Line() = default;
        Line(std::string t) : text(std::move(t)) {}
        Line(std::string_view t) : text(t) {}
        operator std::string_view() const { return text; }
    };
    struct Section {
        bool hasHeader = false;            // false only for the lines before the first section
        std::string name;                  // as the header spells it, trimmed
        std::string header;                // the header line as it was
        std::vector<Line> lines;           // up to the next header, blank lines included
        // Lower-case key -> index in lines of its first occurrence, made at the first lookup.
        mutable std::unordered_map<std::string, std::size_t> keys;
        mutable bool indexed = false;
    };
    struct Contents {
        std::vector<Section> sections;     // sections[0]: the lines before the first header
        std::unordered_map<std::string, std::size_t> index;   // lower-case name -> first section
        bool crlf = false;                 // the file's lines end in CR LF
        std::string marks;                 // the UTF-8 byte-order marks the file starts with
    };

    void load();
    void parse();   // load() without its guard against a failed allocation
    static void indexSections(Contents& contents);
    const Section* findSection(const std::string& section) const;
    // Index in the section's lines of the key's first occurrence, or npos.
    static std::size_t findKey(const Section& section, const std::string& key);
    // Writes the copy out unless an update is running; on failure restores FBackup.
    bool commit();
    bool save();

    std::string FPath;
    std::string FLastError;
    std::string FReadError;   // why an existing file could not be read
    bool FUpdating = false;
    Contents FContents;
    Contents FBackup;         // the copy as it was before the writes not yet on disk
};

} // namespace platform
