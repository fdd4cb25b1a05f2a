/*
 * Carries images and textures between the model's handles and the view layer's types, unwrapping
 * with as<> on the way in and wrapping on the way out. Missing input or a failed creation comes
 * back as an empty handle.
 */
#include "screens/shell/ShellServices.h"

#include "platform/ui/Image.h"
#include "screens/deck/DeckView.h"
#include "widgets/gl/UXGLTexture.h"
#include "widgets/images/UXImageExtension.h"

using platform::ui::Image;

ImageHandle ShellImageService::imageNamed(const std::string& name) {
    auto image = Image::named(name);
    return image ? ImageHandle(image) : ImageHandle();
}

// An empty handle counts as scale 1, so size arithmetic on it stays neutral.
float ShellImageService::scaleOfImage(const ImageHandle& image) { return image ? image.as<Image>()->scale() : 1.0f; }

ImageHandle ShellImageService::imageCopyResized(const ImageHandle& image, float width, float height) {
    if (!image)
        return {};
    auto copy = UXImageExtension::imageCopyResized(image.as<Image>(), {width, height});
    return copy ? ImageHandle(copy) : ImageHandle();
}

ImageHandle ShellImageService::imageWithDataSquare(const std::vector<std::uint8_t>& bytes, int side) {
    auto image = Image::withPngData(bytes);
    // Undecodable bytes, or a side of zero or less, give an empty handle. A side of 64 asks for 64
    // by 64 whatever the picture's proportions.
    if (!image || side <= 0)
        return {};
    return imageCopyResized(ImageHandle(image), float(side), float(side));
}

TextureHandle ShellArtworkTextureService::artworkTextureForImageFullMode(const ImageHandle& image, bool full) {
    if (!image)
        return {};
    auto texture = DeckView::artworkTextureForImageFullMode(image.as<Image>(), full);
    return texture ? TextureHandle(texture) : TextureHandle();
}
