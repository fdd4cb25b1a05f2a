// A worker that cannot be created must make the synchronous opens fail at
// once rather than wait for it forever. Uses the thread-creation switch of
// this test binary (ThreadCreation_test.cpp).

#include <gtest/gtest.h>

#include <atomic>

#include "pymo/writer/AudioWAVWriter.h"
#include "pymo/writer/ThreadAudioConverter.h"
#include "pymo/writer/ThreadAudioStreamWriter.h"
#include "pymo/writer/WriterFixture.h"

extern std::atomic<bool> gFailThreadCreation;

using namespace writer_test;

TEST(ThreadAudioStreamWriter, OpenFailsWhenTheWriterThreadCannotStart) {
    TempFolder dir;
    Pymo::ThreadAudioStreamWriter recorder;
    // The switch acts on one thread creation and then falls back, since the second Open below
    // succeeds without anyone clearing it.
    gFailThreadCreation = true;
    EXPECT_FALSE(recorder.Open((dir / "mix.wav").c_str()));
    // Close after the failed Open must return although there is no thread to wait for.
    recorder.Close();
    EXPECT_TRUE(recorder.Open((dir / "mix.wav").c_str())) << "the next attempt starts";
    recorder.Close();
}

TEST(ThreadAudioConverter, ConvertFailsWhenItsThreadCannotStart) {
    TempFolder dir;
    Stereo signal(100);
    Pymo::AudioWAVWriter source;
    ASSERT_TRUE(source.Open((dir / "take.wav").c_str()));
    ASSERT_TRUE(source.Write(signal.At(0), 100));
    ASSERT_TRUE(source.Close());
    for (bool const waits : {true, false}) {
        SCOPED_TRACE(waits ? "Convert" : "Start");
        Pymo::ThreadAudioConverter converter;
        // Set again in each pass, because the pass before has used it up. Here Start returns false
        // too, unlike for a file that does not open, which it leaves to the flags.
        gFailThreadCreation = true;
        auto const source = dir / "take.wav", destination = dir / "take.m4a";
        EXPECT_FALSE(waits ? converter.Convert(source.c_str(), destination.c_str())
                           : converter.Start(source.c_str(), destination.c_str()));
        // No worker ran to set the flags, so the failed start has to set them itself, or a polling
        // caller would wait without end.
        EXPECT_TRUE(converter.IsDone());
        EXPECT_TRUE(converter.IsFailed());
    }
}
