/*
 * Simulates a Modbus holding-register device for tests, over a TCP listener or a pseudo-terminal
 * carrying RTU. One server thread polls the sockets and terminal, cuts whole requests in
 * onTcpReadable or processRtu and passes each to handleRequest, which applies a matching fault,
 * executes, logs and writes the reply. Execution calls a custom function handler or feeds an MBAP
 * copy through a local socket pair to libmodbus, which replies from the shared register bank, with
 * hooks around it. Test-thread calls take the recursive mutex each request also holds; connection
 * changes go through atomics and askControl. startTcp or startPty must come before serving; stop
 * joins and closes everything.
 */
#include "sim/Simulator.h"

#include "sim/Personality.h"
#include "sim/SerialPty.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <sstream>
#include <thread>

namespace sim {

// Monotonic milliseconds; every deadline, log timestamp and RTU silence gap below is measured with
// it.
Millis steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

std::uint16_t crc16Modbus(const std::uint8_t* data, std::size_t len)
{
    // Modbus RTU CRC: start at 0xFFFF, fold in each byte, then shift right eight times, applying
    // the reflected polynomial 0xA001 whenever the bit shifted out is set. Frames carry the result
    // low byte first.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < len; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// Big-endian 16-bit read, the byte order of every Modbus field: bytes 0x01 0x2C give 300.
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Length of a request PDU (function code included) as libmodbus frames it, or 0 when
// the function's length is not known from its header; -1 while more bytes are needed.
int expectedRequestPduLength(const std::uint8_t* pdu, std::size_t have)
{
    // Lengths count from the function code: 1 to 6 are a fixed 5 (code, address, quantity or
    // value), 22 is 7, and 7, 11, 12 and 17 are the code alone.
    if (have < 1)
        return -1;
    switch (pdu[0]) {
    case 1: case 2: case 3: case 4: case 5: case 6:
        return 5;
    case 7: case 11: case 12: case 17:
        return 1;
    case 22:
        return 7;
    case 15: case 16:
        // For 15, 16 and 23 the byte count sits at a fixed offset, so -1 comes back until it has
        // arrived; function 16 with pdu[5] = 4 then needs 6 + 4 = 10 bytes.
        if (have < 6)
            return -1;
        return 6 + pdu[5];
    case 23:
        if (have < 10)
            return -1;
        return 10 + pdu[9];
    default:
        // 0 makes processRtu wait for the line to go quiet instead of cutting by length.
        return 0;
    }
}

void closeFd(int& fd)
{
    // Closes only a valid descriptor and always leaves -1 behind, so a second call on the same
    // variable does nothing.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void setNonBlocking(int fd)
{
    // Adds O_NONBLOCK to the existing flags; if F_GETFL fails the descriptor is left as it was.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

const char* transportName(Transport t) { return t == Transport::Tcp ? "TCP" : "RTU"; }

} // namespace

// --- RequestMatch / LoggedRequest / RequestLog ------------------------------------------

bool LoggedRequest::matches(const RequestMatch& m) const
{
    // Each set field of the match must agree and an unset one matches anything. An address matches
    // inside [address, address + count): a read of 10 registers at 100 matches 100 to 109, while a
    // request with count 0 matches only its exact address.
    if (m.unit && *m.unit != unit)
        return false;
    if (m.function && *m.function != function)
        return false;
    if (m.address) {
        const std::uint32_t a = *m.address;
        if (count == 0) {
            if (a != address)
                return false;
        } else if (a < address || a >= std::uint32_t(address) + count) {
            return false;
        }
    }
    return true;
}

// Builds one line such as "TCP unit 1 fn 3 addr 0 count 2", then any written values and the first
// applicable note: not for us, no reply, or the exception code.
std::string LoggedRequest::describe() const
{
    std::ostringstream s;
    s << transportName(transport) << " unit " << int(unit) << " fn " << int(function) << " addr " << address
      << " count " << count;
    if (!values.empty()) {
        s << " values";
        for (auto v : values)
            s << ' ' << v;
    }
    if (!forUs)
        s << " (not for us)";
    else if (!answered)
        s << " (no reply)";
    else if (exception)
        s << " (exception " << int(exception) << ')';
    return s.str();
}

std::vector<LoggedRequest> RequestLog::matching(const RequestMatch& m) const
{
    // Copies, oldest first, every entry the match accepts.
    std::vector<LoggedRequest> out;
    for (const auto& e : FEntries)
        if (e.matches(m))
            out.push_back(e);
    return out;
}

std::size_t RequestLog::count(const RequestMatch& m) const
{
    // Counts in place without copying entries.
    return static_cast<std::size_t>(std::count_if(FEntries.begin(), FEntries.end(),
                                                  [&](const LoggedRequest& e) { return e.matches(m); }));
}

std::optional<LoggedRequest> RequestLog::last(const RequestMatch& m) const
{
    // Searches from the newest entry and returns the first match, or nothing when none matches.
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
        if (it->matches(m))
            return *it;
    return std::nullopt;
}

std::vector<LoggedRequest> RequestLog::writes(std::optional<std::uint8_t> unit) const
{
    std::vector<LoggedRequest> out;
    // Only functions 6 and 16 count as writes, so coil writes (5 and 15) are left out; without a
    // unit every unit is included.
    for (const auto& e : FEntries)
        if ((e.function == 6 || e.function == 16) && (!unit || *unit == e.unit))
            out.push_back(e);
    return out;
}

std::vector<std::uint16_t> RequestLog::writesTo(std::uint16_t address) const
{
    std::vector<std::uint16_t> out;
    // One value per write covering the address, in log order: a function 16 at 100 with values 7
    // and 8 adds 8 to writesTo(101); a write whose values were not captured covers nothing.
    for (const auto& e : FEntries) {
        if (e.function != 6 && e.function != 16)
            continue;
        if (address >= e.address && std::uint32_t(address) < std::uint32_t(e.address) + e.values.size())
            out.push_back(e.values[address - e.address]);
    }
    return out;
}

std::size_t RequestLog::readsOf(std::uint16_t address, std::optional<std::uint16_t> count) const
{
    // Counts function 3 requests starting exactly at address, not ones that merely cover it; with
    // count given, the quantity must match too.
    return static_cast<std::size_t>(std::count_if(FEntries.begin(), FEntries.end(), [&](const LoggedRequest& e) {
        return e.function == 3 && e.address == address && (!count || *count == e.count);
    }));
}

std::string RequestLog::describe() const
{
    std::string out;
    // One line per entry, oldest first, each ending in a newline.
    for (const auto& e : FEntries)
        out += e.describe() + '\n';
    return out;
}

// --- Fault ----------------------------------------------------------------------------------

Fault Fault::noReply() { Fault f; f.kind = Kind::NoReply; return f; }
// Each factory starts from a default Fault and sets only the kind and that kind's own values.
Fault Fault::delayed(Millis ms) { Fault f; f.kind = Kind::Delay; f.delayMs = ms; return f; }
Fault Fault::exception(std::uint8_t code) { Fault f; f.kind = Kind::Exception; f.exceptionCode = code; return f; }
// Offsets are sorted so handleRequest sends the pieces in order: cuts {5, 2} become {2, 5} and
// send bytes 0 to 1, a gap, 2 to 4, a gap, then the rest.
Fault Fault::split(std::vector<std::size_t> cutOffsets, Millis gap)
{
    Fault f;
    f.kind = Kind::Split;
    std::sort(cutOffsets.begin(), cutOffsets.end());
    f.splitAt = std::move(cutOffsets);
    f.gapMs = gap;
    return f;
}
Fault Fault::badCrc() { Fault f; f.kind = Kind::BadCrc; return f; }
Fault Fault::wrongTransactionId() { Fault f; f.kind = Kind::WrongTransactionId; return f; }
Fault Fault::dropConnection(Millis refuseFor) { Fault f; f.kind = Kind::DropConnection; f.refuseMs = refuseFor; return f; }

// An explicit executes setting wins; otherwise no-reply, dropped-connection and exception faults
// skip execution, so registers stay unchanged, while delay, split, bad-CRC and
// wrong-transaction-id faults let the request take effect.
bool Fault::requestExecutes() const
{
    if (executes)
        return *executes;
    return !(kind == Kind::NoReply || kind == Kind::DropConnection || kind == Kind::Exception);
}

// --- Impl -----------------------------------------------------------------------------------

struct Simulator::Impl {
    // Passed to hooks and function handlers as the simulator they act on.
    Simulator& self;

    // Everything below that the test thread touches is guarded by mutex.
    mutable std::recursive_mutex mutex;
    // A condition_variable_any because the mutex it waits with is recursive; finishLog notifies it
    // and waitForRequests waits on it.
    mutable std::condition_variable_any logChanged;

    modbus_mapping_t* mapping = nullptr;   // the register bank (tab_registers, 65536)
    // Which register addresses exist; a read or write touching any absent address is refused with
    // an illegal-address exception, whatever mapping holds there.
    std::bitset<65536> present;
    // Unit ids answered, starting with unit 1 alone; answerAny answers every unit regardless of
    // the set.
    std::set<std::uint8_t> units{1};
    bool answerAny = false;

    struct Hook {
        // Each add function fills exactly one of check, write and read; the empty ones are skipped
        // in execute_.
        HookId id;
        std::uint32_t first, count;
        WriteCheck check;
        WriteHook write;
        ReadHook read;
        // Half-open overlap of [first, first + count) with [a, a + n): a hook at 10 with count 5
        // covers 10 to 14, so a request for 14 touches it and one for 15 does not.
        bool touches(std::uint32_t a, std::uint32_t n) const { return a < first + count && first < a + n; }
    };
    std::vector<Hook> hooks;
    HookId nextHookId = 1;
    // Function codes the test has taken over; execute_ looks here before any built-in handling,
    // even for 3, 6 and 16.
    std::map<std::uint8_t, FunctionHandler> functionHandlers;

    struct ActiveFault {
        // Faults are tried in the order added; the id lets removeFault find one.
        FaultId id;
        Fault fault;
    };
    std::vector<ActiveFault> faults;
    FaultId nextFaultId = 1;

    // A deque so that logLimit trimming drops the oldest entries off the front.
    std::deque<LoggedRequest> log;
    std::size_t logLimit = 0;   // 0: keep everything
    // When set, finishLog echoes each entry to stderr.
    bool verbose = false;

    // Owned here in install order; personality() returns the last one.
    std::vector<std::unique_ptr<Personality>> personalities;

    // Transport state. Set before the thread starts or on the thread only.
    Transport transport = Transport::Tcp;
    std::string address;
    // Atomic because port() reads it from any thread while start functions write it.
    std::atomic<std::uint16_t> port{0};
    std::string slavePath;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> isRunning{false};
    int wakeFd = -1;
    int listenFd = -1;
    int ptyMaster = -1;
    int ptySlave = -1;
    modbus_t* listenCtx = nullptr;
    modbus_t* parser = nullptr;
    int parserPair[2] = {-1, -1};   // [0] libmodbus's end, [1] ours

    struct Connection {
        int fd;
        std::vector<std::uint8_t> in;
    };
    std::vector<Connection> connections;   // thread only; count mirrored below
    std::atomic<std::size_t> connectionCount{0};
    // Added to every reply's delay; atomic because setReplyDelay writes it without the mutex.
    std::atomic<Millis> replyDelay{0};
    // Steady-clock time until which the listener stays closed; reopenListen also sets it to
    // schedule a retry.
    std::atomic<Millis> refuseUntil{0};
    // Set by dropConnections and consumed with exchange by run, so one request closes the
    // connections open at that turn.
    std::atomic<bool> dropAll{false};
    // Requests from other threads that change the connection state count up
    // `controlAsked`; the thread sets `controlDone` once it has applied them, so that
    // refuseConnections() and dropConnections() take effect before they return.
    std::mutex controlMutex;
    std::condition_variable controlCv;
    std::uint64_t controlAsked = 0;
    std::uint64_t controlDone = 0;

    void askControl()
    {
        // The ticket is taken under controlMutex, then the thread is woken so it reaches its
        // acknowledgment step without waiting out a poll timeout.
        std::unique_lock lock(controlMutex);
        const std::uint64_t ticket = ++controlAsked;
        lock.unlock();
        wake();
        // No wait when no thread runs or when the caller is the server thread, which could not
        // acknowledge while blocked here.
        if (!isRunning || std::this_thread::get_id() == thread.get_id())
            return;
        lock.lock();
        // Gives up after two seconds, or as soon as stop clears isRunning.
        controlCv.wait_for(lock, std::chrono::seconds(2), [&] { return controlDone >= ticket || !isRunning; });
    }

    // RTU bytes received but not yet cut into frames; rtuLastByte is when the latest arrived, for
    // the 30 ms silence rule.
    std::vector<std::uint8_t> rtuIn;
    Millis rtuLastByte = 0;

    explicit Impl(Simulator& s) : self(s)
    {
        // Only the holding-register table is allocated; ~Impl checks for null because the
        // allocation can fail.
        mapping = modbus_mapping_new(0, 0, 65536, 0);
    }
    ~Impl()
    {
        if (mapping)
            modbus_mapping_free(mapping);
    }

    void wake()
    {
        // With no eventfd yet or any more this does nothing; repeated wakes add to one counter and
        // yield one poll event.
        if (wakeFd >= 0) {
            std::uint64_t one = 1;
            [[maybe_unused]] auto rc = ::write(wakeFd, &one, sizeof one);
        }
    }

    bool setupParser(std::string* error)
    {
        // A connected Unix stream pair: libmodbus reads requests from and writes replies to [0],
        // while this code writes requests into and reads replies from [1].
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, parserPair) != 0) {
            if (error)
                *error = std::string("socketpair: ") + std::strerror(errno);
            return false;
        }
        // Only our end is non-blocking, so draining and reading replies return at once.
        setNonBlocking(parserPair[1]);
        // The address and port are never connected to; the context only lends libmodbus's TCP
        // framing, and its socket is replaced by the pair end next.
        parser = modbus_new_tcp("127.0.0.1", 502);
        if (!parser) {
            if (error)
                *error = "modbus_new_tcp failed";
            return false;
        }
        modbus_set_socket(parser, parserPair[0]);
        // The whole request is in the pair before libmodbus reads it; a short byte
        // timeout only matters for malformed requests whose length libmodbus misjudges.
        modbus_set_byte_timeout(parser, 0, 20000);
        // Each timeout is 0 seconds plus 20000 microseconds, that is 20 ms.
        modbus_set_response_timeout(parser, 0, 20000);
        modbus_set_indication_timeout(parser, 0, 20000);
        return true;
    }

    void teardown()
    {
        // Everything the start functions opened is closed or freed and reset to -1 or null, so
        // teardown after a failed start or a second call does no harm.
        for (auto& c : connections)
            closeFd(c.fd);
        connections.clear();
        connectionCount = 0;
        closeFd(listenFd);
        closeFd(ptyMaster);
        closeFd(ptySlave);
        closeFd(wakeFd);
        if (parser) {
            modbus_set_socket(parser, -1);
            modbus_free(parser);
            parser = nullptr;
        }
        if (listenCtx) {
            modbus_free(listenCtx);
            listenCtx = nullptr;
        }
        closeFd(parserPair[0]);
        closeFd(parserPair[1]);
        rtuIn.clear();
    }

    // Waits real time, returning early (false) when stop() was called.
    bool pause(Millis ms)
    {
        // Example: pause(200) at 5000 ends at 5200; polls last at most a second, and each wake-up
        // drains the eventfd and rechecks stopping.
        const Millis end = steadyNowMs() + ms;
        while (!stopping) {
            const Millis left = end - steadyNowMs();
            if (left <= 0)
                return true;
            pollfd p{wakeFd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<Millis>(left, 1000))) > 0) {
                // The loop looks at the flags behind a wake-up on its next turn anyway.
                std::uint64_t v;
                [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
            }
        }
        return false;
    }

