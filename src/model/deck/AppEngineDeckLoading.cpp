// The road of a song onto the deck: the picker and its warning, the per-deck
// query memory, the copy of the library item into a file, the demo and
// start-up songs, and clearing the deck again.

#include <charconv>

#include "audio/engine/DspEngine.h"
#include "audio/import/AVAssetExporter.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/timers/NXTimer.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/media/MediaLibraryModel.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/songs/DJSongsDatabase.h"
#include "platform/media/Artwork.h"

namespace {

// These keys name the entries of the saved plist. If one changes, loadLastMediaItemsQuery ignores
// the files already written.
constexpr const char* kQueryKey = "query";
constexpr const char* kIndexKey = "index";

MediaLibraryModel& mediaModel() {
    const auto& model = AppCenter::services().mediaLibraryModel;
    return model ? *model : MediaLibraryModel::shared();
}

// The rows of the model's list; a row that is no song stays as none, so
// indexes keep matching the list.
std::vector<platform::media::MediaItemPtr> songsOfModel(const MediaLibraryModel& model) {
    // Stays empty when the model has no list for its query, which the callers take as nothing to
    // open.
    std::vector<platform::media::MediaItemPtr> songs;
    if (const auto list = model.getItemsForQuery())
        for (const auto& entry : *list)
            songs.push_back(songOf(entry));
    return songs;
}

DJSongsDatabase* songsDatabase() { return AppCenter::hasShared() ? AppCenter::shared().songsDatabase() : nullptr; }

// Pads but never cuts: 7 gives "07" and 123 stays "123".
std::string twoDigits(int v) {
    std::string text = std::to_string(v);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

// --- Picking ------------------------------------------------------------------

void AppEngineDeck::showMediaPicker() {
    AppCenter& center = AppCenter::shared();
    // One picker serves both decks. Leaving before the pause below matters, because a second pause
    // would have no picker of its own to lower it.
    if (center.mediaSelector())
        return;
    if (appEngine_)
        appEngine_->preanalisysPause(true);
    // The model is shared by the decks, so this deck's own last query is put back before the
    // picker opens.
    if (!queryMediaQuery_.empty())
        mediaModel().setQueryInfos(platform::Value(queryMediaQuery_));
    const auto picker = center.newMediaSelector();
    if (!picker) {
        // No picker to lower the pause later: the analyses must not stay paused.
        if (appEngine_)
            appEngine_->preanalisysPause(false);
        return;
    }
    picker->setDelegate(this);
    picker->showPanel();
}

void AppEngineDeck::didCancel(MediaPickerPanel& sender) {
    sender.hidePanel();
    AppCenter& center = AppCenter::shared();
    // Only the picker this deck opened holds a pause; a second report is ignored.
    if (center.mediaSelector().get() != &sender)
        return;
    center.setMediaSelector(nullptr);
    if (appEngine_)
        appEngine_->preanalisysPause(false);
}

void AppEngineDeck::didSelect(MediaPickerPanel& sender) {
    sender.hidePanel();
    AppCenter& center = AppCenter::shared();
    if (center.mediaSelector().get() != &sender)
        return;
    // With the selector emptied, a repeated report fails the check above and cannot schedule a
    // second load or lower the pause twice.
    center.setMediaSelector(nullptr);
    // shared_from_this throws unless a shared_ptr owns the deck, so a deck must not be created on
    // the stack or held by a plain pointer.
    SimplifiedDelay::performSelectorAfterDelay(shared_from_this(), &AppEngineDeck::delayedDidSelectMedia, 0.2);
    if (appEngine_)
        appEngine_->preanalisysPause(false);
}

float AppEngineDeck::didRequestBPMForMediaItem(MediaPickerPanel&, const platform::media::MediaItemPtr& item) {
    return databaseBpmForMediaItem(item);
}

void AppEngineDeck::delayedDidSelectMedia() {
    // "No" carries no action, so the present song stays; "Yes" goes on to the load. Without an
    // alert service the choice is dropped, since the return below is reached either way.
    if (canPlay_ && frictionOn_ && appEngine_ && appEngine_->songSwitchWarning() != 0) {
        if (const auto& alerts = AppCenter::services().alerts) {
            alerts->showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(
                std::string("Song Switch Warning"), "Stop playback and load new song?", shared_from_this(),
                std::string("No"), std::string("Yes"), nullptr, &AppEngineDeck::doOpenFromMediaSelectorDontShowAgain);
        }
        return;
    }
    doSelectMedia();
}

void AppEngineDeck::doOpenFromMediaSelectorDontShowAgain() {
    // Agreeing once also switches the warning off and saves that, so later picks load at once
    // while the setting stays 0.
    if (appEngine_)
        appEngine_->setSongSwitchWarning(0);
    AppCenter::shared().saveSettings();
    doSelectMedia();
}

void AppEngineDeck::doSelectMedia() {
    if (appEngine_) {
        // Auto-mix is taken off both tracks, whichever deck gets the new song.
        appEngine_->trackA()->setAutoMix(nullptr);
        appEngine_->trackB()->setAutoMix(nullptr);
    }
    MediaLibraryModel& model = mediaModel();
    // Query, songs and index are copied together, as the index has meaning only for this list and
    // the other deck may later change the shared model.
    queryMediaQuery_ = model.queryInfos();
    queryMediaItems_ = songsOfModel(model);
    queryMediaIndex_ = model.selectedIndex();
    saveLastMediaItemsQuery();
    if (queryMediaIndex_ >= 0 && static_cast<std::size_t>(queryMediaIndex_) < queryMediaItems_.size())
        openMediaItem(queryMediaItems_[static_cast<std::size_t>(queryMediaIndex_)]);
}

// --- Opening a library item -----------------------------------------------------

void AppEngineDeck::setMediaText(const platform::media::MediaItem& item) {
    std::string text;
    if (!item.title.empty())
        text += "Title: " + item.title + "\n\n";
    if (!item.albumTitle.empty())
        text += "Album: " + item.albumTitle + "\n";
    if (item.playbackDuration > 0.0) {
        const int s = static_cast<int>(item.playbackDuration);
        // For 3725 seconds, hours is 1, the minutes are 62 - 60 = 2 and the seconds 5, shown as
        // "01:02:05".
        const int hours = s / 3600;
        text += "Duration: " + twoDigits(hours) + ":" + twoDigits(s / 60 - 60 * hours) + ":" + twoDigits(s % 60) + "\n";
    }
    if (item.beatsPerMinute != 0) {
        char number[32];
        // to_chars ignores the locale, so the decimal sign is always a point: 128 gives "128.0".
        // It writes no terminating zero, hence the string built from the two pointers.
        const auto end = std::to_chars(number, number + sizeof number, static_cast<double>(item.beatsPerMinute),
                                       std::chars_format::fixed, 1)
                             .ptr;
        text += "Bpm: " + std::string(number, end) + "\n";
    } else {
        text += "\n";
    }
    mediaText_ = std::move(text);
}

void AppEngineDeck::showArtwork() {
    AppCenter& center = AppCenter::shared();
    const auto& artwork = AppCenter::services().artwork;
    textureArtwork_ = artwork ? artwork->artworkTextureForImageFullMode(mediaImage_, center.fullAlbumArtworkMode() != 0)
                              : TextureHandle();
    center.updateDeckMediaForDeck(index_);
}

int AppEngineDeck::artworkSidePixelsForCurrentDevice() const {
    const auto& images = AppCenter::services().images;
    // The scale of an interface image stands for that of the device. At scale 2 the side is 704
    // pixels, or 252 in full artwork mode; without an image service the scale is 1.
    const float scale = images ? images->scaleOfImage(images->imageNamed("Horiz_Buts_Clean_Off")) : 1.0f;
    const int side = AppCenter::shared().fullAlbumArtworkMode() != 0 ? 126 : 352;
    return static_cast<int>(scale * static_cast<float>(side));
}

void AppEngineDeck::openMediaItem(const platform::media::MediaItemPtr& item) {
    // This also catches the null rows that songsOfModel keeps. The deck is emptied, but mediaItem_
    // and songForMedia_ keep their earlier values.
    if (!item || item->mediaType != platform::media::kMediaTypeMusic || item->assetURL.empty()) {
        clear();
        return;
    }
    // The item and its record must be in place before openAudioUrl, because the export may finish
    // inside that call and loadAudioPath reads both.
    mediaItem_ = item;
    DJSongsDatabase* songs = songsDatabase();
    songForMedia_ = songs ? songs->getSongByMediaItem(*item) : std::make_shared<DJSong>();

    ImageHandle image;
    if (const auto bytes = platform::media::artworkOfItem(*item); !bytes.empty())
        if (const auto& images = AppCenter::services().images) {
            const int side = artworkSidePixelsForCurrentDevice();
            image = images->imageWithDataSquare(bytes, side);
        }
    setMediaText(*item);
    mediaImage_ = image;
    openAudioUrl(item->assetURL);
    showArtwork();
}

void AppEngineDeck::openAudioUrl(const std::string& url) {
    // Cancels a copy still running and closes the old song. It leaves mediaItem_ and songForMedia_
    // alone, which openMediaItem has already set for the new song.
    clear();
    syncIsSynced_ = false;
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckFileImportStarts);
    const auto exporter = AVAssetAsyncExporter::create();
    // Stored before the export starts, since the callbacks compare the sender with exporter_. The
    // local pointer keeps the exporter alive when a callback resets the member during the call.
    exporter_ = exporter;
    exporter->setDelegate(this);
    // The deck index becomes part of the export name, so the same song on both decks is exported
    // under two names.
    const std::string identifier = mediaItem_ ? DJSongsDatabase::identifierFromItem(*mediaItem_) : std::string();
    // May answer before it returns, when the copy is already there.
    exporter->exportLibraryUrlWithNameReference(url, "D" + std::to_string(index_) + "-" + identifier);
}

void AppEngineDeck::onAVAssetAsyncExporterCompleteWithPath(AVAssetAsyncExporter& exporter, const std::string& path) {
    if (&exporter != exporter_.get())
        return;  // a copy this deck no longer waits for
    // Holds the exporter until this method returns: the calls below may lead to clear(), and the
    // reset at the end would otherwise destroy the sender inside its own callback.
    const auto keep = exporter_;
    setCanPlay(false);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckFileImportEnds);
    loadAudioPath(path);
    exporter_.reset();
}

