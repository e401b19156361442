#pragma once
// Makes the replacement of a file fail as a full disk or a folder without write
// permission would, whoever runs the test (root writes anywhere, and a real full disk
// needs a mount). While a FailingDisk lives, the file-replace calls of
// platform::replaceFile (and so of platform::IniFile) fail at the chosen step; the real calls come back when it goes.

#include "platform/core/Files.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace coretest {

enum class DiskFailure {
    FolderNotWritable,   // the temporary file cannot be made (EACCES)
    FullWhileWriting,    // the disk fills up after the first bytes (ENOSPC)
    FullAtFlush,         // the data cannot be put on the disk (ENOSPC at fsync)
    RenameRefused,       // the new file cannot take the old one's name (EACCES)
};

inline const char* Name(DiskFailure f)
{
    switch (f) {
    case DiskFailure::FolderNotWritable: return "folder not writable";
    case DiskFailure::FullWhileWriting: return "disk full while writing";
    case DiskFailure::FullAtFlush: return "disk full at the flush";
    case DiskFailure::RenameRefused: return "rename refused";
    }
    return "";
}

// The text strerror gives for the failure's errno.
inline std::string Reason(DiskFailure f)
{
    return f == DiskFailure::FolderNotWritable || f == DiskFailure::RenameRefused ? "Permission denied"
                                                                                : "No space left on device";
}

class FailingDisk {
public:
    explicit FailingDisk(DiskFailure failure) : FSaved(platform::fileReplaceCalls())
    {
        platform::FileReplaceCalls& calls = platform::fileReplaceCalls();
        switch (failure) {
        case DiskFailure::FolderNotWritable:
            calls.MakeTemporary = [](char*) { return (errno = EACCES), -1; };
            break;
        case DiskFailure::FullWhileWriting:
            // Some bytes go, then no more: the temporary file is left half written.
            calls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
                if (::lseek(fd, 0, SEEK_CUR) == 0 && size > 1)
                    return ::write(fd, data, size / 2);
                errno = ENOSPC;
                return -1;
            };
            break;
        case DiskFailure::FullAtFlush:
            calls.Sync = [](int) { return (errno = ENOSPC), -1; };
            break;
        case DiskFailure::RenameRefused:
            calls.Rename = [](const char*, const char*) { return (errno = EACCES), -1; };
            break;
        }
    }
    ~FailingDisk() { platform::fileReplaceCalls() = FSaved; }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    platform::FileReplaceCalls FSaved;
};

inline constexpr DiskFailure AllDiskFailures[] = {DiskFailure::FolderNotWritable, DiskFailure::FullWhileWriting,
                                                  DiskFailure::FullAtFlush, DiskFailure::RenameRefused};

} // namespace coretest