    bool writeAll(int fd, const std::uint8_t* data, std::size_t len)
    {
        std::size_t done = 0;
        // Two seconds from the first attempt bound every retry of this write together.
        const Millis deadline = steadyNowMs() + 2000;
        while (done < len) {
            // Over TCP, MSG_NOSIGNAL makes a closed peer an error instead of SIGPIPE; RTU mode
            // writes the pseudo-terminal and the parser pair with plain write.
            ssize_t n = transport == Transport::Tcp ? ::send(fd, data + done, len - done, MSG_NOSIGNAL)
                                                    : ::write(fd, data + done, len - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A full buffer waits up to 50 ms for room, then retries until the deadline or a stop;
            // a zero return or any other error fails.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && steadyNowMs() < deadline && !stopping) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            return false;
        }
        return true;
    }

    // --- request processing (server thread) ---------------------------------------------

    bool takeFault(const LoggedRequest& req, Fault& out)
    {
        // Uses the first fault, in insertion order, that still has uses and matches the request,
        // copying it into out. A positive remaining is decremented and the fault removed at zero,
        // so remaining 2 serves two matching requests; any other non-zero value is never
        // decremented and the fault stays until removed.
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->fault.remaining == 0 || !req.matches(it->fault.match))
                continue;
            out = it->fault;
            if (it->fault.remaining > 0 && --it->fault.remaining == 0)
                faults.erase(it);
            return true;
        }
        return false;
    }

    // Feeds an MBAP frame to libmodbus; returns the parsed length or -1.
    int parse(const std::vector<std::uint8_t>& mbap, std::uint8_t* req)
    {
        // Stale bytes from an earlier exchange are drained first so modbus_receive sees only this
        // request; the result is libmodbus's request length with the request in req, or a
        // non-positive value on failure.
        drainPair();
        if (!writeAll(parserPair[1], mbap.data(), mbap.size()))
            return -1;
        int rc = modbus_receive(parser, req);
        return rc;
    }

    void drainPair()
    {
        // Empties both directions without blocking: our end may hold unread reply bytes and
        // libmodbus's end unread request bytes, for instance after a malformed frame.
        std::uint8_t junk[512];
        for (int side : {parserPair[0], parserPair[1]}) {
            for (;;) {
                ssize_t n = ::recv(side, junk, sizeof junk, MSG_DONTWAIT);
                if (n <= 0)
                    break;
            }
        }
    }

    std::vector<std::uint8_t> readReply()
    {
        // Collects what libmodbus has written so far; modbus_reply has sent its bytes before
        // returning, so they are waiting here.
        std::vector<std::uint8_t> out;
        std::uint8_t buf[512];
        for (;;) {
            ssize_t n = ::recv(parserPair[1], buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    static std::vector<std::uint8_t> makeMbap(std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                              std::size_t pduLen)
    {
        // MBAP header: transaction id, protocol id 0, then a length counting unit plus PDU; a
        // 5-byte PDU gives length 6 and a 12-byte frame.
        std::vector<std::uint8_t> f;
        f.reserve(7 + pduLen);
        const std::size_t len = pduLen + 1;
        f.push_back(static_cast<std::uint8_t>(tid >> 8));
        f.push_back(static_cast<std::uint8_t>(tid));
        f.push_back(0);
        f.push_back(0);
        f.push_back(static_cast<std::uint8_t>(len >> 8));
        f.push_back(static_cast<std::uint8_t>(len));
        f.push_back(unit);
        f.insert(f.end(), pdu, pdu + pduLen);
        return f;
    }

    // Describes the request from its PDU for the log.
    static void describePdu(LoggedRequest& r, const std::uint8_t* pdu, std::size_t len)
    {
        // Fills function, address, count and written values from the PDU, skipping fields it is
        // too short for: a function 16 with count 3 but only 4 data bytes logs 2 values.
        r.function = len ? pdu[0] : 0;
        if (len >= 5 && r.function >= 1 && r.function <= 6) {
            r.address = be16(pdu + 1);
            if (r.function == 6 || r.function == 5) {
                r.count = 1;
                if (r.function == 6)
                    r.values.push_back(be16(pdu + 3));
            } else {
                r.count = be16(pdu + 3);
            }
        } else if (len >= 6 && (r.function == 15 || r.function == 16)) {
            r.address = be16(pdu + 1);
            r.count = be16(pdu + 3);
            if (r.function == 16) {
                const std::size_t n = std::min<std::size_t>(r.count, (len - 6) / 2);
                for (std::size_t i = 0; i < n; ++i)
                    r.values.push_back(be16(pdu + 6 + 2 * i));
            }
        }
    }

    // Handles one complete request. pdu excludes unit/MBAP/CRC. Returns false when the
    // TCP connection must be closed.
    bool handleRequest(Transport via, int fd, std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                       std::size_t pduLen, std::vector<std::uint8_t> frame)
    {
        // The entry keeps the raw frame and a steady-clock time. Under the mutex the unit is
        // checked, a fault taken, the request executed and logged; drops, delays and writes happen
        // only after unlocking, so a slow reply never holds the lock.
        LoggedRequest entry;
        entry.transport = via;
        entry.unit = unit;
        entry.timeMs = steadyNowMs();
        entry.frame = std::move(frame);
        describePdu(entry, pdu, pduLen);

        // Unit 0 over RTU is a broadcast: it executes but is never answered; over TCP unit 0 is an
        // ordinary unit id.
        const bool broadcast = via == Transport::Rtu && unit == 0;
        std::vector<std::uint8_t> reply;   // MBAP reply bytes
        Fault fault;
        bool faulted = false;
        bool replyWanted = true;
        {
            std::lock_guard lock(mutex);
            entry.forUs = broadcast || answerAny || units.count(unit) > 0;
            if (!entry.forUs) {
                // A request for another unit is logged with forUs false and ignored, and the
                // connection stays open.
                finishLog(std::move(entry));
                return true;
            }
            faulted = takeFault(entry, fault);
            const bool execute = !faulted || fault.requestExecutes();
            replyWanted = !broadcast;

            // An exception fault answers with its code either way; when it also executes, which
            // needs an explicit executes setting, the real reply is discarded.
            if (faulted && fault.kind == Fault::Kind::Exception) {
                if (execute)
                    (void)safeExecute(via, tid, unit, pdu, pduLen, entry);
                reply = exceptionReply(tid, unit, pdu, pduLen, fault.exceptionCode);
                entry.exception = fault.exceptionCode;
            } else if (execute) {
                reply = safeExecute(via, tid, unit, pdu, pduLen, entry);
            } else {
                reply.clear();
            }
            // No reply goes out for no-reply and drop faults, broadcasts, or when execution
            // produced nothing, such as a malformed request; answered records this, and a reply
            // that is not sent logs no exception code.
            if (faulted && (fault.kind == Fault::Kind::NoReply || fault.kind == Fault::Kind::DropConnection))
                replyWanted = false;
            if (reply.empty())
                replyWanted = false;
            entry.answered = replyWanted;
            if (!replyWanted)
                entry.exception = 0;
            finishLog(entry);
        }

        if (faulted && fault.kind == Fault::Kind::DropConnection) {
            if (fault.refuseMs > 0) {
                // Closed before the peer sees its connection go, so its first
                // reconnect attempt is already refused.
                refuseUntil = steadyNowMs() + fault.refuseMs;
                closeFd(listenFd);
            }
            // Over TCP false makes onTcpReadable close the connection; an RTU line has nothing to
            // drop.
            return via != Transport::Tcp;
        }
        if (!replyWanted)
            return true;

        // The reply as it goes on the wire.
        std::vector<std::uint8_t> wire;
        if (via == Transport::Tcp) {
            // Transaction id 7 goes out as 8, and 0xFFFF wraps to 0.
            wire = reply;
            if (faulted && fault.kind == Fault::Kind::WrongTransactionId && wire.size() >= 2) {
                const std::uint16_t t = static_cast<std::uint16_t>(be16(wire.data()) + 1);
                wire[0] = static_cast<std::uint8_t>(t >> 8);
                wire[1] = static_cast<std::uint8_t>(t);
            }
        } else {
            // RTU drops the 6 MBAP header bytes, keeping unit and PDU, and appends the CRC low
            // byte first; the bad-CRC fault inverts the high byte.
            wire.assign(reply.begin() + 6, reply.end());   // unit + PDU
            const std::uint16_t crc = crc16Modbus(wire.data(), wire.size());
            wire.push_back(static_cast<std::uint8_t>(crc & 0xFF));
            wire.push_back(static_cast<std::uint8_t>(crc >> 8));
            if (faulted && fault.kind == Fault::Kind::BadCrc)
                wire.back() = static_cast<std::uint8_t>(~wire.back());
        }

        // Global and fault delays add: a 100 ms reply delay with a 50 ms delayed fault waits 150
        // ms, and meanwhile the server thread handles nothing else. A stop during the wait drops
        // the reply.
        const Millis delay = replyDelay + (faulted ? fault.delayMs : 0);
        if (delay > 0 && !pause(delay))
            return true;
        if (faulted && fault.kind == Fault::Kind::Split) {
            std::size_t from = 0;
            // Cuts past the end are clamped, and repeated or decreasing cuts skipped; every piece
            // written at a cut is followed by the gap, including the last one before the tail.
            for (std::size_t cut : fault.splitAt) {
                cut = std::min(cut, wire.size());
                if (cut <= from)
                    continue;
                if (!writeAll(fd, wire.data() + from, cut - from))
                    return via != Transport::Tcp;
                from = cut;
                if (!pause(fault.gapMs))
                    return true;
            }
            if (from < wire.size() && !writeAll(fd, wire.data() + from, wire.size() - from))
                return via != Transport::Tcp;
            return true;
        }
        // A failed write closes a TCP connection; on RTU it is ignored.
        if (!writeAll(fd, wire.data(), wire.size()))
            return via != Transport::Tcp;
        return true;
    }

    void finishLog(LoggedRequest entry)
    {
        // Echoes the entry to stderr when verbose, appends it, trims the oldest beyond logLimit
        // and wakes waitForRequests; the caller holds mutex.
        if (verbose)
            std::fprintf(stderr, "%s\n", entry.describe().c_str());
        log.push_back(std::move(entry));
        while (logLimit && log.size() > logLimit)
            log.pop_front();
        logChanged.notify_all();
    }

    std::vector<std::uint8_t> exceptionReply(std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                             std::size_t pduLen, std::uint8_t code)
    {
        // Sets the top bit of the function code: a refused function 3 answers 0x83 followed by the
        // code, and an empty PDU gives 0x80.
        const std::uint8_t ex[2] = {static_cast<std::uint8_t>((pduLen ? pdu[0] : 0) | 0x80), code};
        return makeMbap(tid, unit, ex, 2);
    }

    // A hook or handler that throws must not end the simulator's thread: the board
    // answers "server device failure" instead.
    std::vector<std::uint8_t> safeExecute(Transport via, std::uint16_t tid, std::uint8_t unit,
                                          const std::uint8_t* pdu, std::size_t pduLen, LoggedRequest& entry)
    {
        // Whatever the handler or a hook did before throwing stays done; only the reply and the
        // logged exception become server device failure.
        try {
            return execute_(via, tid, unit, pdu, pduLen, entry);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "simulator: request handler failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "simulator: request handler failed\n");
        }
        entry.exception = MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE;
        return exceptionReply(tid, unit, pdu, pduLen, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
    }

    // Carries the request out with the lock held and returns the MBAP reply (empty: none).
    std::vector<std::uint8_t> execute_(Transport via, std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                       std::size_t pduLen, LoggedRequest& entry)
    {
        // An empty PDU gets no reply at all.
        if (pduLen == 0)
            return {};
        const std::uint8_t fn = pdu[0];
        if (auto h = functionHandlers.find(fn); h != functionHandlers.end()) {
            // The handler sees the whole PDU and returns a reply PDU; no value or an empty one
            // means no reply, and a reply whose first byte has bit 7 set logs its second byte as
            // the exception.
            auto out = h->second(self, unit, std::span<const std::uint8_t>(pdu, pduLen));
            if (!out || out->empty())
                return {};
            if ((*out)[0] & 0x80 && out->size() >= 2)
                entry.exception = (*out)[1];
            return makeMbap(tid, unit, out->data(), out->size());
        }

        std::vector<std::uint8_t> mbap = makeMbap(tid, unit, pdu, pduLen);
        std::uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
        const int reqLen = parse(mbap, req);
        if (reqLen <= 0)
            return {};   // malformed: a board ignores what it cannot frame

        // Records the code and has libmodbus build the exception reply for the parsed request,
        // draining the pair first so only that reply is read back.
        auto refuse = [&](std::uint8_t code) {
            entry.exception = code;
            drainPair();
            modbus_reply_exception(parser, req, code);
            return readReply();
        };

        // Built in are only 3 (read holding registers), 6 (write one) and 16 (write several);
        // everything else, coils included, is an illegal function unless a handler is set.
        if (fn != 3 && fn != 6 && fn != 16)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);

        // Functions 3 and 6 need 5 bytes; 16 needs 6 plus its byte count, e.g. 10 bytes for two
        // registers.
        if (pduLen < 5 || (fn == 16 && pduLen < 6u + pdu[5]))
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        const std::uint16_t addr = be16(pdu + 1);
        std::uint32_t count = 1;
        if (fn == 3) {
            count = be16(pdu + 3);
            if (count < 1 || count > MODBUS_MAX_READ_REGISTERS)
                return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        } else if (fn == 16) {
            count = be16(pdu + 3);
            // The byte count must be twice the quantity, so writing 2 registers needs pdu[5] = 4,
            // and the quantity must lie within libmodbus's per-request limit.
            if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || pdu[5] != count * 2)
                return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        }
        // Every address in the range must exist: reading 3 registers at 65534 reaches past 65536
        // and fails, as does a range with one absent address.
        if (std::uint32_t(addr) + count > 65536 || !existsAll(addr, count))
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);

        if (fn == 3) {
            ReadEvent ev{via, unit, addr, static_cast<std::uint16_t>(count)};
            // Read hooks run before libmodbus builds the reply, so values they store in mapping
            // are what the client receives.
            auto snapshot = hooks;   // a hook may add or remove hooks
            for (auto& h : snapshot)
                if (h.read && h.touches(addr, count))
                    h.read(self, ev);
            drainPair();
            modbus_reply(parser, req, reqLen, mapping);
            return readReply();
        }

        // The event carries the values parsed into the log entry: one for function 6, all of them
        // for 16.
        WriteEvent ev{via, unit, fn, addr, entry.values};
        auto snapshot = hooks;
        for (auto& h : snapshot) {
            if (h.check && h.touches(addr, count)) {
                // Checks run in hook order and the first non-zero code refuses the write before
                // mapping changes.
                if (std::uint8_t code = h.check(self, ev))
                    return refuse(code);
            }
        }
        drainPair();
        modbus_reply(parser, req, reqLen, mapping);
        auto reply = readReply();
        // Write hooks run after modbus_reply has stored the values, so they see the new register
        // contents; the reply is already captured.
        for (auto& h : snapshot)
            if (h.write && h.touches(addr, count))
                h.write(self, ev);
        return reply;
    }

    bool existsAll(std::uint32_t first, std::uint32_t count) const
    {
        // first + count is 32-bit, so 65535 plus 2 gives 65537 and fails before the bitset is
        // indexed; a count of 0 succeeds.
        if (first + count > 65536)
            return false;
        for (std::uint32_t a = first; a < first + count; ++a)
            if (!present.test(a))
                return false;
        return true;
    }

    // --- transports (server thread) ---------------------------------------------------------

    void onTcpReadable(Connection& c, bool& keep)
    {
        // One recv per readiness, up to 1024 bytes; end of stream or a hard error closes the
        // connection, while EAGAIN or EINTR just waits for more.
        std::uint8_t buf[1024];
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            keep = false;
            return;
        }
        if (n < 0)
            return;
        c.in.insert(c.in.end(), buf, buf + n);
        // Every complete frame in the buffer is handled, so requests arriving together are all
        // answered; MBAP bytes 4 to 5 count unit plus PDU, so a read request with 6 makes a
        // 12-byte frame.
        while (c.in.size() >= 7) {
            const std::size_t len = be16(c.in.data() + 4);
            if (len < 2 || len > 254) {   // not Modbus TCP: give up on this peer
                keep = false;
                return;
            }
            if (c.in.size() < 6 + len)
                break;
            std::vector<std::uint8_t> frame(c.in.begin(), c.in.begin() + 6 + static_cast<long>(len));
            c.in.erase(c.in.begin(), c.in.begin() + 6 + static_cast<long>(len));
            const std::uint16_t tid = be16(frame.data());
            const std::uint8_t unit = frame[6];
            std::vector<std::uint8_t> pdu(frame.begin() + 7, frame.end());
            // A request can take long through delays or splits, so stop is checked after each one.
            if (!handleRequest(Transport::Tcp, c.fd, tid, unit, pdu.data(), pdu.size(), std::move(frame))) {
                keep = false;
                return;
            }
            if (stopping)
                return;
        }
    }

    // Takes whole frames off the front of the RTU buffer. With idle set, a partial
    // frame whose length cannot be known is taken as a frame if its CRC checks.
    void processRtu(bool idle)
    {
        // rtuIn[0] is the unit and the PDU starts at [1]; a frame is unit, PDU and 2 CRC bytes, so
        // a function 3 read is 1 + 5 + 2 = 8 bytes.
        while (!rtuIn.empty() && !stopping) {
            if (rtuIn.size() < 2) {
                if (idle)
                    rtuIn.clear();
                return;
            }
            int pduLen = expectedRequestPduLength(rtuIn.data() + 1, rtuIn.size() - 1);
            bool customFn;
            {
                // The test thread may change handlers, hence the lock; a custom handler makes the
                // length unknown even for a standard code.
                std::lock_guard lock(mutex);
                customFn = functionHandlers.count(rtuIn[1]) > 0;
            }
            if (customFn || pduLen == 0) {
                // Length unknown from the header: wait for the line to go quiet.
                if (!idle)
                    return;
                // At idle everything buffered is one frame: 10 bytes give a 7-byte PDU, and fewer
                // than 4 bytes are discarded.
                pduLen = static_cast<int>(rtuIn.size()) - 3;
                if (pduLen < 1) {
                    rtuIn.clear();
                    return;
                }
            }
            if (pduLen < 0 || rtuIn.size() < static_cast<std::size_t>(pduLen) + 3) {
                if (idle)
                    rtuIn.clear();   // a fragment followed by silence is dropped
                return;
            }
            const std::size_t total = static_cast<std::size_t>(pduLen) + 3;
            const std::uint16_t crc = crc16Modbus(rtuIn.data(), total - 2);
            // A mismatch discards the whole buffer, including any bytes after this frame.
            if (rtuIn[total - 2] != (crc & 0xFF) || rtuIn[total - 1] != (crc >> 8)) {
                rtuIn.clear();   // bad CRC: a board ignores the frame
                return;
            }
            std::vector<std::uint8_t> frame(rtuIn.begin(), rtuIn.begin() + static_cast<long>(total));
            rtuIn.erase(rtuIn.begin(), rtuIn.begin() + static_cast<long>(total));
            // RTU has no transaction id, so 0 is passed; the result is ignored because there is no
            // connection to close.
            handleRequest(Transport::Rtu, ptyMaster, 0, frame[0], frame.data() + 1, total - 3, frame);
        }
    }

    void reopenListen()
    {
        // Does nothing while listening or without a context, as in RTU mode; listenCtx carries the
        // port found at start, so the listener returns on the same port.
        if (listenFd >= 0 || !listenCtx)
            return;
        listenFd = modbus_tcp_listen(listenCtx, 16);
        if (listenFd >= 0) {
            setNonBlocking(listenFd);
            ::fcntl(listenFd, F_SETFD, FD_CLOEXEC);
        } else {
            refuseUntil = steadyNowMs() + 200;   // port taken meanwhile: try again later
        }
    }

    void run()
    {
        constexpr Millis kRtuGapMs = 30;
        while (!stopping) {
            // The exchange consumes the request, so connections opened later stay until the next
            // dropConnections.
            if (dropAll.exchange(false)) {
                for (auto& c : connections)
                    closeFd(c.fd);
                connections.clear();
                connectionCount = 0;
            }
            // Listener state follows refuseUntil on every turn: closed while it lies ahead,
            // reopened once it has passed.
            if (transport == Transport::Tcp) {
                const Millis until = refuseUntil;
                if (until > steadyNowMs())
                    closeFd(listenFd);
                else
                    reopenListen();
            }
            {
                std::lock_guard lock(controlMutex);
                // Acknowledges every ticket taken so far; askControl callers holding tickets up to
                // controlAsked stop waiting.
                controlDone = controlAsked;
            }
            controlCv.notify_all();

            std::vector<pollfd> fds;
            // Index 0 is the eventfd, index 1 the listener when open, then connections in vector
            // order from firstConn, with the pseudo-terminal last when present.
            fds.push_back({wakeFd, POLLIN, 0});
            if (listenFd >= 0)
                fds.push_back({listenFd, POLLIN, 0});
            const std::size_t firstConn = fds.size();
            for (auto& c : connections)
                fds.push_back({c.fd, POLLIN, 0});
            if (ptyMaster >= 0)
                fds.push_back({ptyMaster, POLLIN, 0});

            int timeout = 1000;
            // Pending RTU bytes shorten the poll to the end of the 30 ms silence: last byte at
            // 2000 and now 2025 leaves 5 ms.
            if (!rtuIn.empty())
                timeout = static_cast<int>(std::max<Millis>(0, rtuLastByte + kRtuGapMs - steadyNowMs()));
            if (transport == Transport::Tcp && listenFd < 0 && listenCtx) {
                const Millis left = refuseUntil - steadyNowMs();
                // While refusing, poll returns by refuseUntil so the listener reopens on time; a
                // deadline already past gives 0.
                timeout = static_cast<int>(std::clamp<Millis>(left, 0, timeout));
            }
            int rc = ::poll(fds.data(), fds.size(), timeout);
            if (rc < 0 && errno != EINTR)
                break;
            if (stopping)
                break;
            // Reading the eventfd resets its counter, so the next poll does not return at once.
            if (fds[0].revents & POLLIN) {
                std::uint64_t v;
                [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
            }
            std::size_t i = 1;
            if (listenFd >= 0) {
                if (fds[i].revents & POLLIN) {
                    // Accepted sockets are non-blocking, and TCP_NODELAY sends each small write
                    // without delay, so split pieces leave separately.
                    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd >= 0) {
                        int one = 1;
                        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        connections.push_back({fd, {}});
                        connectionCount = connections.size();
                    }
                }
                ++i;
            }
            // Connections: the vector may not change while we walk the poll results,
            // except for closing, which we collect.
            const std::size_t nConn = fds.size() - firstConn - (ptyMaster >= 0 ? 1 : 0);
            std::vector<int> toClose;
            // The walk ends early on a stop, leaving later connections' events unhandled.
            for (std::size_t k = 0; k < nConn && k < connections.size(); ++k) {
                const short re = fds[firstConn + k].revents;
                if (!re)
                    continue;
                bool keep = true;
                if (re & (POLLIN | POLLHUP | POLLERR))
                    onTcpReadable(connections[k], keep);
                if (!keep)
                    toClose.push_back(connections[k].fd);
                if (stopping)
                    break;
            }
            if (!toClose.empty()) {
                // Connections are removed by descriptor only after the walk, keeping
                // connections[k] aligned with its poll entry during it.
                std::erase_if(connections, [&](Connection& c) {
                    if (std::find(toClose.begin(), toClose.end(), c.fd) == toClose.end())
                        return false;
                    closeFd(c.fd);
                    return true;
                });
                connectionCount = connections.size();
            }
            if (ptyMaster >= 0) {
                // The pseudo-terminal entry is the last one whenever ptyMaster is open.
                const short re = fds.back().revents;
                if (re & POLLIN) {
                    std::uint8_t buf[512];
                    ssize_t n = ::read(ptyMaster, buf, sizeof buf);
                    if (n > 0) {
                        if (rtuIn.size() > 2 * MODBUS_RTU_MAX_ADU_LENGTH)
                            rtuIn.clear();   // a stream without pauses is no request
                        rtuIn.insert(rtuIn.end(), buf, buf + n);
                        rtuLastByte = steadyNowMs();
                        processRtu(false);
                    }
                } else if (!rtuIn.empty() && steadyNowMs() - rtuLastByte >= kRtuGapMs) {
                    // No new bytes: once 30 ms have passed since the last, the leftovers are
                    // handled as a finished transmission.
                    processRtu(true);
                }
            }
        }
    }

    // Fails before the thread exists on an eventfd or socketpair error; flags are reset here so a
    // restart after stop begins clean.
    bool startThread(std::string* error)
    {
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) {
            if (error)
                *error = std::string("eventfd: ") + std::strerror(errno);
            return false;
        }
        if (!setupParser(error))
            return false;
        stopping = false;
        refuseUntil = 0;
        dropAll = false;
        isRunning = true;
        thread = std::thread([this] { run(); });
        return true;
    }
};

