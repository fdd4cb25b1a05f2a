#pragma once
// The start of every model test: a fresh ORBELDJ_HOME, the build's
// resources, the main run loop on a test clock, and a double for each of
// the model's neighbours, all logging into one CallLog.

#include <memory>

#include "audio/device/NullAudioHardware.h"
#include "model/support/CallLog.h"
#include "model/support/ServiceDoubles.h"
#include "platform/files/Folders.h"
#include "platform/files/TestHome.h"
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

  AppServices services() {
    AppServices s;
    s.alerts = alerts;
    s.panels = panels;
    s.progressPanel = progress;
    s.images = images;
    s.artwork = artwork;
    s.idleTimer = idleTimer;
    s.tilt = tilt;
    s.userDefaults = userDefaults;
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
};

}  // namespace model_test
