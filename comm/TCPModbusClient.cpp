#include "comm/TCPModbusClient.h"

#include <algorithm>

namespace {

std::uint16_t& TransactionCounter()
{
    static std::uint16_t counter = 0;
    return counter;
}

// Fewer bytes than the smallest reply (an exception reply: MBAP header, unit,
// function, exception code) cannot be a reply.
constexpr std::size_t MinTcpReply = 9;

} // namespace

std::uint16_t TTCPModbusClient::TransactionIdentifier()
{
    return TransactionCounter()++;
}

void TTCPModbusClient::SetNextTransactionIdentifier(std::uint16_t value)
{
    TransactionCounter() = value;
}

TTCPModbusClient::TTCPModbusClient(platform::EventLoop& loop, CommVersion version,
                                   std::unique_ptr<comm::ClientSocket> socket)
    : TModbusClient(loop, version),
      FReconnect(version == CommVersion::Older),
      FModbusSocket(socket ? std::move(socket) : std::make_unique<comm::ClientSocket>(loop))
{
    FModbusSocket->setAddress("");
    FModbusSocket->setPort(502);
    FModbusSocket->OnLookup = [this](comm::ClientSocket& s) { SocketLookup(s); };
    FModbusSocket->OnConnecting = [this](comm::ClientSocket& s) { SocketConnecting(s); };
    FModbusSocket->OnConnect = [this](comm::ClientSocket& s) { SocketConnect(s); };
    FModbusSocket->OnDisconnect = [this](comm::ClientSocket& s) { SocketDisconnect(s); };
    FModbusSocket->OnRead = [this](comm::ClientSocket& s) { SocketRead(s); };
    FModbusSocket->OnWrite = [this](comm::ClientSocket& s) { SocketWrite(s); };
    FModbusSocket->OnError = [this](comm::ClientSocket& s, int& code) { SocketError(s, code); };
}

TTCPModbusClient::~TTCPModbusClient()
{
    // Close silently: the owner may be half destroyed already.
    SetDestroying();
    OnConnect = nullptr;
    OnDisconnect = nullptr;
    OnClose = nullptr;
    OnEvent = nullptr;
    FModbusSocket->OnLookup = nullptr;
    FModbusSocket->OnConnecting = nullptr;
    FModbusSocket->OnConnect = nullptr;
    FModbusSocket->OnDisconnect = nullptr;
    FModbusSocket->OnRead = nullptr;
    FModbusSocket->OnWrite = nullptr;
    FModbusSocket->OnError = nullptr;
    FModbusTimer.setEnabled(false);
    FModbusSocket->close();
}

void TTCPModbusClient::SetServerAddress(const std::string& value)
{
    FServerAddress = value;
    if (!FModbusSocket->active())
        FModbusSocket->setAddress(value);
}

void TTCPModbusClient::SetServerPort(int value)
{
    if (FVersion == CommVersion::Older)
        return;
    FServerPort = value;
    if (!FModbusSocket->active())
        FModbusSocket->setPort(value);
}

void TTCPModbusClient::SetTCPModbusMode(TTCPModbusMode value)
{
    if (FVersion == CommVersion::Older)
        return;
    FTCPModbusMode = value;
}

void TTCPModbusClient::Open()
{
    ++FLinkChanges;
    InitMBStack();
    FReconnectPending = false;
    FModbusSocket->setAddress(FServerAddress);
    if (FVersion == CommVersion::Current)
        FModbusSocket->setPort(FServerPort);
    FModbusSocket->open();
    LogText(2, "TCP Modbus Client Prepare To Connect");
}

void TTCPModbusClient::Close()
{
    ++FLinkChanges;
    FModbusTimer.setEnabled(false);
    FModbusTimer.setInterval(0);
    LogText(2, "TCP Modbus Client Prepare To Close");
    if (FReconnectPending) {
        FReconnectPending = false;
        if (OnClose && !Destroying())
            OnClose(static_cast<void*>(this));
    }
    FModbusSocket->close();
}

bool TTCPModbusClient::IsActive() const
{
    return FModbusSocket->connected();
}

bool TTCPModbusClient::ExecuteMBStack(TExchangeMode Mode)
{
    TModbusStack* request = CurrentRequest();
    if (!request)
        return false;
    if (!FModbusSocket->connected()) {
        RaiseError("Socket Connection Error");
        return false;
    }
    const std::uint8_t* bytes = nullptr;
    if (FTCPModbusMode == mmTCPModbus) {
        FLastTransaction = TransactionIdentifier();
        WriteWordBE(request->Frame, 0, FLastTransaction);
        if (Mode == emFirst) {
            FRetriesLeft = FRetries;
            WriteWordBE(request->Frame, 2, 0);
            WriteWordBE(request->Frame, 4, request->FrameLength);
            request->FrameLength = static_cast<std::uint16_t>(request->FrameLength + 6);
            request->ReplyLength = static_cast<std::uint16_t>(request->ReplyLength + 6);
        }
        bytes = request->Frame;
    } else {
        if (Mode == emFirst) {
            FRetriesLeft = FRetries;
            AppendCrc16(request->Frame + RtuFrameOffset, request->FrameLength);
            request->FrameLength = static_cast<std::uint16_t>(request->FrameLength + 2);
            request->ReplyLength = static_cast<std::uint16_t>(request->ReplyLength + 2);
        }
        bytes = request->Frame + RtuFrameOffset;
    }
    const std::uint16_t length = request->FrameLength;
    const std::uint32_t interval = request->Timeout;
    FModbusSocket->sendBuf(bytes, length);
    // The record may be gone once an event handler ran; log from a copy.
    std::uint8_t sent[TModbusStack::FrameSize];
    std::copy(bytes, bytes + length, sent);
    CountRequest();
    ArmModbusTimer(interval);
    RaiseSend(sent, length);
    return true;
}

