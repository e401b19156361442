/*
 * Decodes JPEG bytes or a JPEG file into an 8-bit RGB Picture through libjpeg, and reports libjpeg
 * errors and warnings as a false return with an error text. loadJpegFile reads the file with
 * readPlainFile under the JpegFileMaxBytes cap and passes the bytes to decodeJpeg. decodeJpeg
 * clears the output, refuses empty input and calls decodeRaw. decodeRaw installs ErrorManager so
 * that libjpeg's error_exit lands in onError, which formats the message and longjmps back to the
 * setjmp point; there the decoder is destroyed and the pixel buffer freed. On success decodeJpeg
 * copies the malloc'd rows into the Picture and frees them.
 */
#include "platform/core/Jpeg.h"

#include "platform/core/Files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg reports errors through error_exit, which by default ends the process.
// We jump back to the decoder instead; no C++ object with a destructor lives
// between setjmp and longjmp in decodeRaw.
struct ErrorManager {
    // pub must stay the first member: libjpeg keeps a pointer to it in cinfo->err, and onError
    // casts that pointer back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}   // warnings stay quiet

// Plain C-style decoding into a caller-owned buffer; returns 0 on success.
int decodeRaw(const unsigned char* data, unsigned long size, ErrorManager& err,
              jpeg_decompress_struct& cinfo, unsigned char** pixels, int* width, int* height) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    err.message[0] = '\0';
    *pixels = nullptr;
    // setjmp returns 0 on the first pass and 1 only when onError jumps back. By then *pixels is
    // either still null or the buffer allocated below, and free accepts both.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(*pixels);
        *pixels = nullptr;
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Asking for JCS_RGB lets libjpeg convert greyscale or YCbCr sources to three bytes per pixel;
    // the check below refuses any output that still has another component count.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    // The 20000-per-side limit keeps the buffer at most 20000*20000*3 = 1.2e9 bytes, and a zero
    // side is refused before any allocation.
    if (cinfo.output_components != 3 || cinfo.output_width == 0 || cinfo.output_height == 0 ||
        cinfo.output_width > 20000 || cinfo.output_height > 20000) {
        std::snprintf(err.message, sizeof err.message, "unsupported picture");
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    *pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
    if (*pixels == nullptr) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are stored top to bottom at stride = width*3, so row 2 of a 100-pixel-wide image
        // starts at byte 600.
        JSAMPROW row = *pixels + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    // libjpeg only warns about data that ends early or is damaged, and fills in grey.
    const long warnings = err.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    // A warning turns the result into a failure, so a partly grey picture is never returned.
    if (warnings > 0) {
        std::snprintf(err.message, sizeof err.message, "truncated or damaged JPEG data");
        std::free(*pixels);
        *pixels = nullptr;
        return 1;
    }
    return 0;
}

} // namespace

bool decodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out, std::string* error) {
    out = Picture{};
    if (data == nullptr || size == 0) {
        if (error) *error = "empty JPEG data";
        return false;
    }
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // jpeg_mem_src takes an unsigned long length, hence the cast.
    if (decodeRaw(data, static_cast<unsigned long>(size), err, cinfo, &pixels, &width, &height) != 0) {
        // A failure without a formatted message still gets a generic text.
        if (error) *error = err.message[0] ? err.message : "cannot decode JPEG";
        return false;
    }
    out.width = width;
    out.height = height;
    // Copies exactly width*height*3 bytes, the size that decodeRaw allocated.
    out.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::free(pixels);
    return true;
}

bool loadJpegFile(const std::string& path, Picture& out, std::string* error) {
    std::string reason;
    const std::optional<std::string> bytes = readPlainFile(path, JpegFileMaxBytes, &reason);
    if (!bytes) {
        out = Picture{};
        // The text has the form "cannot open <path>: <reason>", with the reason filled in by
        // readPlainFile.
        if (error) *error = "cannot open " + path + ": " + reason;
        return false;
    }
    return decodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), out, error);
}

} // namespace platform
