/*
 * Cuts a film-strip matrix into single frames once, stores them in a file, and hands out images
 * that point into the mapped file. Initialising tries the existing file first; when it does not
 * map, the file is cut from the two images and mapped again, so one header check covers both
 * routes. The shared list searches by sample name and owns the matrices it makes. The test route
 * skips the file and draws a frame from the matrix image on each request, using the same cell
 * order.
 */
#include "widgets/images/UXMappedImages.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/files/AtomicWrite.h"
#include "widgets/images/UXImageNoCache.h"

#include <bit>
#include <cstring>

using platform::ui::Image;
using platform::ui::Size;

// The value is 0x2002 on a little-endian machine and 0x4002 on a big-endian one. The header check
// demands an exact match, so a file cut under the other byte order is refused and cut again.
std::uint32_t const UXMappedImagesMatrix::kBitmapInfo =
    2u /* alpha premultiplied first */ | (std::endian::native == std::endian::little ? 2u << 12 : 4u << 12);

namespace {

// Reading byte by byte makes the result independent of alignment and of the machine's byte order:
// 01 02 00 00 gives 513. Each byte is widened before the shift, so a high top byte cannot run into
// a sign bit.
std::uint32_t readLe32(std::uint8_t const* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void writeLe32(std::uint8_t* p, std::uint32_t v) {
    for (int b = 0; b < 4; ++b)
        p[b] = std::uint8_t(v >> (8 * b));
}

// The i-th of n frames of a matrix of columns x rows: (column, row).
std::pair<int, int> cell(int i, int columns, int rows, bool verticalFirst) {
    // With 4 columns and 3 rows, frame 5 is (1, 2) vertically first and (1, 1) horizontally first.
    // Neither divisor may be 0; the callers see to that.
    return verticalFirst ? std::pair{i / rows, i % rows} : std::pair{i % columns, i / columns};
}

// Cairo tells user data apart by the address of the key, so this must stay one static object; its
// contents do not matter.
cairo_user_data_key_t const kMappingKey{};

}  // namespace

std::optional<UXMappedImagesMatrix::Header> UXMappedImagesMatrix::readHeader(std::span<std::uint8_t const> file) {
    // The seven words are read without further bounds checks, so this test has to come first.
    if (file.size() < kHeaderBytes)
        return std::nullopt;
    std::uint32_t w[7];
    for (int i = 0; i < 7; ++i)
        w[i] = readLe32(file.data() + 4 * i);
    // The order is that of the file: bytes per frame comes before bytes per row.
    Header h{std::int32_t(w[0]),
             std::int32_t(w[1]),
             std::int32_t(w[2]),
             std::int32_t(w[3]),
             std::int32_t(w[4]),
             std::int32_t(w[5]),
             w[6]};
    // The file lies in the user's Documents: every frame must lie inside it,
    // rows in the one pixel layout frames are shown in.
    using I = std::int64_t;
    // Products are taken in 64 bits, since 32 could wrap and let a short file pass. Ten frames of
    // 64 x 64 need rows of 256 bytes, frames of 16384 and a file of at least 28 + 163840 bytes. A
    // longer file and a count of 0 are accepted.
    if (h.version != 1 || h.width <= 0 || h.height <= 0 || h.count < 0 || h.bytesPerRow % 4 != 0 ||
        I(h.bytesPerRow) < 4 * I(h.width) || I(h.bytesPerFrame) < I(h.bytesPerRow) * I(h.height) ||
        h.bitmapInfo != kBitmapInfo || I(file.size()) < I(kHeaderBytes) + I(h.count) * I(h.bytesPerFrame))
        return std::nullopt;
    return h;
}

bool UXMappedImagesMatrix::map(std::string const& path) {
    // The old mapping and count go first, so a failure below leaves no frame to ask for. Images
    // already handed out hold their own reference to the old mapping.
    mappedMatrix_.reset();
    imagesCount_ = 0;
    std::shared_ptr<NXMemoryMappedFile> file = NXMemoryMappedFile::mappedFileWithPath(path);
    if (!file)
        return false;
    auto header = readHeader({file->data(), file->length()});
    if (!header)
        return false;
    mappedMatrix_ = std::move(file);
    sampleSize_ = {float(header->width), float(header->height)};
    imagesCount_ = header->count;
    mappedImageBytes_ = header->bytesPerFrame;
    mappedBytesPerRow_ = header->bytesPerRow;
    mappedBitmapInfo_ = header->bitmapInfo;
    return true;
}

void UXMappedImagesMatrix::initFromSampleAndMatrixWithVerticalFirst(std::string const& sample,
                                                                    std::string const& matrix, bool verticalFirst) {
    verticalFirstMode_ = verticalFirst;
    std::string path = SomeFileManagerUtils::pathInAppDocuments(sample + ".bin");
    // A file that maps is used as it stands; the matrix image and the order count only when the
    // file is cut.
    if (map(path))
        return;
    createBinaryMatrixAndMatrixWithVerticalFirstAtPath(sample, matrix, verticalFirst, path);
    // If nothing could be written this fails too, and getImageIndex then returns null for every
    // index.
    map(path);
}

void UXMappedImagesMatrix::createBinaryMatrixAndMatrixWithVerticalFirstAtPath(std::string const& sample,
                                                                              std::string const& matrix,
                                                                              bool verticalFirst,
                                                                              std::string const& path) {
    auto one = UXImageNoCache::imageNamedNoCache(sample);
    auto all = UXImageNoCache::imageNamedNoCache(matrix);
    if (!one || !all)
        return;  // no frame is read from an image that is not there
    Size s = one->size(), m = all->size();
    int w = int(s.width), h = int(s.height);
    if (w <= 0 || h <= 0)
        return;
    // Each direction is rounded down by itself, so a partial cell at the right or bottom edge is
    // left out: 640 x 130 cut by 64 x 64 gives 10 columns, 2 rows and 20 frames.
    int columns = int(m.width / s.width), rows = int(m.height / s.height);
    int count = columns * rows;
    std::size_t bytesPerRow = 4 * std::size_t(w), bytesPerFrame = bytesPerRow * std::size_t(h);

    std::vector<std::uint8_t> out(kHeaderBytes + std::size_t(count) * bytesPerFrame);
    std::uint32_t header[7] = {1,
                               std::uint32_t(w),
                               std::uint32_t(h),
                               std::uint32_t(count),
                               std::uint32_t(bytesPerFrame),
                               std::uint32_t(bytesPerRow),
                               kBitmapInfo};
    for (int i = 0; i < 7; ++i)
        writeLe32(out.data() + 4 * i, header[i]);
    // Cairo requires a flush before the pixels are read directly, or pending drawing may be absent
    // from them.
    cairo_surface_t* surface = all->surface();
    cairo_surface_flush(surface);
    auto const* pixels = cairo_image_surface_get_data(surface);
    // The stride can exceed the bytes of the visible row, so source offsets must use it and not 4
    // times the width.
    auto stride = std::size_t(cairo_image_surface_get_stride(surface));
    std::uint8_t* to = out.data() + kHeaderBytes;
    for (int i = 0; i < count; ++i) {
        auto [c, k] = cell(i, columns, rows, verticalFirst);
        // The target runs on without gaps while the source jumps between cells. For 64 x 64
        // frames, cell (1, 2) starts 128 rows down and 256 bytes in.
        for (int r = 0; r < h; ++r, to += bytesPerRow)
            std::memcpy(to,
                        pixels + (std::size_t(k) * std::size_t(h) + std::size_t(r)) * stride +
                            std::size_t(c) * std::size_t(w) * 4,
                        bytesPerRow);
    }
    // The error is dropped because the caller's next attempt to map shows whether a usable file
    // exists.
    std::error_code ignored;
    platform::files::WriteFileAtomically(path, out, ignored);
}

std::shared_ptr<Image> UXMappedImagesMatrix::getImageIndex(int i) const {
    if (!mappedMatrix_ || i < 0 || i >= imagesCount_)
        return nullptr;
    auto* bytes = const_cast<std::uint8_t*>(mappedMatrix_->data()) + kHeaderBytes +
                  std::size_t(i) * std::size_t(mappedImageBytes_);
    // Read-only pages: the image is never drawn into.
    cairo_surface_t* s = cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, int(sampleSize_.width),
                                                             int(sampleSize_.height), mappedBytesPerRow_);
    // The surface carries its own shared pointer to the mapping, deleted when the surface is
    // destroyed, so an image may outlive this matrix or a later remapping.
    auto* keep = new std::shared_ptr<NXMemoryMappedFile>(mappedMatrix_);
    // When Cairo refuses the user data it will not run the deleter, so the pointer is freed here.
    if (cairo_surface_set_user_data(s, &kMappingKey, keep, [](void* p) {
            delete static_cast<std::shared_ptr<NXMemoryMappedFile>*>(p);
        }) != CAIRO_STATUS_SUCCESS)
        delete keep;
    auto image = Image::withSurface(s, 1);
    cairo_surface_destroy(s);
    return image;
}

