#pragma once
// The recordings browser as the mixer model opens it, on the launched shell:
// the real centre and engine over the null audio device (pumped by hand with
// a tone), the test clock, touches through the window, alerts as shown.

#include "audio/engine/DspEngine.h"
#include "audio/engine/WavFixture.h"
#include "libraries/recorderbrowser/DJRB_ListItemViewController.h"
#include "libraries/recorderbrowser/DJRB_MainViewController.h"
#include "libraries/recordings/DJRecordingsDatabase.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/ShellRig.h"
#include "support/FileText.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/lists/UXCustomTableListHelper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browser_test {

using Row = DJRB_ListItemViewController;

struct BrowserRig {
    explicit BrowserRig(std::function<void(model_test::ModelRig&)> const& prepare = {}) : shell(1, prepare) {
        shell.rig.panels->registerClass(RecordingsBrowserPanel::kClassName, [this] {
            auto panel = DJRB_MainViewController::newViewController();
            last = panel;
            return std::static_pointer_cast<DJModalViewController>(panel);
        });
        shell.settle();
    }
    ~BrowserRig() {
        // A panel left open would hold itself through its timers.
        if (auto b = last.lock())
            b->closeBrowser();
        step(1.0);
        dismissAlerts();
    }

    AppEngine& engine() const { return *AppCenter::shared().engine(); }
    DJRecordingsDatabase& db() const { return *AppCenter::shared().recordingsDatabase(); }
    std::filesystem::path file(std::string const& leaf) const { return std::filesystem::path(db().folder()) / leaf; }
    void step(double dt) { shell.step(dt); }

    // The browser opened through the model, past its slide-in.
    std::shared_ptr<DJRB_MainViewController> open() {
        engine().showRecorderBrowser();
        step(0.4);
        return last.lock();
    }
    // The list's row controller, when the row is on screen.
    std::shared_ptr<Row> row(int i) const {
        auto b = last.lock();
        return b ? std::dynamic_pointer_cast<Row>(b->list()->getViewControllerForIndex(i)) : nullptr;
    }
    // A finger down and up at the centre of a view, through the window's hit testing.
    void tap(platform::ui::View const& v) {
        auto const b = v.bounds();
        platform::ui::Point const p = v.convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, nullptr);
        shell.window().touchDown(1, p);
        shell.window().touchUp(1, p);
        step(0.02);
    }

    // The browser's name editor while it shows, past its focus steps.
    std::shared_ptr<ModalFieldEditor> editor() {
        step(ModalFieldEditor::kFocusDelay + 0.05);
        step(ModalFieldEditor::kAccessoryFocusDelay + 0.05);
        auto b = last.lock();
        auto e = b ? b->nameEditor().lock() : nullptr;
        return e && e->isPresented() ? e : nullptr;
    }
    // Types the name over the editor's text and presses Return; false when
    // no editor shows. True afterwards means it stayed open.
    bool enterName(std::string const& text) {
        auto e = editor();
        if (!e)
            return false;
        e->accessoryEditText()->setText(text);
        platform::ui::keyboard::keyDown(platform::ui::keyboard::Key::Return);
        step(0.05);
        return true;
    }
    bool editorShows() const {
        auto b = last.lock();
        auto e = b ? b->nameEditor().lock() : nullptr;
        return e && e->isPresented();
    }

    // Lists a recording with a WAV of that many seconds of a constant level.
    void addRecording(std::string const& name, int seconds, bool wav = true) {
        db().addOrReplaceItemNameWithDuration(name, seconds);
        if (wav)
            engine_test::WriteConstantWav(file(name + ".wav"), seconds * 44100, 0.25f);
    }

    // Runs the render path for that many frames, the input a steady tone.
    bool pump(long frames) {
        float in[128], out[256];
        long n = 0;
        while (frames > 0) {
            int const k = int(std::min<long>(frames, 128));
            for (int i = 0; i < k; ++i, ++n)
                in[i] = 0.3f * std::sin(0.0627f * float(n));
            if (!shell.rig.hardware || !shell.rig.hardware->Pump(k, in, 1, out))
                return false;
            frames -= k;
        }
        return true;
    }

    // The messages of the alerts showing, then lets them go.
    static std::vector<std::string> takeAlerts() {
        std::vector<std::string> out;
        for (auto const& q : platform::ui::QuestionView::showing())
            out.push_back(q->message());
        dismissAlerts();
        return out;
    }
    // Each by its cancel button, so that no sheet starts an export.
    static void dismissAlerts() {
        for (auto const& q : platform::ui::QuestionView::showing())
            q->pressButtonAtIndex(q->cancelButtonIndex().value_or(0));
    }

    screens_test::ShellRig shell;
    std::weak_ptr<DJRB_MainViewController> last;
};

inline std::vector<std::string> names(DJRecordingsDatabase const& db) {
    std::vector<std::string> out;
    for (auto const& item : db.list())
        out.push_back(item->name());
    return out;
}

}  // namespace browser_test
