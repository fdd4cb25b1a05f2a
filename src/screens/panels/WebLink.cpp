/*
 * Sorts an address by the first test it meets; the pseudo-addresses come first because they are
 * http addresses too and would otherwise pass as pages.
 */
#include "screens/panels/WebLink.h"

#include "platform/net/OpenUrl.h"

namespace WebLink {

Kind classify(std::string_view address, std::vector<std::string> const& storePrefixes) {
    if (address.starts_with(kCloseBrowser))
        return Kind::Close;
    if (address.starts_with(kCloseToolbar))
        return Kind::HideToolbar;
    if (!platform::net::IsWebAddress(address))
        return Kind::Refused;
    // An empty prefix is skipped, since every address starts with it.
    for (auto const& prefix : storePrefixes)
        if (!prefix.empty() && address.starts_with(prefix))
            return Kind::External;
    return Kind::Load;
}

}  // namespace WebLink
