// The non-blocking client socket on real loopback connections (127.0.0.18 to .21).

#include "comm/ClientSocket.h"
#include "platform/core/PollEventLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A plain listening socket; the tests accept and talk by hand.
class Listener {
public:
    // Each test takes its own loopback address, so all of them can bind port 502 side by side.
    // SO_REUSEADDR lets a rerun bind while an earlier connection still lingers in TIME_WAIT. A
    // failure is only recorded, and the test's later waits then fail.
    explicit Listener(const char* ip)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(502);
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << ip << ":502";
    }
    ~Listener() { ::close(fd); }
    int accept() { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
    int fd;
};

class SocketTest : public ::testing::Test {
protected:
    // OnRead drains the socket with receiveAll into received. OnError logs the code it is handed
    // by reference before setting it to 0.
    void Hook(const char* ip)
    {
        sock.setAddress(ip);
        sock.setPort(502);
        sock.OnLookup = [this](comm::ClientSocket&) { log.push_back("lookup"); };
        sock.OnConnecting = [this](comm::ClientSocket&) { log.push_back("connecting"); };
        sock.OnConnect = [this](comm::ClientSocket&) { log.push_back("connect"); };
        sock.OnDisconnect = [this](comm::ClientSocket&) { log.push_back("disconnect"); };
        sock.OnWrite = [this](comm::ClientSocket&) { log.push_back("write"); };
        sock.OnRead = [this](comm::ClientSocket& s) {
            auto data = s.receiveAll();
            received.insert(received.end(), data.begin(), data.end());
            log.push_back("read");
        };
        sock.OnError = [this](comm::ClientSocket&, int& code) {
            log.push_back("error " + std::to_string(code));
            code = 0;
        };
    }
    bool Seen(const std::string& what) const { return std::find(log.begin(), log.end(), what) != log.end(); }

    platform::PollEventLoop loop;
    // Declared after loop, so it is built after the loop and destroyed before it.
    comm::ClientSocket sock{loop};
    std::vector<std::string> log;
    std::vector<std::uint8_t> received;
};

} // namespace

TEST_F(SocketTest, ConnectReadAndPeerClose)
{
    Listener listener("127.0.0.18");
    Hook("127.0.0.18");
    // lookup and connecting are raised inside open(); connect and write arrive only once the loop
    // runs.
    sock.open();
    EXPECT_EQ(log, (std::vector<std::string>{"lookup", "connecting"}));
    EXPECT_TRUE(sock.active());
    ASSERT_TRUE(loop.runUntil([&] { return Seen("write"); }, 5000));
    EXPECT_EQ(log, (std::vector<std::string>{"lookup", "connecting", "connect", "write"}));
    EXPECT_TRUE(sock.connected());
    // The kernel completes the handshake before accept, which is why the client already reports
    // connected here.
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    // Both ends as the kernel sees them: the peer's view of us must match ours.
    sockaddr_in us{};
    socklen_t len = sizeof us;
    ASSERT_EQ(::getpeername(peer, reinterpret_cast<sockaddr*>(&us), &len), 0);
    EXPECT_EQ(sock.remoteEndpoint().Address, "127.0.0.18");
    EXPECT_EQ(sock.remoteEndpoint().Port, 502);
    EXPECT_EQ(sock.localEndpoint().Port, ntohs(us.sin_port));
    EXPECT_FALSE(sock.localEndpoint().Address.empty());
    const std::uint8_t request[] = {1, 2, 3};
    EXPECT_EQ(sock.sendBuf(request, 3), 3u);
    std::uint8_t got[3];
    ASSERT_EQ(::recv(peer, got, 3, MSG_WAITALL), 3);
    EXPECT_EQ(got[2], 3);
    ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
    ::close(peer);  // data and the close may arrive together: the data comes first
    ASSERT_TRUE(loop.runUntil([&] { return Seen("disconnect"); }, 5000));
    EXPECT_EQ(std::string(received.begin(), received.end()), "hello");
    EXPECT_EQ(log.back(), "disconnect");
    EXPECT_FALSE(sock.active());
    // After the disconnect, sendBuf accepts 0 bytes.
    EXPECT_EQ(sock.sendBuf(request, 3), 0u);
    EXPECT_EQ(sock.remoteEndpoint().Port, 0);   // nothing to tell once closed
    EXPECT_TRUE(sock.localEndpoint().Address.empty());
}

