// The TCP client's link on a virtual-time loop with a fake socket: reconnection after a
// final time-out, the link states, Open and Close, and callbacks or handlers that close
// or destroy their own client. Every test runs for both versions of the components.

#include "TcpClientFixture.h"

#include <memory>
#include <string>
#include <vector>

TEST_P(TcpClient, ReconnectAfterFinalTimeoutSendsTheHeldRequestAgain)
{
    client->SetReconnect(true);
    client->SetReconnectInterval(10000);
    Connect();
    ASSERT_TRUE(Read(0, 2, 3000));
    ASSERT_TRUE(Read(9, 2, 3000));  // waits behind the held request
    log.clear();
    loop.advance(6000);
    std::vector<std::string> expected{"OnRequest 2", "OnSend 00 01 00 00 00 06 01 03 00 00 00 02 "};
    if (Current())
        expected.push_back("OnTimeout 1");
    expected.insert(expected.end(), {"OnReplyTimeout", "OnDisconnect"});
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(client->ReconnectPending());
    EXPECT_EQ(client->StackCount(), 2);

    log.clear();
    EXPECT_FALSE(Read(50));
    EXPECT_EQ(log, (std::vector<std::string>{"OnError Connection Error"}));
    loop.advance(9999);
    EXPECT_EQ(sock->opens, 1);
    loop.advance(1);
    EXPECT_EQ(sock->opens, 2);
    sock->failConnect();  // the server is still away
    loop.advance(10000);
    EXPECT_EQ(sock->opens, 3);
    log.clear();
    sock->completeConnect();
    EXPECT_EQ(log, (std::vector<std::string>{"OnConnect", "Event: OnWrite", "OnRequest 3",
                                             "OnSend 00 02 00 00 00 06 01 03 00 00 00 02 "}));
    log.clear();
    Answer();
    EXPECT_EQ(log[2], "OnGoodReply 1 03 04 12 34 56 78 ");
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 9);  // then the one that waited
    Answer();
    // The flag stays set: a later loss of the link brings reconnect attempts, and closing
    // raises OnClose once from Close and once from the socket.
    EXPECT_TRUE(client->ReconnectPending());
    log.clear();
    sock->peerClose();
    EXPECT_EQ(log, (std::vector<std::string>{"OnDisconnect"}));
    loop.advance(10000);
    sock->completeConnect();
    log.clear();
    client->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"OnClose client", "OnDisconnect", "OnClose socket"}));
    loop.advance(60000);
    EXPECT_EQ(sock->opens, 4);
}

// A reply callback that runs a nested loop (a modal window) in which the server drops
// the link, with a reconnect cycle armed: the next request becomes current while the
// link is down, and first goes out when the reconnect sends the held request again. It
// must go out as a whole frame, in either framing.
TEST_P(TcpClient, RequestFirstSentByAReconnectGoesOutFramed)
{
    for (TTCPModbusMode mode : {mmTCPModbus, mmRTUModbus}) {
        if (mode == mmRTUModbus && !Current())
            break;
        SCOPED_TRACE(mode == mmTCPModbus ? "Modbus TCP" : "RTU over TCP");
        client->SetTCPModbusMode(mode);
        client->SetReconnect(true);
        client->SetReconnectInterval(1000);
        Connect();
        auto answer = [&] {
            const Bytes& f = sock->sent.back();
            if (mode == mmTCPModbus)
                Answer();
            else
                sock->deliver(Rtu({f[0], 3, 4, 0x12, 0x34, 0x56, 0x78}));
        };
        // A final time-out and a reconnect arm the cycle for later losses of the link.
        ASSERT_TRUE(Read(0, 2, 300));
        loop.advance(600 + 1000);
        sock->completeConnect();
        answer();
        ASSERT_TRUE(client->ReconnectPending());

        FunctionsStr dropping = fs;
        dropping.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
            log.push_back("dropped");
            sock->peerClose();
        };
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 5, 2, 300, &dropping));
        ASSERT_TRUE(Read(9, 2, 300));
        log.clear();
        answer();
        EXPECT_EQ(log.back(), "OnError Socket Connection Error");   // the next request found the link down
        loop.advance(1000);
        sock->completeConnect();
        const Bytes& frame = sock->sent.back();
        if (mode == mmTCPModbus)
            EXPECT_EQ(Hex(frame).substr(6), "00 00 00 06 01 03 00 09 00 02 ");
        else
            EXPECT_EQ(Hex(frame), Hex(Rtu({1, 3, 0, 9, 0, 2})));
        log.clear();
        answer();
        EXPECT_EQ(log[2].substr(0, 26), "OnGoodReply 1 03 04 12 34 ");
        EXPECT_EQ(client->StackCount(), 0);
    }
}