// --- Simulator ------------------------------------------------------------------------------

Simulator::Simulator() : FImpl(std::make_unique<Impl>(*this)) {}

Simulator::~Simulator()
{
    stop();
}

// Any running instance is stopped first, so this also restarts the simulator.
bool Simulator::startTcp(const std::string& address, std::uint16_t port, std::string* error)
{
    stop();
    Impl& d = *FImpl;
    d.transport = Transport::Tcp;
    d.address = address;
    // libmodbus takes an unparsable address as "any": check it here so that a typo
    // never opens the simulator to the whole network.
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        if (error)
            *error = "not an IPv4 address: " + address;
        return false;
    }
    d.listenCtx = modbus_new_tcp(address.c_str(), port);
    if (!d.listenCtx) {
        if (error)
            *error = "cannot use address " + address;
        return false;
    }
    // Up to 16 pending connections may queue before accept.
    d.listenFd = modbus_tcp_listen(d.listenCtx, 16);
    if (d.listenFd < 0) {
        if (error)
            *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + modbus_strerror(errno);
        d.teardown();
        return false;
    }
    setNonBlocking(d.listenFd);
    ::fcntl(d.listenFd, F_SETFD, FD_CLOEXEC);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // With port 0 the kernel picks a free port; getsockname reads it back, so port() reports the
    // bound port.
    if (::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    d.port = port;
    // Re-listening after a refusal must get the same port.
    modbus_free(d.listenCtx);
    // With port 0 the old context would bind some other free port on re-listening.
    d.listenCtx = modbus_new_tcp(address.c_str(), port);
    // On failure the listener and context are closed again.
    if (!d.startThread(error)) {
        d.teardown();
        return false;
    }
    return true;
}

