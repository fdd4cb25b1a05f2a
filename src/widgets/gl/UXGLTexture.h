#pragma once
// An image uploaded onto a power-of-two RGBA canvas (premultiplied, the
// image in the top-left corner, transparent around it), drawn as textured
// quads in the current GL transform. Main thread only.

#include "platform/gl/Context.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

class UXGLTexture {
public:
    using Image = platform::ui::Image;
    using Rect = platform::ui::Rect;

    UXGLTexture() = default;
    ~UXGLTexture();
    UXGLTexture(UXGLTexture const&) = delete;
    UXGLTexture& operator=(UXGLTexture const&) = delete;

    // Smallest power of two at or above n; 0 for n <= 0 and for sides no
    // 32-bit power of two can hold.
    static int nearestPowerOf2(int n);
    // The canvas loadFromImage uploads: W x H RGBA bytes, top row first.
    static std::vector<std::uint8_t> canvasFromImage(Image const& image, int canvasWidth, int canvasHeight);

    // False for no image, no GL, and an image larger than the context's
    // largest texture.
    bool loadFromImage(std::shared_ptr<Image> const& image);
    void drawAtSized(float x, float y, float width, float height) const;
    // At the image's pixel size taken as points.
    void drawAt(float x, float y) const;
    void drawRect(Rect r) const;
    void drawCenteredSquareSize(float s) const;
    // Only the source part (image points) of the image, into the destination.
    void drawRectTextureRect(Rect destination, Rect source) const;
    void releaseTexture();

    GLuint textureId() const { return textureId_; }
    float textureSizeWidth() const { return textureSizeWidth_; }
    float textureSizeHeight() const { return textureSizeHeight_; }
    float textureScale() const { return textureScale_; }
    float textureMapWidth() const { return textureMapWidth_; }
    float textureMapHeight() const { return textureMapHeight_; }
    // Held, so that its identity can never pass to a new image while the
    // texture is cached under it.
    std::shared_ptr<Image> const& referenceImage() const { return referenceImage_; }
    void setReferenceImage(std::shared_ptr<Image> image) { referenceImage_ = std::move(image); }

private:
    void drawQuad(float x, float y, float w, float h, float u0, float v0, float u1, float v1) const;

    GLuint textureId_ = 0;
    float textureSizeWidth_ = 0;
    float textureSizeHeight_ = 0;
    float textureScale_ = 1;
    float textureMapWidth_ = 0;
    float textureMapHeight_ = 0;
    std::shared_ptr<Image> referenceImage_;
};
