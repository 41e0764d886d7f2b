#include "models/ToolsOfSample.h"

#include <memory>

namespace tidra {

// The pool copies the work it is given, so the sample is shared; this copy goes on return and
// leaves the pool's the last one.
Job<std::vector<DeveloperTool>> toolsOf(const PerformanceServices& services, ProcessSample sample, std::string home) {
  auto find = [find = services.developerTools, sample = std::make_shared<const ProcessSample>(std::move(sample)),
               home = std::move(home)] { return find(*sample, home); };
  return runOn(Pool::utility, find);
}

}  // namespace tidra
