#pragma once
// The landscape track's effect pad: the same panel over its own layout and grid.

#include "screens/effects/PortraitPanelEffect.h"

class LandscapePanelEffect : public PortraitPanelEffect {
public:
    LandscapePanelEffect() : PortraitPanelEffect("LandscapePanelEffect") {}

protected:
    char const* gridMaskName() const override { return "Horiz_FX_Grid_Mask"; }
};
