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
// None polls: each blocks on its event object or on the device without time limit.

#include "comm/serial/CommPort.h"

#include <atomic>
#include <memory>
#include <thread>

class TPortThread {
public:
    explicit TPortThread(TCommPort& port);
    virtual ~TPortThread();
    TPortThread(const TPortThread&) = delete;
    TPortThread& operator=(const TPortThread&) = delete;

    void Start();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    // Guarded by the hand-off's mutex: set when Execute has returned.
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
    bool FFinished = false;
};

class TStatusThread : public TPortThread {
public:
    TStatusThread(TCommPort& port, TEventStates events);
protected:
    void Execute() override;
private:
    void ReadModemStatus();
};

class TReadThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};

class TWriteThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};

class TReadEventThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};

class TStatusEventThread : public TPortThread {
public:
    using TPortThread::TPortThread;
protected:
    void Execute() override;
};
