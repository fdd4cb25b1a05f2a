#pragma once
// What a sampler panel tells its host: after every refresh of the bank
// buttons, and after every change of focus or reload of the pads.

class PortraitPanelSamplerDelegate {
public:
    virtual ~PortraitPanelSamplerDelegate() = default;
    virtual void onPortraitPanelSamplerBankChanged() = 0;
    virtual void onPortraitPanelSamplerFocusChanged() = 0;
};
