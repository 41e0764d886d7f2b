/*
 * Exercises UnrecordedStash's keep and read over in-memory preferences. All records sit under one
 * preference key, grouped by history-file path, so each path's list reads back on its own. Keeping
 * an empty list drops that path's entry, and once no path is left the preference key itself is
 * removed. Stored text that does not decode reads as empty and is replaced by the next keep.
 */
#include "support/TestMain.h"
#include "models/UnrecordedStash.h"

#include "settings/Preference.h"
#include "support/InMemoryPreferences.h"

#include <QTest>

using namespace tidra;

namespace {

// Gives every record the same fixed date, 1.8e9 seconds after the clock's epoch, so that records
// read back can compare equal to those kept. Each record has source "Automatic", the given bytes,
// one item title and 0 as its last field.
CleanupRecord removal(const std::string& title, std::int64_t bytes) {
  return {std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)), "Automatic", bytes, {title}, 0};
}

}  // namespace

// Records the history could not take, kept per history file across runs.
class UnrecordedStashTest : public QObject {
  Q_OBJECT

private slots:
  void eachHistoryFileKeepsItsOwnRecords() {
    InMemoryPreferences preferences;
    const std::vector<CleanupRecord> first{removal("pip cache", 17'000'000), removal("npm cache", 10'000'000)};
    UnrecordedStash::keep(preferences, "/home/a/h.json", first);
    UnrecordedStash::keep(preferences, "/home/b/h.json", {removal("Go build cache", 7'000'000)});
    // The whole record list, dates included, has to survive the round trip for this comparison to
    // hold.
    QCOMPARE(UnrecordedStash::read(preferences, "/home/a/h.json"), first);
    QCOMPARE(UnrecordedStash::read(preferences, "/home/b/h.json").size(), size_t{1});
    // A path that was never kept reads as an empty list, not as another path's records.
    QVERIFY(UnrecordedStash::read(preferences, "/home/c/h.json").empty());

    // Keeping {} clears only this path's entry; the "/home/b" entry checked next is untouched.
    UnrecordedStash::keep(preferences, "/home/a/h.json", {});
    QVERIFY(UnrecordedStash::read(preferences, "/home/a/h.json").empty());
    QCOMPARE(UnrecordedStash::read(preferences, "/home/b/h.json").size(), size_t{1});
    UnrecordedStash::keep(preferences, "/home/b/h.json", {});
    // With the last path cleared, the key itself is gone rather than left holding an empty object.
    QVERIFY(!preferences.storedValues().contains(Preference::unrecordedRemovals));
  }

  // What an earlier run left once everything was written.
  void anEmptyStashOfAnEarlierRunGoesAtTheNextKeep() {
    InMemoryPreferences preferences;
    // A one-item list holding an empty object, which is what is left once every path has been
    // cleared but the key was not removed.
    preferences.setStringList(Preference::unrecordedRemovals, {QStringLiteral("{}")});
    UnrecordedStash::keep(preferences, "/h.json", {});
    QVERIFY(!preferences.storedValues().contains(Preference::unrecordedRemovals));
  }

  // A settings file edited by hand or cut short: nothing to write, and the next keep starts over.
  void keptTextThatDoesNotDecodeReadsAsNothing_data() {
    // Each row's list is stored raw under the key: broken JSON, a non-object, a non-list value,
    // and a list of two strings where one is read.
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("not JSON") << QStringList{QStringLiteral("{\"/h.json\": [")};
    QTest::newRow("not an object") << QStringList{QStringLiteral("[1, 2]")};
    QTest::newRow("records not a list") << QStringList{QStringLiteral("{\"/h.json\": 5}")};
    QTest::newRow("two items") << QStringList{QStringLiteral("{}"), QStringLiteral("{}")};
  }
  void keptTextThatDoesNotDecodeReadsAsNothing() {
    QFETCH(QStringList, kept);
    InMemoryPreferences preferences;
    preferences.setStringList(Preference::unrecordedRemovals, kept);
    QVERIFY(UnrecordedStash::read(preferences, "/h.json").empty());
    // The keep replaces the undecodable text rather than merging into it, so exactly one record
    // reads back.
    UnrecordedStash::keep(preferences, "/h.json", {removal("pip cache", 1)});
    QCOMPARE(UnrecordedStash::read(preferences, "/h.json").size(), size_t{1});
  }
};

TIDRA_TEST_MAIN(UnrecordedStashTest)
#include "UnrecordedStashTest.moc"
