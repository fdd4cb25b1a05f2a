#pragma once
// Our own interface pictures, drawn with Cairo from vector code at 1x and
// "@2x". A manifest line names a picture, its kind, its size in points and
// its parameters:
//
//   <name> <kind> <width>x<height> [key=value ...]     ("-" as size: from the styled table)
//
// Kinds: styled (look=off|on), platter, holes, bullets (count=N), arm,
// dot (rgb=R,G,B), pin, mask, knob (frames=N columns=C sample=NAME),
// meter (segments=N sample=NAME), level (steps=N sample=NAME), fader,
// cursor, button (on=NAME glyph=none|play|stop|record|headphones [onglyph=GLYPH
// of the lit face] label=TEXT textSize=N), plate (look=vinyl|digital), caption (text=TEXT), marker
// (frames=N columns=C sample=NAME: a position film), slot, glow, puck (lit=0|1),
// grid (cells=N; a mask), pad (lit=0|1), shape
// (wave=sine|triangle|saw|random|rectangle). "_" in a text is a blank.
// Same manifest, same bytes.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbel::art {

struct Entry {
    int line = 0;
    std::string name, kind;
    double width = 0, height = 0;  // points; 0 for the styled table's sizes
    std::map<std::string, std::string> params;
};

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<Entry> readManifest(std::filesystem::path const& file);
std::vector<Entry> parseManifest(std::string const& text);
// Writes every picture of the entries into folder (NAME.png and NAME@2x.png,
// each written whole); the leaf names written, in order.
std::vector<std::string> drawAll(std::vector<Entry> const& entries, std::filesystem::path const& folder);

}  // namespace orbel::art
