/*
 * Queues the Modbus requests of a TModbusClient in a fixed ring and finishes them one at a time.
 * The request methods build a frame through NewRequest and pass it to AddToMBStack, which starts
 * transmission through ExecuteMBStack only when the queue was empty. The request at FStackTail is
 * the one in flight. It ends through Complete when a reply comes, or through ModbusTimerEvent,
 * RepeatOnTimeout and FinalTimeout when the timer expires; these free the record and let
 * CheckMBStack start the next one. FEndCount is bumped when a request is taken out or the queue is
 * reset, so these paths notice when a callback changed the queue under them.
 */
#include "comm/ModbusClient.h"

#include <cstring>

namespace {

struct VersionTraits {
    std::size_t ringSize;
    bool raisesOnTimeout;
    bool rawBytesWrite;
    int logFileLevel;
    int logFileExistTime;
    bool logPathIsProgramFolder;
};

VersionTraits Traits(CommVersion version)
{
    // Older versions get a ring of 20, no OnTimeout event, no raw-bytes write, log level 2, a keep
    // time of 7 days and the program folder as log path. Every other version gets a ring of 40,
    // OnTimeout, raw-bytes writes, log level 0 and a keep time of 0.
    if (version == CommVersion::Older)
        return {20, false, false, 2, 7, true};
    return {40, true, true, 0, 0, false};
}

} // namespace

// FRingSize is set in the initializer list from the traits. The other traits are applied in the
// body.
TModbusClient::TModbusClient(platform::EventLoop& loop, CommVersion version)
    : FLoop(loop), FVersion(version), FModbusTimer(loop), FRingSize(Traits(version).ringSize)
{
    const VersionTraits traits = Traits(version);
    FLogFileLevel = traits.logFileLevel;
    FLogFileExistTime = traits.logFileExistTime;
    if (traits.logPathIsProgramFolder)
        FLogFilePath = comm::ProgramFolder();
    // The timer stays idle until a transmission arms it.
    FModbusTimer.setEnabled(false);
    FModbusTimer.setInterval(0);
    FModbusTimer.setOnTimer([this] { ModbusTimerEvent(); });
}

TModbusClient::~TModbusClient()
{
    // FDestroying silences every event raised while the members are being destroyed.
    FDestroying = true;
    FModbusTimer.setEnabled(false);
    // Requests still queued are freed without callbacks (the unique_ptrs do it).
}

// ---- request operations ----------------------------------------------------------------

bool TModbusClient::NewRequest(std::uint8_t Unit, std::uint8_t Function, std::uint16_t Address,
                               std::uint16_t Quantity, std::uint32_t Timeout, const FunctionsStr* Callbacks,
                               std::unique_ptr<TModbusStack>& Out)
{
    // The connection is checked before the quantity, so an inactive client always reports
    // Connection Error.
    if (!IsActive()) {
        RaiseError("Connection Error");
        return false;
    }
    // A request beyond the Modbus limits could not be answered and would not fit the
    // frame area or a receive buffer.
    const bool quantityOk = Function == 6 || (Quantity >= 1 && Quantity <= (Function == 3 ? MaxReadQuantity
                                                                                               : MaxWriteQuantity));
    // Function 6 carries the register value in Quantity, so it skips the check. Function 3 must
    // lie from 1 to MaxReadQuantity, and any other function from 1 to MaxWriteQuantity.
    if (!quantityOk) {
        RaiseError("MODBUS Quantity Error");
        return false;
    }
    auto request = std::make_unique<TModbusStack>();
    if (Callbacks)
        request->Callbacks = *Callbacks;
    // Frame bytes 6 to 11 hold the unit, the function, and the address and quantity (or value)
    // big-endian. FrameLength and ReplyLength count bytes from the unit byte on.
    request->Frame[6] = Unit;
    request->Frame[7] = Function;
    WriteWordBE(request->Frame, 8, Address);
    WriteWordBE(request->Frame, 10, Quantity);
    request->Timeout = Timeout;
    Out = std::move(request);
    return true;
}

bool TModbusClient::ReadHoldingRegisters(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Quantity,
                                         std::uint32_t Timeout, const FunctionsStr* Callbacks)
{
    std::unique_ptr<TModbusStack> request;
    if (!NewRequest(Unit, 3, Address, Quantity, Timeout, Callbacks, request))
        return false;
    request->FrameLength = 6;
    // The reply has a unit, a function, a byte count and 2 bytes per register: Quantity 10 gives
    // 23.
    request->ReplyLength = static_cast<std::uint16_t>(3 + 2 * Quantity);
    return AddToMBStack(std::move(request));
}

bool TModbusClient::WriteSingleRegister(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Value,
                                        std::uint32_t Timeout, const FunctionsStr* Callbacks)
{
    std::unique_ptr<TModbusStack> request;
    if (!NewRequest(Unit, 6, Address, Value, Timeout, Callbacks, request))
        return false;
    request->FrameLength = 6;
    request->ReplyLength = 6;
    return AddToMBStack(std::move(request));
}

