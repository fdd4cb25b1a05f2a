/*
 * Makes images from files, PNG bytes, raw RGBA or existing surfaces, draws them and writes them
 * back as PNG. The ways in all end in withSurface, which checks the format and takes a reference,
 * so the rest of the code can count on a valid ARGB32 surface and a positive scale. Named images
 * go through a map shared by named() and clearCache() without a lock, so both belong on one
 * thread. Failures give null, not exceptions of their own.
 */
#include "platform/ui/Image.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/Folders.h"
#include "platform/ui/Screen.h"

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace platform::ui {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger files are not images of ours (8192 x 8192 x 4 bytes, compressed).
constexpr std::uintmax_t kMaxFileBytes = 512u << 20;

// PNG stores its integers high byte first: 00 00 01 00 gives 256.
std::uint32_t bigEndian32(std::uint8_t const* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

struct Reader {
    std::span<std::uint8_t const> bytes;
    std::size_t at = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // at never passes the end, so the subtraction cannot wrap. Cairo wants exactly length bytes; a
    // short rest is an error, which is how a truncated file is noticed.
    if (r->bytes.size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::map<std::string, std::shared_ptr<Image>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<Image>, std::less<>> c;
    return c;
}

std::shared_ptr<Image> loadScaled(std::filesystem::path const& file, float scale) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    // Checked before the buffer is allocated, so the size of the file bounds the memory taken.
    if (ec || size == 0 || size > kMaxFileBytes)
        return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return nullptr;
    return Image::withPngData(bytes, scale);
}

}  // namespace

// Takes over the caller's reference to s; the destructor gives it back. The serial gives the image
// its id.
Image::Image(cairo_surface_t* s, float scale) : surface_(s), scale_(scale), id_(nextSerial()) {}

Image::~Image() { cairo_surface_destroy(surface_); }

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

std::shared_ptr<Image> Image::withSurface(cairo_surface_t* surface, float scale) {
    // !(scale > 0) also refuses NaN, which scale <= 0 would let through.
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || !(scale > 0))
        return nullptr;
    // Finishes pending Cairo drawing, so that code reading the pixels directly sees it.
    cairo_surface_flush(surface);
    return std::shared_ptr<Image>(new Image(cairo_surface_reference(surface), scale));
}

std::shared_ptr<Image> Image::blank(Size size, float scale) {
    // Part pixels round up: 10.3 points at scale 2 are 20.6, so 21 pixels.
    int w = int(std::ceil(size.width * scale)), h = int(std::ceil(size.height * scale));
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || !(scale > 0))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto image = withSurface(s, scale);
    // The image holds its own reference by now; this drops the one from creation. If withSurface
    // refused the surface, this frees it.
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<Image> Image::withRgba(std::span<std::uint8_t const> rgba, int w, int h, float scale) {
    if (w <= 0 || h <= 0 || rgba.size() < std::size_t(w) * std::size_t(h) * 4)
        return nullptr;
    auto image = blank({float(w) / scale, float(h) / scale}, scale);
    if (!image || image->pixelWidth() != w || image->pixelHeight() != h)
        return nullptr;
    cairo_surface_t* s = image->surface_;
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Rows of the surface are stride bytes apart, which may be more than w * 4; the input rows
        // are packed tightly.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint8_t const* in = rgba.data() + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x)
            row[x] = (std::uint32_t(in[4 * x + 3]) << 24) | (std::uint32_t(in[4 * x]) << 16) |
                     (std::uint32_t(in[4 * x + 1]) << 8) | in[4 * x + 2];
    }
    // Cairo must be told of pixels written behind its back, or it may go on using what it had
    // before.
    cairo_surface_mark_dirty(s);
    return image;
}

std::shared_ptr<Image> Image::withPngData(std::span<std::uint8_t const> bytes, float scale) {
    // Signature and header are checked before decoding, so a huge declared
    // size is refused without allocating for it.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kPngSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0 || !(scale > 0))
        return nullptr;
    // The 33 bytes asked for above are the signature (8), the chunk's length and type (4 + 4), its
    // 13 bytes of data and the checksum (4). The data starts at 16 with the width, then the height
    // at 20.
    std::uint32_t w = bigEndian32(bytes.data() + 16), h = bigEndian32(bytes.data() + 20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return nullptr;
    Reader r{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readChunk, &r);
    std::shared_ptr<Image> image;
    // Cairo returns a surface object even when decoding fails, so the status decides, and the
    // destroy below is right in both cases.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
            image = withSurface(s, scale);
        } else {
            // Opaque or grey files come back in other formats: one layout for all.
            cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
            cairo_t* cr = cairo_create(argb);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            image = withSurface(argb, scale);
            cairo_surface_destroy(argb);
        }
    }
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<Image> Image::withContentsOfFile(std::filesystem::path const& file) { return loadScaled(file, 1); }

std::shared_ptr<Image> Image::named(std::string_view name) {
    if (name.empty())
        return nullptr;
    std::string base(name);
    // "play.png" and "play" share the cache entry "play". A bare ".png" is not cut, as nothing
    // would be left.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    // Names are leaves of the resources folder or of its images folder.
    if (base.find('/') != std::string::npos || base.find('\0') != std::string::npos || base == "." || base == "..")
        return nullptr;
    auto& c = cache();
    if (auto it = c.find(base); it != c.end())
        return it->second;
    auto root = files::DesktopFolders().resources;
    auto find = [&](std::string const& leaf, float scale) -> std::shared_ptr<Image> {
        for (auto const& folder : {root / "images", root})
            if (auto image = loadScaled(folder / leaf, scale))
                return image;
        return nullptr;
    };
    std::shared_ptr<Image> image;
    if (Screen::main().scale() == 2)
        image = find(base + "@2x.png", 2);
    if (!image)
        image = find(base + ".png", 1);
    // Only successes are kept, so a name that failed is looked up on disk again next time.
    if (image)
        c.emplace(base, image);
    return image;
}

void Image::clearCache() { cache().clear(); }

void Image::drawInRect(cairo_t* cr, Rect r, float alpha) const {
    if (r.isEmpty() || pixelWidth() == 0 || pixelHeight() == 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.x(), r.y());
    // Maps pixels to r: an image 100 pixels wide in a 50-point r is scaled by 0.5. The source is
    // set after this, because Cairo fixes its position by the matrix in force at that moment.
    cairo_scale(cr, r.width() / pixelWidth(), r.height() / pixelHeight());
    cairo_set_source_surface(cr, surface_, 0, 0);
    // Repeats the edge pixels outwards, so that filtering does not fade the borders into
    // transparency. The source then has no end, so the clip is what keeps the paint inside r.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, pixelWidth(), pixelHeight());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

bool Image::writePng(std::filesystem::path const& file) const {
    std::vector<std::uint8_t> bytes;
    auto append = [](void* closure, unsigned char const* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    // Encoded in memory first: if that fails, the file has not been touched.
    if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS)
        return false;
    std::error_code ec;
    return files::WriteFileAtomically(file, bytes, ec);
}

}  // namespace platform::ui
