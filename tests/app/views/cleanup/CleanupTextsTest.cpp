/*
 * Checks CleanupTexts, the free functions that turn the cleanup screen's phase, counts, selection,
 * sizes and results into the strings and flags the view shows, plus the SelectionTexts rules
 * behind Select All. Slots build plain values, call the text function directly and compare the
 * result with literal English or with Formats::bytes output, so no widget or model is involved.
 * Data-driven pairs add columns in a _data slot and QFETCH them by the same names and types. One
 * slot runs the admin command through /bin/sh to prove its quoting survives a real shell.
 */
#include "support/TestMain.h"
#include "cleanup/AdminCleanup.h"
#include "views/Formats.h"
#include "views/SelectionTexts.h"
#include "views/cleanup/CleanupTexts.h"

#include <QProcess>
#include <QTest>

using namespace tidra;
using Phase = AppModel::CleanupPhase;

namespace {

// A developerTools item titled "Title <id>" and rated safe, whose consequence "It costs this."
// ends every consequence text the admin-route test checks.
CleanupItem catalogItem(const std::string& id, CleanupAction action, bool admin = false) {
  return CleanupItem{id, "Title " + id, CleanupCategory::developerTools, "It costs this.", Safety::safe,
                     std::move(action), admin, 1, std::nullopt};
}

// A Delete of the one path /fake/<id>; with admin set, the tests expect it to be cleaned by hand,
// not by password.
CleanupItem deleting(const std::string& id, bool admin = false) {
  return catalogItem(id, CleanupAction::Delete{{"/fake/" + id}}, admin);
}

CleanupItem trashing(const std::string& id) { return catalogItem(id, CleanupAction::Trash{{"/fake/" + id}}); }

}  // namespace

class CleanupTextsTest : public QObject {
  Q_OBJECT

private slots:
  // Idle and scanning read as measuring, idle as 0 of 0; cleaning names the title, and an absent
  // title still leaves "Cleaning …"; ready counts the selection, singular for 1. Progress shows in
  // every phase but ready.
  void footerStatusFollowsThePhase_data() {
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<int>("measured");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("cleaning");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("progress");
    QTest::newRow("before anything is published") << Phase::idle << 0 << 0 << 0 << QString() << "Measuring 0 of 0…" << true;
    QTest::newRow("scanning") << Phase::scanning << 3 << 12 << 5 << QString() << "Measuring 3 of 12…" << true;
    QTest::newRow("cleaning") << Phase::cleaning << 12 << 12 << 2 << "Xcode caches" << "Cleaning Xcode caches…" << true;
    QTest::newRow("cleaning, no title") << Phase::cleaning << 12 << 12 << 2 << QString() << "Cleaning …" << true;
    QTest::newRow("ready, none") << Phase::ready << 12 << 12 << 0 << QString() << "0 items selected" << false;
    QTest::newRow("ready, one") << Phase::ready << 12 << 12 << 1 << QString() << "1 item selected" << false;
    QTest::newRow("ready, several") << Phase::ready << 12 << 12 << 7 << QString() << "7 items selected" << false;
  }
  void footerStatusFollowsThePhase() {
    QFETCH(Phase, phase);
    QFETCH(int, measured);
    QFETCH(int, total);
    QFETCH(int, selected);
    QFETCH(QString, cleaning);
    QFETCH(QString, expected);
    QFETCH(bool, progress);
    // A null QString means no title; an empty non-null one would pass as a present title, so rows
    // use QString().
    const auto title = cleaning.isNull() ? std::nullopt : std::optional<QString>(cleaning);
    QCOMPARE(CleanupTexts::footerStatus(phase, measured, total, selected, title), expected);
    QCOMPARE(CleanupTexts::footerShowsProgress(phase), progress);
  }

