/*
 * Passes activation changes to the display link and the engine, and keeps the small flags that
 * live in the user defaults. The termination flag is raised by hadLastAppGoodTermination() and
 * lowered on resigning or terminating; a run that dies in between leaves it true on disk for the
 * next start to find.
 */
#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"
#include "model/songs/DJSongsDatabase.h"

namespace {

constexpr const char* kViewLockMode = "viewLockMode";
constexpr const char* kViewLockLandscape = "viewLockLandscape";
constexpr const char* kBadAppTermination = "BadAppTermination";

}  // namespace

platform::UserDefaults& AppCenter::userDefaults() {
    const auto& defaults = services().userDefaults;
    // Injected defaults win, so a test can keep its flags apart from the real ones.
    return defaults ? *defaults : platform::UserDefaults::standardUserDefaults();
}

bool AppCenter::viewLockMode() { return userDefaults().boolForKey(kViewLockMode); }

void AppCenter::setViewLockMode(bool locked) {
    userDefaults().setBoolForKey(locked, kViewLockMode);
    userDefaults().synchronize();
}

bool AppCenter::viewLockLandscape() { return userDefaults().boolForKey(kViewLockLandscape); }

void AppCenter::setViewLockLandscape(bool landscape) { userDefaults().setBoolForKey(landscape, kViewLockLandscape); }

void AppCenter::applicationDidBecomeActive() {
    if (mainController_)
        mainController_->startDisplayLinkAnimation();
    engine_->applicationDidBecomeActive();
    engine_->preanalisysPause(false);
}

void AppCenter::applicationWillResignActive() {
    // The mirror of activation: pre-analysis pauses before the engine resigns, and the display
    // link stops after it.
    engine_->preanalisysPause(true);
    engine_->applicationWillResignWithBackgroundAudio(backgroundAudioMode_ != 0);
    if (mainController_)
        mainController_->stopDisplayLinkAnimation();
    // Lowered already here, since a suspended application can be ended without
    // applicationWillTerminate being called.
    userDefaults().setBoolForKey(false, kBadAppTermination);
    userDefaults().synchronize();
    songsDatabase_->flush();
}

void AppCenter::applicationWillTerminate() {
    userDefaults().setBoolForKey(false, kBadAppTermination);
    userDefaults().synchronize();
    songsDatabase_->flush();
}

bool AppCenter::hadLastAppGoodTermination() {
    // Read before it is overwritten, as the old value is the only trace of the previous run.
    const bool wasRunning = userDefaults().boolForKey(kBadAppTermination);
    userDefaults().setBoolForKey(true, kBadAppTermination);
    // On disk before the answer: a crash from here on must read as one.
    userDefaults().synchronize();
    return !wasRunning;
}
