#include "platform/ui/ImageView.h"

#include "platform/ui/Image.h"

namespace platform::ui {

ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    if (image_)
        setFrame({{0, 0}, image_->size()});
}

bool ImageView::setLayoutAttribute(std::string_view name, std::string_view value) {
    // A missing image leaves the view empty, as a missing resource does everywhere.
    if (name == "image")
        setImage(Image::named(value));
    else
        return View::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
