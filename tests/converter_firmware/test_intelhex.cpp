// The Intel HEX loader: images, trailer, refusals, status lines, and a corpus of files
// whose images are built independently by srec_cat.

#include "converter/IntelHex.h"
#include "tests/converter_firmware/HexFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

using namespace pellix;
using namespace hexfiles;

namespace {

// TrailerLength reads the four length bytes of the trailer little-endian.
std::uint32_t TrailerLength(const TFlashImage& img)
{
    const auto& b = img.Bytes;
    return std::uint32_t(b[TrailerLengthOffset]) | (std::uint32_t(b[TrailerLengthOffset + 1]) << 8) |
           (std::uint32_t(b[TrailerLengthOffset + 2]) << 16) | (std::uint32_t(b[TrailerLengthOffset + 3]) << 24);
}

// TrailerCrc reads the two CRC bytes of the trailer big-endian, high byte first.
std::uint16_t TrailerCrc(const TFlashImage& img)
{
    return static_cast<std::uint16_t>((img.Bytes[TrailerCrcOffset] << 8) | img.Bytes[TrailerCrcOffset + 1]);
}

// The CRC as defined for the trailer: over the used part with the length already stored
// and the CRC field still erased.
std::uint16_t ExpectedCrc(const TFlashImage& img)
{
    // The copy leaves the loaded image untouched while its CRC field is set back to erased 0xFF
    // bytes; the CRC then runs over the first ImageLength bytes only.
    std::vector<std::uint8_t> copy = img.Bytes;
    copy[TrailerCrcOffset] = 0xFF;
    copy[TrailerCrcOffset + 1] = 0xFF;
    return CalcCrc16(copy.data(), img.ImageLength);
}

// Load writes the lines, joined with eol, to fw.hex in dir and loads that file; each call
// overwrites the same file.
std::unique_ptr<TFlashImage> Load(const ScratchDir& dir, const std::vector<std::string>& lines,
                                  const std::string& eol = "\n")
{
    return LoadHexImage(dir.write("fw.hex", Join(lines, eol)));
}

} // namespace

TEST(IntelHexHelpers, RecordSumCrcAndTexts)
{
    const std::uint8_t rec[] = {0x10, 0x01, 0x00, 0x00, 0xEF};
    // A valid record sums to a multiple of 256: 0x10 + 0x01 + 0x00 + 0x00 + 0xEF = 0x100.
    EXPECT_EQ(HexRecordSum(rec, 5), 0x100u);
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0x4B37 is the CRC-16/MODBUS check value of the ASCII digits 1 to 9.
    EXPECT_EQ(CalcCrc16(check, 9), 0x4B37);
    EXPECT_EQ(ProgramCrcText(0x0A3F), "0x0A3F");
    EXPECT_EQ(ProgramCrcText(0), "0x0000");
    // Each page counts 100, and the trailer page is always counted: 256 bytes give one data page
    // plus the trailer page, 200; 0x200 bytes give 300.
    EXPECT_EQ(DownloadProgressMax(256), 200);
    EXPECT_EQ(DownloadProgressMax(0x200), 300);
    EXPECT_EQ(DownloadProgressMax(0x2FF00), 76800);   // 767 pages + the trailer page 767
    EXPECT_EQ(DownloadProgressMax(0x30000), 76800);   // 768 pages, the last one the trailer page
}

