// encode64 and decode64 over short and TextBuffer-sized inputs, and each path of encode64.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchInput.h"
#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/codec/Encode64Paths.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// Stops the benchmark with an error unless `out` holds the plain path's encoding of `input`: a
// path or a dispatch that wrote other characters timed nothing worth reading.
void checkEncoding(benchmark::State& state, const std::string& input, const char* out) {
  char expected[encodedLength(kTextBufferSize - 1) + 1] = {};
  encode64With(Encode64Path::kScalar, expected,
               reinterpret_cast<const unsigned char*>(input.data()), input.size());
  if (std::string(out) != expected)
    state.SkipWithError("the encoding differs from the plain path's");
}

void benchEncode64(benchmark::State& state) {
  const std::string input = benchBytes(static_cast<std::size_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  char out[encodedLength(kTextBufferSize - 1) + 1] = {};
  for (auto _ : state) {
    encode64(bytes, input.size(), out, sizeof out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  checkEncoding(state, input, out);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
// The small sizes of short texts, where the dispatch's choice between the vector paths and the
// scalar one shows, and the longest text.
const std::vector<std::int64_t> kEncodeSizes = {16, 24, 32, 48, 64, 96, 100, 128, 1023};
BENCHMARK(benchEncode64)->ArgNames({"bytes"})->ArgsProduct({kEncodeSizes});

// One path of encode64 by its number in Encode64Path, skipped where the processor lacks it.
void benchEncode64Path(benchmark::State& state) {
  const auto path = static_cast<Encode64Path>(state.range(0));
  if (!canEncode64With(path)) {
    state.SkipWithError("the processor lacks this path");
    return;
  }
  const std::string input = benchBytes(static_cast<std::size_t>(state.range(1)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  char out[encodedLength(kTextBufferSize - 1) + 1] = {};
  for (auto _ : state) {
    encode64With(path, out, bytes, input.size());
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  checkEncoding(state, input, out);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(benchEncode64Path)
    ->ArgNames({"path", "bytes"})
    ->ArgsProduct({{static_cast<int>(Encode64Path::kScalar), static_cast<int>(Encode64Path::kSsse3),
                    static_cast<int>(Encode64Path::kSse41), static_cast<int>(Encode64Path::kAvx2),
                    static_cast<int>(Encode64Path::kAvx512Vbmi)},
                   kEncodeSizes});

// encode64's choice of a path for the length and the path chosen, without encode64's checks of the
// output's room: beside each path on its own, what the dispatch costs, and from which length a
// vector path pays.
void benchEncode64Dispatched(benchmark::State& state) {
  const std::string input = benchBytes(static_cast<std::size_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  char out[encodedLength(kTextBufferSize - 1) + 1] = {};
  for (auto _ : state) {
    encode64With(encode64PathFor(input.size()), out, bytes, input.size());
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  checkEncoding(state, input, out);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(benchEncode64Dispatched)->ArgNames({"bytes"})->ArgsProduct({kEncodeSizes});

void benchDecode64(benchmark::State& state) {
  const std::string bytes = benchBytes(static_cast<std::size_t>(state.range(0)));
  char text[encodedLength(kTextBufferSize - 1) + 1] = {};
  const std::optional<std::size_t> length = encode64(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text, sizeof text);
  unsigned char out[kTextBufferSize] = {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode64(std::string_view(text, length.value_or(0)), out, sizeof out));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(benchDecode64)->Arg(16)->Arg(100)->Arg(1023);

}  // namespace
