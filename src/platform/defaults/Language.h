#pragma once
// The user's current language for the pages we serve and the requests we
// send: the first of the user default "AppleLanguages", else the first of
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Only letters and "-" are kept (a
// value is cut at the first other character: "de_DE.UTF-8" gives "de");
// "C", "POSIX" and empty values are passed over; "en" when nothing is left.

#include <string>

namespace platform {

std::string CurrentLanguage();
// The same rule over given values, for tests.
std::string LanguageFrom(std::string const& appleLanguagesFirst, char const* language, char const* lcAll,
                         char const* lcMessages, char const* lang);

}  // namespace platform
