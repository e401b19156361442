#pragma once
// TModbusClient: the transport-independent core of the Modbus masters (functions 3, 6, 16):
// request records, a ring queue that sends one request at a time, retries, the request
// timer, traffic counters, events and the daily log file.
//
// How a transport plugs in (TTCPModbusClient here, TSerialModbusClient in comm/serial/):
//  - Derive from TModbusClient and implement Open(), Close(), IsActive() and
//    ExecuteMBStack(mode). Call InitMBStack() from Open (TCP) or Close (serial).
//  - ExecuteMBStack(mode) transmits the request at the queue's tail (CurrentRequest()):
//      link down  -> RaiseError(<transport text>) and return false, touching nothing else;
//      emFirst    -> FRetriesLeft = FRetries, complete the frame (CRC or MBAP header),
//                    adding 2 or 6 to FrameLength and ReplyLength; a repeat of a request
//                    whose first transmission found the link down (a reconnect sends the
//                    held request again) completes it too: TModbusStack::Framed tells;
//      then send, CountRequest() (FRequests, OnRequest), ArmModbusTimer(interval),
//      RaiseSend(bytes, n) (logs "S: " and raises OnSend), return true.
//  - Received bytes: RaiseReceiv(bytes, n) (logs "R: ", raises OnReceiv) for every piece;
//    validate against CurrentRequest() (nullptr: no request is current, drop the bytes)
//    and end the request with CompleteGoodReply() or CompleteExceptionReply(), giving
//    the unit, a pointer to the reply's function-code byte and the length from there.
//    These take the request out of its slot before any callback, raise the events and
//    callbacks and then send the next queued request; a callback may make requests,
//    Close or Open the client: nothing emptied by InitMBStack is touched afterwards.
//  - FModbusTimer's OnTimer is bound to ModbusTimerEvent() by this base. The default
//    ModbusTimerEvent repeats the frame (ExecuteMBStack(emRepeat)) until FRetriesLeft
//    reaches 0, then ends the request through FinalTimeout(false). A transport that
//    holds a timed-out request (TCP reconnect) overrides it and uses FinalTimeout(true).
//  - A transport's destructor must close its link without raising any event.
//
// Sender: every event and callback of this class gets the client as TModbusClient*.
// Everything runs on the event loop's thread; nothing here is thread-safe.

#include "comm/CommExport.h"
#include "comm/LogFile.h"
#include "comm/ModbusHelpers.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Timer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The two builds of the communication components, chosen per client at construction.
enum class CommVersion { Older, Current };

class TModbusClient;

// Reply callback: (Sender, unit identifier of the reply, pointer to the reply's
// function-code byte, bytes from there to the end of the received frame). The data
// behind pMsg is valid only during the call.
using TModbusReplyEvent =
    std::function<void(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length)>;
using TModbusTimeoutEvent = std::function<void(TModbusClient* Sender)>;

// The callbacks of one request; an empty member is not called. Copied into each request.
struct FunctionsStr {
    TModbusReplyEvent OnGoodReply;
    TModbusReplyEvent OnExceptionReply;
    TModbusTimeoutEvent OnReplyTimeout;
};

enum TExchangeMode { emFirst = 0, emRepeat = 1 };

// One queued request with its frame area.
// Frame: [0..1] MBAP transaction id, [2..3] protocol id 0, [4..5] MBAP length,
// [6] unit, [7] function, [8..9] address, [10..11] quantity or value,
// function 16: [12] byte count, [13..] values; CRC after the PDU in RTU framing.
struct TModbusStack {
    static constexpr std::size_t FrameSize = 270;
    FunctionsStr Callbacks;
    std::uint8_t Frame[FrameSize] = {};
    std::uint16_t FrameLength = 0;  // from the unit id; the transport adds CRC/MBAP on emFirst
    std::uint16_t ReplyLength = 0;  // expected good reply, counted the same way
    std::uint32_t Timeout = 0;      // ms, per transmission
    // The transport has completed the frame (CRC or MBAP header): a request whose first
    // transmission found the link down is completed when it does go out.
    bool Framed = false;

