/*
 * Takes one process sample and keeps its developer tools, the start times by pid of processes that
 * report one, and its groups, which are moved out only after developerTools has read the whole
 * sample.
 */
#include "models/ProcessReading.h"

#include <utility>

namespace tidra {

ProcessReading ProcessReading::take(const PerformanceServices::Sample& sample,
                                    const PerformanceServices::ToolFinder& developerTools, const std::string& home) {
  ProcessSample processes = sample();
  ProcessReading reading;
  reading.tools = developerTools(processes, home);
  for (const auto& process : processes.processes)
    if (process.started) reading.starts.emplace(process.pid, *process.started);
  reading.groups = std::move(processes.groups);
  return reading;
}

}  // namespace tidra
