#include "comm/serial/SerialModbusClient.h"

#include "comm/ModbusCrc.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

TSerialModbusClient::TSerialModbusClient(platform::EventLoop& loop, CommVersion version)
    : TModbusClient(loop, version), FCommPort(std::make_unique<TCommPort>(loop))
{
    FCommPort->SetComNumber(1);
    FModbusTimer.setEnabled(false);
}

TSerialModbusClient::~TSerialModbusClient()
{
    SetDestroying();
    FModbusTimer.setEnabled(false);
    // The port closes without raising any event.
    FCommPort->OnOpen = nullptr;
    FCommPort->OnClose = nullptr;
    FCommPort->OnDataReceived = nullptr;
    FCommPort->OnTxDSignal = nullptr;
    FCommPort.reset();
}

void TSerialModbusClient::SetOnConnect(TCommErrorEvent handler)
{
    FOnConnect = handler;
    FCommPort->OnOpen = std::move(handler);
}

void TSerialModbusClient::SetOnDisconnect(TCommNotifyEvent handler)
{
    FOnDisconnect = handler;
    FCommPort->OnClose = std::move(handler);
}

void TSerialModbusClient::Open()
{
    FCommPort->SetOpen(true);
    LogText(2, FCommPort->Open() ? "Serial Modbus Client Opened" : "Serial Modbus Client Not Opened");
}

void TSerialModbusClient::Close()
{
    InitMBStack();
    FRxLength = 0;
    FCommPort->SetOpen(false);
    LogText(2, "Serial Modbus Client Closed");
}

bool TSerialModbusClient::IsActive() const { return FCommPort->IsEnabled(); }

void TSerialModbusClient::SetCommNumber(int value) { FCommPort->SetComNumber(value); }

std::uint16_t TSerialModbusClient::ModbusCRC(const std::uint8_t* Data, std::uint16_t Count)
{
    return CalcCrc16(Data, Count);
}

bool TSerialModbusClient::ExecuteMBStack(TExchangeMode Mode)
{
    if (!FCommPort->IsEnabled()) {
        RaiseError("Serial Connection Error");
        return false;
    }
    TModbusStack* request = CurrentRequest();
    if (!request)
        return false;
    std::uint8_t* frame = request->Frame + RtuFrameOffset;
    if (Mode == emFirst) {
        if (request->Unit() == 0) {
            FRetriesLeft = 1;
            FInterval = FBroadcastInterval;
        } else {
            FRetriesLeft = FRetries;
            FInterval = request->Timeout;
        }
        if (!FNoCRC) {
            AppendCrc16(frame, request->FrameLength);
            request->FrameLength = static_cast<std::uint16_t>(request->FrameLength + 2);
            request->ReplyLength = static_cast<std::uint16_t>(request->ReplyLength + 2);
        }
    }
    FCommPort->FlushOutBuffer();
    DisableTransmitter(FCommPort.get());
    // Emptied before the frame goes out, so that no byte of a quick reply is lost.
    FCommPort->FlushInBuffer();
    FRxLength = 0;
    if (FCommPort->PutBlock(frame, request->FrameLength) == 0) {
        // Lost transmission: the timer decides.
        FModbusTimer.setEnabled(true);
        return true;
    }
    // A handler may close the client (freeing the request) or destroy it: report from
    // a copy, and set up the timer and the port's events before any handler runs.
    const std::uint16_t length = request->FrameLength;
    std::uint8_t sent[TModbusStack::FrameSize];
    std::memcpy(sent, frame, length);
    ArmModbusTimer(FInterval);
    FCommPort->OnDataReceived = [this](TCommPort* sender, std::uint32_t count) { CommPortReadEvent(sender, count); };
    // The transmitter-empty event matters only with a direction line to switch; without
    // one the port need not wait for the line to empty at all.
    if (FTransmitterLine != 0)
        FCommPort->OnTxDSignal = [this](TCommPort* sender) { EnableTransmitter(sender); };
    else
        FCommPort->OnTxDSignal = nullptr;
    const TLifeGuard guard(*this);
    CountRequest();
    if (guard.Gone())
        return true;
    RaiseSend(sent, length);
    return true;
}

