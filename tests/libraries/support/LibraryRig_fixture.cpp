#include "libraries/support/LibraryRig.h"

#include "SongMaker.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/samples/DJSamplesBank.h"
#include "libraries/samples/DJSamplesCategory.h"
#include "libraries/samples/DJSamplesEntry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UiTestSupport.h"

#include <cstdlib>
#include <fstream>

namespace library_test {

std::filesystem::path SampleSeed::userFolder() { return DJSamplesDatabase::pathForUserData(); }
std::filesystem::path SampleSeed::file() { return DJSamplesDatabase::databaseXmlPath(); }

DJSamplesDatabase& SampleSeed::database() {
    if (!database_) {
        SomeFileManagerUtils::setupPrivateDirectory();
        database_ = std::make_unique<DJSamplesDatabase>();
        database_->load();
    }
    return *database_;
}

std::shared_ptr<DJSamplesEntry> SampleSeed::addUserSample(std::string const& category, std::string const& title) {
    auto& db = database();
    std::filesystem::create_directories(userFolder());
    std::string const leaf = title + ".wav";
    orbel::test::makeSong(userFolder() / leaf, {orbel::test::SongFormat::Wav, 0.25, 2, 440.0});
    auto cat = db.getCategoriesGroupTypeUser(true).getNamed(category);
    auto entry = cat->getEntryForFileName(leaf);
    entry->setTitle(title);
    entry->setUserGroup(true);
    entry->setCategoryName(category);
    return entry;
}

std::shared_ptr<DJSamplesBank> SampleSeed::addUserBank(std::string const& name) {
    return database().getBanksGroupTypeUser(true).getNamed(name);
}

std::shared_ptr<DJSamplesBank> SampleSeed::factoryBank(std::string const& name) {
    return database().getBanksGroupTypeUser(false).findNamed(name);
}

void SampleSeed::save() { database().save(); }

void SampleSeed::writeFile(std::string const& xml) {
    SomeFileManagerUtils::setupPrivateDirectory();
    std::filesystem::create_directories(userFolder());
    std::ofstream(file(), std::ios::binary) << xml;
}

void seedThreeUserBanks(SampleSeed& seed) {
    auto rec1 = seed.addUserSample("Recordings", "Rec 1");
    auto rec2 = seed.addUserSample("Recordings", "Rec 2");
    auto live = seed.addUserBank("Live Set");
    live->copyEntryAtIndex(*rec1, 0);
    live->copyEntryAtIndex(*rec2, 1);
    live->copyEntryAtIndex(*rec1, 3);
    auto loops = seed.addUserBank("My Loops");
    seed.addUserBank("Zed Bank");
    auto& db = seed.database();
    db.setBankInSlot(live, 0);
    db.setBankInSlot(loops, 2);
    seed.save();
}

LibraryRig::LibraryRig(std::function<void(SampleSeed&)> const& seed, int orientation)
    : shell(orientation, [&seed](model_test::ModelRig&) {
          ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
          ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
          if (seed) {
              SampleSeed s;
              seed(s);
          }
      }) {
    shell.settle();
}

void LibraryRig::tap(View const& v, Point p, std::uint64_t finger) {
    window().layoutIfNeeded();
    Point const w = v.convertPointToView(p, nullptr);
    window().touchDown(finger, w);
    window().touchUp(finger, w);
}

void LibraryRig::tapRow(platform::ui::TableView& table, int row, float x) {
    window().layoutIfNeeded();
    Rect r = table.rectForRowAtIndexPath({0, row});
    tap(table, Point{x >= 0 ? r.x() + x : r.midX(), r.midY()});
}

orbel::test::RgbaPicture LibraryRig::frame() {
    last = orbel::test::pictureOf(*window().snapshot());
    return last;
}

double LibraryRig::probe(Rect r, std::array<int, 3> colour, int tol) {
    if (last.pixels.empty())
        frame();
    return screen_test::probeShare(last, r, colour, tol);
}

std::vector<std::string> LibraryRig::alertMessages() {
    std::vector<std::string> out;
    for (auto const& q : platform::ui::QuestionView::showing())
        out.push_back(q->message());
    return out;
}

void LibraryRig::pressAlert(int index) {
    auto showing = platform::ui::QuestionView::showing();
    if (!showing.empty())
        showing.back()->pressButtonAtIndex(index);
}

}  // namespace library_test
