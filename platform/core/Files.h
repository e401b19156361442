#pragma once
// The file layer under every file the programs read and write: which files are opened,
// how much of them is read, where a write through a symbolic link goes, who owns a file
// that is made or replaced, and how a file is replaced whole. The ini files, the
// parameter files' text check, the daily log, the firmware file and the picture load
// all go through it, so each rule holds once for all of them:
//  - only a plain file is opened, and never in a way that could wait: opening a pipe
//    waits for its peer, opening a serial port may already act on it;
//  - a file is read only when its size is within the bound its caller names, judged
//    before anything is read: a wrong file copied into a settings file's place, or a
//    sparse one of a terabyte, must not take the memory or the time of the program;
//  - a symbolic link that a file is written through, replaced or appended to, is
//    followed only where the kernel itself would follow it: not a link in a shared
//    sticky folder (such as /tmp) that belongs to another user;
//  - a file that is replaced keeps its mode, owner and group (its group also where a
//    user who is not root cannot keep its owner), and a file that a program running as
//    root makes in a folder of another user is that user's: an engineer who once
//    started a program with sudo can still save his own files afterwards.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Why a file is not read: "too large, <size> bytes; at most <maxBytes> are read".
std::string tooLargeReason(std::uint64_t size, std::uint64_t maxBytes);

// Opens `path` for reading when it is a plain file of at most `maxBytes` bytes, in a way
// that never waits: what is at the path is judged before it is opened and again once it
// is open without waiting, in case it changed between. Returns the descriptor, which the
// caller closes, or -1 with the reason in *reason ("not a file" for a pipe, a socket or
// a device; tooLargeReason for a file over the bound; the system's words for a folder
// and anything else) and *missing set when nothing is at the path.
int openPlainFile(const std::string& path, std::uint64_t maxBytes, std::string* reason, bool* missing = nullptr);

// The whole of a plain file of at most `maxBytes` bytes (openPlainFile), or nullopt with
// the reason and *missing as openPlainFile gives them. A file that grows past the bound
// while it is read is refused as well, and an allocation that fails is a reason, never
// an exception.
std::optional<std::string> readPlainFile(const std::string& path, std::uint64_t maxBytes, std::string* reason,
                                         bool* missing = nullptr);

// Opens `path` to append to it, making it (with `mode`) when nothing is there yet; sets
// *created then. A link at the path is followed only where writeTarget follows it, also
// when it takes the path's place between the check and the open; one that it refuses,
// or one that points nowhere, gives -1 and is never followed. Anything at the path that
// is not a plain file (a pipe, a socket, a device, a folder) gives -1 at once and is
// never opened in a way that could wait. A file made here by root in a folder of
// another user is given to that user.
int openPlainFileToAppend(const std::string& path, mode_t mode, bool* created);

// The file that a write to `path` replaces: the path itself, or for a symbolic link the
// file it points to (through every link on the way). Empty, with the reason in *reason,
// for a link that points nowhere or cannot be followed, and for a link that the kernel
// would not follow either: one in a sticky folder that anyone may write (such as /tmp)
// whose owner is neither this user nor the folder's owner.
std::string writeTarget(const std::string& path, std::string* reason);

// Replaces the file at `path` (its writeTarget) with `content`: through a temporary file
// in the same folder, flushed to the disk before it is renamed over the old one, and the
// folder flushed after, so a crash, a power cut or a full disk never leaves half a file.
// The replaced file keeps its mode, owner and group: an owner the user may not give is
// left to the system, and so is a group he is not in, but a group he is in is kept even
// where the owner is not. A new file gets the mode 0666 less the umask. A file without any
// write permission, one the user may not write, or anything at the path that is not a
// plain file is not replaced. Returns false with the reason in *reason, the old file
// untouched and no temporary file left.
bool replaceFile(const std::string& path, std::string_view content, std::string* reason);

// For a file or folder that this process has just made in `folder`, open as `fd`: when
// the process runs as root and the folder belongs to another user, that user and the
// folder's group become its owner. Nothing changes in root's own folders, or when the
// process is not root.
void giveToFolderOwner(int fd, const std::string& folder);

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path);

// The system calls with which a file is replaced or appended to. A test swaps one for a
// stand-in that fails as a full disk or a folder without write permission would, or
// that changes what is at the path just before the call, and puts the real one back
// afterwards.
struct FileReplaceCalls {
    int (*MakeTemporary)(char* pathTemplate);
    ssize_t (*Write)(int fd, const void* data, std::size_t size);
    int (*Sync)(int fd);
    int (*Rename)(const char* from, const char* to);
    int (*Open)(const char* path, int flags, mode_t mode);   // openPlainFileToAppend's opens
};
FileReplaceCalls& fileReplaceCalls();

} // namespace platform
