/*
 * Starts and stops the recording of the mix and forwards application state changes to the audio
 * engine. A start goes through only when nothing is being recorded and the path passes the check
 * on its name and folder. The isRecording_ flag then decides whether a later stop does anything.
 */
#include <filesystem>

#include "audio/engine/DspEngine.h"
#include "model/engine/AppEngine.h"
#include "platform/files/Folders.h"
#include "platform/files/Names.h"
#include "platform/files/SafeRemove.h"

namespace {

// The recordings browser names the file from what the user typed: it must
// stay a plain file name inside the application's own folders.
bool isRecordingPathAllowed(const std::string& path) {
    const std::filesystem::path file(path);
    // This looks at the last path component only; the folders before it are judged by the roots
    // test below.
    if (!platform::files::IsValidLeafName(file.filename().string()))
        return false;
    const std::vector<std::filesystem::path> roots = platform::files::DesktopFolders().writableRoots();
    return platform::files::IsInsideRoots(file, roots);
}

}  // namespace

bool AppEngine::recordStart(const std::string& path) {
    // A second start is refused and the running recording goes on into its own file.
    if (isRecording_)
        return false;
    if (!isRecordingPathAllowed(path))
        return false;
    // The flag takes the engine's answer, so after a failed start recordStop returns at once.
    isRecording_ = dspEngine_->RecordStart(path.c_str());
    return isRecording_;
}

void AppEngine::recordStop() {
    if (!isRecording_)
        return;
    isRecording_ = false;
    dspEngine_->RecordStop();
    // Stopping a recording also switches playback off on both decks, which must exist by now.
    trackA_->playbackToOff();
    trackB_->playbackToOff();
}

float AppEngine::recordedSeconds() const { return dspEngine_->RecordingSeconds(); }

void AppEngine::applicationDidBecomeActive() { dspEngine_->ApplicationDidBecomeActive(); }

void AppEngine::applicationWillResignWithBackgroundAudio(bool backgroundAudio) {
    dspEngine_->ApplicationWillResignWithBackgroundAudio(backgroundAudio ? 1 : 0);
}
