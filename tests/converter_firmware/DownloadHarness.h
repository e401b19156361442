#pragma once
// A stand-in for the main window around the download engine: it keeps what the window's
// controls would show (status memo, log memo, progress, buttons, CRC labels, stopwatch),
// owns the client and the window's Functions record, and identifies the converter on
// every connection as the window does (device name, then version). Used by the tests
// and the benchmark.

#include "comm/ModbusClient.h"
#include "comm/TCPModbusClient.h"
#include "comm/serial/SerialModbusClient.h"
#include "converter/FirmwareDownload.h"
#include "platform/core/VirtualEventLoop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fwtest {

// Runs the loop's pending work and waits (real time) for fds and posts until done();
// virtual time stands still, so no request time-out fires meanwhile.
inline bool Pump(platform::VirtualEventLoop& loop, const std::function<bool()>& done, int realMs = 10000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(realMs))
            return done();
        loop.waitForWork(5);
    }
    return true;
}

class Window {
public:
    explicit Window(platform::EventLoop& loop) : Loop(loop) {}

    // An Ethernet window talking to address:502.
    static std::unique_ptr<Window> Tcp(platform::EventLoop& loop, const std::string& address)
    {
        auto w = std::make_unique<Window>(loop);
        auto client = std::make_unique<TTCPModbusClient>(loop, CommVersion::Current);
        client->SetServerAddress(address);
        client->SetServerPort(502);
        Window* self = w.get();
        client->OnConnect = [self](void*, comm::ClientSocket*) {
            ++self->Connects;
            self->Identify();
        };
        client->OnDisconnect = [self](void*, comm::ClientSocket*) {
            ++self->Disconnects;
            self->Log.push_back("TCPModbusClientSocket OnDisconnect Event");
            self->DownloadEnabled = false;
        };
        client->OnEvent = [self](void*, const std::string& m) {
            if (m == "Event: OnError")
                self->Log.push_back(m);
        };
        w->Attach(std::move(client), true);
        return w;
    }

    // A serial window on COMn; the caller points the environment variable COMn at the
    // device (a pseudo-terminal).
    static std::unique_ptr<Window> Serial(platform::EventLoop& loop, int comNumber)
    {
        auto w = std::make_unique<Window>(loop);
        auto client = std::make_unique<TSerialModbusClient>(loop, CommVersion::Current);
        client->SetCommNumber(comNumber);
        Window* self = w.get();
        client->SetOnConnect([self](TCommPort*, int) {
            ++self->Connects;
            self->Identify();
        });
        client->SetOnDisconnect([self](TCommPort*) { ++self->Disconnects; });
        w->Attach(std::move(client), false);
        return w;
    }

    // A window on any client, which the caller has set up.
    void Attach(std::unique_ptr<TModbusClient> client, bool ethernet)
    {
        Client = std::move(client);
        Client->OnError = [this](TModbusClient*, const std::string& m) { Log.push_back(m); };
        Functions.OnExceptionReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t n) {
            ModbusExceptionReply(s, u, p, n);
        };
        Functions.OnReplyTimeout = [this](TModbusClient* s) { ModbusTimeout(s); };

        pellix::TFirmwareDownloadHooks h;
        h.Status.AddLine = [this](const std::string& s) {
            Memo.push_back(s);
            if (OnLine)
                OnLine(s);
        };
        h.Status.Append = [this](const std::string& s) {
            if (Memo.empty())
                Memo.push_back(s);
            else
                Memo.back() += s;
        };
        h.SetProgressPosition = [this](int p) { Progress = p; };
        h.SetProgressMax = [this](int m) { ProgressMax = m; };
        h.StopwatchReset = [this] { ++StopwatchResets; };
        h.StopwatchStart = [this] { StopwatchRunning = true; };
        h.StopwatchStop = [this] { StopwatchRunning = false; };
        h.SetButtons = [this](bool stop, bool download) {
            StopEnabled = stop;
            DownloadEnabled = download;
        };
        h.SetDownloadRunning = [this](bool running) { Running = running; };
        h.ShowProgramCrc = [this](const std::string& s) { ProgramCrc = s; };
        h.ShowIntFlashCrc = [this](const std::string& s) { IntCrc = s; };
        h.ShowExtFlashCrc = [this](const std::string& s) { ExtCrc = s; };
        h.SetWindowFunctions = [this](const FunctionsStr& f) { Functions = f; };
        h.ModbusExceptionReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t n) {
            ModbusExceptionReply(s, u, p, n);
        };
        h.ModbusTimeout = [this](TModbusClient* s) { ModbusTimeout(s); };
        h.CloseLink = [this] { Client->Close(); };
        h.OpenLink = [this] { Client->Open(); };
        Download = std::make_unique<pellix::TFirmwareDownload>(Loop, std::move(h));
        Download->SetClient(Client.get(), ethernet);
    }

    void ModbusExceptionReply(TModbusClient*, std::uint8_t unit, const std::uint8_t*, std::uint16_t)
    {
        Log.push_back("Exception: UnitID=" + std::to_string(unit));
    }
    void ModbusTimeout(TModbusClient*) { Log.push_back("Timeout"); }

    // The identification of the window: device name, then version, which resumes a
    // download after the Ethernet pause.
    void Identify()
    {
        Functions.OnGoodReply = [this](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
            DownloadEnabled = true;   // ShowDeviceName enables Download and Get Flash CRC
        };
        Client->ReadHoldingRegisters(255, 65502, 10, 3000, &Functions);
        Functions.OnGoodReply = [this](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
            ++Identifications;
            Download->DeviceIdentified();
        };
        Client->ReadHoldingRegisters(255, 0, 1, 3000, &Functions);
        Functions.OnGoodReply = nullptr;
    }

    // The Info page's socket-count read, with whatever the window's Functions holds.
    void ReadSocketCount()
    {
        Functions.OnGoodReply = [this](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
            ++SocketCounts;
        };
        Client->ReadHoldingRegisters(255, 27, 1, 3000, &Functions);
        Functions.OnGoodReply = nullptr;
    }

    bool MemoHas(const std::string& line) const
    {
        for (const auto& l : Memo)
            if (l == line)
                return true;
        return false;
    }
    const std::string& LastLine() const
    {
        static const std::string none;
        return Memo.empty() ? none : Memo.back();
    }

    platform::EventLoop& Loop;
    std::unique_ptr<TModbusClient> Client;
    std::unique_ptr<pellix::TFirmwareDownload> Download;
    FunctionsStr Functions;

    std::vector<std::string> Memo, Log;
    std::function<void(const std::string&)> OnLine;   // runs after each new memo line
    int Progress = 0;
    int ProgressMax = 131072;
    bool StopEnabled = false;
    bool DownloadEnabled = false;
    bool Running = false;
    std::string ProgramCrc, IntCrc, ExtCrc;
    bool StopwatchRunning = false;
    int StopwatchResets = 0;
    int Connects = 0, Disconnects = 0, Identifications = 0, SocketCounts = 0;
};

} // namespace fwtest
