/*
 * Keeps one record per item and builds an image view, a label and a button for each. The setters
 * fill the records, arrangeSubViews turns them into views, and rearrangeSubViews lays the strip
 * out again after visibility changes. Selection is an index into items_, while the cyclic steps
 * walk visibleItems_, which the two arranging methods fill. A selection made in code may run the
 * stored action at once; one made by touch runs it from a timer. Both redraw the items through
 * showPressed and update the mirror and highlight through refreshMirror.
 */
#include "widgets/selector/UXSelector.h"

#include <algorithm>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollView.h"
#include "widgets/buttons/UXButton.h"

using platform::ui::Button;
using platform::ui::Image;
using platform::ui::Rect;
using platform::ui::ControlEvent::TouchDown;
using platform::ui::ControlState::Highlighted;
using platform::ui::ControlState::Normal;

std::shared_ptr<Image> UXSelectorItem::getImageForState(bool pressed) const {
    if (pressed)
        return pressedImage ? pressedImage : releasedImage;
    return releasedImage ? releasedImage : pressedImage;
}

void UXSelector::registerLayoutClass() { platform::ui::LayoutRegistry::registerClass<UXSelector>("UXSelector"); }

// Only grows the list, so existing records keep their images and text. New records have no views
// until arrangeSubViews runs.
void UXSelector::prepareForItems(int n) {
    while (int(items_.size()) < n)
        items_.push_back(std::make_shared<UXSelectorItem>());
}

// Creates the missing records up to index. A negative index must be ruled out by the caller, as
// the setters do, because it would wrap in the cast.
UXSelectorItem& UXSelector::item(int index) {
    prepareForItems(index + 1);
    return *items_[std::size_t(index)];
}

void UXSelector::setItemIndexReleasedImageAndPressedImage(int index, const std::string& released,
                                                          const std::string& pressed) {
    if (index < 0)
        return;
    UXSelectorItem& it = item(index);
    it.releasedImage = Image::named(released);
    it.pressedImage = Image::named(pressed);
}

void UXSelector::setItemIndexPressedImage(int index, const std::string& pressed) {
    if (index < 0)
        return;
    UXSelectorItem& it = item(index);
    // Without a released image, getImageForState falls back to the pressed one for both states.
    it.releasedImage = nullptr;
    it.pressedImage = Image::named(pressed);
}

void UXSelector::setItemIndexReleasedAndPressedImageWithPrefix(int index, const std::string& prefix) {
    setItemIndexReleasedImageAndPressedImage(index, prefix + "Off.png", prefix + "On.png");
}

void UXSelector::setItemsImageWithPrefix(const std::vector<std::string>& prefixes) {
    for (std::size_t i = 0; i < prefixes.size(); ++i)
        setItemIndexReleasedAndPressedImageWithPrefix(int(i), prefixes[i]);
}

void UXSelector::setItemIndexText(int index, const std::string& text) {
    if (!isValidIndex(index))
        return;
    UXSelectorItem& it = *items_[std::size_t(index)];
    it.text = text;
    // The label exists only once arranged; before that the stored text is enough, since
    // arrangeSubViews copies it into the new label.
    if (it.theLabel)
        it.theLabel->setText(text);
}

// arrangeSubViews marks each item visible again, so hide items after it, not before.
void UXSelector::setItemIndexVisible(int index, bool visible) {
    if (isValidIndex(index))
        items_[std::size_t(index)]->visible = visible;
}

// With a gap of 5, a 40 by 30 image at x 0 gets the frame (0, 0, 40, 30) and moves the pen to x
// 45. A null image takes no room itself, but the gap is still added. Fractions are cut off, as the
// pen holds whole numbers.
Rect UXSelector::advance(Pen& pen, const Image* image) const {
    int w = image ? int(image->size().width) : 0;
    int h = image ? int(image->size().height) : 0;
    Rect r{float(pen.x), float(pen.y), float(w), float(h)};
    pen.widest = std::max(pen.widest, w);
    pen.tallest = std::max(pen.tallest, h);
    if (vertical_)
        pen.y = int(float(pen.y + h) + itemsSeparation_);
    else
        pen.x = int(float(pen.x + w) + itemsSeparation_);
    return r;
}

