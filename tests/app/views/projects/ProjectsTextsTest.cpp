/*
 * Checks the pure text functions behind the projects screen: how scan stages, worktree rows,
 * ignored-file lists, the result banner, root lists and root notes become English sentences. Each
 * slot calls a ProjectsTexts, SelectionTexts or CleanupTexts function with hand-built inputs and
 * compares the result against the exact wording, so a change to any phrase, plural or separator
 * shows up here. The helper in the anonymous namespace builds worktree rows that differ only in
 * the fields a slot cares about, and scanNow fixes the moment ages are counted from. initTestCase
 * pins the locale first, since the expected numbers use US separators.
 */
#include "support/TestMain.h"
#include "views/SelectionTexts.h"
#include "views/projects/ProjectsTexts.h"
#include "views/cleanup/CleanupTexts.h"

#include <QTest>

using namespace tidra;
using namespace std::chrono_literals;
using Stage = ProjectScanner::Stage;

namespace {

// Every row built here sits at /p/wt/topic in /p/repo; only its state, branch, ignored files,
// in-use flag and last change vary from call to call.
ProjectScan::WorktreeRow worktree(Worktree::State state, std::optional<std::string> branch,
                                  std::vector<std::string> ignored = {}, bool inUse = false,
                                  std::optional<ProjectScan::Date> lastChange = std::nullopt) {
  // The braces fill Worktree and WorktreeRow field by field in declaration order; the fields not
  // passed in are left empty, nullopt or zero in every row built here.
  return ProjectScan::WorktreeRow{Worktree{"/p/wt/topic", "/p/repo", std::move(branch), std::move(state), std::nullopt,
                                           std::move(ignored), {}, {}},
                                  lastChange, inUse, 0, 0, {}, {}};
}

// A fixed instant rather than the clock, so ages come out the same on every run: scanNow - 2 *
// 86'400s is exactly two days earlier and must read "changed 2 days ago".
const ProjectScan::Date scanNow{std::chrono::seconds{1'800'000'000}};

}  // namespace

class ProjectsTextsTest : public QObject {
  Q_OBJECT

private slots:
  // The expected strings use a comma for thousands and a point for decimals ("412,000", "2.5 GB");
  // pinning the default locale keeps them independent of the machine's own settings.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void describesEveryStage() {
    // Both counted stages are checked in the singular and the plural, including 0 taking the
    // plural ("0 repositories") and a large count getting its thousands separator.
    const std::vector<std::pair<Stage, QString>> cases{
        {Stage::FindingProjects{}, "Finding projects…"},
        {Stage::CheckingWorktrees{1}, "Checking worktrees in 1 repository…"},
        {Stage::CheckingWorktrees{0}, "Checking worktrees in 0 repositories…"},
        {Stage::CheckingWorktrees{11}, "Checking worktrees in 11 repositories…"},
        {Stage::Measuring{1}, "Measuring 1 file or folder…"},
        {Stage::Measuring{412'000}, "Measuring 412,000 files and folders…"},
    };
    for (const auto& [stage, text] : cases) QCOMPARE(ProjectsTexts::describe(stage), text);
  }

  // Each row gives real and apparent sizes in bytes and whether the note shows. The rows pin the
  // edges: the gap must be over 50 MB (exactly 50 MB fails, and 45 MB fails even at 450 % more), a
  // 150 MB gap fails at only 15 % more, and with nothing freed a gap one byte over 50 MB is
  // enough.
  void fileManagerNoteThresholds_data() {
    QTest::addColumn<qint64>("real");
    QTest::addColumn<qint64>("apparent");
    QTest::addColumn<bool>("shown");
    QTest::newRow("60 % and 60 MB more") << qint64(100'000'000) << qint64(160'000'000) << true;
    QTest::newRow("exactly 50 MB more") << qint64(100'000'000) << qint64(150'000'000) << false;
    QTest::newRow("only 15 % more") << qint64(1'000'000'000) << qint64(1'150'000'000) << false;
    QTest::newRow("only 45 MB more") << qint64(10'000'000) << qint64(55'000'000) << false;
    QTest::newRow("nothing freed") << qint64(0) << qint64(50'000'001) << true;
  }
  // The slot runs once per newRow above; QFETCH reads that row's three columns.
  void fileManagerNoteThresholds() {
    QFETCH(qint64, real);
    QFETCH(qint64, apparent);
    QFETCH(bool, shown);
    QCOMPARE(ProjectsTexts::showsFileManagerNote(real, apparent), shown);
  }

  void worktreeDetailsAndBadges() {
    // Three uncommitted changes two days before scanNow: branch, state and age are joined with " ·
    // ".
    const auto dirty = worktree(Worktree::State::UncommittedChanges{3}, "topic", {}, false, scanNow - 2 * 86'400s);
    QCOMPARE(ProjectsTexts::worktreeDetails(dirty, scanNow), QString("topic · 3 uncommitted changes · changed 2 days ago"));
    // Uncommitted changes alone do not earn the "your call" badge.
    QVERIFY(!ProjectsTexts::showsYourCall(dirty));

    // With no branch, the details start with the state; a plain merged worktree gets no badge, but
    // the next two checks show that ignored files or an open pull request do.
    const auto merged = worktree(Worktree::State::Merged{"main"}, std::nullopt);
    QCOMPARE(ProjectsTexts::worktreeDetails(merged, scanNow), QString("Merged into main · its commits stay on the branch"));
    QVERIFY(!ProjectsTexts::showsYourCall(merged));
    QVERIFY(ProjectsTexts::showsYourCall(worktree(Worktree::State::Merged{"main"}, "b", {"notes.txt"})));
    QVERIFY(ProjectsTexts::showsYourCall(worktree(Worktree::State::PullRequestOpen{7}, "b")));
  }

  void ignoredFilesLine() {
    // An empty list gives an empty string, not the lead-in with nothing after it.
    QCOMPARE(ProjectsTexts::ignoredFilesLine({}), QString());
    QCOMPARE(ProjectsTexts::ignoredFilesLine({".env"}), QString("Also deletes ignored files: .env"));
    // Six names: the first four are listed and the other two only counted, so the line stays
    // short.
    QCOMPARE(ProjectsTexts::ignoredFilesLine({"a", "b", "c", "d", "e", "f"}),
             QString("Also deletes ignored files: a, b, c, d and 2 more"));
    // The confirmation line names all five ignored files where ignoredFilesLine cut six down to
    // four.
    const auto row = worktree(Worktree::State::Merged{"main"}, "b", {"a", "b", "c", "d", "e"});
    QCOMPARE(ProjectsTexts::confirmationWorktreeLine(row), QString("Merged into main. Also deletes a, b, c, d, e."));
  }

  void footerAndBanner() {
    QCOMPARE(SelectionTexts::count(0), QString("0 items selected"));
    QCOMPARE(SelectionTexts::count(1), QString("1 item selected"));
    QCOMPARE(SelectionTexts::count(12), QString("12 items selected"));
    // 2,500,000,000 bytes freed, no failures and nothing stayed: the title reads "Freed 2.5 GB".
    CleanSummary summary{2'500'000'000, 0, 0, {}};
    QCOMPARE(ProjectsTexts::bannerTitle(summary), QString("Freed 2.5 GB"));
    // With nothing to report, bannerDetail gives no value at all rather than an empty string.
    QVERIFY(!ProjectsTexts::bannerDetail(summary, "/home/a"));
    const std::string full = "disk full";
    const QString unrecorded("It could not be added to the history (disk full); Tidra adds it after the next removal.");
    // The third argument is the error from writing the history; it is quoted in brackets inside
    // that sentence.
    QCOMPARE(*ProjectsTexts::bannerDetail(summary, "/home/a", full), unrecorded);
    // Five failures under /home/a: only the first two are spelled out, each as its ~-shortened
    // path, a colon and its reason.
    for (int i = 0; i < 5; ++i) summary.failures.push_back({"/home/a/p" + std::to_string(i), "busy"});
    QCOMPARE(*ProjectsTexts::bannerDetail(summary, "/home/a"),
             QString("5 could not be removed. ~/p0: busy ~/p1: busy"));
    // When both are present, the failures come first and the history sentence last.
    QCOMPARE(*ProjectsTexts::bannerDetail(summary, "/home/a", full),
             "5 could not be removed. ~/p0: busy ~/p1: busy " + unrecorded);
    // What came since the scan and stayed is said once per row, after the failures.
    CleanSummary stayed;
    // Each stayed entry is a path and a count; stayedLine words one entry, and the banner ends
    // each with a full stop and joins them with spaces.
    stayed.stayed = {{"/home/a/web/node_modules", 2}, {"/home/a/api/target", 1}};
    const auto first = CleanupTexts::stayedLine(stayed.stayed[0], "/home/a") + ".";
    const auto second = CleanupTexts::stayedLine(stayed.stayed[1], "/home/a") + ".";
    QCOMPARE(*ProjectsTexts::bannerDetail(stayed, "/home/a"), first + " " + second);
    stayed.failures = {{"/home/a/p", "busy"}};
    // A failure puts its sentence in front of the stayed lines, not after them.
    QCOMPARE(*ProjectsTexts::bannerDetail(stayed, "/home/a"), "1 could not be removed. ~/p: busy " + first + " " + second);
  }

  // Names from the disk and from git read as the lists show them: a right-to-left override
  // would make "x\u202Egpj" read "xjpg", in the confirmation above all.
  void namesAreShownAsFileNamesAre() {
    // The name is written as raw bytes, the way a name read from the disk or from git reaches
    // these functions.
    const std::string odd = "x\xE2\x80\xAEgpj";
    const QString shown = QStringLiteral("x\\u202Egpj");
    auto row = worktree(Worktree::State::Merged{"main"}, odd, {odd});
    ProjectScan::ArtifactRow artifact;
    artifact.projectPath = "/p/" + odd;
    artifact.path = artifact.projectPath + "/node_modules";
    // The same name passes through each text that shows a path or name: root help, ignored files,
    // confirmation, details (as the branch), artifact name and the removing label.
    const std::vector<std::pair<QString, QString>> cases{
        {ProjectsTexts::rootsHelp({"/p/" + odd}), "/p/" + shown},
        {ProjectsTexts::ignoredFilesLine({odd}), "Also deletes ignored files: " + shown},
        {ProjectsTexts::confirmationWorktreeLine(row), "Merged into main. Also deletes " + shown + "."},
        {ProjectsTexts::worktreeDetails(row, scanNow), shown + " · Merged into main · its commits stay on the branch"},
        {ProjectsTexts::confirmationArtifactName(artifact), shown + "/node_modules"},
        {ProjectsTexts::removingLabel(QString::fromStdString(odd)), "Removing " + shown + "…"},
    };
    for (const auto& [text, expected] : cases) QCOMPARE(text, expected);
  }

  void rootsRow() {
    const std::vector<std::string> roots{"/home/a/Projects", "/srv/code"};
    // A root under home is shortened to ~ and the roots are joined with ", "; one outside home
    // keeps its full path.
    QCOMPARE(ProjectsTexts::rootsText(roots, "/home/a"), QString("~/Projects, /srv/code"));
    // The help text keeps full paths, one per line.
    QCOMPARE(ProjectsTexts::rootsHelp(roots), QString("/home/a/Projects\n/srv/code"));
    // No roots give an empty string.
    QCOMPARE(ProjectsTexts::rootsText({}, "/home/a"), QString());
  }

  void rootsNoteSaysWhyALinkIsNotLookedIn() {
    using Reach = ProjectRoot::Reach;
    // Roots and their resolved reaches are paired by position: the second root /home/a/data meets
    // outsideHome and the third /home/a/gone meets nowhere.
    const std::vector<std::string> roots{"/home/a/code", "/home/a/data", "/home/a/gone"};
    const ProjectRoot::Resolved followed{Reach::followed, "/home/a/Documents/code"};
    const ProjectRoot::Resolved outside{Reach::outsideHome, "/data/code"};
    const ProjectRoot::Resolved nowhere{Reach::nowhere, {}};
    const ProjectRoot::Resolved given{Reach::asGiven, "/home/a/data"};
    const QString outsideLine("~/data leads to /data/code, outside your home folder, so it is not looked in.");
    const QString nowhereLine("~/gone is a link to no folder, so it is not looked in.");
    // Only outsideHome and nowhere produce a sentence; followed and asGiven say nothing, an empty
    // reach list says nothing, and two sentences are joined with a space in root order.
    const std::vector<std::pair<std::vector<ProjectRoot::Resolved>, QString>> cases{
        {{}, {}},  // not scanned yet
        {{followed, given, given}, {}},
        {{followed, outside, given}, outsideLine},
        {{followed, given, nowhere}, nowhereLine},
        {{followed, outside, nowhere}, outsideLine + " " + nowhereLine},
    };
    for (const auto& [reach, expected] : cases) QCOMPARE(ProjectsTexts::rootsNote(roots, reach, "/home/a"), expected);
  }
};

TIDRA_TEST_MAIN(ProjectsTextsTest)
#include "ProjectsTextsTest.moc"
