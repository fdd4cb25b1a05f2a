/*
 * Exports songs through AVAssetAsyncExporter into the temp folder and compares the copies with
 * their sources. The copying runs on a background thread and its answer comes back through the
 * main run loop, so the tests pump that loop until the owner has its answer and the exporter is
 * gone. Success and failure both reach the owner through the delegate, and the owner then drops
 * its exporter. A copy is named after the reference and the source's extension, so a second
 * request under the same reference finds the existing file.
 */
#include "audio/import/AVAssetAsyncExporter.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ImportHome.h"
#include "SongMaker.h"
#include "platform/export/FileUrl.h"
#include "platform/media/MediaLibrary.h"
#include "platform/runloop/RunLoop.h"
#include "pymo/AudioFile.h"

namespace fs = std::filesystem;
using orbel::test::SongFormat;
using platform::runloop::RunLoop;

namespace {

// An owner as the deck model is one: it keeps the exporter until the answer
// and drops it in its handler.
class Owner : public AVAssetAsyncExporterDelegate {
public:
    void start(std::string const& url, std::string const& reference) {
        exporter = AVAssetAsyncExporter::create();
        // Set before the export starts, because the answer can come inside that call, and then
        // exporter is already empty when it returns.
        watch = exporter;
        exporter->setDelegate(this);
        exporter->exportLibraryUrlWithNameReference(url, reference);
    }
    void onAVAssetAsyncExporterCompleteWithPath(AVAssetAsyncExporter&, std::string const& path) override {
        answer(path, completed);
    }
    void onAVAssetAsyncExporterFailedWithError(AVAssetAsyncExporter&, std::string const& error) override {
        answer(error, failed);
    }
    int answers() const { return static_cast<int>(completed.size() + failed.size()); }
    // An answer alone is not the end: the background thread may still hold the exporter, so its
    // last reference has to go too.
    bool finished() const { return answers() > 0 && watch.expired(); }

