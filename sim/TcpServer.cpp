// Modbus TCP: the listening socket (closed while connections are refused) and the
// MBAP frames taken off each connection's bytes.

#include "sim/SimulatorImpl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace sim {

bool Simulator::startTcp(const std::string& address, std::uint16_t port, std::string* error)
{
    stop();
    Impl& d = *FImpl;
    d.transport = Transport::Tcp;
    d.address = address;
    // libmodbus takes an unparsable address as "any": check it here so that a typo
    // never opens the simulator to the whole network.
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        if (error)
            *error = "not an IPv4 address: " + address;
        return false;
    }
    d.listenCtx = modbus_new_tcp(address.c_str(), port);
    if (!d.listenCtx) {
        if (error)
            *error = "cannot use address " + address;
        return false;
    }
    d.listenFd = modbus_tcp_listen(d.listenCtx, 16);
    if (d.listenFd < 0) {
        if (error)
            *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + modbus_strerror(errno);
        d.teardown();
        return false;
    }
    setNonBlocking(d.listenFd);
    ::fcntl(d.listenFd, F_SETFD, FD_CLOEXEC);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    d.port = port;
    // Re-listening after a refusal must get the same port.
    modbus_free(d.listenCtx);
    d.listenCtx = modbus_new_tcp(address.c_str(), port);
    if (!d.startThread(error)) {
        d.teardown();
        return false;
    }
    return true;
}

void Simulator::Impl::onTcpReadable(Connection& c, bool& keep)
{
    std::uint8_t buf[1024];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        keep = false;
        return;
    }
    if (n < 0)
        return;
    c.in.insert(c.in.end(), buf, buf + n);
    while (c.in.size() >= 7) {
        const std::size_t len = be16(c.in.data() + 4);
        if (len < 2 || len > 254) {   // not Modbus TCP: give up on this peer
            keep = false;
            return;
        }
        if (c.in.size() < 6 + len)
            break;
        std::vector<std::uint8_t> frame(c.in.begin(), c.in.begin() + 6 + static_cast<long>(len));
        c.in.erase(c.in.begin(), c.in.begin() + 6 + static_cast<long>(len));
        const std::uint16_t tid = be16(frame.data());
        const std::uint8_t unit = frame[6];
        std::vector<std::uint8_t> pdu(frame.begin() + 7, frame.end());
        if (!handleRequest(Transport::Tcp, c.fd, tid, unit, pdu.data(), pdu.size(), std::move(frame))) {
            keep = false;
            return;
        }
        if (stopping)
            return;
    }
}

void Simulator::Impl::reopenListen()
{
    if (listenFd >= 0 || !listenCtx)
        return;
    listenFd = modbus_tcp_listen(listenCtx, 16);
    if (listenFd >= 0) {
        setNonBlocking(listenFd);
        ::fcntl(listenFd, F_SETFD, FD_CLOEXEC);
    } else {
        refuseUntil = steadyNowMs() + 200;   // port taken meanwhile: try again later
    }
}

} // namespace sim
