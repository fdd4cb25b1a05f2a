// The upload server's streaming multipart reader against a whole-body
// reading of the same bytes: fed in pieces of every size, it must hand over
// exactly the first part's bytes, or agree that the body holds no whole part.
//
// The first input byte picks the piece sizes; the rest is the body.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sharing/webimport/UploadMultipart.h"

namespace {

using sharing::webimport::UploadMultipart;

struct Collect final : UploadMultipart::Sink {
    std::vector<std::string> lines;
    std::string data;
    bool partBegins(std::vector<std::string> const& l) override {
        lines = l;
        return true;
    }
    bool partData(std::span<const std::uint8_t> bytes) override {
        data.append(reinterpret_cast<char const*>(bytes.data()), bytes.size());
        return true;
    }
};

// The same rules over the whole body at once.
struct Whole {
    UploadMultipart::State state = UploadMultipart::State::Head;
    std::vector<std::string> lines;
    std::string data;
};

Whole ReadWhole(std::string_view body) {
    Whole w;
    std::size_t at = 0;
    for (;;) {
        std::size_t const end = body.find("\r\n", at);
        if (end == std::string_view::npos || end + 2 > UploadMultipart::kMaxHeadBytes) {
            w.state = end == std::string_view::npos && body.size() <= UploadMultipart::kMaxHeadBytes
                          ? UploadMultipart::State::Head
                          : UploadMultipart::State::Malformed;
            return w;
        }
        std::string_view const line = body.substr(at, end - at);
        at = end + 2;
        if (!line.empty()) {
            w.lines.emplace_back(line);
            continue;
        }
        if (w.lines.size() < 2) {
            w.state = UploadMultipart::State::Malformed;
            return w;
        }
        break;
    }
    std::string const marker = "\r\n" + w.lines[0];
    std::size_t const close = body.find(marker, at);
    if (close == std::string_view::npos) {
        w.state = UploadMultipart::State::Data;
        w.data = std::string(body.substr(at));
    } else {
        w.state = UploadMultipart::State::Done;
        w.data = std::string(body.substr(at, close - at));
    }
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* input, std::size_t size) {
    if (size < 1)
        return 0;
    std::uint32_t random = input[0];
    std::string_view const body(reinterpret_cast<char const*>(input) + 1, size - 1);
    Collect sink;
    UploadMultipart parser(sink);
    for (std::size_t at = 0; at < body.size();) {
        random = random * 1664525u + 1013904223u;
        std::size_t const piece =
            std::min<std::size_t>(body.size() - at, 1 + (random >> 16) % (input[0] % 4 == 0 ? 3 : 40));
        parser.feed({reinterpret_cast<std::uint8_t const*>(body.data()) + at, piece});
        at += piece;
    }
    Whole const whole = ReadWhole(body);
    if (parser.state() != whole.state)
        std::abort();
    if (whole.state == UploadMultipart::State::Done && (sink.data != whole.data || sink.lines != whole.lines))
        std::abort();
    if (whole.state == UploadMultipart::State::Data) {
        // Held back: at most a marker's length less one.
        std::size_t const held = whole.data.size() - sink.data.size();
        if (sink.data.size() > whole.data.size() || whole.data.compare(0, sink.data.size(), sink.data) != 0 ||
            held + 1 > 2 + whole.lines[0].size())
            std::abort();
    }
    return 0;
}
