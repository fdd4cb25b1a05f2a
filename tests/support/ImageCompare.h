#pragma once
// Compares two RGBA pictures (top row first) channel by channel. On a
// mismatch the actual, expected and difference pictures are kept as PNGs
// beside the test binary (image-failures/<name>-*.png) and the message says where.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orbel::test {

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, straight or premultiplied as both sides agree
    const std::uint8_t* at(int x, int y) const { return pixels.data() + (std::size_t(y) * width + x) * 4; }
};

::testing::AssertionResult picturesMatch(RgbaPicture const& actual, RgbaPicture const& expected, int tolerance,
                                         std::string const& name);

// The bytes of a PNG of one colour (components 0..1), as a song's embedded picture.
std::string solidPng(int side, double r, double g, double b);

// Writes an RGBA picture as a PNG; false on failure.
bool writePicture(RgbaPicture const& picture, std::string const& file);

}  // namespace orbel::test
