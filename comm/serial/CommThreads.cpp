#include "comm/serial/CommThreads.h"

#include <algorithm>

TPortThread::TPortThread(TCommPort& port)
    : FPort(port), FDevice(*port.FDevice), FHandOff(port.FHandOff)
{
}

TPortThread::~TPortThread() { Join(); }

void TPortThread::Start()
{
    FThread = std::thread([this] {
        Execute();
        std::lock_guard lock(FHandOff->Mutex);
        FFinished = true;
        FHandOff->Cond.notify_all();
    });
}

void TPortThread::Join()
{
    if (FThread.joinable())
        FThread.join();
}

// ---- status thread -----------------------------------------------------------------------

TStatusThread::TStatusThread(TCommPort& port, TEventStates events) : TPortThread(port)
{
    FDevice.SetEventMask(events & 0x1FF);
    // The modem lines are known before the writer first looks at CTS.
    ReadModemStatus();
    FPort.FEventMask = 0;
}

void TStatusThread::ReadModemStatus()
{
    unsigned status;
    if (!FDevice.GetModemStatus(status))
        return;
    FPort.FCTS = (status & MS_CTS_ON) != 0;
    FPort.FDSR = (status & MS_DSR_ON) != 0;
    FPort.FRing = (status & MS_RING_ON) != 0;
    FPort.FDCD = (status & MS_RLSD_ON) != 0;
}

void TStatusThread::Execute()
{
    while (!Terminated()) {
        unsigned events = 0;
        if (!FDevice.WaitEvent(events) || Terminated())
            continue;
        if (events == 0)
            continue;   // the mask was changed: nothing happened on the line
        FPort.FEventMask = events;
        if (events & EV_ERR)
            FPort.FLineError = FDevice.LastError();
        if (events & (EV_CTS | EV_DSR | EV_RLSD | EV_ERR | EV_RING)) {
            unsigned status;
            if (FDevice.GetModemStatus(status)) {
                ReadModemStatus();
                if (FPort.FControl == ccHard && FPort.FCTS && FPort.RingUsed(FPort.FOutRing, FPort.FOutLock) > 0)
                    FPort.FWriteEvent.Set();
            }
        }
        if (events & EV_RXCHAR)
            FPort.FReadRequestEvent.Set();
        FPort.FStatusEvent.Set();
    }
}

// ---- reader ------------------------------------------------------------------------------

void TReadThread::Execute()
{
    TCommPort::TRing& ring = FPort.FInRing;
    while (!Terminated()) {
        FPort.FReadRequestEvent.Wait();
        while (!Terminated()) {
            bool got = false;
            {
                std::lock_guard io(FPort.FReadIoLock);
                const long waiting = FDevice.BytesWaiting();
                std::uint32_t readPos, used;
                {
                    std::lock_guard lock(FPort.FInLock);
                    readPos = ring.ReadPos;
                    used = ring.Used;
                }
                // The free space starts after the data; read its contiguous part.
                const std::uint32_t start = (readPos + used) % ring.Size;
                const std::uint32_t room = std::min(ring.Size - used, ring.Size - start);
                const long n = std::min<long>(waiting, room);
                if (n <= 0)
                    break;   // nothing waiting, a failure, or the ring is full
                const long count = FDevice.Read(ring.Buffer.data() + start, static_cast<std::size_t>(n));
                if (count < 0)
                    break;   // the data waits for the next wake-up
                if (count > 0) {
                    std::lock_guard lock(FPort.FInLock);
                    ring.Used += static_cast<std::uint32_t>(count);
                    got = true;
                }
            }
            if (got)
                FPort.FDataEvent.Set();
        }
    }
}

// ---- writer ------------------------------------------------------------------------------

void TWriteThread::Execute()
{
    TCommPort::TRing& ring = FPort.FOutRing;
    while (!Terminated()) {
        FPort.FWriteEvent.Wait();
        if (Terminated())
            break;
        {
            std::lock_guard lock(FPort.FOutLock);
            if (ring.Used == 0) {
                FPort.FWriteEvent.Reset();
                continue;
            }
        }
        if (FPort.FControl == ccHard && !FPort.FCTS) {
            // The status thread sets the event again when CTS comes back with data waiting.
            FPort.FWriteEvent.Reset();
            if (!FPort.FCTS)
                continue;
        }
        bool sent = false;
        bool failed = false;
        while (!Terminated()) {
            long written;
            {
                std::lock_guard io(FPort.FWriteIoLock);
                std::uint32_t readPos, used;
                {
                    std::lock_guard lock(FPort.FOutLock);
                    readPos = ring.ReadPos;
                    used = ring.Used;
                }
                if (used == 0)
                    break;
                const std::uint32_t run = std::min(used, ring.Size - readPos);
                written = FDevice.Write(ring.Buffer.data() + readPos, run);
                if (written > 0) {
                    std::lock_guard lock(FPort.FOutLock);
                    ring.Used -= static_cast<std::uint32_t>(written);
                    ring.ReadPos = (ring.ReadPos + static_cast<std::uint32_t>(written)) % ring.Size;
                    sent = true;
                }
            }
            if (written < 0) {
                // The device refuses (gone, or failing): keep the data and wait for the
                // next PutBlock instead of retrying at once.
                std::lock_guard lock(FPort.FOutLock);
                FPort.FWriteEvent.Reset();
                failed = true;
                break;
            }
            if (written == 0)
                FDevice.WaitWritable();
        }
        if (sent && !failed && !Terminated() && FPort.RingUsed(ring, FPort.FOutLock) == 0) {
            FDevice.WaitSent();
            FDevice.PostEvent(EV_TXEMPTY);
        }
    }
}

// ---- hand-off threads ----------------------------------------------------------------------

void TReadEventThread::Execute()
{
    while (!Terminated()) {
        FPort.FDataEvent.Wait();
        if (Terminated())
            break;
        FHandOff->HandOver(FPort.FLoop, FHandOff, TCommPort::THandOff::Data);
    }
}

void TStatusEventThread::Execute()
{
    while (!Terminated()) {
        FPort.FStatusEvent.Wait();
        if (Terminated())
            break;
        FHandOff->HandOver(FPort.FLoop, FHandOff, TCommPort::THandOff::Status);
    }
}