// Stops first; openSerialPty supplies the master, the slave descriptor held until teardown, and
// the slave path for clients to open.
bool Simulator::startPty(std::string* error)
{
    stop();
    Impl& d = *FImpl;
    d.transport = Transport::Rtu;
    if (!openSerialPty(d.ptyMaster, d.ptySlave, d.slavePath, error)) {
        d.teardown();
        return false;
    }
    if (!d.startThread(error)) {
        d.teardown();
        return false;
    }
    return true;
}

// Joins a started thread after setting stopping and waking it, then releases askControl waiters
// and closes all descriptors; calling it again does nothing more.
void Simulator::stop()
{
    Impl& d = *FImpl;
    if (d.thread.joinable()) {
        d.stopping = true;
        d.wake();
        d.thread.join();
    }
    d.isRunning = false;
    d.controlCv.notify_all();
    d.teardown();
}

// These read without the request mutex; isRunning and port are atomic.
bool Simulator::running() const { return FImpl->isRunning; }
std::uint16_t Simulator::port() const { return FImpl->port; }
std::string Simulator::slavePath() const { return FImpl->slavePath; }
Transport Simulator::transport() const { return FImpl->transport; }

// Marks addresses as existing, clamped at 65535: first 65530 with count 10 sets only 65530 to
// 65535. Values are untouched.
void Simulator::addRange(std::uint16_t first, std::uint32_t count)
{
    std::lock_guard lock(FImpl->mutex);
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a < 65536; ++a)
        FImpl->present.set(a);
}

