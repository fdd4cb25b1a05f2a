/*
 * Reads and writes one song's tempo and beat positions as a small XML text. Saving builds the
 * nested chunks from the inside out and hands the finished text to an atomic file write; loading
 * takes the same chunks apart, checks them and only then replaces the grid. The list format ties
 * both directions together: Save puts a space after each number, and ParseBeatList insists on it.
 */
#include "audio/analysis/DspEnginePreanalysis.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlChunk.h"
#include "platform/files/AtomicWrite.h"

namespace {

bool ReadWholeFile(char const* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The list holds one "%d " per beat, so a well-formed list of n beats splits
// at its spaces into n numbers and one empty piece after the last space.
bool ParseBeatList(std::string_view list, int count, std::vector<std::int32_t>& beats) {
    // Numbers gather in a local vector and are swapped out at the end, so a failed parse leaves
    // the caller's vector untouched.
    std::vector<std::int32_t> parsed;
    std::size_t from = 0;
    for (;;) {
        std::size_t const space = list.find(' ', from);
        if (space == std::string_view::npos)
            break;
        if (parsed.size() >= static_cast<std::size_t>(count))
            return false;
        std::string_view const piece = list.substr(from, space - from);
        std::int32_t value = 0;
        auto const [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character it cannot use, so the end check rejects "12x";
        // two spaces in a row give an empty piece and fail as well.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size())
            return false;
        parsed.push_back(value);
        from = space + 1;
    }
    // With count 2, "100 200 " passes, while "100 200" fails because 200 has no space after it. An
    // empty list passes with count 0.
    if (from != list.size() || parsed.size() != static_cast<std::size_t>(count))
        return false;
    beats.swap(parsed);
    return true;
}

}  // namespace

bool DspEnginePreanalysis::Load(char const* path) {
    std::string text;
    if (path == nullptr || !ReadWholeFile(path, text))
        return false;

    std::string const root = XmlDecoderExtension::chunkByXmlChunk(text, "preanalysis");
    if (XmlDecoderExtension::integerByXmlChunk(root, "version") != kVersion)
        return false;
    float bpm = XmlDecoderExtension::floatByXmlChunk(root, "BPM");
    // A decimal tempo beyond the float range narrows to infinity.
    if (!std::isfinite(bpm))
        bpm = 0.0f;

    std::string const beats = XmlDecoderExtension::chunkByXmlChunk(root, "beats");
    int const count = XmlDecoderExtension::integerByXmlChunk(beats, "count");
    if (count < 0)
        return false;
    std::string const list = XmlDecoderExtension::chunkByXmlChunk(beats, "list");
    std::vector<std::int32_t> parsed;
    if (!ParseBeatList(list, count, parsed))
        return false;

    // Every check lies before this point, so tempo and beats are replaced together or not at all.
    mBeats.swap(parsed);
    SetDetectedBPM(bpm);
    return true;
}

bool DspEnginePreanalysis::Save(char const* path) {
    std::string list;
    // Room for eight digits and a space per beat; longer numbers just make the string grow.
    list.reserve(mBeats.size() * 9);
    // An int32 needs at most eleven characters (a sign and ten digits), so to_chars cannot run out
    // of room and its error code is not looked at.
    char number[16];
    for (std::int32_t const beat : mBeats) {
        auto const result = std::to_chars(number, number + sizeof number, beat);
        list.append(number, result.ptr);
        list += ' ';
    }
    std::string beats;
    CXXmlArchiver::addXmlChunkWithInteger(beats, "count", static_cast<int>(mBeats.size()));
    CXXmlArchiver::addXmlChunkWithString(beats, "list", list);
    std::string root;
    CXXmlArchiver::addXmlChunkWithInteger(root, "version", kVersion);
    CXXmlArchiver::addXmlChunkWithFloat(root, "BPM", mBPM);
    CXXmlArchiver::addXmlChunkWithString(root, "beats", beats);
    std::string xml;
    CXXmlArchiver::addXmlChunkWithString(xml, "preanalysis", root);
    return path != nullptr && platform::files::WriteFileAtomically(path, xml);
}

void DspEnginePreanalysis::LoadBeats(float bpm, std::vector<int>& beats) {
    SetDetectedBPM(bpm);
    mBeats.assign(beats.begin(), beats.end());
}
