#pragma once

// The vector instruction sets of x86-64 that the kernels use, and whether the processor has them.
// The kernels exist on x86-64 with GCC or clang, whose target attribute compiles a function for an
// instruction set that the rest of the build does not assume, and whose runtime reads the
// processor's identification. On Windows only where the assembler makes every vector move
// unaligned (the Windows block of the top-level CMakeLists.txt): GCC aligns the stack there to 16
// bytes only, yet spills 32-byte vectors with aligned moves.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    (!defined(_WIN32) || defined(NATIVES_UNALIGNED_VECTOR_MOVES))
#define NATIVES_X86_KERNELS 1
#else
#define NATIVES_X86_KERNELS 0
#endif

// Whether the processor keeps the lowest byte of a word first (the compiler tells; GCC or clang).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define NATIVES_LITTLE_ENDIAN 1
#else
#define NATIVES_LITTLE_ENDIAN 0
#endif

namespace tolvane {

// Whether this build has the x86-64 kernels. A dispatch tests it with `if constexpr`, so that a
// build without them refers to none.
inline constexpr bool kX86Kernels = NATIVES_X86_KERNELS != 0;

inline constexpr bool kLittleEndian = NATIVES_LITTLE_ENDIAN != 0;

enum class CpuFeature { kSsse3, kSse41, kAvx2 };

namespace cpu_detail {
struct CpuFeatureFlags {
  bool ssse3, sse41, avx2;
};

// Read once, as the library is loaded (CpuFeatures.cpp): the compiler's runtime reads the
// processor's identification, and for AVX2 also whether the system saves the 32-byte registers.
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
  }
  return false;
}

}  // namespace tolvane
