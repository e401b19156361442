// The client base and the TCP client on a virtual-time loop with a fake socket: the
// connection events, framing, the request queue and time-outs. Every test runs for both
// versions of the components. The replies are tested in test_tcp_client_replies.cpp,
// the link and its reconnection in test_tcp_client_link.cpp.

#include "TcpClientFixture.h"

#include <string>
#include <vector>

// Each test runs twice, once per version, and is named with an Older or Current suffix.
INSTANTIATE_TEST_SUITE_P(BothVersions, TcpClient, ::testing::Values(CommVersion::Older, CommVersion::Current),
                         [](const auto& info) { return info.param == CommVersion::Older ? "Older" : "Current"; });

TEST_P(TcpClient, ConnectionEventsAndRequestRefusedWhileNotConnected)
{
    EXPECT_FALSE(Read());
    EXPECT_EQ(log, (std::vector<std::string>{"OnError Connection Error"}));
    log.clear();
    client->Open();
    EXPECT_EQ(log, (std::vector<std::string>{"Event: OnLookup", "Event: OnConnecting"}));
    EXPECT_FALSE(Read());  // still connecting
    sock->completeConnect();
    // The OnError entry comes from the refused Read during connecting; the log was not cleared
    // after it.
    EXPECT_EQ(log, (std::vector<std::string>{"Event: OnLookup", "Event: OnConnecting", "OnError Connection Error",
                                             "OnConnect", "Event: OnWrite"}));
    // The refused reads left nothing queued and nothing sent.
    EXPECT_TRUE(sock->sent.empty());
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, FailedConnectionShowsOnlyAsOnError)
{
    client->Open();
    log.clear();
    sock->failConnect();
    EXPECT_EQ(log, (std::vector<std::string>{"Event: OnError"}));
    EXPECT_FALSE(client->IsActive());
}

TEST_P(TcpClient, FramesByteForByte)
{
    Connect();
    const std::uint16_t values[] = {0x0102, 0xA0B0};
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 28, 3000, &fs));
    Answer(std::vector<std::uint16_t>(28, 0));
    ASSERT_TRUE(client->WriteSingleRegister(0xFE, 0x0010, 0x1234, 3000, &fs));
    sock->deliver({0, 1, 0, 0, 0, 6, 0xFE, 6, 0, 0x10, 0x12, 0x34});
    ASSERT_TRUE(client->WriteMultipleRegisters(0xFF, 0x0020, 2, values, 3000, &fs));
    ASSERT_EQ(sock->sent.size(), 3u);
    // Transaction identifiers go 0, 1, 2. The length field counts the bytes after it: 6 for a read
    // or a single write, and 7 + 2n for a multiple write (n = 2 gives 0x0B, with byte count 04).
    EXPECT_EQ(Hex(sock->sent[0]), "00 00 00 00 00 06 01 03 00 00 00 1C ");
    EXPECT_EQ(Hex(sock->sent[1]), "00 01 00 00 00 06 FE 06 00 10 12 34 ");
    EXPECT_EQ(Hex(sock->sent[2]), "00 02 00 00 00 0B FF 10 00 20 00 02 04 01 02 A0 B0 ");
    // Only the current version has the raw-byte overload; its bytes go out as given, DE AD BE EF,
    // under transaction 3.
    if (Current()) {
        const std::uint8_t raw[] = {0xDE, 0xAD, 0xBE, 0xEF};
        sock->deliver({0, 2, 0, 0, 0, 6, 0xFF, 0x10, 0, 0x20, 0, 2});
        ASSERT_TRUE(client->WriteMultipleRegisters(1, 0x0100, 2, raw, 3000, &fs));
        EXPECT_EQ(Hex(sock->sent.back()), "00 03 00 00 00 0B 01 10 01 00 00 02 04 DE AD BE EF ");
    }
}

TEST_P(TcpClient, RawBytesWriteExistsOnlyInTheCurrentVersion)
{
    Connect();
    const std::uint8_t raw[] = {1, 2};
    // The older version refuses the raw overload, so the call returns false and nothing is sent.
    EXPECT_EQ(client->WriteMultipleRegisters(1, 0, 1, raw, 3000, &fs), Current());
    EXPECT_EQ(sock->sent.size(), Current() ? 1u : 0u);
}

