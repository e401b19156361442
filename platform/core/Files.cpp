#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace platform {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { if (fd >= 0) ::close(fd); }
};

// Why a path that exists is no file to read or replace: a folder, or a pipe, a socket
// or a device, each of which may never end or may wait for a peer that never comes.
std::string notAFile(mode_t mode) { return S_ISDIR(mode) ? std::strerror(EISDIR) : "not a file"; }

// The kernel follows a link in a sticky folder that anyone may write only for the link's
// owner or the folder's: another user's link there may have been planted to turn a
// write into one of a file that the writer never named.
bool mayFollow(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string readLink(const std::string& path) {
    std::string to(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    to.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return to;
}

} // namespace

std::string tooLargeReason(std::uint64_t size, std::uint64_t maxBytes) {
    return "too large, " + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) + " are read";
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int openPlainFile(const std::string& path, std::uint64_t maxBytes, std::string* reason, bool* missing) {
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
    std::string why;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = notAFile(st.st_mode);
    else if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        why = tooLargeReason(static_cast<std::uint64_t>(st.st_size), maxBytes);
    if (!why.empty()) {
        ::close(fd);
        return fail(std::move(why), false);
    }
    return fd;
}

std::optional<std::string> readPlainFile(const std::string& path, std::uint64_t maxBytes, std::string* reason,
                                         bool* missing) {
    Descriptor f;
    f.fd = openPlainFile(path, maxBytes, reason, missing);
    if (f.fd < 0) return std::nullopt;
    const auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail(std::strerror(errno));
    try {
        std::string text;
        // One byte more than the bound, to tell a file that grew past it meanwhile.
        const std::size_t limit = static_cast<std::size_t>(maxBytes) + 1;
        text.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), limit));
        std::size_t done = 0;
        for (;;) {
            if (done == text.size()) {
                if (done >= limit) {
                    if (::fstat(f.fd, &st) != 0) st.st_size = static_cast<off_t>(done);
                    return fail(tooLargeReason(std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), done),
                                               maxBytes));
                }
                text.resize(std::min(text.size() + 4096, limit));   // the file grew meanwhile
            }
            const ssize_t n = ::read(f.fd, text.data() + done, text.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(std::strerror(errno));
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done);
        return text;
    } catch (const std::bad_alloc&) {
        return fail(std::strerror(ENOMEM));
    }
}

int openPlainFileToAppend(const std::string& path, mode_t mode, bool* created) {
    *created = false;
    const FileReplaceCalls& calls = fileReplaceCalls();
    // What is at the name is judged first, a link by the same rule as for any write;
    // each open then refuses a link at its last step (O_EXCL, O_NOFOLLOW), so what is
    // opened is what was judged or nothing. When the name changed in between (another
    // writer made the day's file just now, or a link took its place), it is judged again.
    for (int round = 0; round < 3; ++round) {
        const std::string target = writeTarget(path, nullptr);   // the log says no reason
        if (target.empty()) return -1;   // a link to nothing, or one the rule does not follow
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            // Only the name itself is made, never the file at the end of a link.
            if (errno != ENOENT || target != path) return -1;
            const int fd =
                calls.Open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (fd >= 0) {
                *created = true;
                giveToFolderOwner(fd, folderOf(path));
                return fd;
            }
            if (errno == EEXIST) continue;
            return -1;
        }
        if (!S_ISREG(st.st_mode)) return -1;
        const int fd =
            calls.Open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0);
        if (fd < 0) {
            if (errno == ELOOP) continue;
            return -1;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {   // swapped since it was judged
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

std::string writeTarget(const std::string& path, std::string* reason) {
    // A link stays a link: the file it points to is replaced, in that file's folder
    // (where it points now, not when it was read). A link that points nowhere is refused
    // rather than turned into a file of its own, which the link's owner would never see.
    // Each link is followed here, by name, so the kernel's rule for links in shared
    // folders is applied here too; links in the folders on the way are the kernel's to
    // follow when the file is written, under its own rule.
    const auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return std::string();
    };
    std::string current = path;
    std::string firstTo;   // what the link named by `path` says
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (hops == 0) return path;   // nothing there yet, or the write will say why
            const int err = errno;
            return fail(err == ENOENT ? "the link to " + firstTo + " points nowhere" : std::strerror(err));
        }
        if (!S_ISLNK(st.st_mode)) return current;
        if (hops == 40) return fail(std::strerror(ELOOP));   // as many as the kernel follows
        const std::string folder = folderOf(current);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0) return fail(std::strerror(errno));
        if (!mayFollow(st, dir))
            return fail("the link " + current + " is not followed: it belongs to another user of the shared folder " +
                        folder);
        const std::string to = readLink(current);
        if (to.empty()) return fail(std::strerror(errno));
        if (hops == 0) firstTo = to;
        current = to.front() == '/' ? to : (folder == "/" ? "" : folder) + "/" + to;
    }
}

void giveToFolderOwner(int fd, const std::string& folder) {
    if (::geteuid() != 0) return;
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0 || dir.st_uid == 0) return;
    (void)::fchown(fd, dir.st_uid, dir.st_gid);   // best effort, as for the mode
}

FileReplaceCalls& fileReplaceCalls() {
    static FileReplaceCalls calls{::mkstemp, ::write, ::fsync, ::rename,
                                  [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }};
    return calls;
}

bool replaceFile(const std::string& path, std::string_view content, std::string* reason) {
    const auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    if (path.empty()) return fail(std::strerror(ENOENT));
    std::string why;
    const std::string target = writeTarget(path, &why);
    if (target.empty()) return fail(why);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    mode_t mode = 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return fail(notAFile(st.st_mode));
        // A file without any write bit is read-only for everyone, root included, whom
        // the bits themselves do not stop.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail("the file is read-only");
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(std::strerror(errno));
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const FileReplaceCalls& calls = fileReplaceCalls();
    std::string name = target + ".XXXXXX";
    Descriptor f;
    f.fd = calls.MakeTemporary(name.data());
    if (f.fd < 0) return fail(std::strerror(errno));
    // The new file takes the old one's owner and group before its mode, since a change
    // of owner clears the set-id bits. Best effort, as the mode is: the content matters
    // more, and a user may not give a file to a group he is not in. A user who may not
    // give it its owner (anyone but root, for a colleague's file) still gives it its
    // group where he is in it, so a file shared in a group stays that group's to write.
    if (exists) {
        struct stat made {};
        if (::fstat(f.fd, &made) == 0 && (made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
            ::fchown(f.fd, st.st_uid, st.st_gid) != 0 && made.st_gid != st.st_gid)
            (void)::fchown(f.fd, static_cast<uid_t>(-1), st.st_gid);
    } else {
        giveToFolderOwner(f.fd, folderOf(target));
    }
    (void)::fchmod(f.fd, mode);
    int err = 0;
    std::size_t done = 0;
    while (err == 0 && done < content.size()) {
        const ssize_t n = calls.Write(f.fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the old file's name: a power cut after the rename
    // must find the new content, not an empty file.
    if (err == 0 && calls.Sync(f.fd) != 0) err = errno;
    if (err == 0) {
        const int fd = f.fd;
        f.fd = -1;
        if (::close(fd) != 0) err = errno;
    }
    if (err == 0 && calls.Rename(name.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        return fail(std::strerror(err));
    }
    // The rename itself reaches the disk with the folder. Best effort: the new file is in
    // place either way, and some file systems cannot flush a folder.
    Descriptor folder;
    folder.fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0) (void)calls.Sync(folder.fd);
    return true;
}

} // namespace platform
