#pragma once
// Told after every change of the effect's on/off state made by a pad panel.

class PortraitPanelEffectDelegate {
public:
    virtual ~PortraitPanelEffectDelegate() = default;
    virtual void onPortraitPanelEffectLatchChanged() = 0;
};
