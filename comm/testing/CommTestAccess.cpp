// The TCP side of TCommTestAccess (the serial side is in SerialTestAccess.cpp).

#include "comm/testing/CommTestAccess.h"

#include "comm/TCPModbusClient.h"

// The socket is attached right after construction and before the client is returned, so a test's
// later Open goes through the fake socket.
std::unique_ptr<TTCPModbusClient> TCommTestAccess::MakeTCPClient(platform::EventLoop& loop, CommVersion version,
                                                                 std::unique_ptr<comm::ClientSocket> socket)
{
    auto client = std::make_unique<TTCPModbusClient>(loop, version);
    client->AttachSocket(std::move(socket));
    return client;
}

void TCommTestAccess::SetNextTransactionIdentifier(std::uint16_t value)
{
    // Assigns through the reference returned by the static TransactionCounter(), so the value is
    // not tied to any one client.
    TTCPModbusClient::TransactionCounter() = value;
}
