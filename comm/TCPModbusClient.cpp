#include "comm/TCPModbusClient.h"

#include <algorithm>

namespace {

// Fewer bytes than the smallest reply (an exception reply: MBAP header, unit,
// function, exception code) cannot be a reply.
constexpr std::size_t MinTcpReply = 9;

} // namespace

std::uint16_t& TTCPModbusClient::TransactionCounter()
{
    static std::uint16_t counter = 0;
    return counter;
}

std::uint16_t TTCPModbusClient::TransactionIdentifier()
{
    return TransactionCounter()++;
}

TTCPModbusClient::TTCPModbusClient(platform::EventLoop& loop, CommVersion version)
    : TModbusClient(loop, version), FReconnect(version == CommVersion::Older)
{
    AttachSocket(std::make_unique<comm::ClientSocket>(loop));
}

void TTCPModbusClient::AttachSocket(std::unique_ptr<comm::ClientSocket> socket)
{
    if (FModbusSocket) {
        FModbusSocket->OnLookup = nullptr;
        FModbusSocket->OnConnecting = nullptr;
        FModbusSocket->OnConnect = nullptr;
        FModbusSocket->OnDisconnect = nullptr;
        FModbusSocket->OnRead = nullptr;
        FModbusSocket->OnWrite = nullptr;
        FModbusSocket->OnError = nullptr;
    }
    FModbusSocket = std::move(socket);
    FModbusSocket->setAddress("");
    FModbusSocket->setPort(502);
    FModbusSocket->OnLookup = [this](comm::ClientSocket&) { RaiseEvent("Event: OnLookup"); };
    FModbusSocket->OnConnecting = [this](comm::ClientSocket&) { RaiseEvent("Event: OnConnecting"); };
    FModbusSocket->OnConnect = [this](comm::ClientSocket&) { LinkEvent(TLinkEvent::Connected); };
    FModbusSocket->OnDisconnect = [this](comm::ClientSocket&) { LinkEvent(TLinkEvent::Disconnected); };
    FModbusSocket->OnRead = [this](comm::ClientSocket& s) { SocketRead(s); };
    FModbusSocket->OnWrite = [this](comm::ClientSocket&) { LinkEvent(TLinkEvent::Writable); };
    FModbusSocket->OnError = [this](comm::ClientSocket&, int& code) {
        code = 0;  // handled here: the socket raises nothing further for it
        LinkEvent(TLinkEvent::ConnectFailed);
    };
}

TTCPModbusClient::~TTCPModbusClient()
{
    // Close silently: the owner may be half destroyed already.
    SetDestroying();
    OnConnect = nullptr;
    OnDisconnect = nullptr;
    OnClose = nullptr;
    OnEvent = nullptr;
    FModbusTimer.setEnabled(false);
    FModbusSocket.reset();  // its destructor closes without raising any event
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
    LinkEvent(TLinkEvent::Open);
}

void TTCPModbusClient::Close()
{
    LinkEvent(TLinkEvent::Close);
}

bool TTCPModbusClient::IsActive() const
{
    return FModbusSocket->connected();
}

// ---- the link state ----------------------------------------------------------------------

void TTCPModbusClient::LinkEvent(TLinkEvent Event)
{
    // Every owner's handler may Open, Close or even destroy the client: after one, the
    // transition stops when the client is gone or the link was changed meanwhile.
    const TLifeGuard guard(*this);
    std::uint64_t links = FLinkChanges;
    auto interrupted = [&] { return guard.Gone() || FLinkChanges != links; };

    switch (Event) {
    case TLinkEvent::Open:
        // The queue is emptied and any reconnect attempt is cancelled: the link the
        // operator asks for now wins over one that an attempt would bring back.
        links = ++FLinkChanges;
        InitMBStack();
        FReconnectPending = false;
        if (FModbusSocket->connected()) {
            FState = TLinkState::Connected;  // the link stays; only the queue starts afresh
        } else {
            FModbusSocket->close();  // an attempt in progress is dropped (silently: not connected)
            FModbusSocket->setAddress(FServerAddress);
            if (FVersion == CommVersion::Current)
                FModbusSocket->setPort(FServerPort);
            FState = TLinkState::Connecting;
            FModbusSocket->open();  // OnLookup, OnConnecting
            // The line belongs to this Open even when a handler changed the link since.
            if (guard.Gone())
                return;
        }
        LogText(2, "TCP Modbus Client Prepare To Connect");
        return;

    case TLinkEvent::Close:
        links = ++FLinkChanges;
        FModbusTimer.setEnabled(false);
        FModbusTimer.setInterval(0);
        LogText(2, "TCP Modbus Client Prepare To Close");
        FState = TLinkState::Closed;
        if (FReconnectPending) {
            FReconnectPending = false;
            if (OnClose && !Destroying()) {
                OnClose(static_cast<void*>(this));
                if (interrupted())
                    return;
            }
        }
        FModbusSocket->close();  // a connected socket raises OnDisconnect, then OnClose
        return;

    case TLinkEvent::Connected:
        FModbusTimer.setEnabled(false);
        if (FState == TLinkState::Connecting)
            FState = TLinkState::Connected;
        // A reconnect stays Reconnecting until the held request has gone out again.
        if (OnConnect && !Destroying()) {
            OnConnect(static_cast<void*>(FModbusSocket.get()), FModbusSocket.get());
            if (guard.Gone())
                return;
        }
        LogText(2, "TCP Modbus Client Socket Connected");
        return;

    case TLinkEvent::Writable:
        RaiseEvent("Event: OnWrite");
        if (interrupted())
            return;
        // Only the first write event after a reconnect sends the held request again; a
        // later one (a send backlog that drained) must not send it twice.
        if (FState == TLinkState::Reconnecting && FModbusSocket->connected()) {
            FState = TLinkState::Connected;
            if (CurrentRequest()) {
                FRetriesLeft = FRetries;
                ExecuteMBStack(emRepeat);
            }
        }
        return;

    case TLinkEvent::Disconnected:
        if (OnDisconnect && !Destroying()) {
            OnDisconnect(static_cast<void*>(FModbusSocket.get()), FModbusSocket.get());
            if (guard.Gone())
                return;
        }
        // Logged even when the handler opened or closed the client: the link did go down.
        LogText(2, "TCP Modbus Client Socket Disconnected");
        if (interrupted())
            return;
        if (FReconnectPending) {
            FState = TLinkState::WaitingToReconnect;
            StartReconnectTimer();
            return;
        }
        FState = TLinkState::Closed;
        if (OnClose && !Destroying())
            OnClose(static_cast<void*>(FModbusSocket.get()));
        return;

    case TLinkEvent::ConnectFailed: {
        // Raised before the socket closes; a link that was up reports its end through
        // Disconnected right after.
        const bool wasConnected = FModbusSocket->connected();
        RaiseEvent("Event: OnError");
        if (interrupted() || wasConnected)
            return;
        if (FState == TLinkState::Connecting)
            FState = TLinkState::Closed;
        else if (FState == TLinkState::Reconnecting)
            FState = TLinkState::WaitingToReconnect;  // the timer keeps ticking
        return;
    }

    case TLinkEvent::FinalTimeout:
        // The request was held after its OnReplyTimeout. Only a live link is closed to
        // reconnect: one the server already closed stays closed, as the owner was told.
        if (FState != TLinkState::Connected)
            return;
        FReconnectPending = true;
        FModbusSocket->close();  // OnDisconnect starts the reconnect timer
        return;

    case TLinkEvent::ReconnectTick:
        if (FState == TLinkState::WaitingToReconnect)
            FState = TLinkState::Reconnecting;
        TCPModbusTimerEvent();
        return;
    }
}

