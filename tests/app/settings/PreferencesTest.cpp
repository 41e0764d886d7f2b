/*
 * Runs each preference expectation twice, once against a LivePreferences backed by a settings file
 * in a temporary folder and once against InMemoryPreferences, chosen by the boolean "live" column
 * that each data function adds. Subject owns the folder and the object under test, and reread
 * gives what a later run would see, so a write made through subject.preferences is checked through
 * a separate reader when it went to a file. Tests that read defaults call
 * Preference::registerDefaults first. The last three tests use LivePreferences alone: a settings
 * path that is a FIFO or a folder, and where defaultFile places the file for given HOME and
 * XDG_CONFIG_HOME values.
 */
#include "support/TestMain.h"
#include "support/InMemoryPreferences.h"
#include "settings/LivePreferences.h"
#include "settings/Preference.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace tidra;

namespace {

// The same expectations hold for the settings file and the in-memory stand-in.
struct Subject {
  QTemporaryDir folder;
  // Depends on folder being declared first, since members are built in declaration order and this
  // initialiser already calls folder.filePath.
  QString file = folder.filePath(QStringLiteral("Tidra/Tidra.conf"));
  std::unique_ptr<Preferences> preferences;

  explicit Subject(bool live) {
    if (live) preferences = std::make_unique<LivePreferences>(file);
    else preferences = std::make_unique<InMemoryPreferences>();
  }
  // What a later run sees: the file as written, read afresh (with the defaults registered, as
  // every run does), or the same object in memory. The file is read through a copy, because
  // QSettings serves a path it already knows from its in-process cache, not from the disk.
  Preferences& reread() {
    // Only a LivePreferences has a file to read again; the in-memory object is itself what a later
    // run sees.
    if (dynamic_cast<LivePreferences*>(preferences.get()) == nullptr) return *preferences;
    // A new number on each call keeps the copy's path unknown to the settings cache, and
    // QFile::copy does not overwrite an existing file; the second call in
    // otherKindsAreNotDatesOrLists, for example, reads copy2.conf.
    const QString copy = folder.filePath(QStringLiteral("copy%1.conf").arg(++copies));
    QFile::copy(file, copy);
    // Replacing second destroys the previous reader, so a reference returned by an earlier reread
    // is only good until the next call.
    second = std::make_unique<LivePreferences>(copy);
    // aStoredValueWins relies on this when it reads weeklyReport, a key it never set, from the
    // reread object.
    Preference::registerDefaults(*second);
    return *second;
  }

private:
  std::unique_ptr<LivePreferences> second;
  int copies = 0;
};

// Gives a test two rows sharing the "live" column: true for the settings file, false for the
// in-memory object.
void addSubjects() {
  QTest::addColumn<bool>("live");
  QTest::newRow("settings file") << true;
  QTest::newRow("in memory") << false;
}

}  // namespace

class PreferencesTest : public QObject {
  Q_OBJECT

private slots:
  void defaultsAnswerWithoutBeingWritten_data() { addSubjects(); }
  void defaultsAnswerWithoutBeingWritten() {
    QFETCH(bool, live);
    Subject subject(live);
    Preferences& preferences = *subject.preferences;
    Preference::registerDefaults(preferences);

    for (const QString& key : {Preference::showInMenuBar, Preference::alertWhenMemoryIsTight,
                               Preference::alertWhenDiskIsLow, Preference::weeklyReport,
                               Preference::alertWhenDevServerIsIdle, Preference::persistenceIgnoreState})
      QVERIFY2(preferences.boolValue(key), qPrintable(key));
    // These default to false, yet value() must still return a valid QVariant, so false here is a
    // registered default and not a missing key.
    for (const QString& key : {Preference::weeklyAutoClean, Preference::stopIdleDevServers}) {
      QVERIFY2(!preferences.boolValue(key), qPrintable(key));
      QVERIFY2(preferences.value(key).isValid(), qPrintable(key));
    }
    QCOMPARE(preferences.intValue(Preference::devServerIdleHours), 2);
    // Dates and lists read back as empty optionals, so an unset key reads as absent rather than as
    // some default object.
    QVERIFY(!preferences.date(Preference::lastWeeklyCheck));
    QVERIFY(!preferences.stringList(Preference::projectRoots));

    // Registering defaults must not write: no file appears on disk and the in-memory object holds
    // no stored values.
    if (live) QVERIFY(!QFile::exists(subject.file));
    else QVERIFY(static_cast<InMemoryPreferences&>(preferences).storedValues().isEmpty());
  }

