#include "tolvane/cpu/CpuFeatures.h"

namespace tolvane::cpu_detail {

namespace {

CpuFeatureFlags readCpuFeatureFlags() noexcept {
#if NATIVES_X86_KERNELS
  __builtin_cpu_init();
  return CpuFeatureFlags{
      __builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("sse4.1") != 0,
      __builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("avx512bw") != 0,
      // The VBMI kernel uses the byte masks of AVX-512BW too.
      __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0};
#else
  return CpuFeatureFlags{false, false, false, false, false};
#endif
}

}  // namespace

const CpuFeatureFlags kCpuFeatureFlags = readCpuFeatureFlags();

}  // namespace tolvane::cpu_detail
