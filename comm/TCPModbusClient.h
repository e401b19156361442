#pragma once
// Modbus master over TCP: Modbus TCP framing (MBAP header) or, in the current version,
// RTU framing with CRC over TCP. Replies are read one read event at a time and
// checked against the current request.
//
// The link is one explicit state (TLinkState), changed only in LinkEvent():
//   Closed --Open--> Connecting --connected--> Connected
//   Connected --final time-out, Reconnect on--> (link closed) WaitingToReconnect
//   WaitingToReconnect --every ReconnectInterval--> Reconnecting
//   Reconnecting --connected, held request sent again--> Connected
//   Reconnecting --attempt failed--> WaitingToReconnect
// A link the server closes is not redialled: it ends Closed (OnClose), and a final
// time-out then holds its request without a reconnect attempt, unless an earlier
// reconnect left the cycle armed (ReconnectPending), in which case the loss of the
// link starts the attempts again. Open and Close cancel any pending attempt.
//
// Senders: OnConnect, OnDisconnect and OnEvent get the owned socket (comm::ClientSocket*)
// as Sender (void*); OnClose gets the client (TTCPModbusClient*) when Close ends a pending
// reconnect, and the owned socket otherwise. The events of the base get the client.

#include "comm/ClientSocket.h"
#include "comm/CommExport.h"
#include "comm/ModbusClient.h"

#include <memory>
#include <string>

enum TTCPModbusMode { mmTCPModbus = 0, mmRTUModbus = 1 };

enum class TLinkState { Closed, Connecting, Connected, WaitingToReconnect, Reconnecting };

using TSocketNotifyEvent = std::function<void(void* Sender, comm::ClientSocket* Socket)>;
using TNotifyEvent = std::function<void(void* Sender)>;
using TSocketMessageEvent = std::function<void(void* Sender, const std::string& Message)>;

class CORVANE_API TTCPModbusClient : public TModbusClient {
public:
    TTCPModbusClient(platform::EventLoop& loop, CommVersion version);
    ~TTCPModbusClient() override;

    const std::string& ServerAddress() const { return FServerAddress; }
    // Also sets the socket's address while the socket is not active.
    void SetServerAddress(const std::string& value);
    int ServerPort() const { return FServerPort; }
    // Current version only (the older one always uses port 502).
    void SetServerPort(int value);
    bool Reconnect() const { return FReconnect; }
    void SetReconnect(bool value) { FReconnect = value; }
    std::uint32_t ReconnectInterval() const { return FReconnectInterval; }
    void SetReconnectInterval(std::uint32_t value) { FReconnectInterval = value; }
    TTCPModbusMode TCPModbusMode() const { return FTCPModbusMode; }
    // Current version only (the older one always frames Modbus TCP).
    void SetTCPModbusMode(TTCPModbusMode value);

    TSocketNotifyEvent OnConnect;
    TSocketNotifyEvent OnDisconnect;
    TNotifyEvent OnClose;
    TSocketMessageEvent OnEvent;

    void Open() override;
    void Close() override;
    bool IsActive() const override;

    // Transaction identifier shared by all TCP clients of the program: returns the
    // counter and increments it (wrapping from 65535 to 0). Starts at 0.
    static std::uint16_t TransactionIdentifier();
    static std::uint16_t ModbusCRC(const std::uint8_t* data, std::uint16_t count)
    {
        return CalcCrc16(data, count);
    }

    TLinkState LinkState() const { return FState; }
    // A final time-out closed the link to reconnect; stays set after the reconnect
    // until Open or Close, so that a later loss of the link reconnects again.
    bool ReconnectPending() const { return FReconnectPending; }
    comm::ClientSocket& Socket() { return *FModbusSocket; }

protected:
    bool ExecuteMBStack(TExchangeMode Mode) override;
    void ModbusTimerEvent() override;
    void TCPModbusTimerEvent();

private:
    friend class TCommTestAccess;

    enum class TLinkEvent { Open, Close, Connected, Writable, Disconnected, ConnectFailed, FinalTimeout, ReconnectTick };
    // Every change of the link state, with what each change does.
    CORVANE_LOCAL void LinkEvent(TLinkEvent Event);
    // Puts a socket under the client (the constructor's, or a test's).
    CORVANE_LOCAL void AttachSocket(std::unique_ptr<comm::ClientSocket> socket);
    CORVANE_LOCAL static std::uint16_t& TransactionCounter();
    CORVANE_LOCAL void SocketRead(comm::ClientSocket& s);
    CORVANE_LOCAL void HandleReply(const std::vector<std::uint8_t>& data);
    CORVANE_LOCAL void StartReconnectTimer();
    CORVANE_LOCAL void RaiseEvent(const std::string& message);

    std::string FServerAddress;
    int FServerPort = 502;
    bool FReconnect;
    std::uint32_t FReconnectInterval = 10000;
    TTCPModbusMode FTCPModbusMode = mmTCPModbus;
    TLinkState FState = TLinkState::Closed;
    bool FReconnectPending = false;
    std::unique_ptr<comm::ClientSocket> FModbusSocket;
    // Transaction identifier of the latest transmission of the current request.
    std::uint16_t FLastTransaction = 0;
    // Counts Open and Close calls, so that code after a handler sees that one was made.
    std::uint64_t FLinkChanges = 0;
};
