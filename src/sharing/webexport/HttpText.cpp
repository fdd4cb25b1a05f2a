/*
 * Turns raw request text into a method and target, and turns paths, sizes and dates into text fit
 * for links and pages. The functions share no state, so a request head is parsed from its first
 * byte on each call. A link's path goes out through EncodePercentPath and EscapeHtml and comes
 * back through DecodePercent.
 */
#include "sharing/webexport/HttpText.h"

#include <charconv>
#include <cstdio>

#include "platform/files/Names.h"

namespace sharing::webexport {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

RequestHead ParseRequestHead(std::string_view received) {
    RequestHead head;
    std::size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos)
        end = received.find("\n\n");
    // Without a blank line the head stays Incomplete until more than 8192 bytes have arrived. The
    // test after this one applies the same limit to a head whose end is already there.
    if (end == std::string_view::npos) {
        if (received.size() > kMaxRequestHead)
            head.status = RequestHead::Status::TooLarge;
        return head;
    }
    if (end > kMaxRequestHead) {
        head.status = RequestHead::Status::TooLarge;
        return head;
    }
    std::string_view line = received.substr(0, received.find_first_of("\r\n"));
    std::size_t const space = line.find(' ');
    head.method = std::string(line.substr(0, space == std::string_view::npos ? line.size() : space));
    // The first " HTTP/" followed by digit, any character, digit.
    std::size_t version = std::string_view::npos;
    // In "GET /a.wav HTTP/1.1" the first blank is at 3 and the version at 10, so the target is the
    // 6 characters from 4, "/a.wav". A " HTTP/" inside a file name is passed over unless digits
    // follow in the right places.
    for (std::size_t at = line.find(" HTTP/"); at != std::string_view::npos; at = line.find(" HTTP/", at + 1)) {
        if (at + 9 <= line.size() && IsDigit(line[at + 6]) && IsDigit(line[at + 8])) {
            version = at;
            break;
        }
    }
    // "GET HTTP/1.1" ends here: its only blank is also where the version starts, which leaves no
    // room for a target.
    if (version == std::string_view::npos || space == std::string_view::npos || space >= version) {
        head.status = RequestHead::Status::NoVersion;
        return head;
    }
    head.target = std::string(line.substr(space + 1, version - space - 1));
    head.status = RequestHead::Status::Ok;
    return head;
}

std::optional<std::string> DecodePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two characters must follow the percent sign: "%41" gives 4 * 16 + 1 = 65, "A", while
            // "%4" is refused. Decoding is a single pass, so "%2541" becomes "%41" and no more.
            if (i + 2 >= text.size())
                return std::nullopt;
            int const hi = HexValue(text[i + 1]);
            int const lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding to catch "%00" as well; C file calls would end the path at a NUL.
        if (c == '\0')
            return std::nullopt;
        out.push_back(c);
    }
    if (!platform::files::IsValidUtf8(out))
        return std::nullopt;
    return out;
}

std::string EncodePercentPath(std::string_view path) {
    static char const kHex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that the shift gives an index from 0 to 15 for bytes above 127 too: 0xC3
    // becomes "%C3". Slashes stay, which keeps the path's shape.
    for (unsigned char c : path) {
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(static_cast<char>(c)) ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Both kinds of quote are escaped too, so the result also fits inside a quoted attribute.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string FillTemplate(std::string_view tpl, std::vector<std::string> const& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < tpl.size(); ++i) {
        if (tpl[i] == '%' && i + 1 < tpl.size() && (tpl[i + 1] == '@' || tpl[i + 1] == 'd')) {
            // Inserted values are not scanned again, so a file name holding "%@" appears as it is.
            // Values beyond the last mark are ignored.
            if (next < values.size())
                out += values[next];
            ++next;
            ++i;
            continue;
        }
        out.push_back(tpl[i]);
    }
    return out;
}

std::string MegabytesText(std::int64_t bytes, float divisor) {
    float const mb = static_cast<float>(bytes) / divisor;
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is a point everywhere: 1572864 bytes over
    // 1048576 give "1.50 MB".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, mb, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return "0.00 MB";
    return std::string(buffer, end) + " MB";
}

std::string MediumDate(std::time_t when) {
    static char const* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // A time that cannot be converted gives an empty date.
    if (!::localtime_r(&when, &tm))
        return {};
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 112 read as Jan and 2012.
    return std::string(kMonths[tm.tm_mon % 12]) + " " + std::to_string(tm.tm_mday) + ", " +
           std::to_string(tm.tm_year + 1900);
}

}  // namespace sharing::webexport
