#pragma once
// Firmware files in Intel HEX format turned into the converter's flash image.
//
// Usage (the main window):
//   // FormCreate and "Browse": check the file, show "Reading HEX File..." + "OK!"/"FAIL!",
//   // the program CRC label and the progress maximum, free the image at once. The download
//   // engine (FirmwareDownload.h) offers the same with its own hooks: CheckHexFile().
//   pellix::TStatusLines lines{[&](const std::string& s) { StatusMemo.addLine(s); },
//                              [&](const std::string& s) { AppendStatus(s); }};
//   auto image = pellix::ReadHexFile(pellix::HexFilePath(ExeFolder, HexFileName), lines);
//   if (image) {
//       ProgramCrcdxfLabel.setCaption(pellix::ProgramCrcText(image->ProgramCrc));
//       DownloaddxfProgressBar.setMax(pellix::DownloadProgressMax(image->ImageLength));
//   } else {
//       ProgramCrcdxfLabel.setCaption("");
//   }
//
// HexFileName may hold a full path (a file chosen outside the program folder is read from
// where it was chosen) or a bare name (read from the program folder): HexFilePath decides.

#include "comm/ModbusCrc.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellix {

// The image: 768 pages of 256 bytes; the last six bytes are the trailer.
inline constexpr std::uint32_t FlashImageSize = 0x30000;
inline constexpr std::uint32_t FlashPageSize = 256;
inline constexpr std::uint32_t FlashPageCount = FlashImageSize / FlashPageSize;  // 768
inline constexpr std::uint32_t TrailerPageOffset = 0x2FF00;                        // page 767
inline constexpr std::uint32_t TrailerCrcOffset = 0x2FFFA;     // ProgramCrc, high byte first
inline constexpr std::uint32_t TrailerLengthOffset = 0x2FFFC;  // ImageLength, low byte first

// Result codes of ParseIntelHex.
enum : int {
    HexEndOfFile = 0,     // end-of-file record reached
    HexBadLine = 1,       // an empty line or one that does not begin with ':'
    HexBadRecord = 2,     // a record shorter than its byte count, a character that is no
                          // hexadecimal digit, or an address record with fewer than 2 data bytes
    HexBadChecksum = 3,   // the bytes of a record do not sum to 0 modulo 256
    HexBeyondImage = 4,   // a data record reaches the end of the image; length = size
    HexNoEndOfFile = 5,   // the lines ended without an end-of-file record
};

// Fills image (size bytes) with 0xFF and then with the data records of lines; length is
// the highest end address of the data, rounded up to a multiple of 256 by the end-of-file
// record. dataEnd, when given, receives the highest end address before rounding (0 when
// the file holds no data byte). Nothing beyond a line's own characters is ever read.
int ParseIntelHex(const std::vector<std::string>& lines, std::uint8_t* image, std::uint32_t size,
                  std::uint32_t& length, std::uint32_t* dataEnd = nullptr);

// Sum of the bytes; a record is good when the low byte of the sum is 0.
std::uint32_t HexRecordSum(const std::uint8_t* bytes, std::size_t count);

// CRC-16/MODBUS: the one routine of the communication components (comm/ModbusCrc.h).
using ::CalcCrc16;

// A loaded firmware image with its trailer in place.
struct TFlashImage {
    std::vector<std::uint8_t> Bytes;   // FlashImageSize bytes
    std::uint32_t ImageLength = 0;     // used part, a multiple of 256
    std::uint16_t ProgramCrc = 0;      // CRC-16/MODBUS of the used part (see LoadHexImage)
};

// Splits a text file into lines the way the file is meant to be read: LF, CRLF and CR
// all end a line; a final line ending adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

// Loads the file at path. None when the file cannot be read (missing, a folder, not a
// regular file, unreasonably large), when the parse does not end at the end-of-file
// record, when a record reaches the end of the image or the trailer bytes from 0x2FFFA,
// or when the file holds no data at all. The trailer: ImageLength little-endian at
// 0x2FFFC, then ProgramCrc = CalcCrc16 of the first ImageLength bytes (so with the length
// already stored and 0xFF 0xFF where the CRC goes), stored big-endian at 0x2FFFA.
std::unique_ptr<TFlashImage> LoadHexImage(const std::string& path);

// Where the status lines of a load or a download go (the Download page's StatusMemo).
struct TStatusLines {
    std::function<void(const std::string&)> AddLine;  // a new line at the end
    std::function<void(const std::string&)> Append;   // appended to the last line
};

// "Reading HEX File..." then "OK!" or "FAIL!" appended; returns the image or none.
std::unique_ptr<TFlashImage> ReadHexFile(const std::string& path, const TStatusLines& status);

// The file to read: hexFileName itself when it is a full path (kept in the settings for a
// file chosen elsewhere), otherwise exeFolder + hexFileName. An empty name gives the folder itself,
// whose load fails.
std::string HexFilePath(const std::string& exeFolder, const std::string& hexFileName);

// "0x" + four upper-case hexadecimal digits.
std::string ProgramCrcText(std::uint16_t crc);

// The download progress maximum for an image: 100 per page sent. An image shorter than
// the whole flash is followed by its trailer page (+100); a full-length image reaches
// page 767 in order, so its last page is the trailer page and nothing is added.
int DownloadProgressMax(std::uint32_t imageLength);

} // namespace pellix
