// The native to64frombits through the fake JNIEnv: copy-in, encode64 and the result array.
#include <benchmark/benchmark.h>
#include <com_tovarek_halvessa_common_LoginControl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bench/BenchInput.h"
#include "tests/support/FakeJni.h"

namespace {

void benchTo64FromBits(benchmark::State& state) {
  const std::string text = benchText(static_cast<std::size_t>(state.range(0)));
  // The fake keeps every call and every array it made; a fresh one now and then keeps its memory
  // small, outside the timing.
  constexpr std::int64_t kCallsPerFake = 1024;
  std::optional<FakeJni> jni;
  jbyteArray argument = nullptr;
  std::int64_t calls = 0;
  for (auto _ : state) {
    if (calls++ % kCallsPerFake == 0) {
      state.PauseTiming();
      jni.emplace();
      argument = jni->array(text);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(
        Java_com_tovarek_halvessa_common_LoginControl_to64frombits(jni->env(), nullptr, argument));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(benchTo64FromBits)->Arg(16)->Arg(100)->Arg(1023);

}  // namespace
