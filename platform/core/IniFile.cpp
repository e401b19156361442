#include "platform/core/IniFile.h"

#include "platform/core/Numbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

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
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

bool isComment(std::string_view t) { return !t.empty() && (t.front() == ';' || t.front() == '#'); }

// "key=value" -> key, value (trimmed, one pair of surrounding quotes removed).
bool keyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trim(line);
    if (t.empty() || isComment(t) || t.front() == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return !key.empty();
}

std::string keyOf(std::string_view line) {
    std::string_view k, v;
    return keyValue(line, k, v) ? std::string(k) : std::string();
}

std::string valueOf(std::string_view line) {
    std::string_view k, v;
    keyValue(line, k, v);
    return std::string(v);
}

std::string failure(const char* what, const std::string& path, const std::string& reason) {
    return std::string(what) + " " + path + ": " + reason;
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { if (fd >= 0) ::close(fd); }
};

// Why a path that exists is no file to read or replace: a folder, or a pipe, a socket
// or a device, each of which may never end or may wait for a peer that never comes.
std::string notAFile(mode_t mode) { return S_ISDIR(mode) ? std::strerror(EISDIR) : "not a file"; }

// The whole file, or nullopt with the reason in `reason`. A missing file is an empty one
// (`missing` set).
std::optional<std::string> readWholeFile(const std::string& path, bool& missing, std::string& reason) {
    Descriptor f;
    f.fd = openPlainFile(path, &reason, &missing);
    struct stat st {};
    if (f.fd < 0) return std::nullopt;
    if (::fstat(f.fd, &st) != 0) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) text.resize(text.size() + 4096);   // the file grew meanwhile
        ssize_t n = ::read(f.fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int openPlainFile(const std::string& path, std::string* reason, bool* missing) {
    if (missing) *missing = false;
    const auto fail = [&](std::string why, bool nothingThere) {
        if (reason) *reason = std::move(why);
        if (missing) *missing = nothingThere;
        return -1;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno), errno == ENOENT || errno == ENOTDIR);
    if (!S_ISREG(st.st_mode)) return fail(notAFile(st.st_mode), false);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno), errno == ENOENT || errno == ENOTDIR);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string why = S_ISREG(st.st_mode) ? std::strerror(errno) : notAFile(st.st_mode);
        ::close(fd);
        return fail(std::move(why), false);
    }
    return fd;
}

std::string writeTarget(const std::string& path, std::string* reason) {
    // A link stays a link: the file it points to is replaced, in that file's folder
    // (where it points now, not when it was read). A link that points nowhere is refused
    // rather than turned into a file of its own, which the link's owner would never see.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real) return real.get();
    const int err = errno;
    if (reason) {
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        to.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        *reason = err == ENOENT ? "the link to " + to + " points nowhere" : std::strerror(err);
    }
    return {};
}

FileReplaceCalls& fileReplaceCalls() {
    static FileReplaceCalls calls{::mkstemp, ::write, ::fsync, ::rename};
    return calls;
}

IniFile::IniFile(std::string path) : FPath(std::move(path)) { load(); }

void IniFile::load() {
    bool missing = false;
    std::string reason;
    std::optional<std::string> text = readWholeFile(FPath, missing, reason);
    if (!text) {
        if (!missing) {
            FReadError = reason;
            FLastError = failure("cannot read", FPath, FReadError);
        }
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

    Contents& c = FContents;
    c.sections.assign(1, Section{});
    bool first = true;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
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
            c.sections.back().lines.emplace_back(line);
        }
    }
    indexSections(c);
}

void IniFile::indexSections(Contents& contents) {
    contents.index.clear();
    for (std::size_t i = 1; i < contents.sections.size(); ++i)
        contents.index.try_emplace(lower(contents.sections[i].name), i);
}

const IniFile::Section* IniFile::findSection(const std::string& section) const {
    auto it = FContents.index.find(lower(section));
    return it == FContents.index.end() ? nullptr : &FContents.sections[it->second];
}

std::size_t IniFile::findKey(const Section& section, const std::string& key) {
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
    if (!FUpdating) return true;
    FUpdating = false;
    return commit();
}

