/*
 * Tests the open-at-login entry: where LiveLoginItem puts its autostart file under different HOME
 * and XDG_CONFIG_HOME values, which program launchProgram picks from an installed desktop entry
 * and the running program's path, and what setEnabled writes. The helper write creates fixture
 * files in a temporary folder with chosen permissions. The helper entry wraps an Exec= value in a
 * minimal desktop entry. Each launchProgram case passes an entry path plus the fixed running path
 * and checks which of the two comes back.
 */
#include "support/TestMain.h"
#include "platform/AutostartEntry.h"
#include "platform/LoginItem.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tidra;

namespace {

// Returns the path on success, or an empty QString when the file cannot be opened or not every
// byte is written; permissions are applied only after closing.
QString write(const QString& file, const QByteArray& text, QFileDevice::Permissions mode = QFileDevice::ReadOwner |
                                                                                          QFileDevice::WriteOwner) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return {};
  out.close();
  out.setPermissions(mode);
  return file;
}

// Owner read, write and execute, so the installed-program fixture passes as runnable.
const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

// The open-at-login entry starts a program the desktop can still find after a build folder is
// gone, and shows under the launcher entry's name and icon.
class LoginItemTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // A build-folder path that need not exist; launchProgram hands it back as given whenever no
  // installed program is usable.
  const QString running = QStringLiteral("/work/build/app/app/tidra");

  // Writes only Type, Name and Exec; exec goes in verbatim, so quotes or a bare name reach the
  // parser unchanged.
  QString entry(const QString& name, const QString& exec) {
    return write(dir.filePath(name), "[Desktop Entry]\nType=Application\nName=Tidra\nExec=" + exec.toUtf8() + "\n");
  }

private slots:
  // The entry goes where the startup list and the desktop read the user's autostart folder:
  // $XDG_CONFIG_HOME when it is absolute, else ~/.config.
  void theEntryGoesIntoTheDesktopsAutostartFolder_data() {
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("expected");
    const QString home = dir.filePath("home");
    QTest::newRow("set") << dir.filePath("config").toUtf8() << dir.filePath("config/autostart/tidra.desktop");
    QTest::newRow("unset") << QByteArray() << home + "/.config/autostart/tidra.desktop";
    // A relative XDG_CONFIG_HOME is treated like an unset one, so the file falls back to HOME's
    // .config.
    QTest::newRow("relative") << QByteArray("config") << home + "/.config/autostart/tidra.desktop";
  }

  void theEntryGoesIntoTheDesktopsAutostartFolder() {
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(dir.filePath("home")));
    // The environment is process-wide: the old values are saved and put back before any QCOMPARE,
    // since a failed comparison returns early and would leave them changed for later tests.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", dir.filePath("home").toUtf8());
    if (configHome.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", configHome);
    const QString file = LiveLoginItem::defaultFile();
    const QString folder = LiveLoginItem().folder();
    qputenv("HOME", oldHome);
    if (hadConfig) qputenv("XDG_CONFIG_HOME", oldConfig);
    else qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(file, expected);
    QCOMPARE(folder, QFileInfo(expected).absolutePath());
  }

  void theInstalledProgramWinsOverTheBuildFolder() {
    const QString installed = write(dir.filePath("tidra"), "#!/bin/sh\n", executable);
    // The Exec value is quoted, and the result must be the bare installed path without the quotes.
    QCOMPARE(LiveLoginItem::launchProgram(entry("a.desktop", '"' + installed + '"'), running), installed);
  }

  void withoutAUsableInstalledEntryTheRunningProgramStarts_data() {
    QTest::addColumn<QString>("installedEntry");
    const QString plain = write(dir.filePath("plain"), "data");
    QTest::newRow("nothing installed") << QString();
    QTest::newRow("entry file missing") << dir.filePath("missing.desktop");
    QTest::newRow("program missing") << entry("b.desktop", dir.filePath("gone"));
    QTest::newRow("program not executable") << entry("c.desktop", plain);
    // A bare name is not searched for on PATH; the running program is returned instead.
    QTest::newRow("program looked up on PATH") << entry("d.desktop", "tidra");
    QTest::newRow("no Exec=") << write(dir.filePath("e.desktop"), "[Desktop Entry]\nName=Tidra\n");
  }

  void withoutAUsableInstalledEntryTheRunningProgramStarts() {
    QFETCH(QString, installedEntry);
    QCOMPARE(LiveLoginItem::launchProgram(installedEntry, running), running);
  }

  void theEntryNamesTheAppAndItsIcon() {
    const QString file = dir.filePath("autostart/tidra.desktop");
    // The autostart folder does not exist yet, so the write has to create it; the negated result
    // is what this test expects from a successful write.
    QVERIFY(!LiveLoginItem(file, running).setEnabled(true));
    QSettings read(file, QSettings::IniFormat);
    read.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(read.value("Name").toString(), QStringLiteral("Tidra"));
    QCOMPARE(read.value("Icon").toString(), QStringLiteral("app.tidra.Tidra"));
    // The written Exec is parsed back and must name the running path, the only program given to
    // this item.
    QCOMPARE(sys::readAutostartEntry(file.toStdString())->program, std::optional(running.toStdString()));
  }
};

TIDRA_TEST_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
