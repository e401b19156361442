#pragma once
// Where the program and its files are.

#include <functional>
#include <string>

namespace platform {

// Folder of the running executable with a trailing '/', e.g. "/usr/lib/ventconsoles/".
// The executable's real location: a program started through a symbolic link (the links
// in <prefix>/bin) finds the files installed beside the program, not beside the link.
// Tests may override it (setProgramFolder) so a program's files come from a temp folder.
std::string programFolder();
void setProgramFolder(std::string folder);   // "" restores the real one
// The running executable's real file, every symbolic link resolved; "" when the system
// does not tell.
std::string executablePath();
// The process's current directory, without a trailing '/'.
std::string currentDirectory();
// Appends a file name to a folder, inserting '/' only when needed.
std::string joinPath(const std::string& folder, const std::string& name);
// "dir/name.ext" -> "name.ext" / "dir/" / ".ext".
std::string extractFileName(const std::string& path);
std::string extractFilePath(const std::string& path);
std::string extractFileExt(const std::string& path);
bool fileExists(const std::string& path);

// ---- the files a program writes ---------------------------------------------------------
// A program keeps its ini and its logs beside itself, and the consoles keep their ini and
// "settings.ini" in the current directory. The folder actually used follows one rule:
//  - the program folder of an installed tree (and anything below it) never receives them:
//    the install rules put the file InstalledMarker beside the installed programs. That
//    tree is shared by every user and belongs to the package manager, and as root
//    access() would allow writing into it all the same;
//  - any other folder is used when it can be written (access(W_OK));
//  - otherwise the user's configuration folder, $XDG_CONFIG_HOME/<program>/ (default
//    ~/.config/<program>/), <program> being the executable's file name; it is created
//    (mode 0700) when missing.
// A program run from its build folder or from a folder of the user's own therefore
// keeps its files where it always did.
inline constexpr const char* InstalledMarker = "INSTALLED";

// In place of programFolder() for files the program writes: with a trailing '/'.
std::string programWriteFolder();
// In place of currentDirectory() for files the program writes: without a trailing '/'.
std::string currentWriteFolder();

// What the rule looks at, handed in so that tests can give a table of cases.
struct WriteFolderFacts {
    std::string ProgramFolder;   // the program folder, with or without a trailing '/'
    bool Installed = false;      // the program folder holds InstalledMarker
    std::string ProgramName;     // the executable's file name
    std::string ConfigHome;      // $XDG_CONFIG_HOME ("" when unset)
    std::string Home;            // the user's home folder ("" when unknown)
    std::function<bool(const std::string&)> Writable;
};
// The user's configuration folder of the program, with a trailing '/'; "" when neither
// an absolute $XDG_CONFIG_HOME nor a home folder is known.
std::string userConfigFolder(const WriteFolderFacts& facts);
// The folder to write into in place of `folder`, with a trailing '/' exactly when
// `folder` has one. Creates nothing. A folder that cannot be written stays the answer
// when no configuration folder is known.
std::string chooseWriteFolder(const std::string& folder, const WriteFolderFacts& facts);
// The facts of this process.
WriteFolderFacts currentWriteFolderFacts();
// The executable's file name from its path as /proc/self/exe gives it (which appends
// " (deleted)" once the file was replaced, e.g. by a package upgrade while it runs).
std::string programNameOf(const std::string& exePath);
// The process may create files in the folder.
bool isWritableFolder(const std::string& folder);

} // namespace platform
