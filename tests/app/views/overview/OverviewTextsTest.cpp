/*
 * Tests the pure text and figure helpers behind the overview and its cards, with no widgets
 * involved. Local helpers build cleanup items, process groups and developer tools that fill in
 * only the fields these helpers read. The storage test is driven by rows from its _data function.
 * Another test checks that the overview's freed card, built from the history record, matches the
 * cleanup banner shown for the same clean.
 */
#include "support/TestMain.h"
#include "views/Formats.h"
#include "views/FreedTexts.h"
#include "views/PressureLabel.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/overview/OverviewTexts.h"

#include <QTest>

#include <cstdint>

using namespace tidra;
using Phase = AppModel::CleanupPhase;

namespace {

// Every item is a developer-tools delete of "/x/<id>". Only safety and the admin flag vary, which
// are the two fields candidate selection filters on.
CleanupItem overviewItem(const std::string& id, Safety safety = Safety::safe, bool admin = false) {
  return CleanupItem{id, "Title " + id, CleanupCategory::developerTools, "", safety, CleanupAction::Delete{{"/x/" + id}},
                     admin, 1, std::nullopt};
}

// Keeps the items' order, so comparisons check the ordering as well as which items were picked.
std::vector<std::string> ids(const std::vector<CleanupItem>& items) {
  std::vector<std::string> result;
  for (const auto& i : items) result.push_back(i.id);
  return result;
}

// The name is the same as the id, and every field not set here keeps its default.
ProcessGroup usageGroup(const std::string& id, std::int64_t bytes, bool system = false) {
  ProcessGroup g;
  g.id = id;
  g.name = id;
  g.memoryBytes = bytes;
  g.isSystemService = system;
  return g;
}

// Only the memory is set, because the developer tools link looks at nothing else.
DeveloperTool tool(std::int64_t bytes) {
  DeveloperTool t;
  t.memoryBytes = bytes;
  return t;
}

}  // namespace

