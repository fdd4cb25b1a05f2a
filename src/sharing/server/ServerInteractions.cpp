/*
 * Builds the query addresses for the maker's server and loads one of them at a time. Each address
 * starts from the host kept in the user defaults; an unusable host gives an empty address, which
 * the request step takes as nothing to load. Received bytes gather in one buffer until the
 * connection finishes or fails, and then one of two hooks runs, both empty here.
 */
#include "sharing/server/ServerInteractions.h"

#include <sys/utsname.h>

#include <array>
#include <cctype>
#include <random>
#include <regex>

#include "platform/defaults/Language.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/device/Device.h"
#include "platform/files/Names.h"

namespace {

constexpr const char* kRouterPath = "/remote_apps_interactions/router.php";

// A host name, an IPv4 address or a bracketed IPv6 one, with an optional
// port: nothing that could carry a path, a user or a query.
bool IsHostName(const std::string& host) {
    if (host.empty())
        return false;
    for (char c : host) {
        // isalnum needs a non-negative value, so a plain char above 127 must be converted first.
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return false;
    }
    return true;
}

// Read anew for each address, so a changed host takes effect without a restart; a missing or
// malformed one gives an empty string.
std::string MakerServerHost() {
    auto host = platform::UserDefaults::standardUserDefaults().stringForKey(ServerInteractions::kHostKey);
    return host && IsHostName(*host) ? *host : std::string();
}

// The high four bits come first: 0x2F gives "2F".
std::string HexPair(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 15]};
}

}  // namespace

// The device is kept by reference and must outlive this object.
ServerInteractions::ServerInteractions(const platform::device::Device& device) : device_(device) {}

ServerInteractions::ServerInteractions() : ServerInteractions(platform::device::Device::current()) {}

ServerInteractions::~ServerInteractions() = default;

std::string ServerInteractions::remoteInteractionsUrlRequest(const std::string& command) {
    const std::string host = MakerServerHost();
    if (host.empty())
        return {};
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    std::string url = "https://" + host + kRouterPath;
    url += "?R=" + safeReplaceUrlSpace(command);
    url += "&A=" + safeReplaceUrlSpace(productIdentifier_);
    url += "&V=" + safeReplaceUrlSpace(productVersion_);
    // The first address built on a new installation also creates the identifier and stores it in
    // the defaults.
    url += "&D=" + safeReplaceUrlSpace(installationIdentifier(defaults));
    url += "&S=" + safeReplaceUrlSpace(currentAppleLanguage());
    url += "&H=" + safeReplaceUrlSpace(device_.sysInfoByName("hw.model"));
    url += "&O=" + safeReplaceUrlSpace(urlCompliantSystemVersion());
    return url;
}

std::string ServerInteractions::checkNotificationsUrl(const std::string& language) {
    std::string url = remoteInteractionsUrlRequest("IAPPMSG");
    // An empty address must stay empty: with the keys added it would no longer count as "no host"
    // and a request would be tried.
    return url.empty() ? url : url + "&L=" + safeReplaceUrlSpace(language) + "&U=";
}

std::string ServerInteractions::creditsUrl() { return remoteInteractionsUrlRequest("CREDITS"); }

std::string ServerInteractions::learnMoreUrl() { return remoteInteractionsUrlRequest("LEARNMR"); }

std::string ServerInteractions::openUserSupportUrl() {
    std::string url = remoteInteractionsUrlRequest("SUPPORT");
    return url.empty() ? url : url + "&U=";
}

std::string ServerInteractions::openUserManualUrl() {
    std::string url = remoteInteractionsUrlRequest("USERMAN");
    return url.empty() ? url : url + "&U=";
}

void ServerInteractions::asyncPostUrl(const std::string& url) {
    // The old request goes first, so none of its events can reach the new one.
    connection_.reset();
    // Bytes left from a replaced request would otherwise stand at the start of the new reply.
    receiving_.clear();
    if (url.empty())
        return;
    platform::net::UrlRequest request;
    request.url = url;
    request.timeoutSeconds = requestTimeout_;
    request.caFile = platform::UserDefaults::standardUserDefaults().stringForKey(kCAFileKey).value_or("");
    connection_ = std::make_unique<platform::net::UrlConnection>(std::move(request), this);
}

void ServerInteractions::asyncReplySyccess(const std::string&) {}

void ServerInteractions::asyncReplyFailed() {}

void ServerInteractions::connectionDidReceiveResponse(platform::net::UrlConnection&,
                                                      const platform::net::UrlResponse&) {}

// The data may come in several pieces, so each is added at the end and nothing is decoded before
// the reply is whole.
void ServerInteractions::connectionDidReceiveData(platform::net::UrlConnection&,
                                                  const std::vector<std::uint8_t>& data) {
    receiving_.insert(receiving_.end(), data.begin(), data.end());
}

void ServerInteractions::connectionDidFinishLoading(platform::net::UrlConnection&) {
    std::string reply(receiving_.begin(), receiving_.end());
    // Text that is not UTF-8 is no reply: it would leave nothing to store.
    if (!platform::files::IsValidUtf8(reply)) {
        asyncReplyFailed();
        return;
    }
    asyncReplySyccess(reply);
}

void ServerInteractions::connectionDidFailWithError(platform::net::UrlConnection&, const std::string&) {
    asyncReplyFailed();
}

std::string ServerInteractions::currentAppleLanguage() { return platform::CurrentLanguage(); }

std::string ServerInteractions::urlCompliantSystemVersion() const {
    utsname info{};
    // uname can fail, and the address still needs a value for O.
    if (uname(&info) != 0)
        return "Linux";
    return std::string(info.sysname) + " " + info.release;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. "a b&c" gives
// "a%20b%26c", and "%" itself becomes "%25".
std::string ServerInteractions::safeReplaceUrlSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':')
            out += c;
        else
            out += "%" + HexPair(u);
    }
    return out;
}

std::string ServerInteractions::installationIdentifier(platform::UserDefaults& defaults) {
    static const std::regex kForm("([0-9A-F]{2}:){5}[0-9A-F]{2}");
    // The whole kept value must have the form of six upper-case pairs; a damaged or lower-case one
    // is replaced by a new identifier.
    if (auto kept = defaults.stringForKey(kDeviceIdentifierKey); kept && std::regex_match(*kept, kForm))
        return *kept;
    std::random_device random;
    std::array<std::uint8_t, 6> bytes{};
    // Takes the low eight bits of each draw. For the first byte, the step after the loop then sets
    // bit 1 and clears bit 0: 0x35 becomes 0x37, then 0x36.
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random() & 0xFF);
    // A locally administered unicast address: it cannot be taken for a real one.
    bytes[0] = static_cast<std::uint8_t>((bytes[0] | 0x02) & ~0x01);
    std::string identifier;
    // The colon goes before each pair but the first, giving 6 * 2 + 5 = 17 characters, which kForm
    // accepts on the next call.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        identifier += (i ? ":" : "") + HexPair(bytes[i]);
    // Stored before it is returned, so later addresses carry the same identifier.
    defaults.setObjectForKey(platform::Value(identifier), kDeviceIdentifierKey);
    defaults.synchronize();
    return identifier;
}
