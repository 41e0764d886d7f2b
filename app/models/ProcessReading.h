#pragma once

#include "performance/DeveloperTool.h"
#include "performance/ProcessGroup.h"
#include "services/PerformanceServices.h"

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tidra {

// What a screen or the monitor keeps of one sampling of the processes: their groups, when each
// started and the developer tools among them.
struct ProcessReading {
  std::vector<ProcessGroup> groups;
  std::map<pid_t, std::chrono::system_clock::time_point> starts;
  std::vector<DeveloperTool> tools;

  // Samples with `sample` and finds the tools with `developerTools` for the owner whose home is
  // given, in one go: meant for one worker job, which also frees the sample, a record of every
  // process.
  static ProcessReading take(const PerformanceServices::Sample& sample,
                             const PerformanceServices::ToolFinder& developerTools, const std::string& home);
};

}  // namespace tidra
