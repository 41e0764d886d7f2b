#pragma once

#include "models/ProjectsModel.h"
#include "support/GitFixture.h"

#include <QTest>

namespace tidra::test {

// Scans the fixture's home for projects, checks that the default selection is the clone's
// node_modules alone, and removes it; returns once the removal is over.
inline void removeNodeModules(ProjectsModel& projects, const GitFixture& git) {
  projects.setRoots({git.home.root()});
  projects.scanProjects();
  QTRY_VERIFY_WITH_TIMEOUT(projects.phase().isReady(), 60'000);
  QCOMPARE(projects.selectedArtifacts(), (ProjectsModel::Paths{git.repo() + "/node_modules"}));
  projects.clean();
  QTRY_VERIFY_WITH_TIMEOUT(projects.phase().isReady(), 60'000);
}

}  // namespace tidra::test
