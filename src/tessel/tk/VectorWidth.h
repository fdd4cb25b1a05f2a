#pragma once
// Which vector width the engine's side-by-side paths use. The 256-bit paths
// run where the processor has AVX2, unless ORBEL_SIMD=sse asks for the
// 128-bit ones (so that both are tested on any machine). Read once at
// start-up; the arithmetic is the same bit for bit at either width.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORBEL_TK_WIDE_VECTORS 1
#endif

namespace Orbel::Tessel::TK {

bool WideVectors();

}  // namespace Orbel::Tessel::TK