// Removed addresses keep their values in mapping, but every request touching them is refused.
void Simulator::removeRange(std::uint16_t first, std::uint32_t count)
{
    std::lock_guard lock(FImpl->mutex);
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a < 65536; ++a)
        FImpl->present.reset(a);
}

bool Simulator::exists(std::uint16_t address) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->present.test(address);
}

bool Simulator::existsAll(std::uint16_t first, std::uint32_t count) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->existsAll(first, count);
}

// Sets the value whether or not the address exists; the 65536-entry table covers every 16-bit
// address.
void Simulator::setRegister(std::uint16_t address, std::uint16_t value)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->mapping->tab_registers[address] = value;
}

void Simulator::setRegisters(std::uint16_t first, std::span<const std::uint16_t> values)
{
    std::lock_guard lock(FImpl->mutex);
    // Values that would land past 65535 are dropped.
    for (std::size_t i = 0; i < values.size() && first + i < 65536; ++i)
        FImpl->mapping->tab_registers[first + i] = values[i];
}

void Simulator::setRegisters(std::uint16_t first, std::initializer_list<std::uint16_t> values)
{
    setRegisters(first, std::span<const std::uint16_t>(values.begin(), values.size()));
}

// Two's complement: -1 stores 0xFFFF, and getSigned reverses it.
void Simulator::setSigned(std::uint16_t address, std::int16_t value)
{
    setRegister(address, static_cast<std::uint16_t>(value));
}