TEST(IntelHexHelpers, SplitLinesTakesEveryLineEnd)
{
    // LF, CRLF and a lone CR each end a line. An empty line inside the text is kept, a final line
    // end adds no empty line, and empty text gives no lines.
    EXPECT_EQ(SplitLines("a\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines("a\rb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(IntelHexHelpers, FilePathKeepsAFullPath)
{
    // A bare name is joined to the program folder, a rooted path is kept as it is, and an empty
    // name yields the folder itself.
    EXPECT_EQ(HexFilePath("/opt/pellix/", "fw.hex"), "/opt/pellix/fw.hex");
    EXPECT_EQ(HexFilePath("/opt/pellix/", "/home/eng/fw.hex"), "/home/eng/fw.hex");
    EXPECT_EQ(HexFilePath("/opt/pellix/", ""), "/opt/pellix/");
    // A name with a folder part but no root (an edited settings file) stays in the
    // program folder, whatever the current folder is.
    EXPECT_EQ(HexFilePath("/opt/pellix/", "images/fw.hex"), "/opt/pellix/images/fw.hex");
}

// ---- ParseIntelHex result codes -----------------------------------------------------

struct ParseCase {
    // name labels the case in test names and output, lines is the parser input, result is the
    // expected return code and length is the expected value of the length out-parameter.
    const char* name;
    std::vector<std::string> lines;
    int result;
    std::uint32_t length;
};

// PrintTo lets gtest show a failing case by its name instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCodes : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCodes, ResultAndLength)
{
    const ParseCase& c = GetParam();
    std::vector<std::uint8_t> image(FlashImageSize);
    // length starts at 12345 so that every case proves ParseIntelHex writes it, failures included.
    std::uint32_t length = 12345;
    EXPECT_EQ(ParseIntelHex(c.lines, image.data(), FlashImageSize, length), c.result);
    EXPECT_EQ(length, c.length);
}

// On success the length is the highest data end rounded up to 256: a record at 0x1E0 ends at 0x1F0
// and gives 0x200, while one at 0xF0 ends exactly at 0x100 and stays there. On failure the length
// is the unrounded data end reached so far, 16 after one 16-byte record, or FlashImageSize when a
// record reaches the end of the image. Checksum-valid records that are too short, odd address
// record sizes and non-hex digits give HexBadRecord, and start address records of types 3 and 5
// are skipped.
INSTANTIATE_TEST_SUITE_P(
    IntelHex, ParseCodes,
    ::testing::Values(
        ParseCase{"one_record", {Data(0, Bytes(16)), Eof()}, HexEndOfFile, 256},
        ParseCase{"rounded_up", {Data(0x1E0, Bytes(16)), Data(0xF0, Bytes(16)), Eof()}, HexEndOfFile, 0x200},
        ParseCase{"exact_page_not_rounded", {Data(0xF0, Bytes(16)), Eof()}, HexEndOfFile, 0x100},
        ParseCase{"empty_line_before_eof", {Data(0, Bytes(16)), "", Eof()}, HexBadLine, 16},
        ParseCase{"no_colon", {"10000000", Eof()}, HexBadLine, 0},
        ParseCase{"lines_after_eof_unread", {Data(0, Bytes(4)), Eof(), "", "garbage"}, HexEndOfFile, 256},
        ParseCase{"bad_checksum", {Data(0, Bytes(16)).substr(0, 41) + "00", Eof()}, HexBadChecksum, 0},
        ParseCase{"no_eof", {Data(0, Bytes(16))}, HexNoEndOfFile, 16},
        ParseCase{"nothing", {}, HexNoEndOfFile, 0},
        // A record ending exactly at the end of the image counts as reaching it.
        ParseCase{"reaches_end", {Linear(2), Data(0xFFF0, Bytes(16)), Data(0, Bytes(16)), Eof()}, HexBeyondImage,
                  FlashImageSize},
        ParseCase{"segment_ffff", {Segment(0xFFFF), Data(0, Bytes(1)), Eof()}, HexBeyondImage, FlashImageSize},
        ParseCase{"linear_ffff_no_wrap", {Linear(0xFFFF), Data(0xFFFF, Bytes(16)), Eof()}, HexBeyondImage,
                  FlashImageSize},
        // Damaged records fail without reading past their line.
        ParseCase{"short_record_checksum_ok", {":02000000FE", Eof()}, HexBadRecord, 0},
        ParseCase{"colon_only", {":", Eof()}, HexBadRecord, 0},
        ParseCase{"truncated_count", {":1", Eof()}, HexBadRecord, 0},
        ParseCase{"linear_one_byte", {Record(4, 0, {0x01}), Data(0, Bytes(4)), Eof()}, HexBadRecord, 0},
        ParseCase{"segment_no_byte", {Record(2, 0, {}), Eof()}, HexBadRecord, 0},
        ParseCase{"not_hex", {":10000000000102030405060708090A0B0C0D0E0G67", Eof()}, HexBadRecord, 0},
        ParseCase{"start_address_records_ignored",
                  {Record(3, 0, {0, 0, 0x12, 0x34}), Record(5, 0, {0, 0, 0x10, 0}), Data(0, Bytes(2)), Eof()},
                  HexEndOfFile, 256}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(IntelHexParse, BeyondImageStopsAtThatRecord)
{
    // The buffer starts at zero, yet untouched bytes read back 0xFF, so the parser erases the
    // buffer before copying any data.
    std::vector<std::uint8_t> image(FlashImageSize, 0);
    std::uint32_t length = 0;
    // Linear(2) with 0xFFF8 puts 8 bytes at 0x2FFF8 to 0x30000, which reaches the end of the
    // image; the record after it is never reached.
    const std::vector<std::string> lines{Data(0, Bytes(4, 0x40)), Linear(2), Data(0xFFF8, Bytes(8)),
                                         Linear(0), Data(0x10, Bytes(4, 0x50)), Eof()};
    EXPECT_EQ(ParseIntelHex(lines, image.data(), FlashImageSize, length), HexBeyondImage);
    EXPECT_EQ(image[0], 0x40);
    EXPECT_EQ(image[0x2FFF8], 0xFF);   // the record that reached the end is not copied
    EXPECT_EQ(image[0x10], 0xFF);      // later lines are not read
}

TEST(IntelHexParse, DataLandsAtAbsoluteAddresses)
{
    std::vector<std::uint8_t> image(FlashImageSize);
    std::uint32_t length = 0, dataEnd = 0;
    // Segment 0x1000 gives base 0x10000, so 0x0010 lands at 0x10010. Linear(1) gives the same
    // base, so 0x0200 lands at 0x10200, and the empty record writes nothing.
    const std::vector<std::string> lines{Segment(0x1000), Data(0x0010, {0xA1, 0xA2}), Linear(1),
                                         Data(0x0200, {0xB1}), Data(0x0100, {}), Eof()};
    ASSERT_EQ(ParseIntelHex(lines, image.data(), FlashImageSize, length, &dataEnd), HexEndOfFile);
    EXPECT_EQ(image[0x10010], 0xA1);
    EXPECT_EQ(image[0x10011], 0xA2);
    EXPECT_EQ(image[0x10200], 0xB1);
    EXPECT_EQ(image[0x10201], 0xFF);
    // dataEnd is the unrounded end of the last byte written, 0x10201, and the length rounds it up
    // to 0x10300.
    EXPECT_EQ(dataEnd, 0x10201u);
    EXPECT_EQ(length, 0x10300u);
}

// ---- LoadHexImage -------------------------------------------------------------------

TEST(IntelHexLoad, OneRecordImageAndTrailer)
{
    ScratchDir dir;
    auto img = Load(dir, {Data(0, Bytes(16, 0x30)), Eof()});
    ASSERT_TRUE(img);
    // 16 data bytes give a used length of one page, 256, with the gap up to it filled with 0xFF.
    EXPECT_EQ(img->ImageLength, 256u);
    ASSERT_EQ(img->Bytes.size(), FlashImageSize);
    EXPECT_TRUE(std::equal(img->Bytes.begin(), img->Bytes.begin() + 16, Bytes(16, 0x30).begin()));
    EXPECT_TRUE(std::all_of(img->Bytes.begin() + 16, img->Bytes.begin() + 256, [](auto b) { return b == 0xFF; }));
    // The trailer holds the length 0x100 little-endian at 0x2FFFC: 00 01 00 00.
    EXPECT_EQ(img->Bytes[0x2FFFC], 0x00);
    EXPECT_EQ(img->Bytes[0x2FFFD], 0x01);
    EXPECT_EQ(img->Bytes[0x2FFFE], 0x00);
    EXPECT_EQ(img->Bytes[0x2FFFF], 0x00);
    // With a 256-byte image the trailer lies outside the CRC range, so the CRC is simply that of
    // the first 256 bytes.
    EXPECT_EQ(img->ProgramCrc, CalcCrc16(img->Bytes.data(), 256));
    EXPECT_EQ(TrailerCrc(*img), img->ProgramCrc);
    EXPECT_TRUE(std::all_of(img->Bytes.begin() + 256, img->Bytes.begin() + TrailerCrcOffset,
                            [](auto b) { return b == 0xFF; }));
}

TEST(IntelHexLoad, FullLengthImageUpToTheTrailer)
{
    // Data right up to the CRC field: the image is used to its end, the CRC covers the
    // length already stored and an erased CRC field.
    ScratchDir dir;
    // Six bytes at 0x2FFF4 end at 0x2FFFA, the first CRC byte, so the used length is the whole
    // image and the CRC covers the stored length field as well.
    auto img = Load(dir, {Linear(2), Data(0xFFF4, {1, 2, 3, 4, 5, 6}), Eof()});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->ImageLength, FlashImageSize);
    EXPECT_EQ(img->Bytes[0x2FFF4], 1);
    EXPECT_EQ(img->Bytes[0x2FFF9], 6);
    EXPECT_EQ(TrailerLength(*img), FlashImageSize);
    EXPECT_EQ(img->ProgramCrc, ExpectedCrc(*img));
    EXPECT_EQ(TrailerCrc(*img), img->ProgramCrc);
}

TEST(IntelHexLoad, SameImageFromLfAndCrlf)
{
    ScratchDir dir;
    // Data ends at 0x18000 + 32 = 0x18020, so the used length rounds up to 0x18100 whichever line
    // ends are used.
    const std::vector<std::string> lines{Linear(1), Data(0x8000, Bytes(32, 7)), Data(0x10, Bytes(16, 9)), Eof()};
    auto lf = Load(dir, lines, "\n");
    auto crlf = Load(dir, lines, "\r\n");
    ASSERT_TRUE(lf && crlf);
    EXPECT_EQ(lf->Bytes, crlf->Bytes);
    EXPECT_EQ(lf->ImageLength, 0x18100u);
}

TEST(IntelHexLoad, LowerCaseDigitsAndTrailingBlanks)
{
    ScratchDir dir;
    std::string rec = Data(0, {0xAB, 0xCD});
    std::transform(rec.begin(), rec.end(), rec.begin(), [](char c) { return char(std::tolower(c)); });
    // Lower-case hex digits are accepted, and so are spaces after a record and a tab after the
    // end-of-file record.
    auto img = Load(dir, {rec + "  ", Eof() + "\t"});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Bytes[0], 0xAB);
    EXPECT_EQ(img->Bytes[1], 0xCD);
}

// Every file that would put other bytes into the converter than it holds is refused.
struct RefusedCase {
    // name labels the case; lines is a file the loader must refuse.
    const char* name;
    std::vector<std::string> lines;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, LoadFails)
{
    ScratchDir dir;
    // The cases include data reaching 0x30000, data overlapping the CRC field at 0x2FFFA (0x2FFF4
    // + 8) or the length field at 0x2FFFC, files with no data bytes at all, and each parse
    // failure; each must make the loader return null.
    EXPECT_FALSE(Load(dir, GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    IntelHex, RefusedFiles,
    ::testing::Values(
        RefusedCase{"reaches_end_of_image", {Linear(2), Data(0xFFF0, Bytes(16)), Eof()}},
        RefusedCase{"segment_beyond_image", {Segment(0xFFFF), Data(0, Bytes(4)), Eof()}},
        RefusedCase{"touches_crc_field", {Linear(2), Data(0xFFF4, Bytes(8)), Eof()}},
        RefusedCase{"touches_length_field", {Linear(2), Data(0xFFFC, Bytes(2)), Eof()}},
        RefusedCase{"no_data", {Eof()}},
        RefusedCase{"only_empty_records", {Data(0x100, {}), Eof()}},
        RefusedCase{"only_address_records", {Linear(1), Segment(2), Eof()}},
        RefusedCase{"wrong_checksum", {Data(0, Bytes(16)), Data(0x10, Bytes(16)).substr(0, 41) + "01", Eof()}},
        RefusedCase{"empty_line_before_eof", {Data(0, Bytes(16)), "", Eof()}},
        RefusedCase{"no_eof", {Data(0, Bytes(16))}},
        RefusedCase{"short_record", {":0400000001020304", Eof()}},
        RefusedCase{"short_address_record", {Record(4, 0, {0x00}), Data(0, Bytes(4)), Eof()}},
        RefusedCase{"not_hex", {":0200000001ZZ00", Eof()}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(IntelHexLoad, UnreadableFilesFail)
{
    ScratchDir dir;
    // A missing file, the folder itself, a device that never ends and an empty file all fail to
    // load.
    EXPECT_FALSE(LoadHexImage(dir.folder() + "missing.hex"));
    EXPECT_FALSE(LoadHexImage(dir.folder()));        // an empty file name: the folder itself
    EXPECT_FALSE(LoadHexImage("/dev/zero"));         // not a regular file: never read whole
    const std::string empty = dir.write("empty.hex", "");
    EXPECT_FALSE(LoadHexImage(empty));
}

// ---- ReadHexFile --------------------------------------------------------------------

TEST(IntelHexRead, StatusLines)
{
    ScratchDir dir;
    std::vector<std::string> memo;
    // The first callback starts a new memo line and the second appends to the last one, so each
    // read yields exactly one line such as "Reading HEX File...OK!".
    TStatusLines status{[&](const std::string& s) { memo.push_back(s); },
                        [&](const std::string& s) { memo.back() += s; }};
    const std::string good = dir.write("good.hex", Join({Data(0, Bytes(16)), Eof()}));
    const std::string bad = dir.write("bad.hex", Join({Data(0, Bytes(16))}));
    EXPECT_TRUE(ReadHexFile(good, status));
    EXPECT_FALSE(ReadHexFile(bad, status));
    // An empty name resolves to the folder itself, which fails like a bad file.
    EXPECT_FALSE(ReadHexFile(HexFilePath(dir.folder(), ""), status));
    EXPECT_EQ(memo, (std::vector<std::string>{"Reading HEX File...OK!", "Reading HEX File...FAIL!",
                                              "Reading HEX File...FAIL!"}));
}

TEST(IntelHexRead, FileChosenElsewhereIsReadFromThere)
{
    // The program folder holds a file of the same name with other contents: the file
    // that was chosen is the one loaded.
    ScratchDir program, elsewhere;
    program.write("fw.hex", Join({Data(0, Bytes(16, 0x11)), Eof()}));
    const std::string chosen = elsewhere.write("fw.hex", Join({Data(0, Bytes(16, 0x22)), Eof()}));
    // The chosen rooted path overrides the program folder, so the 0x22 file is read, not the 0x11
    // one.
    auto img = LoadHexImage(HexFilePath(program.folder(), chosen));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Bytes[0], 0x22);

    // Chosen elsewhere with no file of that name in the program folder: still loads.
    const std::string other = elsewhere.write("other.hex", Join({Data(0, Bytes(16, 0x33)), Eof()}));
    auto img2 = LoadHexImage(HexFilePath(program.folder(), other));
    ASSERT_TRUE(img2);
    EXPECT_EQ(img2->Bytes[0], 0x33);
}

// ---- the srec_cat corpus ------------------------------------------------------------

namespace {

// HaveSrecCat runs srec_cat -version through the shell; a non-zero exit skips the corpus tests.
bool HaveSrecCat() { return std::system("srec_cat -version >/dev/null 2>&1") == 0; }

// Run discards all output and reports whether the shell command exited with 0.
bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::uint8_t> ReadBinary(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Hex formats a number as upper-case hex with a 0x prefix for the srec_cat command lines.
std::string Hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

enum class Addressing { Linear, Segment };

// recordSize caps the bytes per data record, addressing picks linear or segment address records,
// shuffled mixes the record order, crlf picks the line end, fullLength makes the last block end at
// the CRC field, and seed fixes the data bytes.
struct CorpusCase {
    std::size_t recordSize;
    Addressing addressing;
    bool shuffled;
    bool crlf;
    bool fullLength;
    unsigned seed;
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << "seed " << c.seed; }

struct Chunk {
    std::uint32_t address;
    std::vector<std::uint8_t> data;
};

// A file of several blocks with holes between them, written as records of recordSize
// bytes (never across a 64 KiB boundary, where srec_cat and segment addressing part
// ways), each record preceded by the address record its base needs.
std::string MakeCorpusFile(const CorpusCase& c, std::uint32_t& usedLength)
{
    // The same seed gives the same data and, when shuffled, the same record order.
    std::mt19937 rng(c.seed);
    // The 0xFF80 and 0x1FFF0 blocks cross a 64 KiB boundary, so they are split there: 0x1FFF0 gets
    // a first record of 16 bytes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks{
        {0x0000, 0x1234}, {0x4000, 0x0ABC}, {0xFF80, 0x0100}, {0x1FFF0, 0x0421}};
    // The full-length block ends at 0x2FE00 + 0x1FA = 0x2FFFA, right at the CRC field; the other
    // ends at 0x26783.
    blocks.push_back(c.fullLength ? std::make_pair(0x2FE00u, 0x1FAu) : std::make_pair(0x23450u, 0x3333u));

    std::vector<Chunk> chunks;
    std::uint32_t highest = 0;
    for (auto [start, size] : blocks) {
        std::uint32_t at = start;
        const std::uint32_t end = start + size;
        while (at < end) {
            std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(c.recordSize), end - at);
            n = std::min<std::uint32_t>(n, 0x10000 - (at & 0xFFFF));
            Chunk ch{at, {}};
            for (std::uint32_t i = 0; i < n; ++i)
                ch.data.push_back(static_cast<std::uint8_t>(rng()));
            chunks.push_back(std::move(ch));
            at += n;
        }
        highest = std::max(highest, end);
    }
    if (c.shuffled)
        std::shuffle(chunks.begin(), chunks.end(), rng);

    std::vector<std::string> lines;
    // base starts at -1, which no real base can equal, so the first record is always preceded by
    // an address record.
    std::int64_t base = -1;
    for (const auto& ch : chunks) {
        std::uint32_t recordBase = 0;
        if (c.addressing == Addressing::Linear) {
            recordBase = ch.address & 0xFFFF0000u;
            if (recordBase != base)
                lines.push_back(Linear(static_cast<std::uint16_t>(recordBase >> 16)));
        } else {
            // Segments on 4 KiB steps, so that most are not 64 KiB aligned.
            recordBase = ch.address & ~0xFFFu;
            if (recordBase != base)
                lines.push_back(Segment(static_cast<std::uint16_t>(recordBase >> 4)));
        }
        base = recordBase;
        lines.push_back(Data(static_cast<std::uint16_t>(ch.address - recordBase), ch.data));
    }
    // A type 5 start address record is added, which the loader must ignore.
    lines.push_back(Record(5, 0, {0x00, 0x00, 0x01, 0x00}));
    lines.push_back(Eof());
    // The expected length is the highest block end rounded up to 256: 0x26783 gives 0x26800 and
    // 0x2FFFA gives 0x30000.
    usedLength = (highest + 255) / 256 * 256;
    return Join(lines, c.crlf ? "\r\n" : "\n");
}

// The image as srec_cat builds it: the data filled with 0xFF, the length little-endian at
// 0x2FFFC, then the CRC-16/MODBUS of the used part big-endian at 0x2FFFA (srec_cat's
// CRC-16/ARC over the data preceded by 0x57 0x15, which brings the ARC register to 0xFFFF).
std::vector<std::uint8_t> SrecImage(const ScratchDir& dir, const std::string& hexFile, std::uint32_t length)
{
    const std::string a = dir.folder() + "a.bin", crc = dir.folder() + "crc.bin", pre = dir.folder() + "pre.bin",
                      img = dir.folder() + "img.bin";
    dir.write("pre.bin", std::string("\x57\x15", 2));
    // The first step fills 0 to 0x30000 with 0xFF and writes the length at 0x2FFFC, leaving the
    // CRC field erased as the trailer CRC requires.
    if (!Run("srec_cat '(' " + hexFile + " -intel -fill 0xFF 0 0x30000 -exclude 0x2FFFC 0x30000 ')' -generate 0x2FFFC "
             "0x30000 -constant-l-e " + Hex(length) + " 4 -o " + a + " -binary"))
        return {};
    // The second step computes the CRC of the first length bytes of that image, with the two
    // prefix bytes placed in front, and keeps only the two CRC bytes.
    if (!Run("srec_cat '(' " + pre + " -binary '(' " + a + " -binary -crop 0 " + Hex(length) +
             " -offset 2 ')' ')' -crc16-b-e 0x100000 -Polynomial ibm -Least_To_Most -XMODEM -AUGment "
             "-crop 0x100000 0x100002 -offset -0x100000 -o " + crc + " -binary"))
        return {};
    // The third step puts those two bytes at 0x2FFFA in place of the erased field. Any failed step
    // returns an empty vector, which the size check then rejects.
    if (!Run("srec_cat '(' " + a + " -binary -exclude 0x2FFFA 0x2FFFC ')' '(' " + crc +
             " -binary -offset 0x2FFFA ')' -o " + img + " -binary"))
        return {};
    return ReadBinary(img);
}

} // namespace

class SrecCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(SrecCorpus, ImageEqualsSrecCat)
{
    if (!HaveSrecCat())
        GTEST_SKIP() << "srec_cat is not installed";
    const CorpusCase& c = GetParam();
    ScratchDir dir;
    std::uint32_t length = 0;
    const std::string file = dir.write("fw.hex", MakeCorpusFile(c, length));

    auto img = LoadHexImage(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->ImageLength, length);
    const auto expected = SrecImage(dir, file, length);
    ASSERT_EQ(expected.size(), FlashImageSize);
    // On a difference, the message gives the offset of the first differing byte, in hex.
    EXPECT_TRUE(img->Bytes == expected) << "first difference at offset 0x" << std::hex
                                        << (std::mismatch(img->Bytes.begin(), img->Bytes.end(), expected.begin()).first -
                                            img->Bytes.begin());
    EXPECT_EQ(TrailerCrc(*img), img->ProgramCrc);
}

// There are eight cases: record sizes 16, 32 and 255 under both addressings, with the order, line
// ends and full length mixed in. The name function turns each into a label such as
// 16_linear_ordered_lf.
INSTANTIATE_TEST_SUITE_P(
    IntelHex, SrecCorpus,
    ::testing::Values(CorpusCase{16, Addressing::Linear, false, false, false, 1},
                      CorpusCase{16, Addressing::Segment, true, true, false, 2},
                      CorpusCase{32, Addressing::Linear, true, false, false, 3},
                      CorpusCase{32, Addressing::Segment, false, true, false, 4},
                      CorpusCase{255, Addressing::Linear, false, true, false, 5},
                      CorpusCase{255, Addressing::Segment, true, false, false, 6},
                      CorpusCase{16, Addressing::Linear, true, true, true, 7},
                      CorpusCase{255, Addressing::Segment, false, false, true, 8}),
    [](const ::testing::TestParamInfo<CorpusCase>& info) {
        const CorpusCase& c = info.param;
        return std::to_string(c.recordSize) + (c.addressing == Addressing::Linear ? "_linear" : "_segment") +
               (c.shuffled ? "_shuffled" : "_ordered") + (c.crlf ? "_crlf" : "_lf") + (c.fullLength ? "_full" : "");
    });
