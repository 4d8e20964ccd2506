// Keeps each benchmark's time per iteration (the median of repetitions where there are some,
// else the one run), so that a suite can print the engine's time beside a peer's at the end.
// Both the wall-clock and the CPU time are kept: CPU time is the steadier on a loaded machine.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
        times_[name] = r.GetAdjustedRealTime();
        cpuTimes_[name] = r.GetAdjustedCPUTime();
      }
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_.insert(name);
        times_[name] = r.GetAdjustedRealTime();
        cpuTimes_[name] = r.GetAdjustedCPUTime();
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

 private:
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
  std::set<std::string> medians_;
};