    std::uint8_t Unit() const { return Frame[6]; }
    std::uint8_t Function() const { return Frame[7]; }
};

using TModbusDataEvent = std::function<void(TModbusClient* Sender, const std::uint8_t* pMsg, std::uint16_t Length)>;
using TModbusErrorEvent = std::function<void(TModbusClient* Sender, const std::string& Message)>;
using TModbusCountEvent = std::function<void(TModbusClient* Sender, std::uint32_t Count)>;

class CORVANE_API TModbusClient {
public:
    // Largest quantities accepted: function 3 reads, function 16 writes.
    static constexpr std::uint16_t MaxReadQuantity = 125;
    static constexpr std::uint16_t MaxWriteQuantity = 123;
    static constexpr std::size_t MaxRingSize = 40;

    TModbusClient(platform::EventLoop& loop, CommVersion version);
    virtual ~TModbusClient();
    TModbusClient(const TModbusClient&) = delete;
    TModbusClient& operator=(const TModbusClient&) = delete;

    CommVersion Version() const { return FVersion; }
    platform::EventLoop& Loop() const { return FLoop; }

    // Events (plain closure fields). OnTimeout is raised only by the current version.
    TModbusDataEvent OnSend;       // after every transmission, with the bytes sent
    TModbusDataEvent OnReceiv;     // every piece of data received, as received
    TModbusErrorEvent OnError;     // refused request or protocol error (never logged)
    TModbusCountEvent OnRequest;   // after every transmission, with the transmission count
    TModbusCountEvent OnResponse;  // every good reply, with the good-reply count
    TModbusCountEvent OnException; // every exception reply, with the exception count
    TModbusCountEvent OnTimeout;   // every final time-out, with the time-out count

    // Log file properties.
    bool LogFileEnabled() const { return FLogFileEnabled; }
    void SetLogFileEnabled(bool value) { FLogFileEnabled = value; }
    int LogFileLevel() const { return FLogFileLevel; }
    void SetLogFileLevel(int value) { FLogFileLevel = value; }
    // Empty means the folder of the program file.
    const std::string& LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const std::string& value) { FLogFilePath = value; }
    int LogFileExistTime() const { return FLogFileExistTime; }
    void SetLogFileExistTime(int value) { FLogFileExistTime = value; }

    // Request operations: false when refused ("Connection Error", "MODBUS Stack Full
    // Error", "MODBUS Quantity Error" through OnError), otherwise true, or the result of
    // the first transmission when the queue was idle. callbacks may be null (no callbacks).
    bool ReadHoldingRegisters(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Quantity,
                              std::uint32_t Timeout, const FunctionsStr* Callbacks);
    bool WriteSingleRegister(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Value,
                             std::uint32_t Timeout, const FunctionsStr* Callbacks);
    // Values are stored big-endian.
    bool WriteMultipleRegisters(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Quantity,
                                const std::uint16_t* Values, std::uint32_t Timeout,
                                const FunctionsStr* Callbacks);
    // Current version only: 2 x Quantity bytes already in wire order, copied as they are.
    // The older version has no such operation: it returns false and sends nothing.
    bool WriteMultipleRegisters(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Quantity,
                                const std::uint8_t* Bytes, std::uint32_t Timeout,
                                const FunctionsStr* Callbacks);

    // Counters. ClearCounters leaves the time-out count running.
    void ClearCounters();
    std::uint32_t GetRequests() const { return FRequests; }
    std::uint32_t GetResponses() const { return FResponses; }
    std::uint32_t GetExceptions() const { return FExceptions; }
    std::uint32_t GetTimeouts() const { return FTimeouts; }

    virtual void Open() = 0;
    virtual void Close() = 0;
    // The link can carry a request now.
    virtual bool IsActive() const = 0;

    // Log helpers.
    void WriteToLogFile(const std::string& Text);
    void CheckLogFiles();
    std::string CurrentDateAndTime() const { return CurrentDateTimeStr(); }
    static std::string BinStrToHexStr(const std::uint8_t* Data, std::uint16_t Count)
    {
        return BytesToHexStr(Data, Count);
    }

    // Queue state, for transports and tests.
    std::size_t RingSize() const { return FRingSize; }
    std::uint8_t StackCount() const { return FStackCount; }
    std::uint8_t RetriesLeft() const { return FRetriesLeft; }
    const platform::Timer& ModbusTimer() const { return FModbusTimer; }

