/*
 * Builds Intel HEX text line by line for the tests, and gives them a temporary folder to write
 * files into. Record forms a complete record with its checksum, and Data, Linear and Segment wrap
 * it for record types 0, 4 and 2. Join puts the lines together with a chosen line ending.
 * ScratchDir creates a uniquely named folder when it is constructed and deletes it, with its
 * contents, when it is destroyed.
 */
#pragma once
// Building Intel HEX text for tests, and a scratch folder that cleans up after itself.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace hexfiles {

// One record with its checksum: ":" count address type data checksum.
inline std::string Record(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data)
{
    static const char* digits = "0123456789ABCDEF";
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (auto b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    // The checksum is the two's complement of the byte sum, so all bytes including it add up to 0
    // mod 256; for the end record, 0 + 0 + 0 + 1 gives 0xFF, the last byte of Eof.
    bytes.push_back(static_cast<std::uint8_t>(-sum));
    std::string line = ":";
    for (auto b : bytes) {
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    return line;
}

inline std::string Data(std::uint16_t address, const std::vector<std::uint8_t>& data) { return Record(0, address, data); }
inline std::string Eof() { return ":00000001FF"; }
inline std::string Linear(std::uint16_t upper) { return Record(4, 0, {std::uint8_t(upper >> 8), std::uint8_t(upper)}); }
inline std::string Segment(std::uint16_t seg) { return Record(2, 0, {std::uint8_t(seg >> 8), std::uint8_t(seg)}); }

inline std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

inline std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\n")
{
    std::string text;
    for (const auto& l : lines)
        text += l + eol;
    return text;
}

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fwtest.XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // mkdtemp replaces the XXXXXX in place and creates the folder; on failure FPath stays
        // empty, and the destructor then removes nothing.
        if (::mkdtemp(buf.data()))
            FPath = buf.data();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return FPath; }
    // The folder with a trailing separator, as the program keeps its own.
    std::string folder() const { return FPath + "/"; }
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string file = FPath + "/" + name;
        std::ofstream out(file, std::ios::binary);
        out << text;
        return file;
    }

private:
    std::string FPath;
};

} // namespace hexfiles
