#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

// The vector kernels of powerAll, one file per instruction set, defined where kX86Kernels
// (tolvane/cpu/CpuFeatures.h) holds: what powerAll does, for an odd modulus n below 2^31.

// On AVX2 vectors (PowerAllAvx2.cpp); the processor must have AVX2.
void powerAllAvx2(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
                  std::uint64_t n);

}  // namespace tolvane
