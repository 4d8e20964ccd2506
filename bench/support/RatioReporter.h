// Keeps each benchmark's time per iteration (the median of repetitions where there are some,
// else the one run), so that a suite can print the engine's time beside a peer's at the end.
// Both the wall-clock and the CPU time are kept: CPU time is the steadier on a loaded machine.
// Colour codes are written only where the library's own rule allows them (--benchmark_color,
// and "auto" only on a terminal), so that a script reading the output sees plain lines.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchmark::internal {
// The options the library gives its own console reporter from the command line's flags.
ConsoleReporter::OutputOptions GetOutputOptions(bool force_no_color);
}  // namespace benchmark::internal

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Made after benchmark::Initialize, which reads the flags. `tabular` asks for tabular
  // counters whatever the flags say.
  explicit RatioReporter(bool tabular = false) : ConsoleReporter(OptionsOf(tabular)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
        times_[name] = r.GetAdjustedRealTime();
        cpuTimes_[name] = r.GetAdjustedCPUTime();
        cpuSeconds_[name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      }
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_.insert(name);
        times_[name] = r.GetAdjustedRealTime();
        cpuTimes_[name] = r.GetAdjustedCPUTime();
        cpuSeconds_[name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Our time over theirs; false when either benchmark did not run.
  bool Ratio(const std::string& ours, const std::string& theirs, double* ratio) const {
    return Of(times_, ours, theirs, ratio);
  }
  // The same by CPU time.
  bool CpuRatio(const std::string& ours, const std::string& theirs, double* ratio) const {
    return Of(cpuTimes_, ours, theirs, ratio);
  }

  // A benchmark's CPU time per iteration in seconds; false when it did not run.
  bool CpuTime(const std::string& name, double* seconds) const {
    auto t = cpuSeconds_.find(name);
    if (t == cpuSeconds_.end()) return false;
    *seconds = t->second;
    return true;
  }

  // One comparison for PrintSpeeds: benchmark names with their "BM_", and the speed the
  // engine should reach (0: none).
  struct Speed {
    const char* ours;
    const char* theirs;
    double goal;
  };
  // "speed <ours> vs <theirs> N.NNx" by CPU time, their time over ours (above 1: the engine is
  // faster), beside the goal where there is one; pairs that did not run are left out.
  void PrintSpeeds(const std::vector<Speed>& speeds) const {
    for (const Speed& s : speeds) {
      double ratio;
      if (!CpuRatio(s.ours, s.theirs, &ratio)) continue;
      const char* ours = s.ours + (std::string(s.ours).rfind("BM_", 0) == 0 ? 3 : 0);
      const char* theirs = s.theirs + (std::string(s.theirs).rfind("BM_", 0) == 0 ? 3 : 0);
      if (s.goal > 0)
        std::printf("speed %-28s vs %-32s %6.2fx   goal >= %.1f\n", ours, theirs, 1 / ratio,
                    s.goal);
      else
        std::printf("speed %-28s vs %-32s %6.2fx\n", ours, theirs, 1 / ratio);
    }
  }

 private:
  static OutputOptions OptionsOf(bool tabular) {
    const int flags = benchmark::internal::GetOutputOptions(false);
    return static_cast<OutputOptions>((flags & OO_Color) | (tabular ? OO_Tabular : 0) |
                                      (flags & OO_Tabular));
  }

  static bool Of(const std::map<std::string, double>& times, const std::string& ours,
                 const std::string& theirs, double* ratio) {
    auto a = times.find(ours);
    auto b = times.find(theirs);
    if (a == times.end() || b == times.end() || b->second <= 0) return false;
    *ratio = a->second / b->second;
    return true;
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> cpuTimes_;
  std::map<std::string, double> cpuSeconds_;
  std::set<std::string> medians_;
};
