// Modbus RTU on a pseudo-terminal: frames cut from the byte stream by the length their
// function implies, their CRC, and the pause after the last byte.

#include "sim/SimulatorImpl.h"

#include "sim/SerialPty.h"

namespace sim {

namespace {

// Length of a request PDU (function code included) as libmodbus frames it, or 0 when
// the function's length is not known from its header; -1 while more bytes are needed.
int expectedRequestPduLength(const std::uint8_t* pdu, std::size_t have)
{
    if (have < 1)
        return -1;
    switch (pdu[0]) {
    case 1: case 2: case 3: case 4: case 5: case 6:
        return 5;
    case 7: case 11: case 12: case 17:
        return 1;
    case 22:
        return 7;
    case 15: case 16:
        if (have < 6)
            return -1;
        return 6 + pdu[5];
    case 23:
        if (have < 10)
            return -1;
        return 10 + pdu[9];
    default:
        return 0;
    }
}

} // namespace

bool Simulator::startPty(std::string* error)
{
    stop();
    Impl& d = *FImpl;
    d.transport = Transport::Rtu;
    if (!openSerialPty(d.ptyMaster, d.ptySlave, d.slavePath, error)) {
        d.teardown();
        return false;
    }
    if (!d.startThread(error)) {
        d.teardown();
        return false;
    }
    return true;
}

// Takes whole frames off the front of the RTU buffer. With idle set, a partial
// frame whose length cannot be known is taken as a frame if its CRC checks.
void Simulator::Impl::processRtu(bool idle)
{
    while (!rtuIn.empty() && !stopping) {
        if (rtuIn.size() < 2) {
            if (idle)
                rtuIn.clear();
            return;
        }
        int pduLen = expectedRequestPduLength(rtuIn.data() + 1, rtuIn.size() - 1);
        bool customFn;
        {
            std::lock_guard lock(mutex);
            customFn = functionHandlers.count(rtuIn[1]) > 0;
        }
        if (customFn || pduLen == 0) {
            // Length unknown from the header: wait for the line to go quiet.
            if (!idle)
                return;
            pduLen = static_cast<int>(rtuIn.size()) - 3;
            if (pduLen < 1) {
                rtuIn.clear();
                return;
            }
        }
        if (pduLen < 0 || rtuIn.size() < static_cast<std::size_t>(pduLen) + 3) {
            if (idle)
                rtuIn.clear();   // a fragment followed by silence is dropped
            return;
        }
        const std::size_t total = static_cast<std::size_t>(pduLen) + 3;
        const std::uint16_t crc = crc16Modbus(rtuIn.data(), total - 2);
        if (rtuIn[total - 2] != (crc & 0xFF) || rtuIn[total - 1] != (crc >> 8)) {
            rtuIn.clear();   // bad CRC: a board ignores the frame
            return;
        }
        std::vector<std::uint8_t> frame(rtuIn.begin(), rtuIn.begin() + static_cast<long>(total));
        rtuIn.erase(rtuIn.begin(), rtuIn.begin() + static_cast<long>(total));
        handleRequest(Transport::Rtu, ptyMaster, 0, frame[0], frame.data() + 1, total - 3, frame);
    }
}

} // namespace sim
