/*
 * Members initialise in declaration order, so the groups are built from `processes` after the
 * snapshots have been moved into it.
 */
#include "performance/ProcessSample.h"

#include "performance/ProcessGroups.h"

#include <utility>

namespace tidra {

ProcessSample::ProcessSample(std::vector<ProcessSnapshot> snapshots, const std::string& home,
                             ProcessDescriptions* descriptions)
    : processes(std::move(snapshots)), groups(ProcessGroups::groups(processes, home, descriptions)) {}

} // namespace tidra
