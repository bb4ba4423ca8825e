#pragma once

#include "logincipher/PrimeTable.h"

// A uniformly distributed index into kPrimeTable (0 to kPrimeTableSize - 1) from the operating
// system's cryptographically strong random source, or kNoPrimeIndex when that source fails. Safe
// to call from any number of threads at once; keeps no state.
unsigned drawPrimeIndex();

// What drawPrimeIndex returns when the random source fails: outside the table, so no key-pair
// draw ever accepts it and a failing source can only make key generation fail.
inline constexpr unsigned kNoPrimeIndex = static_cast<unsigned>(kPrimeTableSize);

// The source of prime indices that makeKeyPair draws from.
using PrimeIndexDraw = unsigned (*)();
