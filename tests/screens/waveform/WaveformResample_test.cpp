// The tile's resampling: one value per column, the largest byte of its
// stretch, and never a read outside the data whatever the mapping.
#include "screens/waveform/WaveformDisplayView.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes 1, 2, 3, ... n (wrapping past 255 is not used here).
Bytes ramp(std::size_t n) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), std::uint8_t(1));
    return b;
}

TEST(WaveformDisplayView, ResamplesOneValuePerColumnInsideTheData) {
    struct Case {
        char const* what;
        std::size_t n;
        float from, to;
        std::size_t w;
        Bytes columns;
    };
    Case const cases[] = {
        // span 9, e 4: starts 0 2 4 6 9, ends 2 4 6 9 11; the last ends past n.
        {"whole track", 10, 0.f, 1.f, 5, {2, 4, 6, 9, 0}},
        {"second half", 20, 0.5f, 1.f, 4, {13, 16, 19, 0}},
        {"past the end", 10, 1.f, 2.f, 3, {0, 0, 0}},
        {"equal start and end give the byte at start", 16, 0.f, 0.125f, 4, {1, 1, 1, 2}},
        // n x share below one byte: span -1, so ends fall before starts.
        {"empty share", 10, 0.25f, 0.25f, 3, {3, 3, 2}},
        {"empty share at the start", 10, 0.f, 0.f, 3, {1, 1, 0}},
        {"end before start", 10, 0.75f, 0.5f, 3, {8, 7, 5}},
        // One column: e = 0 would divide by zero.
        {"one column", 10, 0.25f, 0.5f, 1, {3}},
        {"one column past the data", 10, 1.f, 1.5f, 1, {0}},
    };
    for (auto const& c : cases) {
        Bytes data = ramp(c.n);
        // The data on the heap at its exact size, so a read past it is caught.
        std::vector<std::uint8_t> heap(data.begin(), data.end());
        Bytes columns(c.w, 7);
        WaveformDisplayView::resample(heap.data(), heap.size(), c.from, c.to, columns);
        EXPECT_EQ(columns, c.columns) << c.what;
    }
}

}  // namespace
