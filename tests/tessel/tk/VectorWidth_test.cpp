#include "tessel/tk/VectorWidth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Run once as it comes and once with ORBEL_SIMD=sse: the second run must
// really be on the narrow paths.
TEST(VectorWidth, WideWhereTheProcessorHasAvx2UnlessNarrowIsAsked) {
    char const* asked = std::getenv("ORBEL_SIMD");
    bool const narrow = asked != nullptr && std::strcmp(asked, "sse") == 0;
#ifdef ORBEL_TK_WIDE_VECTORS
    __builtin_cpu_init();
    EXPECT_EQ(Orbel::Tessel::TK::WideVectors(), !narrow && __builtin_cpu_supports("avx2"));
#else
    EXPECT_FALSE(Orbel::Tessel::TK::WideVectors());
#endif
}
