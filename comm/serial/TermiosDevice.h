#pragma once
// The serial device on a POSIX terminal: a serial line (/dev/ttyS*, /dev/ttyUSB*)
// or a pseudo-terminal, opened non-blocking in raw mode. The status thread waits on
// an edge-triggered epoll set (device arrivals, and an eventfd that other threads write
// to end the wait); the writer polls for room. Modem-line changes raise no event here:
// the status thread reads the lines itself while it waits (no helper thread, no signal).

#include "comm/serial/SerialDevice.h"

#include <atomic>
#include <mutex>

class TTermiosDevice : public TSerialDevice {
public:
    TTermiosDevice() = default;
    ~TTermiosDevice() override;
    TTermiosDevice(const TTermiosDevice&) = delete;
    TTermiosDevice& operator=(const TTermiosDevice&) = delete;

    bool Open(const std::string& path) override;
    void Close() override;
    int LastError() const override { return FLastError.load(); }
    void ClearError() override { FLastError = 0; }
    bool SetState(const TDeviceControlBlock& dcb) override;

    bool SetDTR(bool on) override;
    bool SetRTS(bool on) override;
    bool SetBreak(bool on) override;
    bool GetModemStatus(unsigned& status) override;
    int OutputQueued() override;
    void PurgeInput() override;
    void PurgeOutput() override;

    bool SetEventMask(unsigned mask) override;
    bool WaitEvent(unsigned& events, int timeoutMs) override;
    void PostEvent(unsigned events) override;

    long Read(std::uint8_t* buffer, std::size_t count) override;

    long Write(const std::uint8_t* buffer, std::size_t count) override;
    bool WaitWritable() override;
    void WaitSent() override;
    void WakeWriter() override;

    int Fd() const { return FFd; }

private:
    void Fail(int err) { FLastError = err; }
    bool SetModemBit(int bit, bool on);
    static void Signal(int fd);
    static void Drain(int fd);
    unsigned LineErrorEvents();

    int FFd = -1;
    int FStatusWake = -1;   // ends a WaitEvent
    int FWriterWake = -1;   // ends a WaitWritable
    int FEpoll = -1;        // the status thread's wait: device edges and FStatusWake
    std::atomic<int> FLastError{0};

    std::mutex FMutex;      // guards the wait state below
    unsigned FMask = 0;
    unsigned FPending = 0;
    bool FMaskChanged = false;
    bool FHungUp = false;
    bool FHaveICount = false;
    int FErrCount = 0;
    int FBreakCount = 0;

    std::atomic<bool> FDraining{false};
    std::atomic<bool> FWriterWaiting{false};

};