TEST_P(TcpClient, LinkTheServerClosesIsNotRedialled)
{
    client->SetReconnect(true);
    client->SetReconnectInterval(1000);
    Connect();
    ASSERT_TRUE(Read(0, 2, 300));
    log.clear();
    sock->peerClose();  // the server went away with the request on the wire
    EXPECT_EQ(log, (std::vector<std::string>{"OnDisconnect", "OnClose socket"}));
    EXPECT_EQ(client->LinkState(), TLinkState::Closed);
    log.clear();
    loop.advance(300);
    EXPECT_EQ(log, (std::vector<std::string>{"OnError Socket Connection Error"}));
    loop.advance(300);
    EXPECT_EQ(log.back(), "OnReplyTimeout");
    // The request is held, but nothing dials behind the operator's back.
    loop.advance(3 * 1000);
    EXPECT_EQ(sock->opens, 1);
    EXPECT_EQ(client->LinkState(), TLinkState::Closed);
    EXPECT_FALSE(client->ReconnectPending());
    EXPECT_EQ(client->StackCount(), 1);
    EXPECT_FALSE(Read(5));
    // The operator connects again: the queue starts afresh.
    client->Open();
    EXPECT_EQ(client->StackCount(), 0);
    sock->completeConnect();
    ASSERT_TRUE(Read(7));
    Answer();
    EXPECT_EQ(log.back(), "OnGoodReply 1 03 04 12 34 56 78 ");
}

