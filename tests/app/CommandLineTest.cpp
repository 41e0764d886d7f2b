/*
 * Checks CommandLine::read against a table of rows. Each row gives the arguments after the program
 * name, the expected action, and either the arguments the program goes on with or a piece of the
 * error. Every run goes through program() and kSurroundings, so relative --home values resolve
 * against /work and only /work/home and /srv/home count as folders. Other slots check the exit
 * codes and that the usage text names each option.
 */
#include "support/TestMain.h"
#include "CommandLine.h"

#include <QTest>

using namespace tidra;
using Action = CommandLine::Verdict::Action;

namespace {

// A working folder of /work holding the folders /work/home and /srv/home only.
const CommandLine::Surroundings kSurroundings{QStringLiteral("/work"), [](const QString& path) {
                                                 // The check receives the resolved absolute path. Any
                                                 // other path, such as /work/nowhere, counts as
                                                 // missing, which the "missing home" row relies on.
                                                 return path == QLatin1String("/work/home") ||
                                                        path == QLatin1String("/srv/home");
                                               }};

// `read` takes the whole argument list including the program name, and a run verdict's arguments
// keep it.
QStringList program(const QStringList& rest) { return QStringList{QStringLiteral("tidra")} + rest; }

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

private slots:
  void judgesTheOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    // For a run: the arguments the program goes on with; for a refusal: a piece of the error.
    QTest::addColumn<QStringList>("expected");
    // Plain int columns need no metatype registration for Action.
    const auto run = static_cast<int>(Action::run), refuse = static_cast<int>(Action::refuse);
    // Shortens QTest::newRow and returns its QTestData so values chain with <<.
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    row("nothing") << QStringList{} << run << program({});
    // Help wins even after other valid options. `expected` stays empty because only run and refuse
    // rows use it.
    row("help") << QStringList{"--demo", "yes", "--help"} << static_cast<int>(Action::help) << QStringList{};
    row("short help") << QStringList{"-h"} << static_cast<int>(Action::help) << QStringList{};
    row("version") << QStringList{"--version"} << static_cast<int>(Action::version) << QStringList{};
    // The arguments come back unchanged, so `read` accepts this section list as written.
    row("every option") << QStringList{"--demo", "no", "--section", "cleanup", "--appearance", "dark",
                                       "--snapshot", "/tmp/shots", "--snapshot-sections", "overview,,nothing",
                                       "--snapshot-extras"}
                        << run
                        << program({"--demo", "no", "--section", "cleanup", "--appearance", "dark", "--snapshot",
                                    "/tmp/shots", "--snapshot-sections", "overview,,nothing", "--snapshot-extras"});
    // Qt options and their values pass through, including -style=Fusion with its value joined by
    // '='.
    row("Qt's own options pass") << QStringList{"-platform", "offscreen", "-reverse", "-style=Fusion", "--demo", "yes"}
                                 << run << program({"-platform", "offscreen", "-reverse", "-style=Fusion", "--demo", "yes"});
    row("unknown option") << QStringList{"--demo", "yes", "--bogus"} << refuse << QStringList{"unknown option --bogus"};
    row("unknown short option") << QStringList{"-v"} << refuse << QStringList{"unknown option -v"};
    // A lone dash counts as an unknown option, not a stray word.
    row("a lone dash") << QStringList{"-"} << refuse << QStringList{"unknown option -"};
    // The demo switch takes the usual words for yes and no, and nothing else.
    for (const char* word : {"yes", "true", "1", "no", "false", "0"})
      row(qPrintable(QStringLiteral("demo %1").arg(word))) << QStringList{"--demo", word} << run << program({"--demo", word});
    // "NO" shows the words are matched case-sensitively, and the empty word is refused too.
    for (const char* word : {"maybe", "NO", "", "on"})
      row(qPrintable(QStringLiteral("demo \"%1\"").arg(word))) << QStringList{"--demo", word} << refuse
                                                                << QStringList{"neither yes nor no"};
    // --demo takes the next argument as its value even when it looks like an option.
    row("demo followed by an option") << QStringList{"--demo", "--snapshot", "/tmp/s"} << refuse
                                      << QStringList{"--demo \"--snapshot\" is neither yes nor no"};
    // The joined name=value form is refused for the program's own options, though -style=Fusion
    // passes above.
    row("option with =") << QStringList{"--home=/srv/home"} << refuse << QStringList{"unknown option --home=/srv/home"};
    row("stray word") << QStringList{"cleanup"} << refuse << QStringList{"unexpected argument \"cleanup\""};
    row("value missing") << QStringList{"--section"} << refuse << QStringList{"--section needs a value"};
    row("Qt value missing") << QStringList{"-platform"} << refuse << QStringList{"-platform needs a value"};
    // Section names are case-sensitive: "Cleanup" is refused where "cleanup" passed.
    row("no such section") << QStringList{"--section", "Cleanup"} << refuse << QStringList{"names no section"};
    row("no such appearance") << QStringList{"--appearance", "blue"} << refuse << QStringList{"neither light nor dark"};
    row("empty screenshot folder") << QStringList{"--snapshot", ""} << refuse << QStringList{"--snapshot needs a folder"};

