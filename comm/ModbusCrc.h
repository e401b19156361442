#pragma once
// CRC-16/MODBUS and the RTU frame layout, shared by the TCP client (RTU over TCP),
// the serial RTU client and the converter manager's firmware checks.

#include "comm/CommExport.h"

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
// The check value of the ASCII text "123456789" is 0x4B37.
CORVANE_API std::uint16_t CalcCrc16(const std::uint8_t* data, std::size_t count);

// RTU frame: unit identifier, function code, data, then the CRC of all preceding
// bytes, low byte first. Within TModbusStack::Frame the RTU frame starts at
// RtuFrameOffset; the Modbus TCP frame (MBAP header first) at 0.
constexpr std::size_t RtuFrameOffset = 6;
// Writes the CRC of data[0 .. count) at data[count] (low byte) and data[count + 1].
CORVANE_API void AppendCrc16(std::uint8_t* data, std::size_t count);
// True when the last two of count bytes (count >= 3) are the CRC of the bytes before them.
CORVANE_API bool CheckCrc16(const std::uint8_t* data, std::size_t count);
