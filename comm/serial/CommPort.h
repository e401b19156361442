#pragma once
// TCommPort: one serial port with its line settings, two ring buffers of its own
// (input and output) and, while open, five worker threads (CommThreads.h): a status
// watcher, a reader, a writer, and two threads that hand received-data and
// line-status events over to the event loop's thread (the GUI thread), where every
// event of the port is raised.
//
// Port n is the device named by the environment variable COMn when it is set
// (COM1=/dev/ttyUSB0), otherwise /dev/ttyS{n-1}. The device sits behind
// TSerialDevice: termios by default, a fake in tests (comm/testing/CommTestAccess.h).
//
// Every method is called on the GUI thread. ClosePort keeps serving the hand-off
// threads while it waits for them, and may also be called from inside one of the
// port's own events (or a callback they run).

#include "comm/CommExport.h"
#include "comm/serial/EventObject.h"
#include "comm/serial/SerialDevice.h"
#include "platform/core/EventLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum TBaudRate {
    cbr110, cbr300, cbr600, cbr1200, cbr2400, cbr4800, cbr9600, cbr14400, cbr19200,
    cbr38400, cbr56000, cbr57600, cbr115200, cbr128000, cbr256000
};
enum TParity { paNone, paOdd, paEven, paMark, paSpace };
enum TStopBits { sb1_0, sb1_5, sb2_0 };
enum TComControl { ccNone, ccSoft, ccHard };
// Member i stands for the comm event bit 1 << i.
enum TEventState { evRxChar, evRxEventChar, evTxEmpty, evCTS, evDSR, evRlsd, evBreak, evError, evRing };
using TEventStates = unsigned;   // set of TEventState: bit i = member i
constexpr TEventStates EventSet(TEventState e) { return 1u << e; }

class TCommPort;
class TStatusThread;
class TReadThread;
class TWriteThread;
class TReadEventThread;
class TStatusEventThread;

using TCommNotifyEvent = std::function<void(TCommPort* Sender)>;
using TCommErrorEvent = std::function<void(TCommPort* Sender, int Error)>;
using TCommDataEvent = std::function<void(TCommPort* Sender, std::uint32_t Count)>;

// The application's message box for the port's warnings (text, caption); the
// warning icon is implied. Without one the warning goes to stderr.
using TCommMessageBox = std::function<void(const std::string& Text, const std::string& Caption)>;
CORVANE_API void SetCommPortMessageBox(TCommMessageBox box);

// An event property of the port. Assigning a handler also tells the port's threads
// whether the event is handled: nothing is handed over to the GUI thread for an event
// that nobody handles, and the transmitter-empty chain runs only when it is handled.
template <class Signature> class TPortEvent {
public:
    TPortEvent(std::atomic<unsigned>& handled, unsigned bit) : FHandled(handled), FBit(bit) {}
    TPortEvent(const TPortEvent&) = delete;
    TPortEvent& operator=(const TPortEvent&) = delete;
    TPortEvent& operator=(std::function<Signature> handler)
    {
        FHandler = std::move(handler);
        if (FHandler)
            FHandled.fetch_or(FBit);
        else
            FHandled.fetch_and(~FBit);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(FHandler); }
    const std::function<Signature>& Handler() const { return FHandler; }
    template <class... Args> void operator()(Args&&... args) const { FHandler(std::forward<Args>(args)...); }

private:
    std::atomic<unsigned>& FHandled;
    const unsigned FBit;
    std::function<Signature> FHandler;
};

class CORVANE_API TCommPort {
    // The comm event bits whose event property has a handler (declared first: the
    // event properties below refer to it).
    std::atomic<unsigned> FHandledEvents{0};

public:
    using TDeviceFactory = std::function<std::unique_ptr<TSerialDevice>()>;
    // Ring sizes are kept between 1 byte and this.
    static constexpr std::uint32_t MaxRingSize = 16u << 20;

    explicit TCommPort(platform::EventLoop& loop);
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    // The device that port n opens.
    static std::string DeviceName(int comNumber);

