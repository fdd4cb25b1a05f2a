/*
 * Gives the doubles their behaviour: a call from the model sets a little state that the test can
 * read back, and in most cases adds a line to the shared CallLog, so one log shows the order of
 * calls across services. Calls from the test go the other way, through a stored delegate, alert
 * request or tilt handler into the model. Those may call straight back into the same double, so
 * the state is settled before such a call goes out. The log is held by reference and must outlive
 * the doubles.
 */
#include "model/support/ServiceDoubles.h"

#include <charconv>

#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"

namespace model_test {

namespace {

// Shortest text that reads back as the same double: 64.0 gives "64" and 0.5 gives "0.5", where
// std::to_string would give "64.000000". Log lines and image names therefore stay short.
std::string number(double v) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    // to_chars writes no closing zero, so the end pointer sets the length.
    return std::string(text, end);
}

std::string flag(bool v) { return v ? "1" : "0"; }

}  // namespace

void ScreenDouble::updateDeckMediaForDeck(int deck) {
    log_.add(name_ + ".updateDeckMediaForDeck " + std::to_string(deck));
}

void ScreenDouble::updateDeckDigitalDeck() { log_.add(name_ + ".updateDeckDigitalDeck"); }

void MainControllerDouble::setDisplayLinkInterval(int n) {
    interval_ = n;
    log_.add("main.setDisplayLinkInterval " + std::to_string(n));
}

void MainControllerDouble::startDisplayLinkAnimation() {
    running_ = true;
    log_.add("main.startDisplayLinkAnimation");
}

// The engine is dereferenced with no check, so the shared centre must already have one. The sample
// database may be absent, and then the packs are skipped. Songs are forgotten before the two
// delayed openings are set up.
void MainControllerDouble::delayedViewDidLoad() {
    AppCenter& center = AppCenter::shared();
    center.setMainController(this);
    center.loadSettings();
    if (const auto& samples = center.samplesDatabase())
        samples->loadPack1Pack2Pack3(true, true, true);
    AppEngine& engine = *center.engine();
    if (!center.hadLastAppGoodTermination()) {
        engine.trackA()->cleanStartupSong();
        engine.trackB()->cleanStartupSong();
    }
    SimplifiedDelay::performSelectorAfterDelay(engine.trackA(), &AppEngineDeck::openStartupSong, 1.0);
    SimplifiedDelay::performSelectorAfterDelay(engine.trackB(), &AppEngineDeck::openStartupSong, 2.0);
}

void MainControllerDouble::stopDisplayLinkAnimation() {
    running_ = false;
    log_.add("main.stopDisplayLinkAnimation");
}

void AlertsDouble::show(const AlertRequest& request) {
    // A missing title leaves its place empty, so the bars still line up. Title "Quit", message
    // "Sure?" and buttons "No" and "Yes" give "alert.show Quit|Sure?|No|Yes".
    std::string line = "alert.show " + request.title.value_or("") + "|" + request.message;
    for (const auto& button : request.shownButtons())
        line += "|" + button;
    log_.add(line);
    showing_.push_back(request);
}

bool AlertsDouble::press(int index) {
    if (showing_.empty())
        return false;
    // Let go of the alert before its action runs, as the platform does, so
    // the action may show the next one.
    AlertRequest top = std::move(showing_.back());
    showing_.pop_back();
    // Logged before the action runs, so whatever the action logs comes after the press.
    log_.add("alert.press " + std::to_string(index));
    top.perform(index);
    return true;
}

void MediaSelectorDouble::showPanel() {
    shown_ = true;
    log_.add("mediaSelector.showPanel");
}

void MediaSelectorDouble::hidePanel() {
    shown_ = false;
    log_.add("mediaSelector.hidePanel");
}

// Neither logs nor hides the panel: shown() stays true until hidePanel is called. Without a
// delegate nothing happens.
void MediaSelectorDouble::pick() {
    if (delegate_)
        delegate_->didSelect(*this);
}

void MediaSelectorDouble::cancel() {
    if (delegate_)
        delegate_->didCancel(*this);
}

float MediaSelectorDouble::requestBPM(const platform::media::MediaItemPtr& item) {
    return delegate_ ? delegate_->didRequestBPMForMediaItem(*this, item) : 0.0f;
}