// The length is the pen's position, which includes the gap after the last item: two images 40 wide
// with a gap of 5 give 90. fixedViewHeight_ counts only for a horizontal strip and only from 1 up;
// otherwise the tallest image decides.
void UXSelector::wrapToSize(const Pen& pen, bool keepOrigin) {
    Rect f = frame();
    if (!keepOrigin)
        f.origin = {0, 0};
    if (vertical_)
        f.size = {float(pen.widest), float(pen.y)};
    else
        f.size = {float(pen.x), float(fixedViewHeight_ >= 1 ? fixedViewHeight_ : pen.tallest)};
    setFrame(f);
}

void UXSelector::arrangeSubViews() {
    visibleItems_.clear();
    Pen pen;
    // The selector must already be owned by a shared_ptr, so this cannot run from a constructor.
    // The button's callback gets a weak reference because the selector owns the button, and a
    // strong one would keep both alive for good.
    std::weak_ptr<UXSelector> weak = std::static_pointer_cast<UXSelector>(shared_from_this());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        UXSelectorItem& it = *items_[i];
        visibleItems_.push_back(items_[i]);
        Rect r = advance(pen, (it.pressedImage ? it.pressedImage : it.releasedImage).get());
        it.theImage = std::make_shared<platform::ui::ImageView>(r);
        it.theLabel = std::make_shared<platform::ui::Label>(r);
        it.theButton = std::make_shared<Button>(r);
        it.selectorIndex = int(i);
        it.visible = true;
        it.theImage->setImage(it.releasedImage);
        it.theButton->setEnabled(true);
        // The tag carries the item's index back to itemSelected.
        it.theButton->setTag(int(i));
        it.theButton->addTarget(
            weak,
            [weak](platform::ui::Control& sender) {
                if (auto self = weak.lock())
                    self->itemSelected(static_cast<Button&>(sender));
            },
            TouchDown);
        it.theLabel->setTextColor({1, 1, 1, 1});
        it.theLabel->setBackgroundColor(platform::ui::Color{0, 0, 0, 0});
        it.theLabel->setTextAlignment(platform::ui::TextAlignment::Center);
        it.theLabel->setText(it.text);
        addSubview(it.theImage);
        addSubview(it.theLabel);
        addSubview(it.theButton);
    }
    wrapToSize(pen, true);
    // Hidden until refreshMirror places it over the selected item's image.
    if (viewForSelection_) {
        addSubview(viewForSelection_);
        viewForSelection_->setHidden(true);
    }
}

// Hides the views of invisible items without removing them, so that they can return later, then
// closes up the rest from a fresh pen. Unlike arrangeSubViews, it moves the selector's own origin
// to (0, 0).
void UXSelector::rearrangeSubViews() {
    visibleItems_.clear();
    for (auto& it : items_) {
        if (it->visible)
            continue;
        if (it->theImage)
            it->theImage->setHidden(true);
        if (it->theButton)
            it->theButton->setHidden(true);
        if (it->theLabel)
            it->theLabel->setHidden(true);
    }
    Pen pen;
    for (auto& it : items_) {
        if (!it->visible)
            continue;
        visibleItems_.push_back(it);
        Rect r = advance(pen, it->pressedImage.get());
        for (platform::ui::View* v : {static_cast<platform::ui::View*>(it->theButton.get()),
                                      static_cast<platform::ui::View*>(it->theImage.get()),
                                      static_cast<platform::ui::View*>(it->theLabel.get())}) {
            // An item added since the last arrangeSubViews has no views yet.
            if (!v)
                continue;
            v->setFrame(r);
            v->setHidden(false);
        }
    }
    wrapToSize(pen, false);
}

void UXSelector::cleanup() {
    // Each removal changes the list, so it is read anew every time. The highlight view goes too,
    // but viewForSelection_ still holds it for the next arrangeSubViews.
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    items_.clear();
    visibleItems_.clear();
    selected_ = 0;
}

// An index that matches no item, such as -1, shows them all released.
void UXSelector::showPressed(int index) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        UXSelectorItem& it = *items_[i];
        if (it.theImage)
            it.theImage->setImage(it.getImageForState(int(i) == index));
    }
}