TEST_F(SocketTest, CloseRaisesDisconnectOnlyWhenConnected)
{
    Listener listener("127.0.0.19");
    Hook("127.0.0.19");
    sock.open();
    sock.close();  // still connecting
    EXPECT_EQ(log, (std::vector<std::string>{"lookup", "connecting"}));
    // A predicate that is never true runs the loop for the whole bound, proving that no late event
    // follows the close.
    loop.runUntil([] { return false; }, 100);
    EXPECT_EQ(log.size(), 2u);

    log.clear();
    sock.OnConnect = [this](comm::ClientSocket& s) {
        log.push_back("connect");
        s.close();  // closing inside an event: no write event follows
        log.push_back("closed");
    };
    sock.open();
    ASSERT_TRUE(loop.runUntil([&] { return Seen("closed"); }, 5000));
    loop.runUntil([] { return false; }, 100);
    // disconnect lands between connect and closed, so close() raises it synchronously inside the
    // connect handler.
    EXPECT_EQ(log, (std::vector<std::string>{"lookup", "connecting", "connect", "disconnect", "closed"}));

    // Hook again puts back the OnConnect that was replaced above with one that closes the socket.
    Hook("127.0.0.19");
    log.clear();
    sock.open();
    ASSERT_TRUE(loop.runUntil([&] { return sock.connected(); }, 5000));
    log.clear();
    sock.close();
    EXPECT_EQ(log, (std::vector<std::string>{"disconnect"}));
}

TEST_F(SocketTest, RefusedAndAddresslessConnectionsRaiseOnErrorFromTheLoop)
{
    Hook("127.0.0.20");  // nothing listens
    sock.open();
    EXPECT_EQ(log.size(), 2u);
    // The refusal surfaces as the third entry, raised from the loop, and leaves the socket
    // inactive.
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 3; }, 5000));
    EXPECT_EQ(log.back(), "error " + std::to_string(ECONNREFUSED));
    EXPECT_FALSE(sock.active());

    log.clear();
    sock.setAddress("");  // no address: nothing to look up
    sock.open();
    EXPECT_EQ(log, (std::vector<std::string>{"lookup"}));  // the error is not raised inside open()
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 2; }, 5000));
    EXPECT_EQ(log.back().substr(0, 6), "error ");
    EXPECT_FALSE(sock.active());
}

TEST_F(SocketTest, DataTheKernelCannotTakeIsBufferedAndSentInOrder)
{
    Listener listener("127.0.0.21");
    Hook("127.0.0.21");
    sock.open();
    ASSERT_TRUE(loop.runUntil([&] { return sock.connected(); }, 5000));
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    log.clear();

    // Every sendBuf must report the whole chunk even when the kernel takes less, so the socket has
    // to keep the rest and send it later. Byte i holds i*7/3 cut to 8 bits: offset 3 gives 7 and
    // offset 100 gives 233, so a lost or reordered chunk shows up.
    constexpr std::size_t Total = 4 * 1024 * 1024;
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (std::size_t sent = 0; sent < Total; sent += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<std::uint8_t>((sent + i) * 7 / 3);
        ASSERT_EQ(sock.sendBuf(chunk.data(), chunk.size()), chunk.size());
    }
    std::atomic<std::size_t> got{0};
    std::atomic<bool> intact{true};
    // The peer reads on its own thread because this thread must run the loop that flushes the
    // buffered data; recv returning 0 or an error ends it early.
    std::thread reader([&] {
        std::vector<std::uint8_t> buffer(256 * 1024);
        while (got < Total) {
            const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] != static_cast<std::uint8_t>((got + i) * 7 / 3))
                    intact = false;
            got += static_cast<std::size_t>(n);
        }
    });
    // write is awaited as the sign that the buffered data has all gone out. If it does not come
    // within 60000, shutting the peer down makes recv return so that the reader can be joined.
    const bool drained = loop.runUntil([&] { return Seen("write"); }, 60000);
    if (!drained)
        ::shutdown(peer, SHUT_RDWR);  // let the reader give up
    reader.join();
    ::close(peer);
    EXPECT_TRUE(drained);
    EXPECT_EQ(got, Total);
    EXPECT_TRUE(intact);
}
