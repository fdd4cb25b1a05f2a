#pragma once
// The browser opened on the samples of a user category, over a home holding
// the three user banks and a "Hits" category (kick, snare) whose kick lies
// on pad 5 of "Live Set" and pad 1 of "My Loops"; typing into the field
// editor; the shared Documents folder.
#include "SampleBrowserRig.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/samplebrowser/DJSB_ListItemViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "widgets/buttons/UXSwitches.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace library_test {

inline void seedHits(SampleSeed& seed) {
    seedThreeUserBanks(seed);
    auto kick = seed.addUserSample("Hits", "kick");
    seed.addUserSample("Hits", "snare");
    auto& users = seed.database().getBanksGroupTypeUser(true);
    users.findNamed("Live Set")->copyEntryAtIndex(*kick, 4);
    users.findNamed("My Loops")->copyEntryAtIndex(*kick, 0);
    seed.save();
}

struct SampleScreensRig : BrowserRig {
    explicit SampleScreensRig(std::function<void(SampleSeed&)> const& seed = seedHits) : BrowserRig(seed) {}
    // Alerts are the platform's: none outlives its test.
    ~SampleScreensRig() {
        for (auto const& q : platform::ui::QuestionView::showing())
            q->pressButtonAtIndex(-1);
    }

    // Opened on pad 5 of slot 0: the Hits samples, kick selected.
    DJSB_SamplesViewController& openOnHits() {
        open(0, 4);
        return samples();
    }
    DJSB_CategoriesViewController& categories() const { return *browser->browserCategoriesViewController(); }
    DJSB_SamplesViewController& samples() const { return *browser->browserSamplesViewController(); }
    DJSB_SharedFolderViewController& shared() const { return *browser->browserSharedFolderViewController(); }
    std::shared_ptr<DJSB_ListItemViewController> row(int index) const {
        return std::dynamic_pointer_cast<DJSB_ListItemViewController>(
            samples().list()->getViewControllerForIndex(index));
    }
    // A tap on one of a row's controls and the row's forward after it.
    void tapControl(platform::ui::View const& control) {
        window().layoutIfNeeded();
        tapCentre(control);
        step(0.02);
    }

    // The field editor shown over the screen, if any.
    static std::shared_ptr<ModalFieldEditor> editorOver(platform::ui::ViewController& screen) {
        auto const& subviews = screen.view()->subviews();
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
            if (auto editor = std::dynamic_pointer_cast<ModalFieldEditor>((*it)->viewController()))
                return editor;
        return nullptr;
    }
    // Replaces the editor's text with the name and presses Return.
    void enterName(std::string const& name) {
        using platform::ui::keyboard::Key;
        key(Key::SelectAll);
        key(Key::Backspace);
        if (!name.empty())
            type(name);
        key(Key::Return);
    }
    // The stored file read by a database of its own.
    static std::unique_ptr<DJSamplesDatabase> reloaded() {
        auto db = std::make_unique<DJSamplesDatabase>();
        db->load();
        return db;
    }
    static std::filesystem::path documents() { return SomeFileManagerUtils::appDocumentsPath(); }
    static std::filesystem::path userFolder() { return SampleSeed::userFolder(); }
};

}  // namespace library_test
