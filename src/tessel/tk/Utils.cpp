/*
 * Converts between decibels and linear amplitude, 20 dB being a factor of 10, and maps 0..1 onto
 * frequencies.
 */
#include "tessel/tk/Utils.h"

#include <cmath>

namespace Orbel::Tessel::TK::Utils {

float dB2Linear(float dB) { return powf(10.0f, 0.05f * dB); }

float Linear2dB(float x) { return 20.0f * log10f(x); }

float Norm2Hz(float norm, float minHz, float maxHz) { return minHz * powf(maxHz / minHz, norm); }

}  // namespace Orbel::Tessel::TK::Utils
