#pragma once
// Owners of files and folders for the tests of what a program run as root leaves behind
// or run as a user who shares files with a colleague, and files larger than any settings
// file without the disk space they claim. Giving a file to another user, or becoming
// one, needs root: tests that do skip with a message otherwise (CI runs as root). The
// users and groups are bare numbers that need no entry in /etc/passwd.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace coretest {

inline constexpr uid_t EngineerUser = 12345;    // the engineer whose folders root writes into
inline constexpr gid_t EngineerGroup = 12346;
inline constexpr uid_t StrangerUser = 23456;    // another local user, e.g. one who plants links
inline constexpr gid_t StrangerGroup = 23457;
inline constexpr uid_t ColleagueUser = 34567;   // shares a group of files with the engineer
inline constexpr gid_t TeamGroup = 34568;       // that group

inline bool CanGiveFiles() { return ::geteuid() == 0; }
inline constexpr const char* NeedsRoot = "giving files to other users needs root";

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
    bool operator==(const Owner&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Owner& o) { return out << o.uid << ":" << o.gid; }

// The owner of the path itself (a link's own owner, not its target's).
inline Owner OwnerOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid};
}

inline void GiveTo(const std::string& path, Owner owner)
{
    EXPECT_EQ(::lchown(path.c_str(), owner.uid, owner.gid), 0) << path;
}

// A user who is not root, as the system knows him once he has logged in: his user, his
// primary group and every group he is in.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// Runs `work` as `who` in a child process that takes his groups, group and user for good,
// and returns what `work` returned ("" for success, else why not), or why the child could
// not run it. This process keeps its own user.
inline std::string RunAs(const Account& who, const std::function<std::string()>& work)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::string("fork: ") + std::strerror(errno);
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setgid(who.gid) != 0 ||
            ::setuid(who.uid) != 0)
            result = std::string("cannot become the user: ") + std::strerror(errno);
        else
            result = work();
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);   // no test framework, no handlers of the parent at exit
    }
    ::close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process ended with status " + std::to_string(status) + (result.empty() ? "" : ": " + result);
    return result;
}

// A file of `size` bytes that takes no disk space: a hole after `head`.
inline void MakeSparseFile(const std::string& path, std::uint64_t size, const std::string& head = "")
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << path;
    ::close(fd);
}

// Size and last modification of a file, to tell that it was left as it was.
struct Stamp {
    std::uint64_t size = 0;
    std::int64_t sec = 0;
    long nsec = 0;
    bool operator==(const Stamp&) const = default;
};
inline Stamp StampOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

} // namespace coretest
