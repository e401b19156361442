// Another program built against the installed libcorvane.so through its pkg-config
// file (tools/install-check.sh): the public headers compile on their own, and the
// clients, their virtual functions and the helpers link and run.

#include "comm/ModbusCrc.h"
#include "comm/TCPModbusClient.h"
#include "comm/serial/SerialModbusClient.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A program brings its own event loop; the clients only ask for timers and watches here.
class NoLoop : public platform::EventLoop {
public:
    void post(Closure) override {}
    TimerId startTimer(platform::Millis, Closure) override { return ++FTimers; }
    void stopTimer(TimerId) override {}
    WatchId watchFd(int, unsigned, std::function<void(unsigned)>) override { return ++FWatches; }
    void updateFd(WatchId, unsigned) override {}
    void unwatchFd(WatchId) override {}
    platform::Millis now() const override { return 0; }
    bool runUntil(const std::function<bool()>& done, platform::Millis) override { return done(); }

private:
    TimerId FTimers = 0;
    WatchId FWatches = 0;
};

} // namespace

int main()
{
    NoLoop loop;
    const char* digits = "123456789";
    const auto crc = CalcCrc16(reinterpret_cast<const std::uint8_t*>(digits), std::strlen(digits));

    std::string refused;
    TTCPModbusClient tcp(loop, CommVersion::Older);
    tcp.OnError = [&](TModbusClient*, const std::string& message) { refused = message; };
    const bool sent = tcp.ReadHoldingRegisters(1, 0, 10, 3000, nullptr);
    TSerialModbusClient serial(loop, CommVersion::Current);

    std::printf("CRC %04X, closed link: %s \"%s\", serial client log level %d\n", crc, sent ? "sent" : "refused",
                refused.c_str(), serial.LogFileLevel());
    return crc == 0x4B37 && !sent && !refused.empty() ? 0 : 1;
}
