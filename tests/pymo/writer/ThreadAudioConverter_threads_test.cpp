/*
 * Drives whole conversions between real files in a temporary folder and judges them from outside,
 * by the converter's flags, its progress value and what is on disk. MakeWav writes a source,
 * Convert or Start begins the work on another thread, and WaitDone polls until the converter says
 * it is done. IsFailed and the destination are looked at after that, since both can still change
 * while the worker runs. ReadAll turns a finished file back into samples, which are compared with
 * the generated signal.
 */
#include "pymo/writer/ThreadAudioConverter.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pymo/AudioFile.h"
#include "pymo/writer/AudioWAVWriter.h"
#include "pymo/writer/WriterFixture.h"

using namespace writer_test;
using Pymo::ThreadAudioConverter;

namespace {

// A recording as the recorder leaves it.
void MakeWav(fs::path const& path, Stereo& signal) {
    // An ASSERT that fails in here returns from this helper and not from the calling test, which
    // then runs on with an incomplete source.
    Pymo::AudioWAVWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    // The whole signal goes out in a single Write, so the limit has to cover its full length. The
    // floor of 1 keeps an empty signal from asking for a limit of zero.
    writer.SetMaxFrames(static_cast<int>(std::max<std::size_t>(signal.left.size(), 1)));
    ASSERT_TRUE(writer.Write(signal.At(0), signal.left.size()));
    ASSERT_TRUE(writer.Close());
}

// Polls as the conversion dialog does; false on a time-out.
bool WaitDone(ThreadAudioConverter const& converter, std::vector<float>* progress = nullptr) {
    // 6000 rounds of 10 ms give a limit of about one minute. Progress is sampled before IsDone, so
    // the last stored value may be older than the end of the work, and callers ask for the final
    // progress themselves.
    for (int i = 0; i < 6000; ++i) {
        if (progress != nullptr)
            progress->push_back(converter.Progress());
        if (converter.IsDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Stereo ReadAll(fs::path const& path) {
    Pymo::AudioFile file;
    if (!file.Open(path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return Stereo(0);
    }
    // Stereo fills its buffers with tones, which Read then replaces. The EXPECT on Read is
    // therefore what reveals a failed read, not the returned samples.
    Stereo out(file.DurationFrames());
    file.SetMaxFrames(static_cast<int>(out.left.size()));
    if (!out.left.empty()) {
        EXPECT_TRUE(file.Read(out.At(0), 0, out.left.size(), false));
    }
    return out;
}

// Compares the energy of the wanted signal with that of the difference over [from, to), which must
// lie inside both vectors. An error of a tenth of the amplitude gives 10 * log10(100) = 20 dB. The
// floor of 1e-20 avoids a division by zero when both are equal.
double SnrDb(std::vector<float> const& got, std::vector<float> const& want, std::size_t from, std::size_t to) {
    double signal = 0, error = 0;
    for (std::size_t i = from; i < to; ++i) {
        signal += double(want[i]) * want[i];
        error += (double(got[i]) - want[i]) * (double(got[i]) - want[i]);
    }
    return 10 * std::log10(signal / std::max(error, 1e-20));
}

}  // namespace

TEST(ThreadAudioConverter, WavToM4aKeepsDurationAndSignal) {
    TempFolder dir;
    std::size_t const frames = 44100 * 12;
    Stereo signal(frames);
    MakeWav(dir / "take.wav", signal);
    auto const sourceBytes = ReadBytes(dir / "take.wav");

    ThreadAudioConverter converter;
    ASSERT_TRUE(converter.Convert((dir / "take.wav").c_str(), (dir / "take.m4a").c_str()));
    std::vector<float> progress;
    ASSERT_TRUE(WaitDone(converter, &progress));
    EXPECT_FALSE(converter.IsFailed());
    EXPECT_FLOAT_EQ(converter.Progress(), 1.0f);
    // Progress moves only in whole chunks: 220500, 220500 and 88200 frames.
    for (float p : progress) {
        // The source has 529200 frames, so the steps are 220500 / 529200 = 0.41667 and 441000 /
        // 529200 = 0.83333. Polling may miss a step, hence the check of each sampled value and not
        // of the sequence.
        bool const chunkStep =
            p == 0.0f || std::abs(p - 0.41666666f) < 1e-5f || std::abs(p - 0.83333333f) < 1e-5f || p == 1.0f;
        EXPECT_TRUE(chunkStep) << p;
    }
    EXPECT_EQ(ReadBytes(dir / "take.wav"), sourceBytes) << "the source is kept as it was";

    Stereo back = ReadAll(dir / "take.m4a");
    // The file's edit list removes the encoder's priming.
    EXPECT_NEAR(double(back.left.size()), double(frames), 1024.0);
    // SnrDb indexes up to frames - 2048 without a bounds check, so a result that is much too short
    // has to stop the test here.
    ASSERT_GE(back.left.size(), frames - 1024);
    std::size_t const end = frames - 2048;
    // 25 dB allows an error energy of about 1/316 of the signal. The first and last 2048 frames
    // are left out, so the edges of the encoded file do not count.
    EXPECT_GT(SnrDb(back.left, signal.left, 2048, end), 25.0);
    EXPECT_GT(SnrDb(back.right, signal.right, 2048, end), 25.0);
}

TEST(ThreadAudioConverter, WavToWaveIsExactAcrossChunks) {
    TempFolder dir;
    std::size_t const frames = 44100 * 12;
    Stereo signal(frames);
    MakeWav(dir / "take.wav", signal);
    ThreadAudioConverter converter;
    ASSERT_TRUE(converter.Convert((dir / "take.wav").c_str(), (dir / "copy.WAV").c_str()));
    ASSERT_TRUE(WaitDone(converter));
    EXPECT_FALSE(converter.IsFailed());
    Stereo back = ReadAll(dir / "copy.WAV");
    ASSERT_EQ(back.left.size(), frames);
    double worst = 0;
    // A frame lost or doubled at a chunk edge could not hide in the tolerance. The left tone has a
    // period of 100 frames, so a shift by one frame changes it by up to 0.5 * 2 * pi / 100 =
    // 0.031, about 1000 steps of 1/32768.
    for (std::size_t i = 0; i < frames; ++i)
        worst = std::max({worst, std::abs(double(back.left[i]) - signal.left[i]),
                          std::abs(double(back.right[i]) - signal.right[i])});
    EXPECT_LE(worst, 3.0 / 32768.0) << "twice through 16 bits";
}

TEST(ThreadAudioConverter, EmptySourceSucceedsAtOnce) {
    TempFolder dir;
    Stereo none(0);
    MakeWav(dir / "empty.wav", none);
    ThreadAudioConverter converter;
    ASSERT_TRUE(converter.Convert((dir / "empty.wav").c_str(), (dir / "empty.m4a").c_str()));
    ASSERT_TRUE(WaitDone(converter));
    EXPECT_FALSE(converter.IsFailed());
    // With no frames to convert, progress stays at 0 although the conversion succeeded. The end
    // has to be read from IsDone, not from progress reaching 1.
    EXPECT_EQ(converter.Progress(), 0.0f);
}

TEST(ThreadAudioConverter, FilesThatDoNotOpenFail) {
    TempFolder dir;
    Stereo signal(4410);
    MakeWav(dir / "take.wav", signal);
    { std::ofstream(dir / "junk.wav") << "not audio at all"; }
    struct Case {
        fs::path source, destination;
    };
    // In order: a source that is missing, one that is not audio, a destination extension without a
    // writer, and a destination folder that does not exist.
    Case const cases[] = {{dir / "missing.wav", dir / "out.m4a"},
                          {dir / "junk.wav", dir / "out.m4a"},
                          {dir / "take.wav", dir / "out.mp3"},
                          {dir / "take.wav", dir.path() / "gone" / "out.m4a"}};
    // Convert tells at once; Start leaves it to the flags the dialog polls.
    for (bool const waits : {true, false}) {
        for (auto const& c : cases) {
            SCOPED_TRACE((waits ? "Convert " : "Start ") + c.source.string() + " -> " + c.destination.string());
            ThreadAudioConverter converter;
            EXPECT_FALSE(converter.IsFailed()) << "nothing has failed before a conversion";
            if (waits) {
                EXPECT_FALSE(converter.Convert(c.source.c_str(), c.destination.c_str()));
            } else {
                EXPECT_TRUE(converter.Start(c.source.c_str(), c.destination.c_str()));
            }
            // The done flag must also be set after a Convert that returned false, or a caller that
            // polls would wait without end.
            ASSERT_TRUE(WaitDone(converter));
            EXPECT_TRUE(converter.IsFailed());
            EXPECT_FALSE(fs::exists(c.destination));
        }
    }
    EXPECT_TRUE(fs::exists(dir / "take.wav"));
}

TEST(ThreadAudioConverter, StartConvertsWithoutWaitingAndAnAbortWhileOpeningWritesNothing) {
    TempFolder dir;
    Stereo signal(44100 * 60);
    MakeWav(dir / "long.wav", signal);
    ThreadAudioConverter converter;
    // Indexing the 10 MB source takes far longer than reaching the Abort.
    ASSERT_TRUE(converter.Start((dir / "long.wav").c_str(), (dir / "long.m4a").c_str()));
    converter.Abort();
    // There is no WaitDone before this check, so Abort itself has to leave the converter in its
    // final state before it returns.
    EXPECT_TRUE(converter.IsDone());
    EXPECT_TRUE(converter.IsFailed());
    EXPECT_FALSE(fs::exists(dir / "long.m4a"));

    Stereo shortSignal(3 * 44100);
    MakeWav(dir / "short.wav", shortSignal);
    // The same converter must clear the done and failed flags of the aborted run. Source and
    // destination differ only in case here, so the folder needs a case-sensitive file system to
    // hold both.
    ASSERT_TRUE(converter.Start((dir / "short.wav").c_str(), (dir / "short.WAV").c_str()));
    ASSERT_TRUE(WaitDone(converter));
    EXPECT_FALSE(converter.IsFailed());
    EXPECT_FLOAT_EQ(converter.Progress(), 1.0f);
    EXPECT_EQ(ReadAll(dir / "short.WAV").left.size(), shortSignal.left.size());
}

TEST(ThreadAudioConverter, AbortIsAFailureAndKeepsTheSource) {
    TempFolder dir;
    Stereo signal(44100 * 60);
    MakeWav(dir / "long.wav", signal);
    auto const sourceBytes = ReadBytes(dir / "long.wav");
    ThreadAudioConverter converter;
    ASSERT_TRUE(converter.Convert((dir / "long.wav").c_str(), (dir / "long.m4a").c_str()));
    converter.Abort();
    EXPECT_TRUE(converter.IsDone());
    EXPECT_TRUE(converter.IsFailed());
    // The 2646000 frames make twelve chunks of 220500, and the Abort follows directly on the open,
    // long before the last chunk.
    EXPECT_LT(converter.Progress(), 1.0f);
    EXPECT_EQ(ReadBytes(dir / "long.wav"), sourceBytes);

    // The converter runs again after an abort.
    Stereo shortSignal(4410);
    MakeWav(dir / "short.wav", shortSignal);
    ASSERT_TRUE(converter.Convert((dir / "short.wav").c_str(), (dir / "short.m4a").c_str()));
    ASSERT_TRUE(WaitDone(converter));
    EXPECT_FALSE(converter.IsFailed());
}

TEST(ThreadAudioConverter, WriteErrorIsAFailure) {
    TempFolder dir;
    Stereo signal(44100 * 12);
    MakeWav(dir / "take.wav", signal);
    for (char const* leaf : {"out.WAV", "out.m4a"}) {
        SCOPED_TRACE(leaf);
        ThreadAudioConverter converter;
        bool converting, done;
        {
            // The limit is far below the roughly 2.1 MB a WAV copy of 12 seconds needs. The
            // results are kept in locals so that the limit is lifted before the assertions run.
            SmallDisk disk(100 * 1000);
            converting = converter.Convert((dir / "take.wav").c_str(), (dir / leaf).c_str());
            done = WaitDone(converter);
        }
        ASSERT_TRUE(converting);
        ASSERT_TRUE(done);
        EXPECT_TRUE(converter.IsFailed());
        EXPECT_LT(converter.Progress(), 1.0f);
    }
    EXPECT_FALSE(fs::exists(dir / "out.m4a")) << "no unplayable M4A is left";
}
