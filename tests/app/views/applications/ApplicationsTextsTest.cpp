/*
 * Checks the applications screen's text builders against exact US English sentences. The tests
 * cover the footer and confirmation, the password, system and locked notes, what stays of a
 * program, banner titles and details, how paths are shown, and names carrying a direction
 * override. Inputs are built by hand, mostly through named, and every result is compared verbatim,
 * so a change of wording, unit, separator or ellipsis fails here. Builders returning an optional
 * are compared through value_or(QString()), so "no text" and an empty string compare alike.
 */
#include "support/TestMain.h"
#include "views/applications/ApplicationsTexts.h"

#include <QTest>

using namespace tidra;

namespace {

// Path, name and id all come from one name: named("Slack") gives /Applications/Slack.app with id
// id.Slack. The other fields stay empty or false, and tests set kind, needsPassword or remains
// afterwards.
InstalledApp named(const std::string& name) { return {"/Applications/" + name + ".app", name, "id." + name, {}, {}, false}; }

}  // namespace

class ApplicationsTextsTest : public QObject {
  Q_OBJECT

private slots:
  // The list of names follows the person's locale.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // Zero counts keep the plural ("0 apps") and a size of zero reads as "0 bytes". 1,500,000 reads
  // as 1.5 MB, so sizes use decimal units with one fraction digit. A missing name still leaves a
  // space before the ellipsis.
  void footer() {
    QCOMPARE(ApplicationsTexts::scanningStatus(0, 0), "Looking for apps…");
    QCOMPARE(ApplicationsTexts::scanningStatus(12, 3), "Measuring 3 of 12…");
    QCOMPARE(ApplicationsTexts::readyStatus(0, 0), "0 apps, 0 bytes with their data");
    QCOMPARE(ApplicationsTexts::readyStatus(2, 1'500'000), "2 apps, 1.5 MB with their data");
    QCOMPARE(ApplicationsTexts::removingStatus(QStringLiteral("Slack")), "Uninstalling Slack…");
    QCOMPARE(ApplicationsTexts::removingStatus(std::nullopt), "Uninstalling …");
  }

  // One app is named in the title and three are counted. The size 2,000,000,000 reads as 2 GB, and
  // a count of 3 turns "The app" into "Each app".
  void confirmationTitleAndMessage() {
    QCOMPARE(ApplicationsTexts::confirmationTitle({named("Slack")}), "Uninstall Slack?");
    QCOMPARE(ApplicationsTexts::confirmationTitle({named("A"), named("B"), named("C")}), "Uninstall 3 apps?");
    QCOMPARE(ApplicationsTexts::confirmationMessage(1, 2'000'000'000),
             "The app and what it keeps in your home folder move to the Trash, 2 GB in all. Open apps are asked to quit "
             "first. Untick anything you want to keep.");
    QVERIFY(ApplicationsTexts::confirmationMessage(3, 0).startsWith("Each app and what it keeps"));
    // A name that looks like a placeholder stays a name.
    QCOMPARE(ApplicationsTexts::confirmationTitle({named("%1 %2")}), "Uninstall %1 %2?");
  }

  // No names means no note at all. One name takes "it belongs", and two are joined with "and".
  void passwordNote_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{"Xcode"}
                         << "The file manager asks for your password to move Xcode: it belongs to the system.";
    QTest::newRow("two") << QStringList{"Xcode", "Pages"}
                         << "The file manager asks for your password to move Xcode and Pages: they belong to the system.";
  }
  void passwordNote() {
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    // value_or turns a missing note into an empty string, which is what the "none" row expects.
    QCOMPARE(ApplicationsTexts::passwordNote(names).value_or(QString()), expected);
  }

