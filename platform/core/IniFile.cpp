#include "platform/core/IniFile.h"

#include "platform/core/Numbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform {

namespace {

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// "[name]" -> name; nullopt for other lines.
std::optional<std::string> sectionName(const std::string& line) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

bool isComment(const std::string& t) { return !t.empty() && (t.front() == ';' || t.front() == '#'); }

// "key=value" -> key, value (trimmed, one pair of surrounding quotes removed).
bool keyValue(const std::string& line, std::string& key, std::string& value) {
    std::string t = trim(line);
    if (t.empty() || isComment(t) || t.front() == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return !key.empty();
}

struct Location {
    int sectionLine = -1;   // line of "[section]"
    int endLine = -1;       // one past the section's last line
    int keyLine = -1;       // line of the key
    std::string value;
};

Location locate(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
    Location loc;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        auto name = sectionName(lines[static_cast<std::size_t>(i)]);
        if (name && equalNoCase(*name, section)) {
            loc.sectionLine = i;
            break;
        }
    }
    if (loc.sectionLine < 0) return loc;
    int i = loc.sectionLine + 1;
    for (; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        if (sectionName(line)) break;
        std::string k, v;
        if (loc.keyLine < 0 && !key.empty() && keyValue(line, k, v) && equalNoCase(k, key)) {
            loc.keyLine = i;
            loc.value = v;
        }
    }
    loc.endLine = i;
    return loc;
}

} // namespace

IniFile::IniFile(std::string path) : FPath(std::move(path)) {}

std::vector<std::string> IniFile::load() const {
    if (FUpdating) return FPending;
    std::vector<std::string> lines;
    std::ifstream in(FPath, std::ios::binary);
    if (!in) return lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Editors that save "UTF-8 with BOM" put three bytes before the first section; left
    // there, they hide that section's name and with it every key in it.
    if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) lines.front().erase(0, 3);
    return lines;
}

void IniFile::beginUpdate() {
    if (FUpdating) return;
    FPending = load();
    FUpdating = true;
}

bool IniFile::endUpdate() {
    if (!FUpdating) return true;
    FUpdating = false;
    std::vector<std::string> lines = std::move(FPending);
    FPending.clear();
    return save(lines);
}

bool IniFile::save(const std::vector<std::string>& lines) {
    if (FUpdating) {
        FPending = lines;
        return true;
    }
    // Keep the file's line ending (files edited on Windows use CR LF).
    bool crlf = false;
    {
        std::ifstream in(FPath, std::ios::binary);
        std::string first;
        if (in && std::getline(in, first)) crlf = !first.empty() && first.back() == '\r';
    }
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += crlf ? "\r\n" : "\n";
    }
    std::string tmpl = FPath + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        FLastError = "cannot write " + FPath + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(FPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    (void)::fchmod(fd, mode);   // best effort: the content matters more than the mode
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) { ok = false; err = errno; }
    if (ok && ::rename(name.data(), FPath.c_str()) != 0) { ok = false; err = errno; }
    if (!ok) {
        ::unlink(name.data());
        FLastError = "cannot write " + FPath + ": " + std::strerror(err);
        return false;
    }
    FLastError.clear();
    return true;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    auto lines = load();
    Location loc = locate(lines, section, key);
    return loc.keyLine >= 0 ? loc.value : fallback;
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
    auto lines = load();
    Location loc = locate(lines, section, key);
    if (loc.keyLine < 0) return fallback;
    return StrToIntDef(loc.value, fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double fallback) const {
    auto lines = load();
    Location loc = locate(lines, section, key);
    if (loc.keyLine < 0) return fallback;
    if (auto v = TryStrToFloat(loc.value)) return *v;
    // A file written under another locale.
    std::string other = loc.value;
    for (char& c : other)
        if (c == '.' || c == ',') c = decimalSeparator();
    if (auto v = TryStrToFloat(other)) return *v;
    return fallback;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    auto lines = load();
    Location loc = locate(lines, section, key);
    if (loc.keyLine >= 0) {
        // Keep the key as the file spells it.
        const std::string& old = lines[static_cast<std::size_t>(loc.keyLine)];
        std::string k, v;
        keyValue(old, k, v);
        lines[static_cast<std::size_t>(loc.keyLine)] = k + "=" + value;
    } else if (loc.sectionLine >= 0) {
        // After the section's last non-blank line.
        int at = loc.endLine;
        while (at - 1 > loc.sectionLine && trim(lines[static_cast<std::size_t>(at - 1)]).empty()) --at;
        lines.insert(lines.begin() + at, key + "=" + value);
    } else {
        if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    }
    return save(lines);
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

bool IniFile::SectionExists(const std::string& section) const {
    auto lines = load();
    return locate(lines, section, {}).sectionLine >= 0;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    auto lines = load();
    return locate(lines, section, key).keyLine >= 0;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> out;
    for (const auto& line : load()) {
        auto name = sectionName(line);
        if (!name) continue;
        bool seen = false;
        for (const auto& s : out) seen = seen || equalNoCase(s, *name);
        if (!seen) out.push_back(*name);
    }
    return out;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> out;
    auto lines = load();
    Location loc = locate(lines, section, {});
    if (loc.sectionLine < 0) return out;
    for (int i = loc.sectionLine + 1; i < loc.endLine; ++i) {
        std::string k, v;
        if (keyValue(lines[static_cast<std::size_t>(i)], k, v)) out.push_back(k);
    }
    return out;
}

bool IniFile::EraseSection(const std::string& section) {
    auto lines = load();
    Location loc = locate(lines, section, {});
    if (loc.sectionLine < 0) return true;
    lines.erase(lines.begin() + loc.sectionLine, lines.begin() + loc.endLine);
    return save(lines);
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    auto lines = load();
    Location loc = locate(lines, section, key);
    if (loc.keyLine < 0) return true;
    lines.erase(lines.begin() + loc.keyLine);
    return save(lines);
}

} // namespace platform
