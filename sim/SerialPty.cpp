/*
 * Creates a raw pseudo-terminal pair set to 19200 baud for a simulated serial port, marks both
 * descriptors close-on-exec and the master non-blocking, and reports the slave's path.
 */
#include "sim/SerialPty.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

bool openSerialPty(int& master, int& slave, std::string& slavePath, std::string* error)
{
    // openpty writes the slave's path into this buffer, and slavePath copies it on success.
    char name[256] = {};
    termios tio{};
    ::cfmakeraw(&tio);
    // CLOCAL makes the line ignore modem-control signals and CREAD enables the receiver. openpty
    // applies these settings, together with the raw mode and speed, to the new terminal.
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    if (::openpty(&master, &slave, name, &tio, nullptr) != 0) {
        if (error)
            *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // If F_GETFL fails, the master stays blocking, yet the function still returns true.
    const int flags = ::fcntl(master, F_GETFL);
    if (flags >= 0)
        ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    slavePath = name;
    return true;
}

} // namespace sim
