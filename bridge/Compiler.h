#pragma once

// Every question the libraries ask of the compiler and the processor, answered here and only here:
// the rest of the code tests these macros and constants, never a compiler's or a processor's own.
// GCC and clang build the libraries (MinGW-w64's GCC for Windows); each answer has a portable
// fallback for any other compiler.

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define NATIVES_GNU_COMPATIBLE 1
#else
#define NATIVES_GNU_COMPATIBLE 0
#endif

// Inlined even where the compiler would rather call: the frame of a native, where a call of its
// own would cost more than the rest of the frame for a short text.
#if NATIVES_GNU_COMPATIBLE
#define NATIVES_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define NATIVES_ALWAYS_INLINE inline
#endif

// The x86-64 vector kernels: GCC or clang, whose target attribute compiles a function for an
// instruction set that the rest of the build does not assume, and whose runtime reads the
// processor's identification. On Windows only where the assembler makes every vector move
// unaligned (the Windows block of the top-level CMakeLists.txt): GCC aligns the stack there to 16
// bytes only, yet spills 32- and 64-byte vectors with aligned moves.
#if defined(__x86_64__) && NATIVES_GNU_COMPATIBLE && \
    (!defined(_WIN32) || defined(NATIVES_UNALIGNED_VECTOR_MOVES))
#define NATIVES_X86_KERNELS 1
#else
#define NATIVES_X86_KERNELS 0
#endif

// Whether the processor keeps the lowest byte of a word first.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define NATIVES_LITTLE_ENDIAN 1
#else
#define NATIVES_LITTLE_ENDIAN 0
#endif

// The GNU C library, whose memchr takes the fastest vector path of the processor it runs on
// (chosen as the library loads): the way to find a byte there. MinGW-w64's runtime has none such.
#if defined(__GLIBC__)
#define NATIVES_GLIBC 1
#else
#define NATIVES_GLIBC 0
#endif

// SSE2, which every x86-64 processor has: 16 bytes compared at once without asking the processor.
#if defined(__SSE2__)
#define NATIVES_HAS_SSE2 1
#else
#define NATIVES_HAS_SSE2 0
#endif

// A 128-bit integer type: 64-bit targets of GCC and clang. 32-bit targets (Windows x86) build the
// wide products from 32-bit halves.
#if defined(__SIZEOF_INT128__)
#define NATIVES_HAS_INT128 1
#else
#define NATIVES_HAS_INT128 0
#endif

namespace bridge {

inline constexpr bool kGnuCompatible = NATIVES_GNU_COMPATIBLE != 0;
inline constexpr bool kX86Kernels = NATIVES_X86_KERNELS != 0;
inline constexpr bool kLittleEndian = NATIVES_LITTLE_ENDIAN != 0;

// The bytes of `value` in the opposite order.
inline std::uint64_t byteSwap64(std::uint64_t value) {
#if NATIVES_GNU_COMPATIBLE
  return __builtin_bswap64(value);
#else
  std::uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i, value >>= 8) swapped = (swapped << 8) | (value & 0xFFu);
  return swapped;
#endif
}

// The number of zero bits above the highest one bit of `value`, which is not zero.
inline unsigned leadingZeros64(std::uint64_t value) {
#if NATIVES_GNU_COMPATIBLE
  return static_cast<unsigned>(__builtin_clzll(value));
#else
  unsigned count = 0;
  for (std::uint64_t bit = std::uint64_t{1} << 63; (value & bit) == 0; bit >>= 1) ++count;
  return count;
#endif
}

// The 128-bit product of a and b: its upper 64 bits returned, its lower 64 bits in `low`.
inline std::uint64_t multiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& low) {
#if NATIVES_HAS_INT128
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  low = static_cast<std::uint64_t>(product);
  return static_cast<std::uint64_t>(product >> 64);
#else
  // Four 32 x 32-bit products and their carries.
  constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
  const std::uint64_t aLow = a & kHalf, aHigh = a >> 32, bLow = b & kHalf, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
  low = (middle << 32) | (lowLow & kHalf);
  return highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
#endif
}

// The upper 64 bits of the 128-bit product of a and b.
inline std::uint64_t multiplyHigh(std::uint64_t a, std::uint64_t b) {
  std::uint64_t low = 0;
  return multiplyWide(a, b, low);
}

// Makes the compiler treat the memory at `bytes` as read here: stores to it before this point
// cannot be dropped as dead. Only GCC and clang have the means (an empty assembler statement that
// takes the pointer and clobbers memory); elsewhere it does nothing, and whoever needs the
// guarantee asks kGnuCompatible first.
inline void keepStores(const void* bytes) {
#if NATIVES_GNU_COMPATIBLE
  __asm__ __volatile__("" : : "r"(bytes) : "memory");
#else
  (void)bytes;
#endif
}

}  // namespace bridge
