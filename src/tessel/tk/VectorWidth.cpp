#include "tessel/tk/VectorWidth.h"

#include <cstdlib>
#include <cstring>

namespace Orbel::Tessel::TK {
namespace {

bool Detect() {
#ifdef ORBEL_TK_WIDE_VECTORS
    char const* asked = std::getenv("ORBEL_SIMD");
    if (asked != nullptr && std::strcmp(asked, "sse") == 0)
        return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

bool WideVectors() {
    static bool const wide = Detect();
    return wide;
}

namespace {

// Before main, so the render thread never makes the first reading.
bool const gReadAtStartUp = WideVectors();

}  // namespace

}  // namespace Orbel::Tessel::TK
