#pragma once
// libmodbus's own client as the peer of the simulator tests: the simulator is checked
// against an implementation we did not write.

#include <modbus.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim::test {

class ModbusPeer {
public:
    // Replies that should come get this long, even on a loaded machine under sanitizers.
    static constexpr int kPatientMs = 3000;

    ModbusPeer() = default;

    // Shortens the response timeout while it lives, for requests that must stay unanswered.
    class ShortTimeout {
    public:
        ShortTimeout(ModbusPeer& peer, int ms) : FPeer(peer) { FPeer.setTimeout(ms); }
        ~ShortTimeout() { FPeer.setTimeout(kPatientMs); }
        ShortTimeout(const ShortTimeout&) = delete;
        ShortTimeout& operator=(const ShortTimeout&) = delete;

    private:
        ModbusPeer& FPeer;
    };
    [[nodiscard]] ShortTimeout shortTimeout(int ms) { return ShortTimeout(*this, ms); }

    static ModbusPeer tcp(const std::string& addr, std::uint16_t port, int unit)
    {
        ModbusPeer p;
        p.FCtx.reset(modbus_new_tcp(addr.c_str(), port));
        p.FRtu = false;
        p.init(unit);
        return p;
    }

    static ModbusPeer rtu(const std::string& path, int unit)
    {
        ModbusPeer p;
        p.FCtx.reset(modbus_new_rtu(path.c_str(), 19200, 'E', 8, 1));
        p.FRtu = true;
        p.init(unit);
        return p;
    }

    explicit operator bool() const { return FCtx && FConnected; }
    int lastErrno() const { return FErrno; }
    std::string error() const { return modbus_strerror(FErrno); }

    void setUnit(int unit) { modbus_set_slave(FCtx.get(), unit); }
    void setTimeout(int ms) { modbus_set_response_timeout(FCtx.get(), ms / 1000, (ms % 1000) * 1000); }
    void setByteTimeout(int ms) { modbus_set_byte_timeout(FCtx.get(), ms / 1000, (ms % 1000) * 1000); }

    bool connect()
    {
        if (FConnected)
            return true;
        FConnected = modbus_connect(FCtx.get()) == 0;
        if (!FConnected)
            FErrno = errno;
        return FConnected;
    }
    void close()
    {
        if (FConnected)
            modbus_close(FCtx.get());
        FConnected = false;
    }
    bool reconnect()
    {
        close();
        return connect();
    }
    void flush() { modbus_flush(FCtx.get()); }

    bool read(int addr, int n, std::vector<std::uint16_t>& out)
    {
        out.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0);
        return done(modbus_read_registers(FCtx.get(), addr, n, out.data()));
    }
    bool readInput(int addr, int n, std::vector<std::uint16_t>& out)
    {
        out.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0);
        return done(modbus_read_input_registers(FCtx.get(), addr, n, out.data()));
    }
    bool writeSingle(int addr, std::uint16_t v) { return done(modbus_write_register(FCtx.get(), addr, v)); }
    bool writeMultiple(int addr, std::vector<std::uint16_t> v)
    {
        return done(modbus_write_registers(FCtx.get(), addr, static_cast<int>(v.size()), v.data()));
    }

    // Sends {unit, function, data...} as it is (framing added by libmodbus; the only
    // way to reach unit 254, which modbus_set_slave refuses) and returns the reply's
    // PDU (function code first), or an empty vector when none came (see lastErrno()).
    // Over RTU the reply must carry the unit set with setUnit().
    std::vector<std::uint8_t> raw(std::vector<std::uint8_t> req)
    {
        if (modbus_send_raw_request(FCtx.get(), req.data(), static_cast<int>(req.size())) < 0) {
            FErrno = errno;
            return {};
        }
        std::uint8_t rsp[MODBUS_MAX_ADU_LENGTH];
        const int rc = modbus_receive_confirmation(FCtx.get(), rsp);
        if (rc < 0) {
            FErrno = errno;
            return {};
        }
        const int h = modbus_get_header_length(FCtx.get());
        const int tail = FRtu ? 2 : 0;
        if (rc < h + 1 + tail)
            return {};
        return std::vector<std::uint8_t>(rsp + h, rsp + rc - tail);
    }

    // The exception code of the reply to a raw request, 0 for a normal reply, -1 for none.
    int rawException(std::vector<std::uint8_t> req)
    {
        const auto pdu = raw(std::move(req));
        if (pdu.empty())
            return -1;
        return (pdu[0] & 0x80) && pdu.size() >= 2 ? pdu[1] : 0;
    }

    // RTU only: writes {unit, function, data...} plus CRC on the line and returns
    // whatever comes back (CRC included) until the line has been quiet for a while.
    std::vector<std::uint8_t> rawRtu(std::vector<std::uint8_t> frame, int firstMs = kPatientMs)
    {
        const std::uint16_t crc = crc16(frame);
        frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<std::uint8_t>(crc >> 8));
        return rawBytes(frame, firstMs);
    }
    std::vector<std::uint8_t> rawBytes(const std::vector<std::uint8_t>& bytes, int firstMs = kPatientMs, int quietMs = 100)
    {
        const int fd = modbus_get_socket(FCtx.get());
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return {};
        std::vector<std::uint8_t> out;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, out.empty() ? firstMs : quietMs) <= 0)
                break;
            std::uint8_t buf[300];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    static std::uint16_t crc16(const std::vector<std::uint8_t>& d)
    {
        std::uint16_t crc = 0xFFFF;
        for (std::uint8_t b : d) {
            crc ^= b;
            for (int i = 0; i < 8; ++i)
                crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        }
        return crc;
    }

private:
    struct Free {
        void operator()(modbus_t* c) const
        {
            modbus_close(c);
            modbus_free(c);
        }
    };

    void init(int unit)
    {
        if (!FCtx) {
            FErrno = errno;
            return;
        }
        modbus_set_slave(FCtx.get(), unit);
        setTimeout(kPatientMs);
        connect();
    }

    bool done(int rc)
    {
        if (rc < 0)
            FErrno = errno;
        return rc >= 0;
    }

    std::unique_ptr<modbus_t, Free> FCtx;
    bool FRtu = false;
    bool FConnected = false;
    int FErrno = 0;
};

} // namespace sim::test
