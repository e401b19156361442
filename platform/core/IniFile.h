#pragma once
// Ini file with the semantics of Windows profile files: sections and keys compared
// without case, values trimmed, write-through (each Write* updates the file at once),
// every other line kept as it was, a key replaced in place, a missing key appended to
// the end of its section, a missing section appended to the file.
// Writes go to a temporary file in the same folder that is then renamed over the old
// one, so a crash or a full disk never leaves half a file (the file's permissions
// and line endings are kept). A failed write returns
// false and leaves lastError() set; the old file stays whole.
// A missing or unreadable file reads as empty (every Read* gives its default).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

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
    // beginUpdate() and endUpdate() writes change a copy in memory, and endUpdate()
    // writes the file once (atomically) and reports its success. Reads see the copy.
    void beginUpdate();
    bool endUpdate();
    bool updating() const { return FUpdating; }

    // Text of the last failure ("cannot write <path>: <reason>"), empty after success.
    const std::string& lastError() const { return FLastError; }

private:
    std::vector<std::string> load() const;
    bool save(const std::vector<std::string>& lines);

    std::string FPath;
    std::string FLastError;
    bool FUpdating = false;
    std::vector<std::string> FPending;   // the file's lines while updating
};

} // namespace platform