  // With no names there is no system note. One name takes "stays ... it" and two take "stay ...
  // them". A snap gets its own locked help, while an app left at named's default kind gets the
  // general passwordHelp.
  void systemAppsStayAndSayWhy() {
    QCOMPARE(ApplicationsTexts::systemNote({}), std::nullopt);
    QCOMPARE(ApplicationsTexts::systemNote({"Text Editor"}).value_or(QString()),
             "Text Editor stays: the system installed it, so only its package manager removes it.");
    QCOMPARE(ApplicationsTexts::systemNote({"Text Editor", "Maps"}).value_or(QString()),
             "Text Editor and Maps stay: the system installed them, so only its package manager removes them.");
    auto snap = named("Snappy");
    snap.kind = AppKind::snap;
    snap.needsPassword = true;
    QCOMPARE(ApplicationsTexts::lockedHelp(snap), "Installed as a Snap. Remove it with snap.");
    QCOMPARE(ApplicationsTexts::lockedHelp(named("Xcode")), ApplicationsTexts::passwordHelp());
  }

  // "Uninstall…" says why it can do nothing only when every app given is the system's; each
  // reason once, in the order of the apps.
  void nothingToUninstall() {
    // Marks an app of the given kind as needing a password.
    const auto locked = [](const std::string& name, AppKind kind) {
      auto app = named(name);
      app.kind = kind;
      app.needsPassword = true;
      return app;
    };
    const auto snap = locked("Snappy", AppKind::snap), other = locked("Other", AppKind::snap);
    const auto package = locked("Code", AppKind::systemPackage);
    auto bundle = named("Xcode");
    bundle.needsPassword = true;  // moves with a password: it can leave
    QCOMPARE(ApplicationsTexts::nothingToUninstall({}), std::nullopt);
    // One app that can leave, the bundle, is enough for no message at all.
    QCOMPARE(ApplicationsTexts::nothingToUninstall({snap, bundle}), std::nullopt);
    QCOMPARE(ApplicationsTexts::nothingToUninstall({bundle}), std::nullopt);
    // Two snaps give the snap reason only once.
    QCOMPARE(ApplicationsTexts::nothingToUninstall({snap, other}).value_or(QString()),
             "Installed as a Snap. Remove it with snap.");
    // The reasons follow the apps' order, package first, one per line.
    QCOMPARE(ApplicationsTexts::nothingToUninstall({package, snap}).value_or(QString()),
             "Installed by the system's package manager. Remove it there.\nInstalled as a Snap. Remove it with snap.");
  }

  // A folder that holds a program but cannot be told to be only its stays, and the sheet says
  // plainly which file goes, what stays and why.
  void aProgramsFolderThatStaysIsNamed() {
    // Both programs sit below /home/u. Without remains set, there is nothing to say.
    InstalledApp tool{"/home/u/mytool/bin/mytool", "mytool", "mytool", {}, {}, false, AppKind::program};
    InstalledApp other{"/home/u/Tools/fmt/bin/fmt", "Fmt", "fmt", {}, {}, false, AppKind::program};
    QCOMPARE(ApplicationsTexts::remainsNote({tool}, "/home/u"), std::nullopt);
    tool.remains = "/home/u/mytool";
    tool.whyRemains = "it is a folder of your home's own, which may hold more than the program";
    other.remains = "/home/u/Tools/fmt";
    other.whyRemains = "it holds notes.txt newer than the program, which may be yours";
    // Only fmt has remaining bytes, so only its line ends in "(45 MB of the program stay with
    // it)". Both paths are shown with the home replaced by ~.
    other.remainingBytes = 45'000'000;
    QCOMPARE(ApplicationsTexts::remainsNote({tool, other}, "/home/u").value_or(QString()),
             "~/mytool/bin/mytool goes, ~/mytool stays: it is a folder of your home's own, which may hold more "
             "than the program.\n"
             "~/Tools/fmt/bin/fmt goes, ~/Tools/fmt stays: it holds notes.txt newer than the program, which may be "
             "yours (45 MB of the program stay with it).");
  }

