#pragma once
// The start of every model test: a fresh ORBELDJ_HOME, the build's
// resources, the main run loop on a test clock, and a double for each of
// the model's neighbours, all logging into one CallLog.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "SongMaker.h"
#include "audio/device/NullAudioHardware.h"
#include "libraries/media/MediaLibraryModel.h"
#include "model/support/CallLog.h"
#include "model/support/ServiceDoubles.h"
#include "platform/files/Folders.h"
#include "platform/files/TestHome.h"
#include "platform/media/MediaLibrary.h"
#include "platform/runloop/RunLoop.h"
#include "support/ScopedResources.h"

namespace model_test {

struct ModelRig {
    ModelRig() { platform::runloop::RunLoop::main().reset(clock); }
    ~ModelRig() { platform::runloop::RunLoop::main().reset(); }
    ModelRig(const ModelRig&) = delete;
    ModelRig& operator=(const ModelRig&) = delete;

    // Time moves by dt, running what falls due on the way.
    void step(double dt) { clock->advance(dt); }
    double now() const { return clock->now(); }

    // Runs what other threads posted to the main loop until done() holds;
    // false when it still does not after `seconds` of real time. The test
    // clock does not move.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 30.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto& loop = platform::runloop::RunLoop::main();
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (loop.runDue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The music library: songs the test makes in the home's "Music" folder,
    // indexed by the real library, which the rig's library model reads.
    std::filesystem::path musicFolder() const { return home.path() / "Music"; }
    std::filesystem::path addSong(const std::string& name, const orbel::test::SongShape& shape,
                                  const orbel::test::SongTags& tags) {
        const auto path = musicFolder() / name;
        std::filesystem::create_directories(path.parent_path());
        orbel::test::makeSong(path, shape);
        orbel::test::tagSong(path, tags);
        return path;
    }
    // Indexes the folder, then lists its songs by title in the model.
    void scanLibrary() {
        library = std::make_unique<platform::media::MediaLibrary>(musicFolder(), home.path() / "library.sqlite");
        library->beginScan();
        library->waitForScan();
        mediaModel->setMediaLibrary(library.get());
        mediaModel->getItemsForQueryWithType(MediaQueryType::Songs);
    }
    // The song at that row of the model's list, as the picker leaves it.
    platform::media::MediaItemPtr chooseSong(int index) {
        mediaModel->getItemsForQueryWithType(MediaQueryType::Songs);
        mediaModel->setSelectedIndex(index);
        return songOf(mediaModel->getItemsForQuery()->at(static_cast<std::size_t>(index)));
    }

    AppServices services() {
        AppServices s;
        s.alerts = alerts;
        s.panels = panels;
        s.progressPanel = progress;
        s.images = images;
        s.artwork = artwork;
        s.idleTimer = idleTimer;
        s.tilt = tilt;
        s.statusBar = statusBar;
        s.userDefaults = userDefaults;
        s.mediaLibraryModel = mediaModel;
        s.makeAudioHardware = [this]() -> std::unique_ptr<AudioHardware> {
            auto post = [](std::function<void()> call) { platform::runloop::RunLoop::main().post(std::move(call)); };
            std::unique_ptr<NullAudioHardware> made =
                pacedHardware ? std::make_unique<PacedNullAudioHardware>(post, hardwareOptions)
                              : std::make_unique<NullAudioHardware>(post, hardwareOptions);
            hardware = made.get();
            return made;
        };
        s.makeServerInteractions = [this]() -> std::shared_ptr<MakerServerService> {
            server = std::make_shared<ServerInteractionsDouble>(log);
            return server;
        };
        s.makeServerNews = [this]() -> std::shared_ptr<NewsService> {
            news = std::make_shared<ServerNewsDouble>(log);
            return news;
        };
        return s;
    }

    orbel::test::TestHome home;
    orbel::test::ScopedResources resources{ORBEL_BUILD_RESOURCES_DIR};
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    CallLog log;
    std::shared_ptr<MainControllerDouble> mainController = std::make_shared<MainControllerDouble>(log);
    std::shared_ptr<AlertsDouble> alerts = std::make_shared<AlertsDouble>(log);
    std::shared_ptr<PanelsDouble> panels = std::make_shared<PanelsDouble>(log);
    std::shared_ptr<ProgressPanelDouble> progress = std::make_shared<ProgressPanelDouble>(log);
    std::shared_ptr<ImagesDouble> images = std::make_shared<ImagesDouble>(log);
    std::shared_ptr<ArtworkDouble> artwork = std::make_shared<ArtworkDouble>(log);
    std::shared_ptr<IdleTimerDouble> idleTimer = std::make_shared<IdleTimerDouble>(log);
    std::shared_ptr<TiltDouble> tilt = std::make_shared<TiltDouble>(log);
    std::shared_ptr<StatusBarOrientation> statusBar = std::make_shared<StatusBarOrientation>();
    std::shared_ptr<platform::UserDefaults> userDefaults =
        std::make_shared<platform::UserDefaults>(platform::files::DesktopFolders().defaultsFile());
    // The device the services make next.
    NullAudioHardware::Options hardwareOptions;
    // A device that renders in real time on its own thread while it plays.
    bool pacedHardware = false;
    // What the services made last.
    NullAudioHardware* hardware = nullptr;
    std::shared_ptr<ServerInteractionsDouble> server;
    std::shared_ptr<ServerNewsDouble> news;
    std::unique_ptr<platform::media::MediaLibrary> library;
    std::shared_ptr<MediaLibraryModel> mediaModel = std::make_shared<MediaLibraryModel>();
};

}  // namespace model_test
