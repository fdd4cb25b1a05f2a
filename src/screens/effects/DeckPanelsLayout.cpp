/*
 * Registers the layout classes of two portrait panels and two landscape menus, once, through each
 * one's own static method.
 */
#include "screens/effects/DeckPanelsLayout.h"

#include "screens/effects/PortraitPanelEffect.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/sampler/PortraitPanelSampler.h"

void registerDeckPanelsLayoutClasses() {
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so that a nested call returns at once.
    done = true;
    PortraitPanelEffect::registerLayoutClasses();
    PortraitPanelSampler::registerLayoutClasses();
    LandscapeMenuFx::registerLayoutClasses();
    LandscapeMenuSampler::registerLayoutClasses();
}
