/*
 * Turns a touch on a cue button into a call on the deck and redraws the buttons from what the deck
 * reports. The cueSet switch and the state of the touched cue choose between jumping, storing and
 * clearing. The deck holds the cues and the menu keeps no copy, so each touch ends with a fresh
 * look at all four.
 */
#include "screens/landscape/LandscapeMenuCue.h"

#include "model/deck/AppEngineDeck.h"
#include "platform/ui/Image.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/styled/DJStyle.h"

#include <cstdio>

LandscapeMenuCue::~LandscapeMenuCue() { releaseOutlets(); }

void LandscapeMenuCue::viewDidLoad() {
    if (cueSet_)
        DJStyle::applyDJStyleImagesWithText(*cueSet_, "EMPTY");
    ETViewController::viewDidLoad();
}

void LandscapeMenuCue::cueSelected(platform::ui::Control& sender) {
    auto deck = engineTrack();
    int const t = sender.tag();
    if (!deck || t < 0 || t > 3)
        return;
    if (!cueSet_ || cueSet_->value() == 0) {
        if (deck->isCueReady(t))
            deck->goToCuePosition(t);
        else
            deck->storeCuePosition(t);
    } else {
        deck->resetCue(t);
        // Asked after the reset, so clearing the last cue finds none ready and switches the delete
        // mode off.
        bool any = false;
        for (int i = 0; i < 4; ++i)
            any = any || deck->isCueReady(i);
        if (!any)
            cueSet_->setValue(0);
    }
    refreshCuesStatus();
}

void LandscapeMenuCue::refreshCuesStatus() {
    auto deck = engineTrack();
    for (int i = 0; i < 4; ++i) {
        auto const& b = cueSelect_[std::size_t(i)];
        if (!b)
            continue;
        char name[32];
        // Image names count from 1: a ready cue 0 shows Horiz_Buts_Cue1Dimmed. Without a deck all
        // the buttons show Off.
        std::snprintf(name, sizeof name, deck && deck->isCueReady(i) ? "Horiz_Buts_Cue%dDimmed" : "Horiz_Buts_Cue%dOff",
                      i + 1);
        b->setImage(platform::ui::Image::named(name), platform::ui::ControlState::Normal);
    }
}

void LandscapeMenuCue::releaseOutlets() {
    for (auto& b : cueSelect_)
        b.reset();
    cueSet_.reset();
}
