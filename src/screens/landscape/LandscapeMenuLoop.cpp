/*
 * Builds the column of loop buttons and carries the choice to and from the deck. Button tags run
 * from 1 to 8 and equal the deck's loop index, which leaves 0 free to mean no loop. Touches reach
 * the deck through onLoopDown, and updateCurrentLoop lights the button for the deck's index.
 */
#include "screens/landscape/LandscapeMenuLoop.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "widgets/styled/DJStyle.h"

namespace Event = platform::ui::ControlEvent;

LandscapeMenuLoop::~LandscapeMenuLoop() { releaseOutlets(); }

char const* LandscapeMenuLoop::loopCaption(int index) {
    static char const* const captions[kLoops] = {"4", "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32"};
    // Indexes start at 1 and the array at 0: index 1 gives "4", index 8 gives "1/32", and 0 or 9
    // gives an empty caption.
    return index >= 1 && index <= kLoops ? captions[index - 1] : "";
}

void LandscapeMenuLoop::viewDidLoad() {
    ETViewController::viewDidLoad();
    if (fxScroller_ && fxContents_) {
        fxScroller_->addSubview(fxContents_);
        fxScroller_->setContentSize(fxContents_->bounds().size);
        fxScroller_->setDelegate(std::static_pointer_cast<LandscapeMenuLoop>(shared_from_this()));
    }
    attachLoopsChooser();
}

void LandscapeMenuLoop::attachLoopsChooser() {
    std::weak_ptr<platform::ui::Object> self = weak_from_this();
    std::vector<std::shared_ptr<UXRadioSingle>> family;
    loopChooserButtons_.clear();
    for (int i = 0; i < kLoops; ++i) {
        // Each button is 52 high on a step of 44, so it overlaps the next by 8.
        auto b = std::make_shared<DJRadioRolloverLatch>(platform::ui::Rect{0, 44.0f * i, 70, 52});
        b->setTag(i + 1);
        DJStyle::applyDJStyleImagesWithTextForNumbers(*b, loopCaption(i + 1));
        b->addTarget(self, [this](platform::ui::Control& sender) { onLoopDown(sender); },
                     Event::TouchDown | Event::ValueChanged);
        // Without a content view the buttons still join the family and the list; they just have no
        // parent view.
        if (fxContents_)
            fxContents_->addSubview(b);
        family.push_back(b);
        loopChooserButtons_.push_back(b);
    }
    UXRadioSingle::setFamily(family);
}

void LandscapeMenuLoop::onLoopDown(platform::ui::Control& sender) {
    auto deck = engineTrack();
    auto* button = dynamic_cast<UXButton*>(&sender);
    if (!deck || !button)
        return;
    // The button's value after the touch decides: lighting tag 3 sets loop 3, and a button that
    // has gone out sets 0. Handling both events is harmless to the result, as each call reads the
    // current value.
    deck->setLoopIndex(button->value() != 0 ? sender.tag() : 0);
}

// The first button speaks for the whole family. Before the buttons are made, or after they are
// released, this does nothing.
void LandscapeMenuLoop::setFamilyTag(int tag) {
    if (!loopChooserButtons_.empty())
        loopChooserButtons_.front()->setOnFamilyTag(tag);
}

void LandscapeMenuLoop::updateCurrentLoop() {
    if (auto deck = engineTrack())
        setFamilyTag(deck->loopIndex());
}

// No button has the tag -1, so none matches.
void LandscapeMenuLoop::deactivateLoop() { setFamilyTag(-1); }

void LandscapeMenuLoop::scrollViewWillBeginDragging(platform::ui::ScrollView&) {
    // Lets the menu scroll even when no shared AppCenter exists.
    if (AppCenter::hasShared())
        AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(true);
}

void LandscapeMenuLoop::scrollViewDidEndDecelerating(platform::ui::ScrollView&) {
    if (AppCenter::hasShared())
        AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(false);
}

void LandscapeMenuLoop::releaseOutlets() {
    fxScroller_.reset(), fxContents_.reset();
    loopChooserButtons_.clear();
}
