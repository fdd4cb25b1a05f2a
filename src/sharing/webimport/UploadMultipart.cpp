/*
 * Splits a body arriving in arbitrary pieces into the first part's header lines and its content,
 * handing both to the sink. feed() starts in Head, where lines are gathered up to the empty one,
 * and in the same call passes what is left of the piece to feedData(). There the bytes go out
 * through emit() until the marker is found, while a short tail is held back between calls. Once
 * Done, Discarding or Malformed is reached, further pieces are ignored.
 */
#include "sharing/webimport/UploadMultipart.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/files/Names.h"

namespace sharing::webimport {

void UploadMultipart::feed(std::span<const std::uint8_t> piece) {
    if (mState == State::Head)
        feedHead(piece);
    if (mState == State::Data && !piece.empty())
        feedData(piece);
}

// The piece is taken by reference and shortened as lines are consumed, so feed() goes on with
// exactly the bytes after the header.
void UploadMultipart::feedHead(std::span<const std::uint8_t>& piece) {
    while (!piece.empty() && mState == State::Head) {
        auto const* nl = static_cast<std::uint8_t const*>(std::memchr(piece.data(), '\n', piece.size()));
        std::size_t const take = nl ? std::size_t(nl - piece.data()) + 1 : piece.size();
        // Counted before anything is appended, so a line that never ends cannot grow mLine past
        // the limit.
        mHeadBytes += take;
        if (mHeadBytes > kMaxHeadBytes) {
            mState = State::Malformed;
            break;
        }
        mLine.append(reinterpret_cast<char const*>(piece.data()), take);
        piece = piece.subspan(take);
        // A bare LF stays inside the line: "ab\ncd\r\n" yields the single line "ab\ncd".
        if (!nl || mLine.size() < 2 || mLine[mLine.size() - 2] != '\r')
            continue;  // a line ends only at CR LF
        mLine.resize(mLine.size() - 2);
        if (!mLine.empty()) {
            mLines.push_back(std::move(mLine));
            mLine.clear();
            continue;
        }
        if (mLines.size() < 2) {
            mState = State::Malformed;
            break;
        }
        // For a first line "--X" the marker is "\r\n--X", 5 bytes. That line is never empty here,
        // so m - 1 in feedData cannot wrap around.
        mMarker = "\r\n" + mLines[0];
        mState = mSink.partBegins(mLines) ? State::Data : State::Discarding;
    }
}

bool UploadMultipart::emit(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || mSink.partData(bytes))
        return true;
    mState = State::Discarding;
    return false;
}

void UploadMultipart::feedData(std::span<const std::uint8_t> piece) {
    std::size_t const m = mMarker.size();
    auto find = [&](std::span<const std::uint8_t> in) -> std::size_t {
        void const* at = ::memmem(in.data(), in.size(), mMarker.data(), m);
        return at ? std::size_t(static_cast<std::uint8_t const*>(at) - in.data()) : in.size();
    };
    auto keepTail = [&](std::span<const std::uint8_t> in) {
        // The last m - 1 bytes could be the start of a marker. With m = 5 and 100 bytes, 96 go out
        // and 4 wait for the next piece.
        std::size_t const keep = std::min(m - 1, in.size());
        if (!emit(in.first(in.size() - keep)))
            return;
        mTail.assign(in.end() - std::ptrdiff_t(keep), in.end());
    };
    if (!mTail.empty()) {
        // A marker may start in the tail: look where the tail meets this piece.
        mWork.assign(mTail.begin(), mTail.end());
        // A marker that starts in the tail has at least one byte there, so at most m - 1 bytes of
        // the new piece are needed to complete it.
        mWork.insert(mWork.end(), piece.begin(), piece.begin() + std::ptrdiff_t(std::min(piece.size(), m - 1)));
        std::size_t const at = find(mWork);
        if (at < mWork.size()) {
            if (emit(std::span(mWork).first(at)))
                mState = State::Done;
            return;
        }
        // A piece this short is already wholly in mWork, so the tail is rebuilt from that. With a
        // longer piece the tail cannot start a marker any more and goes out whole.
        if (piece.size() < m - 1) {
            mTail.clear();
            keepTail(mWork);
            return;
        }
        if (!emit(mTail))
            return;
        mTail.clear();
    }
    std::size_t const at = find(piece);
    if (at < piece.size()) {
        if (emit(piece.first(at)))
            mState = State::Done;
        return;
    }
    keepTail(piece);
}

std::string FileNameFromDisposition(std::string_view line) {
    constexpr std::string_view key = "; filename=";
    auto const at = line.rfind(key);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(at + key.size());
    auto const open = rest.find('"');
    if (open == std::string_view::npos)
        return {};
    auto const close = rest.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    // The value "C:\music\a.mp3" gives a.mp3, and an empty pair of quotes gives an empty name.
    std::string_view name = rest.substr(open + 1, close - open - 1);
    if (auto const b = name.rfind('\\'); b != std::string_view::npos)
        name = name.substr(b + 1);
    if (auto const s = name.rfind('/'); s != std::string_view::npos)
        name = name.substr(s + 1);
    return std::string(name);
}

bool IsAcceptedUploadName(std::string_view name) {
    if (!platform::files::IsValidLeafName(name))
        return false;
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    // Only the last extension counts: "take.MP3" passes, "take.mp3.txt" does not.
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "m4a" || ext == "mp3" || ext == "wav" || ext == "aif" || ext == "aiff";
}

}  // namespace sharing::webimport
