// The cipher's decimal conversions at a short text (16 bytes), a long one (176) and the longest
// (1,023): bytes to digits and back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchInput.h"
#include "tolvane/numbers/DecimalDigits.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

const std::vector<std::int64_t> kDecimalSizes = {16, 176, 1023};

// The digits of 1,023 bytes and a little room.
constexpr std::size_t kDigitRoom = 2500;

void benchBytesToDecimal(benchmark::State& state) {
  const std::string input = benchText(static_cast<std::size_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  std::vector<char> out(kDigitRoom);
  for (auto _ : state) {
    std::optional<std::size_t> digits = bytesToDecimal(bytes, input.size(), out.data(), out.size());
    benchmark::DoNotOptimize(digits);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(benchBytesToDecimal)->ArgNames({"bytes"})->ArgsProduct({kDecimalSizes});

// The digits of the same bytes back to the bytes; 1,023 bytes give more digits than
// decimalToBytes takes, so the longest case is its longest input: 1,023 digits (425 bytes).
void benchDecimalToBytes(benchmark::State& state) {
  const std::string input = benchText(static_cast<std::size_t>(state.range(0)));
  std::vector<char> digits(kDigitRoom);
  const std::optional<std::size_t> count =
      bytesToDecimal(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                     digits.data(), digits.size());
  if (!count) {
    state.SkipWithError("the bytes gave no digits");
    return;
  }
  const std::size_t digitCount = *count < 1023 ? *count : 1023;
  std::vector<unsigned char> out(1024);
  for (auto _ : state) {
    std::optional<std::size_t> bytes =
        decimalToBytes(digits.data(), digitCount, out.data(), out.size());
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(digitCount));
}
BENCHMARK(benchDecimalToBytes)->ArgNames({"bytes"})->ArgsProduct({kDecimalSizes});

// The cipher values of a text of 176 bytes (85 residues of a 27-bit modulus, eight or nine
// digits each about as often) written one after another into a buffer of fixed size, as the
// plain form is: one store for a value below 10^8, the general writer above.
void benchWriteResidues(benchmark::State& state) {
  constexpr std::uint64_t kModulus = 123456791;
  std::vector<std::uint64_t> values(85);
  std::uint64_t x = 88172645463325252u;
  for (std::uint64_t& value : values) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    value = x % kModulus;
  }
  char out[85 * (kMaxDigits64 + 1) + 8];
  for (auto _ : state) {
    std::size_t length = 0;
    for (const std::uint64_t value : values) {
      char* p = out + length;
      length +=
          value < kSmallDecimalLimit ? writeSmallDecimal(value, 0, p) : writeDecimal(value, p);
      out[length++] = '-';
    }
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
  std::string expected;
  for (const std::uint64_t value : values) expected += std::to_string(value) + "-";
  if (std::string(out, expected.size()) != expected) {
    state.SkipWithError("the values' digits differ from std::to_string's");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(benchWriteResidues);

}  // namespace