void TTCPModbusClient::ModbusTimerEvent()
{
    if (RepeatOnTimeout())
        return;
    if (!FReconnect) {
        FinalTimeout(false);
        return;
    }
    const std::uint64_t links = FLinkChanges;
    if (!FinalTimeout(true))
        return;
    if (FLinkChanges != links)
        return;  // the time-out handler closed or re-opened the client: that stands
    if (!FReconnect) {
        // The time-out handler switched reconnection off: end the request as usual.
        if (CurrentRequest()) {
            FRetriesLeft = FRetries;
            CheckMBStack();
        }
        return;
    }
    FReconnectPending = true;
    if (FModbusSocket->connected()) {
        FModbusSocket->close();  // its OnDisconnect starts the reconnect timer
    } else {
        // The link was already down (the server went away): nothing will raise
        // OnDisconnect, so start the attempts here.
        FModbusSocket->close();
        StartReconnectTimer();
    }
}

void TTCPModbusClient::StartReconnectTimer()
{
    FModbusTimer.setEnabled(false);
    FModbusTimer.setOnTimer([this] { TCPModbusTimerEvent(); });
    FModbusTimer.setInterval(FReconnectInterval);
    FModbusTimer.setEnabled(true);
}

void TTCPModbusClient::TCPModbusTimerEvent()
{
    FModbusSocket->setAddress(FServerAddress);
    FModbusSocket->open();
}

void TTCPModbusClient::RaiseEvent(const std::string& message)
{
    if (OnEvent && !Destroying())
        OnEvent(static_cast<void*>(FModbusSocket.get()), message);
}

void TTCPModbusClient::SocketLookup(comm::ClientSocket&)
{
    RaiseEvent("Event: OnLookup");
}

void TTCPModbusClient::SocketConnecting(comm::ClientSocket&)
{
    RaiseEvent("Event: OnConnecting");
}

void TTCPModbusClient::SocketConnect(comm::ClientSocket& s)
{
    FModbusTimer.setEnabled(false);
    FModbusTimer.setOnTimer([this] { ModbusTimerEvent(); });
    if (OnConnect && !Destroying())
        OnConnect(static_cast<void*>(&s), &s);
    LogText(2, "TCP Modbus Client Socket Connected");
}

void TTCPModbusClient::SocketWrite(comm::ClientSocket&)
{
    RaiseEvent("Event: OnWrite");
    if (FReconnectPending && CurrentRequest()) {
        FRetriesLeft = FRetries;
        ExecuteMBStack(emRepeat);
    }
}

void TTCPModbusClient::SocketDisconnect(comm::ClientSocket& s)
{
    if (OnDisconnect && !Destroying())
        OnDisconnect(static_cast<void*>(&s), &s);
    LogText(2, "TCP Modbus Client Socket Disconnected");
    if (FReconnectPending) {
        StartReconnectTimer();
    } else if (OnClose && !Destroying()) {
        OnClose(static_cast<void*>(&s));
    }
}

void TTCPModbusClient::SocketError(comm::ClientSocket&, int& ErrorCode)
{
    ErrorCode = 0;
    RaiseEvent("Event: OnError");
}

void TTCPModbusClient::SocketRead(comm::ClientSocket& s)
{
    const std::vector<std::uint8_t> data = s.receiveAll();
    if (data.empty())
        return;
    HandleReply(data);
}

void TTCPModbusClient::HandleReply(const std::vector<std::uint8_t>& data)
{
    // Longer reads are no reply anyway; the log and OnReceiv get what fits the count.
    const std::uint16_t n = static_cast<std::uint16_t>(std::min<std::size_t>(data.size(), 0xFFFF));
    const std::uint8_t* b = data.data();
    RaiseReceiv(b, n);
    const TModbusStack* request = CurrentRequest();
    if (!request)
        return;
    const std::uint8_t function = request->Function();

    if (FTCPModbusMode == mmTCPModbus) {
        if (n < MinTcpReply) {
            RaiseError("MODBUS Message Error or Function Code Error");
            return;
        }
        if (ReadWordBE(b, 2) != 0) {
            RaiseError("MODBUS Protocol Identifier Error");
            return;
        }
        if (ReadWordBE(b, 0) != FLastTransaction) {
            RaiseError("Transaction Identifier Error");
            return;
        }
        if (n == request->ReplyLength) {
            if (b[7] != function) {
                RaiseError("MODBUS Function Code Error");
                return;
            }
            CompleteGoodReply(b[6], b + 7, static_cast<std::uint16_t>(n - 7));
            return;
        }
        if (b[7] == (function | 0x80)) {
            CompleteExceptionReply(b[6], b + 7, static_cast<std::uint16_t>(n - 7));
            return;
        }
        RaiseError("MODBUS Message Error or Function Code Error");
        return;
    }

    // RTU framing over TCP.
    if (b[0] != request->Unit())
        return;
    if (n == 5 && b[1] == (function | 0x80)) {
        if (CheckCrc16(b, 5))
            CompleteExceptionReply(b[0], b + 1, static_cast<std::uint16_t>(n - 1));
        else
            RaiseError("TCP MODBUS CRC Error");
        return;
    }
    if (n == request->ReplyLength) {
        if (!CheckCrc16(b, n))
            RaiseError("TCP MODBUS CRC Error");
        else if (b[1] != function)
            RaiseError("MODBUS Function Code Error");  // e.g. a late reply to another write
        else
            CompleteGoodReply(b[0], b + 1, static_cast<std::uint16_t>(n - 1));
        return;
    }
    RaiseError("TCP MODBUS Message Length Error");
}
