// Draws the picture of the info window (420 x 420): a converter board on a blue
// gradient, with its Ethernet socket, serial terminals and lamps, and the name VEXO
// in block letters. Run once; its output, info.jpg, is kept in the tree.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// The picture is held as rows of W pixels, three bytes each in red, green, blue order, which is
// the layout the compressor reads its scanlines from below.
constexpr int W = 420, H = 420;
std::vector<unsigned char> px(W * H * 3);

// Points outside the picture are dropped, so a shape may reach past the edge without writing
// outside px.
void put(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    unsigned char* p = &px[(y * W + x) * 3];
    p[0] = static_cast<unsigned char>(r);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(b);
}
// The box is half-open: x0 and y0 are filled, x1 and y1 are not, so rect(110, 130, 230, 132, ...)
// is two rows high.
void rect(int x0, int y0, int x1, int y1, int r, int g, int b) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) put(x, y, r, g, b);
}
// The distance is compared squared, so no root is taken; a radius of 5 gives a disc 11 pixels
// across.
void disc(int cx, int cy, int rad, int r, int g, int b) {
    for (int y = cy - rad; y <= cy + rad; ++y)
        for (int x = cx - rad; x <= cx + rad; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad) put(x, y, r, g, b);
}
// 5 x 7 block letters.
const char* const glyphV[7] = {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."};
const char* const glyphE[7] = {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"};
const char* const glyphX[7] = {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"};
const char* const glyphO[7] = {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."};
// Each X cell becomes an s by s square, so with s = 8 a letter is 40 by 56 pixels.
void glyph(const char* const* g, int x0, int y0, int s) {
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (g[row][col] == 'X') rect(x0 + col * s, y0 + row * s, x0 + (col + 1) * s, y0 + (row + 1) * s, 245, 245, 250);
}
} // namespace

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "info.jpg";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // t grows from 0 at the top left towards 1 at the bottom right: at (419, 419) it is
            // 838 / 840, so blue reaches about 229.
            double t = (x + y) / double(W + H);
            put(x, y, int(20 + 30 * t), int(60 + 70 * t), int(120 + 110 * t));
        }
    // Board with a shadow, copper traces and a chip.
    rect(78, 98, 350, 318, 10, 30, 60);
    // The board is drawn after its shadow and 8 pixels up and left of it, so the shadow shows only
    // as an 8-pixel strip on the right and bottom.
    rect(70, 90, 342, 310, 24, 110, 62);
    for (int i = 0; i < 9; ++i) rect(110, 130 + i * 18, 230, 132 + i * 18, 190, 150, 60);
    rect(150, 150, 230, 230, 30, 30, 34);
    for (int i = 0; i < 7; ++i) {
        rect(140, 158 + i * 10, 150, 162 + i * 10, 200, 200, 200);
        rect(230, 158 + i * 10, 240, 162 + i * 10, 200, 200, 200);
    }
    // Ethernet socket with its two lamps, serial terminals, status lamps.
    rect(272, 110, 332, 170, 190, 192, 196);
    rect(282, 122, 322, 160, 40, 40, 44);
    disc(280, 180, 5, 90, 230, 90);
    disc(324, 180, 5, 250, 190, 40);
    for (int i = 0; i < 4; ++i) {
        rect(276 + i * 14, 250, 288 + i * 14, 290, 40, 100, 200);
        disc(282 + i * 14, 262, 4, 200, 200, 210);
    }
    disc(100, 280, 6, 240, 60, 50);
    disc(120, 280, 6, 90, 230, 90);
    // Name.
    const char* const* name[4] = {glyphV, glyphE, glyphX, glyphO};
    // The letters start 62 apart and are 40 wide, which leaves a 22-pixel gap; the last one ends
    // at x = 321.
    for (int i = 0; i < 4; ++i) glyph(name[i], 95 + i * 62, 335, 8);

    std::FILE* f = std::fopen(out, "wb");
    // The program exits with 1 when the output cannot be opened, and no picture is written.
    if (!f) return 1;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    // One row goes in per call, starting next_scanline * W * 3 bytes into px, until all H rows are
    // written.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &px[c.next_scanline * W * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    // The remaining data is flushed before the compressor is destroyed and the file is closed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return 0;
}