    std::shared_ptr<AVAssetAsyncExporter> exporter;
    std::weak_ptr<AVAssetAsyncExporter> watch;  // expires once the background thread has ended
    std::vector<std::string> completed;
    std::vector<std::string> failed;
    bool offMainThread = false;

private:
    void answer(std::string const& text, std::vector<std::string>& into) {
        offMainThread = offMainThread || !RunLoop::main().isCurrentThread();
        // The text is copied before the exporter is dropped, since it is only a reference and may
        // belong to the exporter.
        into.push_back(text);
        exporter.reset();
    }
};

// Runs due main-loop work between short sleeps until the condition holds or the time is up. The
// condition is asked first, so one that already holds needs no pumping, and false means the wait
// timed out.
bool pumpUntil(std::function<bool()> const& done, double seconds = 60.0) {
    auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        RunLoop::main().runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Decoded {
    unsigned long long frames = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// Reads a file in pieces of 4096 frames; 22050 frames become five full pieces and one of 1570. A
// file that cannot be opened gives 0 frames, so a caller must rule that out before it takes two
// equal results as proof.
Decoded decode(fs::path const& path) {
    Decoded decoded;
    Pymo::AudioFile file;
    if (!file.Open(path.c_str())) {
        return decoded;
    }
    decoded.frames = file.DurationFrames();
    constexpr int kPiece = 4096;
    file.SetMaxFrames(kPiece);
    std::vector<float> left(kPiece);
    std::vector<float> right(kPiece);
    float* out[2] = {left.data(), right.data()};
    for (unsigned long long at = 0; at < decoded.frames; at += kPiece) {
        auto const n = std::min<unsigned long long>(kPiece, decoded.frames - at);
        EXPECT_TRUE(file.Read(out, at, n, false));
        // Only the first n values are new; in a shorter last piece the rest of the buffer is left
        // from the one before.
        decoded.left.insert(decoded.left.end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
        decoded.right.insert(decoded.right.end(), right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return decoded;
}

// Sorted because directory order is unspecified. A folder that cannot be opened gives an empty
// list, the same as an empty folder.
std::vector<std::string> filesIn(fs::path const& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AVAssetAsyncExporterTest : public ::testing::Test {
protected:
    // The main run loop is shared by the whole process, so work left queued by one test must not
    // reach the next.
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }

    // The name may include a subfolder, which is created first.
    fs::path song(std::string const& name, SongFormat format, double seconds = 0.5) {
        fs::path const path = home.music() / name;
        fs::create_directories(path.parent_path());
        orbel::test::makeSong(path, {format, seconds});
        return path;
    }

    std::string urlOf(fs::path const& path) { return platform::exporting::fileUrlFromPath(path); }

    orbel::test::ImportHome home;
};

}  // namespace

TEST_F(AVAssetAsyncExporterTest, ALibrarySongIsCopiedUnderItsNameWithTheSameFrames) {
    SongFormat const formats[] = {SongFormat::Mp3,  SongFormat::M4a, SongFormat::Flac, SongFormat::Ogg,
                                  SongFormat::Opus, SongFormat::Wav, SongFormat::Aiff};
    for (auto format : formats) {
        auto const ext = orbel::test::extensionOf(format);
        fs::path const path = song("Song " + ext + "." + ext, format);
        orbel::test::tagSong(path, {"Song " + ext, "Artist", "Album", "Genre", 1});
    }
    platform::media::MediaLibrary library(home.music(), home.path() / "index.sqlite");
    ASSERT_TRUE(library.beginScan());
    library.waitForScan();

    for (auto format : formats) {
        auto const ext = orbel::test::extensionOf(format);
        platform::media::MediaQuery query(library);
        query.addFilterPredicate(platform::media::MediaPropertyPredicate::predicateWithValue(
            "Song " + ext, platform::media::MediaProperty::Title));
        auto const items = query.items();
        ASSERT_EQ(items.size(), 1u) << ext;
        auto const item = library.itemWithPersistentID(items[0]->persistentID);
        ASSERT_TRUE(item) << ext;
        fs::path const original = home.music() / ("Song " + ext + "." + ext);
        std::string const originalBytes = orbel::test::readBytes(original);

        std::string const reference = "D1-" + std::to_string(item->persistentID);
        Owner owner;
        owner.start(item->assetURL, reference);
        EXPECT_EQ(owner.answers(), 0) << ext << ": a new copy answers later";
        ASSERT_TRUE(pumpUntil([&] { return owner.finished(); })) << ext;
        // Checked before the success so that a failed run prints its error text.
        ASSERT_EQ(owner.failed, std::vector<std::string>{}) << ext;
        ASSERT_EQ(owner.completed.size(), 1u) << ext;
        EXPECT_FALSE(owner.offMainThread) << ext;
        fs::path const copy = home.temp() / (reference + "." + ext);
        EXPECT_EQ(owner.completed[0], copy.string()) << ext;
        EXPECT_EQ(filesIn(home.temp()), std::vector<std::string>{copy.filename().string()})
            << ext << ": no movie or partial file stays";

        Decoded const from = decode(original);
        Decoded const to = decode(copy);
        ASSERT_GT(from.frames, 0u) << ext;
        EXPECT_EQ(to.frames, from.frames) << ext;
        // Equal to the last sample even for lossy formats, which calls for audio that is copied
        // without being encoded again.
        EXPECT_EQ(to.left, from.left) << ext;
        EXPECT_EQ(to.right, from.right) << ext;
        EXPECT_EQ(orbel::test::readBytes(original), originalBytes) << ext << ": the song itself is never changed";
        // Removed so that the folder check in the next round finds just its own copy.
        fs::remove(copy);
    }
}

TEST_F(AVAssetAsyncExporterTest, ASecondCopyOfTheSameSongReusesTheFile) {
    std::string const url = urlOf(song("again.flac", SongFormat::Flac));
    Owner first;
    first.start(url, "D0-77");
    ASSERT_TRUE(pumpUntil([&] { return first.finished(); }));
    ASSERT_EQ(first.completed.size(), 1u);
    fs::path const copy = home.temp() / "D0-77.flac";
    auto const written = fs::last_write_time(copy);

    Owner second;
    second.start(url, "D0-77");
    EXPECT_EQ(second.completed, std::vector<std::string>{copy.string()}) << "answered before the call returns";
    EXPECT_TRUE(second.watch.expired()) << "no thread was started";
    EXPECT_EQ(fs::last_write_time(copy), written);

    Owner otherDeck;
    // The same song under another reference is a separate file, so two decks do not share a copy.
    otherDeck.start(url, "D1-77");
    ASSERT_TRUE(pumpUntil([&] { return otherDeck.finished(); }));
    EXPECT_EQ(otherDeck.completed, std::vector<std::string>{(home.temp() / "D1-77.flac").string()});
}

TEST_F(AVAssetAsyncExporterTest, BadInputFailsThroughTheDelegateAndLeavesNothing) {
    fs::path const whole = song("whole.m4a", SongFormat::M4a);
    std::string const bytes = orbel::test::readBytes(whole);
    orbel::test::writeBytes(home.music() / "cut.m4a", bytes.substr(0, bytes.size() / 3));
    orbel::test::writeBytes(home.music() / "words.mp3", "only words, no sound at all");
    fs::path const locked = song("locked.m4a", SongFormat::M4a);
    orbel::test::protectSong(locked);
    fs::create_directories(home.music() / "folder.mp3");
    // The same bytes as the good song, so only the extension can be the reason for the failure.
    fs::copy_file(whole, home.music() / "whole.aac");

    struct Case {
        char const* what;
        std::string url;
        std::string reference;
    } const cases[] = {
        {"a missing file", urlOf(home.music() / "missing.mp3"), "D0-1"},
        {"a folder", urlOf(home.music() / "folder.mp3"), "D0-2"},
        {"a file that is no song", urlOf(home.music() / "words.mp3"), "D0-3"},
        {"a truncated song", urlOf(home.music() / "cut.m4a"), "D0-4"},
        {"a protected song", urlOf(locked), "D0-5"},
        {"not a file URL", "http://example.org/whole.m4a", "D0-6"},
        {"an extension with no file type", urlOf(home.music() / "whole.aac"), "D0-7"},
        {"a refused name", urlOf(whole), ".."},
    };
    for (auto const& c : cases) {
        Owner owner;
        owner.start(c.url, c.reference);
        ASSERT_TRUE(pumpUntil([&] { return owner.finished(); })) << c.what;
        EXPECT_EQ(owner.completed, std::vector<std::string>{}) << c.what;
        // Every cause here gives the same text, so an owner cannot tell the cases apart by it.
        EXPECT_EQ(owner.failed, std::vector<std::string>{"AVAssetExportSessionStatusFailed"}) << c.what;
        EXPECT_EQ(filesIn(home.temp()), std::vector<std::string>{}) << c.what;
    }
    EXPECT_EQ(orbel::test::readBytes(whole), bytes);
}

TEST_F(AVAssetAsyncExporterTest, CancelSilencesOneCopyAndLeavesTheOther) {
    // A long song gives the cancel a chance to arrive while the copy still runs. The loop is not
    // pumped in between, so no queued answer can have been delivered by then.
    std::string const url = urlOf(song("long.wav", SongFormat::Wav, 60.0));
    Owner cancelled;
    Owner other;
    cancelled.start(url, "D0-5");
    other.start(url, "D1-5");
    cancelled.exporter->exportCancel();
    std::weak_ptr<AVAssetAsyncExporter> const watch = cancelled.watch;
    cancelled.exporter.reset();

    // A cancelled owner gets no answer, so finished() would stay false for it; the expired pointer
    // shows that its exporter is gone, and only then is the folder's content settled.
    ASSERT_TRUE(pumpUntil([&] { return other.finished() && watch.expired(); }));
    EXPECT_EQ(cancelled.answers(), 0) << "a cancelled copy tells its owner nothing";
    EXPECT_EQ(other.completed, std::vector<std::string>{(home.temp() / "D1-5.wav").string()});
    EXPECT_EQ(filesIn(home.temp()), std::vector<std::string>{"D1-5.wav"});
    EXPECT_EQ(decode(home.temp() / "D1-5.wav").frames, 60u * 44100u);
}
