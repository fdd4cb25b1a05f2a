#pragma once
// The model's image and artwork services over the view layer's images and
// the turntable view's textures.

#include "model/services/ArtworkTextureService.h"
#include "model/services/ImageService.h"

class ShellImageService : public ImageService {
public:
    ImageHandle imageNamed(const std::string& name) override;
    float scaleOfImage(const ImageHandle& image) override;
    ImageHandle imageCopyResized(const ImageHandle& image, float width, float height) override;
    // PNG pictures only; anything else gives none.
    ImageHandle imageWithDataSquare(const std::vector<std::uint8_t>& bytes, int side) override;
};

class ShellArtworkTextureService : public ArtworkTextureService {
public:
    TextureHandle artworkTextureForImageFullMode(const ImageHandle& image, bool full) override;
};