void AppEngineDeck::onAVAssetAsyncExporterFailedWithError(AVAssetAsyncExporter& exporter, const std::string&) {
    if (&exporter != exporter_.get())
        return;
    const auto keep = exporter_;
    setCanPlay(false);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckFileImportEnds);
    // A failed copy ends the import for the delegate as a finished one does, then adds the cleanup
    // message, as no song follows.
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckCleanup);
    exporter_.reset();
}

bool AppEngineDeck::loadAudioPath(const std::string& path) {
    dontSetWorkingBpmTouchedByUser_ = false;
    // Kept before the engine tries the file, so that clear() can still delete the copy when Open
    // fails.
    audioPath_ = path;
    setPitch(1.0f);
    // clear() set this to 0, so the tempo is taken again from the record, before Open starts on
    // the song.
    temporaryBpmFromDatabase_ = songForMedia_ ? songForMedia_->bpm() : 0.0f;
    std::string waveform, beats;
    if (mediaItem_) {
        waveform = DJSongsDatabase::pathForWaveformDataForItem(*mediaItem_);
        beats = DJSongsDatabase::pathForBeatsAndBpmDataForItem(*mediaItem_);
    }
    // Without a media item the waveform path goes in as null but the beats path as an empty
    // string. On failure the cues are not reported.
    if (!engineDeck_ || !engineDeck_->Open(path.c_str(), waveform.empty() ? nullptr : waveform.c_str(), beats.c_str()))
        return false;
    updateAllCues();
    return true;
}

