#pragma once
// The landscape track's sampler panel: the same pads over its own layout,
// placed a little tighter.

#include "screens/sampler/PortraitPanelSampler.h"

class LandscapePanelSampler : public PortraitPanelSampler {
public:
    LandscapePanelSampler() : PortraitPanelSampler("LandscapePanelSampler") {}

protected:
    platform::ui::Point padOrigin(int i) const override {
        return {69.0f * float(i % 3) - 1, 68.0f * float(i / 3) + 2};
    }
};
