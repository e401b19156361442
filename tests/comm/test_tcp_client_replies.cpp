// The TCP client's replies on a virtual-time loop with a fake socket: exception replies,
// replies it rejects, transaction identifiers, RTU framing over TCP and random bytes.
// Every test runs for both versions of the components.

#include "TcpClientFixture.h"

#include <random>
#include <string>
#include <vector>

TEST_P(TcpClient, ExceptionReplyReachesItsCallback)
{
    Connect();
    ASSERT_TRUE(Read());
    log.clear();
    // Transaction 0, protocol 0, length 3, unit 1, then function 0x83 (the read function with its
    // top bit set) and exception code 2; both the client-wide OnException and the request's own
    // callback fire.
    sock->deliver({0, 0, 0, 0, 0, 3, 1, 0x83, 2});
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 9", "OnException 1", "OnExceptionReply 1 83 02 "}));
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, RejectedRepliesInOrderLeaveTheRequestCurrent)
{
    Connect();
    ASSERT_TRUE(Read(0, 2));
    // The reply this request would accept, with transaction 0, unit 1 and the values 1 and 2; each
    // case below alters a copy of it.
    const Bytes good = ReadReply(0, 1, {1, 2});
    struct Case {
        const char* what;
        Bytes reply;
        const char* error;
    };
    auto with = [&](std::size_t at, std::uint8_t v, Bytes b) {
        b[at] = v;
        return b;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    // Offsets follow the MBAP layout: 0–1 transaction id, 2–3 protocol id, 4–5 length, 6 unit, 7
    // function. The first case spoils both identifiers but expects only the protocol error, so
    // that check comes first; any size mismatch gives the same message.
    const std::vector<Case> cases = {
        {"protocol id 1 (tid wrong too)", with(2, 0, with(3, 1, with(1, 9, good))), "MODBUS Protocol Identifier Error"},
        {"transaction id", with(1, 1, good), "Transaction Identifier Error"},
        {"function code at full length", with(7, 4, good), "MODBUS Function Code Error"},
        {"exception of another function", with(7, 0x84, good), "MODBUS Function Code Error"},
        {"trailing byte", trailing, "MODBUS Message Error or Function Code Error"},
        {"one byte short", Bytes(good.begin(), good.end() - 1), "MODBUS Message Error or Function Code Error"},
        {"truncated header", Bytes(good.begin(), good.begin() + 5), "MODBUS Message Error or Function Code Error"},
        {"short exception", {0, 0, 0, 0, 0, 2, 1, 0x83}, "MODBUS Message Error or Function Code Error"},
        {"one byte", {0}, "MODBUS Message Error or Function Code Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        sock->deliver(c.reply);
        // A rejected frame logs its size and one OnError, and the request stays queued with its
        // timer running.
        EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv " + std::to_string(c.reply.size()),
                                                 std::string("OnError ") + c.error}));
        EXPECT_EQ(client->StackCount(), 1);
        EXPECT_TRUE(client->ModbusTimer().running());
    }
    // Unit identifier and MBAP length are not checked.
    log.clear();
    // Length low byte set to 0x55 and unit set to 9: the reply is accepted, and the callback
    // reports unit 9.
    sock->deliver(with(6, 9, with(5, 0x55, good)));
    EXPECT_EQ(log.back(), "OnGoodReply 9 03 04 00 01 00 02 ");
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, ReplySplitOverTwoReadsIsRejectedAndTheRequestRepeated)
{
    Connect();
    ASSERT_TRUE(Read());
    const Bytes full = ReadReply(0, 1, {1, 2});
    log.clear();
    // Each delivery is judged on its own: six bytes are a cut header, and the other seven start at
    // the unit byte.
    sock->deliver(Bytes(full.begin(), full.begin() + 6));
    sock->deliver(Bytes(full.begin() + 6, full.end()));
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 6", "OnError MODBUS Message Error or Function Code Error",
                                             "OnReceiv 7", "OnError MODBUS Message Error or Function Code Error"}));
    // With nothing accepted the reply timer expires and the request goes out a second time.
    loop.advance(3000);
    EXPECT_EQ(sock->sent.size(), 2u);
    Answer();
    EXPECT_EQ(log.back(), "OnGoodReply 1 03 04 12 34 56 78 ");
}

