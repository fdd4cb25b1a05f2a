/*
 * Builds the singleton and the objects it owns on first access, then spreads mode changes and
 * panel state to the parts that show them. init() reads the services as it runs, so they have to
 * be set before the first shared(). The mode setters that notify others store the value first, so
 * whoever is told can read the new one back. The main controller registers itself later, and each
 * use of it here therefore tests for null. Panels report through a static entry into one counter,
 * which decides the display link's interval.
 */
#include "model/center/AppCenter.h"

#include "audio/import/AVAssetExporter.h"
#include "libraries/recordings/DJRecordingsDatabase.h"
#include "model/analysis/BatchAnalyzer.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/engine/AppEngine.h"
#include "model/physics/DeckPhisic.h"
#include "model/product/ProductInformation.h"
#include "model/songs/DJSongsDatabase.h"

namespace {

// A function-local static, built on first use, so the services can be set before there is a centre
// and outlive a resetShared().
AppServices& storedServices() {
    static AppServices services;
    return services;
}

std::unique_ptr<AppCenter>& sharedSlot() {
    static std::unique_ptr<AppCenter> center;
    return center;
}

}  // namespace

void AppCenter::setServices(AppServices services) { storedServices() = std::move(services); }

const AppServices& AppCenter::services() { return storedServices(); }

AppCenter& AppCenter::shared() {
    std::unique_ptr<AppCenter>& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<AppCenter>(Key{});
        slot->init();
    }
    return *slot;
}

bool AppCenter::hasShared() { return static_cast<bool>(sharedSlot()); }

void AppCenter::resetShared() {
    // Taken out of the slot first, so nothing torn down with it finds a half
    // destroyed centre.
    std::unique_ptr<AppCenter> gone = std::move(sharedSlot());
    gone.reset();
}

AppCenter::AppCenter(Key) {}

// Defined here because the header only forward-declares the owned classes, and unique_ptr needs
// the complete types to delete them.
AppCenter::~AppCenter() = default;

void AppCenter::init() {
    const AppServices& s = services();
    deckPhisicA_ = std::make_shared<DeckPhisic>();
    deckPhisicB_ = std::make_shared<DeckPhisic>();
    engine_ = std::make_unique<AppEngine>();

    if (s.makeServerNews)
        serverNews_ = s.makeServerNews();
    if (s.makeServerInteractions)
        serverInteractions_ = s.makeServerInteractions();
    // Both server objects are optional. The product identity is filled in before the news object
    // receives the interactions, so it gets them already set up.
    if (serverInteractions_) {
        ProductInformation& product = ProductInformation::shared();
        serverInteractions_->setShortProductIdentifier(product.bundleShortIdentifier());
        serverInteractions_->setProductIdentifier(product.bundleIdentifier());
        serverInteractions_->setProductVersion(ProductInformation::appVersionNumber());
    }
    if (serverNews_)
        serverNews_->setServerInteractions(serverInteractions_);

    samplesDatabase_ = std::make_shared<DJSamplesDatabase>();
    recordingsDatabase_ = std::make_shared<DJRecordingsDatabase>();
    mediaSelector_.reset();

    songsDatabase_ = std::make_unique<DJSongsDatabase>();
    batchAnalyzer_ = std::make_shared<BatchAnalyzer>();
    // The analyser keeps a bare pointer, so the database must exist first and outlive it.
    batchAnalyzer_->setSongsDatabase(songsDatabase_.get());

    // Starting values, which loadSettings() may replace later. They go through the setters because
    // setAutoSleepMode must also reach the idle timer: the field is already 0, but the timer has
    // not been told.
    setRetainSettingsMode(1);
    setBackgroundAudioMode(0);
    setAutoSleepMode(0);

    AVAssetExporter::cleanupDestinationFolder();
}

std::shared_ptr<MediaPickerPanel> AppCenter::newMediaSelector() {
    const AppServices& s = services();
    // Without a panel factory this stores null, which also lets go of the previous picker.
    mediaSelector_ = s.panels ? s.panels->createByClassNameAs<MediaPickerPanel>(MediaPickerPanel::kClassName) : nullptr;
    return mediaSelector_;
}

void AppCenter::playbackToOff() {
    engine_->trackA()->playbackToOff();
    engine_->trackB()->playbackToOff();
}

void AppCenter::updateDeckMediaForDeck(int deck) {
    // Settings can be applied before a controller has registered; the mode is then stored and no
    // screen is told.
    if (!mainController_)
        return;
    if (ScreenService* landscape = mainController_->landscapeController())
        landscape->updateDeckMediaForDeck(deck);
    if (ScreenService* portrait = mainController_->portraitController())
        portrait->updateDeckMediaForDeck(deck);
}

void AppCenter::setDigitalDeckMode(int mode) {
    digitalDeckMode_ = mode;
    if (!mainController_)
        return;
    if (ScreenService* landscape = mainController_->landscapeController())
        landscape->updateDeckDigitalDeck();
    if (ScreenService* portrait = mainController_->portraitController())
        portrait->updateDeckDigitalDeck();
}

void AppCenter::setWaveformRectifiedMode(int mode) {
    waveformRectifiedMode_ = mode;
    if (AppEngineDelegate* delegate = engine_->delegate())
        delegate->onAppEngineWaveformRectifiedChanged();
}

void AppCenter::setFullAlbumArtworkMode(int mode) {
    // The mode affects the artwork of both decks, so each is refreshed after the value is stored.
    fullAlbumArtworkMode_ = mode;
    updateDeckMediaForDeck(0);
    updateDeckMediaForDeck(1);
}

void AppCenter::setAutoSleepMode(int mode) {
    autoSleepMode_ = mode;
    // The sense is inverted: mode 0 passes true and disables the idle timer, any other mode lets
    // the machine sleep again.
    if (const auto& idle = services().idleTimer)
        idle->setIdleTimerDisabled(mode == 0);
}

// Goes through the slot and not shared(), so merely asking for the controller never creates the
// centre.
MainControllerService* AppCenter::mainController() { return hasShared() ? sharedSlot()->mainController_ : nullptr; }

void AppCenter::setOpenGLSlowFrameAndPanelOpened(bool opened) { shared().panelOpened(opened); }

void AppCenter::panelOpened(bool opened) {
    if (opened) {
        // Only the first panel slows the display and only the last restores it. Two overlapping
        // panels count 0, 1, 2, 1, 0: the interval becomes 60 on the first step and 1 on the last,
        // with nothing sent in between.
        if (panelOpenCounter_ == 0) {
            setOpenGLViewDisplaySlowerFrameInterval(true);
            viewLockedByPanel_ = true;
        }
        ++panelOpenCounter_;
        return;
    }
    // Compares the count before the decrement, so 1 means the last open panel has just hidden.
    if (panelOpenCounter_-- == 1) {
        setOpenGLViewDisplaySlowerFrameInterval(false);
        viewLockedByPanel_ = false;
    }
}

void AppCenter::setOpenGLViewDisplaySlowerFrameInterval(bool slower) {
    // The interval counts display refreshes: 60 of them last one second on a 60 Hz screen.
    if (mainController_)
        mainController_->setDisplayLinkInterval(slower ? 60 : 1);
}

void AppCenter::setOpenGLViewDisplaySlowFrameInterval(bool slow) {
    if (mainController_)
        mainController_->setDisplayLinkInterval(slow ? 2 : 1);
}