class OverviewTextsTest : public QObject {
  Q_OBJECT

private slots:
  // "usual": 1000 total minus 400 available leaves 600 used, of which 100 is safe, so used is
  // (600-100)/1000 = 0.5 and cleanable is 0.1. "more safe than used": 900 safe is capped at the
  // 600 used, so cleanable is 0.6 and used is 0.
  void storageCapsTheSafePartAtWhatIsUsed_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<qint64>("safeBytes");
    QTest::addColumn<qint64>("safe");
    QTest::addColumn<double>("usedFraction");
    QTest::addColumn<double>("cleanableFraction");
    QTest::newRow("usual") << 1000LL << 400LL << 100LL << 100LL << 0.5 << 0.1;
    QTest::newRow("nothing safe") << 1000LL << 400LL << 0LL << 0LL << 0.6 << 0.0;
    QTest::newRow("more safe than used") << 1000LL << 400LL << 900LL << 600LL << 0.0 << 0.6;
    QTest::newRow("no size") << 0LL << 0LL << 0LL << 0LL << 0.0 << 0.0;
  }
  void storageCapsTheSafePartAtWhatIsUsed() {
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(qint64, safeBytes);
    QFETCH(qint64, safe);
    QFETCH(double, usedFraction);
    QFETCH(double, cleanableFraction);
    const auto figures = OverviewTexts::storage(DiskUsage{total, available}, safeBytes);
    QCOMPARE(figures.safe, safe);
    // The scale is the total, or 1.0 when the total is below 1, so a disk of size zero still gives
    // finite fractions.
    QCOMPARE(figures.scale, total < 1 ? 1.0 : double(total));
    const auto parts = OverviewTexts::ringParts(figures);
    QCOMPARE(parts.at(0).id, "used");
    QCOMPARE(parts.at(0).fraction, usedFraction);
    QCOMPARE(parts.at(1).id, "cleanable");
    QCOMPARE(parts.at(1).fraction, cleanableFraction);
  }

  // The root reserve is free space the user cannot write: neither in use nor available.
  void storageLeavesTheReserveOutOfWhatIsInUse() {
    // The third figure is the reserve. Used is 1000 - 250 - 50 = 700, and the 900 safe is capped
    // at those 700.
    const auto figures = OverviewTexts::storage(DiskUsage{1000, 250, 50}, 900);
    QCOMPARE(figures.used, 700);
    QCOMPARE(figures.available, 250);
    QCOMPARE(figures.safe, 700);
  }

  void availableOfNamesBothFigures() {
    const auto figures = OverviewTexts::storage(DiskUsage{494'384'795'648, 31'740'000'000}, 0);
    QCOMPARE(OverviewTexts::availableOf(figures),
             Formats::bytes(31'740'000'000) + " available of " + Formats::bytes(494'384'795'648));
  }

  void cleanupStatusFollowsTheScan() {
    // With no totals yet, both idle and scanning show the looking message. Progress counts appear
    // only while scanning with totals, and ready and cleaning show no progress line.
    QCOMPARE(OverviewTexts::scanProgress(Phase::idle, 0, 0), "Looking for things to clean…");
    QCOMPARE(OverviewTexts::scanProgress(Phase::scanning, 0, 0), "Looking for things to clean…");
    QCOMPARE(OverviewTexts::scanProgress(Phase::scanning, 4, 30), "Measuring 4 of 30…");
    QCOMPARE(OverviewTexts::scanProgress(Phase::ready, 30, 30), std::nullopt);
    QCOMPARE(OverviewTexts::scanProgress(Phase::cleaning, 30, 30), std::nullopt);
    QVERIFY(OverviewTexts::canReview(Phase::ready, true));
    for (const auto phase : {Phase::idle, Phase::scanning, Phase::cleaning}) QVERIFY(!OverviewTexts::canReview(phase, true));
    QVERIFY(!OverviewTexts::canReview(Phase::ready, false));
    QCOMPARE(OverviewTexts::reviewTitle(0), "Review and Clean");
    QCOMPARE(OverviewTexts::reviewTitle(12'000'000'000), "Review and Clean " + Formats::bytes(12'000'000'000));
  }

  // Only safe items without admin rights, largest first, equal sizes in catalog order, three at most.
  void candidatesAreTheThreeLargestSafeItems() {
    // The review item and the admin item are dropped even though they are largest at 99. big (9)
    // comes first, then the two items of 5 in list order, and small (1) is cut as the fourth.
    const std::vector<CleanupItem> visible{overviewItem("small"), overviewItem("tieFirst"), overviewItem("review", Safety::review),
                                           overviewItem("admin", Safety::safe, true), overviewItem("tieSecond"), overviewItem("big")};
    const std::map<std::string, SizeResult> sizes{{"small", SizeResult(1)},   {"tieFirst", SizeResult(5)},
                                                  {"review", SizeResult(99)}, {"admin", SizeResult(99)},
                                                  {"tieSecond", SizeResult(5)}, {"big", SizeResult(9)}};
    QCOMPARE(ids(OverviewTexts::candidates(visible, sizes)), (std::vector<std::string>{"big", "tieFirst", "tieSecond"}));
    QVERIFY(OverviewTexts::candidates({overviewItem("review", Safety::review)}, sizes).empty());
    QCOMPARE(OverviewTexts::candidateFraction(5, 20), 0.25);
    // A zero total gives back the part itself, 5.0, as though the total were 1.
    QCOMPARE(OverviewTexts::candidateFraction(5, 0), 5.0);
  }

  void projectsCardByScanState() {
    using Status = OverviewTexts::ProjectsCard::Status;
    // The status follows two facts: no scan gives the teaser, a running scan gives scanning, and a
    // finished scan gives the result. The button is disabled whenever a scan is running, even over
    // an earlier result.
    const auto teaser = OverviewTexts::projects(std::nullopt, false, 0, 0);
    QCOMPARE(teaser.status, Status::teaser);
    QCOMPARE(teaser.text, "Finished git worktrees and old build folders often hold tens of gigabytes.");
    QCOMPARE(teaser.button, "Scan Projects");
    QVERIFY(teaser.buttonEnabled);
    const auto scanning = OverviewTexts::projects(std::nullopt, true, 0, 0);
    QCOMPARE(scanning.status, Status::scanning);
    QCOMPARE(scanning.text, "Scanning your projects…");
    QVERIFY(!scanning.buttonEnabled);
    const auto result = OverviewTexts::projects(ProjectScan{}, false, 0, 0);
    QCOMPARE(result.status, Status::result);
    QCOMPARE(result.number, Formats::bytes(0));
    QCOMPARE(result.text, "in 0 finished worktrees and build folders of projects you have left alone.");
    QCOMPARE(result.button, "Review Projects");
    QVERIFY(result.buttonEnabled);
    QVERIFY(!OverviewTexts::projects(ProjectScan{}, true, 0, 0).buttonEnabled);
  }

  // The sentence counts the places the figure holds, not every place the scan lists.
  void projectsCardCountsWhatItsFigureHolds() {
    ProjectScan scan;
    scan.artifacts.resize(3);
    // The scan lists 3 artifacts, but the sentence uses the count of 2 passed in with the 1,000
    // bytes.
    QCOMPARE(OverviewTexts::projects(scan, false, 1'000, 2).text,
             "in 2 finished worktrees and build folders of projects you have left alone.");
    const auto none = OverviewTexts::projects(scan, false, 0, 0);
    QCOMPARE(none.number, Formats::bytes(0));
    QCOMPARE(none.text, "in 0 finished worktrees and build folders of projects you have left alone.");
  }

  void historyTotalsEveryRecordAndListsThree() {
    std::vector<CleanupRecord> records;
    // Ten records of 1,000 bytes, except index 4 with 0, total 9,000. recent() keeps only three of
    // them, or fewer when there are fewer.
    for (int i = 0; i < 10; ++i) records.push_back({{}, "Cleanup", i == 4 ? 0 : 1'000, {}, 0});
    QCOMPARE(OverviewTexts::freed(records, 0).freed, 9'000);
    QCOMPARE(OverviewTexts::recent(records).size(), 3u);
    records.resize(2);
    QCOMPARE(OverviewTexts::recent(records).size(), 2u);
    QCOMPARE(OverviewTexts::freed({}, 0).freed, 0);
    // A hand-edited history near the 64-bit limit holds the total there instead of turning negative.
    records = {{{}, "Cleanup", INT64_MAX - 10, {}, 0}, {{}, "Cleanup", 100, {}, 0}};
    // (INT64_MAX - 10) + 100 would overflow, so the total stops at INT64_MAX.
    QCOMPARE(OverviewTexts::freed(records, 0).freed, INT64_MAX);
  }

  // After a clean, the card says what the banner says: the same freed figure, and what went to
  // the Trash in the banner's own sentence.
  void theCardSaysWhatTheBannerOfTheCleanSaid() {
    struct Case {
      const char* name;
      CleanSummary summary;
      std::optional<std::int64_t> trash;  // as measured after the clean
    };
    // The measured Trash varies across the cases: exact, slightly larger, not measured, or holding
    // the person's own files. In every case the card's inTrash must still equal the summary's
    // trashed figure.
    const Case cases[] = {
        {"deletes only", {188'000'000, 0, 0, {}}, 0},
        {"deletes and moves", {188'000'000, 136'300'000, 0, {}}, 136'304'096},
        {"moves only", {0, 136'300'000, 0, {}}, 136'304'096},
        {"the Trash not measured yet", {188'000'000, 136'300'000, 0, {}}, std::nullopt},
        {"the person's own files in the Trash too", {188'000'000, 136'300'000, 0, {}}, 900'000'000},
    };
    for (const auto& c : cases) {
      // The record the clean writes.
      CleanupRecord record{{}, "Cleanup", c.summary.freed + c.summary.trashed, {"Caches"}, 0};
      record.trashedBytes = c.summary.trashed;
      const auto card = OverviewTexts::freed({record}, c.trash);
      const auto banner = CleanupTexts::freedSpace(c.summary);
      QVERIFY2(card.freed == c.summary.freed && card.freed == banner.freed, c.name);
      QVERIFY2(card.inTrash == c.summary.trashed && card.inTrash == banner.inTrash, c.name);
      // Returns an optional, which is empty when nothing is in the Trash, as the last check shows.
      const auto line = FreedTexts::anotherInTrash(card.inTrash);
      // With nothing freed the banner's title says the move instead.
      if (c.summary.freed > 0) QVERIFY2(CleanupTexts::summaryDetail(c.summary) == line, c.name);
    }
    QCOMPARE(*FreedTexts::anotherInTrash(136'300'000),
             "Another " + Formats::bytes(136'300'000) + " is in the Trash. Empty it to get that space back.");
    QVERIFY(!FreedTexts::anotherInTrash(0));
  }


  void memoryFigures() {
    MemorySnapshot memory;
    memory.total = 16LL << 30;
    memory.app = 6LL << 30;
    memory.wired = 2LL << 30;
    memory.compressed = 1LL << 30;
    // In use is app 6 + wired 2 + compressed 1 = 9 GiB out of 16 GiB.
    QCOMPARE(OverviewTexts::memoryInUse(memory), Formats::memory(9LL << 30) + " of " + Formats::memory(16LL << 30) + " in use");
    // kernel is the largest but is a system service, so the top three apps are a, b and c, largest
    // first.
    const std::vector<ProcessGroup> groups{usageGroup("kernel", 9, true), usageGroup("a", 8), usageGroup("b", 7), usageGroup("c", 6), usageGroup("d", 5)};
    const auto top = OverviewTexts::topApps(groups);
    QCOMPARE(top.size(), 3u);
    QCOMPARE(top.front().id, "a");
    QCOMPARE(top.back().id, "c");
    QVERIFY(OverviewTexts::topApps({usageGroup("kernel", 9, true)}).empty());
    QCOMPARE(OverviewTexts::memoryFraction(4, 16), 0.25);
    // A zero total falls back in the same way as candidateFraction, returning 4.0.
    QCOMPARE(OverviewTexts::memoryFraction(4, 0), 4.0);
  }

  // The link sums the memory of all tools. 999,999,999 bytes gives no link, while 400M + 600M
  // reaches the 1,000,000,000 threshold.
  void developerToolsLinkFromOneGigabyte() {
    QCOMPARE(OverviewTexts::developerToolsLink({}), std::nullopt);
    QCOMPARE(OverviewTexts::developerToolsLink({tool(999'999'999)}), std::nullopt);
    QCOMPARE(OverviewTexts::developerToolsLink({tool(400'000'000), tool(600'000'000)}),
             "Developer tools are holding " + Formats::memory(1'000'000'000));
  }

  void pressureLabelWords() {
    using P = MemorySnapshot::Pressure;
    // Each pressure level maps to one fixed sentence and one theme color.
    QCOMPARE(PressureLabel::text(P::normal), "Memory pressure is normal");
    QCOMPARE(PressureLabel::text(P::warning), "Memory is under pressure");
    QCOMPARE(PressureLabel::text(P::critical), "Memory is critically low");
    QCOMPARE(PressureLabel::color(P::normal), Theme::Role::green);
    QCOMPARE(PressureLabel::color(P::warning), Theme::Role::yellow);
    QCOMPARE(PressureLabel::color(P::critical), Theme::Role::red);
  }
};

TIDRA_TEST_MAIN(OverviewTextsTest)
#include "OverviewTextsTest.moc"
