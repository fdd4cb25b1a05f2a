#pragma once
// The landscape screen made from its layout file inside a turntable GL view,
// on the screen rig (real model over the null audio device, test clock,
// touches through the window), active as the shell leaves it.

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "screens/deck/DeckView.h"
#include "screens/deck/GLViewForDeckPhisics.h"
#include "screens/landscape/LandscapeController.h"
#include "screens/landscape/LandscapeTrack.h"
#include "screens/support/ScreenRig.h"

#include <memory>
#include <string>

namespace landscape_test {

struct LandscapeRig {
    explicit LandscapeRig(float scale = 2) {
        registerScreenLayoutClasses();
        registerLandscapeLayoutClasses();
        registerDeckLayoutClasses();
        platform::ui::Screen::main().setScale(scale);
        rig.window->setOrientation(platform::ui::Orientation::LandscapeLeft);
        // From a layout file, as the shell has it: that gives it its GL context.
        gl = std::dynamic_pointer_cast<GLViewForDeckPhisics>(
            platform::ui::LayoutLoader::loadText(
                R"(<layout><object class="GLViewForDeckPhisics" frame="0 0 480 480"/></layout>)", "gl.xml", *owner)
                .at(0));
        screen = std::make_shared<LandscapeController>();
        screen->view()->setFrame({0, 0, 480, 320});
        gl->addSubview(screen->view());
        rig.window->addSubview(gl);
        screen->setViewIsActive(true);
    }
    ~LandscapeRig() { platform::ui::Screen::main().setScale(2); }

    LandscapeTrack& trackA() const { return *screen->trackA(); }
    LandscapeTrack& trackB() const { return *screen->trackB(); }
    AppEngine& engine() const { return *rig.model.engine; }
    AppEngineDeck& deckA() const { return rig.model.deckA(); }
    AppEngineDeck& deckB() const { return rig.model.deckB(); }
    // The demo song on a deck, until it can play.
    bool loadDemo(AppEngineDeck& deck) {
        deck.openDemoPath(deck.index() == 0 ? "Fool.mp3" : "Everybody.mp3");
        return rig.model.rig.pumpUntil([&] { return deck.canPlay(); });
    }
    // The shell's 0.1 s tick: the model's, then the screen's.
    void tick() {
        engine().lowPriorityUiTime();
        screen->lowPriorityUiTime();
    }
    // A touch down and up at a point of the view (its own coordinates).
    void tap(platform::ui::View const& v, platform::ui::Point p) {
        rig.down(v, p);
        rig.up(v, p);
    }
    static platform::ui::Point centre(platform::ui::View const& v) {
        return {v.bounds().width() / 2, v.bounds().height() / 2};
    }

    screen_test::ScreenRig rig;
    std::shared_ptr<platform::ui::Object> owner = std::make_shared<platform::ui::Object>();
    std::shared_ptr<GLViewForDeckPhisics> gl;
    std::shared_ptr<LandscapeController> screen;
};

}  // namespace landscape_test
