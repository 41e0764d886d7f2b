/*
 * Checks that the text builders behind each screen read in the singular when given a count of one.
 * The data function builds every text by calling the builders directly and pairs it with the exact
 * sentence expected, so the test slot only fetches and compares. A failing row's name says which
 * screen's wording went wrong.
 */
#include "support/TestMain.h"
#include "views/SelectionTexts.h"
#include "views/applications/ApplicationsTexts.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/duplicates/DuplicatesTexts.h"
#include "views/largefiles/LargeFilesTexts.h"
#include "views/menubar/MenuBarTexts.h"
#include "views/performance/PerformanceTexts.h"
#include "views/projects/ProjectsTexts.h"

#include <QTest>

using namespace tidra;

// A count of one reads in the singular on every screen: footers, banners, badges and progress
// lines alike.
class SingularTextsTest : public QObject {
  Q_OBJECT

private slots:
  // The expected sentences assume US English number formatting, so the default locale is fixed
  // before any data row builds its text; without it the results would depend on the machine
  // running the test.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // The texts are built here, after initTestCase has set the locale.
  void countsOfOne_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A group holding a single pid, so processCaption has exactly one process to count.
    ProcessGroup one;
    one.name = "node";
    one.pids = {42};
    QTest::newRow("projects: measuring") << ProjectsTexts::describe(ProjectScanner::Stage::Measuring{1})
                                         << "Measuring 1 file or folder…";
    QTest::newRow("cleanup and projects: selection") << SelectionTexts::count(1) << "1 item selected";
    // Four names are listed as they are; the next row adds a fifth, and the overflow past four is
    // counted as 5 − 4 = 1 more.
    QTest::newRow("projects: exactly four ignored files")
        << ProjectsTexts::ignoredFilesLine({"a", "b", "c", "d"}) << "Also deletes ignored files: a, b, c, d";
    QTest::newRow("projects: one more ignored file")
        << ProjectsTexts::ignoredFilesLine({"a", "b", "c", "d", "e"}) << "Also deletes ignored files: a, b, c, d and 1 more";
    QTest::newRow("large files: progress") << LargeFilesTexts::progress(1) << "Searching your home folder… 1 file so far";
    // One file of 2,000,000,000 bytes reads as 2 GB: decimal units, and no fraction digit when
    // none is needed.
    QTest::newRow("large files: footer") << LargeFilesTexts::listSummary({LargeFile{"/h/a.iso", 2'000'000'000, {}}})
                                         << "1 file, 2 GB in total";
    QTest::newRow("duplicates: progress") << DuplicatesTexts::identicalProgress(DuplicateFinder::Looking{1})
                                          << "Looking through your folders… 1 file so far";
    QTest::newRow("large files: confirmation") << LargeFilesTexts::trashMessage({LargeFile{"/h/a.iso", 2'000'000'000, {}}})
                                               << "You can put it back from the Trash. The space is freed when you empty it.";
    QTest::newRow("duplicates: footer") << DuplicatesTexts::setsSummary(1, 3'400'000'000) << "1 set, 3.4 GB in extra copies";
    // Of these arguments only the 10,000,000 bytes show in the expected sentence, as 10 MB.
    QTest::newRow("duplicates: confirmation") << DuplicatesTexts::trashMessage(10'000'000, 0, "file", 1)
                                              << "10 MB is freed when you empty the Trash, and you can put it back until then.";
    QTest::newRow("applications: status") << ApplicationsTexts::readyStatus(1, 2'000'000) << "1 app, 2 MB with their data";
    QTest::newRow("applications: banner") << ApplicationsTexts::stayedLabel(1) << "1 item stayed";
    QTest::newRow("performance: processes") << PerformanceTexts::processCaption(one) << "1 process";
    QTest::newRow("tray: idle servers") << MenuBarTexts::idleServersTitle(1) << "1 dev server is idle";
  }

  // The comparison is exact, so spacing and the single ellipsis character matter as much as the
  // wording.
  void countsOfOne() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
  }
};

TIDRA_TEST_MAIN(SingularTextsTest)
#include "SingularTextsTest.moc"
