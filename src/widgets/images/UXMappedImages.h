#pragma once
// The frames of a film-strip matrix, cut once into "<sample>.bin" in the
// Documents folder and then served straight from a read-only mapping of that
// file: each frame is a Cairo surface over the mapped bytes that keeps the
// mapping alive. One entry per sample name for the run. Main thread only.
//
// The file, little-endian: seven 32-bit words (1, frame width, frame height,
// frame count, bytes per frame, bytes per row, bitmap-info word), then the
// frames back to back, rows top first, in Cairo's premultiplied 32-bit
// pixels. A file whose header does not fit its length is written again.

#include "foundation/paths/NXMemoryMappedFile.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class UXMappedImagesMatrix {
public:
    static constexpr std::size_t kHeaderBytes = 28;
    // The platform's bitmap-info word for Cairo's layout: alpha premultiplied
    // first, 32-bit words in the machine's byte order.
    static std::uint32_t const kBitmapInfo;

    struct Header {
        std::int32_t version, width, height, count, bytesPerFrame, bytesPerRow;
        std::uint32_t bitmapInfo;
    };
    // The header of a file of these bytes, when it describes frames that lie
    // inside them in a layout we can show.
    static std::optional<Header> readHeader(std::span<std::uint8_t const> file);

    virtual ~UXMappedImagesMatrix() = default;

    void initFromSampleAndMatrixWithVerticalFirst(std::string const& sample, std::string const& matrix,
                                                  bool verticalFirst);
    // Writes the frame file at path; nothing when an image does not load.
    void createBinaryMatrixAndMatrixWithVerticalFirstAtPath(std::string const& sample, std::string const& matrix,
                                                            bool verticalFirst, std::string const& path);
    // Frame i over the mapped bytes, uncopied; null outside 0..imagesCount()-1.
    std::shared_ptr<platform::ui::Image> getImageIndex(int i) const;

    // Test mode: frames drawn from the matrix image itself.
    void testInitFromSampleAndMatrixWithVerticalFirst(std::string const& sample, std::string const& matrix,
                                                      bool verticalFirst);
    std::shared_ptr<platform::ui::Image> getTestImageIndex(int i) const;

    int imagesCount() const { return imagesCount_; }
    platform::ui::Size sampleSize() const { return sampleSize_; }
    bool verticalFirstMode() const { return verticalFirstMode_; }
    // The mapped file, null when the matrix is empty.
    NXMemoryMappedFile const* mappedMatrix() const { return mappedMatrix_.get(); }

private:
    bool map(std::string const& path);

    std::shared_ptr<platform::ui::Image> testModeImage_;
    bool verticalFirstMode_ = false;
    std::shared_ptr<NXMemoryMappedFile> mappedMatrix_;
    std::int32_t mappedImageBytes_ = 0;
    std::int32_t mappedBytesPerRow_ = 0;
    std::uint32_t mappedBitmapInfo_ = 0;
    platform::ui::Size sampleSize_;
    int imagesCount_ = 0;
};

class UXSharedMappedImagesEntry : public UXMappedImagesMatrix {
public:
    std::string sampleName, matrixName;
};

class UXSharedMappedImages {
public:
    static UXSharedMappedImages& sharedMappedImages();
    // The entry of that sample name (matrix and order are not compared),
    // made and kept on first use.
    std::shared_ptr<UXSharedMappedImagesEntry> mappedFromSampleAndMatrixWithVerticalFirst(std::string const& sample,
                                                                                          std::string const& matrix,
                                                                                          bool verticalFirst);
    std::vector<std::shared_ptr<UXSharedMappedImagesEntry>> const& list() const { return list_; }

private:
    std::vector<std::shared_ptr<UXSharedMappedImagesEntry>> list_;
};