void RecordingsBrowserDouble::showPanel() {
    shown_ = true;
    log_.add("recordingsBrowser.showPanel");
}

void RecordingsBrowserDouble::hidePanel() {
    shown_ = false;
    log_.add("recordingsBrowser.hidePanel");
}

PanelsDouble::PanelsDouble(CallLog& log) {
    // The factory keeps a reference to the log and the registry's this pointer. A second panel
    // replaces the first in mediaSelector_, so a test has to ask for the last one again after each
    // creation.
    registerClass(MediaPickerPanel::kClassName, [this, &log] {
        log.add(std::string("panels.create ") + MediaPickerPanel::kClassName);
        mediaSelector_ = std::make_shared<MediaSelectorDouble>(log);
        return mediaSelector_;
    });
    registerClass(RecordingsBrowserPanel::kClassName, [this, &log] {
        log.add(std::string("panels.create ") + RecordingsBrowserPanel::kClassName);
        browser_ = std::make_shared<RecordingsBrowserDouble>(log);
        return browser_;
    });
}

// The timer's callback holds a bare this pointer, so a tick after destruction would reach a dead
// panel.
ProgressPanelDouble::~ProgressPanelDouble() {
    if (tick_)
        tick_->invalidate();
}

// Running the panel again while it shows starts over: the old tick stops, texts and progress are
// cleared, and the earlier delegate is not told.
void ProgressPanelDouble::runInViewWithDelegate(const ViewHandle&, ModalProgressPanelDelegate* delegate) {
    if (tick_)
        tick_->invalidate();
    tick_.reset();
    delegate_ = delegate;
    shown_ = true;
    progress_ = 0.0f;
    title_.clear();
    description_.clear();
    operation_.clear();
    cancelInfo_.clear();
    cancelButton_.clear();
    log_.add("progress.runInViewWithDelegate");
    if (delegate && delegate->answersOnProgressPanelTick()) {
        // Runs on the loop of the calling thread. The callback reads delegate_ at each tick
        // instead of capturing the argument, so it follows what closePanel clears.
        tick_ = platform::runloop::RunLoop::current().scheduleTimer(0.1, true, [this] {
            if (delegate_)
                delegate_->onProgressPanelTick();
        });
    }
}

// A text sent while the panel is hidden is dropped and leaves no log line. While shown,
// setTitle("Export") logs "progress.setTitle Export".
void ProgressPanelDouble::setText(std::string& field, const char* name, const std::string& text) {
    if (!shown_)
        return;
    field = text;
    log_.add(std::string("progress.") + name + " " + text);
}

// Kept as given, with no clamping, and not logged; tests read it through progress().
void ProgressPanelDouble::setProgress(float progress) {
    if (!shown_)
        return;
    progress_ = progress;
}

// Shared by close and pressButton; tells no one. Texts and progress stay readable afterwards,
// until the next run clears them.
void ProgressPanelDouble::closePanel() {
    if (tick_)
        tick_->invalidate();
    tick_.reset();
    shown_ = false;
    delegate_ = nullptr;
}

void ProgressPanelDouble::close() {
    if (!shown_)
        return;
    log_.add("progress.close");
    closePanel();
}

// A delegate that answers the question and says no keeps the panel open, with only the press
// logged. One that does not answer it cannot refuse.
void ProgressPanelDouble::pressButton() {
    if (!shown_)
        return;
    log_.add("progress.pressButton");
    // Copied because closePanel clears delegate_. The delegate hears of the cancel once the panel
    // is down, so it may run the panel again from that callback without having it closed
    // afterwards.
    ModalProgressPanelDelegate* delegate = delegate_;
    if (delegate && delegate->answersOnProgressPanelCanCancel() && !delegate->onProgressPanelCanCancel())
        return;
    closePanel();
    if (delegate)
        delegate->onProgressPanelCancelled();
}

std::string nameOf(const ImageHandle& image) {
    auto object = image.as<NamedObject>();
    return object ? object->name : std::string();
}

std::string nameOf(const TextureHandle& texture) {
    auto object = texture.as<NamedObject>();
    return object ? object->name : std::string();
}

void ImagesDouble::addImage(const std::string& name, float scale) { bundle_.push_back({name, scale}); }

