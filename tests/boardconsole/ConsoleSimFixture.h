#pragma once
// A console's window tests against a board simulator (libmodbus underneath), over
// Modbus TCP on a loopback address at port 502 or over a pseudo-terminal as COM1.
// Base is the console's own fixture: it provides start() (the main window and the
// splash as the program creates them), showAndWaitForSplash(), form, writeIni() and
// pump(). Time-outs and reconnects run in virtual time; replies arrive in real time.

#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace consoletest {

enum class Link { Tcp, Serial };

template <class Base>
class ConsoleSimFixture : public Base {
protected:
    void TearDown() override
    {
        Base::TearDown();
        simulator.stop();
        unsetenv("COM1");
        unsetenv("COM2");
    }

    // Serves the simulator on the link and writes the ini that points the window at
    // it; extraIni is appended to section "Connection".
    void serve(Link link, const std::string& tcpAddress = {})
    {
        std::string error;
        if (link == Link::Tcp) {
            ASSERT_TRUE(simulator.startTcp(tcpAddress, 502, &error)) << error;
            const auto dot = tcpAddress.rfind('.');
            this->writeIni("[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=" + tcpAddress.substr(dot + 1) + "\n" +
                           extraIni);
        } else {
            ASSERT_TRUE(simulator.startPty(&error)) << error;
            setenv("COM1", simulator.slavePath().c_str(), 1);
            this->writeIni("[Connection]\nMode=1\nCOM Port=0\n" + extraIni);
        }
    }

    // The window, shown and connected by the operator's click.
    auto& startConnected()
    {
        auto& f = this->start();
        this->showAndWaitForSplash();
        f.ConnectVrButton.click();
        EXPECT_TRUE(this->pump([&] { return f.Connected(); })) << "no connection";
        return f;
    }

    // One poll tick, then real time until the board answered everything queued.
    void tick()
    {
        this->loop.advance(1000);
        settle();
    }

    // Real time until the board answered everything queued; virtual time stands still.
    void settle()
    {
        ASSERT_TRUE(this->pump([&] { return this->form->ModbusClient()->StackCount() == 0; }))
            << simulator.log().describe();
    }

    // From now on the board answers nothing: the next tick's first read goes out, is
    // repeated, and finally times out (which opens the error window and, over TCP,
    // makes the client drop the link to reconnect).
    void runIntoFinalTimeout()
    {
        simulator.addFault(sim::Fault::noReply().always());
        simulator.clearLog();
        this->loop.advance(1000);
        ASSERT_TRUE(simulator.waitForRequests(1, 3000));
        this->loop.advance(3000);   // the repeat
        ASSERT_TRUE(this->pump([&] { return simulator.requestCount() >= 2; }));
        this->loop.advance(3000);   // the final time-out
        this->loop.runPending();
    }

    sim::Simulator simulator;
    std::string extraIni;
};

} // namespace consoletest
