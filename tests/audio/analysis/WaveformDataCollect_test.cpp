/*
 * Compares the collected waveform bytes with a plain reference loop that filters the left channel
 * and takes one peak per 440 frames. A helper sets the duration, feeds the signal in pieces of a
 * chosen size and copies the bytes out, so the same comparison can show that piece size does not
 * matter. Further tests cover the window at the end, a song of no length, and files longer or
 * shorter than the duration calls for. The duration must be set before processing or loading, as
 * it fixes the number of bytes.
 */
#include "audio/analysis/WaveformDataCollect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "AnalysisSongs.h"
#include "support/TempFolder.h"
#include "tessel/tk/FilterDesign.h"

namespace {

using orbel::test::TempFolder;
using orbel::test::analysis::ReadBytes;

// The waveform bytes as defined: peak of |120 Hz low-pass| per 440 frames, the
// last window possibly shorter.
std::vector<unsigned char> Expected(std::vector<float> const& left) {
    float b[3], a[2];
    Orbel::Tessel::TK::Filter::MakeRBJLowPass(b, a, 1.0f, 120.0f, 0.7f, 44100.0f);
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0, peak = 0;
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < left.size(); ++i) {
        float const x = left[i];
        // A second-order filter in direct form: b weighs the present and the last two inputs, a
        // the last two outputs. The a terms are subtracted.
        float const y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        // The older value is overwritten first; in the opposite order x2 and y2 would receive the
        // present sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        peak = std::max(peak, std::fabs(y));
        // With 441 frames a window closes at index 439 and again at 440. With 880 the last frame
        // meets both conditions at once and still gives one byte.
        if ((i + 1) % 440 == 0 || i + 1 == left.size()) {
            // Limited first and then rounded down: a peak of 0.5 gives 127, and only a peak of 1
            // or more gives 255.
            out.push_back(static_cast<unsigned char>(std::floor(std::min(static_cast<double>(peak), 1.0) * 255.0)));
            // Only the peak starts afresh; the filter's memory runs on across windows.
            peak = 0;
        }
    }
    return out;
}

std::vector<float> Signal(std::size_t frames) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(1.6 * std::sin(i * 0.004) * std::sin(i * 0.0003));  // peaks above 1 clip to 255
    return s;
}

std::vector<unsigned char> Collect(WaveformDataCollect& w, std::vector<float> const& left, std::size_t piece) {
    w.SetDuration(left.size());
    // The right channel is silent, so mixing it in would halve the peaks and no longer match a
    // reference made from the left alone.
    std::vector<float> right(left.size());
    for (std::size_t at = 0; at < left.size(); at += piece) {
        float const* ch[2] = {left.data() + at, right.data() + at};
        // The last piece may be shorter: 880 frames in pieces of 100 end with one of 80.
        w.Process(ch, std::min(piece, left.size() - at));
    }
    std::vector<std::uint8_t> bytes;
    w.CopyBuffer(bytes);
    return {bytes.begin(), bytes.end()};
}

TEST(WaveformDataCollect, BytesMatchTheDefinitionWhateverThePieceSizes) {
    struct Case {
        std::size_t frames, piece, bytes;
    };
    // The pieces mostly do not line up with 440 frames, so windows are split across calls. In the
    // last case the piece is larger than the song, which then arrives in one call. 100000 / 440 =
    // 227.3 gives 228 bytes.
    for (Case c : {Case{441, 441, 2}, Case{880, 100, 2}, Case{440, 7, 1}, Case{1, 1, 1}, Case{100000, 4096, 228},
                   Case{96001, 100000, 219}}) {
        SCOPED_TRACE(c.frames);
        auto const left = Signal(c.frames);
        WaveformDataCollect w;
        auto const got = Collect(w, left, c.piece);
        EXPECT_EQ(got.size(), c.bytes);
        EXPECT_EQ(got, Expected(left));
    }
}

TEST(WaveformDataCollect, LastByteOfA441FrameSongComesFromTheLastFrameAlone) {
    std::vector<float> left(441, 0.0f);
    left[440] = 5000.0f;  // the low-pass lets through a tiny part of one frame
    WaveformDataCollect w;
    auto const got = Collect(w, left, 441);
    ASSERT_EQ(got.size(), 2u);
    // Index 440 opens the second window, so nothing of it may show in the first byte.
    EXPECT_EQ(got[0], 0);
    EXPECT_GT(got[1], 0);
}

TEST(WaveformDataCollect, EmptySongHasNoBuffer) {
    WaveformDataCollect w;
    w.SetDuration(0);
    // Starting at -1 shows that the size is set to 0 even when GetBuffer returns false.
    int size = -1;
    unsigned char* bytes = nullptr;
    EXPECT_FALSE(w.GetBuffer(size, bytes));
    EXPECT_EQ(size, 0);
    w.SetDuration(1000);
    ASSERT_TRUE(w.GetBuffer(size, bytes));
    EXPECT_EQ(size, 3);
    // Before any frame has been processed the buffer already has its full size, 1000 / 440 rounded
    // up to 3, and is all zeros.
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), std::vector<unsigned char>(3, 0));
}

TEST(WaveformDataCollect, FileHoldsTheBytesAndLoadNeedsTheWholeLength) {
    TempFolder dir{"analysis"};
    auto const left = Signal(5000);  // 12 bytes
    WaveformDataCollect w;
    auto const bytes = Collect(w, left, 5000);
    ASSERT_TRUE(w.Save((dir.path() / "song.w").c_str()));
    EXPECT_EQ(ReadBytes(dir.path() / "song.w"), bytes);

    WaveformDataCollect r;
    // Load is told the length beforehand and takes from it how many bytes the file must hold.
    r.SetDuration(5000);
    ASSERT_TRUE(r.Load((dir.path() / "song.w").c_str()));
    std::vector<std::uint8_t> loaded;
    r.CopyBuffer(loaded);
    EXPECT_EQ(std::vector<unsigned char>(loaded.begin(), loaded.end()), bytes);

    // A longer file is taken (its first bytes), a shorter or missing one is not.
    WaveformDataCollect shorter;
    // 4000 frames need 10 bytes, fewer than the 12 in the file; the 6000 below need 14, which it
    // cannot supply.
    shorter.SetDuration(4000);
    EXPECT_TRUE(shorter.Load((dir.path() / "song.w").c_str()));
    WaveformDataCollect longer;
    longer.SetDuration(6000);
    EXPECT_FALSE(longer.Load((dir.path() / "song.w").c_str()));
    EXPECT_FALSE(r.Load((dir.path() / "missing.w").c_str()));

    // With no duration any file that opens will do, and saving writes nothing.
    WaveformDataCollect none;
    EXPECT_TRUE(none.Load((dir.path() / "song.w").c_str()));
    EXPECT_TRUE(none.Save((dir.path() / "empty.w").c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty.w"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "empty.w"), 0u);
}

}  // namespace