void TSerialModbusClient::SetTransmitterLine(bool on)
{
    if (FTransmitterLine == 1)
        FCommPort->SetRTS(on);
    else if (FTransmitterLine == 2)
        FCommPort->SetDTR(on);
}

void TSerialModbusClient::EnableTransmitter(TCommPort*) { SetTransmitterLine(true); }
void TSerialModbusClient::DisableTransmitter(TCommPort*) { SetTransmitterLine(false); }

void TSerialModbusClient::CommPortReadEvent(TCommPort*, std::uint32_t Count)
{
    if (Count == 0)
        return;
    std::vector<std::uint8_t> piece(Count);
    const std::uint32_t n = FCommPort->GetBlock(piece.data(), Count);
    if (n == 0)
        return;
    const TLifeGuard guard(*this);
    RaiseReceiv(piece.data(), static_cast<std::uint16_t>(n));
    if (guard.Gone())
        return;
    TModbusStack* request = CurrentRequest();
    if (!request || !FCommPort->IsEnabled())
        return;
    // A piece that does not fit what is still expected cannot belong to the reply.
    if (request->ReplyLength > sizeof FRxBuffer || n > static_cast<std::uint32_t>(request->ReplyLength - FRxLength))
        return;
    std::memcpy(FRxBuffer + FRxLength, piece.data(), n);
    FRxLength = static_cast<std::uint16_t>(FRxLength + n);

    if (FRxBuffer[0] != request->Unit())
        return;   // not ours: the repeat or the time-out follows
    bool exception = false;
    if (FRxLength == 5 && FRxBuffer[1] == static_cast<std::uint8_t>(request->Function() + 0x80) &&
        CheckCrc16(FRxBuffer, 5)) {
        exception = true;
    } else if (FRxLength != request->ReplyLength || !CheckCrc16(FRxBuffer, FRxLength) ||
               FRxBuffer[1] != request->Function()) {
        // Wait for more, or for the time-out to repeat the request. A frame of the right
        // length and CRC for another function (a late reply to an earlier write) is no
        // answer to this request.
        return;
    }
    // The callbacks get a copy: a request made from inside them may start a new reply.
    std::array<std::uint8_t, sizeof FRxBuffer> reply;
    std::memcpy(reply.data(), FRxBuffer, FRxLength);
    const std::uint16_t length = static_cast<std::uint16_t>(FRxLength - 1);
    if (exception)
        CompleteExceptionReply(reply[0], reply.data() + 1, length);
    else
        CompleteGoodReply(reply[0], reply.data() + 1, length);
}

std::string SerialOpenFailureMessage(int ComNumber, const std::string& Device, int Error)
{
    const std::string port = "COM" + std::to_string(ComNumber);
    std::string text = "Cannot open " + port;
    if (!Device.empty())
        text += " (" + Device + ")";
    const std::string setDevice = " Set " + port + " to the adapter's device, e.g. " + port + "=/dev/ttyUSB0.";
    // A device other than the port's own /dev/ttyS{n-1} was named by the variable COMn:
    // the operator has pointed the port at an adapter, which is then not there.
    const bool named = !Device.empty() && Device != "/dev/ttyS" + std::to_string(ComNumber - 1);
    switch (Error) {
    case EACCES:
    case EPERM:
        return text + ": Permission denied. Add your user to the \"dialout\" group and log in again.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        if (named)
            return text + ": No such device. Is the adapter plugged in? \"ls /dev/serial/by-id/\" lists the "
                          "adapters present.";
        return text + ": No such device." + setDevice;
    case ENOTTY:
        return text + ": Not a serial port." + setDevice;
    case EBUSY:
        return text + ": Device or resource busy.";
    default:
        return text + ": " + std::strerror(Error) + ".";
    }
}
