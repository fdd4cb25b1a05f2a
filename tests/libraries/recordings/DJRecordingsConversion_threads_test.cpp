// The conversion a first export runs, as the conversion dialog drives it:
// the recorder's WAV at the recording's path, the M4A at the export path.

#include "libraries/recordings/RecordingsTestSupport.h"

#include "pymo/AudioFile.h"
#include "pymo/writer/AudioWAVWriter.h"
#include "pymo/writer/ThreadAudioConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace orbel::test;
namespace fs = std::filesystem;

namespace {

// An AAC packet holds 1024 samples per channel, so a decoded length may differ from the source by
// up to that much.
constexpr double kAacFrame = 1024;

// Writes a different tone to each channel, about 440 Hz left and 1 kHz right at 44100 Hz. It
// returns void because the ASSERT macros need that.
void writeRecording(const std::string& path, std::size_t frames) {
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(0.5 * std::sin(i * 0.0628));
        right[i] = static_cast<float>(0.25 * std::sin(i * 0.1428));
    }
    float* channels[] = {left.data(), right.data()};
    Pymo::AudioWAVWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    writer.SetMaxFrames(static_cast<int>(frames));
    ASSERT_TRUE(writer.Write(channels, frames));
    // The file must be closed before a converter reads it.
    ASSERT_TRUE(writer.Close());
}

// The dialog's 0.1 s poll, faster; false on a time-out.
bool waitDone(const Pymo::ThreadAudioConverter& converter) {
    // 6000 waits of 10 ms give a limit of about 60 s. The state is read once more after the loop,
    // so a finish during the last wait still counts.
    for (int i = 0; i < 6000 && !converter.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return converter.IsDone();
}

}  // namespace

TEST(DJRecordingsConversion, RecordingConvertsToItsExportPath) {
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Party & Co", 0));
    const std::string wav = *db.pathForRecordingWithName("Party & Co");
    const std::string m4a = *db.pathWithName("Party & Co");
    // 309021 frames are no multiple of 1024, so the last AAC packet is only partly filled.
    const std::size_t frames = 44100 * 7 + 321;
    writeRecording(wav, frames);
    const std::string wavBytes = readAll(wav);

    Pymo::ThreadAudioConverter converter;
    ASSERT_TRUE(converter.Convert(wav.c_str(), m4a.c_str()));
    // Convert() only starts the work; its result may be read once IsDone() is true.
    ASSERT_TRUE(waitDone(converter));
    EXPECT_FALSE(converter.IsFailed()) << "false means success";
    EXPECT_FLOAT_EQ(converter.Progress(), 1.0f);
    EXPECT_EQ(readAll(wav), wavBytes) << "the recording is only read";

    Pymo::AudioFile back;
    ASSERT_TRUE(back.Open(m4a.c_str()));
    EXPECT_NEAR(static_cast<double>(back.DurationFrames()), static_cast<double>(frames), kAacFrame);
}

TEST(DJRecordingsConversion, AbortIsAFailureAndKeepsTheRecording) {
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Long", 0));
    const std::string wav = *db.pathForRecordingWithName("Long");
    // A minute of sound, 2646000 frames, gives the conversion enough work to be still busy when
    // the abort comes.
    writeRecording(wav, 44100 * 60);
    const std::string wavBytes = readAll(wav);

    Pymo::ThreadAudioConverter converter;
    ASSERT_TRUE(converter.Convert(wav.c_str(), db.pathWithName("Long")->c_str()));
    converter.Abort();
    // Checked without waiting: the conversion must be over by the time Abort() returns.
    EXPECT_TRUE(converter.IsDone());
    EXPECT_TRUE(converter.IsFailed());
    EXPECT_EQ(readAll(wav), wavBytes);
}
