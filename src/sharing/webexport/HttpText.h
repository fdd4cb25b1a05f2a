#pragma once
// Small text tools of the download server: its request head, escaping,
// templates and the sizes and dates of its pages.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sharing::webexport {

// A request head read up to its blank line.
struct RequestHead {
    enum class Status { Incomplete, Ok, NoVersion, TooLarge };
    Status status = Status::Incomplete;
    std::string method;
    std::string target;  // as sent, before decoding
};

inline constexpr std::size_t kMaxRequestHead = 8192;

// Looks for the end of the head in what has arrived so far. The target is the
// text between the method's blank and the first " HTTP/d.d" of the request
// line; a request line without one has no version.
RequestHead ParseRequestHead(std::string_view received);

// Percent escapes decoded; "+" stays. None when an escape is malformed, the
// result is not UTF-8 or holds a NUL.
std::optional<std::string> DecodePercent(std::string_view text);
std::string EncodePercentPath(std::string_view path);
std::string EscapeHtml(std::string_view text);

// Replaces the template's "%@" and "%d" marks in order with values, never
// reading the template as a format. Marks beyond the values become empty.
std::string FillTemplate(std::string_view tpl, std::vector<std::string> const& values);

// "%.2f MB" of the byte count as a single-precision float divided by divisor,
// in the C locale.
std::string MegabytesText(std::int64_t bytes, float divisor);
// English medium date of the local day, e.g. "Jan 5, 2012", whatever the locale.
std::string MediumDate(std::time_t when);

}  // namespace sharing::webexport
