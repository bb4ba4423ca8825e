// What the platform itself costs a native call, apart from the code of the library: one malloc
// and free (each native allocates its LoginCipher) and one read of the operating system's random
// source (each key pair reads it once). Compared between builds, they tell which part of a
// difference is the system's (or Wine's) rather than the code's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "tolvane/keys/RandomSource.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

void benchMallocFree(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(size);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.SetItemsProcessed(state.iterations());
}
// A LoginCipher's few bytes, and a TextBuffer's size; on several threads, whether the allocator
// serialises them.
BENCHMARK(benchMallocFree)->Arg(8)->Arg(1024)->ThreadRange(1, 8)->UseRealTime();

// One read of the random source: a source of its own per draw.
void benchRandomRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PrimeIndexSource(1).draw());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchRandomRead)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
