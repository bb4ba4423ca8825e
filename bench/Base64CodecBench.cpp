// encode64 and decode64 over short and TextBuffer-sized inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchInput.h"
#include "logincipher/Base64Alphabet.h"
#include "logincipher/LoginCipher.h"

namespace {

void benchEncode64(benchmark::State& state) {
  const std::string input = benchBytes(static_cast<std::size_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  const auto length = static_cast<int>(input.size());
  char out[encodedLength(kTextBufferSize - 1) + 1] = {};
  LoginCipher cipher;
  for (auto _ : state) {
    cipher.encode64(out, sizeof out, bytes, length);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(benchEncode64)->Arg(16)->Arg(100)->Arg(1023);

void benchDecode64(benchmark::State& state) {
  const std::string bytes = benchBytes(static_cast<std::size_t>(state.range(0)));
  char text[encodedLength(kTextBufferSize - 1) + 1] = {};
  LoginCipher cipher;
  cipher.encode64(text, sizeof text, reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  TextBuffer out = {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(cipher.decode64(out, text));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(benchDecode64)->Arg(16)->Arg(100)->Arg(1023);

}  // namespace
