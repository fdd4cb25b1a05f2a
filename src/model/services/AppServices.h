#pragma once
// Everything the model calls outside itself, in one record that the
// application centre receives before its first use: the shell fills it with
// the real screens and devices, each test with its own doubles.

#include <functional>
#include <memory>

#include "audio/device/AudioHardware.h"
#include "model/services/AlertService.h"
#include "model/services/ArtworkTextureService.h"
#include "model/services/IdleTimerService.h"
#include "model/services/ImageService.h"
#include "model/services/MakerServerServices.h"
#include "model/services/PanelService.h"
#include "model/services/ProgressPanelService.h"
#include "model/services/StatusBarOrientation.h"
#include "model/services/TiltSource.h"
#include "platform/defaults/UserDefaults.h"

class InputRouteSource;
class MediaLibraryModel;

struct AppServices {
    std::shared_ptr<AlertService> alerts;
    std::shared_ptr<PanelService> panels;
    std::shared_ptr<ProgressPanelService> progressPanel;
    std::shared_ptr<ImageService> images;
    std::shared_ptr<ArtworkTextureService> artwork;
    std::shared_ptr<IdleTimerService> idleTimer;
    std::shared_ptr<TiltSource> tilt;
    // None reads as portrait for the whole run.
    std::shared_ptr<StatusBarOrientation> statusBar;
    std::shared_ptr<platform::UserDefaults> userDefaults;
    // The music-library model the decks pick from and restore their lists
    // with; none means the application's shared one.
    std::shared_ptr<MediaLibraryModel> mediaLibraryModel;
    // The engine's audio device, made when the engine is.
    std::function<std::unique_ptr<AudioHardware>()> makeAudioHardware;
    // Made by the application centre at its creation.
    std::function<std::shared_ptr<MakerServerService>()> makeServerInteractions;
    std::function<std::shared_ptr<NewsService>()> makeServerNews;

    // --- Input route -------------------------------------------------------------
    // What the input route notifier reads and follows; none reads as no route
    // detected.
    std::shared_ptr<InputRouteSource> inputRoute;
};