std::uint16_t Simulator::getRegister(std::uint16_t address) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->mapping->tab_registers[address];
}

std::int16_t Simulator::getSigned(std::uint16_t address) const
{
    return static_cast<std::int16_t>(getRegister(address));
}

// Clamped like addRange; a count of 0 gives an empty vector.
std::vector<std::uint16_t> Simulator::getRegisters(std::uint16_t first, std::uint32_t count) const
{
    std::lock_guard lock(FImpl->mutex);
    std::vector<std::uint16_t> out;
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a < 65536; ++a)
        out.push_back(FImpl->mapping->tab_registers[a]);
    return out;
}

// Replaces the whole set; empty with answerAny off leaves only RTU broadcasts executed.
void Simulator::setUnits(std::set<std::uint8_t> units)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->units = std::move(units);
}

void Simulator::addUnit(std::uint8_t unit)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->units.insert(unit);
}

void Simulator::removeUnit(std::uint8_t unit)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->units.erase(unit);
}

std::set<std::uint8_t> Simulator::units() const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->units;
}

void Simulator::setAnswerAnyUnit(bool on)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->answerAny = on;
}

// Leaves out unit 0, which handleRequest accepts over RTU as a broadcast regardless.
bool Simulator::answers(std::uint8_t unit) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->answerAny || FImpl->units.count(unit) > 0;
}

