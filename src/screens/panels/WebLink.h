#pragma once
// What the web panel does with an address it is asked to show. The two
// pseudo-addresses are how a page of the maker's server closes the panel or
// hides its toolbar; only http and https pages are ever opened.

#include <string>
#include <string_view>
#include <vector>

namespace WebLink {

enum class Kind {
    Close,        // "http://closebrowser..."
    HideToolbar,  // "http://closetoolbar..."
    External,     // an address of the platform's store, handed to the system
    Load,         // any other http or https page
    Refused,      // anything else, the empty address included
};

inline constexpr std::string_view kCloseBrowser = "http://closebrowser";
inline constexpr std::string_view kCloseToolbar = "http://closetoolbar";

// First match wins, in the order of Kind. A store address must still be a web address.
Kind classify(std::string_view address, std::vector<std::string> const& storePrefixes = {});

}  // namespace WebLink