// Takes the index unchecked; -1 means no selection and hides the highlight view.
void UXSelector::setSelected(int index) {
    previousSelection_ = selected_;
    selected_ = index;
    showPressed(index);
    refreshMirror();
}

void UXSelector::callAction(int index) const { action_->performCallWithObject(index); }

void UXSelector::setSelectedWithAction(int index) {
    setSelected(index);
    callAction(index);
}

// Stops at the last item without calling the action, and counts hidden items as well, unlike the
// cyclic steps.
void UXSelector::scrollIncrement() {
    if (selected_ + 1 < int(items_.size()))
        setSelectedWithAction(selected_ + 1);
}

void UXSelector::scrollDecrement() {
    if (selected_ > 0)
        setSelectedWithAction(selected_ - 1);
}

void UXSelector::stepInVisible(int step) {
    if (visibleItems_.empty())
        return;
    int n = int(visibleItems_.size());
    int pos = selectedInVisible();
    // From outside the visible items the first step lands on an end.
    bool among = visibleItems_[std::size_t(pos)]->selectorIndex == selected_;
    // Adding n keeps the left side of % from going negative: with 3 items, stepping back from 0
    // gives (0 - 1 + 3) % 3 = 2.
    int to = among ? (pos + step + n) % n : (step > 0 ? 0 : n - 1);
    setSelectedWithAction(visibleItems_[std::size_t(to)]->selectorIndex);
}

void UXSelector::scrollIncrementCycle() { stepInVisible(1); }

void UXSelector::scrollDecrementCycle() { stepInVisible(-1); }

int UXSelector::selectedInVisible() const {
    for (std::size_t i = 0; i < visibleItems_.size(); ++i)
        if (visibleItems_[i]->selectorIndex == selected_)
            return int(i);
    return 0;
}

// Scrolls just far enough to show the selected item. For a view spanning x 0 to 100 and an item
// from 150 to 190, the offset becomes 190 - 100 = 90.
void UXSelector::makeVisibleInScrollView(platform::ui::ScrollView& scrollView) {
    if (!isValidIndex(selected_))
        return;
    auto& image = items_[std::size_t(selected_)]->theImage;
    if (!image)
        return;
    Rect r = image->convertRectToView(image->bounds(), &scrollView);
    Rect view = scrollView.bounds();
    platform::ui::Point offset = view.origin;
    if (r.maxX() > view.maxX())
        offset.x = r.maxX() - view.width();
    // Tested after the right edge so that an item wider than the view ends up showing its left
    // part; the vertical pair follows the same order.
    if (r.minX() < offset.x)
        offset.x = r.minX();
    if (r.maxY() > view.maxY())
        offset.y = r.maxY() - view.height();
    if (r.minY() < offset.y)
        offset.y = r.minY();
    scrollView.setContentOffset(offset, false);
}

void UXSelector::refreshMirror() {
    if (selectionMirror_ && isValidIndex(selected_)) {
        const UXSelectorItem& it = *items_[std::size_t(selected_)];
        selectionMirror_->setImage(it.releasedImage, Normal);
        selectionMirror_->setImage(it.pressedImage, Highlighted);
    }
    if (!viewForSelection_)
        return;
    // Any other index without an item leaves the highlight view as it was.
    if (selected_ == -1) {
        viewForSelection_->setHidden(true);
    } else if (isValidIndex(selected_) && items_[std::size_t(selected_)]->theImage) {
        viewForSelection_->setFrame(items_[std::size_t(selected_)]->theImage->frame());
        viewForSelection_->setHidden(false);
    }
}

void UXSelector::itemSelected(Button& button) {
    int n = button.tag();
    // Comes before the early return, so touching the selected item still redraws the strip but
    // does not call the action.
    showPressed(n);
    if (n == selected_)
        return;
    selected_ = n;
    refreshMirror();
    // The delayed call holds the record, as the platform's delayed calls do.
    auto action = action_;
    // The index is captured by value, so two quick touches report their own items. The selector
    // itself is not captured and may be gone by then.
    platform::runloop::RunLoop::main().scheduleTimer(kActionDelay, false,
                                                     [action, n] { action->performCallWithObject(n); });
}
