// One request, whichever transport brought it: the unit check, the faults, the hooks,
// libmodbus's reply through a socket pair, and the reply as it goes on the wire.

#include "sim/SimulatorImpl.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace sim {

// The TCP context is never connected: modbus_set_socket replaces its socket with one end of a UNIX
// socket pair. modbus_receive then parses whatever is written into the other end, and modbus_reply
// writes its reply back there.
bool Simulator::Impl::setupParser(std::string* error)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, parserPair) != 0) {
        if (error)
            *error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    setNonBlocking(parserPair[1]);
    // The host and port are only needed to create the context; no connection is made to them.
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
    // Sets the response and indication timeouts to 20 ms as well, so a request that libmodbus
    // cannot complete fails quickly instead of stalling the thread.
    modbus_set_response_timeout(parser, 0, 20000);
    modbus_set_indication_timeout(parser, 0, 20000);
    return true;
}

// Feeds an MBAP frame to libmodbus; returns the parsed length or -1.
int Simulator::Impl::parse(const std::vector<std::uint8_t>& mbap, std::uint8_t* req)
{
    // Empties the pair first so that bytes left over from an earlier failed parse or reply cannot
    // run into this frame.
    drainPair();
    if (!writeAll(parserPair[1], mbap.data(), mbap.size()))
        return -1;
    // On success this is the length of the request libmodbus placed in req; on error or timeout it
    // is -1.
    int rc = modbus_receive(parser, req);
    return rc;
}

// Reads both ends without blocking until nothing is left, discarding what it reads.
void Simulator::Impl::drainPair()
{
    std::uint8_t junk[512];
    for (int side : {parserPair[0], parserPair[1]}) {
        for (;;) {
            ssize_t n = ::recv(side, junk, sizeof junk, MSG_DONTWAIT);
            if (n <= 0)
                break;
        }
    }
}

// modbus_reply has already written the whole reply into the pair, so a non-blocking read until
// empty collects it. An empty result means libmodbus wrote nothing.
std::vector<std::uint8_t> Simulator::Impl::readReply()
{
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

// Header layout: transaction id, protocol id 0, then a length that counts the unit byte plus the
// PDU, then the unit byte. For a 5-byte PDU the length is 6 and the frame is 12 bytes.
std::vector<std::uint8_t> Simulator::Impl::makeMbap(std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                                    std::size_t pduLen)
{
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
void Simulator::Impl::describePdu(LoggedRequest& r, const std::uint8_t* pdu, std::size_t len)
{
    // Functions 1 to 6 need at least 5 bytes. Functions 5 and 6 get a count of 1, and only
    // function 6 logs its value. Functions 15 and 16 need 6 bytes.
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
            // Caps the logged values at what the PDU holds: a count of 10 with a 10-byte PDU logs
            // only (10-6)/2 = 2 values.
            const std::size_t n = std::min<std::size_t>(r.count, (len - 6) / 2);
            for (std::size_t i = 0; i < n; ++i)
                r.values.push_back(be16(pdu + 6 + 2 * i));
        }
    }
}