    // Properties.
    int ComNumber() const { return FComNumber; }
    void SetComNumber(int value);            // closes the port, does not reopen it
    bool Open() const { return FOpen; }
    void SetOpen(bool value);
    bool DTR() const { return FDTR; }
    void SetDTR(bool value);
    bool RTS() const { return FRTS; }
    void SetRTS(bool value);
    bool CTS() const { return FCTS; }
    bool DSR() const { return FDSR; }
    bool DCD() const { return FDCD; }
    bool Ring() const { return FRing; }
    std::uint32_t InSize() const { return FInSize; }
    void SetIBuffSize(std::uint32_t value);  // closes, stores, reopens if it was open
    std::uint32_t OutSize() const { return FOutSize; }
    void SetOBuffSize(std::uint32_t value);
    std::uint32_t InBuffFree() { return GetInBuffFree(); }
    std::uint32_t InBuffUsed() { return GetInBuffUsed(); }
    std::uint32_t OutBuffFree() { return GetOutBuffFree(); }
    std::uint32_t OutBuffUsed() { return GetOutBuffUsed(); }
    int OutQueCount() { return GetOutQueCount(); }
    int Baud() const { return GetBaud(); }
    void SetBaud(int value);                 // a number outside the table is ignored
    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate value);
    TComControl Control() const { return FControl; }
    void SetComControl(TComControl value);
    TParity Parity() const { return FParity; }
    void SetParity(TParity value);
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits value);
    std::uint16_t DataBits() const { return FDataBits; }
    void SetDataBits(std::uint16_t value);   // outside 5..8 stored as 8
    TEventStates MonitorEvents() const { return FMonitorEvents; }
    void SetMonitorEvents(TEventStates value) { FMonitorEvents = value; }  // taken at the next open
    std::uint16_t XonLim() const { return FXonLim; }
    void SetXonLim(std::uint16_t value);
    std::uint16_t XoffLim() const { return FXoffLim; }
    void SetXoffLim(std::uint16_t value);    // at most InSize
    char XonChar() const { return FXonChar; }
    void SetXonChar(char value);
    char XoffChar() const { return FXoffChar; }
    void SetXoffChar(char value);
    char EventChar() const { return FEventChar; }
    void SetEventChar(char value);

    // Events, raised on the GUI thread.
    using TLineEvent = TPortEvent<void(TCommPort* Sender)>;
    TLineEvent OnCTSSignal{FHandledEvents, EV_CTS};
    TLineEvent OnDCDSignal{FHandledEvents, EV_RLSD};
    TLineEvent OnDSRSignal{FHandledEvents, EV_DSR};
    TLineEvent OnRxDSignal{FHandledEvents, EV_RXCHAR};
    TLineEvent OnTxDSignal{FHandledEvents, EV_TXEMPTY};
    TLineEvent OnRingSignal{FHandledEvents, EV_RING};
    TLineEvent OnBreakSignal{FHandledEvents, EV_BREAK};
    TLineEvent OnRxEventSignal{FHandledEvents, EV_RXFLAG};
    // Line error, with the error code the device reported.
    TPortEvent<void(TCommPort* Sender, int Error)> OnErrorSignal{FHandledEvents, EV_ERR};
    TCommDataEvent OnDataReceived;   // data in the input ring; Count = InBuffUsed at the hand-off
    TCommErrorEvent OnOpen;          // after a successful open; Error = last error of the open sequence
    TCommNotifyEvent OnClose;

    void OpenPort();
    void ClosePort();
    bool IsEnabled() const { return FDevice != nullptr; }
    // Why the last open failed: the device tried and the system's error (errno), kept
    // until the next open; 0 after a successful one.
    int LastOpenError() const { return FLastOpenError; }
    const std::string& LastOpenDevice() const { return FLastOpenDevice; }
    std::uint32_t PutBlock(const void* buffer, std::uint32_t count);
    std::uint32_t GetBlock(void* buffer, std::uint32_t count);
    void PutChar(char c) { PutBlock(&c, 1); }
    void PutString(const std::string& text);
    char GetChar();
    bool CharReady();
    void FlushInBuffer();
    void FlushOutBuffer();
    bool SetBreak(bool on);
    void SendBreak(int ticks);               // ticks of 55 ms; blocks the caller
    void PowerOn();
    void PowerOff();
    bool GetModemState(int line);            // 1 CTS, 2 DSR, 3 ring, 4 RLSD
    void BitsWarning();

    std::uint32_t GetInBuffFree();
    std::uint32_t GetInBuffUsed();
    std::uint32_t GetOutBuffFree();
    std::uint32_t GetOutBuffUsed();
    int GetOutQueCount();
    int GetBaud() const;

