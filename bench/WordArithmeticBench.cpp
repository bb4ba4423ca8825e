// powerAll on the words of a generated key's size: a modulus that is the product of two
// four-digit primes, the few values of a short text and the many of a long one, and an exponent
// of encryption's size (7 bits) and of decryption's (27 bits); powerAll itself and each of its
// paths.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tolvane/numbers/WordArithmetic.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

constexpr std::uint64_t kModulus = std::uint64_t{9967} * 9973;

void benchPowerAll(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto exponent = static_cast<std::uint64_t>(state.range(1));
  const WordModulus modulus(kModulus);
  std::vector<std::uint64_t> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = (i * 7919 + 12345) % kModulus;
  // The values are raised in place, again and again: they stay residues, and the time of an
  // exponentiation does not depend on them.
  for (auto _ : state) {
    powerAll(values.data(), count, exponent, modulus);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
// 123 has 7 bits, 94620135 has 27 bits, 16 of them ones.
BENCHMARK(benchPowerAll)->ArgNames({"values", "exponent"})->ArgsProduct({{6, 85}, {123, 94620135}});

// One path of powerAll by its number in PowerAllPath, skipped where the processor lacks it; the
// counts also those of each number of vectors of the vector path (4, 8, ... 32 values).
void benchPowerAllPath(benchmark::State& state) {
  const auto path = static_cast<PowerAllPath>(state.range(0));
  const auto count = static_cast<std::size_t>(state.range(1));
  const auto exponent = static_cast<std::uint64_t>(state.range(2));
  const WordModulus modulus(kModulus);
  if (!canPowerAllWith(path, modulus)) {
    state.SkipWithError("the processor lacks this path");
    return;
  }
  std::vector<std::uint64_t> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = (i * 7919 + 12345) % kModulus;
  for (auto _ : state) {
    powerAllWith(path, values.data(), count, exponent, modulus);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(benchPowerAllPath)
    ->ArgNames({"path", "values", "exponent"})
    ->ArgsProduct({{static_cast<int>(PowerAllPath::kBarrett),
                    static_cast<int>(PowerAllPath::kAvx2)},
                   {4, 6, 8, 12, 16, 20, 32, 85},
                   {123, 94620135}});

}  // namespace
