// The SSE4.1 kernel of encode64: 16 characters per step, looked up by byte shuffles and blends.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include "tolvane/codec/Encode64Kernels.h"
#include "tolvane/codec/Encode64VectorSteps.h"

namespace tolvane {

// Four groups (12 bytes of `in`) into 16 characters at `out` per step, while the step's 16 bytes
// lie within the `count` bytes at `in`: it never reads past them.
__attribute__((target("sse4.1"))) std::size_t encodeBlocksSse41(char* out, const unsigned char* in,
                                                                std::size_t count) {
  const encode64_steps::AlphabetRowRegisters rows = encode64_steps::alphabetRowRegisters();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 12, out += 16) {
    const __m128i values =
        encode64_steps::sextetsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), encode64_steps::charactersOf(values, rows));
  }
  return i;
}

}  // namespace tolvane
#endif
