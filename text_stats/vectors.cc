/*
 * Holds one switch, set from the processor's features during static initialization, that later
 * calls can turn off or back on.
 */
#include "text_stats/vectors.h"

namespace {

#ifdef TEXTAN_AVX2_LOOPS

bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#else

bool cpu_has_avx2() { return false; }

#endif

bool vector_loops = cpu_has_avx2();

}  // namespace

bool vector_loops_enabled() { return vector_loops; }
// Asking for true without both AVX2 and popcnt leaves the switch false.
void enable_vector_loops(bool enabled) { vector_loops = enabled && cpu_has_avx2(); }
