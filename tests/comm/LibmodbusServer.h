/*
 * Runs a libmodbus TCP server on a background thread that polls the listening socket and every
 * accepted client every 20 ms, answering from one mapping of holding registers. The constructor
 * builds the context and mapping and starts listening before it starts the thread. The destructor
 * stops and joins the thread before closing sockets and freeing what that thread used. The test
 * thread's register access and the server thread's replies share the mapping under one mutex; the
 * flag and counters are atomics.
 */
#pragma once
// A Modbus TCP server built on libmodbus, running on its own thread: the independent
// peer of the TCP client's integration tests and benchmark. 200 holding registers;
// it can be told to stay silent (read requests but never answer).

#include <modbus.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LibmodbusServer {
public:
    static constexpr int Registers = 200;

    explicit LibmodbusServer(const std::string& ip, int port = 502)
    {
        FCtx = modbus_new_tcp(ip.c_str(), port);
        FMap = modbus_mapping_new(0, 0, Registers, 0);
        if (!FCtx || !FMap)
            throw std::runtime_error("libmodbus context");
        // A backlog of 4 pending connections.
        FListen = modbus_tcp_listen(FCtx, 4);
        if (FListen < 0) {
            modbus_mapping_free(FMap);
            modbus_free(FCtx);
            throw std::runtime_error("listen on " + ip + ": " + modbus_strerror(errno));
        }
        // Started last, once every member the thread reads is set.
        FThread = std::thread([this] { Run(); });
    }
    ~LibmodbusServer()
    {
        FStop = true;
        // Joining first matters: the thread polls these sockets until it sees FStop, at most one
        // 20 ms poll later.
        FThread.join();
        // FClients is touched only by the server thread, so after the join it is read without a
        // lock.
        for (int fd : FClients)
            ::close(fd);
        ::close(FListen);
        modbus_mapping_free(FMap);
        modbus_free(FCtx);
    }
    LibmodbusServer(const LibmodbusServer&) = delete;
    LibmodbusServer& operator=(const LibmodbusServer&) = delete;

    void SetSilent(bool silent) { FSilent = silent; }
    // i must lie in 0 to Registers - 1; nothing checks it.
    std::uint16_t Reg(int i)
    {
        std::lock_guard lock(FMutex);
        return FMap->tab_registers[i];
    }
    void SetReg(int i, std::uint16_t v)
    {
        std::lock_guard lock(FMutex);
        FMap->tab_registers[i] = v;
    }
    int Accepted() const { return FAccepted; }
    int Requests() const { return FRequests; }

private:
    void Run()
    {
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!FStop) {
            // Slot 0 is always the listening socket, so the client loop below starts at 1.
            std::vector<pollfd> fds{{FListen, POLLIN, 0}};
            for (int fd : FClients)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    FClients.push_back(fd);
                    ++FAccepted;
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                const int fd = fds[i].fd;
                modbus_set_socket(FCtx, fd);
                const int rc = modbus_receive(FCtx, query);
                // A failed receive drops the connection; fds is a copy, so erasing from FClients
                // is harmless here.
                if (rc < 0) {
                    ::close(fd);
                    std::erase(FClients, fd);
                    continue;
                }
                ++FRequests;
                // Silent mode still counts the request but sends nothing, so the client times out.
                if (rc > 0 && !FSilent) {
                    std::lock_guard lock(FMutex);
                    modbus_reply(FCtx, query, rc, FMap);
                }
            }
        }
    }

    modbus_t* FCtx = nullptr;
    modbus_mapping_t* FMap = nullptr;
    int FListen = -1;
    std::vector<int> FClients;
    std::mutex FMutex;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FSilent{false};
    std::atomic<int> FAccepted{0};
    std::atomic<int> FRequests{0};
    std::thread FThread;
};
