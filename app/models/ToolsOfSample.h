#pragma once

#include "performance/DeveloperTool.h"
#include "performance/ProcessSample.h"
#include "runtime/Flow.h"
#include "services/PerformanceServices.h"

#include <string>
#include <vector>

namespace tidra {

// The developer tools found in `sample` by `services.developerTools` for the owner whose home is
// given, on the utility pool. The sample goes with the work and is freed there: it holds a
// record of every process, and freeing it cost the GUI thread as much as drawing a reading.
Job<std::vector<DeveloperTool>> toolsOf(const PerformanceServices& services, ProcessSample sample, std::string home);

}  // namespace tidra