// Every change of the link state, as the owner sees it: the link events raised and the
// state reached; then whether reconnect attempts follow.
TEST_P(TcpClient, LinkStateTransitions)
{
    constexpr std::uint32_t Interval = 1000;
    using S = TLinkState;
    auto fresh = [&] {
        client.reset();
        auto socket = std::make_unique<FakeSocket>(loop);
        sock = socket.get();
        client = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket));
        client->SetServerAddress("192.168.1.20");
        client->SetReconnect(true);
        client->SetReconnectInterval(Interval);
        Hook(*client);
    };
    auto timeOut = [&] {  // a request on a live link that nobody answers
        ASSERT_TRUE(Read(0, 2, 100));
        loop.advance(200);
    };
    auto reach = [&](S state) {
        fresh();
        if (state == S::Closed)
            return;
        client->Open();
        if (state == S::Connecting)
            return;
        sock->completeConnect();
        if (state == S::Connected)
            return;
        timeOut();
        if (state == S::WaitingToReconnect)
            return;
        loop.advance(Interval);
    };
    auto linkEvents = [&] {
        std::vector<std::string> events;
        for (const std::string& e : log)
            if (e.rfind("OnConnect", 0) == 0 || e.rfind("OnDisconnect", 0) == 0 || e.rfind("OnClose", 0) == 0 ||
                e.rfind("Event: ", 0) == 0)
                events.push_back(e);
        return events;
    };
    const std::vector<std::string> dialling{"Event: OnLookup", "Event: OnConnecting"};
    const std::vector<std::string> connected{"OnConnect", "Event: OnWrite"};
    const std::vector<std::string> serverClosed{"OnDisconnect", "OnClose socket"};
    const std::vector<std::string> none;
    struct Row {
        const char* Name;
        S From;
        std::function<void()> Event;
        S To;
        std::vector<std::string> Events;
        int Dials;  // connection attempts the event makes
    };
    const std::vector<Row> rows = {
        {"Open when closed", S::Closed, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close when closed", S::Closed, [&] { client->Close(); }, S::Closed, none, 0},
        {"connection made", S::Connecting, [&] { sock->completeConnect(); }, S::Connected, connected, 0},
        {"connection refused", S::Connecting, [&] { sock->failConnect(); }, S::Closed, {"Event: OnError"}, 0},
        {"Open while connecting starts afresh", S::Connecting, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close while connecting", S::Connecting, [&] { client->Close(); }, S::Closed, none, 0},
        {"server closes", S::Connected, [&] { sock->peerClose(); }, S::Closed, serverClosed, 0},
        {"Close when connected", S::Connected, [&] { client->Close(); }, S::Closed, serverClosed, 0},
        {"Open when connected keeps the link", S::Connected, [&] { client->Open(); }, S::Connected, none, 0},
        {"final time-out", S::Connected, timeOut, S::WaitingToReconnect, {"OnDisconnect"}, 0},
        {"reconnect tick", S::WaitingToReconnect, [&] { loop.advance(Interval); }, S::Reconnecting, dialling, 1},
        {"Open while waiting", S::WaitingToReconnect, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close while waiting", S::WaitingToReconnect, [&] { client->Close(); }, S::Closed, {"OnClose client"}, 0},
        {"reconnected", S::Reconnecting, [&] { sock->completeConnect(); }, S::Connected, connected, 0},
        {"reconnect refused", S::Reconnecting, [&] { sock->failConnect(); }, S::WaitingToReconnect, {"Event: OnError"}, 0},
        {"Open while reconnecting", S::Reconnecting, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close while reconnecting", S::Reconnecting, [&] { client->Close(); }, S::Closed, {"OnClose client"}, 0},
        {"server closes after a reconnect", S::Reconnecting,
         [&] {
             sock->completeConnect();
             Answer();
             log.clear();
             sock->peerClose();
         },
         S::WaitingToReconnect, {"OnDisconnect"}, 0},
        // Open and Close from inside the owner's handlers stand.
        {"Open inside OnDisconnect", S::Connected,
         [&] {
             client->OnDisconnect = [&](void*, comm::ClientSocket*) {
                 log.push_back("OnDisconnect");
                 client->Open();
             };
             sock->peerClose();
         },
         S::Connecting, {"OnDisconnect", "Event: OnLookup", "Event: OnConnecting"}, 1},
        {"Close inside OnReplyTimeout", S::Connected,
         [&] {
             FunctionsStr closing;
             closing.OnReplyTimeout = [](TModbusClient* c) { c->Close(); };
             ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 100, &closing));
             loop.advance(200);
         },
         S::Closed, serverClosed, 0},
        {"Close inside OnConnect of a reconnect", S::Reconnecting,
         [&] {
             client->OnConnect = [&](void*, comm::ClientSocket*) {
                 log.push_back("OnConnect");
                 client->Close();
             };
             sock->completeConnect();
         },
         S::Closed, {"OnConnect", "OnClose client", "OnDisconnect", "OnClose socket"}, 0},
        {"Open inside OnClose of a pending reconnect", S::WaitingToReconnect,
         [&] {
             client->OnClose = [&](void*) {
                 log.push_back("OnClose");
                 client->Open();
             };
             client->Close();
         },
         S::Connecting, {"OnClose", "Event: OnLookup", "Event: OnConnecting"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        reach(row.From);
        ASSERT_EQ(client->LinkState(), row.From);
        log.clear();
        const int opens = sock->opens;
        row.Event();
        EXPECT_EQ(client->LinkState(), row.To);
        EXPECT_EQ(linkEvents(), row.Events);
        EXPECT_EQ(sock->opens - opens, row.Dials);
        // Attempts follow only while waiting to reconnect.
        if (row.To == S::Closed || row.To == S::Connecting) {
            loop.advance(3 * Interval);
            EXPECT_EQ(sock->opens - opens, row.Dials);
        } else if (row.To == S::WaitingToReconnect) {
            loop.advance(Interval);
            EXPECT_EQ(sock->opens - opens, row.Dials + 1);
        }
    }
}

TEST_P(TcpClient, WithoutReconnectTheNextRequestUsesTheSameLink)
{
    Connect();
    ASSERT_TRUE(Read(0));
    ASSERT_TRUE(Read(3));
    loop.advance(6000);
    EXPECT_TRUE(client->IsActive());
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 3);
    EXPECT_EQ(sock->opens, 1);
}

TEST_P(TcpClient, OpenEmptiesTheQueueAndCloseKeepsIt)
{
    Connect();
    ASSERT_TRUE(Read(0));
    ASSERT_TRUE(Read(1));
    client->Close();
    EXPECT_EQ(client->StackCount(), 2);
    EXPECT_FALSE(client->ModbusTimer().running());
    log.clear();
    loop.advance(100000);
    EXPECT_TRUE(log.empty());
    client->Open();
    EXPECT_EQ(client->StackCount(), 0);
    sock->completeConnect();
    ASSERT_TRUE(Read(2));
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 2);
}

TEST_P(TcpClient, ServerAddressAndPortTakeEffectAtTheNextOpen)
{
    client->SetServerPort(1502);
    Connect();
    EXPECT_EQ(sock->address(), "192.168.1.20");
    EXPECT_EQ(sock->port(), Current() ? 1502 : 502);
    client->SetServerAddress("10.1.1.1");
    EXPECT_EQ(sock->address(), "192.168.1.20");
    client->Close();
    client->Open();
    EXPECT_EQ(sock->address(), "10.1.1.1");
}

TEST_P(TcpClient, CallbacksMayCloseOrOpenTheirOwnClient)
{
    Connect();
    // Close inside a reply callback with more requests queued: nothing is sent, no
    // further callback, and the next Open starts clean.
    FunctionsStr closing = fs;
    closing.OnGoodReply = [this](TModbusClient* c, std::uint8_t, const std::uint8_t*, std::uint16_t) { c->Close(); };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &closing));
    ASSERT_TRUE(Read(1));
    Answer();
    EXPECT_EQ(sock->sent.size(), 1u);
    EXPECT_EQ(client->StackCount(), 1);  // Close leaves the waiting request

    // Open inside a reply callback, then a new request from the same callback.
    client->Open();
    sock->completeConnect();
    FunctionsStr reopening = fs;
    reopening.OnGoodReply = [this](TModbusClient* c, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        c->Open();
        sock->completeConnect();
        EXPECT_TRUE(c->ReadHoldingRegisters(1, 42, 1, 3000, &fs));
    };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &reopening));
    ASSERT_TRUE(Read(5));
    Answer();
    EXPECT_EQ(client->StackCount(), 1);
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 42);
    Answer({1});
    EXPECT_EQ(client->StackCount(), 0);

    // Close and Open from the time-out callback, with Reconnect on and off.
    for (bool reconnect : {false, true}) {
        client->SetReconnect(reconnect);
        FunctionsStr timingOut = fs;
        timingOut.OnReplyTimeout = [this](TModbusClient* c) {
            c->Close();
            c->Open();
            sock->completeConnect();
        };
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 100, &timingOut));
        ASSERT_TRUE(Read(8));
        loop.advance(200);
        EXPECT_EQ(client->StackCount(), 0);
        EXPECT_TRUE(client->IsActive());
        EXPECT_FALSE(client->ReconnectPending());
        loop.advance(100000);
    }
    // An OnResponse handler that closes the client: the reply that arrived is still
    // delivered, and nothing is sent over the closed link.
    client->OnResponse = [](TModbusClient* c, std::uint32_t) { c->Close(); };
    ASSERT_TRUE(Read());
    ASSERT_TRUE(Read(6));
    log.clear();
    Answer();
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 13", "OnDisconnect", "OnClose socket",
                                             "OnGoodReply 1 03 04 12 34 56 78 ",
                                             "OnError Socket Connection Error"}));
}

