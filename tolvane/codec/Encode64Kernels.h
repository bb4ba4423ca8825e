#pragma once

#include <cstddef>

namespace tolvane {

// The vector kernels of encode64, one file per instruction set (Encode64Ssse3.cpp,
// Encode64Sse41.cpp, Encode64Avx2.cpp, Encode64Avx512Vbmi.cpp), defined where kX86Kernels
// (tolvane/cpu/CpuFeatures.h) holds. Each encodes groups of three bytes of the `count` bytes at
// `in` into characters at `out`, four groups (12 bytes) or more per step, reading only those
// `count` bytes, and returns the number of bytes encoded: a multiple of 12, or of 3 for the
// AVX-512 kernel, whose masked last step takes every whole group of a text of 48 bytes or more.
// The scalar code of Base64Codec.cpp encodes the rest. The processor must have the kernel's
// instruction set.
std::size_t encodeBlocksSsse3(char* out, const unsigned char* in, std::size_t count);
std::size_t encodeBlocksSse41(char* out, const unsigned char* in, std::size_t count);
std::size_t encodeBlocksAvx2(char* out, const unsigned char* in, std::size_t count);
std::size_t encodeBlocksAvx512Vbmi(char* out, const unsigned char* in, std::size_t count);

}  // namespace tolvane
