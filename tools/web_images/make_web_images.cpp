// Draws the pictures of the Wi-Fi pages: the browser tab icon, the page
// header banner and the upload page's spinner, written as ICO and GIF files.
//
//   make_web_images <output folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Paints small indexed-colour pictures in memory and encodes them as one ICO and two GIF files in
// the folder given on the command line. DrawRecord, DrawText and the spinner loop in main write
// palette indexes into a Picture. Gif and Ico then turn these into file bytes, which Write stores.
// All of them share kPalette: GIF files carry it as their colour table, while the icon looks up
// each pixel's colour and makes index 0 transparent. Changing the number or order of its entries
// therefore affects the drawing code and both encoders.
struct Rgb {
    std::uint8_t r, g, b;
};

// Eight colours: the palette every picture here draws with.
constexpr std::array<Rgb, 8> kPalette = {{
    {0x10, 0x11, 0x14},  // 0 background
    {0x2c, 0x2d, 0x33},  // 1 platter
    {0x55, 0x57, 0x60},  // 2 groove
    {0xff, 0x9a, 0x1f},  // 3 orange
    {0xe8, 0xe8, 0xe8},  // 4 light
    {0x7c, 0xc4, 0xff},  // 5 blue
    {0x9a, 0x5c, 0x12},  // 6 dim orange
    {0x1c, 0x1d, 0x21},  // 7 page
}};

struct Picture {
    int w, h;
    // Stored row by row from the top, so pixel (x, y) is at y * w + x. Values must stay below 8:
    // Ico indexes the palette with them, and in the GIF data 8 and 9 are control codes.
    std::vector<std::uint8_t> px;  // palette indexes
    Picture(int width, int height, std::uint8_t fill) : w(width), h(height), px(std::size_t(width) * height, fill) {}
    // Points outside the picture are dropped, so shapes and letters may run over an edge.
    void set(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[std::size_t(y) * w + x] = c;
    }
};

// A turntable seen from above: platter, grooves and an orange label.
void DrawRecord(Picture& p, double cx, double cy, double radius, double angle) {
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // Distances are taken from the pixel's centre, hence the half.
            double const dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double const d = std::hypot(dx, dy);
            if (d > radius)
                continue;
            std::uint8_t c = 1;
            // Grooves repeat every 0.12 of the radius and are 0.03 wide. At radius 20 that is a
            // 0.6 pixel ring every 2.4 pixels, starting 9 from the middle. The tests that follow
            // override this colour, so their order counts.
            if (d > radius * 0.45 && std::fmod(d, radius * 0.12) < radius * 0.03)
                c = 2;
            if (d < radius * 0.35)
                c = 3;
            // The angle places a light wedge on the label. The remainder below wraps the
            // difference into minus pi to pi, so the wedge stays whole where atan2 jumps between
            // its two ends.
            double const a = std::atan2(dy, dx) - angle;
            if (d < radius * 0.35 && d > radius * 0.12 && std::fabs(std::remainder(a, 2 * std::numbers::pi)) < 0.35)
                c = 4;
            if (d < radius * 0.08)
                c = 0;
            p.set(x, y, c);
        }
}