  // After the uninstall the banner says it again: which folders stayed, why, and how much of
  // the program stays in them, whether or not anything came back from the Trash.
  void theBannerSaysWhatOfAProgramStayed() {
    UninstallSummary summary;
    summary.apps = {"mytool", "fmt"};
    summary.trashed = 12'000;
    // Each stayed entry carries a path, a reason and the program's bytes left there. The 0-byte
    // entry gets no size in parentheses.
    summary.stayed = {{"/home/u/Tools/mytool-1.2", "it holds notes.txt newer than the program, which may be yours", 45'000'000},
                      {"/home/u/fmt", "it is a folder of your home's own, which may hold more than the program", 0}};
    QCOMPARE(ApplicationsTexts::bannerDetail(summary, "/home/u").value_or(QString()),
             "12 KB comes back when you empty the Trash.\n"
             "~/Tools/mytool-1.2 stays: it holds notes.txt newer than the program, which may be yours (45 MB of the "
             "program stay with it).\n"
             "~/fmt stays: it is a folder of your home's own, which may hold more than the program.");
    // With nothing trashed the Trash sentence drops out, leaving only the one remaining stayed
    // line.
    summary.trashed = 0;
    summary.stayed.pop_back();
    QCOMPARE(ApplicationsTexts::bannerDetail(summary, "/home/u").value_or(QString()),
             "~/Tools/mytool-1.2 stays: it holds notes.txt newer than the program, which may be yours (45 MB of the "
             "program stay with it).");
  }