HookId Simulator::addWriteCheck(std::uint16_t first, std::uint32_t count, WriteCheck check)
{
    std::lock_guard lock(FImpl->mutex);
    // Ids start at 1 and are shared by all three hook kinds; a hook lasts until removeHook.
    const HookId id = FImpl->nextHookId++;
    FImpl->hooks.push_back({id, first, count, std::move(check), {}, {}});
    return id;
}

HookId Simulator::addWriteHook(std::uint16_t first, std::uint32_t count, WriteHook hook)
{
    std::lock_guard lock(FImpl->mutex);
    const HookId id = FImpl->nextHookId++;
    FImpl->hooks.push_back({id, first, count, {}, std::move(hook), {}});
    return id;
}

HookId Simulator::addReadHook(std::uint16_t first, std::uint32_t count, ReadHook hook)
{
    std::lock_guard lock(FImpl->mutex);
    const HookId id = FImpl->nextHookId++;
    FImpl->hooks.push_back({id, first, count, {}, {}, std::move(hook)});
    return id;
}

// An unknown id removes nothing.
void Simulator::removeHook(HookId id)
{
    std::lock_guard lock(FImpl->mutex);
    std::erase_if(FImpl->hooks, [id](const Impl::Hook& h) { return h.id == id; });
}

void Simulator::setFunctionHandler(std::uint8_t function, FunctionHandler handler)
{
    std::lock_guard lock(FImpl->mutex);
    // An empty handler removes the override and built-in handling returns for that code.
    if (handler)
        FImpl->functionHandlers[function] = std::move(handler);
    else
        FImpl->functionHandlers.erase(function);
}

