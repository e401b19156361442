#pragma once
// A converter manager window in a temporary program folder, driven in virtual time,
// talking to a simulated converter over real loopback TCP (or a pseudo-terminal).
// Virtual time moves only when a test advances it, so a request time-out never fires
// while a reply is on its way; real time is only spent waiting for the simulator.

#include "comm/ModbusHelpers.h"
#include "comm/TCPModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "converter/UPellix.h"
#include "platform/controls/Controls.h"
#include "platform/core/VirtualEventLoop.h"
#include "sim/Simulator.h"
#include "sim/personalities/ConverterBoard.h"
#include "sim/personalities/Vexo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace pellix_test {

// The wall clock behind the log stamps, fixed so log lines can be compared whole.
inline std::chrono::system_clock::time_point FixedWallTime() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1767323045678LL));
}

class PellixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/pellix-test-XXXXXX";
        char* made = mkdtemp(templ);
        ASSERT_NE(made, nullptr);
        Folder = std::string(made) + "/";
        platform::setProgramFolder(Folder);
        comm::SetWallClock([] { return FixedWallTime(); });
        TCommTestAccess::SetNextTransactionIdentifier(0);
    }

    void TearDown() override {
        Form.reset();
        Sim->stop();
        comm::SetWallClock(nullptr);
        platform::setProgramFolder("");
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }

    std::string Stamp() const { return comm::FormatDateTime(FixedWallTime()); }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(Folder + name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Folder + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    pellix::TMainForm& MakeForm() {
        Form = std::make_unique<pellix::TMainForm>(App);
        return *Form;
    }

    // Waits in real time (the simulator's replies), never moving virtual time.
    bool WaitFor(const std::function<bool()>& done, int maxMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Loop.waitForWork(20);
        }
        return true;
    }
    // Waits until the simulator has logged n requests, running the window meanwhile.
    bool WaitRequests(std::size_t n, int maxMs = 5000) {
        return WaitFor([&] { return Sim->log().size() >= n; }, maxMs);
    }
    // Lets outstanding replies arrive (and nothing else happen) for a short while.
    void Settle(int ms = 150) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) Loop.waitForWork(10);
    }

    // A fresh simulator in place of the current one.
    void NewSim() {
        Sim->stop();
        Sim = std::make_unique<sim::Simulator>();
    }

    void StartTcp(const std::string& address) {
        std::string error;
        ASSERT_TRUE(Sim->startTcp(address, 502, &error)) << error;
    }

    // Connects the window in Ethernet mode to address and waits for the identification.
    bool ConnectTcp(const std::string& address, bool waitIdentified = true) {
        auto& f = *Form;
        if (!f.EthernetdxfCheckBox.Checked()) f.EthernetdxfCheckBox.click();
        f.IPumIPEdit.setText(address);
        f.ConnectVrButton.click();
        if (!WaitFor([&] { return f.ConnectVrButton.Caption() == "Disconnect"; })) return false;
        if (!waitIdentified) return true;
        return WaitFor([&] { return f.MainStatusBar.PanelText(0).find("SW Version: ") != std::string::npos &&
                                    f.Caption().find(" [") != std::string::npos; });
    }

    // Every logged request's function and start address, in order, as "3@0 16@1".
    std::string RequestSummary(std::size_t from = 0) const {
        auto log = Sim->log();
        std::string s;
        for (std::size_t i = from; i < log.size(); ++i) {
            if (!s.empty()) s += ' ';
            s += std::to_string(log[i].function) + "@" + std::to_string(log[i].address);
        }
        return s;
    }

    std::string Folder;
    platform::VirtualEventLoop Loop;
    platform::ScriptedDialogs Dialogs;
    platform::Application App{Loop, Dialogs};
    std::unique_ptr<sim::Simulator> Sim = std::make_unique<sim::Simulator>();
    std::unique_ptr<pellix::TMainForm> Form;
};

// The boards of the window's tests. Each test has its own loopback address
// (127.0.0.70 .. 127.0.0.89, 109 and 131; 78 is the screenshot test's), so that ctest
// can run them side by side.
inline sim::VexoOptions Vexo(std::uint16_t version = 102) {
    sim::VexoOptions o;
    o.converter.version = version;
    return o;
}
inline sim::ConverterOptions Other(std::uint16_t version, std::string name = "TINI", bool answersName = true) {
    sim::ConverterOptions o;
    o.version = version;
    o.deviceName = std::move(name);
    o.answersName = answersName;
    return o;
}

} // namespace pellix_test
