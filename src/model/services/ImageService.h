#pragma once
// Images of the bundle's resources and the copies the model asks for.

#include <cstdint>
#include <string>
#include <vector>

#include "model/services/Handles.h"

class ImageService {
public:
    virtual ~ImageService() = default;
    // None when the resources have no such image.
    virtual ImageHandle imageNamed(const std::string& name) = 0;
    // 1 on ordinary screens, 2 on high-density ones.
    virtual float scaleOfImage(const ImageHandle& image) = 0;
    // The image stretched to the size (scale 1); none for no image.
    virtual ImageHandle imageCopyResized(const ImageHandle& image, float width, float height) = 0;
    // A song's embedded picture (encoded bytes) as a square image of the side
    // in pixels; none when the bytes are no image.
    virtual ImageHandle imageWithDataSquare(const std::vector<std::uint8_t>& bytes, int side) = 0;
};
