// The program folder, apart from the rest of the paths: the Modbus library compiles this
// one source into itself, so that its clients' log folder is the program folder that the
// rest of a program (and a test that moves it) knows.
#include "platform/core/Paths.h"

#include <unistd.h>

#include <mutex>
#include <vector>

namespace platform {

namespace {
std::mutex gMutex;
std::string gOverride;
} // namespace

std::string executablePath() {
    // The kernel's link names the executable's real file, every symbolic link resolved.
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string programFolder() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gOverride.empty()) return gOverride;
    }
    static const std::string folder = [] {
        const std::string path = executablePath();
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    }();
    return folder;
}

void setProgramFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::lock_guard<std::mutex> lock(gMutex);
    gOverride = std::move(folder);
}

} // namespace platform
