/*
 * Splits and joins slash-separated paths and picks the folder a program writes its files to.
 * chooseWriteFolder works from a WriteFolderFacts snapshot, which currentWriteFolderFacts builds
 * from the process. It keeps the requested folder when that folder is writable and not inside an
 * installed program tree; otherwise it switches to the program's folder under $XDG_CONFIG_HOME or
 * ~/.config. programWriteFolder and currentWriteFolder apply that choice to the program folder and
 * the working directory, and create the substitute folder when one is chosen. chooseWriteFolder
 * depends only on its arguments and the Writable callback they carry.
 */
#include "platform/core/Paths.h"

#include "platform/core/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {
std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// `folder` is `base` or lies below it.
bool isWithin(const std::string& folder, const std::string& base) {
    const std::string f = withoutTrailingSlash(folder);
    const std::string b = withoutTrailingSlash(base);
    if (b.empty()) return false;
    if (f == b) return true;
    // The next character must be '/', so "/usr/lib" is within "/usr" but "/usrx" is not; base "/"
    // contains every absolute path.
    return f.size() > b.size() && f.compare(0, b.size(), b) == 0 && (b == "/" || f[b.size()] == '/');
}

std::string homeFolder() {
    // A set, non-empty HOME wins. Otherwise the passwd entry of the real user id is used, and the
    // result is empty when both fail.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

// Like mkdir -p, each missing folder with mode 0700 as a configuration folder wants. A
// folder that root makes in another user's folder (a home folder kept under sudo) is
// that user's, as the files made in it will be.
void createFolders(const std::string& folder) {
    const std::string path = withoutTrailingSlash(folder);
    // Walks each prefix that ends before a slash, skipping a leading one: "/a/b/c" tries "/a",
    // then "/a/b", then "/a/b/c" once slash is npos.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        struct stat st {};
        if (::mkdir(part.c_str(), 0700) == 0) {
            // The new folder is reopened with O_NOFOLLOW and handled through the descriptor, so
            // the ownership call acts on that folder itself and never on a symlink's target.
            const int fd = ::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                giveToFolderOwner(fd, folderOf(part));
                ::close(fd);
            }
        } else if (!(::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            // A part that could not be made and is not an existing directory stops the walk, and
            // the deeper parts stay unmade.
            return;
        }
        if (slash == std::string::npos) return;
    }
}

std::string writeFolderFor(const std::string& folder) {
    const WriteFolderFacts facts = currentWriteFolderFacts();
    std::string chosen = chooseWriteFolder(folder, facts);
    // Only a substitute folder is created; when the requested folder is kept it is returned as is.
    if (chosen != folder) createFolders(chosen);
    return chosen;
}
} // namespace

std::string currentDirectory() {
    std::vector<char> buf(4096);
    // Returns "." when getcwd fails, for example when the path does not fit the 4096-byte buffer.
    if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
    std::string dir(buf.data());
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder leaves the name as it is, relative to the working directory.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string extractFileName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extractFilePath(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // Keeps the trailing slash: "/a/b.txt" gives "/a/".
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

std::string extractFileExt(const std::string& path) {
    std::string name = extractFileName(path);
    std::size_t dot = name.find_last_of('.');
    // Only the name is searched, so "a.b/c" gives "" and ".bashrc" gives ".bashrc".
    return dot == std::string::npos ? std::string{} : name.substr(dot);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // Counts regular files only; stat follows symlinks, so a symlink to a file counts too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- the files a program writes ---------------------------------------------------------

std::string programNameOf(const std::string& exePath) {
    std::string name = extractFileName(exePath);
    const std::string deleted = " (deleted)";
    // "app (deleted)" becomes "app"; a name that is only the suffix stays as it is.
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.erase(name.size() - deleted.size());
    return name;
}

bool isWritableFolder(const std::string& folder) {
    // Needs both write and search permission, checked by access against the real user and group
    // ids.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string userConfigFolder(const WriteFolderFacts& facts) {
    if (facts.ProgramName.empty()) return {};
    // A relative $XDG_CONFIG_HOME is to be ignored, as if it were unset.
    std::string base = isAbsolute(facts.ConfigHome) ? facts.ConfigHome
                       : isAbsolute(facts.Home)     ? joinPath(facts.Home, ".config")
                                                    : std::string{};
    if (base.empty()) return {};
    // The result always ends in a slash: base "/home/u/.config/" with program "app" gives
    // "/home/u/.config/app/".
    return joinPath(withoutTrailingSlash(base), facts.ProgramName) + "/";
}

std::string chooseWriteFolder(const std::string& folder, const WriteFolderFacts& facts) {
    const bool inInstalledTree = facts.Installed && isWithin(folder, facts.ProgramFolder);
    // An empty Writable callback counts as not writable.
    if (!inInstalledTree && facts.Writable && facts.Writable(folder)) return folder;
    std::string config = userConfigFolder(facts);
    if (config.empty()) return folder;
    // The substitute follows the request's trailing slash: "/opt/app" gives ".../app" and
    // "/opt/app/" gives ".../app/".
    if (folder.empty() || folder.back() != '/') config.pop_back();
    return config;
}

WriteFolderFacts currentWriteFolderFacts() {
    WriteFolderFacts facts;
    facts.ProgramFolder = programFolder();
    // The program counts as installed when the InstalledMarker file exists in its folder.
    facts.Installed = fileExists(joinPath(facts.ProgramFolder, InstalledMarker));
    facts.ProgramName = programNameOf(executablePath());
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) facts.ConfigHome = config;
    facts.Home = homeFolder();
    facts.Writable = isWritableFolder;
    return facts;
}

std::string programWriteFolder() { return writeFolderFor(programFolder()); }

std::string currentWriteFolder() { return writeFolderFor(currentDirectory()); }

} // namespace platform
