// JPEG decoding through libjpeg: a picture we encode here, and damaged data.
#include "platform/core/Jpeg.h"
#include "tests/platform_core/FileOwners.h"
#include "tests/platform_core/PipeGuard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

using namespace platform;

namespace {

// A 32 x 16 picture: left half red, right half blue.
std::vector<std::uint8_t> encodeTestPicture() {
    // Both sizes are even, so w / 2 = 16 splits the columns into two halves of 16. The buffer
    // holds 32 * 16 * 3 = 1536 bytes of interleaved RGB, all zero at the start.
    const int w = 32, h = 16;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
            // Green (p[1]) keeps the zero the vector was filled with. Columns 0 to 15 get red 255
            // and blue 0, and columns 16 to 31 get red 0 and blue 255.
            p[0] = x < w / 2 ? 255 : 0;
            p[2] = x < w / 2 ? 0 : 255;
        }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error manager has to be attached before jpeg_create_compress, because libjpeg reports
    // through cinfo.err from then on.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and updates out and size as data is
    // written. The size is final only after jpeg_finish_compress, so the copy below comes after
    // that call.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space and the component count, so the picture's size and
    // colour space must be set before it.
    jpeg_set_defaults(&cinfo);
    // A high quality keeps the decoded colours near 255 and 0, which the thresholds of 200 and 60
    // in the decode test rely on.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline counts the rows written so far, so row y starts at byte y * 32 * 3; row 2
        // starts at byte 192.
        JSAMPROW row = &rgb[static_cast<std::size_t>(cinfo.next_scanline) * w * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(out, out + size);
    // The bytes are copied out before the struct is destroyed and the buffer from jpeg_mem_dest is
    // released with free.
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

TEST(Jpeg, DecodesToRgbPixels) {
    const auto bytes = encodeTestPicture();
    Picture pic;
    std::string error;
    ASSERT_TRUE(decodeJpeg(bytes.data(), bytes.size(), pic, &error)) << error;
    EXPECT_EQ(pic.width, 32);
    EXPECT_EQ(pic.height, 16);
    ASSERT_EQ(pic.rgb.size(), 32u * 16u * 3u);
    // Pixel (2, 8) sits at byte (8 * 32 + 2) * 3 = 786 and pixel (29, 8) at byte 855. Both are
    // well away from the colour edge at column 16, where lossy coding smears the two colours
    // together.
    const std::uint8_t* left = &pic.rgb[(8 * 32 + 2) * 3];
    const std::uint8_t* right = &pic.rgb[(8 * 32 + 29) * 3];
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_LT(right[0], 60);
    EXPECT_GT(right[2], 200);

    // The same bytes, read back from a temporary file through loadJpegFile, must give exactly the
    // pixels that decodeJpeg gave.
    const auto path = std::filesystem::temp_directory_path() / "platform_jpeg_test.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    Picture fromFile;
    EXPECT_TRUE(loadJpegFile(path.string(), fromFile));
    EXPECT_EQ(fromFile.rgb, pic.rgb);
    std::filesystem::remove(path);
}

TEST(Jpeg, DamagedOrMissingDataGivesAnErrorNotACrash) {
    const auto bytes = encodeTestPicture();
    struct Case { const char* what; std::vector<std::uint8_t> data; };
    std::vector<Case> cases;
    // Half the stream: the header is complete but the scan data is cut off.
    cases.push_back({"truncated", {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)}});
    cases.push_back({"header only", {bytes.begin(), bytes.begin() + 20}});
    // A GIF signature followed by zeros: the data is not a JPEG stream at all.
    cases.push_back({"not a jpeg", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}});
    cases.push_back({"empty", {}});
    auto scrambled = bytes;
    // Every seventh byte from offset 200 is set to 0xFF, which in JPEG data starts a marker. The
    // loop stops before the last two bytes, so the end-of-image marker survives.
    for (std::size_t i = 200; i < scrambled.size() - 2; i += 7) scrambled[i] = 0xFF;
    cases.push_back({"scrambled", scrambled});
    for (const auto& c : cases) {
        Picture pic;
        // A non-zero width shows whether a failed decode clears the picture or leaves stale
        // content in it.
        pic.width = 5;   // must be cleared
        std::string error;
        EXPECT_FALSE(decodeJpeg(c.data.data(), c.data.size(), pic, &error)) << c.what;
        EXPECT_TRUE(pic.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Only a plain file within the bound is read: a pipe is refused without waiting for a
// writer, a huge file by its size without reading it, each with the reason.
TEST(Jpeg, OnlyAPlainFileWithinTheBoundIsRead) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("jpeg_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.jpg");
    const std::string pipe = (dir / "pipe.jpg").string();
    const std::string huge = (dir / "huge.jpg").string();
    const auto bytes = encodeTestPicture();
    coretest::MakeSparseFile(huge, std::uint64_t{1} << 40, std::string(bytes.begin(), bytes.end()));
    const coretest::PipeGuard guard({pipe});
    struct Case { std::string path; std::string reason; };
    const Case cases[] = {
        {"/nonexistent/splash.jpg", "No such file or directory"},
        {(dir / "folder.jpg").string(), "Is a directory"},
        {pipe, "not a file"},
        {huge, "too large, 1099511627776 bytes; at most " + std::to_string(JpegFileMaxBytes) + " are read"},
    };
    for (const Case& c : cases) {
        Picture pic;
        pic.width = 5;   // must be cleared
        std::string error;
        EXPECT_FALSE(loadJpegFile(c.path, pic, &error)) << c.path;
        EXPECT_TRUE(pic.empty()) << c.path;
        EXPECT_EQ(error, "cannot open " + c.path + ": " + c.reason);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
