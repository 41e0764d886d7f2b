#pragma once

#include "models/ApplicationsModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

// Every text and figure the Applications screen, its uninstall sheet and its result banner
// show, as pure functions of the model's values.
namespace tidra::ApplicationsTexts {

// The footer status: "Looking for apps…" until apps are listed, then "Measuring 3 of 12…".
QString scanningStatus(int apps, int measured);
QString readyStatus(int apps, std::int64_t bytes);
// "Uninstalling Slack…"; an unknown name leaves the blank.
QString removingStatus(const std::optional<QString>& name);
// The app's name as file names are shown (Formats::fileName): an AppImage is named after its file.
QString appName(const InstalledApp& app);

// The empty list's description.
QString noAppsDescription();
// The notice's detail while the home folder cannot be read, so apps' containers are left out.
QString accessNoticeDetail();
QString passwordHelp();
// The lock's tooltip: the password help for a bundle, else why the system's app stays.
QString lockedHelp(const InstalledApp& app);

// Why "Uninstall…" can do nothing for these apps: every one of them is the system's, and their
// locks say why, each reason once. Nothing when some app would leave, or none is given.
std::optional<QString> nothingToUninstall(const std::vector<InstalledApp>& apps);

// The sheet's title and message for the selected apps and the bytes that will move.
QString confirmationTitle(const std::vector<InstalledApp>& selected);
QString confirmationMessage(int selectedCount, std::int64_t bytes);
// The message when every selected app is the system's.
QString nothingMovesMessage();
// Nothing when no selected app needs a password; else the names joined as a list.
std::optional<QString> passwordNote(const QStringList& names);
// Nothing when no selected app is the system's; else that those stay, and why.
std::optional<QString> systemNote(const QStringList& names);

// A program's folder that stays, why, and how much of the program stays in it where that is
// known: "~/Tools/mytool-1.2 stays: it holds notes.txt newer than the program, which may be
// yours (45 MB of the program stay with it)."
QString stayedFolder(const StayedFolder& stayed, const std::string& home);
// Nothing when every selected program leaves whole; else, one line per app, the program's file
// that goes and its folder that stays (stayedFolder): "~/mytool/bin/mytool goes, ~/mytool
// stays: it is a folder of your home's own, which may hold more than the program."
std::optional<QString> remainsNote(const std::vector<InstalledApp>& selected, const std::string& home);

// A part of an app: the bundle's file name (and the name of an app outside the home); inside
// a Library, its path there split by " › "; anything else, a program too, with the home as "~".
QString partText(const std::string& path, bool isApp, const std::string& home);
QString partHelp(const std::string& path, bool isApp, const std::string& home);

// The result banner. Its detail says what comes back from the Trash, then, a line each, the
// programs' folders that stayed (stayedFolder); it ends, when `unrecorded` names why the
// history could not take the uninstall, with the news that it is unrecorded.
QString bannerTitle(const UninstallSummary& summary);
std::optional<QString> bannerDetail(const UninstallSummary& summary, const std::string& home,
                                    const std::optional<std::string>& unrecorded = std::nullopt);
QString stayedLabel(int failures);
QString failureLine(const CleanReport::Failure& failure, const std::string& home);

}  // namespace tidra::ApplicationsTexts
