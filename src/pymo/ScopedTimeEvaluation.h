#pragma once
// Prints when its scope starts and how long it lasted.

#include <string>

namespace Pymo {

class ScopedTimeEvaluation {
public:
    explicit ScopedTimeEvaluation(char const* name);
    virtual ~ScopedTimeEvaluation();
    ScopedTimeEvaluation(ScopedTimeEvaluation const&) = delete;
    ScopedTimeEvaluation& operator=(ScopedTimeEvaluation const&) = delete;

    // The closing line for a scope of that many seconds: "Evaluated %s time mm:ss.mmm".
    static std::string EvaluatedText(char const* name, double seconds);

    char const* mpName;
    double mStartTime;
};

}  // namespace Pymo
