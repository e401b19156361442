#pragma once
// The two ends of the program's TCP connection to a server, for the connection log.
// The socket component keeps its descriptor to itself, so the connection is found
// among the process's sockets by its remote end.

#include <cstdint>
#include <string>

namespace pellix {

struct SocketEndpoints {
    std::string LocalAddress, RemoteAddress;
    int LocalPort = 0, RemotePort = 0;
};

// The connected IPv4 TCP socket of this process whose peer is remoteAddress:remotePort
// (the first one found), or empty fields when there is none.
SocketEndpoints FindSocketEndpoints(const std::string& remoteAddress, int remotePort);

} // namespace pellix
