#pragma once
// The serial device as the port's threads see it: a small interface with a
// termios implementation for real lines and pseudo-terminals, and a fake for
// tests of what a pseudo-terminal cannot show (modem lines, flow control,
// line errors, breaks).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Comm event bits: member i of TEventState stands for bit 1 << i.
enum : unsigned {
    EV_RXCHAR = 0x0001,   // a character was received
    EV_RXFLAG = 0x0002,   // the event character was received
    EV_TXEMPTY = 0x0004,  // the last byte of the output has left
    EV_CTS = 0x0008,
    EV_DSR = 0x0010,
    EV_RLSD = 0x0020,
    EV_BREAK = 0x0040,
    EV_ERR = 0x0080,      // line error: framing, parity, overrun, or the device went away
    EV_RING = 0x0100,
};
// Modem status bits as the driver reports them.
enum : unsigned { MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80 };

// Bits of the flag word of the device control block.
enum : std::uint32_t {
    DCB_BINARY = 0x0001,
    DCB_PARITY_CHECK = 0x0002,
    DCB_OUTX_CTS_FLOW = 0x0004,
    DCB_OUTX_DSR_FLOW = 0x0008,
    DCB_DTR_CONTROL_MASK = 0x0030,   // 0x10 enabled, 0x20 handshake
    DCB_DTR_HANDSHAKE = 0x0020,
    DCB_OUTX = 0x0100,                // XON/XOFF on output
    DCB_INX = 0x0200,                 // XON/XOFF on input
    DCB_RTS_CONTROL_MASK = 0x3000,    // 0x1000 enabled, 0x2000 handshake
    DCB_RTS_HANDSHAKE = 0x2000,
};

// The line settings, applied as one block.
struct TDeviceControlBlock {
    std::uint32_t BaudRate = 19200;
    std::uint32_t Flags = DCB_BINARY;
    std::uint8_t ByteSize = 8;
    std::uint8_t Parity = 2;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t StopBits = 0;   // 0 one, 1 one and a half, 2 two
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 1024;
    char XonChar = 17;
    char XoffChar = 19;
    char EventChar = 0;
    bool operator==(const TDeviceControlBlock&) const = default;
};

class TSerialDevice {
public:
    virtual ~TSerialDevice() = default;

    // GUI thread, while the port opens or closes.
    virtual bool Open(const std::string& path) = 0;
    virtual void Close() = 0;
    // errno of the last failure (0 after ClearError).
    virtual int LastError() const = 0;
    virtual void ClearError() = 0;
    // Applies the whole block. Members the device cannot do are left as they
    // were; returns false when anything was refused.
    virtual bool SetState(const TDeviceControlBlock& dcb) = 0;

    // Output lines, break, modem status (false when the device has no modem lines).
    virtual bool SetDTR(bool on) = 0;
    virtual bool SetRTS(bool on) = 0;
    virtual bool SetBreak(bool on) = 0;
    virtual bool GetModemStatus(unsigned& status) = 0;
    // Bytes still queued in the driver for output (0 if unknown).
    virtual int OutputQueued() = 0;
    // Discard what the driver holds.
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;

    // Status thread. Sets the events waited for; a change completes a pending
    // WaitEvent with no bits (this is how the status thread is stopped).
    virtual bool SetEventMask(unsigned mask) = 0;
    // Blocks until an event of the mask happens, or at most timeoutMs (-1: no limit;
    // events is then 0). EV_RXCHAR is reported per arrival: data that merely stays in
    // the driver raises no further event. A device that went away reports EV_ERR
    // once, then only mask changes end a wait. Returns false if the wait failed.
    // Modem-line changes are reported by a device that can (the status thread also
    // reads the lines itself at an interval, since a termios device cannot).
    virtual bool WaitEvent(unsigned& events, int timeoutMs) = 0;
    // Any thread: adds events for the next WaitEvent (the writer's EV_TXEMPTY).
    virtual void PostEvent(unsigned events) = 0;

    // Reader: a read that never blocks (0 when nothing waits, -1 on failure).
    virtual long Read(std::uint8_t* buffer, std::size_t count) = 0;

    // Writer: a write that never blocks (0 when the driver is full, -1 on failure);
    // a wait until the driver takes data again, ended early by WakeWriter (false);
    // a wait until the output has left the line (ended early by WakeWriter).
    virtual long Write(const std::uint8_t* buffer, std::size_t count) = 0;
    virtual bool WaitWritable() = 0;
    virtual void WaitSent() = 0;
    // Any thread: ends the writer's current or next wait.
    virtual void WakeWriter() = 0;
};
