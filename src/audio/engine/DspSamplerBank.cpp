#include "audio/engine/DspSamplerBank.h"

#include <algorithm>

float DspSamplerGainFromUnit(float x) {
    if (x > 0.5f)
        return (x - 0.5f) * 2.0f * 12.0f;
    return x * 2.0f * 80.0f - 80.0f;
}

float DspSamplerSpeedFromUnit(float x) {
    float const speed = std::clamp(x, 0.0f, 1.0f) * 1.99f + 0.01f;
    return std::clamp(speed, 0.01f, 2.0f);
}
