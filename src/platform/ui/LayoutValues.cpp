/*
 * Turns layout attribute text into numbers, flags, geometry, colours and alignments, and quotes
 * the whole text in the error when it does not fit. The float-based parsers share numbers(), which
 * splits the text and checks how many values it holds; each caller then applies its own range
 * rules and packs the values in written order. parseInt, parseBool and parseTextAlignment compare
 * the text as it stands, so surrounding spaces make them throw.
 */
#include "platform/ui/LayoutValues.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::ui::layout_values {

namespace {

// A run of separators counts as one, and those at either end are skipped, so "0, 0,320 480" gives
// four numbers.
std::vector<float> numbers(std::string_view s, std::size_t least, std::size_t most) {
    std::vector<float> out;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == ','))
            ++i;
        if (i == s.size())
            break;
        float v = 0;
        // from_chars also accepts "inf" and "nan", hence the separate finite test; a value too
        // large for a float comes back as an error code.
        auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
        if (ec != std::errc{} || !std::isfinite(v))
            throw std::invalid_argument("not a number: \"" + std::string(s) + "\"");
        out.push_back(v);
        i = std::size_t(end - s.data());
        // A number must end at a separator or at the end of the text. Without this, "1.2.3" would
        // pass as 1.2 and .3.
        if (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != ',')
            throw std::invalid_argument("not a number: \"" + std::string(s) + "\"");
    }
    // Empty text, or separators alone, gets here with no numbers and fails on the count, since
    // every caller asks for at least one.
    if (out.size() < least || out.size() > most)
        throw std::invalid_argument("wants " + std::to_string(least) +
                                    (least == most ? "" : " to " + std::to_string(most)) + " numbers: \"" +
                                    std::string(s) + "\"");
    return out;
}

}  // namespace

float parseFloat(std::string_view s) { return numbers(s, 1, 1)[0]; }

int parseInt(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Parsing must use up the whole text, so "1.5" and "12 " are refused; a value beyond int's
    // range sets ec.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
        throw std::invalid_argument("not a whole number: \"" + std::string(s) + "\"");
    return v;
}

bool parseBool(std::string_view s) {
    if (s == "true" || s == "YES" || s == "1")
        return true;
    if (s == "false" || s == "NO" || s == "0")
        return false;
    throw std::invalid_argument("not true or false: \"" + std::string(s) + "\"");
}

Point parsePoint(std::string_view s) {
    auto v = numbers(s, 2, 2);
    return {v[0], v[1]};
}

Size parseSize(std::string_view s) {
    auto v = numbers(s, 2, 2);
    if (v[0] < 0 || v[1] < 0)
        throw std::invalid_argument("negative size: \"" + std::string(s) + "\"");
    return {v[0], v[1]};
}

Rect parseRect(std::string_view s) {
    auto v = numbers(s, 4, 4);
    // Only width and height are checked: x and y may be negative, and a zero size passes.
    if (v[2] < 0 || v[3] < 0)
        throw std::invalid_argument("negative size: \"" + std::string(s) + "\"");
    return {v[0], v[1], v[2], v[3]};
}

EdgeInsets parseInsets(std::string_view s) {
    auto v = numbers(s, 4, 4);
    return {v[0], v[1], v[2], v[3]};
}

Color parseColor(std::string_view s) {
    auto v = numbers(s, 3, 4);
    for (float c : v)
        if (c < 0 || c > 1)
            throw std::invalid_argument("colour component outside 0..1: \"" + std::string(s) + "\"");
    // Three numbers make an opaque colour: "1 0.5 0" gets alpha 1. A fourth has already passed the
    // same 0..1 check.
    return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.f};
}

TextAlignment parseTextAlignment(std::string_view s) {
    if (s == "left")
        return TextAlignment::Left;
    if (s == "center")
        return TextAlignment::Center;
    if (s == "right")
        return TextAlignment::Right;
    throw std::invalid_argument("not an alignment: \"" + std::string(s) + "\"");
}

}  // namespace platform::ui::layout_values