void TTCPModbusClient::StartReconnectTimer()
{
    FModbusTimer.setEnabled(false);
    FModbusTimer.setInterval(FReconnectInterval);
    FModbusTimer.setEnabled(true);
}

void TTCPModbusClient::TCPModbusTimerEvent()
{
    // An attempt still under way is left to finish (open does nothing then).
    FModbusSocket->setAddress(FServerAddress);
    FModbusSocket->open();
}

void TTCPModbusClient::ModbusTimerEvent()
{
    // One timer serves the request and, while the link is down, the reconnect attempts.
    if (FState == TLinkState::WaitingToReconnect || FState == TLinkState::Reconnecting) {
        LinkEvent(TLinkEvent::ReconnectTick);
        return;
    }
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
    LinkEvent(TLinkEvent::FinalTimeout);
}

// ---- transmission and replies ------------------------------------------------------------

bool TTCPModbusClient::ExecuteMBStack(TExchangeMode Mode)
{
    TModbusStack* request = CurrentRequest();
    if (!request)
        return false;
    if (!FModbusSocket->connected()) {
        RaiseError("Socket Connection Error");
        return false;
    }
    if (Mode == emFirst)
        FRetriesLeft = FRetries;
    // Completed at the first transmission that goes out, which is not always an emFirst:
    // a request that became current while the link was down goes out first when a
    // reconnect sends the held request again.
    const bool complete = !request->Framed;
    request->Framed = true;
    const std::uint8_t* bytes = nullptr;
    if (FTCPModbusMode == mmTCPModbus) {
        FLastTransaction = TransactionIdentifier();
        WriteWordBE(request->Frame, 0, FLastTransaction);
        if (complete) {
            WriteWordBE(request->Frame, 2, 0);
            WriteWordBE(request->Frame, 4, request->FrameLength);
            request->FrameLength = static_cast<std::uint16_t>(request->FrameLength + 6);
            request->ReplyLength = static_cast<std::uint16_t>(request->ReplyLength + 6);
        }
        bytes = request->Frame;
    } else {
        if (complete) {
            AppendCrc16(request->Frame + RtuFrameOffset, request->FrameLength);
            request->FrameLength = static_cast<std::uint16_t>(request->FrameLength + 2);
            request->ReplyLength = static_cast<std::uint16_t>(request->ReplyLength + 2);
        }
        bytes = request->Frame + RtuFrameOffset;
    }
    const std::uint16_t length = request->FrameLength;
    FModbusSocket->sendBuf(bytes, length);
    // The record may be gone once a handler ran (it may close the client): report from
    // a copy, and arm the timer before any handler runs.
    std::uint8_t sent[TModbusStack::FrameSize];
    std::copy(bytes, bytes + length, sent);
    ArmModbusTimer(request->Timeout);
    const TLifeGuard guard(*this);
    CountRequest();
    if (guard.Gone())
        return true;
    RaiseSend(sent, length);
    return true;
}

void TTCPModbusClient::RaiseEvent(const std::string& message)
{
    if (OnEvent && !Destroying())
        OnEvent(static_cast<void*>(FModbusSocket.get()), message);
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
    const TLifeGuard guard(*this);
    RaiseReceiv(b, n);
    if (guard.Gone())
        return;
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