  void buttonsAndContentFollowThePhase() {
    using C = CleanupTexts::Content;
    // `clean`: whether "Clean…" is enabled with one visible item selected.
    struct Case { Phase phase; bool visible, summary; C content; bool rescan, clean; };
    // Each case is a phase plus two flags: an item visible and a summary present. With neither
    // flag set, idle, scanning and cleaning show looking and ready shows nothingToClean; either
    // flag brings the list. Rescan works in idle and ready, Clean with one item works in ready
    // alone, and Clean with none works in no phase.
    const Case cases[] = {
        {Phase::idle, false, false, C::looking, true, false},
        {Phase::scanning, false, false, C::looking, false, false},
        {Phase::scanning, true, false, C::list, false, false},
        {Phase::ready, false, false, C::nothingToClean, true, true},
        {Phase::ready, false, true, C::list, true, true},
        {Phase::ready, true, false, C::list, true, true},
        {Phase::cleaning, false, false, C::looking, false, false},
        {Phase::cleaning, true, false, C::list, false, false},
    };
    for (const auto& c : cases) {
      QCOMPARE(CleanupTexts::content(c.phase, c.visible, c.summary), c.content);
      QCOMPARE(CleanupTexts::canRescan(c.phase), c.rescan);
      QCOMPARE(CleanupTexts::canClean(c.phase, 1), c.clean);
      QVERIFY(!CleanupTexts::canClean(c.phase, 0));
    }
  }

  void selectionTotalOnlyWhenPositive() {
    // Zero and negative totals give no text, not a formatted zero.
    QCOMPARE(CleanupTexts::selectionTotal(0), std::nullopt);
    QCOMPARE(CleanupTexts::selectionTotal(-5), std::nullopt);
    // 4,200,000,000 exceeds 2^31, so the total is not narrowed to int.
    QCOMPARE(CleanupTexts::selectionTotal(4'200'000'000), Formats::bytes(4'200'000'000));
    const std::map<std::string, SizeResult> sizes{{"a", SizeResult(10)}, {"b", SizeResult(5)}};
    // totalBytes adds each id's entry in sizes: 10 + 5, plus nothing for unmeasured, which has no
    // entry, gives 15.
    QCOMPARE(CleanupTexts::totalBytes({deleting("a"), deleting("b"), deleting("unmeasured")}, sizes), 15);
  }

  void selectAllTouchesOnlyTheSelectableIdsGiven() {
    const std::vector<CleanupItem> category{deleting("a"), deleting("locked", true), deleting("b"), deleting("moved")};
    // Drops the admin item and the excluded id moved, keeping category order.
    const auto ids = CleanupTexts::selectableIds(category, {"moved"});
    QCOMPARE(ids, (std::vector<std::string>{"a", "b"}));
    const std::set<std::string> some{"a", "other"};
    QVERIFY(!SelectionTexts::allSelected(ids, some));
    QCOMPARE(SelectionTexts::selectAllTitle(false), "Select All");
    // Adds the missing ids and keeps other, which lies outside ids; toggling again removes a and b
    // alone.
    const auto all = SelectionTexts::toggledAll(ids, some);
    QCOMPARE(all, (std::set<std::string>{"a", "b", "other"}));
    QVERIFY(SelectionTexts::allSelected(ids, all));
    QCOMPARE(SelectionTexts::selectAllTitle(true), "Deselect All");
    QCOMPARE(SelectionTexts::toggledAll(ids, all), (std::set<std::string>{"other"}));
    // The same rule as the projects' headers: nothing to select counts as all selected, and
    // pressing such a header changes nothing.
    QVERIFY(SelectionTexts::allSelected({}, all));
    QCOMPARE(SelectionTexts::toggledAll({}, all), all);
  }

  void consequenceNamesTheAdminRoute() {
    // Needs allowedPaths() to be non-empty; an admin Delete of this path is the password route.
    const auto allowed = *AdminCleanup::allowedPaths().begin();
    QCOMPARE(CleanupTexts::consequence(deleting("plain")), "It costs this.");
    const auto byPassword = catalogItem("yarn", CleanupAction::Delete{{allowed}}, true);
    QVERIFY(CleanupTexts::cleansWithPassword(byPassword));
    QCOMPARE(CleanupTexts::consequence(byPassword),
             "Belongs to the system, so the system asks for your password. It costs this.");
    // Admin items that miss the password route: one with a path not allowed, and one with a Delete
    // holding no paths, which does not count as all allowed.
    for (const auto& byHand : {deleting("elsewhere", true), catalogItem("empty", CleanupAction::Delete{{}}, true)}) {
      QVERIFY(!CleanupTexts::cleansWithPassword(byHand));
      QCOMPARE(CleanupTexts::consequence(byHand), "Needs an administrator: paste the command into Terminal. It costs this.");
    }
  }

