// What the platform itself costs a native call, apart from the code of the library: one malloc
// and free (each native allocates its LoginCipher), one read of the operating system's random
// source (each key pair reads it once), and the C library's copies, fills and length counts.
// Compared between builds, they tell which part of a difference is the system's (or Wine's)
// rather than the code's; beside them the library's own fill and length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "bench/BenchJni.h"
#include "tolvane/LoginCipher.h"
#include "tolvane/keys/RandomSource.h"
#include "tolvane/secret/Wipe.h"
#include "tolvane/text/TextLength.h"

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

// Exactly the allocation of every native call, on one thread: tools/bench-windows takes the
// difference between two builds out of each native's time.
void benchMallocFreeOfLoginCipher(benchmark::State& state) {
  for (auto _ : state) {
    void* block = std::malloc(sizeof(LoginCipher));
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchMallocFreeOfLoginCipher);

// The C library's memcpy, memset and strnlen (on Windows the system's or mingw-w64's own), on
// sizes that the natives pass them: a password's 16 bytes and a text buffer's 1,024.
void benchMemcpy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<char> from(size, 'q');
  std::vector<char> to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(benchMemcpy)->Arg(16)->Arg(1024);

// The copy of the natives' benchmarks' JNIEnv beside memcpy: glibc's memcpy itself on Linux, the
// driver's own code under Wine.
void benchDriverCopy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<char> from(size);
  for (std::size_t i = 0; i < size; ++i) from[i] = static_cast<char>('a' + i % 26);
  std::vector<char> to(size);
  for (auto _ : state) {
    BenchJni::copyBytes(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  }
  if (to != from) state.SkipWithError("the copy differs");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(benchDriverCopy)->Arg(16)->Arg(1024);

void benchMemset(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<char> to(size);
  for (auto _ : state) {
    std::memset(to.data(), 0, size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(benchMemset)->Arg(16)->Arg(1024);

// The library's own fill and length, which the natives take in place of memset and strnlen: the
// wipe of the sizes above, and the length of an argument of 16 or 1,000 bytes right after the copy
// that brought it in (BenchJni's), as a native finds it.
void benchWipeBytes(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<char> to(size, 'q');
  for (auto _ : state) {
    wipeBytes(to.data(), size);
    benchmark::ClobberMemory();
  }
  if (std::count(to.begin(), to.end(), '\0') != state.range(0)) state.SkipWithError("not wiped");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(benchWipeBytes)->Arg(16)->Arg(1024);

void benchTextLengthAfterCopy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<char> from(size, 'q');
  std::vector<char> to(size + 1);
  std::size_t length = 0;
  for (auto _ : state) {
    BenchJni::copyBytes(to.data(), from.data(), size);
    benchmark::ClobberMemory();
    length = textLength(to.data(), size);
    benchmark::DoNotOptimize(length);
  }
  if (length != size) state.SkipWithError("textLength miscounted");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(benchTextLengthAfterCopy)->Arg(16)->Arg(1000);

// A text of 1,024 characters in a buffer of 1,025.
void benchStrnlen(benchmark::State& state) {
  std::vector<char> text(1025, 'q');
  text.back() = '\0';
  std::size_t length = 0;
  for (auto _ : state) {
    char* bytes = text.data();
    benchmark::DoNotOptimize(bytes);
    length = strnlen(bytes, text.size());
    benchmark::DoNotOptimize(length);
  }
  if (length != 1024) state.SkipWithError("strnlen miscounted");
  state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(benchStrnlen);

// The system's random source itself, 32 bytes a read: BCryptGenRandom on Windows, the getrandom
// system call elsewhere, as RandomSource calls them.
bool systemRandom(unsigned char* bytes, std::size_t size) {
#if defined(_WIN32)
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
#else
  return syscall(SYS_getrandom, bytes, size, 0u) == static_cast<long>(size);
#endif
}

void benchSystemRandom(benchmark::State& state) {
  unsigned char bytes[32] = {};
  bool allRead = true;
  for (auto _ : state) {
    allRead = systemRandom(bytes, sizeof bytes) && allRead;
    benchmark::DoNotOptimize(bytes);
  }
  if (!allRead) state.SkipWithError("the random source failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchSystemRandom);

// One read of the random source: a source of its own per draw.
void benchRandomRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PrimeIndexSource(1).draw());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchRandomRead)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
