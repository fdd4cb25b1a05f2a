#pragma once
// Copies the payload of the "mdat" atom of a QuickTime movie into a file of
// its own: the raw MP3 stream of a pass-through export of an MP3 song.

#include <filesystem>
#include <functional>

// True when the payload was copied whole. False when the movie cannot be
// read, its atoms are corrupt (a size below 8, an atom past the end of the
// file), it has no "mdat" atom, the copy fails, or shouldAbort answers true
// between two pieces; the destination then does not exist. The destination
// appears only once complete.
int ExtractQuicktimeMovie(std::filesystem::path const& movieURL, std::filesystem::path const& destinationURL,
                          std::function<bool()> const& shouldAbort = {});
