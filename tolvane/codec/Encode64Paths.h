#pragma once

#include <cstddef>

#include "tolvane/cpu/CpuFeatures.h"

namespace tolvane {

// The ways encode64 can turn bytes into characters: the plain one everywhere, and on x86-64 (GCC
// or Clang) byte shuffles over 16 bytes (SSSE3, SSE4.1), 32 bytes (AVX2) or byte permutes over
// 64 (AVX-512 VBMI). All of them write the
// same characters. encode64 takes the path of encode64PathFor on each call; the tests and
// benchmarks name each one to check and measure it on its own.
enum class Encode64Path { kScalar, kSsse3, kSse41, kAvx2, kAvx512Vbmi };

// Whether this build and this processor can run `path`: what the tests and benchmarks ask before
// they name a path.
inline bool canEncode64With(Encode64Path path) {
  switch (path) {
    case Encode64Path::kScalar:
      return true;
    case Encode64Path::kSsse3:
      return cpuHas(CpuFeature::kSsse3);
    case Encode64Path::kSse41:
      return cpuHas(CpuFeature::kSse41);
    case Encode64Path::kAvx2:
      return cpuHas(CpuFeature::kAvx2);
    case Encode64Path::kAvx512Vbmi:
      return cpuHas(CpuFeature::kAvx512Vbmi);
  }
  return false;
}

// The path that encode64 takes for `count` bytes in this build and on this processor: the
// fastest the processor has, or the scalar one below the length from which a vector path pays.
Encode64Path encode64PathFor(std::size_t count);

// Writes the encodedLength(count) characters of the `count` bytes at `in`, then a zero byte, to
// `out`, which must have room for them, on `path`, which canEncode64With must accept. Reads only
// the `count` bytes at `in`.
void encode64With(Encode64Path path, char* out, const unsigned char* in, std::size_t count);

}  // namespace tolvane
