#pragma once
// The application-wide singleton of the model: made on first use, it owns the
// mixer model, both turntable physics objects, the databases, the server
// objects and the open music picker; keeps the display modes and the
// "settings.xml" file; passes the application's life cycle to the engine;
// keeps the "BadAppTermination" flag; and locks rotation and slows the display
// link while panels are open. Main thread only.
//
// The implementation is split by concern:
//   AppCenter.cpp           creation, display modes, panels and frame interval
//   AppCenterLifecycle.cpp  activation, termination and the user defaults
//   AppCenterSettings.cpp   "settings.xml"

#include <memory>
#include <string>

#include "model/services/AppServices.h"
#include "model/services/MainControllerService.h"
#include "model/services/MediaPickerPanel.h"

class AppEngine;
class BatchAnalyzer;
class DeckPhisic;
class DJRecordingsDatabase;
class DJSamplesDatabase;
class DJSongsDatabase;
class NXXmlNode;

class AppCenter {
    struct Key {};

public:
    // The services the centre and its objects call; set before the first
    // shared() (the shell at start, each test for itself).
    static void setServices(AppServices services);
    static const AppServices& services();
    // The instance, made on the first call. It is stored before it is
    // initialised, so calls made during its initialisation find it.
    static AppCenter& shared();
    static bool hasShared();
    // Destroys the instance (tests; the application never does).
    static void resetShared();

    explicit AppCenter(Key);
    ~AppCenter();
    AppCenter(const AppCenter&) = delete;
    AppCenter& operator=(const AppCenter&) = delete;

    AppEngine* engine() const { return engine_.get(); }
    // The shared instance's main controller (not owned); none until it
    // registers, or while there is no instance.
    static MainControllerService* mainController();
    void setMainController(MainControllerService* controller) { mainController_ = controller; }
    const std::shared_ptr<MakerServerService>& serverInteractions() const { return serverInteractions_; }
    const std::shared_ptr<NewsService>& serverNews() const { return serverNews_; }
    const std::shared_ptr<DeckPhisic>& deckPhisicA() const { return deckPhisicA_; }
    const std::shared_ptr<DeckPhisic>& deckPhisicB() const { return deckPhisicB_; }
    const std::shared_ptr<DJSamplesDatabase>& samplesDatabase() const { return samplesDatabase_; }
    const std::shared_ptr<DJRecordingsDatabase>& recordingsDatabase() const { return recordingsDatabase_; }
    DJSongsDatabase* songsDatabase() const { return songsDatabase_.get(); }
    const std::shared_ptr<MediaPickerPanel>& mediaSelector() const { return mediaSelector_; }
    void setMediaSelector(std::shared_ptr<MediaPickerPanel> selector) { mediaSelector_ = std::move(selector); }
    // A new picker made by its class name, kept as mediaSelector.
    std::shared_ptr<MediaPickerPanel> newMediaSelector();

    // Both decks' playbackToOff, A then B.
    void playbackToOff();
    // Both screens redraw the deck's artwork and text, landscape first.
    void updateDeckMediaForDeck(int deck);

    // --- Display modes ---------------------------------------------------------
    void setDigitalDeckMode(int mode);
    int digitalDeckMode() const { return digitalDeckMode_; }
    void setWaveformRectifiedMode(int mode);
    int waveformRectifiedMode() const { return waveformRectifiedMode_; }
    void setFullAlbumArtworkMode(int mode);
    int fullAlbumArtworkMode() const { return fullAlbumArtworkMode_; }
    void setRetainSettingsMode(int mode) { retainSettingsMode_ = mode; }
    int retainSettingsMode() const { return retainSettingsMode_; }
    // 0 keeps the machine awake while the application runs.
    void setAutoSleepMode(int mode);
    int autoSleepMode() const { return autoSleepMode_; }
    void setBackgroundAudioMode(int mode) { backgroundAudioMode_ = mode; }
    int backgroundAudioMode() const { return backgroundAudioMode_; }

    // --- Orientation lock and frame interval ---------------------------------------
    static bool viewLockMode();
    // Written to disk at once.
    static void setViewLockMode(bool locked);
    static bool viewLockLandscape();
    static void setViewLockLandscape(bool landscape);
    bool viewLockedByPanel() const { return viewLockedByPanel_; }
    int panelOpenCounter() const { return panelOpenCounter_; }
    // A panel begins to show (true) or has hidden (false); counted on the
    // shared instance.
    static void setOpenGLSlowFrameAndPanelOpened(bool opened);
    // Once a second (true) or every refresh.
    void setOpenGLViewDisplaySlowerFrameInterval(bool slower);
    // Every second refresh (true) or every refresh.
    void setOpenGLViewDisplaySlowFrameInterval(bool slow);

    // --- Life cycle --------------------------------------------------------------
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationWillTerminate();
    // False when the previous run ended while active; marks this run as running.
    bool hadLastAppGoodTermination();

    // --- Settings file ---------------------------------------------------------------
    static std::string pathForSettings();
    // Whole and atomically; a failure is ignored and the next save tries again.
    void saveSettings();
    // A missing, unreadable or broken file leaves the defaults, or applies what
    // could be parsed.
    void loadSettings();
    std::string xmlSaveSettings() const;
    // From the root of a parsed tree.
    void xmlLoadSettings(const NXXmlNode& root);

private:
    void init();
    void panelOpened(bool opened);
    static platform::UserDefaults& userDefaults();

    std::unique_ptr<AppEngine> engine_;
    MainControllerService* mainController_ = nullptr;
    std::shared_ptr<MakerServerService> serverInteractions_;
    std::shared_ptr<NewsService> serverNews_;
    std::shared_ptr<DeckPhisic> deckPhisicA_;
    std::shared_ptr<DeckPhisic> deckPhisicB_;
    std::shared_ptr<DJSamplesDatabase> samplesDatabase_;
    std::shared_ptr<DJRecordingsDatabase> recordingsDatabase_;
    std::shared_ptr<MediaPickerPanel> mediaSelector_;
    std::unique_ptr<DJSongsDatabase> songsDatabase_;
    int digitalDeckMode_ = 0;
    int waveformRectifiedMode_ = 0;
    int fullAlbumArtworkMode_ = 0;
    int retainSettingsMode_ = 0;
    int autoSleepMode_ = 0;
    int backgroundAudioMode_ = 0;
    bool viewLockedByPanel_ = false;
    int panelOpenCounter_ = 0;

    // --- Library analysis ------------------------------------------------------------
public:
    const std::shared_ptr<BatchAnalyzer>& batchAnalyzer() const { return batchAnalyzer_; }

private:
    // Declared last, so it goes before the song database it is given.
    std::shared_ptr<BatchAnalyzer> batchAnalyzer_;
};
