/*
 * Sorts the process arguments into a verdict before Qt starts. Help or version ends the walk at
 * once, and every other argument is copied into the verdict's list after a check. The program's
 * own value options have their value judged by judgeValue, which also rewrites --home into an
 * absolute, cleaned path. Its two flags and Qt's own options, bare or with a value, pass
 * unchecked. Anything else ends the walk with a refusal, which exits with 2, and --snapshot-clean
 * is refused at the end unless Snapshot::cleans accepts the finished list.
 */
#include "CommandLine.h"

#include "Demo.h"
#include "models/Section.h"
#include "snapshot/Snapshot.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace tidra::CommandLine {

namespace {

// The program's options that take the following argument as their value; read() judges that value
// only for these.
const QStringList& valueOptions() {
  static const QStringList names{QStringLiteral("--demo"),    QStringLiteral("--snapshot"),
                                 QStringLiteral("--snapshot-sections"), QStringLiteral("--home"),
                                 QStringLiteral("--section"), QStringLiteral("--appearance")};
  return names;
}

// Options that stand alone; --snapshot-clean also arms the final check in read().
const QStringList& flags() {
  static const QStringList names{QStringLiteral("--snapshot-clean"), QStringLiteral("--snapshot-extras")};
  return names;
}

// Qt's own options (QGuiApplication, QApplication and the X11 platform's) that take the next
// argument.
const QStringList& qtValueOptions() {
  static const QStringList names{
      QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
      QStringLiteral("-plugin"),   QStringLiteral("-qwindowgeometry"),    QStringLiteral("-geometry"),
      QStringLiteral("-qwindowicon"), QStringLiteral("-icon"),            QStringLiteral("-qwindowtitle"),
      QStringLiteral("-title"),    QStringLiteral("-display"),            QStringLiteral("-name"),
      QStringLiteral("-visual"),   QStringLiteral("-style"),              QStringLiteral("-stylesheet"),
      QStringLiteral("-session")};
  return names;
}

// Qt's own options that stand alone, whole or with their value after "=".
bool isQtFlag(const QString& argument) {
  // Matched whole. The entries of withValue match by prefix instead, so "-style=fusion" passes as
  // one argument, while a bare "-style" is in qtValueOptions and takes the next argument.
  static const QStringList names{QStringLiteral("-reverse"), QStringLiteral("-testability"),
                                 QStringLiteral("-widgetcount"), QStringLiteral("-nograb"), QStringLiteral("-dograb")};
  static const QStringList withValue{QStringLiteral("-style="), QStringLiteral("-stylesheet="),
                                     QStringLiteral("-qmljsdebugger=")};
  return names.contains(argument) ||
         std::any_of(withValue.begin(), withValue.end(), [&](const QString& prefix) { return argument.startsWith(prefix); });
}

// A refusal carries no arguments, only its one-line error.
Verdict refuse(const QString& error) { return {Verdict::Action::refuse, {}, error}; }

QString sectionNames() {
  QStringList names;
  // Each section's raw value in allSections() order, joined with commas for both the error text
  // and the usage.
  for (const Section section : allSections()) names << rawValue(section);
  return names.join(QStringLiteral(", "));
}

// What is wrong with `value` for `option`, or nothing; `value` may be rewritten (the home).
std::optional<QString> judgeValue(const QString& option, QString& value, const Surroundings& surroundings) {
  // Each check looks only at its own option; an option with no check here, such as
  // --snapshot-sections, accepts any value, even an empty one.
  if (option == QLatin1String("--snapshot") && value.isEmpty())
    return QStringLiteral("--snapshot needs a folder to write the images into, not an empty text");
  // switchValue knows yes/true/1 and no/false/0; any other word, the empty text included, has no
  // answer and is refused.
  if (option == QLatin1String("--demo") && !Demo::switchValue(value))
    return QStringLiteral("--demo \"%1\" is neither yes nor no").arg(value);
  if (option == QLatin1String("--section") && !sectionFromRawValue(value))
    return QStringLiteral("--section \"%1\" names no section; one of %2").arg(value, sectionNames());
  // Compared exactly, so "Dark" is refused.
  if (option == QLatin1String("--appearance") && value != QLatin1String("light") && value != QLatin1String("dark"))
    return QStringLiteral("--appearance \"%1\" is neither light nor dark").arg(value);
  if (option == QLatin1String("--home")) {
    if (value.isEmpty()) return QStringLiteral("--home needs a folder, not an empty text");
    // A relative home is resolved against the given working folder, not the process's, then
    // cleaned: with workingFolder "/tmp/w", "../h/" becomes "/tmp/h". read() stores this rewritten
    // value.
    value = QDir::cleanPath(QDir(surroundings.workingFolder).absoluteFilePath(value));
    // The folder test comes from Surroundings, so a caller decides what counts as a folder.
    if (!surroundings.isFolder(value)) return QStringLiteral("--home %1 is not a folder").arg(value);
  }
  return std::nullopt;
}

}  // namespace

