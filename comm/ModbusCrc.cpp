/*
 * Computes the CRC-16/MODBUS bit by bit over a byte range, writes it after a frame low byte first,
 * and checks a frame that ends in it.
 */
#include "comm/ModbusCrc.h"

std::uint16_t CalcCrc16(const std::uint8_t* data, std::size_t count)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            if (crc & 1u)
                crc = static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u);
            else
                crc = static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

void AppendCrc16(std::uint8_t* data, std::size_t count)
{
    const std::uint16_t crc = CalcCrc16(data, count);
    data[count] = static_cast<std::uint8_t>(crc & 0xFF);
    data[count + 1] = static_cast<std::uint8_t>(crc >> 8);
}

bool CheckCrc16(const std::uint8_t* data, std::size_t count)
{
    // Fewer than three bytes leave no data before the CRC, and count - 2 would wrap for a count
    // below 2.
    if (count < 3)
        return false;
    const std::uint16_t crc = CalcCrc16(data, count - 2);
    return data[count - 2] == (crc & 0xFF) && data[count - 1] == (crc >> 8);
}
