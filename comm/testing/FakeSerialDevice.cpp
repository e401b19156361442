/*
 * Implements a serial device without hardware, together with the line it shares with the test.
 * TFakeSerialLine's test-side methods inject arriving bytes, modem changes, errors and hang-ups,
 * and TFakeSerialDevice's overrides consume them as a port would. Every method takes the line's
 * one mutex. Each change that a blocked WaitEvent, WaitWritable or WaitWritten may depend on is
 * followed by notify_all on the one condition variable. Event bits collect in Pending and reach
 * the port only through WaitEvent, and only where they meet the Mask set by SetEventMask.
 */
#include "comm/testing/FakeSerialDevice.h"

#include <algorithm>
#include <cerrno>

// Appends to the driver's input. An empty vector adds nothing and raises no EV_RXCHAR, but waiters
// are still woken.
void TFakeSerialLine::Arrive(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(Mutex);
    Rx.insert(Rx.end(), bytes.begin(), bytes.end());
    if (!bytes.empty())
        Pending |= EV_RXCHAR;
    Cond.notify_all();
}

void TFakeSerialLine::SetModem(unsigned msBits)
{
    std::lock_guard lock(Mutex);
    // With SilentModemLines the changed set is zero, so the new levels are stored but no event is
    // raised. Otherwise XOR picks the lines that flipped: Modem CTS|DSR and msBits CTS leaves only
    // DSR changed, which raises EV_DSR.
    const unsigned changed = SilentModemLines ? 0 : Modem ^ msBits;
    Modem = msBits;
    if (changed & MS_CTS_ON) Pending |= EV_CTS;
    if (changed & MS_DSR_ON) Pending |= EV_DSR;
    if (changed & MS_RLSD_ON) Pending |= EV_RLSD;
    if (changed & MS_RING_ON) Pending |= EV_RING;
    Cond.notify_all();
}

void TFakeSerialLine::RaiseEvents(unsigned evBits, int error)
{
    std::lock_guard lock(Mutex);
    Pending |= evBits;
    // Error is overwritten even when evBits is zero, so LastError reports the code from the latest
    // call.
    Error = error;
    Cond.notify_all();
}

// Nothing here clears HungUp. From then on Read and Write return -1, SetDTR/SetRTS/SetBreak and
// GetModemStatus report failure, and WaitWritable stops blocking.
void TFakeSerialLine::HangUp()
{
    std::lock_guard lock(Mutex);
    HungUp = true;
    Error = EIO;
    Pending |= EV_ERR;
    Cond.notify_all();
}

void TFakeSerialLine::SetTxCapacity(std::size_t bytes)
{
    std::lock_guard lock(Mutex);
    TxCapacity = bytes;
    // Wakes a writer blocked in WaitWritable so it re-checks TxTaken against the new capacity.
    Cond.notify_all();
}

std::vector<std::uint8_t> TFakeSerialLine::Written()
{
    std::lock_guard lock(Mutex);
    // Returns a copy taken under the lock, so the test can inspect it while a writer keeps
    // appending.
    return Tx;
}

bool TFakeSerialLine::WaitWritten(std::size_t n, std::chrono::milliseconds limit)
{
    std::unique_lock lock(Mutex);
    // Returns false if the limit passes first. n counts every byte written on this line, not only
    // those since the last call.
    return Cond.wait_for(lock, limit, [&] { return Tx.size() >= n; });
}

std::size_t TFakeSerialLine::Waiting()
{
    std::lock_guard lock(Mutex);
    return Rx.size();
}

bool TFakeSerialDevice::Open(const std::string& path)
{
    std::lock_guard lock(FLine->Mutex);
    // The path is recorded even when the open fails. A line already open fails with EBUSY; a
    // FailOpen line fails with ENOENT.
    FLine->Path = path;
    if (FLine->FailOpen || FLine->IsOpen) {
        FLine->Error = FLine->IsOpen ? EBUSY : ENOENT;
        return false;
    }
    FLine->IsOpen = true;
    FLine->Opens++;
    // Clearing the mask, the pending bits and both wake flags means nothing raised before this
    // open is reported to the new port.
    FLine->Mask = 0;
    FLine->Pending = 0;
    FLine->MaskChanged = false;
    FLine->WriterWake = false;
    FOpen = true;
    return true;
}

void TFakeSerialDevice::Close()
{
    // Only the device that opened the line closes it, so destroying a device that never opened
    // leaves another device's open line alone.
    if (!FOpen)
        return;
    std::lock_guard lock(FLine->Mutex);
    FLine->IsOpen = false;
    FOpen = false;
    FLine->Cond.notify_all();
}

int TFakeSerialDevice::LastError() const
{
    std::lock_guard lock(FLine->Mutex);
    return FLine->Error;
}

void TFakeSerialDevice::ClearError()
{
    std::lock_guard lock(FLine->Mutex);
    FLine->Error = 0;
}

bool TFakeSerialDevice::SetState(const TDeviceControlBlock& dcb)
{
    std::lock_guard lock(FLine->Mutex);
    TDeviceControlBlock next = dcb;
    bool ok = true;
    // A refused rate keeps the previous BaudRate but still stores every other field of dcb, and
    // EINVAL becomes visible through LastError.
    if (FLine->RefusedBaud != 0 && dcb.BaudRate == FLine->RefusedBaud) {
        next.BaudRate = FLine->State.BaudRate;
        FLine->Error = EINVAL;
        ok = false;
    }
    FLine->State = next;
    return ok;
}