// --- Demo and start-up songs ------------------------------------------------------

void AppEngineDeck::openDemoPath(const std::string& name) {
    const auto& images = AppCenter::services().images;
    ImageHandle image;
    if (images) {
        if (const ImageHandle artwork = images->imageNamed("FactorySongsArtwork.png")) {
            const auto side = static_cast<float>(artworkSidePixelsForCurrentDevice());
            image = images->imageCopyResized(artwork, side, side);
        }
    }
    mediaImage_ = image;
    mediaText_ = "Author: Orbel\nAlbum: Orbel";
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckFileImportStarts);
    songForMedia_ = std::make_shared<DJSong>();
    // The new record gets its cue entries here, before updateAllCues, so that cueAt can find them.
    songForMedia_->allocateCues();
    const std::string path = SomeFileManagerUtils::pathInAppResources(name);
    // The waveform and beat data lie beside the song in the app's resources, with the suffix added
    // to the full name: "Fool.mp3" has "Fool.mp3.w" and "Fool.mp3.b".
    const std::string waveform = path + ".w";
    const std::string beats = path + ".b";
    if (engineDeck_ && engineDeck_->Open(path.c_str(), waveform.c_str(), beats.c_str()))
        updateAllCues();
    showArtwork();
}

void AppEngineDeck::openStartupSong() {
    // The last song is tried only when settings are retained; if no list can be restored, the deck
    // falls back to its demo song.
    if (AppCenter::shared().retainSettingsMode() != 0 && openLastSongInUserSettings())
        return;
    openDemoPath(index_ == 1 ? "Everybody.mp3" : "Fool.mp3");
}

