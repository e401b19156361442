#pragma once
// TSerialModbusClient: the Modbus master over a serial line (RTU framing). It owns a
// TCommPort (COM1 at construction, 19200 baud, 8 data bits, even parity, 1 stop bit,
// no flow control), sends each request with its CRC through the port's output ring,
// joins the reply from the pieces that the port hands to the GUI thread and completes
// the request through TModbusClient.
//
// A broadcast (unit 0) is sent once and stays current for 200 ms; it then ends
// through the final time-out and the next request goes out.

#include "comm/CommExport.h"
#include "comm/ModbusClient.h"
#include "comm/serial/CommPort.h"

#include <cstdint>
#include <memory>
#include <string>

// The operator's message for a serial port that could not be opened, e.g.
// "Cannot open COM1 (/dev/ttyUSB0): Permission denied. Add your user to the "dialout"
// group and log in again." ComNumber n is COMn, Device the device tried, Error the
// errno of the failure. A device that is not there is told apart by where its name
// came from: the variable COMn named it (is the adapter plugged in?), or the port's
// own /dev/ttyS{n-1} was tried (set COMn to the adapter's device). Every program
// shows this one text.
CORVANE_API std::string SerialOpenFailureMessage(int ComNumber, const std::string& Device, int Error);

class CORVANE_API TSerialModbusClient : public TModbusClient {
public:
    static constexpr std::uint32_t BroadcastInterval = 200;

    TSerialModbusClient(platform::EventLoop& loop, CommVersion version);
    ~TSerialModbusClient() override;

    // Raised after the port opened (Sender: the port, Error: last error of the open)
    // and after it closed.
    const TCommErrorEvent& OnConnect() const { return FOnConnect; }
    void SetOnConnect(TCommErrorEvent handler);
    const TCommNotifyEvent& OnDisconnect() const { return FOnDisconnect; }
    void SetOnDisconnect(TCommNotifyEvent handler);

    void Open() override;
    void Close() override;
    bool IsActive() const override;

    // Why the last Open failed (raises nothing, as ever): the device it tried and the
    // system's error (errno); 0 once an Open succeeded. SerialOpenFailureMessage tells
    // an operator what it means.
    int LastOpenError() const { return FCommPort->LastOpenError(); }
    const std::string& LastOpenDevice() const { return FCommPort->LastOpenDevice(); }

    // Port settings passed through.
    void SetCommNumber(int value);      // closes the port, leaves the queue
    int GetCommNumber() const { return FCommPort->ComNumber(); }
    void SetBaudRate(int value) { FCommPort->SetBaud(value); }
    int GetBaudRate() const { return FCommPort->Baud(); }
    void SetDataBits(std::uint16_t value) { FCommPort->SetDataBits(value); }
    std::uint16_t GetDataBits() const { return FCommPort->DataBits(); }
    void SetParity(TParity value) { FCommPort->SetParity(value); }
    TParity GetParity() const { return FCommPort->Parity(); }
    void SetStopBits(TStopBits value) { FCommPort->SetStopBits(value); }
    TStopBits GetStopBits() const { return FCommPort->StopBits(); }

    // The port's OnDataReceived and OnTxDSignal while a request is on the line.
    void CommPortReadEvent(TCommPort* Sender, std::uint32_t Count);
    void EnableTransmitter(TCommPort* Sender);
    void DisableTransmitter(TCommPort* Sender);

    static std::uint16_t ModbusCRC(const std::uint8_t* Data, std::uint16_t Count);

protected:
    bool ExecuteMBStack(TExchangeMode Mode) override;

private:
    friend class TCommTestAccess;
    CORVANE_LOCAL void SetTransmitterLine(bool on);

    TCommErrorEvent FOnConnect;
    TCommNotifyEvent FOnDisconnect;
    std::unique_ptr<TCommPort> FCommPort;
    std::uint32_t FBroadcastInterval = BroadcastInterval;
    bool FNoCRC = false;                 // never set: every frame carries its CRC
    std::uint8_t FTransmitterLine = 0;   // direction line: 0 none, 1 RTS, 2 DTR
    std::uint16_t FRxLength = 0;
    std::uint8_t FRxBuffer[276] = {};
    std::uint32_t FInterval = 0;         // timer interval of the current request
};