  void aStoredValueWins_data() { addSubjects(); }
  void aStoredValueWins() {
    QFETCH(bool, live);
    Subject subject(live);
    Preference::registerDefaults(*subject.preferences);
    subject.preferences->setBool(Preference::showInMenuBar, false);
    subject.preferences->setInt(Preference::devServerIdleHours, 6);
    // Reread after both writes, so the check covers what was stored, while weeklyReport, never
    // set, still answers its default of true.
    Preferences& fresh = subject.reread();
    QCOMPARE(fresh.boolValue(Preference::showInMenuBar), false);
    QCOMPARE(fresh.intValue(Preference::devServerIdleHours), 6);
    QCOMPARE(fresh.boolValue(Preference::weeklyReport), true);
  }

  void datesRoundTrip_data() { addSubjects(); }
  void datesRoundTrip() {
    QFETCH(bool, live);
    Subject subject(live);
    // The millisecond parts and a non-UTC offset of −5 × 3600 = −18000 seconds check that neither
    // is lost; instants are compared, not the offset as stored.
    const QDateTime moments[] = {
        QDateTime(QDate(2026, 3, 29), QTime(1, 30, 15, 250), Qt::UTC),
        QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, -5 * 3600),
    };
    for (const QDateTime& moment : moments) {
      subject.preferences->setDate(Preference::lastWeeklyCheck, moment);
      // Each pass overwrites the same key and reread makes a fresh copy, so the second moment is
      // never answered from the first copy.
      const auto read = subject.reread().date(Preference::lastWeeklyCheck);
      QVERIFY(read);
      QCOMPARE(read->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
    }
  }

  void listsRoundTrip_data() {
    QTest::addColumn<bool>("live");
    QTest::addColumn<QStringList>("list");
    // The same three lists serve both subjects, in rows named "file: …" or "memory: …".
    for (bool live : {true, false}) {
      const char* where = live ? "file" : "memory";
      QTest::addRow("%s: empty", where) << live << QStringList{};
      QTest::addRow("%s: one", where) << live << QStringList{"/home/dev/Projects"};
      // Commas, quotes, surrounding blanks, an empty element and non-ASCII text all have to
      // survive the file's list encoding unchanged.
      QTest::addRow("%s: commas, quotes, blanks", where)
          << live << QStringList{"/a,b", "/c \"d\"", " /e ", "", "/ü/日本"};
    }
  }
  void listsRoundTrip() {
    QFETCH(bool, live);
    QFETCH(QStringList, list);
    Subject subject(live);
    subject.preferences->setStringList(Preference::projectRoots, list);
    const auto read = subject.reread().stringList(Preference::projectRoots);
    // An empty list that was written must come back as a present, empty list, not as absent.
    QVERIFY(read);
    QCOMPARE(*read, list);
  }

  // Gone from the file too, and the default answers again; a key never set is no error.
  void aRemovedValueLeavesTheDefault_data() { addSubjects(); }
  void aRemovedValueLeavesTheDefault() {
    QFETCH(bool, live);
    Subject subject(live);
    Preference::registerDefaults(*subject.preferences);
    subject.preferences->setBool(Preference::showInMenuBar, false);
    subject.preferences->setStringList(Preference::projectRoots, {QStringLiteral("/home/dev/Projects")});
    // projectRoots and showInMenuBar were set before removal; lastWeeklyCheck never was, and
    // removing it must not fail.
    subject.preferences->remove(Preference::projectRoots);
    subject.preferences->remove(Preference::showInMenuBar);
    subject.preferences->remove(Preference::lastWeeklyCheck);
    // Checked on the writer itself, before any reread.
    QVERIFY(!subject.preferences->stringList(Preference::projectRoots));
    Preferences& fresh = subject.reread();
    QCOMPARE(fresh.boolValue(Preference::showInMenuBar), true);
    QVERIFY(!fresh.stringList(Preference::projectRoots));
    // Searching the raw text for the key names proves the entries left the file, not merely that
    // reading them gives the default.
    if (live) {
      QFile file(subject.file);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      QVERIFY2(!text.contains("projectRoots") && !text.contains("showInMenuBar"), text.constData());
    } else {
      // The store ends empty because the only keys ever set were removed again.
      QVERIFY(static_cast<InMemoryPreferences&>(*subject.preferences).storedValues().isEmpty());
    }
  }

