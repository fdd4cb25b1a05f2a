/*
 * Runs pass-through exports of generated songs and checks that the audio packets arrive unchanged
 * in the requested container. A file URL becomes an Asset, the asset an ExportSession, and the
 * session gets its output path and file type before the export starts. Completion comes through a
 * handler, so each test waits on a promise before it reads the status. Counting the files in a
 * temporary folder then shows whether a failed or cancelled export left anything behind.
 */
#include "platform/export/ExportSession.h"

#include <chrono>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "SongMaker.h"
#include "platform/export/FileUrl.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace platform::exporting;
using orbel::test::SongFormat;

namespace {

// Each packet is held as a byte string, so comparing two vectors checks the count, order and
// content of the packets at once.
struct Probe {
    std::string container;
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::vector<std::string> packets;
};

// The container's name and the audio packets, byte for byte.
Probe probe(std::filesystem::path const& path) {
    Probe result;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        // A file that cannot be opened gives an empty container name and no packets, which the
        // checks in the caller turn into failures.
        return result;
    }
    avformat_find_stream_info(input, nullptr);
    int const index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    result.container = input->iformat->name;
    if (index >= 0) {
        result.codec = input->streams[index]->codecpar->codec_id;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index) {
                // The bytes are copied here because the packet's data may not be used after the
                // unref below.
                result.packets.emplace_back(reinterpret_cast<char const*>(packet->data), packet->size);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return result;
}

// Starts the export and blocks until its handler has run; only then is the status read. The output
// path and type must be set beforehand.
ExportStatus runExport(std::shared_ptr<ExportSession> const& session) {
    std::promise<void> done;
    session->exportAsynchronouslyWithCompletionHandler([&done] { done.set_value(); });
    // The handler may already have run by now; the promise keeps the result, so nothing is missed.
    auto future = done.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return session->status();
}

// Counts entries whatever their names, so a temporary file is noticed without knowing what the
// exporter calls it.
std::size_t filesIn(std::filesystem::path const& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST(ExportSession, CopiesTheAudioPacketsIntoTheAskedContainer) {
    // The expected name is the demuxer's, not the file type's: the QuickTime and M4A cases share
    // one demuxer, and Opus audio is carried in an Ogg container.
    struct Case {
        SongFormat format;
        FileType type;
        char const* container;  // as the demuxer names it
    } const cases[] = {
        {SongFormat::Mp3, FileType::QuickTimeMovie, "mov,mp4,m4a,3gp,3g2,mj2"},
        {SongFormat::M4a, FileType::AppleM4A, "mov,mp4,m4a,3gp,3g2,mj2"},
        {SongFormat::Flac, FileType::FLAC, "flac"},
        {SongFormat::Ogg, FileType::Ogg, "ogg"},
        {SongFormat::Opus, FileType::Opus, "ogg"},
        {SongFormat::Wav, FileType::WAVE, "wav"},
        {SongFormat::Aiff, FileType::AIFC, "aiff"},
    };
    orbel::test::TempFolder folder("export");
    for (auto const& c : cases) {
        auto const ext = orbel::test::extensionOf(c.format);
        auto const song = folder.path() / ("song." + ext);
        orbel::test::makeSong(song, {c.format, 0.5});
        orbel::test::tagSong(song, {"Title", "Artist", "Album", "Genre", 1});
        // Read after tagging, so the later comparison covers the tags as well as the audio.
        std::string const original = orbel::test::readBytes(song);

        auto asset = Asset::URLAssetWithURL(fileUrlFromPath(song));
        ASSERT_TRUE(asset) << ext;
        EXPECT_FALSE(asset->hasProtectedContent());
        auto session = ExportSession::create(asset, kExportPresetPassthrough);
        ASSERT_TRUE(session);
        auto const out = folder.path() / ("out-" + ext);
        session->setOutputURL(out);
        session->setOutputFileType(c.type);
        ASSERT_EQ(runExport(session), ExportStatus::Completed) << ext << ": " << session->error();

        // Packets are compared, not whole files, because headers and tags may differ between
        // containers while the audio must not.
        Probe const from = probe(song);
        Probe const to = probe(out);
        EXPECT_EQ(to.container, c.container) << ext;
        EXPECT_EQ(to.codec, from.codec) << ext;
        EXPECT_FALSE(to.packets.empty()) << ext;
        EXPECT_EQ(to.packets, from.packets) << ext << ": the audio was not copied as it stands";
        EXPECT_EQ(orbel::test::readBytes(song), original) << ext << ": the song was changed";
        // With the output and the song gone, any file still counted is a leftover. It also gives
        // the next case an empty folder.
        std::filesystem::remove(out);
        std::filesystem::remove(song);
        EXPECT_EQ(filesIn(folder.path()), 0u) << ext << ": something was left behind";
    }
}

TEST(ExportSession, FailsWithoutLeavingAFile) {
    orbel::test::TempFolder folder("export-fail");
    auto const song = folder.path() / "song.mp3";
    orbel::test::makeSong(song, {SongFormat::Mp3, 0.3});
    auto asset = Asset::URLAssetWithURL(fileUrlFromPath(song));
    ASSERT_TRUE(asset);

    struct Case {
        char const* what;
        // Empty means that no type was chosen; the session accepts this and fails only when it is
        // run.
        std::optional<FileType> type;
    } const cases[] = {
        {"no file type", std::nullopt},
        {"a container that cannot carry MP3", FileType::FLAC},
    };
    for (auto const& c : cases) {
        auto session = ExportSession::create(asset, kExportPresetPassthrough);
        session->setOutputURL(folder.path() / "out.flac");
        session->setOutputFileType(c.type);
        EXPECT_EQ(runExport(session), ExportStatus::Failed) << c.what;
        EXPECT_FALSE(session->error().empty()) << c.what;
        // The one remaining file is the source song, so neither an output nor a temporary file was
        // left.
        EXPECT_EQ(filesIn(folder.path()), 1u) << c.what;
    }
    EXPECT_FALSE(ExportSession::create(asset, "AVAssetExportPresetAppleM4A")) << "only the pass-through preset";
}

TEST(ExportSession, AssetsOnlyForReadableAudio) {
    orbel::test::TempFolder folder("export-assets");
    orbel::test::writeBytes(folder.path() / "notes.mp3", "not a song at all, only words");
    orbel::test::makeSong(folder.path() / "whole.m4a", {SongFormat::M4a, 1.0});
    // Read before protectSong changes the file below, so the shortened copy is made from an
    // unprotected song and is refused for being cut.
    std::string const whole = orbel::test::readBytes(folder.path() / "whole.m4a");
    orbel::test::writeBytes(folder.path() / "cut.m4a", whole.substr(0, whole.size() / 3));

    EXPECT_FALSE(Asset::URLAssetWithURL(fileUrlFromPath(folder.path() / "missing.mp3")));
    EXPECT_FALSE(Asset::URLAssetWithURL(fileUrlFromPath(folder.path() / "notes.mp3")));
    // The folder itself exists but is no song, so existence alone must not be enough.
    EXPECT_FALSE(Asset::URLAssetWithURL(fileUrlFromPath(folder.path())));
    // Only file URLs are accepted, even when the path ends in a known audio extension.
    EXPECT_FALSE(Asset::URLAssetWithURL("http://example.org/whole.m4a"));

    // Changes the file in place, so the asset must be created afterwards to see the protection.
    orbel::test::protectSong(folder.path() / "whole.m4a");
    auto asset = Asset::URLAssetWithURL(fileUrlFromPath(folder.path() / "whole.m4a"));
    ASSERT_TRUE(asset);
    // Protection does not prevent an asset from being made; it is reported here, and the refusal
    // comes when the export runs.
    EXPECT_TRUE(asset->hasProtectedContent());
    auto session = ExportSession::create(asset, kExportPresetPassthrough);
    session->setOutputURL(folder.path() / "out.m4a");
    session->setOutputFileType(FileType::AppleM4A);
    EXPECT_EQ(runExport(session), ExportStatus::Failed);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.m4a"));
}

TEST(ExportSession, CancelStopsOnlyItsOwnCopy) {
    orbel::test::TempFolder folder("export-cancel");
    auto const song = folder.path() / "long.wav";
    // A long song makes it more likely that the copy is still running when the cancel arrives.
    orbel::test::makeSong(song, {SongFormat::Wav, 60.0});
    auto asset = Asset::URLAssetWithURL(fileUrlFromPath(song));
    ASSERT_TRUE(asset);

    auto cancelled = ExportSession::create(asset, kExportPresetPassthrough);
    // Both sessions share one asset but write to different files, so any state they had in common
    // would show up as interference.
    auto other = ExportSession::create(asset, kExportPresetPassthrough);
    cancelled->setOutputURL(folder.path() / "a.wav");
    other->setOutputURL(folder.path() / "b.wav");
    cancelled->setOutputFileType(FileType::WAVE);
    other->setOutputFileType(FileType::WAVE);

    std::promise<void> first;
    std::promise<void> second;
    cancelled->exportAsynchronouslyWithCompletionHandler([&] { first.set_value(); });
    other->exportAsynchronouslyWithCompletionHandler([&] { second.set_value(); });
    // Called once both exports have been started, so a cancel flag shared between sessions would
    // stop the other copy too.
    cancelled->cancelExport();
    // A cancelled export must still call its handler; there is no timeout here, so otherwise the
    // test would hang. Waiting for both also keeps the promises alive until the handlers have used
    // them.
    first.get_future().wait();
    second.get_future().wait();

    EXPECT_EQ(cancelled->status(), ExportStatus::Cancelled);
    EXPECT_TRUE(cancelled->cancelRequested());
    EXPECT_FALSE(other->cancelRequested());
    EXPECT_EQ(other->status(), ExportStatus::Completed);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "a.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "b.wav"));
    // The two files are the source song and b.wav.
    EXPECT_EQ(filesIn(folder.path()), 2u) << "no partial file stays";
}
