/*
 * Scans the descriptors listed in /proc/self/fd for the first connected IPv4 stream socket whose
 * peer matches remoteAddress and remotePort, and returns that socket's local and remote addresses
 * as dotted text, with ports in host byte order. Descriptors that are not sockets, are not
 * connected, are UDP or point elsewhere are skipped. Text that is not a dotted IPv4 address, an
 * unreadable /proc or no matching socket all give the default fields: empty strings and port 0.
 */
#include "converter/SocketEndpoints.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace pellix {

namespace {
std::string AddressText(const sockaddr_in& a) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return buf;
}
} // namespace

SocketEndpoints FindSocketEndpoints(const std::string& remoteAddress, int remotePort) {
    SocketEndpoints result;
    in_addr wanted{};
    // inet_pton returns 1 only for dotted IPv4 text, so a host name or IPv6 text ends the search
    // at once.
    if (inet_pton(AF_INET, remoteAddress.c_str(), &wanted) != 1) return result;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return result;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Entries such as "." and ".." do not parse as a whole number and are skipped, as is the
        // descriptor of the directory stream being read.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // getpeername fails for anything that is not a connected socket, which filters out files,
        // pipes and listening sockets.
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
        if (peer.sin_family != AF_INET || peer.sin_addr.s_addr != wanted.s_addr || ntohs(peer.sin_port) != remotePort)
            continue;
        int type = 0;
        socklen_t typeLen = sizeof type;
        // A UDP socket connected to the same peer would pass the address test, so the socket type
        // must be checked too.
        if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &typeLen) != 0 || type != SOCK_STREAM)
            continue;
        sockaddr_in local{};
        len = sizeof local;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &len) != 0) continue;
        result.LocalAddress = AddressText(local);
        result.LocalPort = ntohs(local.sin_port);
        result.RemoteAddress = AddressText(peer);
        result.RemotePort = ntohs(peer.sin_port);
        break;
    }
    closedir(dir);
    return result;
}

} // namespace pellix