bool AppEngineDeck::openLastSongInUserSettings() {
    loadLastMediaItemsQuery();
    // An empty list is the sign of failure: the load clears it first and fills it as its last
    // step. When it is filled, the index is in range.
    if (queryMediaItems_.empty())
        return false;
    openMediaItem(queryMediaItems_[static_cast<std::size_t>(queryMediaIndex_)]);
    return true;
}

void AppEngineDeck::cleanStartupSong() { cleanLastMediaItemsQuery(); }

// --- Query memory ---------------------------------------------------------------------

std::string AppEngineDeck::collectionPathForDeck() const {
    return SomeFileManagerUtils::pathInAppPrivate("DeckQuery-" + std::to_string(index_) + ".plist");
}

void AppEngineDeck::saveLastMediaItemsQuery() {
    // The songs themselves are not stored. They are fetched again from the library by the query,
    // so after a change in the library the index may meet another song.
    platform::Value::Dictionary file{{kQueryKey, platform::Value(queryMediaQuery_)},
                                     {kIndexKey, platform::Value(queryMediaIndex_)}};
    platform::WritePlistFile(collectionPathForDeck(), platform::Value(std::move(file)));
}

void AppEngineDeck::loadLastMediaItemsQuery() {
    queryMediaItems_.clear();
    const auto file = platform::ReadPlistFile(collectionPathForDeck());
    if (!file)
        return;
    const platform::Value* query = file->find(kQueryKey);
    const platform::Value* index = file->find(kIndexKey);
    // A missing or wrongly typed entry leaves the list empty and the query in memory as it was.
    if (!query || !query->isDictionary() || !index || !index->isInteger())
        return;
    queryMediaQuery_ = *query->dictionary();
    MediaLibraryModel& model = mediaModel();
    model.setQueryInfos(*query);
    auto songs = songsOfModel(model);
    if (songs.empty())
        return;
    // The library may have shrunk since the save, so the index is wrapped: 7 in a list of 5
    // becomes 2. The unsigned cast keeps a saved -1 in range too; in a list of 4 it becomes 3.
    queryMediaIndex_ = static_cast<int>(static_cast<std::uint64_t>(index->toInteger()) % songs.size());
    queryMediaItems_ = std::move(songs);
}

// Removes the file alone; the query and songs in memory stay until they are replaced.
void AppEngineDeck::cleanLastMediaItemsQuery() { SomeFileManagerUtils::pathRemove(collectionPathForDeck()); }

// --- Clearing ----------------------------------------------------------------------------

void AppEngineDeck::stopTimers() {
    // A timer holds its target: dismissing it lets go of this deck.
    for (auto* timer : {&waveformUpdateTimer_, &preanalisysUpdateTimer_}) {
        if (*timer)
            (*timer)->dismiss();
        timer->reset();
    }
}

void AppEngineDeck::clear() {
    stopTimers();
    if (exporter_) {
        // Moved out first, so exporter_ is already empty if the cancel reports back, and the
        // callbacks then ignore the sender.
        const auto running = std::move(exporter_);
        running->exportCancel();
    }
    // Closed before the end of this method, where the file it was playing may be deleted.
    if (engineDeck_)
        engineDeck_->Close();
    setCanPlay(false);
    setPitch(1.0f);
    temporaryBpmFromDatabase_ = 0.0f;
    pitchRangeReset();
    updateAllCues();
    adjustFactor_ = 1.0f;
    hasFullAnalisys_ = false;
    syncOverlapStatus_ = false;
    // The overlap status concerns both decks, so emptying one lowers it on the other as well.
    if (AppEngineDeck* other = otherDeck())
        other->setSyncOverlapStatus(false);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckCleanup);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
    // A path given to loadAudioPath may be a file of the user's music folder.
    if (AVAssetExporter::isCopyInDestinationFolder(audioPath_))
        SomeFileManagerUtils::pathRemove(audioPath_);
    // Forgotten after the removal, so a second clear() does not try to delete the same file again.
    audioPath_.clear();
}