Personality& Simulator::install(std::unique_ptr<Personality> personality)
{
    // The lock is recursive, so the personality's install may call back into the simulator while
    // it is held; the personality is stored before install runs.
    std::lock_guard lock(FImpl->mutex);
    Personality& ref = *personality;
    FImpl->personalities.push_back(std::move(personality));
    ref.install(*this);
    return ref;
}

Personality* Simulator::personality() const
{
    std::lock_guard lock(FImpl->mutex);
    // Returns the most recently installed personality, or null when none is installed.
    return FImpl->personalities.empty() ? nullptr : FImpl->personalities.back().get();
}

FaultId Simulator::addFault(Fault fault)
{
    std::lock_guard lock(FImpl->mutex);
    const FaultId id = FImpl->nextFaultId++;
    // A fault with remaining 0 is never stored and never fires, though it still uses an id.
    if (fault.remaining != 0)
        FImpl->faults.push_back({id, std::move(fault)});
    return id;
}

void Simulator::removeFault(FaultId id)
{
    std::lock_guard lock(FImpl->mutex);
    // An unknown id removes nothing.
    std::erase_if(FImpl->faults, [id](const Impl::ActiveFault& f) { return f.id == id; });
}

void Simulator::clearFaults()
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->faults.clear();
}

// Counts faults still stored; counted faults whose uses ran out are gone already.
std::size_t Simulator::pendingFaults() const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->faults.size();
}

void Simulator::setReplyDelay(Millis ms)
{
    // Negative values are stored as 0.
    FImpl->replyDelay = ms < 0 ? 0 : ms;
}

void Simulator::refuseConnections(Millis duration)
{
    // Open connections are untouched; askControl waits for the thread's acknowledgment, and
    // refuseConnections(500) keeps new connections out for half a second from now.
    FImpl->refuseUntil = steadyNowMs() + duration;
    FImpl->askControl();
}

void Simulator::dropConnections()
{
    // The listener keeps accepting; only connections open when the thread handles the flag are
    // closed.
    FImpl->dropAll = true;
    FImpl->askControl();
}

// Reads the atomic mirror the server thread updates, since connections itself belongs to that
// thread.
std::size_t Simulator::connectionCount() const { return FImpl->connectionCount; }

RequestLog Simulator::log() const
{
    std::lock_guard lock(FImpl->mutex);
    // A copy, so the caller reads it without the lock while requests keep being logged.
    return RequestLog(std::vector<LoggedRequest>(FImpl->log.begin(), FImpl->log.end()));
}

void Simulator::clearLog()
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->log.clear();
}

std::size_t Simulator::requestCount(const RequestMatch& m) const
{
    std::lock_guard lock(FImpl->mutex);
    // Counts in place under the lock, without copying the log.
    return static_cast<std::size_t>(std::count_if(FImpl->log.begin(), FImpl->log.end(),
                                                  [&](const LoggedRequest& e) { return e.matches(m); }));
}

bool Simulator::waitForRequests(std::size_t n, Millis timeoutMs, const RequestMatch& m) const
{
    std::unique_lock lock(FImpl->mutex);
    auto enough = [&] {
        return static_cast<std::size_t>(std::count_if(FImpl->log.begin(), FImpl->log.end(),
                                                      [&](const LoggedRequest& e) { return e.matches(m); })) >= n;
    };
    // True as soon as n matching entries are present, checked now and after every new entry, or
    // false after timeoutMs; entries trimmed by the limit or clearLog no longer count.
    return FImpl->logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), enough);
}

void Simulator::setLogLimit(std::size_t maxEntries)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->logLimit = maxEntries;
    // 0 removes the limit; a smaller limit drops the oldest entries at once.
    while (maxEntries && FImpl->log.size() > maxEntries)
        FImpl->log.pop_front();
}

void Simulator::setVerbose(bool on)
{
    std::lock_guard lock(FImpl->mutex);
    // Takes effect from the next logged request.
    FImpl->verbose = on;
}

// Holding this mutex stalls request handling, which takes it for every request.
std::recursive_mutex& Simulator::mutex() const { return FImpl->mutex; }

} // namespace sim