bool IniFile::commit() {
    if (FUpdating) return true;
    bool ok = save();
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
    std::string reason;
    const std::string target = writeTarget(FPath, &reason);
    if (target.empty()) {
        FLastError = failure("cannot write", FPath, reason);
        return false;
    }
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            FLastError = failure("cannot write", FPath, notAFile(st.st_mode));
            return false;
        }
        // A file without any write bit is read-only for everyone, root included, whom
        // the bits themselves do not stop.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            FLastError = failure("cannot write", FPath, "the file is read-only");
            return false;
        }
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            FLastError = failure("cannot write", FPath, std::strerror(errno));
            return false;
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string text;
    const char* eol = FContents.crlf ? "\r\n" : "\n";
    std::size_t size = 0;
    for (const Section& s : FContents.sections) {
        size += s.header.size() + 2;
        for (const Line& l : s.lines) size += l.text.size() + 2;
    }
    text.reserve(FContents.marks.size() + size);
    text = FContents.marks;
    for (const Section& s : FContents.sections) {
        if (s.hasHeader) (text += s.header) += eol;
        for (const Line& l : s.lines) (text += l.text) += eol;
    }

    const FileReplaceCalls& calls = fileReplaceCalls();
    std::string name = target + ".XXXXXX";
    Descriptor f;
    f.fd = calls.MakeTemporary(name.data());
    if (f.fd < 0) {
        FLastError = failure("cannot write", FPath, std::strerror(errno));
        return false;
    }
    (void)::fchmod(f.fd, mode);   // best effort: the content matters more than the mode
    int err = 0;
    std::size_t done = 0;
    while (err == 0 && done < text.size()) {
        ssize_t n = calls.Write(f.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the old file's name: a power cut after the rename
    // must find the new content, not an empty file.
    if (err == 0 && calls.Sync(f.fd) != 0) err = errno;
    if (err == 0) {
        int fd = f.fd;
        f.fd = -1;
        if (::close(fd) != 0) err = errno;
    }
    if (err == 0 && calls.Rename(name.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        FLastError = failure("cannot write", FPath, std::strerror(err));
        return false;
    }
    // The rename itself reaches the disk with the folder. Best effort: the new file is in
    // place either way, and some file systems cannot flush a folder.
    Descriptor folder;
    folder.fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0) (void)calls.Sync(folder.fd);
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
    for (char& c : other)
        if (c == '.' || c == ',') c = decimalSeparator();
    if (auto v = TryStrToFloat(other)) return *v;
    return fallback;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    if (!FUpdating) FBackup = FContents;
    Contents& c = FContents;
    if (const Section* found = findSection(section)) {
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
            s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
            // Indexed as it will read back (a key with blanks around it is trimmed).
            std::string_view k, v;
            if (keyValue(s.lines[at], k, v)) s.keys.try_emplace(lower(k), at);
        }
    } else {
        Section& last = c.sections.back();
        const bool fileEmpty = c.sections.size() == 1 && last.lines.empty();
        const bool endsBlank = !last.lines.empty() ? trim(last.lines.back()).empty() : !last.hasHeader;
        if (!fileEmpty && !endsBlank) last.lines.emplace_back();
        Section s;
        s.hasHeader = true;
        s.header = "[" + section + "]";
        // The name as the header will read back (a name with blanks around it is trimmed).
        s.name = std::string(sectionName(s.header).value_or(section));
        s.lines.push_back(key + "=" + value);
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
        if (FContents.index.at(lower(s.name)) == i) out.push_back(s.name);
    }
    return out;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            std::string_view k, v;
            if (keyValue(line, k, v)) out.emplace_back(k);
        }
    }
    return out;
}

bool IniFile::EraseSection(const std::string& section) {
    const Section* found = findSection(section);
    if (!found) return true;
    if (!FUpdating) FBackup = FContents;
    Contents& c = FContents;
    c.sections.erase(c.sections.begin() + (found - c.sections.data()));
    // A later section of the same name now answers for it.
    indexSections(c);
    return commit();
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    const Section* found = findSection(section);
    std::size_t at = found ? findKey(*found, key) : npos;
    if (at == npos) return true;
    if (!FUpdating) FBackup = FContents;
    Section& s = FContents.sections[static_cast<std::size_t>(found - FContents.sections.data())];
    s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(at));
    s.indexed = false;   // the keys after it moved up, and a later duplicate now answers
    return commit();
}

} // namespace platform
