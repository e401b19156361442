#include "comm/serial/TermiosDevice.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

speed_t SpeedFor(std::uint32_t baud, bool& ok)
{
    ok = true;
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: ok = false; return B0;   // 14400, 56000, 128000, 256000: no termios code
    }
}

unsigned ModemBits(int tiocm)
{
    unsigned s = 0;
    if (tiocm & TIOCM_CTS) s |= MS_CTS_ON;
    if (tiocm & TIOCM_DSR) s |= MS_DSR_ON;
    if (tiocm & TIOCM_RNG) s |= MS_RING_ON;
    if (tiocm & TIOCM_CD) s |= MS_RLSD_ON;
    return s;
}

} // namespace

TTermiosDevice::~TTermiosDevice() { Close(); }

void TTermiosDevice::Signal(int fd)
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(fd, &one, sizeof one);
}

void TTermiosDevice::Drain(int fd)
{
    std::uint64_t v;
    [[maybe_unused]] auto r = ::read(fd, &v, sizeof v);
}

bool TTermiosDevice::Open(const std::string& path)
{
    if (FFd >= 0)
        return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return false;
    }
    // Only a terminal device is a serial port; and the port is not shared.
    if (!::isatty(fd)) {
        Fail(ENOTTY);
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Fail(errno == EWOULDBLOCK ? EBUSY : errno);
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);

    termios t {};
    if (::tcgetattr(fd, &t) != 0) {
        Fail(errno);
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~HUPCL;        // DTR stays under program control
    t.c_cc[VMIN] = 0;           // reads return what is there
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);

    FStatusWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FWriterWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (FStatusWake < 0 || FWriterWake < 0 || FEpoll < 0) {
        Fail(errno);
        ::close(fd);
        Close();
        return false;
    }
    // Arrivals are edges: one event per arrival, none for data that merely stays in
    // the driver (a full input ring), so the status thread never spins on it.
    epoll_event ev {};
    ev.events = EPOLLIN | EPOLLET;
    ev.data.fd = fd;
    ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &ev);
    ev.events = EPOLLIN;
    ev.data.fd = FStatusWake;
    ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FStatusWake, &ev);
    FFd = fd;
    {
        std::lock_guard lock(FMutex);
        FMask = 0;
        FPending = 0;
        FMaskChanged = false;
        FHungUp = false;
        serial_icounter_struct ic {};
        FHaveICount = ::ioctl(FFd, TIOCGICOUNT, &ic) == 0;
        FErrCount = ic.frame + ic.parity + ic.overrun + ic.buf_overrun;
        FBreakCount = ic.brk;
    }
    return true;
}

void TTermiosDevice::Close()
{
    for (int* fd : {&FFd, &FStatusWake, &FWriterWake, &FEpoll}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool TTermiosDevice::SetState(const TDeviceControlBlock& dcb)
{
    termios t {};
    if (FFd < 0 || ::tcgetattr(FFd, &t) != 0) {
        Fail(FFd < 0 ? EBADF : errno);
        return false;
    }
    bool all = true;
    bool ok;
    const speed_t speed = SpeedFor(dcb.BaudRate, ok);
    if (ok) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    } else {
        all = false;
    }
    if (dcb.ByteSize >= 5 && dcb.ByteSize <= 8) {
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[dcb.ByteSize - 5];
    } else {
        all = false;
    }
    if (dcb.Parity <= 4) {
        t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        switch (dcb.Parity) {
        case 1: t.c_cflag |= PARENB | PARODD; break;
        case 2: t.c_cflag |= PARENB; break;
        case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case 4: t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
        }
    } else {
        all = false;
    }
    if (dcb.Parity != 0 && (dcb.Flags & DCB_PARITY_CHECK))
        t.c_iflag |= INPCK;
    else
        t.c_iflag &= ~INPCK;
    t.c_iflag &= ~(PARMRK | IGNPAR | ISTRIP);
    if (dcb.StopBits == 0)
        t.c_cflag &= ~CSTOPB;
    else if (dcb.StopBits == 2 || (dcb.StopBits == 1 && dcb.ByteSize == 5))
        t.c_cflag |= CSTOPB;   // with five data bits the UART sends 1.5 stop bits
    else
        all = false;
    if (dcb.Flags & (DCB_OUTX_CTS_FLOW | DCB_RTS_HANDSHAKE))
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb.Flags & DCB_OUTX)
        t.c_iflag |= IXON;
    if (dcb.Flags & DCB_INX)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    // XON/XOFF limits, DSR flow control and the DTR handshake have no termios
    // counterpart; the driver's own thresholds apply.
    if (::tcsetattr(FFd, TCSANOW, &t) != 0) {
        Fail(errno);
        return false;
    }
    if (!all)
        Fail(EINVAL);
    return all;
}

