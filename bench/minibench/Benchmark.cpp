// The driver of benchmark/benchmark.h: runs every registered benchmark whose name matches the
// filter and prints its wall-clock time per iteration.
#include "benchmark/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

namespace benchmark {

namespace {

// The steady clock never runs backwards, so the difference of two readings stays valid even when
// the system time is adjusted during a run.
std::int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A function-local static is built on first use, so the BENCHMARK objects of other source files
// can register during static initialisation, whatever order those files are initialised in.
std::vector<Benchmark*>& registered() {
  static std::vector<Benchmark*> benchmarks;
  return benchmarks;
}

struct Options {
  std::string filter = ".";
  double minSeconds = 0.5;
  int repetitions = 1;
};

// Options as Google Benchmark spells them; anything else ends the program.
Options optionsOf(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Returns the text after the prefix `name`, or null when the option does not begin with it.
    // The pointer leads into `option`, so it is valid only within this pass of the loop.
    const auto valueOf = [&option](const char* name) -> const char* {
      const std::size_t length = std::strlen(name);
      return option.compare(0, length, name) == 0 ? option.c_str() + length : nullptr;
    };
    if (const char* filter = valueOf("--benchmark_filter=")) {
      options.filter = filter;
    } else if (const char* seconds = valueOf("--benchmark_min_time=")) {
      options.minSeconds = std::strtod(seconds, nullptr);
    } else if (const char* repetitions = valueOf("--benchmark_repetitions=")) {
      // atoi gives 0 for text that is not a number, which is raised to one repetition here.
      options.repetitions = std::max(1, std::atoi(repetitions));
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      std::exit(2);
    }
  }
  return options;
}

// The totals of one run over its threads: iterations, items and bytes are sums, while the time is
// a maximum.
struct Run {
  double seconds = 0;  // wall-clock time of the slowest thread's loop
  std::int64_t iterations = 0;
  std::int64_t items = 0;
  std::int64_t bytes = 0;
  std::string error;
};

// `iterations` on each of `threads` threads at once.
Run runOnce(const Benchmark& benchmark, const std::vector<std::int64_t>& arguments, int threads,
            std::int64_t iterations) {
  // Each State keeps a reference to `arguments`, so the caller's list has to outlive the run.
  std::vector<State> states;
  states.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) states.emplace_back(iterations, arguments, t);
  if (threads == 1) {
    // A single thread runs on the caller's own, without starting a worker.
    benchmark.function(states[0]);
  } else {
    std::vector<std::thread> workers;
    for (State& state : states) workers.emplace_back(benchmark.function, std::ref(state));
    for (std::thread& worker : workers) worker.join();
  }
  // As Google Benchmark counts them: the iterations of all threads, in the wall-clock time.
  Run run;
  run.iterations = iterations * threads;
  for (const State& state : states) {
    run.seconds = std::max(run.seconds, state.seconds());
    run.items += state.items();
    run.bytes += state.bytes();
    if (!state.error().empty()) run.error = state.error();
  }
  return run;
}

// Grows the iteration count as Google Benchmark does until a run lasts the minimum time.
Run measure(const Benchmark& benchmark, const std::vector<std::int64_t>& arguments, int threads,
            double minSeconds) {
  std::int64_t iterations = 1;
  for (;;) {
    const Run run = runOnce(benchmark, arguments, threads, iterations);
    // A skipped benchmark has to return here, because its time would not grow with the iteration
    // count. The limit of a billion ends the search for loops too short to reach the minimum time.
    if (!run.error.empty() || run.seconds >= minSeconds || iterations >= 1'000'000'000) return run;
    // Aims 40% beyond the minimum, at most tenfold per step. With a minimum of 0.5 s, 1000
    // iterations in 0.1 s give a factor of 7 and so 7000 next; a time of zero takes the factor 10
    // and avoids the division.
    const double factor = run.seconds <= 0 ? 10.0 : std::min(10.0, 1.4 * minSeconds / run.seconds);
    // The +1 guarantees progress: 1 iteration times 1.4 would be cut back to 1.
    iterations = std::max(iterations + 1,
                          static_cast<std::int64_t>(static_cast<double>(iterations) * factor));
  }
}

// Builds the name that is printed and that the filter is matched against, such as
// benchPowerAll/values:6/exponent:123. An argument without a name appears as its bare value, and
// the thread count only when the benchmark has several.
std::string nameOf(const Benchmark& benchmark, const std::vector<std::int64_t>& arguments,
                   int threads) {
  std::string name = benchmark.name;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    name += '/';
    if (i < benchmark.argNames.size()) name += benchmark.argNames[i] + ':';
    name += std::to_string(arguments[i]);
  }
  if (benchmark.threadCounts.size() > 1) {
    name += "/real_time/threads:" + std::to_string(threads);
  }
  return name;
}

