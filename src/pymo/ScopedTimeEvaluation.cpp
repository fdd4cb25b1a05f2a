/*
 * Prints a line when a scope begins and another with its length, taken from a steady clock that
 * wall clock changes don't move.
 */
#include "pymo/ScopedTimeEvaluation.h"

#include <chrono>
#include <cstdio>

namespace Pymo {

namespace {
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

// Just the pointer is kept, so the name must outlive the object.
ScopedTimeEvaluation::ScopedTimeEvaluation(char const* name) : mpName(name) {
    std::printf("Start scoped evaluation for %s\n", mpName);
    mStartTime = Now();
}

ScopedTimeEvaluation::~ScopedTimeEvaluation() { std::fputs(EvaluatedText(mpName, Now() - mStartTime).c_str(), stdout); }

std::string ScopedTimeEvaluation::EvaluatedText(char const* name, double seconds) {
    int const ms = static_cast<int>(seconds * 1000.0);
    char const* format = "Evaluated %s time %02d:%02d.%03d\n";
    // Measures first, then prints into a string of that size; 83.5 s gives 01:23.500.
    int const size = std::snprintf(nullptr, 0, format, name, ms / 60000, (ms / 1000) % 60, ms % 1000);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, name, ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

}  // namespace Pymo