bool TModbusClient::WriteMultipleRegisters(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Quantity,
                                           const std::uint16_t* Values, std::uint32_t Timeout,
                                           const FunctionsStr* Callbacks)
{
    // A missing Values array is a quantity error only while active. When the client is inactive,
    // NewRequest reports Connection Error instead.
    if (!Values && IsActive()) {
        RaiseError("MODBUS Quantity Error");
        return false;
    }
    std::unique_ptr<TModbusStack> request;
    if (!NewRequest(Unit, 16, Address, Quantity, Timeout, Callbacks, request))
        return false;
    // Example: Quantity 2 puts 4 at Frame[12] and the values at 13 and 15. FrameLength is 11:
    // unit, function, address, quantity, byte count and 4 data bytes.
    request->Frame[12] = static_cast<std::uint8_t>(2 * Quantity);
    for (std::uint16_t i = 0; i < Quantity; ++i)
        WriteWordBE(request->Frame, static_cast<std::uint16_t>(13 + 2 * i), Values[i]);
    request->FrameLength = static_cast<std::uint16_t>(7 + 2 * Quantity);
    request->ReplyLength = 6;
    return AddToMBStack(std::move(request));
}

bool TModbusClient::WriteMultipleRegisters(std::uint8_t Unit, std::uint16_t Address, std::uint16_t Quantity,
                                           const std::uint8_t* Bytes, std::uint32_t Timeout,
                                           const FunctionsStr* Callbacks)
{
    // Versions without raw-bytes writes refuse without raising OnError.
    if (!Traits(FVersion).rawBytesWrite)
        return false;
    if (!Bytes && IsActive()) {
        RaiseError("MODBUS Quantity Error");
        return false;
    }
    std::unique_ptr<TModbusStack> request;
    if (!NewRequest(Unit, 16, Address, Quantity, Timeout, Callbacks, request))
        return false;
    request->Frame[12] = static_cast<std::uint8_t>(2 * Quantity);
    // Bytes is copied unchanged, so it must already be in wire order.
    std::memcpy(request->Frame + 13, Bytes, 2u * Quantity);
    request->FrameLength = static_cast<std::uint16_t>(7 + 2 * Quantity);
    request->ReplyLength = 6;
    return AddToMBStack(std::move(request));
}

void TModbusClient::ClearCounters()
{
    FRequests = 0;
    FResponses = 0;
    FExceptions = 0;
}

// ---- queue -----------------------------------------------------------------------------

std::uint16_t TModbusClient::IncIndex(std::uint16_t Index) const
{
    // Example with FRingSize 20: index 19 wraps to 0.
    const std::size_t next = std::size_t{Index} + 1;
    return static_cast<std::uint16_t>(next >= FRingSize ? 0 : next);
}

bool TModbusClient::AddToMBStack(std::unique_ptr<TModbusStack> Request)
{
    // A full ring refuses with an error. Only the request that makes the queue non-empty is sent
    // here; later ones wait until CheckMBStack removes the one in flight.
    if (FStackCount >= FRingSize) {
        RaiseError("MODBUS Stack Full Error");
        return false;
    }
    FMBStack[FStackHead] = std::move(Request);
    FStackHead = static_cast<std::uint8_t>(IncIndex(FStackHead));
    ++FStackCount;
    if (FStackCount == 1)
        return ExecuteMBStack(emFirst);
    return true;
}

bool TModbusClient::CheckMBStack()
{
    // Frees the tail request, which has just ended, and starts the next one if any are left.
    if (FStackCount == 0)
        return true;
    FMBStack[FStackTail].reset();
    FStackTail = static_cast<std::uint8_t>(IncIndex(FStackTail));
    --FStackCount;
    if (FStackCount > 0)
        return ExecuteMBStack(emFirst);
    return true;
}

void TModbusClient::InitMBStack()
{
    // Empties the queue without callbacks. The bumped FEndCount tells a Complete or FinalTimeout
    // running further up the stack that the queue was reset. The records die with discarded when
    // the function returns, after head, tail and count are already zero.
    FModbusTimer.setEnabled(false);
    ++FEndCount;
    // Move the requests out first: freeing one may run a closure's destructor.
    auto discarded = std::move(FMBStack);
    FMBStack = {};
    FStackHead = 0;
    FStackTail = 0;
    FStackCount = 0;
}

TModbusStack* TModbusClient::CurrentRequest() const
{
    if (FStackCount == 0)
        return nullptr;
    return FMBStack[FStackTail].get();
}

// ---- shared transport steps ------------------------------------------------------------

void TModbusClient::RaiseError(const std::string& Message)
{
    if (OnError && !FDestroying)
        OnError(this, Message);
}

void TModbusClient::CountRequest()
{
    ++FRequests;
    if (OnRequest && !FDestroying)
        OnRequest(this, FRequests);
}

void TModbusClient::ArmModbusTimer(std::uint32_t Interval)
{
    // Disabling first makes the new interval count from now.
    FModbusTimer.setEnabled(false);
    FModbusTimer.setInterval(Interval);
    FModbusTimer.setEnabled(true);
}

