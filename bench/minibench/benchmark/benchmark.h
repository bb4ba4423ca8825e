#pragma once

// The part of Google Benchmark's interface that the benchmarks in bench/ use, for builds where
// Google Benchmark itself is missing: Debian packages it for Linux only, so the Windows build
// (mingw-w64) times the same benchmark sources with this driver (Benchmark.cpp).
//
// Each benchmark runs with growing iteration counts until one run lasts --benchmark_min_time
// seconds (0.5 by default); its time per iteration is wall-clock time, as Google Benchmark's
// "Time" column reports it. Options: --benchmark_filter=REGEX, --benchmark_min_time=SECONDS,
// --benchmark_repetitions=N (then the median of the N runs is printed as well).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace benchmark {

class State;

// The inputs and results of the benchmarks are kept from being optimised away: the value's
// address escapes into an assembler statement that may read and write all memory.
template <class T>
inline void DoNotOptimize(T&& value) {
  __asm__ __volatile__("" : : "r"(&value) : "memory");
}

inline void ClobberMemory() {
  __asm__ __volatile__("" : : : "memory");
}

using Function = void (*)(State&);

// One benchmark function with its argument lists and thread counts, as BENCHMARK registers it.
class Benchmark {
 public:
  Benchmark(const char* name, Function function);
  Benchmark* Arg(std::int64_t value);
  Benchmark* ArgNames(std::initializer_list<std::string> names);
  Benchmark* ArgsProduct(std::initializer_list<std::vector<std::int64_t>> lists);
  Benchmark* ThreadRange(int least, int most);
  // Time is always wall-clock time here.
  Benchmark* UseRealTime() { return this; }

  std::string name;
  Function function;
  std::vector<std::string> argNames;
  std::vector<std::vector<std::int64_t>> argumentSets;
  std::vector<int> threadCounts{1};
};

Benchmark* registerBenchmark(const char* name, Function function);

class State {
 public:
  struct [[maybe_unused]] Value {};
  class Iterator {
   public:
    explicit Iterator(State* state) : state_(state) {}
    Value operator*() const { return {}; }
    Iterator& operator++() {
      ++done_;
      return *this;
    }
    bool operator!=(const Iterator&) {
      if (done_ < state_->iterations_) return true;
      state_->finish();
      return false;
    }

   private:
    State* state_;
    std::int64_t done_ = 0;
  };

  State(std::int64_t iterations, const std::vector<std::int64_t>& arguments, int threadIndex)
      : iterations_(iterations), arguments_(arguments), threadIndex_(threadIndex) {}

  Iterator begin();
  Iterator end() { return Iterator(this); }

  std::int64_t range(std::size_t index) const { return arguments_.at(index); }
  std::int64_t iterations() const { return iterations_; }
  int thread_index() const { return threadIndex_; }
  void PauseTiming();
  void ResumeTiming();
  void SetBytesProcessed(std::int64_t bytes) { bytes_ = bytes; }
  void SetItemsProcessed(std::int64_t items) { items_ = items; }
  void SkipWithError(const char* message) {
    error_ = message;
    iterations_ = 0;
  }

  // What the driver reads after a run: the time of the loop, less the paused parts.
  double seconds() const { return seconds_; }
  std::int64_t bytes() const { return bytes_; }
  std::int64_t items() const { return items_; }
  const std::string& error() const { return error_; }

 private:
  void finish();

  std::int64_t iterations_;
  const std::vector<std::int64_t>& arguments_;
  int threadIndex_;
  std::int64_t start_ = 0;
  std::int64_t pauseStart_ = 0;
  std::int64_t paused_ = 0;
  double seconds_ = 0;
  std::int64_t bytes_ = 0;
  std::int64_t items_ = 0;
  std::string error_;
};

}  // namespace benchmark

#define NATIVES_BENCHMARK_NAME2(line) natives_benchmark_##line
#define NATIVES_BENCHMARK_NAME(line) NATIVES_BENCHMARK_NAME2(line)
#define BENCHMARK(function)                                                          \
  [[maybe_unused]] static ::benchmark::Benchmark* NATIVES_BENCHMARK_NAME(__LINE__) = \
      ::benchmark::registerBenchmark(#function, function)
