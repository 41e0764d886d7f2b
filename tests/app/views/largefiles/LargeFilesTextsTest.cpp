/*
 * Checks the English strings that LargeFilesTexts builds for the large-files screen. Each test
 * builds LargeFile values, counts or folder paths, passes them to one helper and compares the
 * exact string or optional it returns. The locale is set to US English once, before any test runs,
 * so grouped counts such as 4,096 and decimal sizes such as 2.6 GB match the expected text. The
 * data-driven tests pair a _data method, which declares the columns and rows, with a body that
 * QFETCHes each row in turn.
 */
#include "support/TestMain.h"
#include "views/Formats.h"
#include "views/largefiles/LargeFilesTexts.h"

#include <QTest>

using namespace tidra;

namespace {

// Every file sits under the same home folder, so only the name and the byte count vary. The
// trailing {} leaves the last member at its value-initialised default.
LargeFile file(const std::string& name, std::int64_t bytes) { return {"/home/a/Movies/" + name, bytes, {}}; }

}  // namespace

class LargeFilesTextsTest : public QObject {
  Q_OBJECT

private slots:
  // QLocale::setDefault changes what every later default-constructed QLocale formats with. Running
  // it in initTestCase puts it in place before the first test.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // The minimum is inclusive. At 500,000,000 the file of exactly 500,000,000 bytes stays and the
  // one of 499,999,999 drops, which leaves 2. At 100,000,000 all three pass in their original
  // order, so the result equals the input. At 1,000,000,000 only the 2,000,000,000-byte file is
  // left at the front.
  void thresholdFilterKeepsTheEdge() {
    const std::vector<LargeFile> files{file("a", 2'000'000'000), file("b", 500'000'000), file("c", 499'999'999)};
    QCOMPARE(LargeFilesTexts::listed(files, 500'000'000).size(), std::size_t(2));
    QCOMPARE(LargeFilesTexts::listed(files, 100'000'000), files);
    QCOMPARE(LargeFilesTexts::listed(files, 1'000'000'000).front().path, files.front().path);
    QCOMPARE(LargeFilesTexts::thresholds()[1].label, "500 MB");
    QCOMPARE(LargeFilesTexts::thresholds()[2].bytes, 1'000'000'000);
  }

  // The selection may name paths that are not shown, and selectedFiles keeps only the shown ones.
  // Here the hidden path is dropped, leaving one file of 600,000,000 bytes, shown as 600 MB. An
  // empty selection gives no summary at all, while an empty list still gives a zero line. The list
  // total is 2,000,000,000 + 600,000,000, which is 2.6 GB.
  void selectionCountsOnlyListedFiles() {
    const std::vector<LargeFile> shown{file("a", 2'000'000'000), file("b", 600'000'000)};
    const std::set<std::string> selection{shown[1].path, "/home/a/Movies/hidden"};
    const auto selected = LargeFilesTexts::selectedFiles(shown, selection);
    QCOMPARE(selected.size(), std::size_t(1));
    QCOMPARE(LargeFilesTexts::selectionSummary(selected).value_or(""), "1 selected, 600 MB");
    QVERIFY(!LargeFilesTexts::selectionSummary({}).has_value());
    QCOMPARE(LargeFilesTexts::listSummary(shown), "2 files, 2.6 GB in total");
    QCOMPARE(LargeFilesTexts::listSummary({}), "0 files, 0 bytes in total");
  }

  // A file with other links is as large as its row says, and the footer and the confirmation
  // say so; what they must not say is that emptying the Trash frees its space.
  void filesWithOtherLinksShowTheirSize() {
    // Linked files count at full size in every total: 600,000,000 + 420,000,000 = 1,020,000,000,
    // shown as 1.02 GB.
    auto linked = file("linked.mkv", 420'000'000);
    linked.otherLinks = true;
    const std::vector<LargeFile> selected{file("a.mkv", 600'000'000), linked};
    QCOMPARE(LargeFilesTexts::selectionSummary({linked}).value_or(""), "1 selected, 420 MB");
    QCOMPARE(LargeFilesTexts::selectionSummary(selected).value_or(""), "2 selected, 1.02 GB");
    QCOMPARE(LargeFilesTexts::trashQuestion(selected), "Move 2 files (1.02 GB) to the Trash?");
    // For a single file the question quotes the bare file name, without its folder, instead of a
    // count.
    QCOMPARE(LargeFilesTexts::trashQuestion({linked}), "Move \"linked.mkv\" (420 MB) to the Trash?");
    QCOMPARE(LargeFilesTexts::listSummary(selected), "2 files, 1.02 GB in total");
    // Only a file with otherLinks set gets a note; a plain file gets nullopt.
    QCOMPARE(LargeFilesTexts::linksNote(linked).value_or(""), "other links keep its data");
    QVERIFY(!LargeFilesTexts::linksNote(selected.front()).has_value());
  }

  // Each row gives how many plain and how many linked files are chosen. The first sentence says
  // "it" for one file and "them" for more. The second sentence depends on the mix: all plain says
  // the space is freed, all linked says the data stays, and a mix adds an exception that counts
  // only the linked ones.
  void trashMessageSaysWhenTheSpaceComesBack_data() {
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("linked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << 1 << 0 << "You can put it back from the Trash. The space is freed when you empty it.";
    QTest::newRow("two") << 2 << 0 << "You can put them back from the Trash. The space is freed when you empty it.";
    QTest::newRow("one linked") << 0 << 1
                                << "You can put it back from the Trash. Its data stays on the disk because another link "
                                   "keeps it.";
    QTest::newRow("two linked") << 0 << 2
                                << "You can put them back from the Trash. Their data stays on the disk because other "
                                   "links keep it.";
    QTest::newRow("one of two linked") << 1 << 1
                                       << "You can put them back from the Trash. The space is freed when you empty it, "
                                          "except for 1 file whose data another link keeps.";
    QTest::newRow("two of three linked") << 1 << 2
                                         << "You can put them back from the Trash. The space is freed when you empty "
                                            "it, except for 2 files whose data other links keep.";
  }
  void trashMessageSaysWhenTheSpaceComesBack() {
    QFETCH(int, plain);
    QFETCH(int, linked);
    QFETCH(QString, expected);
    std::vector<LargeFile> selected;
    // The first `plain` files are ordinary and the rest are linked. For plain 1 and linked 2,
    // clip0 is plain, and clip1 and clip2 have otherLinks set.
    for (int index = 0; index < plain + linked; ++index) {
      selected.push_back(file("clip" + std::to_string(index) + ".mov", 1'000'000'000));
      selected.back().otherLinks = index >= plain;
    }
    QCOMPARE(LargeFilesTexts::trashMessage(selected), expected);
  }

  void trashQuestion_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // At 1,000,000,000 bytes per file, one file reads 1 GB and two read 2 GB.
    QTest::newRow("one quotes the name") << 1 << "Move \"clip0.mov\" (1 GB) to the Trash?";
    QTest::newRow("two count") << 2 << "Move 2 files (2 GB) to the Trash?";
  }
  void trashQuestion() {
    QFETCH(int, count);
    QFETCH(QString, expected);
    std::vector<LargeFile> selected;
    for (int index = 0; index < count; ++index) selected.push_back(file("clip" + std::to_string(index) + ".mov", 1'000'000'000));
    QCOMPARE(LargeFilesTexts::trashQuestion(selected), expected);
  }

  void unreadableNote_data() {
    QTest::addColumn<int>("folders");
    QTest::addColumn<QString>("expected");
    // An empty QString here stands for "no note", and the body checks for that.
    QTest::newRow("all read") << 0 << QString();
    QTest::newRow("one") << 1 << "1 folder could not be read";
    QTest::newRow("two") << 2 << "2 folders could not be read";
    QTest::newRow("grouped") << 4096 << "4,096 folders could not be read";
  }
  void unreadableNote() {
    QFETCH(int, folders);
    QFETCH(QString, expected);
    // Only the number of paths matters to this helper, so every entry can be the same path.
    const auto note = LargeFilesTexts::unreadableNote(std::vector<std::string>(std::size_t(folders), "/home/a/x"));
    // An empty expectation requires nullopt, not a note that merely holds empty text.
    QCOMPARE(note.has_value(), !expected.isEmpty());
    QCOMPARE(note.value_or(QString()), expected);
  }

  // The folders behind the count, for the person to see which: twenty, then how many more.
  void unreadableListNamesTheFolders() {
    // Paths under the given home start with ~ in place of the home prefix, other paths stay
    // absolute, and each path gets its own line.
    QCOMPARE(LargeFilesTexts::unreadableList({"/home/a/private", "/srv/x"}, "/home/a"), "~/private\n/srv/x");
    std::vector<std::string> many;
    // With 23 folders, 20 are named and one more line says "and 3 more", which makes 21 lines.
    for (int i = 0; i < 23; ++i) many.push_back("/home/a/f" + std::to_string(i));
    const auto lines = LargeFilesTexts::unreadableList(many, "/home/a").split('\n');
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.front(), "~/f0");
    QCOMPARE(lines.back(), "and 3 more");
  }

  // "Try a smaller minimum size." only where a smaller one would list something, or where
  // nothing else can be the reason; when folders could not be read, they are the reason.
  void emptyDescription() {
    const QString smaller = "Try a smaller minimum size.";
    // The 200,000,000-byte file is below the 500,000,000 minimum passed in, so a smaller minimum
    // would list it.
    const std::vector<LargeFile> none, belowMinimum{file("a.mov", 200'000'000)};
    const std::vector<std::string> allRead, one{"/home/a/private"};
    const struct {
      const char* name;
      std::vector<LargeFile> found;
      std::vector<std::string> unreadable;
      QString expected;
    } cases[] = {
        {"nothing found, all read", none, allRead, smaller},
        {"a smaller minimum lists a file", belowMinimum, one, smaller},
        {"one folder unread", none, one, "1 folder could not be read, so what it holds was not searched: ~/private."},
        {"two folders unread", none, {"/home/a/b", "/srv/c"},
         "2 folders could not be read, so what they hold was not searched: ~/b and /srv/c."},
        {"more than three", none, {"/home/a/b", "/home/a/c", "/home/a/d", "/home/a/e"},
         "4 folders could not be read, so what they hold was not searched: ~/b, ~/c, ~/d and 1 more."},
    };
    // QVERIFY2 carries the case name, so a failure reports which row broke.
    for (const auto& c : cases)
      QVERIFY2(LargeFilesTexts::emptyDescription(c.found, 500'000'000, c.unreadable, "/home/a") == c.expected, c.name);
  }

  void progressGroupsTheCount() {
    // A count of zero shows no count at all; larger counts are grouped with commas.
    QCOMPARE(LargeFilesTexts::progress(0), "Searching your home folder…");
    QCOMPARE(LargeFilesTexts::progress(576'255), "Searching your home folder… 576,255 files so far");
  }

  // The title counts every failure, but the detail shows only the first one, with the home prefix
  // shortened to ~.
  void failureBannerNamesOnlyTheFirst() {
    const std::vector<CleanReport::Failure> failures{{"/home/a/Movies/x.mov", "is in use"}, {"/home/a/y", "gone"}};
    QCOMPARE(LargeFilesTexts::failureTitle(failures), "2 could not be moved to the Trash");
    QCOMPARE(LargeFilesTexts::failureTitle({failures[0]}), "1 could not be moved to the Trash");
    QCOMPARE(LargeFilesTexts::failureDetail(failures, "/home/a"), "~/Movies/x.mov: is in use");
  }

  void cells() {
    // The extension is lowercased after "type:", and a name with no dot gives "type:" alone.
    QCOMPARE(LargeFilesTexts::typeKey("/home/a/Clip.MOV"), "type:mov");
    QCOMPARE(LargeFilesTexts::typeKey("/home/a/README"), "type:");
    // Only the Library folder directly under this home counts. A longer folder name such as
    // LibraryX does not, and neither does a sibling home whose path merely starts with the same
    // text.
    QVERIFY(LargeFilesTexts::inLibrary("/home/a/Library/Caches/x", "/home/a"));
    QVERIFY(!LargeFilesTexts::inLibrary("/home/a/LibraryX/x", "/home/a"));
    QVERIFY(!LargeFilesTexts::inLibrary("/home/ab/Library/x", "/home/a"));
    const auto noon = std::chrono::system_clock::time_point{std::chrono::seconds{1'741'003'200}};  // 2025-03-03 12:00 UTC
    QCOMPARE(Formats::date(noon), "Mar 3, 2025");
  }
};

TIDRA_TEST_MAIN(LargeFilesTextsTest)
#include "LargeFilesTextsTest.moc"
