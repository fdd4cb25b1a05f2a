// The download server's request head: what a peer on the network sends.
#include <cstdint>
#include <string>
#include <string_view>

#include "sharing/webexport/HttpText.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const received(reinterpret_cast<char const*>(data), size);
    using namespace sharing::webexport;
    RequestHead const head = ParseRequestHead(received);
    if (head.status == RequestHead::Status::Ok) {
        if (auto path = DecodePercent(head.target)) {
            std::string const link = EncodePercentPath(*path);
            if (DecodePercent(link) != path)
                __builtin_trap();  // a link must lead back to its file
            EscapeHtml(*path);
        }
    }
    FillTemplate(received, {"a", "%@", "<b>"});
    return 0;
}