private:
    friend class TCommTestAccess;
    friend class TPortThread;
    friend class TStatusThread;
    friend class TReadThread;
    friend class TWriteThread;
    friend class TReadEventThread;
    friend class TStatusEventThread;

    struct TRing {
        std::vector<std::uint8_t> Buffer;
        std::uint32_t Size = 0;
        std::uint32_t ReadPos = 0;
        std::uint32_t Used = 0;
    };
    // The hand-off from a worker thread to the GUI thread. Each of the two hand-off
    // threads has its own slot and waits on it alone: it marks the slot waiting, posts
    // a closure that serves it, and sleeps until the GUI thread has served it. One
    // exists per open; posted closures keep it alive, and find Port cleared once closed.
    struct CORVANE_LOCAL THandOff {
        enum Kind { Data = 0, Status = 1 };
        enum SlotState : std::uint32_t { Idle, Waiting, Serving, Served };
        commsync::TWaitWord Slots[2];
        // Bumped whenever a slot starts waiting or a worker ends: ClosePort waits on it.
        commsync::TWaitWord Progress;
        std::atomic<bool> Abandoned{false};   // workers stop waiting for the GUI thread
        TCommPort* Port = nullptr;            // GUI thread only
        // GUI thread: serve the hand-off of this kind if it waits (else nothing).
        void Serve(Kind what);
        // GUI thread: release every waiting worker; later hand-offs return at once.
        void Abandon();
        // Worker thread: hand over and wait until served (or abandoned).
        void HandOver(platform::EventLoop& loop, const std::shared_ptr<THandOff>& self, Kind what);
    };

    // Worker threads alive (0 while closed).
    CORVANE_LOCAL int ThreadCount() const;
    CORVANE_LOCAL void ApplySetting();
    CORVANE_LOCAL void Dispatch(THandOff::Kind what);
    // False when a handler destroyed the port.
    CORVANE_LOCAL bool DispatchStatus(unsigned mask);
    // Stop one worker: it was asked to terminate and woken; wait for its end while
    // serving the hand-offs that wait.
    template <class T> CORVANE_LOCAL void StopThread(std::unique_ptr<T>& thread);
    CORVANE_LOCAL std::uint32_t RingUsed(TRing& ring, std::mutex& lock);

    platform::EventLoop& FLoop;
    TDeviceFactory FDeviceFactory;
    std::unique_ptr<TSerialDevice> FDevice;   // the port handle: null while closed
    TDeviceControlBlock FPortDCB;

    int FComNumber = 2;
    bool FDTR = false;
    bool FRTS = false;
    std::uint32_t FInSize = 2048;
    std::uint32_t FOutSize = 4096;
    TBaudRate FBaudRate = cbr19200;
    std::atomic<TComControl> FControl{ccNone};
    TParity FParity = paEven;
    TStopBits FStopBits = sb1_0;
    std::uint16_t FDataBits = 8;
    TEventStates FMonitorEvents = 0x1FF & ~EventSet(evRxEventChar);
    std::uint16_t FXonLim = 0;
    std::uint16_t FXoffLim = 1024;
    char FXonChar = 17;
    char FXoffChar = 19;
    char FEventChar = 0;

    std::unique_ptr<TStatusThread> FStatusThread;
    std::unique_ptr<TReadThread> FReadThread;
    std::unique_ptr<TWriteThread> FWriteThread;
    std::unique_ptr<TReadEventThread> FReadEventThread;
    std::unique_ptr<TStatusEventThread> FStatusEventThread;

    // The event mask given to the device at the last open (fixed while open).
    unsigned FOpenMask = 0;
    int FLastOpenError = 0;
    std::string FLastOpenDevice;

    // Written by the status thread only.
    std::atomic<bool> FCTS{false}, FDSR{false}, FDCD{false}, FRing{false};
    std::atomic<unsigned> FEventMask{0};
    std::atomic<int> FLineError{0};

    TEventObject FReadRequestEvent{false};   // the reader should read
    TEventObject FWriteEvent{true};          // the writer has data
    TEventObject FDataEvent{false};          // data is in the input ring
    TEventObject FStatusEvent{false};        // a comm event happened

    bool FOpen = false;
    bool FClosing = false;
    int FHandlerDepth = 0;                   // port events running on the GUI thread
    TRing FOutRing, FInRing;
    std::mutex FOutLock, FInLock;
    // Held around each device read (write) together with its commit to the ring, and
    // by the flushes, so that a flush never interleaves with a thread's update.
    std::mutex FReadIoLock, FWriteIoLock;
    std::shared_ptr<THandOff> FHandOff;
    // Expires with the port, so that a handler that destroys it is survived.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
