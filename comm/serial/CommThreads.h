#pragma once
// The five worker threads of an open TCommPort. Three talk to the device: the
// status thread waits for comm events, the reader moves bytes from the driver into
// the input ring, the writer moves the output ring to the driver. Two hand events
// over to the GUI thread: the read-event thread raises OnDataReceived, the
// status-event thread the line-status events. They wake each other through the
// port's four event objects:
//   PutBlock -> write event -> writer; received character -> status thread ->
//   read request -> reader; GetBlock -> read request (room made) -> reader;
//   reader -> data event -> read-event thread -> OnDataReceived; every comm event ->
//   status event -> status-event thread; CTS back under ccHard -> write event.
// None polls: each blocks on its event object or on the device without time limit,
// except that the status thread reads the modem lines every ModemPollMs while it
// waits on a device that has them (no signal and no further thread are needed, so
// closing always ends it promptly).

#include "comm/serial/CommPort.h"

#include <atomic>
#include <memory>
#include <thread>

class CORVANE_LOCAL TPortThread {
public:
    explicit TPortThread(TCommPort& port);
    virtual ~TPortThread();
    TPortThread(const TPortThread&) = delete;
    TPortThread& operator=(const TPortThread&) = delete;

    void Start();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    // Set when Execute has returned (and the hand-off's progress word bumped).
    bool Finished() const { return FFinished; }
    void Join();

protected:
    virtual void Execute() = 0;
    TCommPort& FPort;
    TSerialDevice& FDevice;
    std::shared_ptr<TCommPort::THandOff> FHandOff;

private:
    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
};

class CORVANE_LOCAL TStatusThread : public TPortThread {
public:
    // How often the modem lines are read while waiting, on a device that has them.
    static constexpr int ModemPollMs = 20;

    TStatusThread(TCommPort& port, TEventStates events);
protected:
    void Execute() override;
private:
    // Reads the modem lines into the port's flags; false when the device has none.
    bool ReadModemStatus();
    // The line events (of the mask) for the lines that changed since last read.
    unsigned PolledLineEvents();

    const unsigned FMask;
    unsigned FLines = 0;   // MS_* bits as last read
};

class CORVANE_LOCAL TReadThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};

class CORVANE_LOCAL TWriteThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};

class CORVANE_LOCAL TReadEventThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};

class CORVANE_LOCAL TStatusEventThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};
