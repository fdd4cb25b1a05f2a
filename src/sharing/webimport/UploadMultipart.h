#pragma once
// A streaming reader of the first part of an uploaded multipart body: its
// header lines, then its bytes up to the CR LF and boundary line that close
// it. Pieces may split a line, the CR LF or the boundary anywhere; the part
// comes out byte for byte the same, and only the header lines and a tail
// shorter than the closing marker are held in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sharing::webimport {

class UploadMultipart {
public:
    // Header lines held at most; a longer head makes the body malformed.
    static constexpr std::size_t kMaxHeadBytes = 8192;

    class Sink {
    public:
        virtual ~Sink() = default;
        // The part's header lines (line 0 the boundary line, line 1 the
        // disposition line) once the empty line after them has come, when
        // there are at least two. False discards the rest of the body.
        virtual bool partBegins(std::vector<std::string> const& lines) = 0;
        // The part's next bytes. False discards the rest of the body.
        virtual bool partData(std::span<const std::uint8_t> bytes) = 0;
    };

    enum class State {
        Head,        // reading header lines
        Data,        // passing the part's bytes on
        Done,        // the part's closing marker came: it is whole
        Discarding,  // the sink declined
        Malformed,   // fewer than two header lines, or a head too long
    };

    explicit UploadMultipart(Sink& sink) : mSink(sink) {}
    void feed(std::span<const std::uint8_t> piece);
    State state() const { return mState; }
    std::vector<std::string> const& lines() const { return mLines; }

private:
    void feedHead(std::span<const std::uint8_t>& piece);
    void feedData(std::span<const std::uint8_t> piece);
    bool emit(std::span<const std::uint8_t> bytes);

    Sink& mSink;
    State mState = State::Head;
    std::vector<std::string> mLines;
    std::string mLine;
    std::size_t mHeadBytes = 0;
    std::string mMarker;              // CR LF and the boundary line
    std::vector<std::uint8_t> mTail;  // may begin the marker
    std::vector<std::uint8_t> mWork;
};

// The client's file name from a disposition line: after the last
// "; filename=", between the first two double quotes, after the last "\"
// and the last "/". Empty when there is none.
std::string FileNameFromDisposition(std::string_view line);

// Names an upload may be stored under: a valid leaf name ending in .m4a,
// .mp3, .wav, .aif or .aiff in any case.
bool IsAcceptedUploadName(std::string_view name);

}  // namespace sharing::webimport