// Five-by-seven letters for the banner's name.
std::array<std::uint8_t, 7> Glyph(char ch) {
    // One byte per row from the top, with bit 0x10 as the leftmost column. Characters without a
    // case give seven empty rows and so show as a gap.
    switch (ch) {
        case 'O': return {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
        case 'R': return {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
        case 'B': return {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E};
        case 'E': return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
        case 'L': return {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
        case 'D': return {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
        case 'J': return {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C};
        default: return {};
    }
}

// The point (x0, y0) is the top left corner of the first letter, and each dot of a letter becomes
// a square of scale by scale pixels.
void DrawText(Picture& p, std::string const& text, int x0, int y0, int scale, std::uint8_t c) {
    for (char ch : text) {
        auto const g = Glyph(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row] & (0x10 >> col))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            p.set(x0 + col * scale + sx, y0 + row * scale + sy, c);
        // Five columns of letter and one of space: 24 pixels at scale 4.
        x0 += 6 * scale;
    }
}

// GIF image data without compression: every pixel is a literal code and a
// clear code comes before the code width would grow, which any decoder reads.
void WriteGifFrame(std::vector<std::uint8_t>& out, Picture const& p, int delayCs, bool animated) {
    if (animated) {
        // The delay counts hundredths of a second, low byte first.
        std::uint8_t const gce[] = {0x21, 0xF9, 4, 0x00, std::uint8_t(delayCs & 255), std::uint8_t(delayCs >> 8), 0, 0};
        out.insert(out.end(), std::begin(gce), std::end(gce));
    }
    // The frame sits at the origin and has no colour table of its own, so it uses the global one.
    // Sizes are low byte first: 320 is stored as 64, 1.
    std::uint8_t const desc[] = {0x2C,
                                 0,
                                 0,
                                 0,
                                 0,
                                 std::uint8_t(p.w & 255),
                                 std::uint8_t(p.w >> 8),
                                 std::uint8_t(p.h & 255),
                                 std::uint8_t(p.h >> 8),
                                 0};
    out.insert(out.end(), std::begin(desc), std::end(desc));
    int const minCode = 3;  // 8 colours
    // Codes 0 to 7 are the pixels, 8 clears and 9 stops, each written with 4 bits.
    int const clear = 1 << minCode, stop = clear + 1, width = minCode + 1;
    out.push_back(std::uint8_t(minCode));
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    // Codes are packed from the low bits up, with fewer than 8 bits left over between calls. Clear
    // (8) followed by pixel 7 gives the byte 0x78.
    auto put = [&](int code) {
        acc |= std::uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(std::uint8_t(acc & 255));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    put(clear);
    for (std::uint8_t c : p.px) {
        // The limit is 16 - 8 - 3 = 5 pixels. By then a decoder has added only entries 10 to 13 to
        // its table, so it still reads 4-bit codes; a larger limit could let the table reach 16
        // and the width grow.
        if (sinceClear == (1 << width) - clear - 3) {
            put(clear);
            sinceClear = 0;
        }
        put(c);
        ++sinceClear;
    }
    put(stop);
    // Leftover bits go out in a last byte padded with zeros.
    if (bits > 0)
        bytes.push_back(std::uint8_t(acc & 255));
    // The data is cut into blocks of up to 255 bytes, each led by its length, and a zero length
    // ends it. A 32 by 32 frame takes 1230 codes, or 615 bytes: blocks of 255, 255 and 105.
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        std::size_t const n = std::min<std::size_t>(255, bytes.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
    }
    out.push_back(0);
}

// Needs at least one frame, and the first sets the canvas size. With a single frame the delay is
// not used.
std::vector<std::uint8_t> Gif(std::vector<Picture> const& frames, int delayCs) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    int const w = frames.front().w, h = frames.front().h;
    std::uint8_t const screen[] = {std::uint8_t(w & 255),
                                   std::uint8_t(w >> 8),
                                   std::uint8_t(h & 255),
                                   std::uint8_t(h >> 8),
                                   0xF2,
                                   0,
                                   0};  // global table of 8
    out.insert(out.end(), std::begin(screen), std::end(screen));
    for (auto const& c : kPalette)
        out.insert(out.end(), {c.r, c.g, c.b});
    bool const animated = frames.size() > 1;
    if (animated) {
        // The zero count near the end makes the animation repeat without end.
        std::uint8_t const loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                     'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
        out.insert(out.end(), std::begin(loop), std::end(loop));
    }
    for (auto const& f : frames)
        WriteGifFrame(out, f, delayCs, animated);
    out.push_back(0x3B);
    return out;
}

// A 32-bit icon: one BMP image, bottom-up, with its AND mask.
std::vector<std::uint8_t> Ico(Picture const& p) {
    auto le16 = [](std::vector<std::uint8_t>& v, int x) { v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8)}); };
    auto le32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), std::uint8_t(x >> 24)});
    };
    std::vector<std::uint8_t> bmp;
    le32(bmp, 40);
    le32(bmp, std::uint32_t(p.w));
    // The height covers the colour rows and the mask rows together, so a 16 pixel icon states 32.
    le32(bmp, std::uint32_t(p.h * 2));
    le16(bmp, 1);
    le16(bmp, 32);
    for (int i = 0; i < 6; ++i)
        le32(bmp, 0);
    for (int y = p.h - 1; y >= 0; --y)
        for (int x = 0; x < p.w; ++x) {
            std::uint8_t const c = p.px[std::size_t(y) * p.w + x];
            Rgb const rgb = kPalette[c];
            // Bytes go in blue, green, red, alpha order.
            bmp.insert(bmp.end(), {rgb.b, rgb.g, rgb.r, std::uint8_t(c == 0 ? 0 : 255)});
        }
    // The mask has one bit per pixel, and rows are padded to 4 bytes: 16 pixels need 2 bytes but
    // take 4. All bits stay zero, leaving transparency to the alpha bytes.
    int const maskRow = ((p.w + 31) / 32) * 4;
    bmp.insert(bmp.end(), std::size_t(maskRow) * p.h, 0);
    std::vector<std::uint8_t> out;
    le16(out, 0);
    le16(out, 1);
    le16(out, 1);
    // Width and height have one byte each, so sizes above 256 cannot be stated.
    out.insert(out.end(), {std::uint8_t(p.w), std::uint8_t(p.h), 0, 0});
    le16(out, 1);
    le16(out, 32);
    le32(out, std::uint32_t(bmp.size()));
    // The image starts after the 6 byte header and this 16 byte entry.
    le32(out, 22);
    out.insert(out.end(), bmp.begin(), bmp.end());
    return out;
}

