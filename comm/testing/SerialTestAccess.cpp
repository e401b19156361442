// The serial side of TCommTestAccess.

#include "comm/testing/CommTestAccess.h"

#include "comm/serial/CommPort.h"
#include "comm/serial/SerialModbusClient.h"

void TCommTestAccess::SetDeviceFactory(TCommPort& port, TDeviceFactory factory)
{
    // Replaces the factory the port uses to create its device, so a test can inject a fake device.
    port.FDeviceFactory = std::move(factory);
}

void TCommTestAccess::SetDeviceFactory(TSerialModbusClient& client, TDeviceFactory factory)
{
    // Installs the factory on the client's own port.
    SetDeviceFactory(*client.FCommPort, std::move(factory));
}

TCommPort& TCommTestAccess::Port(TSerialModbusClient& client)
{
    return *client.FCommPort;
}

int TCommTestAccess::ThreadCount(const TCommPort& port)
{
    return port.ThreadCount();
}
