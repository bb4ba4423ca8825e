#pragma once

// Whether the processor has the vector instruction sets of x86-64 that the kernels use. Which
// builds have the kernels at all is bridge/Compiler.h's answer (NATIVES_X86_KERNELS).

#include "bridge/Compiler.h"

namespace tolvane {

// Whether this build has the x86-64 kernels. A dispatch tests it with `if constexpr`, so that a
// build without them refers to none.
using bridge::kX86Kernels;

using bridge::kLittleEndian;

enum class CpuFeature { kSsse3, kSse41, kAvx2, kAvx512Bw, kAvx512Vbmi };

namespace cpu_detail {
struct CpuFeatureFlags {
  bool ssse3, sse41, avx2, avx512bw, avx512vbmi;
};

// Read once, as the library is loaded (CpuFeatures.cpp): the compiler's runtime reads the
// processor's identification, and for AVX2 and AVX-512 also whether the system saves the 32- and
// 64-byte registers and the mask registers.
// A variable set before any call, not a function's static: the guard of a static made on first
// use would take the threads library into the Windows DLLs.
extern const CpuFeatureFlags kCpuFeatureFlags;
}  // namespace cpu_detail

// Whether this build has kernels for `feature` and the processor can run them.
inline bool cpuHas(CpuFeature feature) {
  const cpu_detail::CpuFeatureFlags& flags = cpu_detail::kCpuFeatureFlags;
  switch (feature) {
    case CpuFeature::kSsse3:
      return flags.ssse3;
    case CpuFeature::kSse41:
      return flags.sse41;
    case CpuFeature::kAvx2:
      return flags.avx2;
    case CpuFeature::kAvx512Bw:
      return flags.avx512bw;
    case CpuFeature::kAvx512Vbmi:
      return flags.avx512vbmi;
  }
  return false;
}

}  // namespace tolvane
