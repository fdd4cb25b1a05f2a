/*
 * Groups the chooser's mode buttons into one radio family and forwards their two kinds of touch to
 * actions set from outside. The knob and song menus here do no more than let go of their outlets.
 */
#include "screens/landscape/LandscapeStripMenus.h"

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/knobs/UXKnob.h"

using platform::ui::ControlEvent::TouchUpInside;
using platform::ui::ControlEvent::ValueChanged;

LandscapeMenuEq::~LandscapeMenuEq() { releaseOutlets(); }

void LandscapeMenuEq::releaseOutlets() { eqLow_.reset(), eqMid_.reset(), eqHigh_.reset(); }

LandscapeMenuInfo::~LandscapeMenuInfo() { releaseOutlets(); }

void LandscapeMenuInfo::releaseOutlets() { infoAlbumArt_.reset(), infoAlbumText_.reset(); }

LandscapeMenuChooser::~LandscapeMenuChooser() { releaseOutlets(); }

void LandscapeMenuChooser::viewDidLoad() {
    ETViewController::viewDidLoad();
    std::vector<std::shared_ptr<UXRadioSingle>> family;
    // Buttons the layout did not supply are left out, so the family and the wiring below see no
    // null.
    for (auto const& b : buttons_)
        if (b)
            family.push_back(b);
    UXRadioSingle::setFamily(family);
    // The buttons get a weak pointer, as the chooser owns them and a strong one would form a
    // cycle.
    std::weak_ptr<platform::ui::Object> self = weak_from_this();
    for (auto const& b : family) {
        b->addTarget(self, [this](platform::ui::Control&) { onTouched(); }, ValueChanged);
        b->addTarget(self, [this](platform::ui::Control&) { onTouchUp(); }, TouchUpInside);
    }
}

void LandscapeMenuChooser::onTouched() {
    // Looked up at each touch, so an action may be set or replaced after the view has loaded; with
    // none set the touch does nothing.
    if (touchedAction_)
        touchedAction_->performCall();
}

void LandscapeMenuChooser::onTouchUp() {
    if (touchUpAction_)
        touchUpAction_->performCall();
}

void LandscapeMenuChooser::releaseOutlets() {
    for (auto& b : buttons_)
        b.reset();
    loopActiveLight_.reset(), fxActiveLight_.reset();
}
