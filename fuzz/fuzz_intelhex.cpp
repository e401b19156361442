// The Intel HEX loader on any bytes: the line splitter, the record parser into an
// image of exactly its size (so that AddressSanitizer sees a byte written past it), and
// the loader that reads the same bytes from a file and adds the trailer. Besides not
// crashing, the three must agree on what the file holds.
#include "converter/IntelHex.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Parsed {
    int result = -1;
    std::uint32_t length = 0;
    std::uint32_t dataEnd = 0;
    std::vector<std::uint8_t> image;
};

Parsed parse(const std::vector<std::string>& lines, std::uint32_t size)
{
    Parsed p;
    p.image.assign(size, 0x00);   // the parser must fill it with 0xFF itself
    p.result = pellix::ParseIntelHex(lines, p.image.data(), size, p.length, &p.dataEnd);
    FUZZ_CHECK(p.result >= pellix::HexEndOfFile && p.result <= pellix::HexNoEndOfFile);
    if (p.result == pellix::HexBeyondImage)
        FUZZ_CHECK(p.length == size);
    if (p.result == pellix::HexEndOfFile) {
        FUZZ_CHECK(p.length % 256 == 0);
        FUZZ_CHECK(p.length <= size);
        FUZZ_CHECK(p.dataEnd <= p.length);
        // Nothing is written beyond the data's end.
        FUZZ_CHECK(std::all_of(p.image.begin() + p.dataEnd, p.image.end(), [](std::uint8_t b) { return b == 0xFF; }));
    }
    return p;
}

} // namespace

// Mutations of a record's text almost never keep its byte count and checksum right, so
// nearly every mutant would stop at the first damaged record. Three mutants in four get
// both mended on every line that is otherwise a record; the fourth keeps them as they
// came, for the paths of damaged records.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 == 0)
        return size;
    auto digit = [](std::uint8_t c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    auto put = [](std::uint8_t* at, unsigned value) {
        static const char hex[] = "0123456789ABCDEF";
        at[0] = static_cast<std::uint8_t>(hex[(value >> 4) & 0xF]);
        at[1] = static_cast<std::uint8_t>(hex[value & 0xF]);
    };
    std::size_t begin = 0;
    while (begin < size) {
        std::size_t end = begin;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        // ":" then count, address (2), type, data, checksum: an odd length of 11 or more.
        const std::size_t length = end - begin;
        bool record = data[begin] == ':' && length >= 11 && length % 2 == 1 && (length - 11) / 2 <= 255;
        for (std::size_t i = begin + 1; record && i < end; ++i)
            record = digit(data[i]) >= 0;
        if (record) {
            put(data + begin + 1, static_cast<unsigned>((length - 11) / 2));
            unsigned sum = 0;
            for (std::size_t i = begin + 1; i + 2 < end; i += 2)
                sum += static_cast<unsigned>(digit(data[i]) * 16 + digit(data[i + 1]));
            put(data + end - 2, (0x100 - (sum & 0xFF)) & 0xFF);
        }
        begin = end + 1;
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchDir dir;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> lines = pellix::SplitLines(text);
    std::size_t chars = 0;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        chars += line.size();
    }
    FUZZ_CHECK(chars <= text.size());

    // A small image as well: random addresses reach its end far more often, and the
    // 1 KiB seed ends right at it.
    parse(lines, 1024);
    const Parsed flash = parse(lines, pellix::FlashImageSize);

    // The loader reads the same parse from a file; where the parse fails it can only
    // fail, so it is run where there is something to compare (a full-size image is
    // the costly part of a run).
    if (flash.result != pellix::HexEndOfFile)
        return 0;
    const auto image = pellix::LoadHexImage(dir.write("fw.hex", text));
    const bool loadable = flash.dataEnd > 0 && flash.dataEnd <= pellix::TrailerCrcOffset;
    FUZZ_CHECK(static_cast<bool>(image) == loadable);
    if (!image)
        return 0;
    const std::vector<std::uint8_t>& bytes = image->Bytes;
    FUZZ_CHECK(bytes.size() == pellix::FlashImageSize);
    FUZZ_CHECK(image->ImageLength == flash.length);
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.begin() + flash.dataEnd, flash.image.begin()));
    const std::uint32_t storedLength = bytes[pellix::TrailerLengthOffset] |
                                       (std::uint32_t(bytes[pellix::TrailerLengthOffset + 1]) << 8) |
                                       (std::uint32_t(bytes[pellix::TrailerLengthOffset + 2]) << 16) |
                                       (std::uint32_t(bytes[pellix::TrailerLengthOffset + 3]) << 24);
    FUZZ_CHECK(storedLength == image->ImageLength);
    FUZZ_CHECK(((bytes[pellix::TrailerCrcOffset] << 8) | bytes[pellix::TrailerCrcOffset + 1]) == image->ProgramCrc);
    // The CRC covers the image as it was before the CRC went in.
    std::vector<std::uint8_t> beforeCrc = bytes;
    beforeCrc[pellix::TrailerCrcOffset] = beforeCrc[pellix::TrailerCrcOffset + 1] = 0xFF;
    FUZZ_CHECK(pellix::CalcCrc16(beforeCrc.data(), image->ImageLength) == image->ProgramCrc);
    return 0;
}