// Handles one complete request. pdu excludes unit/MBAP/CRC. Returns false when the
// TCP connection must be closed.
bool Simulator::Impl::handleRequest(Transport via, int fd, std::uint16_t tid, std::uint8_t unit,
                                    const std::uint8_t* pdu, std::size_t pduLen, std::vector<std::uint8_t> frame)
{
    LoggedRequest entry;
    entry.transport = via;
    entry.unit = unit;
    entry.timeMs = steadyNowMs();
    entry.frame = std::move(frame);
    describePdu(entry, pdu, pduLen);

    // Only an RTU request to unit 0 is a broadcast; over TCP, unit 0 is checked like any other
    // unit.
    const bool broadcast = via == Transport::Rtu && unit == 0;
    std::vector<std::uint8_t> reply;   // MBAP reply bytes
    Fault fault;
    bool faulted = false;
    bool replyWanted = true;
    {
        std::lock_guard lock(mutex);
        // A request for another unit is still logged, but it is never executed or answered.
        entry.forUs = broadcast || answerAny || units.count(unit) > 0;
        if (!entry.forUs) {
            finishLog(std::move(entry));
            return true;
        }
        // Whether a faulted request still runs depends on fault.requestExecutes().
        faulted = takeFault(entry, fault);
        const bool execute = !faulted || fault.requestExecutes();
        replyWanted = !broadcast;

        // An Exception fault may still execute the request for its side effects, but its reply is
        // always replaced by the configured exception code.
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
        // There is no reply for a broadcast, for NoReply and DropConnection faults, or when
        // execution produced nothing, such as a malformed frame. In those cases the exception is
        // cleared so the log does not show one that was never sent.
        if (faulted && (fault.kind == Fault::Kind::NoReply || fault.kind == Fault::Kind::DropConnection))
            replyWanted = false;
        if (reply.empty())
            replyWanted = false;
        entry.answered = replyWanted;
        if (!replyWanted)
            entry.exception = 0;
        // Logged under the lock, so waitForRequests sees the entry before any reply bytes leave.
        finishLog(entry);
    }

    // For TCP, returning false makes the caller close the connection. With refuseMs set, the
    // listening socket is also closed and refuseUntil records how long to refuse. For RTU there is
    // nothing to close, so it returns true.
    if (faulted && fault.kind == Fault::Kind::DropConnection) {
        if (fault.refuseMs > 0) {
            // Closed before the peer sees its connection go, so its first
            // reconnect attempt is already refused.
            refuseUntil = steadyNowMs() + fault.refuseMs;
            closeFd(listenFd);
        }
        return via != Transport::Tcp;
    }
    if (!replyWanted)
        return true;

    // The reply as it goes on the wire.
    std::vector<std::uint8_t> wire;
    if (via == Transport::Tcp) {
        wire = reply;
        // Adds one to the transaction id, wrapping in 16 bits: 0x0007 becomes 0x0008 and 0xFFFF
        // becomes 0x0000.
        if (faulted && fault.kind == Fault::Kind::WrongTransactionId && wire.size() >= 2) {
            const std::uint16_t t = static_cast<std::uint16_t>(be16(wire.data()) + 1);
            wire[0] = static_cast<std::uint8_t>(t >> 8);
            wire[1] = static_cast<std::uint8_t>(t);
        }
    } else {
        // Drops the six MBAP bytes (transaction id, protocol id, length) and appends the CRC low
        // byte first. BadCrc inverts the last byte, which is the CRC's high byte.
        wire.assign(reply.begin() + 6, reply.end());   // unit + PDU
        const std::uint16_t crc = crc16Modbus(wire.data(), wire.size());
        wire.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        wire.push_back(static_cast<std::uint8_t>(crc >> 8));
        if (faulted && fault.kind == Fault::Kind::BadCrc)
            wire.back() = static_cast<std::uint8_t>(~wire.back());
    }

    // The delay is the general reply delay plus the fault's own delay. When pause returns false,
    // the reply is not sent.
    const Millis delay = replyDelay + (faulted ? fault.delayMs : 0);
    if (delay > 0 && !pause(delay))
        return true;
    // Cuts are clamped to the frame, and a cut not past the previous one is skipped. For an 8-byte
    // frame with splitAt {3, 3, 20}, it writes bytes 0..3, pauses, skips the second 3, then writes
    // bytes 3..8 and pauses again.
    if (faulted && fault.kind == Fault::Kind::Split) {
        std::size_t from = 0;
        for (std::size_t cut : fault.splitAt) {
            cut = std::min(cut, wire.size());
            if (cut <= from)
                continue;
            // A failed write closes a TCP connection; on RTU the server keeps running.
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
    if (!writeAll(fd, wire.data(), wire.size()))
        return via != Transport::Tcp;
    return true;
}

std::vector<std::uint8_t> Simulator::Impl::exceptionReply(std::uint16_t tid, std::uint8_t unit,
                                                          const std::uint8_t* pdu, std::size_t pduLen,
                                                          std::uint8_t code)
{
    // Sets the high bit of the request's function code, so function 3 becomes 0x83; an empty PDU
    // gives 0x80.
    const std::uint8_t ex[2] = {static_cast<std::uint8_t>((pduLen ? pdu[0] : 0) | 0x80), code};
    return makeMbap(tid, unit, ex, 2);
}

// A hook or handler that throws must not end the simulator's thread: the board
// answers "server device failure" instead.
std::vector<std::uint8_t> Simulator::Impl::safeExecute(Transport via, std::uint16_t tid, std::uint8_t unit,
                                                       const std::uint8_t* pdu, std::size_t pduLen,
                                                       LoggedRequest& entry)
{
    try {
        return execute_(via, tid, unit, pdu, pduLen, entry);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "simulator: request handler failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "simulator: request handler failed\n");
    }
    // Reached only after a throw; the log then records the failure code that is sent.
    entry.exception = MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE;
    return exceptionReply(tid, unit, pdu, pduLen, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
}

// Carries the request out with the lock held and returns the MBAP reply (empty: none).
std::vector<std::uint8_t> Simulator::Impl::execute_(Transport via, std::uint16_t tid, std::uint8_t unit,
                                                    const std::uint8_t* pdu, std::size_t pduLen,
                                                    LoggedRequest& entry)
{
    // An empty PDU gets no reply.
    if (pduLen == 0)
        return {};
    const std::uint8_t fn = pdu[0];
    // A registered handler takes priority over the built-in functions, 3, 6 and 16 included. A
    // null or empty result means no reply, and a first byte with the high bit set is logged as an
    // exception.
    if (auto h = functionHandlers.find(fn); h != functionHandlers.end()) {
        auto out = h->second(self, unit, std::span<const std::uint8_t>(pdu, pduLen));
        if (!out || out->empty())
            return {};
        if ((*out)[0] & 0x80 && out->size() >= 2)
            entry.exception = (*out)[1];
        return makeMbap(tid, unit, out->data(), out->size());
    }

    // Wrapped in MBAP and passed through libmodbus, so a request that libmodbus cannot frame gets
    // no reply.
    std::vector<std::uint8_t> mbap = makeMbap(tid, unit, pdu, pduLen);
    std::uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
    const int reqLen = parse(mbap, req);
    if (reqLen <= 0)
        return {};   // malformed: a board ignores what it cannot frame

    // libmodbus builds the exception reply from the parsed request, and the pair is drained first
    // so only that reply is read back.
    auto refuse = [&](std::uint8_t code) {
        entry.exception = code;
        drainPair();
        modbus_reply_exception(parser, req, code);
        return readReply();
    };

    // Only functions 3, 6 and 16 are served; any other function gets an illegal-function
    // exception.
    if (fn != 3 && fn != 6 && fn != 16)
        return refuse(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);

    // For function 16, the byte count in pdu[5] must fit inside the PDU: a byte count of 4 needs
    // at least 10 bytes.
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
        // The byte count must equal twice the register count, so writing 2 registers needs a byte
        // count of 4.
        if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || pdu[5] != count * 2)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    }
    // If any address in the range is absent, the whole request is refused. Function 6 checks a
    // single address.
    if (std::uint32_t(addr) + count > 65536 || !existsAll(addr, count))
        return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);

    if (fn == 3) {
        ReadEvent ev{via, unit, addr, static_cast<std::uint16_t>(count)};
        // Read hooks run before libmodbus copies values out of the mapping, so a hook can update
        // the values this same read returns.
        auto snapshot = hooks;   // a hook may add or remove hooks
        for (auto& h : snapshot)
            if (h.read && h.touches(addr, count))
                h.read(self, ev);
        drainPair();
        modbus_reply(parser, req, reqLen, mapping);
        return readReply();
    }

    // The first check that returns a nonzero code refuses the write: later checks do not run and
    // the mapping is left unchanged. Otherwise libmodbus writes the mapping, and only then do the
    // write hooks see the stored values. The event carries the values that describePdu logged.
    WriteEvent ev{via, unit, fn, addr, entry.values};
    auto snapshot = hooks;
    for (auto& h : snapshot) {
        if (h.check && h.touches(addr, count)) {
            if (std::uint8_t code = h.check(self, ev))
                return refuse(code);
        }
    }
    drainPair();
    modbus_reply(parser, req, reqLen, mapping);
    auto reply = readReply();
    // Uses the same snapshot as the checks, so hooks added by a check wait for the next request.
    for (auto& h : snapshot)
        if (h.write && h.touches(addr, count))
            h.write(self, ev);
    return reply;
}

} // namespace sim
