#pragma once
// The fixed tables of the styled button faces. Plain values only: the art
// tool draws the two backgrounds from the same sizes and inner rectangles.

namespace DJStyleTables {

struct PixelRect {
    int x, y, width, height;
};

struct Background {
    char const* offFile;
    char const* onFile;
    int width, height;  // pixels of both files
    PixelRect inner;    // the part that stretches
};

// The image whose scale picks the row.
inline constexpr char const* kScaleProbeName = "Horiz_Buts_Clean_Off";
inline constexpr Background kSingle = {"Horiz_Buts_Clean_Off.png", "Horiz_Buts_Clean_On.png", 77, 37, {15, 9, 47, 19}};
inline constexpr Background kDouble = {
    "Horiz_Buts_Clean_Off@2x.png", "Horiz_Buts_Clean_On@2x.png", 155, 74, {32, 21, 91, 32}};

inline constexpr char const* kFontFamily = "Helvetica-Bold";

struct FontSizes {
    float doubleResolution, singleResolution;
    float pick(bool retina) const { return retina ? doubleResolution : singleResolution; }
};
inline constexpr FontSizes kTextFont = {20, 11};
inline constexpr FontSizes kNumbersFont = {24, 13};
inline constexpr FontSizes kNumberFaceFont = {26, 13};
inline constexpr FontSizes kGLImageFont = {28, 14};

struct Rgba {
    float r, g, b, a;
};
inline constexpr Rgba kOnFill = {1, 0, 0, 1};
inline constexpr Rgba kOnOutline = {1, 0, 0, 0.9f};
inline constexpr Rgba kOffFillDouble = {0.7f, 0.7f, 0.7f, 1};
inline constexpr Rgba kOffFillSingle = {0.9f, 0.9f, 0.9f, 1};
inline constexpr Rgba kOffOutline = {0.7f, 0.7f, 0.7f, 0.9f};
inline constexpr Rgba kGlow = {1, 0, 0, 0.9f};
inline constexpr float kGlowBlur = 20;
// The outline is this fraction of the font size at double resolution, none at single.
inline constexpr float kOutlinePerFontSize = 1.0f / 40;
inline constexpr Rgba kRedIcon = {1, 0, 0, 1};

}  // namespace DJStyleTables
