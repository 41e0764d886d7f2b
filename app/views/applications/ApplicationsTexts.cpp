/*
 * Builds each string that the Applications screen, its uninstall sheet and its banner show, from
 * model values and without keeping state. Names and paths go through Formats, so reordering
 * controls are escaped and the home shows as "~". Reasons and owners that come from the model's
 * strings go through the local text helper unchanged. stayedFolder serves both the sheet's
 * remainsNote and the banner's detail, so a kept folder is worded the same in both.
 */
#include "views/applications/ApplicationsTexts.h"

#include "apps/AppRemover.h"
#include "platform/PathText.h"
#include "views/Formats.h"
#include "models/HistoryTexts.h"

#include <QLocale>

#include <algorithm>

namespace tidra::ApplicationsTexts {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

QString scanningStatus(int apps, int measured) {
  if (apps == 0) return QStringLiteral("Looking for apps…");
  // Zero apps means the listing has produced none yet; from then on the status reads "Measuring 3
  // of 12…".
  return QStringLiteral("Measuring %1 of %2…").arg(measured).arg(apps);
}

QString readyStatus(int apps, std::int64_t bytes) {
  return QStringLiteral("%1, %2 with their data").arg(Formats::count(apps, "app", "apps"), Formats::bytes(bytes));
}

QString removingStatus(const std::optional<QString>& name) {
  // With no name the slot stays empty: "Uninstalling …".
  return QStringLiteral("Uninstalling %1…").arg(Formats::fileName(name.value_or(QString())));
}

QString appName(const InstalledApp& app) { return Formats::fileName(app.name); }

// Apps come from several places here (AppImages, desktop entries, Flatpaks), not one folder.
QString noAppsDescription() { return QStringLiteral("Apps you install appear here."); }

// What keeps Tidra out on this desktop is a folder it cannot read, not a privacy setting.
QString accessNoticeDetail() {
  return QStringLiteral("Tidra cannot read your home folder, so that part of an app's data stays behind.");
}

QString passwordHelp() {
  return QStringLiteral("Installed by the App Store or an installer, so the file manager asks for your password to "
                        "move it.");
}

QString lockedHelp(const InstalledApp& app) {
  const auto owner = AppRemover::systemOwner(app.kind);
  // A kind the system owns yields its owner's reason; every other app gets the password help.
  return owner ? text(*owner) : passwordHelp();
}

std::optional<QString> nothingToUninstall(const std::vector<InstalledApp>& apps) {
  // Gives nothing for an empty list or when any app fails ApplicationsModel::stays. Reasons keep
  // the order they first appear in and each shows once, so two apps with the same owner give one
  // line.
  if (apps.empty() || !std::all_of(apps.begin(), apps.end(), &ApplicationsModel::stays)) return std::nullopt;
  QStringList reasons;
  for (const auto& app : apps)
    if (const auto reason = lockedHelp(app); !reasons.contains(reason)) reasons << reason;
  return reasons.join(QLatin1Char('\n'));
}

QString confirmationTitle(const std::vector<InstalledApp>& selected) {
  // Any other count, zero included, is written as a number.
  if (selected.size() == 1) return QStringLiteral("Uninstall %1?").arg(appName(selected.front()));
  return QStringLiteral("Uninstall %1 apps?").arg(selected.size());
}

QString confirmationMessage(int selectedCount, std::int64_t bytes) {
  return QStringLiteral("%1 and what it keeps in your home folder move to the Trash, %2 in all. Open apps are asked to "
                        "quit first. Untick anything you want to keep.")
      .arg(selectedCount == 1 ? QStringLiteral("The app") : QStringLiteral("Each app"), Formats::bytes(bytes));
}

QString nothingMovesMessage() {
  return QStringLiteral("Nothing would move to the Trash.");
}

std::optional<QString> passwordNote(const QStringList& names) {
  if (names.isEmpty()) return std::nullopt;
  // createSeparatedList joins the names the locale's way, "A, B and C" in English, and the verb
  // follows the count.
  return QStringLiteral("The file manager asks for your password to move %1: %2 to the system.")
      .arg(QLocale().createSeparatedList(names),
           names.size() == 1 ? QStringLiteral("it belongs") : QStringLiteral("they belong"));
}

std::optional<QString> systemNote(const QStringList& names) {
  if (names.isEmpty()) return std::nullopt;
  return (names.size() == 1 ? QStringLiteral("%1 stays: the system installed it, so only its package manager removes it.")
                            : QStringLiteral("%1 stay: the system installed them, so only its package manager removes them."))
      .arg(QLocale().createSeparatedList(names));
}

QString stayedFolder(const StayedFolder& stayed, const std::string& home) {
  auto line = QStringLiteral("%1 stays: %2").arg(Formats::tildePath(stayed.folder, home), text(stayed.why));
  // The bytes part appears only for a positive count, and the line always ends with a period.
  if (stayed.programBytes > 0)
    line += QStringLiteral(" (%1 of the program stay with it)").arg(Formats::bytes(stayed.programBytes));
  return line + QLatin1Char('.');
}

std::optional<QString> remainsNote(const std::vector<InstalledApp>& selected, const std::string& home) {
  // Only apps whose remains are set get a line. The braces fill StayedFolder in its member order,
  // and an app without its own reason gets "it may hold more than" followed by its name.
  QStringList lines;
  for (const auto& app : selected)
    if (!app.remains.empty())
      lines << QStringLiteral("%1 goes, %2")
                   .arg(Formats::tildePath(app.path, home),
                        stayedFolder({app.remains, app.whyRemains.empty() ? "it may hold more than " + app.name : app.whyRemains,
                                      app.remainingBytes},
                                     home));
  if (lines.isEmpty()) return std::nullopt;
  return lines.join(QLatin1Char('\n'));
}

// A program inside the home falls through to the path handling below. A bundle, or an app outside
// the home, shows only its last path part, or the whole path when it has no slash.
QString partText(const std::string& path, bool isApp, const std::string& home) {
  // A bundle is known by its name; a program in the home by where it lies there, which
  // tells it from the folder around it.
  if (isApp && (path.ends_with(".app") || !sys::PathText::isInside(path, home))) {
    const auto slash = path.find_last_of('/');
    return Formats::fileName(slash == std::string::npos ? path : path.substr(slash + 1));
  }
  static const std::string library = "/Library/";
  // The first "/Library/" in the path decides: "/Users/me/Library/Caches/Foo" shows "Caches ›
  // Foo", and empty parts left by doubled or trailing slashes are skipped.
  const auto found = path.find(library);
  if (found == std::string::npos) return Formats::tildePath(path, home);
  return Formats::fileName(path.substr(found + library.size()))
      .split(QLatin1Char('/'), Qt::SkipEmptyParts)
      .join(QStringLiteral(" \u203A "));
}

QString partHelp(const std::string& path, bool isApp, const std::string& home) {
  return isApp ? QStringLiteral("The app itself") : Formats::tildePath(path, home);
}

QString bannerTitle(const UninstallSummary& summary) {
  if (summary.apps.empty()) return QStringLiteral("Nothing was uninstalled");
  if (summary.apps.size() == 1) return QStringLiteral("Moved %1 to the Trash").arg(Formats::fileName(summary.apps.front()));
  return QStringLiteral("Moved %1 apps to the Trash").arg(summary.apps.size());
}

std::optional<QString> bannerDetail(const UninstallSummary& summary, const std::string& home,
                                    const std::optional<std::string>& unrecorded) {
  QStringList lines;
  // The lines run in a fixed order, the Trash sentence first and then one line per stayed folder.
  // With neither, the detail is left empty before it goes to withUnrecorded.
  if (summary.trashed > 0) lines << Formats::bytes(summary.trashed) + QStringLiteral(" comes back when you empty the Trash.");
  for (const auto& stayed : summary.stayed) lines << stayedFolder(stayed, home);
  std::optional<QString> detail;
  if (!lines.isEmpty()) detail = lines.join(QLatin1Char('\n'));
  return HistoryTexts::withUnrecorded(detail, unrecorded);
}

QString stayedLabel(int failures) {
  // Any count but 1, zero included, takes the plural.
  if (failures == 1) return QStringLiteral("1 item stayed");
  return QStringLiteral("%1 items stayed").arg(failures);
}

QString failureLine(const CleanReport::Failure& failure, const std::string& home) {
  return QStringLiteral("%1: %2").arg(Formats::tildePath(failure.path, home), text(failure.reason));
}

}  // namespace tidra::ApplicationsTexts
