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
        FFinished = true;
        FHandOff->Progress.Bump();
    });
}

void TPortThread::Join()
{
    if (FThread.joinable())
        FThread.join();
}

// ---- status thread -----------------------------------------------------------------------

namespace {

constexpr unsigned ModemEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;

} // namespace

TStatusThread::TStatusThread(TCommPort& port, TEventStates events) : TPortThread(port), FMask(events & 0x1FF)
{
    FDevice.SetEventMask(FMask);
    // The modem lines are known before the writer first looks at CTS.
    ReadModemStatus();
    FPort.FEventMask = 0;
}

bool TStatusThread::ReadModemStatus()
{
    unsigned status;
    if (!FDevice.GetModemStatus(status))
        return false;
    FLines = status;
    FPort.FCTS = (status & MS_CTS_ON) != 0;
    FPort.FDSR = (status & MS_DSR_ON) != 0;
    FPort.FRing = (status & MS_RING_ON) != 0;
    FPort.FDCD = (status & MS_RLSD_ON) != 0;
    return true;
}

unsigned TStatusThread::PolledLineEvents()
{
    unsigned status;
    if (!FDevice.GetModemStatus(status))
        return 0;
    const unsigned changed = status ^ FLines;
    unsigned events = 0;
    if (changed & MS_CTS_ON) events |= EV_CTS;
    if (changed & MS_DSR_ON) events |= EV_DSR;
    if (changed & MS_RLSD_ON) events |= EV_RLSD;
    if (changed & MS_RING_ON) events |= EV_RING;
    return events & FMask;
}

void TStatusThread::Execute()
{
    // A device that has modem lines is read at a short interval while waiting: Linux
    // reports line changes only to a blocking wait of its own, which could not be
    // ended without a signal. A pseudo-terminal has none: the wait has no limit.
    unsigned lines;
    const bool watchLines = (FMask & ModemEvents) != 0 && FDevice.GetModemStatus(lines);
    const int waitLimit = watchLines ? ModemPollMs : -1;
    while (!Terminated()) {
        unsigned events = 0;
        if (!FDevice.WaitEvent(events, waitLimit) || Terminated())
            continue;
        if (watchLines)
            events |= PolledLineEvents();
        if (events == 0)
            continue;   // the mask was changed, or the time to read the lines came
        if (events & EV_ERR)
            FPort.FLineError = FDevice.LastError();
        if ((events & (ModemEvents | EV_ERR)) && ReadModemStatus()) {
            if (FPort.FControl == ccHard && FPort.FCTS && FPort.RingUsed(FPort.FOutRing, FPort.FOutLock) > 0)
                FPort.FWriteEvent.Set();
        }
        if (events & EV_RXCHAR)
            FPort.FReadRequestEvent.Set();
        // The GUI thread is woken only for an event that somebody handles.
        if (events & FPort.FHandledEvents) {
            FPort.FEventMask = events;
            FPort.FStatusEvent.Set();
        }
    }
}

// ---- reader ------------------------------------------------------------------------------

void TReadThread::Execute()
{
    TCommPort::TRing& ring = FPort.FInRing;
    while (!Terminated()) {
        FPort.FReadRequestEvent.Wait();
        while (!Terminated()) {
            long count;
            std::uint32_t room;
            {
                std::lock_guard io(FPort.FReadIoLock);
                std::uint32_t readPos, used;
                {
                    std::lock_guard lock(FPort.FInLock);
                    readPos = ring.ReadPos;
                    used = ring.Used;
                }
                // The free space starts after the data; read into its contiguous part.
                // The read never blocks: it takes what the driver holds, up to the room.
                const std::uint32_t start = (readPos + used) % ring.Size;
                room = std::min(ring.Size - used, ring.Size - start);
                if (room == 0)
                    break;   // the ring is full: GetBlock wakes the reader when it makes room
                count = FDevice.Read(ring.Buffer.data() + start, room);
                if (count > 0) {
                    std::lock_guard lock(FPort.FInLock);
                    ring.Used += static_cast<std::uint32_t>(count);
                }
            }
            if (count <= 0)
                break;   // nothing there, or a failure: the data waits for the next wake-up
            FPort.FDataEvent.Set();
            // Less than the room: the driver is empty (a later arrival wakes the reader
            // again). Exactly the room: the rest may continue at the start of the ring.
            if (static_cast<std::uint32_t>(count) < room)
                break;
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
        // The transmitter-empty event is worth waiting for the line only when somebody
        // handles it (a direction line to switch); otherwise nobody would see it.
        if (sent && !failed && !Terminated() && (FPort.FOpenMask & EV_TXEMPTY) &&
            (FPort.FHandledEvents & EV_TXEMPTY) && FPort.RingUsed(ring, FPort.FOutLock) == 0) {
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