TEST_P(TcpClient, TransactionIdentifiersAreNewForEveryTransmissionAndWrap)
{
    Connect();
    ASSERT_TRUE(Read());
    // The first transmission carries 0, and the resend after the time-out draws a new identifier,
    // 1.
    EXPECT_EQ(LastTid(), 0);
    loop.advance(3000);
    EXPECT_EQ(LastTid(), 1);
    log.clear();
    sock->deliver(ReadReply(0, 1, {1, 2}));  // late reply to the first transmission
    EXPECT_EQ(log.back(), "OnError Transaction Identifier Error");
    sock->deliver(ReadReply(1, 1, {1, 2}));
    EXPECT_EQ(log.back(), "OnGoodReply 1 03 04 00 01 00 02 ");

    // The counter is 16 bits wide: 65535 is used, and the next transmission wraps to 0.
    TCommTestAccess::SetNextTransactionIdentifier(65535);
    ASSERT_TRUE(Read());
    EXPECT_EQ(LastTid(), 65535);
    loop.advance(3000);
    EXPECT_EQ(LastTid(), 0);
    Answer();
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, TransactionCounterIsSharedByAllClients)
{
    Connect();
    auto socket2 = std::make_unique<FakeSocket>(loop);
    FakeSocket* sock2 = socket2.get();
    auto other = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket2));
    other->Open();
    sock2->completeConnect();
    ASSERT_TRUE(Read());
    ASSERT_TRUE(other->ReadHoldingRegisters(1, 0, 1, 3000, nullptr));
    ASSERT_TRUE(Read());  // queued
    // The first client took 0 and the other client took 1, read big-endian from its frame's first
    // two bytes; the queued request has drawn none.
    EXPECT_EQ(LastTid(), 0);
    EXPECT_EQ(ReadWordBE(sock2->sent.back().data(), 0), 1);
}

TEST_P(TcpClient, RtuFramingOverTcp)
{
    client->SetTCPModbusMode(mmRTUModbus);
    Connect();
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 28, 3000, &fs));
    if (!Current()) {
        // The older version always frames Modbus TCP.
        EXPECT_EQ(sock->sent.back().size(), 12u);
        return;
    }
    // Unit 1, function 3, start 0, 28 registers (0x1C), then two CRC bytes, with no MBAP header: 8
    // bytes against 12 in Modbus TCP.
    EXPECT_EQ(Hex(sock->sent.back()), "01 03 00 00 00 1C 44 03 ");
    // Unit 1, function 3 and byte count 56, then 56 zero bytes; Rtu adds the CRC, making 61 bytes.
    Bytes good = {1, 3, 56};
    good.resize(3 + 56, 0);
    good = Rtu(good);

    struct Case {
        const char* what;
        Bytes reply;
        std::vector<std::string> expected;
    };
    Bytes badCrc = good;
    badCrc.back() ^= 1;
    Bytes otherFunction = good;
    otherFunction[1] = 4;
    // Function 4 with the CRC computed again over the first 59 bytes, so only the function is
    // wrong.
    otherFunction = Rtu(Bytes(otherFunction.begin(), otherFunction.end() - 2));
    Bytes otherFunctionBadCrc = otherFunction;
    otherFunctionBadCrc.back() ^= 1;
    Bytes badException = Rtu({1, 0x83, 2});
    badException[3] ^= 0xFF;
    // A reply from another unit is dropped without an error; the CRC is checked before the
    // function code.
    const std::vector<Case> cases = {
        {"another unit", Rtu({2, 0x83, 2}), {"OnReceiv 5"}},
        {"bad crc", badCrc, {"OnReceiv 61", "OnError TCP MODBUS CRC Error"}},
        {"another function", otherFunction, {"OnReceiv 61", "OnError MODBUS Function Code Error"}},
        {"another function, bad crc", otherFunctionBadCrc, {"OnReceiv 61", "OnError TCP MODBUS CRC Error"}},
        {"exception with bad crc", badException, {"OnReceiv 5", "OnError TCP MODBUS CRC Error"}},
        {"short", Bytes(good.begin(), good.begin() + 7), {"OnReceiv 7", "OnError TCP MODBUS Message Length Error"}},
        {"one byte", {1}, {"OnReceiv 1", "OnError TCP MODBUS Message Length Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        sock->deliver(c.reply);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(client->StackCount(), 1);
    }
    log.clear();
    sock->deliver(good);
    EXPECT_EQ(log[2].substr(0, 25), "OnGoodReply 1 03 38 00 00");
    // Sixty bytes at three characters each: function, byte count, 56 data bytes and two CRC bytes.
    EXPECT_EQ(log[2].size(), std::string("OnGoodReply 1 ").size() + 3 * 60);  // CRC included

    ASSERT_TRUE(client->WriteSingleRegister(1, 2, 3, 3000, &fs));
    log.clear();
    sock->deliver(Rtu({1, 0x86, 3}));
    // Over RTU the exception callback also receives the two CRC bytes, bytes 3 and 4 of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 5", "OnException 1", "OnExceptionReply 1 86 03 "
                                                                                  + Hex(Rtu({1, 0x86, 3}).data() + 3, 2)}));
}

