#include "boardconsole/ParameterFiles.h"

#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Numbers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace boardconsole {

namespace {

// --- text or not ---------------------------------------------------------------------

// A control character that no text editor writes: everything below a blank except tab,
// line feed, vertical tab, form feed, carriage return and the old end-of-file mark ^Z,
// and DEL. Bytes from 0x80 up are text: a comment saved in an 8-bit code page (an
// umlaut in a Windows editor's "ANSI") is as much text as UTF-8, and the section and
// key names that matter are plain ASCII either way.
bool IsBinaryByte(unsigned char c)
{
    if (c == 0x7F)
        return true;
    return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A;
}

// Text in UTF-16 without its byte-order mark shows as NUL bytes at every other place.
bool LooksLikeUtf16(std::string_view s)
{
    const std::size_t n = std::min<std::size_t>(s.size() & ~std::size_t{1}, 64);
    if (n < 4)
        return false;
    for (std::size_t parity : {0u, 1u}) {
        bool pattern = true;
        for (std::size_t i = 0; i < n && pattern; ++i)
            pattern = (s[i] == '\0') == (i % 2 == parity);
        if (pattern)
            return true;
    }
    return false;
}

// How much of a file is read at a time to judge it.
constexpr std::size_t TextChunkBytes = 64 * 1024;

// Reads until `buffer` is full or the file ends: the bytes read, or nullopt with errno set.
std::optional<std::size_t> ReadChunk(int fd, std::string& buffer)
{
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The bytes of a file that are not text, met chunk by chunk: whether any is NUL, and
// where the first other control character lies.
struct BinaryBytes {
    bool Nul = false;
    std::optional<std::size_t> FirstControl;

    void Scan(std::string_view chunk, std::size_t offset)
    {
        if (chunk.find('\0') != std::string_view::npos)
            Nul = true;
        for (std::size_t i = 0; i < chunk.size() && !FirstControl; ++i)
            if (IsBinaryByte(static_cast<unsigned char>(chunk[i])))
                FirstControl = offset + i;
    }
};

// --- definition files ---------------------------------------------------------------------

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

// A whole number the file must hold: its value, or why there is none in *reason.
std::optional<std::int32_t> RequiredInteger(const platform::IniFile& ini, const std::string& section,
                                            const std::string& key, std::string* reason)
{
    if (!ini.ValueExists(section, key)) {
        *reason = "no [" + section + "] " + key;
        return std::nullopt;
    }
    const std::string text = ini.ReadString(section, key, "");
    const std::optional<std::int32_t> value = platform::TryStrToInt(text);
    if (!value)
        *reason = "[" + section + "] " + key + " '" + text + "' is not a whole number";
    return value;
}

// What a file to be read as ini text is, and why it cannot be read when it cannot.
enum class TextKind { Text, Empty, Unreadable, NotText };
struct TextJudgement {
    TextKind Kind = TextKind::Text;
    std::string Reason;
};

TextJudgement JudgeText(const std::string& path)
{
    struct Descriptor {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    const auto unreadable = [](std::string why) {
        return TextJudgement{TextKind::Unreadable, "cannot be read (" + why + ")"};
    };
    // Only a plain file is read, never in a way that waits for a pipe's writer, and only
    // one that the ini reader reads: one within its bound.
    std::string why;
    const Descriptor file{platform::openPlainFile(path, platform::IniFileMaxBytes, &why)};
    if (file.fd < 0)
        return unreadable(why);
    std::string chunk(TextChunkBytes, '\0');
    const std::optional<std::size_t> got = ReadChunk(file.fd, chunk);
    if (!got)
        return unreadable(std::strerror(errno));
    if (*got == 0)
        return {TextKind::Empty, "empty file"};

    // Judged as the ini reader reads it: after the UTF-8 byte-order marks at its start.
    // A mark followed by a UTF-16 one is UTF-16 to the reader.
    std::string_view head(chunk.data(), *got);
    std::size_t offset = 0;
    while (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
        offset += 3;
    }
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") || LooksLikeUtf16(head))
        return {TextKind::NotText, "not text, UTF-16 (save it as UTF-8)"};

    // The whole file, not only its start: a byte that is not text further on would be
    // read into a value or a key, and a save that shortens the lines before it would
    // bring it into the start.
    BinaryBytes binary;
    binary.Scan(head, offset);
    platform::IniLineCounter lines;
    lines.add(head);
    for (std::size_t at = *got; *got == chunk.size() && !binary.Nul;) {
        const std::optional<std::size_t> more = ReadChunk(file.fd, chunk);
        if (!more)
            return unreadable(std::strerror(errno));
        if (*more == 0)
            break;
        binary.Scan(std::string_view(chunk.data(), *more), at);
        lines.add(std::string_view(chunk.data(), *more));
        at += *more;
    }
    if (binary.Nul)
        return {TextKind::NotText, "not text, it holds NUL bytes"};
    if (binary.FirstControl)
        return {TextKind::NotText, "not text, byte " + std::to_string(*binary.FirstControl) + " is a control character"};
    // As many lines as the reader takes, or it would read the file as empty.
    if (lines.lines() > platform::IniFileMaxLines)
        return unreadable(platform::tooManyLinesReason(lines.lines()));
    return {};
}

} // namespace

std::string TextFileRefusal(const std::string& path)
{
    return JudgeText(path).Reason;
}

std::string SaveTargetRefusal(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};   // a new file (or a folder that refuses it, which the write reports)
    std::string reason;
    if (platform::writeTarget(path, &reason).empty())
        return reason;
    // An empty file is no set to load, but a set saved into it is.
    const TextJudgement judged = JudgeText(path);
    return judged.Kind == TextKind::Unreadable || judged.Kind == TextKind::NotText ? judged.Reason : std::string();
}

DefinitionFile ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings)
{
    DefinitionFile result;
    const auto refuse = [&](std::string reason) {
        result.Refusal = path.empty() ? "No definition file for this board type"
                                      : "Definition file " + path + " refused: " + reason;
        result.Reason = std::move(reason);
        return result;
    };
    if (path.empty())
        return refuse("no file for this board type");
    if (std::string why = TextFileRefusal(path); !why.empty())
        return refuse(std::move(why));

    const platform::IniFile ini(path);
    std::string reason;
    const std::optional<std::int32_t> count = RequiredInteger(ini, "Info", "Items", &reason);
    if (!count)
        return refuse(reason);
    if (*count < 1 || static_cast<std::size_t>(*count) > bindings.size())
        return refuse(std::to_string(*count) + " items, the console has " + std::to_string(bindings.size()));
    ParameterItems items(static_cast<std::size_t>(*count));
    for (int i = 0; i < *count; ++i) {
        TParamDataStr& item = items[static_cast<std::size_t>(i)];
        const std::string section = std::to_string(i);
        const std::optional<std::int32_t> registers = RequiredInteger(ini, section, "Registers", &reason);
        if (!registers)
            return refuse(reason);
        const std::optional<std::int32_t> first = RequiredInteger(ini, section, "FirstRegister", &reason);
        if (!first)
            return refuse(reason);
        item.Registers = *registers;
        item.FirstRegister = static_cast<std::uint16_t>(*first);
        item.Section = ini.ReadString(section, "Section", "");
        item.Ident = ini.ReadString(section, "Ident", "");
        const std::string mismatch = ItemMismatch(i, item, bindings[static_cast<std::size_t>(i)]);
        if (!mismatch.empty())
            return refuse(mismatch);
        item.Values.assign(static_cast<std::size_t>(item.Registers), 0);
    }
    result.Items = std::move(items);
    return result;
}

