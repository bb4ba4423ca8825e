#pragma once

#include <cstdint>

// Euclid's algorithm with truncating remainders (the sign follows a): gcdInt(a, 0) is a.
std::int32_t gcdInt(std::int32_t a, std::int32_t b);