TEST_P(TcpClient, CloseFromTheTimeoutCallbackStopsTheReconnect)
{
    client->SetReconnect(true);
    Connect();
    FunctionsStr closing = fs;
    closing.OnReplyTimeout = [](TModbusClient* c) { c->Close(); };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 100, &closing));
    loop.advance(200);
    EXPECT_EQ(log.back(), "OnClose socket");
    EXPECT_FALSE(client->ReconnectPending());
    loop.advance(100000);
    EXPECT_EQ(sock->opens, 1);
    EXPECT_EQ(log.back(), "OnClose socket");
}

TEST_P(TcpClient, DestructorRaisesNoEvent)
{
    client->SetReconnect(true);
    Connect();
    ASSERT_TRUE(Read());
    loop.advance(16000);  // reconnect pending, then an attempt
    sock->completeConnect();
    ASSERT_TRUE(Read());
    log.clear();
    client.reset();
    loop.advance(100000);
    EXPECT_TRUE(log.empty());
}

TEST_P(TcpClient, HandlerThatDestroysItsClientIsSurvived)
{
    // Forbidden, yet the converter manager recreates its client on a mode change: each
    // event of a request or of the link may destroy the client with its socket (under
    // the sanitizers a read of freed memory fails the test).
    enum Hook { Receiv, Response, GoodReply, Error, Request, Send, ReplyTimeout, Connect, Write, Disconnect, Close };
    const struct {
        const char* Name;
        Hook Where;
    } cases[] = {
        {"OnReceiv", Receiv},   {"OnResponse", Response}, {"OnGoodReply", GoodReply},
        {"OnError", Error},     {"OnRequest", Request},   {"OnSend", Send},
        {"OnReplyTimeout", ReplyTimeout}, {"OnConnect", Connect}, {"OnEvent OnWrite", Write},
        {"OnDisconnect", Disconnect},     {"OnClose", Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto socket = std::make_unique<FakeSocket>(loop);
        FakeSocket* s = socket.get();
        auto doomed = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket));
        doomed->SetServerAddress("10.0.0.2");
        doomed->SetReconnect(true);
        auto kill = [&] { doomed.reset(); };
        FunctionsStr callbacks;
        switch (c.Where) {
        case Receiv: doomed->OnReceiv = [&](TModbusClient*, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case Response: doomed->OnResponse = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case GoodReply:
            callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { kill(); };
            break;
        case Error: doomed->OnError = [&](TModbusClient*, const std::string&) { kill(); }; break;
        case Request: doomed->OnRequest = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case Send: doomed->OnSend = [&](TModbusClient*, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case ReplyTimeout: callbacks.OnReplyTimeout = [&](TModbusClient*) { kill(); }; break;
        case Connect: doomed->OnConnect = [&](void*, comm::ClientSocket*) { kill(); }; break;
        case Write:
            doomed->OnEvent = [&](void*, const std::string& m) {
                if (m == "Event: OnWrite")
                    kill();
            };
            break;
        case Disconnect: doomed->OnDisconnect = [&](void*, comm::ClientSocket*) { kill(); }; break;
        case Close: doomed->OnClose = [&](void*) { kill(); }; break;
        }
        doomed->Open();
        s->completeConnect();
        if (doomed && doomed->ReadHoldingRegisters(1, 0, 2, 100, &callbacks) && doomed) {
            const Bytes& frame = s->sent.back();
            const std::uint16_t tid = static_cast<std::uint16_t>(frame[0] << 8 | frame[1]);
            if (c.Where == Error)
                s->deliver(ReadReply(static_cast<std::uint16_t>(tid + 1), 1, {1, 2}));
            else if (c.Where == Disconnect || c.Where == Close)
                s->peerClose();
            else if (c.Where == ReplyTimeout)
                loop.advance(200);
            else
                s->deliver(ReadReply(tid, 1, {1, 2}));
        }
        EXPECT_FALSE(doomed);
        loop.advance(100000);
    }
}
