/*
 * Produces the settings window's changing texts from the values passed in, keeping no state.
 * `idleHourChoices` builds its list once and returns the same list on every call.
 */
#include "views/settings/SettingsTexts.h"

#include "views/Formats.h"

#include <QFile>

namespace tidra::SettingsTexts {

QString weeklyStatus(const std::optional<Date>& lastCheck, Date now) {
  if (!lastCheck) return QStringLiteral("Not checked yet");
  return QStringLiteral("Last checked ") + Formats::relativeDate(*lastCheck, now);
}

QString weeklyButton(bool checking) {
  return checking ? QStringLiteral("Checking…") : QStringLiteral("Check Now");
}

// Built on the first call only. The order is the order of the "Idle for" menu, and the second
// member is the hour count that is stored and later looked up.
const std::vector<std::pair<QString, int>>& idleHourChoices() {
  static const std::vector<std::pair<QString, int>> choices{{QStringLiteral("1 hour"), 1},
                                                             {QStringLiteral("2 hours"), 2},
                                                             {QStringLiteral("4 hours"), 4},
                                                             {QStringLiteral("8 hours"), 8}};
  return choices;
}

QString loginProblem(const QString& reason, const QString& folder, const std::string& home) {
  // `reason` is appended as given, so it brings its own closing punctuation, e.g. "Permission
  // denied." gives "The system refused: Permission denied. Check that … can be written." The
  // folder goes through `QFile::encodeName` because `tildePath` takes a byte string alongside
  // `home`.
  return QStringLiteral("The system refused: ") + reason + QStringLiteral(" Check that ") +
         Formats::tildePath(QFile::encodeName(folder).toStdString(), home) + QStringLiteral(" can be written.");
}

QString trayToggle() { return QStringLiteral("Show Tidra in the tray"); }

QString alertsNote() { return QStringLiteral("Alerts need Tidra to be running, in the tray or with its window open."); }

}  // namespace tidra::SettingsTexts
