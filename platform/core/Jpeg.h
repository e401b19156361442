#pragma once
// JPEG decoding through libjpeg, into 8-bit RGB pixels.
// A missing, truncated or corrupt file gives an empty picture and an error text,
// never a crash or an exit (libjpeg's default error handler calls exit()).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;   // width * height * 3, rows top to bottom
    bool empty() const { return width == 0 || height == 0; }
};

// Returns false and sets error (if given) when the data cannot be decoded.
bool decodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out, std::string* error = nullptr);
// The largest picture file read: a splash or an information picture takes some hundred
// kilobytes, and a JPEG of the largest picture decoded (20000 x 20000) rarely more.
inline constexpr std::uint64_t JpegFileMaxBytes = std::uint64_t{64} << 20;
// Decodes a plain file of at most JpegFileMaxBytes ("cannot open <path>: <reason>"
// otherwise); a pipe or a device at the path is refused without waiting on it.
bool loadJpegFile(const std::string& path, Picture& out, std::string* error = nullptr);

} // namespace platform
