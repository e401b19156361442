#pragma once
// Owners of files and folders for the tests of what a program run as root leaves behind,
// and files larger than any settings file without the disk space they claim. Giving a
// file to another user needs root: tests that do skip with a message otherwise (CI runs
// as root). The users and groups are bare numbers that need no entry in /etc/passwd.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace coretest {

inline constexpr uid_t EngineerUser = 12345;    // the engineer whose folders root writes into
inline constexpr gid_t EngineerGroup = 12346;
inline constexpr uid_t StrangerUser = 23456;    // another local user, e.g. one who plants links
inline constexpr gid_t StrangerGroup = 23457;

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
