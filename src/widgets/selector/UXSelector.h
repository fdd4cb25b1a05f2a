#pragma once
// A strip of image buttons, left to right or top to bottom, of which one is
// selected: drawn from each item's released and pressed images, with an
// optional mirror button and highlight view elsewhere, and a stored call
// for selection changes. Configure, arrange, then select.

#include <memory>
#include <string>
#include <vector>

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class Image;
class ImageView;
class Label;
class ScrollView;
}  // namespace platform::ui
class UXButton;

class UXSelectorItem {
public:
    // The pressed image, or the released one when there is none; for released
    // the other way round.
    std::shared_ptr<platform::ui::Image> getImageForState(bool pressed) const;

    std::shared_ptr<platform::ui::Image> releasedImage;
    std::shared_ptr<platform::ui::Image> pressedImage;
    std::shared_ptr<platform::ui::ImageView> theImage;
    std::shared_ptr<platform::ui::Button> theButton;
    std::shared_ptr<platform::ui::Label> theLabel;
    int selectorIndex = 0;
    bool visible = false;
    std::string text;
};

class UXSelector : public platform::ui::View {
public:
    static constexpr double kActionDelay = 0.1;

    using View::View;
    // Layout files can make it by its name once this has run.
    static void registerLayoutClass();

    void prepareForItems(int n);
    void setItemIndexReleasedImageAndPressedImage(int index, const std::string& released, const std::string& pressed);
    void setItemIndexPressedImage(int index, const std::string& pressed);
    // "<prefix>Off.png" released, "<prefix>On.png" pressed.
    void setItemIndexReleasedAndPressedImageWithPrefix(int index, const std::string& prefix);
    void setItemsImageWithPrefix(const std::vector<std::string>& prefixes);
    // For an item that exists; others are ignored.
    void setItemIndexText(int index, const std::string& text);
    // Applied by rearrangeSubViews.
    void setItemIndexVisible(int index, bool visible);

    void arrangeSubViews();
    void rearrangeSubViews();
    void cleanup();

    int selected() const { return selected_; }
    // No call.
    void setSelected(int index);
    void setSelectedWithAction(int index);
    int previousSelection() const { return previousSelection_; }
    void scrollIncrement();
    void scrollDecrement();
    void scrollIncrementCycle();
    void scrollDecrementCycle();
    int selectedInVisible() const;
    void makeVisibleInScrollView(platform::ui::ScrollView& scrollView);
    void refreshMirror();
    // Touch-down on an item's button.
    void itemSelected(platform::ui::Button& button);

    const std::vector<std::shared_ptr<UXSelectorItem>>& items() const { return items_; }
    const std::vector<std::shared_ptr<UXSelectorItem>>& visibleItems() const { return visibleItems_; }
    float itemsSeparation() const { return itemsSeparation_; }
    void setItemsSeparation(float gap) { itemsSeparation_ = gap; }
    NXTargetAction& action() const { return *action_; }
    int fixedViewHeight() const { return fixedViewHeight_; }
    void setFixedViewHeight(int height) { fixedViewHeight_ = height; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    const std::shared_ptr<UXButton>& selectionMirror() const { return selectionMirror_; }
    void setSelectionMirror(std::shared_ptr<UXButton> mirror) { selectionMirror_ = std::move(mirror); }
    const std::shared_ptr<platform::ui::View>& viewForSelection() const { return viewForSelection_; }
    void setViewForSelection(std::shared_ptr<platform::ui::View> view) { viewForSelection_ = std::move(view); }

private:
    UXSelectorItem& item(int index);
    bool isValidIndex(int index) const { return index >= 0 && index < int(items_.size()); }
    void showPressed(int index);
    void callAction(int index) const;
    void stepInVisible(int step);
    // Where the next item goes, in whole points, and the sizes so far.
    struct Pen {
        int x = 0, y = 0, widest = 0, tallest = 0;
    };
    // The item's frame at the pen, sized by image; the pen moves past it.
    platform::ui::Rect advance(Pen& pen, const platform::ui::Image* image) const;
    void wrapToSize(const Pen& pen, bool keepOrigin);

    std::vector<std::shared_ptr<UXSelectorItem>> items_;
    int selected_ = 0;
    int previousSelection_ = 0;
    float itemsSeparation_ = 0;
    std::shared_ptr<NXTargetAction> action_ = NXTargetAction::empty();
    int fixedViewHeight_ = 0;
    std::vector<std::shared_ptr<UXSelectorItem>> visibleItems_;
    bool vertical_ = false;
    std::shared_ptr<UXButton> selectionMirror_;
    std::shared_ptr<platform::ui::View> viewForSelection_;
};
