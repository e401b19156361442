#pragma once
// A serial device without hardware, for tests: the test plays the far end and the
// line itself through a shared TFakeSerialLine (bytes arriving, modem lines,
// line errors, breaks, a driver that takes no more output, a device that goes away).

#include "comm/serial/SerialDevice.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct TFakeSerialLine {
    // Test side.
    void Arrive(const std::vector<std::uint8_t>& bytes);
    void SetModem(unsigned msBits);               // MS_* bits; raises the events of the lines that changed
    void RaiseEvents(unsigned evBits, int error); // EV_ERR, EV_BREAK, EV_RING ... with the error code to report
    void HangUp();
    void SetTxCapacity(std::size_t bytes);        // how much output the driver takes
    std::vector<std::uint8_t> Written();
    // Waits (real time) until at least n bytes were written in all.
    bool WaitWritten(std::size_t n, std::chrono::milliseconds limit);
    std::size_t Waiting();                        // bytes held in the driver's input
    // Called on the writer thread (outside the lock) with every run of bytes the
    // driver took: a test's far end can answer at once.
    std::function<void(const std::vector<std::uint8_t>&)> OnWritten;

    std::mutex Mutex;
    std::condition_variable Cond;
    // Set by the test before the port opens.
    bool FailOpen = false;
    // Like a termios device: line changes raise no event (the port has to read them).
    bool SilentModemLines = false;
    // Like a pseudo-terminal: no modem lines at all.
    bool NoModemLines = false;
    std::uint32_t RefusedBaud = 0;                // a rate the driver refuses
    // Seen by the test.
    std::string Path;
    bool IsOpen = false;
    int Opens = 0;
    bool Dtr = false, Rts = false, Break = false;
    TDeviceControlBlock State;
    int WriteCalls = 0;
    int WaitEventCalls = 0;
    int WaitSentCalls = 0;
    int InputPurges = 0, OutputPurges = 0;
    // Device state.
    std::deque<std::uint8_t> Rx;
    std::vector<std::uint8_t> Tx;
    std::size_t TxCapacity = SIZE_MAX;
    std::size_t TxTaken = 0;
    unsigned Modem = 0;
    bool HungUp = false;
    int Error = 0;
    unsigned Mask = 0;
    unsigned Pending = 0;
    bool MaskChanged = false;
    bool WriterWake = false;
};

class TFakeSerialDevice : public TSerialDevice {
public:
    explicit TFakeSerialDevice(std::shared_ptr<TFakeSerialLine> line) : FLine(std::move(line)) {}
    ~TFakeSerialDevice() override { Close(); }

    bool Open(const std::string& path) override;
    void Close() override;
    int LastError() const override;
    void ClearError() override;
    bool SetState(const TDeviceControlBlock& dcb) override;
    bool SetDTR(bool on) override;
    bool SetRTS(bool on) override;
    bool SetBreak(bool on) override;
    bool GetModemStatus(unsigned& status) override;
    int OutputQueued() override { return 0; }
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

private:
    std::shared_ptr<TFakeSerialLine> FLine;
    bool FOpen = false;
};
