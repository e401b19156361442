#include "converter/IntelHex.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace pellix {

namespace {

// A firmware file for 192 KiB written with one data byte per record is about 2.5 MB;
// anything far beyond that is not a firmware file, and reading it whole would only
// cost memory.
constexpr std::uint64_t MaxHexFileSize = 64u * 1024u * 1024u;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits at text[pos]; -1 when either is no digit.
int HexByteAt(const std::string& text, std::size_t pos)
{
    const int hi = HexDigit(text[pos]);
    const int lo = HexDigit(text[pos + 1]);
    if (hi < 0 || lo < 0)
        return -1;
    return hi * 16 + lo;
}

// Only a plain file, never waited on: a folder (empty file name), a device or a pipe is
// no firmware, and neither is a file over the bound.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::optional<std::string> whole = platform::readPlainFile(path, MaxHexFileSize, nullptr);
    if (!whole)
        return false;
    text = std::move(*whole);
    return true;
}

} // namespace

std::uint32_t HexRecordSum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return sum;
}

int ParseIntelHex(const std::vector<std::string>& lines, std::uint8_t* image, std::uint32_t size,
                  std::uint32_t& length, std::uint32_t* dataEnd)
{
    std::fill_n(image, size, std::uint8_t{0xFF});
    length = 0;
    std::uint32_t highestEnd = 0;
    if (dataEnd)
        *dataEnd = 0;
    std::uint64_t base = 0;

    for (const std::string& line : lines) {
        if (line.empty() || line[0] != ':')
            return HexBadLine;
        // The byte count decides how many characters belong to the record; a line that
        // ends before them is a damaged file, whatever its checksum says.
        if (line.size() < 3)
            return HexBadRecord;
        const int count = HexByteAt(line, 1);
        if (count < 0)
            return HexBadRecord;
        const std::size_t recordChars = 2 * static_cast<std::size_t>(count) + 10;
        if (line.size() - 1 < recordChars)
            return HexBadRecord;

        std::uint8_t record[5 + 255];
        const std::size_t recordBytes = recordChars / 2;
        for (std::size_t k = 0; k < recordBytes; ++k) {
            const int b = HexByteAt(line, 1 + 2 * k);
            if (b < 0)
                return HexBadRecord;
            record[k] = static_cast<std::uint8_t>(b);
        }
        if ((HexRecordSum(record, recordBytes) & 0xFF) != 0)
            return HexBadChecksum;

        const std::uint32_t address = (std::uint32_t(record[1]) << 8) | record[2];
        const std::uint8_t type = record[3];
        const std::uint8_t* data = record + 4;
        switch (type) {
        case 0: {
            const std::uint64_t absolute = base + address;
            if (absolute + static_cast<std::uint64_t>(count) >= size) {
                length = size;
                return HexBeyondImage;
            }
            for (int k = 0; k < count; ++k)
                image[absolute + k] = data[k];
            const auto end = static_cast<std::uint32_t>(absolute + count);
            if (count > 0 && end > highestEnd) {
                highestEnd = end;
                if (dataEnd)
                    *dataEnd = end;
            }
            if (end > length)
                length = end;
            break;
        }
        case 1:
            if (length % 256 != 0)
                length = (length / 256 + 1) * 256;
            return HexEndOfFile;
        case 2:
            if (count < 2)
                return HexBadRecord;
            base = ((std::uint64_t(data[0]) << 8) | data[1]) * 16;
            break;
        case 4:
            if (count < 2)
                return HexBadRecord;
            base = ((std::uint64_t(data[0]) << 8) | data[1]) * 65536;
            break;
        default:
            // Start addresses (3, 5) and unknown types carry nothing for the image.
            break;
        }
    }
    return HexNoEndOfFile;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;   // characters (or an empty line) waiting for their line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        lines.push_back(current);
    return lines;
}

std::unique_ptr<TFlashImage> LoadHexImage(const std::string& path)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return nullptr;
    std::vector<std::string> hexLines = SplitLines(text);
    text.clear();

    auto image = std::make_unique<TFlashImage>();
    image->Bytes.assign(FlashImageSize, 0xFF);
    std::uint32_t dataEnd = 0;
    const int result = ParseIntelHex(hexLines, image->Bytes.data(), FlashImageSize, image->ImageLength, &dataEnd);
    hexLines.clear();

    // Only a file that ends properly, whose data stay clear of the trailer and that holds
    // any data at all is downloaded: anything else would put other bytes into the
    // converter's flash than the file holds.
    if (result != HexEndOfFile || dataEnd == 0 || dataEnd > TrailerCrcOffset)
        return nullptr;

    std::uint8_t* bytes = image->Bytes.data();
    const std::uint32_t len = image->ImageLength;
    bytes[TrailerLengthOffset + 0] = static_cast<std::uint8_t>(len);
    bytes[TrailerLengthOffset + 1] = static_cast<std::uint8_t>(len >> 8);
    bytes[TrailerLengthOffset + 2] = static_cast<std::uint8_t>(len >> 16);
    bytes[TrailerLengthOffset + 3] = static_cast<std::uint8_t>(len >> 24);
    image->ProgramCrc = CalcCrc16(bytes, len);
    bytes[TrailerCrcOffset + 0] = static_cast<std::uint8_t>(image->ProgramCrc >> 8);
    bytes[TrailerCrcOffset + 1] = static_cast<std::uint8_t>(image->ProgramCrc);
    return image;
}

std::unique_ptr<TFlashImage> ReadHexFile(const std::string& path, const TStatusLines& status)
{
    if (status.AddLine)
        status.AddLine("Reading HEX File...");
    auto image = LoadHexImage(path);
    if (status.Append)
        status.Append(image ? "OK!" : "FAIL!");
    return image;
}

std::string HexFilePath(const std::string& exeFolder, const std::string& hexFileName)
{
    // Only a whole path (a file chosen outside the program folder) is read from where it
    // points; any other name, one with a folder part included, belongs to the program folder.
    if (!hexFileName.empty() && hexFileName.front() == '/')
        return hexFileName;
    return exeFolder + hexFileName;
}

std::string ProgramCrcText(std::uint16_t crc)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(crc));
    return text;
}

int DownloadProgressMax(std::uint32_t imageLength)
{
    const int pages = static_cast<int>(imageLength / FlashPageSize);
    return imageLength < FlashImageSize ? pages * 100 + 100 : pages * 100;
}

} // namespace pellix