TEST_P(TcpClient, RandomBytesNeverCrashAndTheQueueKeepsWorking)
{
    for (TTCPModbusMode mode : {mmTCPModbus, mmRTUModbus}) {
        client->SetTCPModbusMode(mode);
        Connect();
        std::mt19937 random(1234);
        int completed = 0;
        FunctionsStr counting;
        counting.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t len) {
            // volatile keeps the summing loop from being optimized away, so the sanitizers see
            // every read of the reply buffer.
            volatile std::uint8_t sum = 0;
            for (std::uint16_t i = 0; i < len; ++i)
                sum = static_cast<std::uint8_t>(sum + p[i]);  // touches every byte it was given
            ++completed;
        };
        counting.OnExceptionReply = counting.OnGoodReply;
        // The logging handlers are removed so the 100000 frames leave the log empty; Hook sets
        // them again before the final check.
        client->OnReceiv = nullptr;
        client->OnError = nullptr;
        client->OnSend = nullptr;
        client->OnRequest = nullptr;
        client->OnResponse = nullptr;
        client->OnException = nullptr;
        client->OnTimeout = nullptr;
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &counting));
        Bytes frame;
        for (int i = 0; i < 100000; ++i) {
            const std::size_t n = random() % 20;
            frame.resize(n);
            for (auto& b : frame)
                b = static_cast<std::uint8_t>(random());
            // Make some of them look like replies so that the later tests are reached.
            if (n > 8 && (i & 1)) {
                // Odd iterations longer than 8 bytes copy the current transaction id, zero the
                // protocol id and pick function 3 or 0x83 by bit 1 of i.
                frame[0] = sock->sent.back()[0];
                frame[1] = sock->sent.back()[1];
                frame[2] = frame[3] = 0;
                frame[7] = static_cast<std::uint8_t>(i & 2 ? 3 : 0x83);
            }
            if (mode == mmRTUModbus && n > 0 && (i & 1))
                frame[0] = 1;
            // When bit 2 of i is set, a valid CRC fills the last two bytes, so some frames pass
            // the CRC check.
            if (mode == mmRTUModbus && n >= 3 && (i & 4))
                AppendCrc16(frame.data(), n - 2);
            sock->deliver(frame);
            // A completed request is replaced at once, so later frames always have a request to
            // match.
            if (client->StackCount() == 0) {
                ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &counting));
            }
        }
        EXPECT_GT(completed, 0);
        Hook(*client);
        log.clear();
        client->Open();
        sock->completeConnect();
        ASSERT_TRUE(Read());
        if (mode == mmTCPModbus)
            Answer();
        else
            sock->deliver(Rtu({1, 3, 4, 0x12, 0x34, 0x56, 0x78}));
        EXPECT_EQ(log.back().substr(0, 29), "OnGoodReply 1 03 04 12 34 56 ");
        if (!Current())
            break;
    }
}