void UXMappedImagesMatrix::testInitFromSampleAndMatrixWithVerticalFirst(std::string const& sample,
                                                                        std::string const& matrix, bool verticalFirst) {
    verticalFirstMode_ = verticalFirst;
    auto one = Image::named(sample);
    testModeImage_ = Image::named(matrix);
    // Zeroed before the images are checked, so a missing one leaves no count from an earlier
    // matrix.
    imagesCount_ = 0;
    if (!one || !testModeImage_)
        return;
    sampleSize_ = one->size();
    Size m = testModeImage_->size();
    if (sampleSize_.width > 0 && sampleSize_.height > 0)
        imagesCount_ = int((m.width / sampleSize_.width) * (m.height / sampleSize_.height));
}

std::shared_ptr<Image> UXMappedImagesMatrix::getTestImageIndex(int i) const {
    if (!testModeImage_ || !(sampleSize_.width > 0 && sampleSize_.height > 0))
        return nullptr;
    Size m = testModeImage_->size();
    int columns = int(m.width / sampleSize_.width), rows = int(m.height / sampleSize_.height);
    // Keeps cell from dividing by zero when the matrix is smaller than one frame.
    if (columns <= 0 || rows <= 0)
        return nullptr;
    auto [c, k] = cell(i, columns, rows, verticalFirstMode_);
    auto frame = Image::blank(sampleSize_, 1);
    if (!frame)
        return nullptr;
    cairo_t* cr = cairo_create(frame->surface());
    // The whole matrix is drawn, shifted so that the wanted cell lands at the origin, and the
    // frame's surface cuts off the rest. Cell (1, 2) of 64 x 64 frames puts the matrix at (-64,
    // -128).
    testModeImage_->drawInRect(cr, {{-float(c) * sampleSize_.width, -float(k) * sampleSize_.height}, m});
    cairo_destroy(cr);
    cairo_surface_flush(frame->surface());
    return frame;
}

UXSharedMappedImages& UXSharedMappedImages::sharedMappedImages() {
    static UXSharedMappedImages shared;
    return shared;
}

std::shared_ptr<UXSharedMappedImagesEntry> UXSharedMappedImages::mappedFromSampleAndMatrixWithVerticalFirst(
    std::string const& sample, std::string const& matrix, bool verticalFirst) {
    for (auto const& e : list_)
        if (e->sampleName == sample)
            return e;
    auto e = std::make_shared<UXSharedMappedImagesEntry>();
    e->initFromSampleAndMatrixWithVerticalFirst(sample, matrix, verticalFirst);
    e->sampleName = sample;
    e->matrixName = matrix;
    // This is the lasting owner: a knob keeps just a weak pointer to its matrix. An entry whose
    // file did not map is kept as well, so later calls return it without another attempt.
    list_.push_back(e);
    return e;
}