TEST_P(TcpClient, EventsOfOneRequestInOrderAndFirstTransmissionInsideTheCall)
{
    Connect();
    ASSERT_TRUE(Read());
    // Both events are logged before Read returns: the first transmission happens inside the call.
    EXPECT_EQ(log, (std::vector<std::string>{"OnRequest 1", "OnSend 00 00 00 00 00 06 01 03 00 00 00 02 "}));
    log.clear();
    Answer();
    // 13 bytes are 6 of header, the unit, the function, the byte count and 4 data bytes.
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 13", "OnResponse 1", "OnGoodReply 1 03 04 12 34 56 78 "}));
    EXPECT_EQ(client->StackCount(), 0);
    EXPECT_FALSE(client->ModbusTimer().running());
}

TEST_P(TcpClient, RequestsQueuedBehindTheCurrentOneGoOutOneAtATime)
{
    Connect();
    ASSERT_TRUE(Read(0));
    ASSERT_TRUE(Read(10));
    ASSERT_TRUE(Read(20));
    EXPECT_EQ(sock->sent.size(), 1u);
    Answer();
    ASSERT_EQ(sock->sent.size(), 2u);
    // Byte 9 is the low byte of the start address, so it tells which queued read went out.
    EXPECT_EQ(sock->sent[1][9], 10);
    Answer();
    ASSERT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(sock->sent[2][9], 20);
    Answer();
    EXPECT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, QueueFullRefusesUntilARequestEnds)
{
    Connect();
    for (std::size_t i = 0; i < Ring(); ++i)
        ASSERT_TRUE(Read(static_cast<std::uint16_t>(i)));
    log.clear();
    EXPECT_FALSE(Read(999));
    EXPECT_EQ(log, (std::vector<std::string>{"OnError MODBUS Stack Full Error"}));
    EXPECT_EQ(client->StackCount(), Ring());
    Answer();
    // Answering the head frees exactly one slot: the next read fits and the one after it is
    // refused.
    EXPECT_TRUE(Read(1000));
    EXPECT_FALSE(Read(1001));
    // The ring wraps: every request still goes out in order, the last one being 1000.
    for (std::size_t i = 1; i < Ring(); ++i) {
        // Request 0 was answered already, so the frames go out in order from start address 1 up to
        // Ring() - 1, and then 1000.
        EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), i);
        Answer();
    }
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 1000);
    Answer();
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, QuantityOutsideModbusLimitsIsRefused)
{
    Connect();
    std::vector<std::uint16_t> values(200, 7);
    struct Case {
        int function;
        std::uint16_t quantity;
        bool accepted;
    };
    // Reads accept 1 to 125 registers and multiple writes 1 to 123; zero and anything above is
    // refused.
    for (const Case& c : {Case{3, 0, false}, Case{3, 125, true}, Case{3, 126, false}, Case{3, 0xFFFF, false},
                          Case{16, 0, false}, Case{16, 123, true}, Case{16, 124, false}, Case{16, 200, false}}) {
        SCOPED_TRACE(std::to_string(c.function) + "/" + std::to_string(c.quantity));
        log.clear();
        const bool result = c.function == 3 ? client->ReadHoldingRegisters(1, 0, c.quantity, 3000, &fs)
                                            : client->WriteMultipleRegisters(1, 0, c.quantity, values.data(), 3000, &fs);
        EXPECT_EQ(result, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(log, (std::vector<std::string>{"OnError MODBUS Quantity Error"}));
        } else {
            // The largest frames fit: check the last value and the length field.
            const Bytes& f = sock->sent.back();
            // A multiple write is 13 bytes plus two per value: for 123 values that is 259 bytes,
            // with 253 in the length field.
            EXPECT_EQ(f.size(), c.function == 3 ? 12u : 13u + 2u * c.quantity);
            EXPECT_EQ(ReadWordBE(f.data(), 4), f.size() - 6);
            // Otherwise the accepted request would stay at the head, the next accepted frame would
            // only queue, and sent.back() would still be the old frame.
            client->Open();  // empty the queue for the next case
            sock->completeConnect();
        }
    }
}

