/*
 * Makes a row's controls, derives the row height from an image, and handles the return key of a
 * text field. Each maker stores a new control in the row and leaves controls of other kinds in
 * place. Scrolling and moving to the next field climb the links from row to section to sections to
 * builder, and the climb may end early in null. becomeTextField and textFieldShouldReturn call
 * shared_from_this, so the row must already be owned by a shared_ptr.
 */
#include "widgets/tables/UXTableHelperSectionRow.h"

#include "foundation/timers/SimplifiedDelay.h"
#include "platform/ui/Image.h"
#include "widgets/tables/UXTableHelper.h"

#include <cmath>

using namespace platform::ui;

namespace {

std::uint32_t nextRowSerial() {
    static std::uint32_t serial = 0;
    return ++serial;
}

std::shared_ptr<UXTableHelper> builderOf(UXTableHelperSectionRow const& row) {
    auto section = row.parent();
    auto sections = section ? section->parent() : nullptr;
    return sections ? sections->parent() : nullptr;
}

}  // namespace

UXTableHelperSectionRow::UXTableHelperSectionRow() : serial_(nextRowSerial()) {}

void UXTableHelperSectionRow::becomeSwitch(bool on) {
    switchObject_ = std::make_shared<Switch>(Rect{0, 0, 100, 30});
    switchObject_->setOn(on);
}

void UXTableHelperSectionRow::becomeSlider(float value) {
    sliderObject_ = std::make_shared<Slider>(Rect{0, 0, 100, 30});
    sliderObject_->setValue(value);
}

void UXTableHelperSectionRow::becomeTextField(std::string const& text) {
    textFieldObject_ = std::make_shared<TextField>();
    textFieldObject_->setText(text);
    textFieldObject_->setBackgroundColor(Color{0, 0, 0, 0});
    textFieldObject_->setDelegate(std::static_pointer_cast<UXTableHelperSectionRow>(shared_from_this()));
}

void UXTableHelperSectionRow::becomeTextFieldWithPlaceHolder(std::string const& text, std::string const& placeholder) {
    becomeTextField(text);
    textFieldObject_->setPlaceholder(placeholder);
}

void UXTableHelperSectionRow::becomeTextView(std::string const& text) {
    textViewObject_ = std::make_shared<TextView>(Rect{0, 0, 100, 30});
    textViewObject_->setText(text);
    textViewObject_->setBackgroundColor(Color{0, 0, 0, 0});
}

void UXTableHelperSectionRow::becomeImage(std::shared_ptr<Image> image) {
    imageViewObject_ = std::make_shared<ImageView>(image);
    imageViewObject_->setBackgroundColor(Color{0, 0, 0, 0});
    Size s = image ? image->size() : Size{};
    // An image of no width has no aspect to keep: it gets the no-image size.
    if (s.width <= 0) {
        imageViewObject_->setFrame({0, 0, 100, 30});
        height_ = 40;
        return;
    }
    // Wide images shrink and small ones are not enlarged: 200 x 100 becomes 100 x 50 in a row 60
    // high, while 50 x 20 stays as it is in a row 30 high.
    float w = std::min(s.width, 100.f);
    float h = w * s.height / s.width;
    imageViewObject_->setFrame({0, 0, w, h});
    height_ = int(std::trunc(h + 10));
}

// Takes the size as given, with no cap, no aspect kept and no 10 added for the row: a height of
// 45.5 makes a row of 45.
void UXTableHelperSectionRow::becomeImageWithSize(std::shared_ptr<Image> image, Size size) {
    imageViewObject_ = std::make_shared<ImageView>(std::move(image));
    imageViewObject_->setBackgroundColor(Color{0, 0, 0, 0});
    imageViewObject_->setFrame({0, 0, size.width, size.height});
    height_ = int(std::trunc(size.height));
}

void UXTableHelperSectionRow::scrollAtVisible() {
    auto section = parent();
    auto sections = section ? section->parent() : nullptr;
    auto table = sections ? sections->reference() : nullptr;
    auto builder = sections ? sections->parent() : nullptr;
    if (!table || !builder)
        return;
    if (auto path = builder->indexPathForRow(*this))
        table->scrollToRowAtIndexPath(*path, TableViewScrollPosition::Middle, true);
}

bool UXTableHelperSectionRow::textFieldShouldReturn(TextField& field) {
    // The address is the key for the cancel. The row has two base classes, so a pointer taken
    // through one of them may differ from this one.
    SimplifiedDelay::cancelPreviousPerformRequestsWithTarget(static_cast<void const*>(this));
    auto self = std::static_pointer_cast<UXTableHelperSectionRow>(shared_from_this());
    auto builder = builderOf(*this);
    // getNextResponderRow must give back either this row or one that has a text field, as the
    // result is used at once below.
    auto next = builder ? builder->getNextResponderRow(self) : self;
    if (next == self) {
        field.resignFirstResponder();
    } else {
        next->textFieldObject()->becomeFirstResponder();
        next->scrollAtVisible();
    }
    return true;
}
