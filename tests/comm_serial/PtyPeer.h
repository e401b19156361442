#pragma once
// A pseudo-terminal pair for the serial tests and benchmarks: our port opens the
// slave by its path, the far end works on the master. RtuServer runs a libmodbus
// RTU server (19200 8E1) on the master in its own thread.

#include <modbus/modbus.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace serialtest {

class PtyPair {
public:
    PtyPair()
    {
        if (::openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        SlavePath = ::ttyname(Slave);
        for (int fd : {Master, Slave}) {
            termios t {};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    ~PtyPair()
    {
        CloseMaster();
        if (Slave >= 0)
            ::close(Slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void CloseMaster()
    {
        if (Master >= 0)
            ::close(Master);
        Master = -1;
    }
    // Far end: write bytes, read what arrived within limitMs (at most n bytes).
    void Send(const std::vector<std::uint8_t>& bytes) const
    {
        [[maybe_unused]] auto r = ::write(Master, bytes.data(), bytes.size());
    }
    std::vector<std::uint8_t> Receive(std::size_t n, int limitMs = 5000) const { return ReceiveFrom(Master, n, limitMs); }

    // What arrived on any descriptor within limitMs (at most n bytes).
    static std::vector<std::uint8_t> ReceiveFrom(int fd, std::size_t n, int limitMs = 5000)
    {
        std::vector<std::uint8_t> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            std::uint8_t buf[512];
            const ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0)
                break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

    int Master = -1;
    int Slave = -1;   // kept open so that the master never sees a hang-up between opens
    std::string SlavePath;
};

class RtuServer {
public:
    RtuServer(int fd, int unit, int registers = 200)
    {
        FCtx = modbus_new_rtu("/dev/null", 19200, 'E', 8, 1);
        modbus_set_slave(FCtx, unit);
        modbus_set_socket(FCtx, fd);
        // A short wait for requests, so that the thread notices when to stop.
        modbus_set_indication_timeout(FCtx, 0, 50000);
        Map = modbus_mapping_new(0, 0, registers, 0);
        FThread = std::thread([this] { Run(); });
    }
    ~RtuServer()
    {
        FStop = true;
        FThread.join();
        modbus_mapping_free(Map);
        modbus_set_socket(FCtx, -1);
        modbus_free(FCtx);
    }
    RtuServer(const RtuServer&) = delete;
    RtuServer& operator=(const RtuServer&) = delete;

    std::vector<std::vector<std::uint8_t>> Requests()
    {
        std::lock_guard lock(FMutex);
        return FRequests;
    }
    // The register table may be read or written only under this lock while the server runs.
    std::mutex& MapMutex() { return FMutex; }
    modbus_mapping_t* Map = nullptr;

private:
    void Run()
    {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!FStop) {
            const int rc = modbus_receive(FCtx, query);
            if (rc <= 0)
                continue;
            std::lock_guard lock(FMutex);
            FRequests.emplace_back(query, query + rc);
            modbus_reply(FCtx, query, rc, Map);
        }
    }

    modbus_t* FCtx = nullptr;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::vector<std::vector<std::uint8_t>> FRequests;
};

} // namespace serialtest
