#pragma once

namespace Orbel::Tessel::TK::Utils {

// 3.1415927 as a float: the engine's filter designs are defined with it.
inline constexpr float kPi = 3.1415927f;

float dB2Linear(float dB);
float Linear2dB(float x);
// Maps 0..1 logarithmically onto minHz..maxHz.
float Norm2Hz(float norm, float minHz, float maxHz);

}  // namespace Orbel::Tessel::TK::Utils

namespace Orbel::Tessel::TK {
using Utils::dB2Linear;
using Utils::Linear2dB;
}  // namespace Orbel::Tessel::TK