// Logs before looking, so a miss shows in the log too. With two images of one name the first added
// wins. Each hit wraps a new copy, so compare handles by nameOf, not by identity.
ImageHandle ImagesDouble::imageNamed(const std::string& name) {
    log_.add("images.imageNamed " + name);
    for (const auto& image : bundle_)
        if (image.name == name)
            return ImageHandle(std::make_shared<NamedObject>(image));
    return {};
}

float ImagesDouble::scaleOfImage(const ImageHandle& image) {
    auto object = image.as<NamedObject>();
    return object ? object->scale : 1.0f;
}

// An empty image returns before the log line. "cover" at 64 by 32 becomes "cover 64x32", and its
// scale is 1 whatever the source had.
ImageHandle ImagesDouble::imageCopyResized(const ImageHandle& image, float width, float height) {
    if (!image)
        return {};
    std::string name = nameOf(image) + " " + number(width) + "x" + number(height);
    log_.add("images.imageCopyResized " + name);
    return ImageHandle(std::make_shared<NamedObject>(NamedObject{name, 1.0f}));
}

// The bytes are counted, not decoded, so even an empty vector gives an image: side 64 names it
// "picture 0 64".
ImageHandle ImagesDouble::imageWithDataSquare(const std::vector<std::uint8_t>& bytes, int side) {
    std::string name = "picture " + std::to_string(bytes.size()) + " " + std::to_string(side);
    log_.add("images.imageWithDataSquare " + name);
    return ImageHandle(std::make_shared<NamedObject>(NamedObject{name, 1.0f}));
}

// Unlike imageCopyResized, this logs before the empty check. "cover" in full mode logs "cover 1"
// after the operation and returns "artwork full cover".
TextureHandle ArtworkDouble::artworkTextureForImageFullMode(const ImageHandle& image, bool full) {
    log_.add("artwork.artworkTextureForImageFullMode " + nameOf(image) + " " + flag(full));
    if (!image)
        return {};
    std::string name = std::string("artwork ") + (full ? "full " : "") + nameOf(image);
    return TextureHandle(std::make_shared<NamedObject>(NamedObject{name, 1.0f}));
}

void IdleTimerDouble::setIdleTimerDisabled(bool disabled) {
    // The optional stays empty until the first call, so a test can tell "never set" from "set to
    // false".
    disabled_ = disabled;
    log_.add("idleTimer.setIdleTimerDisabled " + flag(disabled));
}

// A second start replaces the handler and interval of the first. The handler alone decides
// running(); interval() keeps its value after a stop.
void TiltDouble::startUpdates(double interval, Handler handler) {
    interval_ = interval;
    handler_ = std::move(handler);
    log_.add("tilt.startUpdates " + number(interval));
}

void TiltDouble::stopUpdates() {
    handler_ = nullptr;
    log_.add("tilt.stopUpdates");
}

bool TiltDouble::move(double x, double y, double z) {
    if (!handler_)
        return false;
    // Clearing handler_ during the call would destroy the function being run, hence the copy. The
    // result is still true then, as the reading was delivered.
    Handler handler = handler_;  // the reading may stop the updates
    handler(Acceleration{x, y, z});
    return true;
}

void ServerInteractionsDouble::setShortProductIdentifier(const std::string& identifier) {
    log_.add("server.setShortProductIdentifier " + identifier);
}

void ServerInteractionsDouble::setProductIdentifier(const std::string& identifier) {
    log_.add("server.setProductIdentifier " + identifier);
}

void ServerInteractionsDouble::setProductVersion(const std::string& version) {
    log_.add("server.setProductVersion " + version);
}

// Not logged; the language shows in the result, "news?L=en" for "en".
std::string ServerInteractionsDouble::checkNotificationsUrl(const std::string& language) {
    return "news?L=" + language;
}

void ServerNewsDouble::setServerInteractions(std::shared_ptr<MakerServerService> server) {
    server_ = std::move(server);
    log_.add("news.setServerInteractions");
}

void ServerNewsDouble::checkNews(const std::string& language) { log_.add("news.checkNews " + language); }

void ServerNewsDouble::asyncPostUrl(const std::string& url) { log_.add("news.asyncPostUrl " + url); }

}  // namespace model_test