  void adminCommandQuotesEachPath() {
    QCOMPARE(CleanupTexts::adminCommand({}), "sudo rm -rf ");
    // Each path is single-quoted and the results are joined by spaces; an inner ' becomes '\''
    // (close, escaped quote, reopen), so /opt/it's turns into '/opt/it'\''s'.
    QCOMPARE(CleanupTexts::adminCommand({"/opt/a b", "/opt/it's"}), R"(sudo rm -rf '/opt/a b' '/opt/it'\''s')");
  }

  // What a person pastes must reach the shell as exactly these words.
  void adminCommandGivesBackTheExactPathsInAShell() {
    // A space, $, backquotes, double quotes, a backslash, ; and * would each be expanded, split or
    // acted on if the quoting leaked.
    const std::vector<std::string> paths{"/opt/plain", "/opt/it's here", "/opt/$HOME `x` \"q\" \\n;*"};
    auto command = CleanupTexts::adminCommand(paths);
    // printf '%s\n' prints each argument on its own line and removes nothing, while the quoted
    // paths stay exactly as adminCommand wrote them.
    command.replace(QStringLiteral("sudo rm -rf "), QStringLiteral("printf '%s\\n' "));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
             QStringLiteral("/opt/plain\n/opt/it's here\n/opt/$HOME `x` \"q\" \\n;*\n"));
  }

  void confirmationSaysWhereItemsGo() {
    // An empty list counts as all to the Trash; one Delete among the items makes it false.
    QVERIFY(CleanupTexts::allToTrash({}));
    QVERIFY(CleanupTexts::allToTrash({trashing("a"), trashing("b")}));
    QVERIFY(!CleanupTexts::allToTrash({trashing("a"), deleting("b")}));
    const std::map<std::string, SizeResult> sizes{{"a", SizeResult(96'500'000)}, {"b", SizeResult(2'520'000'000)}};
    const auto forGood = Formats::bytes(2'520'000'000), toTrash = Formats::bytes(96'500'000);
    struct Case {
      std::vector<CleanupItem> items;
      QString title;
      QString message;
    };
    // destinations splits the bytes by action through sizes. The title says Move … to the Trash
    // when every item trashes, else Clean with the whole sum: 96,500,000 + 2,520,000,000 =
    // 2,616,500,000 when mixed. c has no size and adds 0.
    const Case cases[] = {
        {{deleting("b")}, "Clean " + forGood + "?",
         "These items are deleted for good and cannot be restored. Here is what each one costs you."},
        {{trashing("a")}, "Move " + toTrash + " to the Trash?", "These items are moved to the Trash."},
        // The title holds the whole selection, as the footer does; the message says how much of it
        // goes to the Trash.
        {{trashing("a"), deleting("b")}, "Clean " + Formats::bytes(2'616'500'000) + "?",
         toTrash + " of it is moved to the Trash, so you can still put it back. The rest is deleted for good and "
                   "cannot be restored. Here is what each one costs you."},
        {{deleting("c")}, "Clean " + Formats::bytes(0) + "?",
         "These items are deleted for good and cannot be restored. Here is what each one costs you."},
    };
    for (const auto& c : cases) {
      const auto going = CleanupTexts::destinations(c.items, sizes);
      QCOMPARE(CleanupTexts::confirmationTitle(going), c.title);
      QCOMPARE(CleanupTexts::confirmationMessage(going), c.message);
    }
  }

  // Columns are whole gigabytes, scaled by 1,000,000,000 in the body. The title is Moved … to the
  // Trash when nothing was freed but something was trashed, else Freed. The detail names the Trash
  // only beside freed bytes, appends the docker sentence after a space, and is absent when neither
  // applies.
  void summaryTitleAndDetail_data() {
    QTest::addColumn<qint64>("freed");
    QTest::addColumn<qint64>("trashed");
    QTest::addColumn<qint64>("docker");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    const auto gb = [](qint64 n) { return Formats::bytes(n * 1'000'000'000); };
    const QString trash = "Another " + gb(2) + " is in the Trash. Empty it to get that space back.";
    const QString docker = gb(1) + " of it was inside Docker, which hands the space back to the system over the next few minutes.";
    QTest::newRow("nothing") << 0LL << 0LL << 0LL << "Freed " + Formats::bytes(0) << QString();
    QTest::newRow("freed only") << 3LL << 0LL << 0LL << "Freed " + gb(3) << QString();
    QTest::newRow("trash only") << 0LL << 2LL << 0LL << "Moved " + gb(2) + " to the Trash" << QString();
    QTest::newRow("both") << 3LL << 2LL << 0LL << "Freed " + gb(3) << trash;
    QTest::newRow("docker") << 3LL << 0LL << 1LL << "Freed " + gb(3) << docker;
    QTest::newRow("all three") << 3LL << 2LL << 1LL << "Freed " + gb(3) << trash + " " + docker;
  }
  void summaryTitleAndDetail() {
    QFETCH(qint64, freed);
    QFETCH(qint64, trashed);
    QFETCH(qint64, docker);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    const CleanSummary summary{freed * 1'000'000'000, trashed * 1'000'000'000, docker * 1'000'000'000, {}};
    QCOMPARE(CleanupTexts::summaryTitle(summary), title);
    QCOMPARE(CleanupTexts::summaryDetail(summary).value_or(QString()), detail);
    // A null expected detail demands nullopt, which value_or alone cannot tell from an empty
    // string.
    QCOMPARE(CleanupTexts::summaryDetail(summary).has_value(), !detail.isNull());
  }

  // A removal the history could not take still says what it freed, and that it is unrecorded.
  void anUnrecordedCleanSaysSo() {
    const CleanSummary summary{6'500'000, 0, 0, {}};
    QCOMPARE(CleanupTexts::summaryTitle(summary), "Freed " + Formats::bytes(6'500'000));
    // The error given as the second argument is quoted in parentheses and yields a detail although
    // nothing was trashed.
    QCOMPARE(CleanupTexts::summaryDetail(summary, std::string("No space left on device")).value_or(QString()),
             QString("It could not be added to the history (No space left on device); Tidra adds it after the next "
                     "removal."));
  }

  // Clean waits, with its reason, only while the screen is ready and the gate is held.
  void cleanWaitsForTheWeeklyCleanWithItsReason() {
    // Of the four phases, each tried with the gate off and on, only ready with the gate held gives
    // text.
    for (const auto phase : {Phase::idle, Phase::scanning, Phase::ready, Phase::cleaning}) {
      QVERIFY(!CleanupTexts::waitingStatus(phase, false));
      QCOMPARE(CleanupTexts::waitingStatus(phase, true).has_value(), phase == Phase::ready);
    }
    QCOMPARE(*CleanupTexts::waitingStatus(Phase::ready, true),
             QString("Waiting for the weekly automatic clean to finish…"));
  }

  void failuresReadWithTheHomeAsTilde() {
    QCOMPARE(CleanupTexts::failureCount(1), "1 could not be removed");
    QCOMPARE(CleanupTexts::failureCount(3), "3 could not be removed");
    // A leading home directory becomes ~ and the reason follows after ": "; /opt/x, outside the
    // home, stays whole.
    QCOMPARE(CleanupTexts::failureLine({"/home/me/Library/x", "Permission denied"}, "/home/me"),
             "~/Library/x: Permission denied");
    QCOMPARE(CleanupTexts::failureLine({"/opt/x", "Busy"}, "/home/me"), "/opt/x: Busy");
  }

  void whatStayedIsSaidOncePerItem() {
    // The count picks "files … stay", or "file … stays" for 1.
    QCOMPARE(CleanupTexts::stayedLine({"/home/me/.cache/google-chrome", 12}, "/home/me"),
             "~/.cache/google-chrome: 12 files came since the scan and stay");
    QCOMPARE(CleanupTexts::stayedLine({"/home/me/.cache/pip", 1}, "/home/me"),
             "~/.cache/pip: 1 file came since the scan and stays");
  }
};

// Supplies main through the project's macro; the moc include that follows carries the Q_OBJECT
// code that a class declared in a .cpp needs.
TIDRA_TEST_MAIN(CleanupTextsTest)
#include "CleanupTextsTest.moc"