  void otherKindsAreNotDatesOrLists_data() { addSubjects(); }
  void otherKindsAreNotDatesOrLists() {
    QFETCH(bool, live);
    Subject subject(live);
    // A bool under the list key and an int under the date key must read back as absent, not be
    // converted into a list or a date.
    subject.preferences->setBool(Preference::projectRoots, true);
    subject.preferences->setInt(Preference::lastWeeklyCheck, 7);
    QVERIFY(!subject.reread().stringList(Preference::projectRoots));
    QVERIFY(!subject.reread().date(Preference::lastWeeklyCheck));
  }

  // Opening a FIFO blocks until a writer comes: the start would hang for good.
  void aSettingsFileThatIsNoRegularFileIsLeftAloneForTheDefaults_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
  }
  void aSettingsFileThatIsNoRegularFileIsLeftAloneForTheDefaults() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Tidra.conf"));
    const QByteArray name = QFile::encodeName(file);
    // Makes the settings path a FIFO with mode 0600 or a folder with mode 0700 before
    // LivePreferences opens it.
    QVERIFY(kind == u"fifo" ? ::mkfifo(name.constData(), 0600) == 0 : ::mkdir(name.constData(), 0700) == 0);
    LivePreferences preferences(file);
    Preference::registerDefaults(preferences);
    // Defaults still answer, and the value set next is read back from the same object, even though
    // the path cannot hold a settings file.
    QCOMPARE(preferences.boolValue(Preference::showInMenuBar), true);
    preferences.setBool(Preference::showInMenuBar, false);
    QCOMPARE(preferences.boolValue(Preference::showInMenuBar), false);
    struct stat status {};
    // lstat, which does not follow links, shows the node is still a FIFO or a folder and was not
    // replaced by a regular file.
    QCOMPARE(::lstat(name.constData(), &status), 0);
    QVERIFY(kind == u"fifo" ? S_ISFIFO(status.st_mode) : S_ISDIR(status.st_mode));
  }

  // Where the desktop keeps settings: $XDG_CONFIG_HOME when it is absolute; a relative value is
  // ignored, as freedesktop's base-directory rules say, instead of naming a folder below
  // wherever Tidra was started.
  void theFileLivesUnderTheConfigHome_data() {
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("expected");
    // Built from the member dir, so the data rows and the test agree on the home folder.
    const QString home = dir.filePath(QStringLiteral("home"));
    QTest::newRow("set") << dir.filePath(QStringLiteral("config")).toLocal8Bit()
                         << dir.filePath(QStringLiteral("config/Tidra/Tidra.conf"));
    // A relative XDG_CONFIG_HOME of "config" is ignored, so the file falls back to .config under
    // HOME.
    QTest::newRow("relative") << QByteArray("config") << home + QStringLiteral("/.config/Tidra/Tidra.conf");
  }

  void theFileLivesUnderTheConfigHome() {
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expected);
    const QByteArray savedHome = qgetenv("HOME"), saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome);
    // Both variables are restored before QCOMPARE, because a failed compare returns from the test
    // and would otherwise leave them changed for later tests.
    const QString file = LivePreferences::defaultFile();
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(file, expected);
  }

private:
  // Lives as long as the test object, so paths built in theFileLivesUnderTheConfigHome_data still
  // exist when each row runs.
  QTemporaryDir dir;
};

TIDRA_TEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