std::string ConfigurationFileRefusal(const std::string& name, const std::string& reason)
{
    return "Configuration file " + name + " refused: " + reason;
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
    if (std::string reason = SaveTargetRefusal(name); !reason.empty()) {
        if (error)
            *error = ConfigurationFileRefusal(name, reason);
        return false;
    }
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

ConfigurationFileRead LoadConfigurationFile(const std::string& name, ParameterItems& items, int count)
{
    ConfigurationFileRead result;
    result.Refusal = TextFileRefusal(name);
    if (!result.Refusal.empty())
        return result;
    const platform::IniFile ini(name);
    const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max(count, 0)));
    result.MissingKeys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        TParamDataStr& item = items[i];
        for (std::int32_t k = 0; k < item.Registers && k < static_cast<std::int32_t>(item.Values.size()); ++k) {
            const std::string key = ConfigurationKey(item, k);
            // A value is one line: the line break tells a missing key in one look-up.
            const std::string text = ini.ReadString(item.Section, key, "\n");
            if (text == "\n")
                result.MissingKeys[i].push_back(key);
            item.Values[static_cast<std::size_t>(k)] =
                static_cast<std::int16_t>(text == "\n" ? 0 : platform::StrToIntDef(text, 0));
        }
    }
    return result;
}

} // namespace boardconsole
