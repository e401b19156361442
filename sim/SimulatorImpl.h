#pragma once
// The simulator's state behind sim::Simulator, shared by the files that make up its
// core. Internal to sim/: tests and personalities include sim/Simulator.h only.
//
// Which file holds what:
//   ServerThread.cpp    construction, start and stop, the server thread and its loop
//   TcpServer.cpp       Modbus TCP: listening, refusing, reading frames off connections
//   RtuServer.cpp       Modbus RTU on a pseudo-terminal: framing by length, CRC and pauses
//   RequestHandler.cpp  one request: unit check, faults, hooks, libmodbus's reply, the wire
//   RegisterBank.cpp    registers that exist, their values, unit ids, hooks, personalities
//   FaultInjection.cpp  faults, reply delay, refused and dropped connections
//   RequestLog.cpp      the request log and its queries

#include "sim/Simulator.h"

#include <modbus.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

namespace sim {

inline std::uint16_t crc16Modbus(const std::uint8_t* data, std::size_t len)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < len; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

inline void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

inline void setNonBlocking(int fd)
{
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

struct Simulator::Impl {
    Simulator& self;

    // Everything below that the test thread touches is guarded by mutex.
    mutable std::recursive_mutex mutex;
    mutable std::condition_variable_any logChanged;

    modbus_mapping_t* mapping = nullptr;   // the register bank (tab_registers, 65536)
    std::bitset<65536> present;
    std::set<std::uint8_t> units{1};
    bool answerAny = false;

    struct Hook {
        HookId id;
        std::uint32_t first, count;
        WriteCheck check;
        WriteHook write;
        ReadHook read;
        bool touches(std::uint32_t a, std::uint32_t n) const { return a < first + count && first < a + n; }
    };
    std::vector<Hook> hooks;
    HookId nextHookId = 1;
    std::map<std::uint8_t, FunctionHandler> functionHandlers;

    struct ActiveFault {
        FaultId id;
        Fault fault;
    };
    std::vector<ActiveFault> faults;
    FaultId nextFaultId = 1;

    std::deque<LoggedRequest> log;
    std::size_t logLimit = 0;   // 0: keep everything
    bool verbose = false;

    std::vector<std::unique_ptr<Personality>> personalities;

    // Transport state. Set before the thread starts or on the thread only.
    Transport transport = Transport::Tcp;
    std::string address;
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
    std::atomic<Millis> replyDelay{0};
    std::atomic<Millis> refuseUntil{0};
    std::atomic<bool> dropAll{false};
    // Requests from other threads that change the connection state count up
    // `controlAsked`; the thread sets `controlDone` once it has applied them, so that
    // refuseConnections() and dropConnections() take effect before they return.
    std::mutex controlMutex;
    std::condition_variable controlCv;
    std::uint64_t controlAsked = 0;
    std::uint64_t controlDone = 0;

    std::vector<std::uint8_t> rtuIn;
    Millis rtuLastByte = 0;

    explicit Impl(Simulator& s);
    ~Impl();

    // ServerThread.cpp
    void askControl();
    void wake();
    void teardown();
    bool pause(Millis ms);
    bool writeAll(int fd, const std::uint8_t* data, std::size_t len);
    void run();
    bool startThread(std::string* error);

    // TcpServer.cpp
    void onTcpReadable(Connection& c, bool& keep);
    void reopenListen();

    // RtuServer.cpp
    void processRtu(bool idle);

    // RequestHandler.cpp
    bool setupParser(std::string* error);
    int parse(const std::vector<std::uint8_t>& mbap, std::uint8_t* req);
    void drainPair();
    std::vector<std::uint8_t> readReply();
    static std::vector<std::uint8_t> makeMbap(std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                              std::size_t pduLen);
    static void describePdu(LoggedRequest& r, const std::uint8_t* pdu, std::size_t len);
    bool handleRequest(Transport via, int fd, std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                       std::size_t pduLen, std::vector<std::uint8_t> frame);
    std::vector<std::uint8_t> exceptionReply(std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                             std::size_t pduLen, std::uint8_t code);
    std::vector<std::uint8_t> safeExecute(Transport via, std::uint16_t tid, std::uint8_t unit,
                                          const std::uint8_t* pdu, std::size_t pduLen, LoggedRequest& entry);
    std::vector<std::uint8_t> execute_(Transport via, std::uint16_t tid, std::uint8_t unit, const std::uint8_t* pdu,
                                       std::size_t pduLen, LoggedRequest& entry);

    // RegisterBank.cpp
    bool existsAll(std::uint32_t first, std::uint32_t count) const;

    // FaultInjection.cpp
    bool takeFault(const LoggedRequest& req, Fault& out);

    // RequestLog.cpp
    void finishLog(LoggedRequest entry);
};

} // namespace sim
