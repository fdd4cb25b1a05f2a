#pragma once
// Shows an image stretched over its bounds. The compositor draws the image
// itself: moving or clipping the view never redraws it. Takes no touches
// unless told to.

#include "platform/ui/View.h"

namespace platform::ui {

class ImageView : public View {
public:
    ImageView() { setUserInteractionEnabled(false); }
    explicit ImageView(std::shared_ptr<Image> image);
    explicit ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

    std::shared_ptr<Image> const& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    std::shared_ptr<Image> contentImage() const override { return image_; }
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    std::shared_ptr<Image> image_;
};

}  // namespace platform::ui
