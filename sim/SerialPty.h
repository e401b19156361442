#pragma once
// The serial port a simulated board or a paced line offers a program: a pseudo-terminal
// in raw mode at 19200 baud whose slave side the program opens by its path.

#include <string>

namespace sim {

// Opens the pair with both ends closed on exec and the master non-blocking. The caller
// keeps the slave open as well, so that the master never sees a hang-up while the
// program closes and reopens its port. False with the reason in `error` on failure.
bool openSerialPty(int& master, int& slave, std::string& slavePath, std::string* error);

} // namespace sim