protected:
    // Transmit the request at the queue's tail (see the top of this file).
    virtual bool ExecuteMBStack(TExchangeMode Mode) = 0;
    // The request timer expired. Default: repeat, or FinalTimeout(false).
    virtual void ModbusTimerEvent();
    // The first step of every request time-out: nothing current (timer stopped) or a
    // repeat sent returns true; false means the repeats are used up.
    bool RepeatOnTimeout();

    // Queue operations.
    void InitMBStack();
    std::uint16_t IncIndex(std::uint16_t Index) const;
    bool AddToMBStack(std::unique_ptr<TModbusStack> Request);
    bool CheckMBStack();
    // The current request, or nullptr when none is current (also while its reply
    // callbacks run: it has been taken out of its slot).
    TModbusStack* CurrentRequest() const;

    // Steps shared by the transports.
    void RaiseError(const std::string& Message);
    void CountRequest();                                   // FRequests++, OnRequest
    void ArmModbusTimer(std::uint32_t Interval);           // disable, interval, enable
    void RaiseSend(const std::uint8_t* Data, std::uint16_t Length);    // "S: " log, OnSend
    void RaiseReceiv(const std::uint8_t* Data, std::uint16_t Length);  // "R: " log, OnReceiv
    // Whether a line of this level goes to the log file (so a hot path builds no text for nothing).
    bool Logs(int Level) const;
    // Writes Text when logging is enabled and LogFileLevel >= Level.
    void LogText(int Level, const std::string& Text);
    // End the current request with its reply; then the next one is sent.
    void CompleteGoodReply(std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void CompleteExceptionReply(std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    // Final time-out steps: disable the timer, count and raise OnTimeout (current
    // version), call OnReplyTimeout. With Hold false the request then ends and the next
    // is sent. With Hold true it stays current. Returns false when a callback emptied
    // the queue, ended the request or destroyed the client: nothing more may be done.
    bool FinalTimeout(bool Hold);

    // True while no event may reach the owner (the client is being destroyed).
    bool Destroying() const { return FDestroying; }
    void SetDestroying() { FDestroying = true; }

    // Taken before an owner's handler runs: tells afterwards whether the handler
    // destroyed the client, so that nothing of it is touched any more.
    class TLifeGuard {
    public:
        explicit TLifeGuard(const TModbusClient& client) : FAlive(client.FAlive) {}
        bool Gone() const { return FAlive.expired(); }

    private:
        std::weak_ptr<bool> FAlive;
    };

    platform::EventLoop& FLoop;
    const CommVersion FVersion;

    bool FLogFileEnabled = false;
    int FLogFileLevel = 0;
    std::string FLogFilePath;
    int FLogFileExistTime = 0;

    std::uint8_t FStackHead = 0;
    std::uint8_t FStackTail = 0;
    std::uint8_t FStackCount = 0;
    std::array<std::unique_ptr<TModbusStack>, MaxRingSize> FMBStack;
    std::uint8_t FRetries = 2;
    std::uint8_t FRetriesLeft = 0;
    std::uint32_t FRequests = 0;
    std::uint32_t FResponses = 0;
    std::uint32_t FExceptions = 0;
    std::uint32_t FTimeouts = 0;
    platform::Timer FModbusTimer;

private:
    CORVANE_LOCAL bool Complete(bool Exception, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    CORVANE_LOCAL bool NewRequest(std::uint8_t Unit, std::uint8_t Function, std::uint16_t Address, std::uint16_t Quantity,
                    std::uint32_t Timeout, const FunctionsStr* Callbacks, std::unique_ptr<TModbusStack>& Out);

    std::size_t FRingSize;
    bool FDestroying = false;
    // Counts every end of a request and every InitMBStack, so that code running after
    // a callback can see that the request it was handling is gone.
    std::uint64_t FEndCount = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
