/*
 * Drives a serial device through a device object made by a factory, with five worker threads
 * started by OpenPort and stopped by ClosePort. Application data passes through two rings, an
 * output ring filled by PutBlock and an input ring drained by GetBlock, each guarded by its own
 * mutex. Worker threads never call handlers themselves: THandOff posts each data or status notice
 * to the event loop and blocks the worker until Dispatch has run there. Settings are kept in
 * fields and in FPortDCB, applied at once while open and rebuilt from the fields by the next
 * OpenPort.
 */
#include "comm/serial/CommPort.h"

#include "comm/serial/CommThreads.h"
#include "comm/serial/TermiosDevice.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

// Indexed by TBaudRate. GetBaud maps an index to its rate and SetBaud searches for a rate; for
// example SetBaud(9600) finds index 6, while SetBaud(9601) matches nothing and changes nothing.
const std::uint32_t BaudTable[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                                   38400, 56000, 57600, 115200, 128000, 256000};
// The flag word of each TComControl.
const std::uint32_t ControlFlags[] = {0x0001, 0x1311, 0x202D};

// Between 1 byte and MaxRingSize (compared by value: the constant needs no storage).
std::uint32_t RingSizeFor(std::uint32_t value)
{
    // For example 0 becomes 1, and any value above MaxRingSize becomes MaxRingSize.
    if (value < 1)
        return 1;
    return value > TCommPort::MaxRingSize ? std::uint32_t{TCommPort::MaxRingSize} : value;
}

// A function-local static, built on first use. While it is empty, BitsWarning writes to std::cerr
// instead.
TCommMessageBox& MessageBoxHook()
{
    static TCommMessageBox box;
    return box;
}

} // namespace

// Passing an empty function sends warnings back to std::cerr.
void SetCommPortMessageBox(TCommMessageBox box) { MessageBoxHook() = std::move(box); }

// ---- hand-off ----------------------------------------------------------------------------

void TCommPort::THandOff::Serve(Kind what)
{
    // Runs on the loop thread when HandOver's posted call arrives, or directly from StopThread
    // while the port is closing.
    commsync::TWaitWord& slot = Slots[what];
    // Only a Waiting slot is served, so the second of the two possible callers for one hand-off
    // does nothing.
    if (slot.Load() != Waiting)
        return;   // served already while the port was closing, or abandoned
    // Not a wake-up: the worker keeps sleeping until the handler is done (waking it here
    // would only put it to sleep again, at the cost of a system call and a context switch
    // on the way to the handler).
    slot.StoreQuietly(Serving);
    // Port is cleared by ClosePort before it drops the hand-off; the slot is still marked Served
    // so the worker is released.
    if (Port)
        Port->Dispatch(what);
    // The port may be gone now; this object is kept alive by whoever called.
    slot.Exchange(Served);
}

// Used when the port closes from inside its own handler, where the loop thread cannot run any
// posted Serve before ClosePort returns.
void TCommPort::THandOff::Abandon()
{
    // Makes any later HandOver return at once, and the waiting loop in HandOver stop at its next
    // check.
    Abandoned = true;
    for (commsync::TWaitWord& slot : Slots)
        slot.Exchange(Served);
}

// Called on a worker thread, it blocks that worker until the handler has run on the loop thread or
// the hand-off is abandoned. The posted call holds self, so this object outlives a port destroyed
// in the meantime.
void TCommPort::THandOff::HandOver(platform::EventLoop& loop, const std::shared_ptr<THandOff>& self, Kind what)
{
    commsync::TWaitWord& slot = Slots[what];
    if (Abandoned)
        return;
    // Waiting is what both Serve and StopThread look for.
    slot.Exchange(Waiting);
    Progress.Bump();   // a closing port serves it directly
    loop.post([self, what] { self->Serve(what); });
    // WaitWhile sleeps only while the slot still holds the value just read, so a change made
    // between the load and the wait is not missed; Serving keeps the worker asleep until Served.
    for (;;) {
        const std::uint32_t state = slot.Load();
        if (state == Served || Abandoned)
            break;
        slot.WaitWhile(state);
    }
    // Back to Idle, so a posted Serve that arrives late finds no Waiting slot and returns.
    slot.Exchange(Idle);
}

// ---- construction ------------------------------------------------------------------------

TCommPort::TCommPort(platform::EventLoop& loop)
    : FLoop(loop), FDeviceFactory([] { return std::make_unique<TTermiosDevice>(); })
{
}

