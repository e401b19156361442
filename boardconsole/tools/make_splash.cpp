// Draws the splash picture of a console at build time and writes it twice: as a
// JPEG file and as a C++ source that holds the same JPEG bytes, so the program
// carries its picture inside and decodes it through libjpeg like any other JPEG.
//
//   make_splash <out.jpg> <out.cpp> <symbol> <width> <height> <title> <subtitle>
//
// The picture is ours: a gradient, a stylised fan and block letters.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// An RGB picture of w × h pixels, three bytes each, row after row, zero (black) at start.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> rgb;
    Canvas(int width, int height) : w(width), h(height), rgb(std::size_t(width) * height * 3) {}
    // Points outside the picture are dropped, so the fan and the text may run over the edges
    // without harm.
    void put(int x, int y, int r, int g, int b)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // Pixel (x, y) starts at byte (y × w + x) × 3; at w = 480, pixel (2, 1) is byte 1446.
        auto* p = &rgb[(std::size_t(y) * w + x) * 3];
        p[0] = std::uint8_t(r);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(b);
    }
};

// 5 x 7 block glyphs, one string of five characters per row.
const std::map<char, std::vector<const char*>>& glyphs()
{
    // Each glyph is seven row strings of five characters, and a '#' marks a lit cell. Built once
    // on first use.
    static const std::map<char, std::vector<const char*>> g = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
        {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "#   #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
        {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    };
    return g;
}

// Each lit cell becomes a scale × scale square. A character missing from the table draws nothing
// but still takes its width, so a blank leaves a gap.
void drawText(Canvas& c, int x, int y, int scale, const std::string& text, int r, int g, int b)
{
    for (char ch : text) {
        auto it = glyphs().find(ch);
        if (it != glyphs().end()) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (it->second[row][col] == '#')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                c.put(x + col * scale + dx, y + row * scale + dy, r, g, b);
        }
        // Five columns plus one blank column per character: at scale 7 each character advances 42
        // pixels.
        x += 6 * scale;
    }
}

// Looks at every pixel of the square two pixels beyond the radius, then paints a ring, a hub and
// four twisted blades by distance and angle from the centre.
void drawFan(Canvas& c, int cx, int cy, int radius)
{
    const double pi = 3.14159265358979323846;
    for (int y = cy - radius - 2; y <= cy + radius + 2; ++y) {
        for (int x = cx - radius - 2; x <= cx + radius + 2; ++x) {
            double dx = x - cx, dy = y - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d > radius + 1.5)
                continue;
            // The outermost band, from three pixels inside the radius to 1.5 outside, is the
            // housing ring.
            if (d >= radius - 3) {   // housing ring
                c.put(x, y, 235, 245, 255);
                continue;
            }
            // The hub covers the inner 18 % of the radius; at radius 64 that is about 11.5 pixels.
            if (d < radius * 0.18) {   // hub
                c.put(x, y, 255, 200, 60);
                continue;
            }
            // Four blades that sweep with the radius.
            double a = std::atan2(dy, dx) - 1.6 * d / radius;
            // Four times the angle over a full turn counts quarter turns. The added 64 keeps the
            // value positive, because a stays above about -4.74 and the term above about -3.02.
            double phase = std::fmod(a * 4 / (2 * pi) + 64.0, 1.0);
            // The first 38 % of each quarter turn is blade; the rest is left as background.
            if (phase < 0.38)
                c.put(x, y, 190, 225, 250);
        }
    }
}

// The memory destination allocates the output buffer. Its bytes are copied out and the buffer is
// freed, and an empty result counts as failure.
bool writeJpeg(const Canvas& c, std::vector<std::uint8_t>& out)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(c.w);
    cinfo.image_height = JDIMENSION(c.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Row n starts at byte n × w × 3 of the canvas.
        JSAMPROW row = const_cast<JSAMPROW>(&c.rgb[std::size_t(cinfo.next_scanline) * c.w * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return !out.empty();
}

} // namespace

// Writes the JPEG file first and the C++ source second, returning 2 for bad arguments and 1 for a
// failed encode or write.
int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: make_splash out.jpg out.cpp symbol width height title subtitle\n");
        return 2;
    }
    // A non-numeric size reads as 0 and is then refused by the range check.
    const int w = std::atoi(argv[4]);
    const int h = std::atoi(argv[5]);
    if (w < 64 || h < 64 || w > 4000 || h > 4000) {
        std::fprintf(stderr, "make_splash: size out of range\n");
        return 2;
    }
    Canvas c(w, h);
    // Red grows downwards, green grows to the right and blue fades downwards: (0, 0) is (10, 60,
    // 200), and the bottom right nears (30, 150, 120).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double t = double(x) / w, s = double(y) / h;
            c.put(x, y, int(10 + 20 * s), int(60 + 90 * t), int(120 + 80 * (1 - s)));
        }
    // The fan fills a square of side h at the left edge, centred four pixels right of h / 2.
    const int fanRadius = h * 2 / 5;
    drawFan(c, h / 2 + 4, h / 2, fanRadius);

    const std::string title = argv[6], subtitle = argv[7];
    // Text starts ten pixels right of the fan's square and must fit in the room up to eight pixels
    // before the right edge.
    const int textX = h + 10;
    const int room = w - textX - 8;
    // At w = 480, h = 160 and a seven-character title, room is 302, so the title scale is min(10,
    // 302 / 42 = 7) = 7. A twenty-character subtitle gets min(3, 302 / 120 = 2) = 2.
    int titleScale = std::max(1, std::min(h / 16, room / (6 * int(std::max<std::size_t>(title.size(), 1)))));
    int subScale = std::max(1, std::min(titleScale / 2, room / (6 * int(std::max<std::size_t>(subtitle.size(), 1)))));
    // The title's bottom sits four pixels below mid-height, with the subtitle six pixels under it.
    // At h = 160 and scale 7 the title starts at 35 and the subtitle at 97.
    const int titleY = h / 2 - 7 * titleScale + 4;
    // The dark copy is drawn two pixels down and right before the white one, so only its edge
    // shows.
    drawText(c, textX + 2, titleY + 2, titleScale, title, 5, 30, 60);   // shadow
    drawText(c, textX, titleY, titleScale, title, 255, 255, 255);
    drawText(c, textX, titleY + 8 * titleScale + 6, subScale, subtitle, 255, 210, 90);

    std::vector<std::uint8_t> jpeg;
    if (!writeJpeg(c, jpeg))
        return 1;
    {
        std::ofstream f(argv[1], std::ios::binary);
        f.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        if (!f)
            return 1;
    }
    // The symbol is declared extern before it is defined, so it keeps external linkage as a const
    // at namespace scope, and Size comes from sizeof of the array.
    std::ofstream src(argv[2]);
    src << "// Generated by make_splash: the JPEG bytes of the splash picture.\n"
        << "#include <cstddef>\n#include <cstdint>\n\nnamespace boardconsole {\n"
        << "extern const std::uint8_t " << argv[3] << "[];\n"
        << "extern const std::size_t " << argv[3] << "Size;\n"
        << "const std::uint8_t " << argv[3] << "[] = {";
    for (std::size_t i = 0; i < jpeg.size(); ++i) {
        // Sixteen bytes per line, written as decimal numbers.
        if (i % 16 == 0)
            src << "\n   ";
        src << ' ' << unsigned(jpeg[i]) << ',';
    }
    src << "\n};\nconst std::size_t " << argv[3] << "Size = sizeof(" << argv[3] << ");\n}\n";
    return src ? 0 : 1;
}