bool TFakeSerialDevice::SetDTR(bool on)
{
    std::lock_guard lock(FLine->Mutex);
    // The level is stored even on a hung-up line; only the return value reflects the hang-up.
    FLine->Dtr = on;
    return !FLine->HungUp;
}

bool TFakeSerialDevice::SetRTS(bool on)
{
    std::lock_guard lock(FLine->Mutex);
    FLine->Rts = on;
    return !FLine->HungUp;
}

bool TFakeSerialDevice::SetBreak(bool on)
{
    std::lock_guard lock(FLine->Mutex);
    FLine->Break = on;
    return !FLine->HungUp;
}

bool TFakeSerialDevice::GetModemStatus(unsigned& status)
{
    std::lock_guard lock(FLine->Mutex);
    // Leaves status untouched when it fails.
    if (FLine->HungUp || FLine->NoModemLines)
        return false;
    status = FLine->Modem;
    return true;
}

void TFakeSerialDevice::PurgeInput()
{
    std::lock_guard lock(FLine->Mutex);
    FLine->Rx.clear();
    FLine->InputPurges++;
}

void TFakeSerialDevice::PurgeOutput()
{
    std::lock_guard lock(FLine->Mutex);
    FLine->OutputPurges++;
    // Sets WriterWake, so a writer blocked in WaitWritable returns false. Tx and TxTaken stay as
    // they are.
    FLine->WriterWake = true;
    FLine->Cond.notify_all();
}

bool TFakeSerialDevice::SetEventMask(unsigned mask)
{
    std::lock_guard lock(FLine->Mutex);
    FLine->Mask = mask;
    // MaskChanged makes a waiting WaitEvent return at once with no events, so the waiter can loop
    // back with the new mask.
    FLine->MaskChanged = true;
    FLine->Cond.notify_all();
    return true;
}

// A negative timeout waits without limit. Every path returns true; a timeout or a mask change
// yields events 0. For example, Pending EV_RXCHAR|EV_CTS with Mask EV_RXCHAR returns EV_RXCHAR.
bool TFakeSerialDevice::WaitEvent(unsigned& events, int timeoutMs)
{
    std::unique_lock lock(FLine->Mutex);
    auto ready = [&] { return FLine->MaskChanged || (FLine->Pending & FLine->Mask) != 0; };
    FLine->WaitEventCalls++;
    if (timeoutMs < 0) {
        FLine->Cond.wait(lock, ready);
    } else if (!FLine->Cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        events = 0;
        return true;
    }
    if (FLine->MaskChanged) {
        FLine->MaskChanged = false;
        events = 0;
        return true;
    }
    events = FLine->Pending & FLine->Mask;
    // All pending bits are cleared, including those outside the mask, so unmasked events are
    // dropped rather than kept.
    FLine->Pending = 0;
    return true;
}

void TFakeSerialDevice::PostEvent(unsigned events)
{
    std::lock_guard lock(FLine->Mutex);
    FLine->Pending |= events;
    FLine->Cond.notify_all();
}

long TFakeSerialDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(FLine->Mutex);
    if (FLine->HungUp)
        return -1;
    // Never blocks: it returns up to count bytes, or 0 when no input waits.
    const std::size_t n = std::min(count, FLine->Rx.size());
    std::copy_n(FLine->Rx.begin(), n, buffer);
    FLine->Rx.erase(FLine->Rx.begin(), FLine->Rx.begin() + static_cast<long>(n));
    return static_cast<long>(n);
}

long TFakeSerialDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    std::function<void(const std::vector<std::uint8_t>&)> hook;
    std::size_t n;
    {
        std::lock_guard lock(FLine->Mutex);
        FLine->WriteCalls++;
        if (FLine->HungUp)
            return -1;
        // Nothing here lowers TxTaken, so the capacity bounds all output over the line's life.
        // Capacity 10 with 8 already taken lets a 5-byte write take 2.
        const std::size_t room = FLine->TxCapacity > FLine->TxTaken ? FLine->TxCapacity - FLine->TxTaken : 0;
        n = std::min(count, room);
        FLine->Tx.insert(FLine->Tx.end(), buffer, buffer + n);
        FLine->TxTaken += n;
        FLine->Cond.notify_all();
        // The hook is copied under the lock and called after the lock is released, so a test's far
        // end may call Arrive or other locking methods from it without deadlock.
        hook = FLine->OnWritten;
    }
    if (hook && n > 0)
        hook(std::vector<std::uint8_t>(buffer, buffer + n));
    return static_cast<long>(n);
}

// Returns true once there is room or the line hung up. It returns false once per WakeWriter or
// PurgeOutput, consuming the flag.
bool TFakeSerialDevice::WaitWritable()
{
    std::unique_lock lock(FLine->Mutex);
    FLine->Cond.wait(lock, [&] {
        return FLine->WriterWake || FLine->HungUp || FLine->TxTaken < FLine->TxCapacity;
    });
    if (FLine->WriterWake) {
        FLine->WriterWake = false;
        return false;
    }
    return true;
}

void TFakeSerialDevice::WakeWriter()
{
    std::lock_guard lock(FLine->Mutex);
    FLine->WriterWake = true;
    FLine->Cond.notify_all();
}

void TFakeSerialDevice::WaitSent()
{
    std::lock_guard lock(FLine->Mutex);
    // Only counts the call; there is no queued output to wait for.
    FLine->WaitSentCalls++;
}
