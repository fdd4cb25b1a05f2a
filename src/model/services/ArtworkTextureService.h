#pragma once
// The turntable view's artwork textures.

#include "model/services/Handles.h"

class ArtworkTextureService {
public:
    virtual ~ArtworkTextureService() = default;
    // The image masked into the round label (whole platter when full) and
    // loaded into a new texture; none for no image or a failed load.
    virtual TextureHandle artworkTextureForImageFullMode(const ImageHandle& image, bool full) = 0;
};