  // Applications under /Applications, whether at the root or in the home, and system .desktop
  // entries show their file name, while a program below the home shows its path with ~. A leftover
  // under the home's Library shows what follows the first Library, joined by the single angle
  // quote U+203A; a trailing slash is dropped, other home paths take ~, and paths outside the home
  // stay whole.
  void partText_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isApp");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the bundle") << "/Applications/Slack.app" << true << "Slack.app";
    QTest::newRow("a bundle in the home") << "/home/a/Applications/Slack.app" << true << "Slack.app";
    QTest::newRow("a program by its path below the home") << "/home/a/mytool/bin/mytool" << true
                                                           << "~/mytool/bin/mytool";
    QTest::newRow("a system app by its name") << "/usr/share/applications/org.gnome.Maps.desktop" << true
                                              << "org.gnome.Maps.desktop";
    QTest::newRow("in the Library") << "/home/a/Library/Application Support/Slack" << false
                                    << "Application Support \u203A Slack";
    QTest::newRow("split after the first Library only") << "/home/a/Library/Caches/Library/x" << false
                                                         << "Caches \u203A Library \u203A x";
    QTest::newRow("a trailing slash adds nothing") << "/home/a/Library/Caches/com.x/" << false << "Caches \u203A com.x";
    QTest::newRow("no Library") << "/home/a/.config/Slack" << false << "~/.config/Slack";
    QTest::newRow("outside the home") << "/opt/slack" << false << "/opt/slack";
  }
  void partText() {
    QFETCH(QString, path);
    QFETCH(bool, isApp);
    QFETCH(QString, expected);
    QCOMPARE(ApplicationsTexts::partText(path.toStdString(), isApp, "/home/a"), expected);
  }

  // The help for the app itself is a fixed phrase. For a leftover it gives the ~ path, not the
  // angle-quote form that partText shows.
  void partHelp() {
    QCOMPARE(ApplicationsTexts::partHelp("/Applications/Slack.app", true, "/home/a"), "The app itself");
    QCOMPARE(ApplicationsTexts::partHelp("/home/a/Library/Caches/x", false, "/home/a"), "~/Library/Caches/x");
  }

  // A null unrecorded cell means the history took the record and is passed on as nullopt. A null
  // detail means bannerDetail gave nothing.
  void banner_data() {
    QTest::addColumn<QStringList>("apps");
    QTest::addColumn<qint64>("trashed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("unrecorded");  // null: the history took it
    QTest::newRow("nothing") << QStringList{} << qint64(0) << "Nothing was uninstalled" << QString() << QString();
    QTest::newRow("one") << QStringList{"Slack"} << qint64(412'000'000) << "Moved Slack to the Trash"
                         << "412 MB comes back when you empty the Trash." << QString();
    QTest::newRow("three") << QStringList{"A", "B", "C"} << qint64(1'000'000) << "Moved 3 apps to the Trash"
                           << "1 MB comes back when you empty the Trash." << QString();
    // With zero bytes trashed the size sentence drops out, and with no problem nothing is left, so
    // there is no detail.
    QTest::newRow("moved but unmeasured") << QStringList{"A"} << qint64(0) << "Moved A to the Trash" << QString()
                                          << QString();
    // The history sentence follows the size sentence and names the problem in parentheses.
    QTest::newRow("unrecorded") << QStringList{"Slack"} << qint64(412'000'000) << "Moved Slack to the Trash"
                                << "412 MB comes back when you empty the Trash. It could not be added to the history "
                                   "(disk full); Tidra adds it after the next removal."
                                << "disk full";
    QTest::newRow("unrecorded and unmeasured")
        << QStringList{"A"} << qint64(0) << "Moved A to the Trash"
        << "It could not be added to the history (disk full); Tidra adds it after the next removal." << "disk full";
  }
  void banner() {
    QFETCH(QStringList, apps);
    QFETCH(qint64, trashed);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, unrecorded);
    UninstallSummary summary;
    for (const auto& app : apps) summary.apps.push_back(app.toStdString());
    summary.trashed = trashed;
    QCOMPARE(ApplicationsTexts::bannerTitle(summary), title);
    // Only a null string becomes nullopt, so an empty but non-null cell would be passed on as a
    // problem.
    const auto problem = unrecorded.isNull() ? std::nullopt : std::optional(unrecorded.toStdString());
    QCOMPARE(ApplicationsTexts::bannerDetail(summary, "/home/a", problem).value_or(QString()), detail);
  }

  // An AppImage is named after its file: a right-to-left override in it would make
  // "x\u202Egpj" read "xjpg", in the confirmation above all.
  void namesAreShownAsFileNamesAre() {
    const std::string odd = "x\xE2\x80\xAEgpj";
    const QString shown = QStringLiteral("x\\u202Egpj");
    UninstallSummary summary;
    summary.apps = {odd};
    // Takes the name through each place it can reach: the bare name, the confirmation, the banner,
    // the status, and both kinds of partText.
    const std::vector<std::pair<QString, QString>> cases{
        {ApplicationsTexts::appName(named(odd)), shown},
        {ApplicationsTexts::confirmationTitle({named(odd)}), "Uninstall " + shown + "?"},
        {ApplicationsTexts::bannerTitle(summary), "Moved " + shown + " to the Trash"},
        {ApplicationsTexts::removingStatus(QString::fromStdString(odd)), "Uninstalling " + shown + "…"},
        {ApplicationsTexts::partText("/opt/" + odd + ".app", true, "/home/a"), shown + ".app"},
        {ApplicationsTexts::partText("/home/a/Library/" + odd, false, "/home/a"), shown},
    };
    for (const auto& [text, expected] : cases) QCOMPARE(text, expected);
  }

  // One item takes the singular and two the plural. A failure line shortens the home to ~ and
  // joins the path and its reason with a colon.
  void failures() {
    QCOMPARE(ApplicationsTexts::stayedLabel(1), "1 item stayed");
    QCOMPARE(ApplicationsTexts::stayedLabel(2), "2 items stayed");
    QCOMPARE(ApplicationsTexts::failureLine({"/home/a/Library/Caches/x", "is in use"}, "/home/a"),
             "~/Library/Caches/x: is in use");
  }
};

TIDRA_TEST_MAIN(ApplicationsTextsTest)
#include "ApplicationsTextsTest.moc"
