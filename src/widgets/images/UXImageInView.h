#pragma once
// A view that draws one image with its top-left corner at a point. Setting
// the image or the point does not redraw: the owner asks for it.

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class UXImageInView : public platform::ui::View {
public:
    using View::View;

    void SetDrawingPoint(platform::ui::Point p) { mDrawingPoint_ = p; }
    void setMDrawingPoint(platform::ui::Point p) { mDrawingPoint_ = p; }
    platform::ui::Point mDrawingPoint() const { return mDrawingPoint_; }
    void setMpImageToDraw(std::shared_ptr<platform::ui::Image> image) { mpImageToDraw_ = std::move(image); }
    std::shared_ptr<platform::ui::Image> const& mpImageToDraw() const { return mpImageToDraw_; }
    void DrawImage(cairo_t* cr) const;
    bool canBecomeFirstResponder() const { return true; }

    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;

private:
    std::shared_ptr<platform::ui::Image> mpImageToDraw_;
    platform::ui::Point mDrawingPoint_;
};

// Makes "UXImageInView" known to layout files. Safe to call more than once.
void registerUXImageInViewLayoutClass();
