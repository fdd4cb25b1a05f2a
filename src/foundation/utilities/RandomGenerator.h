#pragma once
// Random numbers from the C library's random(), never seeded here, so a
// caller that wants another sequence seeds it itself.

namespace RandomGenerator {

// In [0, 1).
float randomizeNativeFloat();
float randomizeFloat();
float randomizeFloatFrom(float from, float to);
// From from up to, never including, to (for from < to).
int randomizeIntFrom(int from, int to);

}  // namespace RandomGenerator