Verdict read(const QStringList& arguments, const Surroundings& surroundings) {
  // The program name is kept as the first argument and is never judged.
  Verdict verdict{Verdict::Action::run, arguments.mid(0, 1), {}};
  bool clean = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // The first of help, version or a refusal met on the walk decides: "tidra --help --bogus"
    // prints help, while "tidra --bogus --help" is refused.
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) return {Verdict::Action::help, {}, {}};
    if (argument == QLatin1String("--version")) return {Verdict::Action::version, {}, {}};
    // Accepted arguments, option names included, are copied through in order, so later readers
    // such as Demo::requested see the same vector.
    verdict.arguments << argument;
    if (flags().contains(argument)) {
      // A flag given twice is kept twice; only whether it is there matters.
      clean = clean || argument == QLatin1String("--snapshot-clean");
      continue;
    }
    const bool ours = valueOptions().contains(argument);
    // Qt's standalone flags take no value and are passed on as they are.
    if (!ours && isQtFlag(argument)) continue;
    // A bare word that no option consumed, such as a file name, is refused.
    if (!ours && !argument.startsWith(QLatin1Char('-'))) return refuse(QStringLiteral("unexpected argument \"%1\"").arg(argument));
    // Any other dash option must be one of Qt's value options; a misspelling such as "--hme" ends
    // here.
    if (!ours && !qtValueOptions().contains(argument)) return refuse(QStringLiteral("unknown option %1").arg(argument));
    // An option given as the last argument has no value to take.
    if (i + 1 == arguments.size()) return refuse(QStringLiteral("%1 needs a value").arg(argument));
    // The value is consumed here without a dash test, so in "--home -x" the "-x" is taken as the
    // folder, not read as an option.
    QString value = arguments[++i];
    // Qt's values pass unchecked; ours may come back rewritten.
    if (ours)
      if (const auto problem = judgeValue(argument, value, surroundings)) return refuse(*problem);
    verdict.arguments << value;
  }
  // Cleaning in a screenshot run removes real files: only from a substitute home or demo data.
  if (clean && !Snapshot::cleans(verdict.arguments))
    return refuse(QStringLiteral("--snapshot-clean cleans only a --home folder or the demo data; give one of them"));
  return verdict;
}

// The %1 in the --section line is filled with the section names, so the help lists exactly what
// judgeValue accepts.
QString usage() {
  return QStringLiteral(
      "Usage: tidra [options]\n"
      "\n"
      "  --demo yes|no               show the fixed demo data instead of this computer's\n"
      "  --home FOLDER               use FOLDER as the home folder\n"
      "  --section NAME              open NAME at launch: %1\n"
      "  --appearance light|dark     force the light or the dark appearance\n"
      "  --snapshot FOLDER           write screenshots of every section into FOLDER, then quit\n"
      "  --snapshot-sections LIST    only these sections, comma-separated, in this order\n"
      "  --snapshot-clean            also clean and shoot the results (needs --home or --demo yes)\n"
      "  --snapshot-extras           also shoot the tray panel, the settings and the diagnosis\n"
      "  -h, --help                  print this help and quit\n"
      "  --version                   print the version and quit\n")
      .arg(sectionNames());
}

// Help, version and run all give 0; only a refusal gives 2.
int exitCode(Verdict::Action action) { return action == Verdict::Action::refuse ? 2 : 0; }

}  // namespace tidra::CommandLine
