// Prints Google Benchmark results as "name value unit" lines, the table
// bench/run shows: a benchmark that counts bytes as MB/s, any other as its
// time per iteration in ms; and every row a benchmark adds with row().
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace table {

inline std::map<std::string, std::string>& units() {
  static std::map<std::string, std::string> u;
  return u;
}

// An extra row of the table, printed after the benchmark's own.
inline void row(benchmark::State& state, const std::string& name, double value, const char* unit) {
  state.counters[name] = benchmark::Counter(value);
  units()[name] = unit;
}

// The benchmark's own time is no row (it only sets up or adds rows).
inline void noTimeRow(benchmark::State& state) { state.SetLabel("no time row"); }

inline void print(const std::string& name, double value, const std::string& unit) {
  const int digits = value >= 100 ? 0 : value >= 10 ? 1 : 2;
  std::printf("%s %.*f %s\n", name.c_str(), digits, value, unit.c_str());
  std::fflush(stdout);
}

class Reporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.error_occurred) {
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), run.error_message.c_str());
        continue;
      }
      auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end())
        print(name, bytes->second.value / 1e6, "MB/s");
      else if (run.report_label != "no time row")
        print(name, run.GetAdjustedRealTime() * toMs(run.time_unit), "ms");
      for (const auto& [key, counter] : run.counters) {
        auto unit = units().find(key);
        if (unit != units().end()) print(key, counter.value, unit->second);
      }
    }
  }

 private:
  static double toMs(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-6;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kMillisecond: return 1;
      case benchmark::kSecond: return 1e3;
    }
    return 1;
  }
};

// Runs the registered benchmarks (command-line filters apply) and prints the table.
inline int runAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace table