TEST_P(TcpClient, RequestMadeInOnGoodReplyJoinsTheEndOfTheQueue)
{
    Connect();
    FunctionsStr chain = fs;
    chain.OnGoodReply = [this](TModbusClient* sender, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        const std::size_t before = sock->sent.size();
        EXPECT_TRUE(sender->ReadHoldingRegisters(1, 77, 1, 3000, &fs));
        EXPECT_EQ(sock->sent.size(), before) << "queued behind, not sent inside the callback";
    };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 1, 2, 3000, &chain));
    ASSERT_TRUE(Read(2));
    Answer();  // request 1: its callback queues 77 behind request 2
    ASSERT_EQ(sock->sent.size(), 2u);
    EXPECT_EQ(sock->sent[1][9], 2);
    Answer();
    ASSERT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(sock->sent[2][9], 77);

    // Nothing else queued: the chained request goes out as soon as the callback returns.
    Answer({1});
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 1, 2, 3000, &chain));
    Answer();
    ASSERT_EQ(sock->sent.size(), 5u);
    // Frames 0 to 4 are request 1, request 2, read 77, the new chained read and its read 77.
    EXPECT_EQ(sock->sent[4][9], 77);
}

TEST_P(TcpClient, CallbacksAreCopiedIntoTheRequest)
{
    Connect();
    FunctionsStr mine;
    std::string called;
    mine.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { called = "first"; };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &mine));
    mine.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { called = "second"; };
    Answer();
    // The request kept the callbacks it had at the call, so the later change to mine is not seen.
    EXPECT_EQ(called, "first");
    // A null callback set is accepted; the request still ends and leaves the queue.
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, nullptr));  // no callbacks at all
    Answer();
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, TwoTransmissionsThenExactlyOneReplyTimeout)
{
    Connect();
    ASSERT_TRUE(Read(0, 2, 3000));
    ASSERT_TRUE(Read(5, 2, 3000));
    log.clear();
    loop.advance(2999);
    EXPECT_EQ(sock->sent.size(), 1u);
    loop.advance(1);
    ASSERT_EQ(sock->sent.size(), 2u);
    // The repeat of the first read is sent with a new transaction identifier, 1, and logged as a
    // new request.
    EXPECT_EQ(Hex(sock->sent[1]), "00 01 00 00 00 06 01 03 00 00 00 02 ");
    EXPECT_EQ(log, (std::vector<std::string>{"OnRequest 2", "OnSend 00 01 00 00 00 06 01 03 00 00 00 02 "}));
    log.clear();
    loop.advance(2999);
    EXPECT_TRUE(log.empty());
    loop.advance(1);
    std::vector<std::string> expected;
    if (Current())
        expected.push_back("OnTimeout 1");
    expected.push_back("OnReplyTimeout");
    expected.push_back("OnRequest 3");  // the next request goes out at once
    expected.push_back("OnSend 00 02 00 00 00 06 01 03 00 05 00 02 ");
    // Only the current version logs OnTimeout and counts it; both versions end the request after
    // its second wait and send the next one at once.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(client->GetTimeouts(), Current() ? 1u : 0u);
    Answer();
    loop.advance(100000);
    EXPECT_EQ(sock->sent.size(), 3u);
}

TEST_P(TcpClient, ClearCountersKeepsTheTimeoutCount)
{
    Connect();
    ASSERT_TRUE(Read());
    Answer();
    ASSERT_TRUE(Read());
    loop.advance(6000);
    ASSERT_TRUE(Read());
    sock->deliver({0, 3, 0, 0, 0, 3, 1, 0x83, 2});
    // The 4 requests are two reads, one repeat and the final read; the delivered frame carries
    // transaction 3 with exception 0x83 and code 2.
    EXPECT_EQ(client->GetRequests(), 4u);
    EXPECT_EQ(client->GetResponses(), 1u);
    EXPECT_EQ(client->GetExceptions(), 1u);
    client->ClearCounters();
    EXPECT_EQ(client->GetRequests(), 0u);
    EXPECT_EQ(client->GetResponses(), 0u);
    EXPECT_EQ(client->GetExceptions(), 0u);
    EXPECT_EQ(client->GetTimeouts(), Current() ? 1u : 0u);
    log.clear();
    ASSERT_TRUE(Read());
    loop.advance(6000);
    EXPECT_EQ(log.front(), "OnRequest 1");
    if (Current()) {
        // The fifth entry follows the two requests and sends of the new read; the count reaches 2
        // because ClearCounters left the earlier time-out in place.
        EXPECT_EQ(log[4], "OnTimeout 2");
    }
}