void print(const std::string& name, const Run& run) {
  if (!run.error.empty()) {
    std::printf("%-48s ERROR OCCURRED: '%s'\n", name.c_str(), run.error.c_str());
    return;
  }
  // With several threads this is the wall-clock time divided by the iterations of all of them: 4
  // threads doing 1000 each in 1 ms give 250 ns.
  const double nanoseconds = run.seconds * 1e9 / static_cast<double>(run.iterations);
  std::printf("%-48s %12.1f ns %12lld", name.c_str(), nanoseconds,
              static_cast<long long>(run.iterations));
  if (run.items > 0)
    std::printf(" items_per_second=%.4g/s", static_cast<double>(run.items) / run.seconds);
  if (run.bytes > 0)
    std::printf(" bytes_per_second=%.4g/s", static_cast<double>(run.bytes) / run.seconds);
  std::printf("\n");
}

}  // namespace

Benchmark::Benchmark(const char* benchmarkName, Function benchmarkFunction)
    : name(benchmarkName), function(benchmarkFunction) {}

Benchmark* Benchmark::Arg(std::int64_t value) {
  argumentSets.push_back({value});
  return this;
}

Benchmark* Benchmark::ArgNames(std::initializer_list<std::string> names) {
  argNames = names;
  return this;
}

// Every combination, the last list varying fastest.
Benchmark* Benchmark::ArgsProduct(std::initializer_list<std::vector<std::int64_t>> lists) {
  // Starts from one empty combination, which each list extends by each of its values: {6, 85} and
  // {123, 94620135} give 6/123, 6/94620135, 85/123 and 85/94620135.
  std::vector<std::vector<std::int64_t>> product{{}};
  for (const std::vector<std::int64_t>& list : lists) {
    std::vector<std::vector<std::int64_t>> longer;
    for (const std::vector<std::int64_t>& prefix : product) {
      for (const std::int64_t value : list) {
        longer.push_back(prefix);
        longer.back().push_back(value);
      }
    }
    product = longer;
  }
  argumentSets.insert(argumentSets.end(), product.begin(), product.end());
  return this;
}

// least, then doubled up to most, and most itself.
Benchmark* Benchmark::ThreadRange(int least, int most) {
  // Drops the default count of 1. `least` must be at least 1, since doubling 0 would never reach
  // `most`; 1 to 8 gives 1, 2, 4, 8.
  threadCounts.clear();
  for (int threads = least; threads < most; threads *= 2) threadCounts.push_back(threads);
  threadCounts.push_back(most);
  return this;
}

Benchmark* registerBenchmark(const char* name, Function function) {
  // The list holds pointers, so the one returned for chained calls such as Arg stays valid while
  // the list grows.
  registered().push_back(new Benchmark(name, function));
  return registered().back();
}

State::Iterator State::begin() {
  // The range-for calls begin() once on entering the loop, so a benchmark's setup before it is not
  // timed.
  start_ = nowNanoseconds();
  return Iterator(this);
}

void State::PauseTiming() {
  pauseStart_ = nowNanoseconds();
}

void State::ResumeTiming() {
  // Adds up the pauses, each measured from the latest PauseTiming, which therefore has to come
  // first.
  paused_ += nowNanoseconds() - pauseStart_;
}

// Called by the iterator's comparison once the iterations are used up, so work after the loop is
// not timed either.
void State::finish() {
  seconds_ = static_cast<double>(nowNanoseconds() - start_ - paused_) * 1e-9;
}

}  // namespace benchmark

int main(int argc, char** argv) {
  using namespace benchmark;
  const Options options = optionsOf(argc, argv);
  const std::regex filter(options.filter);
  std::printf("%-48s %15s %12s\n", "Benchmark", "Time", "Iterations");
  for (const Benchmark* benchmark : registered()) {
    std::vector<std::vector<std::int64_t>> argumentSets = benchmark->argumentSets;
    // A benchmark without arguments still runs once, with an empty list.
    if (argumentSets.empty()) argumentSets.emplace_back();
    for (const std::vector<std::int64_t>& arguments : argumentSets) {
      for (const int threads : benchmark->threadCounts) {
        const std::string name = nameOf(*benchmark, arguments, threads);
        if (!std::regex_search(name, filter)) continue;
        std::vector<Run> runs;
        for (int r = 0; r < options.repetitions; ++r) {
          runs.push_back(measure(*benchmark, arguments, threads, options.minSeconds));
          print(name, runs.back());
        }
        // The sort comes after each run has been printed in its order. For an even number of runs
        // the upper of the two middle ones is taken: index 2 of 4.
        if (runs.size() > 1 && runs[0].error.empty()) {
          // The run of the median time per iteration.
          std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
            return a.seconds / static_cast<double>(a.iterations) <
                   b.seconds / static_cast<double>(b.iterations);
          });
          print(name + "_median", runs[runs.size() / 2]);
        }
      }
    }
  }
  std::fflush(stdout);
  return 0;
}