// The handlers are cleared before ClosePort, so neither OnClose nor anything dispatched while the
// threads stop reaches the owner.
TCommPort::~TCommPort()
{
    // No event reaches an owner that is being destroyed.
    OnClose = nullptr;
    OnDataReceived = nullptr;
    for (TLineEvent* event : {&OnCTSSignal, &OnDCDSignal, &OnDSRSignal, &OnRxDSignal, &OnTxDSignal, &OnRingSignal,
                              &OnBreakSignal, &OnRxEventSignal})
        *event = nullptr;
    OnErrorSignal = nullptr;
    ClosePort();
}

// An environment variable COMn overrides the path. Without it, COM1 maps to /dev/ttyS0; numbers
// below 1 give an empty name, which OpenPort reports as ENODEV.
std::string TCommPort::DeviceName(int comNumber)
{
    if (comNumber < 1)
        return {};
    const std::string var = "COM" + std::to_string(comNumber);
    if (const char* path = std::getenv(var.c_str()); path && *path)
        return path;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

int TCommPort::ThreadCount() const
{
    // Five while open, zero after ClosePort, because StopThread resets each thread object.
    return (FStatusThread ? 1 : 0) + (FReadThread ? 1 : 0) + (FWriteThread ? 1 : 0) + (FReadEventThread ? 1 : 0) +
           (FStatusEventThread ? 1 : 0);
}

// ---- open and close ----------------------------------------------------------------------

void TCommPort::OpenPort()
{
    // FClosing also ignores an Open asked for by a handler that runs while ClosePort stops the
    // threads.
    if (FDevice || FClosing)
        return;
    FOutRing = TRing{std::vector<std::uint8_t>(FOutSize), FOutSize, 0, 0};
    FInRing = TRing{std::vector<std::uint8_t>(FInSize), FInSize, 0, 0};

    auto device = FDeviceFactory();
    const std::string name = DeviceName(FComNumber);
    FLastOpenDevice = name;
    FLastOpenError = 0;
    // On failure FDevice stays null, the rings are emptied again, no thread starts and OnOpen is
    // not raised; only FLastOpenError and FLastOpenDevice tell the caller why.
    if (!device || name.empty() || !device->Open(name)) {
        FLastOpenError = device && !name.empty() ? device->LastError() : ENODEV;
        if (FLastOpenError == 0)
            FLastOpenError = EIO;   // failed without saying why
        FOutRing = TRing{};
        FInRing = TRing{};
        return;
    }
    device->ClearError();
    FDevice = std::move(device);

    // Rebuilt from the stored fields, so settings changed while the port was closed take effect
    // here.
    FPortDCB = TDeviceControlBlock{};
    FPortDCB.Flags = ControlFlags[FControl.load()];
    FPortDCB.BaudRate = BaudTable[FBaudRate];
    FPortDCB.Parity = static_cast<std::uint8_t>(FParity);
    FPortDCB.StopBits = static_cast<std::uint8_t>(FStopBits);
    FPortDCB.ByteSize = static_cast<std::uint8_t>(FDataBits);
    FPortDCB.XonLim = FXonLim;
    FPortDCB.XoffLim = FXoffLim;
    FPortDCB.XonChar = FXonChar;
    FPortDCB.XoffChar = FXoffChar;
    FPortDCB.EventChar = FEventChar;
    FDevice->SetState(FPortDCB);   // what the device refuses is left as it was

    // A new hand-off for each opening; a call still posted for the previous one keeps that one
    // alive on its own.
    FHandOff = std::make_shared<THandOff>();
    FHandOff->Port = this;
    FEventMask = 0;
    // Only the low nine bits of FMonitorEvents are passed on to the status thread.
    FOpenMask = FMonitorEvents & 0x1FF;
    FStatusThread = std::make_unique<TStatusThread>(*this, FOpenMask);
    FStatusThread->Start();
    // Each wait object is reset before its thread starts, because ClosePort leaves them set to
    // wake the old threads.
    FReadRequestEvent.Reset();
    FReadThread = std::make_unique<TReadThread>(*this);
    FReadThread->Start();
    FWriteEvent.Reset();
    FWriteThread = std::make_unique<TWriteThread>(*this);
    FWriteThread->Start();
    FDataEvent.Reset();
    FReadEventThread = std::make_unique<TReadEventThread>(*this);
    FReadEventThread->Start();
    FStatusEvent.Reset();
    FStatusEventThread = std::make_unique<TStatusEventThread>(*this);
    FStatusEventThread->Start();

    // FOpen is set before OnOpen, so the handler sees the port as open; OnOpen receives the
    // device's error after DTR and RTS were applied.
    FOpen = true;
    FDevice->SetDTR(FDTR);
    FDevice->SetRTS(FRTS);
    if (OnOpen)
        OnOpen(this, FDevice->LastError());
}

// Loops until the thread reports Finished. Progress is read before that check, so a HandOver that
// bumps it afterwards ends the wait instead of being missed.
template <class T> void TCommPort::StopThread(std::unique_ptr<T>& thread)
{
    if (!thread)
        return;
    THandOff& handOff = *FHandOff;
    for (;;) {
        const std::uint32_t progress = handOff.Progress.Load();
        if (thread->Finished())
            break;
        // A hand-off thread may be waiting for the GUI thread right now.
        bool served = false;
        // Serving here matters when ClosePort runs on the loop thread: a worker blocked in
        // HandOver would otherwise wait forever for a Serve the blocked loop cannot run.
        for (THandOff::Kind kind : {THandOff::Data, THandOff::Status}) {
            if (handOff.Slots[kind].Load() == THandOff::Waiting) {
                handOff.Serve(kind);
                served = true;
            }
        }
        if (!served)
            handOff.Progress.WaitWhile(progress);
    }
    // Joined only after Finished, so the join does not block on a worker waiting for the loop.
    thread->Join();
    thread.reset();
}

void TCommPort::ClosePort()
{
    if (!FDevice || FClosing)
        return;
    // Set before any thread stops, so a nested Close or Open from a handler served below returns
    // at once.
    FClosing = true;
    FCTS = false;
    FDSR = false;
    FDCD = false;
    FRing = false;
    if (FHandlerDepth > 0) {
        // Closed from inside one of the port's own events: the hand-off thread running
        // it cannot end before it returns, so the workers stop waiting for the GUI
        // thread, and what is still waiting for it is dropped.
        FHandOff->Abandon();
    }

    // Each thread is told to terminate and then woken through whatever it waits on: the device
    // event mask for the status thread, its wait object for the others, and WakeWriter for a
    // device write in progress.
    FStatusThread->Terminate();
    FDevice->SetEventMask(0);
    StopThread(FStatusThread);

    FReadThread->Terminate();
    FReadRequestEvent.Set();
    StopThread(FReadThread);

    FWriteThread->Terminate();
    FWriteEvent.Set();
    FDevice->WakeWriter();
    StopThread(FWriteThread);

    FReadEventThread->Terminate();
    FDataEvent.Set();
    StopThread(FReadEventThread);

    FStatusEventThread->Terminate();
    FStatusEvent.Set();
    StopThread(FStatusEventThread);

    // Detached before release, so a Serve still posted to the loop cannot reach this port.
    FHandOff->Port = nullptr;
    FHandOff.reset();

    // The device is closed only after every thread has been joined, since the threads use it.
    FDevice->Close();
    FDevice.reset();
    FOutRing = TRing{};
    FInRing = TRing{};
    // Both flags are cleared before OnClose, so the handler may reopen the port.
    FOpen = false;
    FClosing = false;
    if (OnClose)
        OnClose(this);
}

// ---- dispatch on the GUI thread ------------------------------------------------------------

void TCommPort::Dispatch(THandOff::Kind what)
{
    // Also served while ClosePort waits for the hand-off threads.
    if (!FDevice)
        return;
    // A handler may close the port, and may even destroy it (with its owner).
    const std::weak_ptr<bool> alive = FAlive;
    // ClosePort reads this depth to learn that it was called from inside one of the port's
    // handlers.
    ++FHandlerDepth;
    if (what == THandOff::Data) {
        // Several arrivals before the hand-off come as one call with their sum; a
        // wake-up whose data was already taken raises nothing.
        const std::uint32_t count = GetInBuffUsed();
        // Nothing is raised when the input ring is empty; several arrivals before the hand-off
        // give one call whose count is their sum.
        if (OnDataReceived && count > 0) {
            TCommDataEvent handler = OnDataReceived;   // the handler may replace itself
            handler(this, count);
        }
    } else if (!DispatchStatus(FEventMask)) {
        // The port was destroyed by a handler, so none of its members may be touched.
        return;
    }
    if (!alive.expired())
        --FHandlerDepth;
}

// Raises the line events in a fixed order through member pointers, then the error event with
// FLineError. It returns false only when a handler destroyed the port; Dispatch then skips the
// depth decrement.
bool TCommPort::DispatchStatus(unsigned mask)
{
    // A handler may close the port: each event is raised only while it is open.
    struct Entry {
        unsigned Bit;
        TLineEvent TCommPort::*Event;
    };
    static const Entry order[] = {
        {EV_CTS, &TCommPort::OnCTSSignal},   {EV_RLSD, &TCommPort::OnDCDSignal},
        {EV_DSR, &TCommPort::OnDSRSignal},   {EV_RING, &TCommPort::OnRingSignal},
        {EV_RXCHAR, &TCommPort::OnRxDSignal}, {EV_RXFLAG, &TCommPort::OnRxEventSignal},
        {EV_TXEMPTY, &TCommPort::OnTxDSignal}, {EV_BREAK, &TCommPort::OnBreakSignal},
    };
    const std::weak_ptr<bool> alive = FAlive;
    for (const Entry& e : order) {
        // FDevice is checked for each event, so once a handler closes the port, the later events
        // are not raised.
        if ((mask & e.Bit) && (this->*e.Event) && FDevice) {
            TCommNotifyEvent handler = (this->*e.Event).Handler();   // the handler may replace itself
            handler(this);
            if (alive.expired())
                return false;
        }
    }
    if ((mask & EV_ERR) && OnErrorSignal && FDevice) {
        TCommErrorEvent handler = OnErrorSignal.Handler();
        handler(this, FLineError);
        if (alive.expired())
            return false;
    }
    return true;
}

// ---- rings -------------------------------------------------------------------------------

std::uint32_t TCommPort::RingUsed(TRing& ring, std::mutex& lock)
{
    std::lock_guard guard(lock);
    return ring.Used;
}

// Only the snapshot and the commit hold the lock; the copy in between runs without it. Example:
// size 8, ReadPos 6, Used 1, count 5 gives start 7 and total 5, so 1 byte goes at index 7 and 4 at
// index 0.
std::uint32_t TCommPort::PutBlock(const void* buffer, std::uint32_t count)
{
    if (!FDevice || count == 0)
        return 0;
    std::uint32_t readPos, used;
    {
        std::lock_guard lock(FOutLock);
        readPos = FOutRing.ReadPos;
        used = FOutRing.Used;
    }
    const std::uint32_t size = FOutRing.Size;
    const std::uint32_t start = (readPos + used) % size;
    const std::uint32_t total = std::min(count, size - used);
    // First up to the end of the buffer (or up to the data), then from its start.
    const std::uint32_t first = std::min(total, size - start);
    const auto* src = static_cast<const std::uint8_t*>(buffer);
    std::memcpy(FOutRing.Buffer.data() + start, src, first);
    if (total > first)
        std::memcpy(FOutRing.Buffer.data(), src + first, total - first);
    // A full ring writes nothing; otherwise a count above the free space is cut to it, and the
    // return value says how much was taken.
    if (total == 0)
        return 0;
    {
        std::lock_guard lock(FOutLock);
        FOutRing.Used += total;
    }
    // Wakes the write thread for the newly committed bytes.
    FWriteEvent.Set();
    return total;
}

// Example: size 8, ReadPos 6, Used 4, count 10 gives total 4, with 2 bytes from indexes 6 and 7
// and 2 from 0, after which ReadPos is 2 and Used 0.
std::uint32_t TCommPort::GetBlock(void* buffer, std::uint32_t count)
{
    if (!FDevice || count == 0)
        return 0;
    std::uint32_t readPos, used;
    {
        std::lock_guard lock(FInLock);
        readPos = FInRing.ReadPos;
        used = FInRing.Used;
    }
    if (used == 0)
        return 0;
    const std::uint32_t size = FInRing.Size;
    const std::uint32_t total = std::min(count, used);
    const std::uint32_t first = std::min(total, size - readPos);
    auto* dst = static_cast<std::uint8_t*>(buffer);
    std::memcpy(dst, FInRing.Buffer.data() + readPos, first);
    if (total > first)
        std::memcpy(dst + first, FInRing.Buffer.data(), total - first);
    bool wasFull;
    {
        std::lock_guard lock(FInLock);
        // Judged at the commit, not from the snapshot: the reader may have filled the
        // ring in between and gone to sleep on it.
        wasFull = FInRing.Used == size;
        FInRing.Used -= total;
        FInRing.ReadPos = (FInRing.ReadPos + total) % size;
    }
    // Room was made. The reader stops short only at a full ring, so only then can
    // the driver hold data that waits for this room.
    if (wasFull)
        FReadRequestEvent.Set();
    return total;
}

void TCommPort::PutString(const std::string& text)
{
    if (!text.empty())
        PutBlock(text.data(), static_cast<std::uint32_t>(text.size()));
}

// Returns 0 both for an empty ring and for a received zero byte; CharReady tells them apart.
char TCommPort::GetChar()
{
    char c = 0;
    GetBlock(&c, 1);
    return c;
}

bool TCommPort::CharReady() { return GetInBuffUsed() > 0; }

void TCommPort::FlushInBuffer()
{
    if (!FDevice)
        return;
    // The I/O lock comes before the ring lock here and in FlushOutBuffer.
    std::lock_guard io(FReadIoLock);
    FDevice->PurgeInput();
    std::lock_guard lock(FInLock);
    FInRing.Used = 0;
    FInRing.ReadPos = 0;
}

void TCommPort::FlushOutBuffer()
{
    if (!FDevice)
        return;
    std::lock_guard io(FWriteIoLock);
    FDevice->PurgeOutput();
    std::lock_guard lock(FOutLock);
    // Reset, so the write thread is not woken for bytes just discarded.
    FWriteEvent.Reset();
    FOutRing.Used = 0;
    FOutRing.ReadPos = 0;
}

std::uint32_t TCommPort::GetInBuffUsed() { return FDevice ? RingUsed(FInRing, FInLock) : 0; }
std::uint32_t TCommPort::GetInBuffFree() { return FDevice ? FInRing.Size - RingUsed(FInRing, FInLock) : 0; }
std::uint32_t TCommPort::GetOutBuffUsed() { return FDevice ? RingUsed(FOutRing, FOutLock) : 0; }
std::uint32_t TCommPort::GetOutBuffFree() { return FDevice ? FOutRing.Size - RingUsed(FOutRing, FOutLock) : 0; }
// Asks the device, not the output ring.
int TCommPort::GetOutQueCount() { return FDevice ? FDevice->OutputQueued() : 0; }

// ---- lines -------------------------------------------------------------------------------

void TCommPort::SetDTR(bool value)
{
    // While closed, the value is only stored, for OpenPort to apply; while open, it is stored only
    // if the device accepts it.
    if (!FDevice)
        FDTR = value;
    else if (FDevice->SetDTR(value))
        FDTR = value;
}

void TCommPort::SetRTS(bool value)
{
    if (!FDevice)
        FRTS = value;
    else if (FDevice->SetRTS(value))
        FRTS = value;
}

bool TCommPort::SetBreak(bool on) { return FDevice && FDevice->SetBreak(on); }

void TCommPort::SendBreak(int ticks)
{
    SetBreak(true);
    // One tick is 55 ms, so 3 ticks hold the break for 165 ms; negative counts give no delay.
    // Blocks the calling thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(55) * std::max(ticks, 0));
    SetBreak(false);
}

// Unlike SetDTR and SetRTS, the fields change even when the device refuses the lines.
void TCommPort::PowerOn()
{
    if (FDevice) {
        FDevice->SetDTR(true);
        FDevice->SetRTS(true);
    }
    FDTR = true;
    FRTS = true;
}

void TCommPort::PowerOff()
{
    if (FDevice) {
        FDevice->SetDTR(false);
        FDevice->SetRTS(false);
    }
    FDTR = false;
    FRTS = false;
}

bool TCommPort::GetModemState(int line)
{
    unsigned status;
    if (!FDevice || !FDevice->GetModemStatus(status))
        return false;
    switch (line) {
    case 1: return (status & MS_CTS_ON) != 0;
    case 2: return (status & MS_DSR_ON) != 0;
    case 3: return (status & MS_RING_ON) != 0;
    case 4: return (status & MS_RLSD_ON) != 0;
    default: return false;
    }
}

// ---- settings ----------------------------------------------------------------------------

void TCommPort::SetOpen(bool value)
{
    if (value == FOpen)
        return;
    if (value)
        OpenPort();
    else
        ClosePort();
}

// Closes the port and, unlike the buffer size setters, does not reopen it.
void TCommPort::SetComNumber(int value)
{
    ClosePort();
    FComNumber = value;
}

// Ring sizes are fixed when the port opens, so a change closes the port and reopens it if it was
// open. XoffLim is clamped to the new size; for example 4096 becomes 1024 for a 1024-byte ring.
void TCommPort::SetIBuffSize(std::uint32_t value)
{
    const bool wasOpen = FOpen;
    ClosePort();
    FInSize = RingSizeFor(value);
    FXoffLim = static_cast<std::uint16_t>(std::min<std::uint32_t>(FXoffLim, FInSize));
    if (wasOpen)
        OpenPort();
}

void TCommPort::SetOBuffSize(std::uint32_t value)
{
    const bool wasOpen = FOpen;
    ClosePort();
    FOutSize = RingSizeFor(value);
    if (wasOpen)
        OpenPort();
}

int TCommPort::GetBaud() const
{
    const auto index = static_cast<std::size_t>(FBaudRate);
    // An index outside the table gives 0.
    return index < std::size(BaudTable) ? static_cast<int>(BaudTable[index]) : 0;
}

void TCommPort::SetBaud(int value)
{
    for (std::size_t i = 0; i < std::size(BaudTable); ++i) {
        if (static_cast<int>(BaudTable[i]) == value) {
            SetBaudRate(static_cast<TBaudRate>(i));
            return;
        }
    }
}

void TCommPort::ApplySetting()
{
    if (FDevice)
        FDevice->SetState(FPortDCB);   // a refusal is ignored: the device keeps its value
}

// Applied at once while open; while closed, OpenPort later rebuilds FPortDCB from the fields.
void TCommPort::SetBaudRate(TBaudRate value)
{
    FBaudRate = value;
    FPortDCB.BaudRate = BaudTable[value];
    ApplySetting();
}

void TCommPort::SetComControl(TComControl value)
{
    FControl = value;
    FPortDCB.Flags = ControlFlags[value];
    ApplySetting();
}

void TCommPort::SetParity(TParity value)
{
    FParity = value;
    FPortDCB.Parity = static_cast<std::uint8_t>(value);
    ApplySetting();
}

void TCommPort::SetStopBits(TStopBits value)
{
    FStopBits = value;
    FPortDCB.StopBits = static_cast<std::uint8_t>(value);
    ApplySetting();
    BitsWarning();
}

void TCommPort::SetDataBits(std::uint16_t value)
{
    // Values outside 5 to 8 become 8, so 9 is stored as 8.
    FDataBits = (value < 5 || value > 8) ? 8 : value;
    FPortDCB.ByteSize = static_cast<std::uint8_t>(FDataBits);
    ApplySetting();
    BitsWarning();
}

void TCommPort::SetXonLim(std::uint16_t value)
{
    FXonLim = value;
    FPortDCB.XonLim = value;
    ApplySetting();
}

void TCommPort::SetXoffLim(std::uint16_t value)
{
    // Never above the input ring size, which SetIBuffSize keeps true when the ring shrinks.
    FXoffLim = static_cast<std::uint16_t>(std::min<std::uint32_t>(value, FInSize));
    FPortDCB.XoffLim = FXoffLim;
    ApplySetting();
}

void TCommPort::SetXonChar(char value)
{
    FXonChar = value;
    FPortDCB.XonChar = value;
    ApplySetting();
}

void TCommPort::SetXoffChar(char value)
{
    FXoffChar = value;
    FPortDCB.XoffChar = value;
    ApplySetting();
}

void TCommPort::SetEventChar(char value)
{
    FEventChar = value;
    FPortDCB.EventChar = value;
    ApplySetting();
}

// Only warns: the combination that was set stays in effect.
void TCommPort::BitsWarning()
{
    std::string text;
    if (FDataBits == 5 && FStopBits == sb2_0)
        text = "Invalid combination (5 data bits with 2 stop bits)";
    else if (FDataBits != 5 && FStopBits == sb1_5)
        text = "Invalid combination (6,7 or 8 data bits with 1.5 stop bits)";
    if (text.empty())
        return;
    if (MessageBoxHook())
        MessageBoxHook()(text, "COM port warning");
    else
        std::cerr << "COM port warning: " << text << '\n';
}
