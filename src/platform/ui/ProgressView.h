#pragma once
// A progress bar: a track with the part done filled from the left.

#include "platform/ui/View.h"

namespace platform::ui {

class ProgressView : public View {
public:
    ProgressView() { setUserInteractionEnabled(false); }
    explicit ProgressView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
    // Layout files can make it as "ProgressView" once this has run.
    static void registerLayoutClass();

    float progress() const { return progress_; }
    // Held within 0..1.
    void setProgress(float progress);

    void drawRect(cairo_t* cr, Rect dirty) override;

private:
    float progress_ = 0;
    Color track_{0.6f, 0.6f, 0.6f, 1};
    Color fill_{0.2f, 0.45f, 0.9f, 1};
};

}  // namespace platform::ui
