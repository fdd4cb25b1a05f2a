#pragma once
// The shell launched as the application launches it, over the real
// application centre on the model rig's services (null audio, the test
// clock, doubles for the news and the alerts) and the build's resources.

#include "model/center/AppCenter.h"
#include "model/support/ModelRig.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "screens/deck/DeckView.h"
#include "screens/deck/GLViewForDeckPhisics.h"
#include "screens/panels/ShellPanels.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppMainController.h"
#include "screens/shell/ShellServices.h"
#include "screens/landscape/LandscapeController.h"
#include "screens/portrait/PortraitController.h"
#include "screens/shell/DJScreenController.h"
#include "widgets/buttons/UXSwitches.h"

#include <functional>
#include <memory>

namespace screens_test {

struct ShellRig {
    // prepare runs in the rig's home before anything is made; adjust may
    // put real services in place of the rig's doubles.
    explicit ShellRig(int orientation = 1, std::function<void(model_test::ModelRig&)> const& prepare = {},
                      std::function<void(AppServices&)> const& adjust = {}) {
        platform::ui::Screen::main().setScale(2);
        if (prepare)
            prepare(rig);
        AppServices s = rig.services();
        s.images = std::make_shared<ShellImageService>();
        s.artwork = std::make_shared<ShellArtworkTextureService>();
        if (adjust)
            adjust(s);
        AppCenter::setServices(s);
        delegate = std::make_shared<AppDelegate>(orientation);
        launched = delegate->launch();
        AppCenter::shared().applicationDidBecomeActive();
    }
    ~ShellRig() {
        if (launched)
            main().tearDown();
        AppCenter::resetShared();
        AppCenter::setServices({});
    }
    ShellRig(ShellRig const&) = delete;
    ShellRig& operator=(ShellRig const&) = delete;

    AppMainController& main() const { return *delegate->mainController(); }
    platform::ui::Window& window() const { return *delegate->mainWindow(); }
    PortraitController& portrait() const { return *main().portraitScreen(); }
    LandscapeController& landscape() const { return *main().landscapeScreen(); }
    AppCenter& center() const { return AppCenter::shared(); }
    void step(double dt) { rig.step(dt); }
    // Past the delayed set-up and the rotation guard it starts.
    void settle() { step(AppMainController::kDelayedLoad + AppMainController::kRotationGuard + 0.05); }

    model_test::ModelRig rig;
    std::shared_ptr<AppDelegate> delegate;
    bool launched = false;
};

}  // namespace screens_test