    // The working folder is joined, "./" and the trailing slash are dropped, and the resolved path
    // replaces the given one in the arguments.
    row("relative home made absolute") << QStringList{"--home", "./home/", "--demo", "yes"} << run
                                       << program({"--home", "/work/home", "--demo", "yes"});
    row("absolute home kept") << QStringList{"--home", "/srv/home"} << run << program({"--home", "/srv/home"});
    // The error names the resolved path.
    row("missing home") << QStringList{"--home", "nowhere"} << refuse << QStringList{"--home /work/nowhere is not a folder"};
    row("empty home") << QStringList{"--home", ""} << refuse << QStringList{"--home needs a folder"};

    // Cleaning in a screenshot run must never reach the real home.
    row("clean without home") << QStringList{"--snapshot", "/tmp/s", "--snapshot-clean"} << refuse
                              << QStringList{"--snapshot-clean cleans only a --home folder or the demo data"};
    row("clean with demo off") << QStringList{"--demo", "no", "--snapshot", "/tmp/s", "--snapshot-clean"} << refuse
                               << QStringList{"--snapshot-clean"};
    row("clean with home") << QStringList{"--snapshot", "/tmp/s", "--snapshot-clean", "--home", "home"} << run
                           << program({"--snapshot", "/tmp/s", "--snapshot-clean", "--home", "/work/home"});
    // Option order does not matter: --snapshot-clean may come before --demo yes.
    row("clean in demo") << QStringList{"--snapshot-clean", "--demo", "yes", "--snapshot", "/tmp/s"} << run
                         << program({"--snapshot-clean", "--demo", "yes", "--snapshot", "/tmp/s"});
    // The first --demo decides demo mode, so a later "yes" makes no demo data to clean.
    row("clean with a later demo yes") << QStringList{"--demo", "no", "--demo", "yes", "--snapshot", "/tmp/s",
                                                      "--snapshot-clean"}
                                       << refuse << QStringList{"--snapshot-clean"};
  }

  void judgesTheOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, expected);
    const CommandLine::Verdict verdict = CommandLine::read(program(arguments), kSurroundings);
    QCOMPARE(static_cast<int>(verdict.action), action);
    // Only a run compares arguments.
    if (verdict.action == Action::run) QCOMPARE(verdict.arguments, expected);
    if (verdict.action != Action::refuse) return;
    // Refusal rows hold one fragment, which the error must contain; the error is printed on
    // failure.
    QVERIFY2(verdict.error.contains(expected.value(0)), qPrintable(verdict.error));
    QVERIFY(!verdict.error.contains(QLatin1Char('\n')));
  }

  void exitCodes() {
    QCOMPARE(CommandLine::exitCode(Action::help), 0);
    QCOMPARE(CommandLine::exitCode(Action::version), 0);
    // Only refusal exits non-zero.
    QCOMPARE(CommandLine::exitCode(Action::refuse), 2);
  }

  void theUsageNamesEveryOption() {
    // The trailing space keeps "--snapshot" from being satisfied by "--snapshot-sections" or the
    // other --snapshot- options.
    for (const char* option : {"--demo", "--home", "--section", "--appearance", "--snapshot ", "--snapshot-sections",
                               "--snapshot-clean", "--snapshot-extras", "--help", "--version"})
      QVERIFY2(CommandLine::usage().contains(QLatin1String(option)), option);
  }
};

TIDRA_TEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
