/*
 * Reads registers from a read reply whose byte 1 is the byte count; the registers follow
 * big-endian from byte 2.
 */
#include "boardconsole/ConsoleLink.h"

#include "comm/ModbusHelpers.h"

namespace boardconsole {

std::int16_t ReplyRegister(const std::uint8_t* pMsg, unsigned k)
{
    return static_cast<std::int16_t>(ReadWordBE(pMsg, static_cast<int>(2 + 2 * k)));
}

bool ReplyHoldsRegisters(const std::uint8_t* pMsg, std::uint16_t Length, unsigned count)
{
    return pMsg && Length >= 2 + 2 * count && pMsg[1] >= 2 * count;
}

} // namespace boardconsole
