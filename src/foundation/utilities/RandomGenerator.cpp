#include "foundation/utilities/RandomGenerator.h"

#include <cmath>
#include <cstdlib>

namespace RandomGenerator {

namespace {
constexpr long kRange = 2147483647;

double nativeDouble() { return static_cast<double>(::random() % kRange) / static_cast<double>(kRange); }
}  // namespace

float randomizeNativeFloat() {
    // Values within half an ulp of 1 would round up to 1.0 in float.
    float value = static_cast<float>(nativeDouble());
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

float randomizeFloat() { return randomizeNativeFloat(); }

float randomizeFloatFrom(float from, float to) { return from + (to - from) * randomizeNativeFloat(); }

int randomizeIntFrom(int from, int to) {
    // Computed in double: in float the product can round up to the full span.
    long long span = static_cast<long long>(to) - from;
    double value = static_cast<double>(from) + static_cast<double>(span) * nativeDouble();
    int result = static_cast<int>(std::trunc(value));
    if (span > 0 && result >= to)
        result = to - 1;
    return result;
}

}  // namespace RandomGenerator