bool TTermiosDevice::SetModemBit(int bit, bool on)
{
    if (FFd < 0 || ::ioctl(FFd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        Fail(FFd < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

bool TTermiosDevice::SetDTR(bool on) { return SetModemBit(TIOCM_DTR, on); }

bool TTermiosDevice::SetRTS(bool on) { return SetModemBit(TIOCM_RTS, on); }

bool TTermiosDevice::SetBreak(bool on)
{
    if (FFd < 0 || ::ioctl(FFd, on ? TIOCSBRK : TIOCCBRK) != 0) {
        Fail(FFd < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

bool TTermiosDevice::GetModemStatus(unsigned& status)
{
    int bits = 0;
    if (FFd < 0 || ::ioctl(FFd, TIOCMGET, &bits) != 0)
        return false;
    status = ModemBits(bits);
    return true;
}

int TTermiosDevice::OutputQueued()
{
    int n = 0;
    if (FFd < 0 || ::ioctl(FFd, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

void TTermiosDevice::PurgeInput()
{
    if (FFd >= 0)
        ::tcflush(FFd, TCIFLUSH);
}

void TTermiosDevice::PurgeOutput()
{
    if (FFd < 0)
        return;
    ::tcflush(FFd, TCOFLUSH);
    // A writer waiting for room sees it now; one about to wait finds the room.
    if (FWriterWaiting)
        WakeWriter();
}

bool TTermiosDevice::SetEventMask(unsigned mask)
{
    if (FFd < 0)
        return false;
    {
        std::lock_guard lock(FMutex);
        FMask = mask;
        // Sticky, so that a stop request made between two waits is not lost.
        FMaskChanged = true;
    }
    Signal(FStatusWake);
    return true;
}

void TTermiosDevice::PostEvent(unsigned events)
{
    if (FFd < 0)
        return;
    {
        std::lock_guard lock(FMutex);
        FPending |= events;
    }
    Signal(FStatusWake);
}

unsigned TTermiosDevice::LineErrorEvents()
{
    // Caller holds FMutex. Framing, parity and overrun errors and breaks show
    // only in the driver's counters.
    if (!FHaveICount)
        return 0;
    serial_icounter_struct ic {};
    if (::ioctl(FFd, TIOCGICOUNT, &ic) != 0)
        return 0;
    unsigned ev = 0;
    const int errs = ic.frame + ic.parity + ic.overrun + ic.buf_overrun;
    if (errs != FErrCount) {
        ev |= EV_ERR;
        FLastError = EIO;
    }
    if (ic.brk != FBreakCount)
        ev |= EV_BREAK;
    FErrCount = errs;
    FBreakCount = ic.brk;
    return ev;
}

bool TTermiosDevice::WaitEvent(unsigned& events, int timeoutMs)
{
    if (FFd < 0)
        return false;
    for (;;) {
        {
            std::lock_guard lock(FMutex);
            if (FMaskChanged) {
                FMaskChanged = false;
                events = 0;
                return true;
            }
            FPending &= FMask;
            if (FPending) {
                events = FPending;
                FPending = 0;
                return true;
            }
        }
        epoll_event ready[2];
        const int n = ::epoll_wait(FEpoll, ready, 2, timeoutMs);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return false;
        }
        unsigned ev = 0;
        std::lock_guard lock(FMutex);
        if (n == 0) {
            // Time to look at the lines: line errors and breaks show only in counters.
            events = FHungUp ? 0 : FMask & LineErrorEvents();
            return true;
        }
        for (int i = 0; i < n; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == FStatusWake) {
                Drain(FStatusWake);
            } else if (fd == FFd) {
                if (ready[i].events & (EPOLLHUP | EPOLLERR)) {
                    if (!FHungUp) {
                        // The device went away: report it once and stop watching it.
                        FHungUp = true;
                        FLastError = EIO;
                        ev |= FMask & EV_ERR;
                        ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, FFd, nullptr);
                    }
                } else if (ready[i].events & EPOLLIN) {
                    ev |= FMask & EV_RXCHAR;
                    ev |= FMask & LineErrorEvents();
                }
            }
        }
        if (ev) {
            events = ev;
            return true;
        }
    }
}

long TTermiosDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    const ssize_t n = ::read(FFd, buffer, count);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        Fail(errno);
        return -1;
    }
    return n;
}

long TTermiosDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    const ssize_t n = ::write(FFd, buffer, count);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        Fail(errno);
        return -1;
    }
    return n;
}

bool TTermiosDevice::WaitWritable()
{
    pollfd fds[2] = {{FWriterWake, POLLIN, 0}, {FFd, POLLOUT, 0}};
    FWriterWaiting = true;
    for (;;) {
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        FWriterWaiting = false;
        if (r < 0 || fds[0].revents) {
            Drain(FWriterWake);
            return false;
        }
        return true;   // writable, or failed: the next write tells
    }
}

void TTermiosDevice::WaitSent()
{
    // tcdrain returns at once on a pseudo-terminal; on a line held by flow control
    // WakeWriter ends it by discarding the output.
    FDraining = true;
    // A wake made before the wait began (a close just after the writer's last check)
    // is still pending on the eventfd; waiting then could last as long as flow control
    // holds the line, so there is nothing to wait for.
    pollfd pending{FWriterWake, POLLIN, 0};
    if (::poll(&pending, 1, 0) == 0)
        ::tcdrain(FFd);
    FDraining = false;
}

void TTermiosDevice::WakeWriter()
{
    if (FWriterWake < 0)
        return;
    Signal(FWriterWake);
    if (FDraining)
        ::tcflush(FFd, TCOFLUSH);
}