// If the file cannot be opened the stream stays failed, the write does nothing and the result is
// false.
bool Write(std::string const& path, std::vector<std::uint8_t> const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::string const dir = argv[1];

    Picture icon(16, 16, 0);
    DrawRecord(icon, 8, 8, 7.5, 0.6);

    Picture header(320, 48, 0);
    DrawRecord(header, 24, 24, 20, 0.6);
    DrawText(header, "ORBEL", 56, 10, 4, 4);
    // Starts after five letters of 24 pixels plus a gap of 8, at x 184.
    DrawText(header, "DJ", 56 + 6 * 4 * 5 + 8, 10, 4, 3);

    std::vector<Picture> spinner;
    for (int f = 0; f < 8; ++f) {
        Picture p(32, 32, 7);
        for (int dot = 0; dot < 8; ++dot) {
            double const a = dot * std::numbers::pi / 4;
            // Frames since this dot was the leading one; adding 8 avoids a negative remainder. In
            // frame 2, dot 2 is orange, dots 1 and 0 are dim orange and the rest grey. As y grows
            // downwards, the lead moves clockwise.
            int const age = (f - dot + 8) % 8;
            std::uint8_t const c = age == 0 ? 3 : age < 3 ? 6 : 2;
            double const cx = 16 + 11 * std::cos(a), cy = 16 + 11 * std::sin(a);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < 3.0)
                        p.set(x, y, c);
        }
        spinner.push_back(std::move(p));
    }

    bool ok = Write(dir + "/favicon.ico", Ico(icon));
    ok = Write(dir + "/header.gif", Gif({header}, 0)) && ok;
    // Eight frames of a tenth of a second make one turn in 0.8 seconds.
    ok = Write(dir + "/loader.gif", Gif(spinner, 10)) && ok;
    return ok ? 0 : 1;
}
