#pragma once
// Modbus master over TCP: Modbus TCP framing (MBAP header) or, in the current version,
// RTU framing with CRC over TCP. Replies are read one read event at a time and
// checked against the current request; a final time-out with Reconnect set closes the
// link, reconnects every ReconnectInterval and sends the held request again.
//
// Senders: OnConnect, OnDisconnect and OnEvent get the owned socket (comm::ClientSocket*)
// as Sender (void*); OnClose gets the client (TTCPModbusClient*) when Close ends a pending
// reconnect, and the owned socket otherwise. The events of the base get the client.

#include "comm/ClientSocket.h"
#include "comm/ModbusClient.h"

#include <memory>
#include <string>

enum TTCPModbusMode { mmTCPModbus = 0, mmRTUModbus = 1 };

using TSocketNotifyEvent = std::function<void(void* Sender, comm::ClientSocket* Socket)>;
using TNotifyEvent = std::function<void(void* Sender)>;
using TSocketMessageEvent = std::function<void(void* Sender, const std::string& Message)>;

class TTCPModbusClient : public TModbusClient {
public:
    // socket: a replacement socket (tests); by default a real comm::ClientSocket.
    TTCPModbusClient(platform::EventLoop& loop, CommVersion version,
                     std::unique_ptr<comm::ClientSocket> socket = nullptr);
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
    // Tests: the value the next TransactionIdentifier() returns.
    static void SetNextTransactionIdentifier(std::uint16_t value);
    static std::uint16_t ModbusCRC(const std::uint8_t* data, std::uint16_t count)
    {
        return CalcCrc16(data, count);
    }

    bool ReconnectPending() const { return FReconnectPending; }
    comm::ClientSocket& Socket() { return *FModbusSocket; }

protected:
    bool ExecuteMBStack(TExchangeMode Mode) override;
    void ModbusTimerEvent() override;
    void TCPModbusTimerEvent();

private:
    void SocketLookup(comm::ClientSocket& s);
    void SocketConnecting(comm::ClientSocket& s);
    void SocketConnect(comm::ClientSocket& s);
    void SocketDisconnect(comm::ClientSocket& s);
    void SocketRead(comm::ClientSocket& s);
    void SocketWrite(comm::ClientSocket& s);
    void SocketError(comm::ClientSocket& s, int& ErrorCode);
    void HandleReply(const std::vector<std::uint8_t>& data);
    void StartReconnectTimer();
    void RaiseEvent(const std::string& message);

    std::string FServerAddress;
    int FServerPort = 502;
    bool FReconnect;
    std::uint32_t FReconnectInterval = 10000;
    TTCPModbusMode FTCPModbusMode = mmTCPModbus;
    bool FReconnectPending = false;
    std::unique_ptr<comm::ClientSocket> FModbusSocket;
    // Transaction identifier of the latest transmission of the current request.
    std::uint16_t FLastTransaction = 0;
    // Counts Open and Close calls, so that code after a callback sees that one was made.
    std::uint64_t FLinkChanges = 0;
};
