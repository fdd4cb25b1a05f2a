#pragma once
// The sample browser panel as its opener sees it, and the delegate it reports
// to (the sampler panel), which plays its previews and puts the browsed slot's
// bank back on the pads after it closes. The panel itself is made by class
// name, so the opener needs only this role.

#include <memory>
#include <optional>
#include <string>

class DJSamplesDatabase;
class SampleBrowserPanel;

class DJSB_MainViewDelegate {
public:
    virtual ~DJSB_MainViewDelegate() = default;
    // Plays the sample file as the preview; none stops the preview.
    virtual void onDJSBMainViewStartPreview(const std::optional<std::string>& path) = 0;
    // Seconds of the preview started last.
    virtual float onDJSBMainViewGetPreviewDuration() = 0;
    // The browser has closed; its currentSlot is the slot to put on the pads.
    virtual void onDJSBMainViewDidClose(SampleBrowserPanel& browser) = 0;
};

// Set before the panel is shown. Not a ModalPanel itself: the panel class is
// one already (DJModalViewController), and this role is reached by a cast.
class SampleBrowserPanel {
public:
    static constexpr const char* kClassName = "DJSB_MainViewController";
    virtual ~SampleBrowserPanel() = default;
    virtual void setDatabase(std::shared_ptr<DJSamplesDatabase> database) = 0;
    // Not owned.
    virtual void setDelegate(DJSB_MainViewDelegate* delegate) = 0;
    virtual void setCurrentSlot(int slot) = 0;
    virtual int currentSlot() const = 0;
    virtual void setPadBrowseMode(bool on) = 0;
    virtual void setCurrentPad(int pad) = 0;
};
