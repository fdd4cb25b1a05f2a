/*
 * Picks one language tag by trying candidates in order of preference and taking the first that
 * survives cleaning. CurrentLanguage gathers the stored default and the environment, then hands
 * them to LanguageFrom, which passes each through Clean.
 */
#include "platform/defaults/Language.h"

#include <cstdlib>

#include "platform/defaults/UserDefaults.h"

namespace platform {

namespace {

bool Allowed(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

std::string Clean(std::string const& value) {
    // Without a colon find gives npos and substr keeps the whole value.
    std::string v = value.substr(0, value.find(':'));  // LANGUAGE lists several
    std::size_t n = 0;
    while (n < v.size() && Allowed(v[n]))
        ++n;
    v.resize(n);
    // Tested after the cut, so "C.UTF-8" has become "C" and is passed over too.
    if (v == "C" || v == "POSIX")
        return {};
    return v;
}

}  // namespace

std::string LanguageFrom(std::string const& appleLanguagesFirst, char const* language, char const* lcAll,
                         char const* lcMessages, char const* lang) {
    if (auto v = Clean(appleLanguagesFirst); !v.empty())
        return v;
    for (char const* e : {language, lcAll, lcMessages, lang}) {
        if (!e)
            continue;
        if (auto v = Clean(e); !v.empty())
            return v;
    }
    return "en";
}

std::string CurrentLanguage() {
    std::string first;
    // A missing key, an empty array or a first element that is not a string leaves first empty.
    if (auto languages = UserDefaults::standardUserDefaults().objectForKey("AppleLanguages")) {
        if (auto const* list = languages->array(); list && !list->empty())
            if (auto const* s = list->front().string())
                first = *s;
    }
    return LanguageFrom(first, std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                        std::getenv("LANG"));
}

}  // namespace platform