void TModbusClient::RaiseSend(const std::uint8_t* Data, std::uint16_t Length)
{
    if (Logs(1))
        WriteToLogFile("S: " + BytesToHexStr(Data, Length));
    if (OnSend && !FDestroying)
        OnSend(this, Data, Length);
}

void TModbusClient::RaiseReceiv(const std::uint8_t* Data, std::uint16_t Length)
{
    if (Logs(1))
        WriteToLogFile("R: " + BytesToHexStr(Data, Length));
    if (OnReceiv && !FDestroying)
        OnReceiv(this, Data, Length);
}

bool TModbusClient::Logs(int Level) const
{
    // Example: FLogFileLevel 2 logs levels 1 and 2. Level 0 turns logging off even while
    // FLogFileEnabled is set.
    return FLogFileEnabled && FLogFileLevel >= 1 && FLogFileLevel >= Level;
}

void TModbusClient::LogText(int Level, const std::string& Text)
{
    if (Logs(Level))
        WriteToLogFile(Text);
}

void TModbusClient::WriteToLogFile(const std::string& Text)
{
    comm::DailyLogFile::append(FLogFilePath, FLogFileExistTime, Text);
}

void TModbusClient::CheckLogFiles()
{
    comm::DailyLogFile::deleteOld(FLogFilePath, FLogFileExistTime);
}

void TModbusClient::CompleteGoodReply(std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length)
{
    Complete(false, Unit, pMsg, Length);
}

void TModbusClient::CompleteExceptionReply(std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length)
{
    Complete(true, Unit, pMsg, Length);
}

bool TModbusClient::Complete(bool Exception, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length)
{
    // Returns false when nothing is in flight, or when a handler destroyed the client or ended
    // requests; the queue is then left as the handler made it. The counter event runs before the
    // request's own callback. Only when neither has disturbed the queue are the retries reset and
    // the next request started.
    if (FStackCount == 0 || !FMBStack[FStackTail])
        return false;
    // Out of its slot before any callback: whatever a callback does to the queue, this
    // record stays ours and is freed exactly once.
    std::unique_ptr<TModbusStack> request = std::move(FMBStack[FStackTail]);
    const std::uint64_t ends = ++FEndCount;
    const TLifeGuard guard(*this);
    auto gone = [&] { return guard.Gone() || FEndCount != ends; };

    // The reply has arrived, so the timeout timer must not fire for this request.
    FModbusTimer.setEnabled(false);
    if (Exception) {
        ++FExceptions;
        if (OnException && !FDestroying)
            OnException(this, FExceptions);
    } else {
        ++FResponses;
        if (OnResponse && !FDestroying)
            OnResponse(this, FResponses);
    }
    if (gone())
        return false;
    const TModbusReplyEvent& callback = Exception ? request->Callbacks.OnExceptionReply : request->Callbacks.OnGoodReply;
    if (callback && !FDestroying)
        callback(this, Unit, pMsg, Length);
    if (gone())
        return false;
    FRetriesLeft = FRetries;
    request.reset();
    CheckMBStack();
    return true;
}

bool TModbusClient::RepeatOnTimeout()
{
    // Returns true when the expiry is handled here. Example with FRetriesLeft 3: the first two
    // expiries lower it to 2 and 1 and resend with emRepeat. The third reaches 0 and returns
    // false, which leads to the final timeout. A count already at 0 stays 0 and fails at once.
    if (!CurrentRequest()) {
        FModbusTimer.setEnabled(false);
        return true;
    }
    if (FRetriesLeft > 0)
        --FRetriesLeft;
    if (FRetriesLeft != 0) {
        ExecuteMBStack(emRepeat);
        return true;
    }
    return false;
}

void TModbusClient::ModbusTimerEvent()
{
    if (!RepeatOnTimeout())
        FinalTimeout(false);
}

bool TModbusClient::FinalTimeout(bool Hold)
{
    // With Hold, the request stays in flight at the tail and only its callback runs. Without Hold,
    // it is taken out like a completed one and FEndCount is bumped; after the callbacks the next
    // request starts.
    FModbusTimer.setEnabled(false);
    if (FStackCount == 0 || !FMBStack[FStackTail])
        return false;
    std::unique_ptr<TModbusStack> request;
    TModbusTimeoutEvent callback;
    if (Hold) {
        callback = FMBStack[FStackTail]->Callbacks.OnReplyTimeout;
    } else {
        request = std::move(FMBStack[FStackTail]);
        ++FEndCount;
        callback = request->Callbacks.OnReplyTimeout;
    }
    const std::uint64_t ends = FEndCount;
    const TLifeGuard guard(*this);
    auto gone = [&] { return guard.Gone() || FEndCount != ends; };

    // Timeouts are counted and OnTimeout raised only for versions with raisesOnTimeout.
    if (Traits(FVersion).raisesOnTimeout) {
        ++FTimeouts;
        if (OnTimeout && !FDestroying)
            OnTimeout(this, FTimeouts);
        if (gone())
            return false;
    }
    if (callback && !FDestroying)
        callback(this);
    if (gone())
        return false;
    // A held request keeps its retry count and stays queued.
    if (!Hold) {
        FRetriesLeft = FRetries;
        request.reset();
        CheckMBStack();
    }
    return true;
}
