#include "performance/StartupItems.h"

#include "cleanup/Cleaner.h"
#include "cleanup/PathGuard.h"
#include "files/ListedPins.h"
#include "platform/AutostartEntry.h"
#include "platform/CurrentDesktops.h"
#include "platform/FileAccess.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"
#include "platform/SearchPath.h"
#include "platform/SystemdUnit.h"
#include "system/Shell.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace tidra::StartupItems {
namespace {

using namespace std::chrono_literals;

enum class Format { service, autostart };

struct Folder {
    std::string path;
    StartupItem::Scope scope;
    Format format;
    // The folder of the other scope that holds files of the same kind: a user file takes the
    // place of the file of its name there (freedesktop's autostart rules, systemd's unit path).
    std::string counterpart = {};
};

const std::string refusal = "Only leftovers among your own startup items can be removed.";

std::string_view ending(Format format) { return format == Format::service ? ".service" : ".desktop"; }

// freedesktop's autostart rules and systemd.unit(5): both in the settings folder where the
// desktop puts it.
std::string userAutostart(const std::string& home) { return sys::configFolder(home) + "/autostart"; }
std::string userUnits(const std::string& home) { return sys::configFolder(home) + "/systemd/user"; }

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::vector<std::string> sortedNames(const std::string& folder, std::string_view end) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (endsWith(entry->d_name, end) && std::string_view(entry->d_name) != end) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The links of `folder`'s "*.wants" folders that enable the service `name`: named after it, or
// leading to a file of its name (an instance of a template such as "sync@.service").
std::vector<std::string> wantsLinks(const std::string& folder, const std::string& name) {
    std::vector<std::string> links;
    for (const auto& wants : sortedNames(folder, ".wants")) {
        // A ".wants" that is a link leads into a folder of the person's own: its links are theirs.
        if (sys::isSymbolicLink(folder + "/" + wants)) continue;
        for (const auto& entry : sortedNames(folder + "/" + wants, ".service")) {
            const std::string link = folder + "/" + wants + "/" + entry;
            if (!sys::isSymbolicLink(link)) continue;
            if (entry == name || sys::PathText::lastComponent(linkTarget(link)) == name) links.push_back(link);
        }
    }
    return links;
}

enum class Presence { exists, gone, unknown };

// Only a definite "no such file" counts as gone: a path we may not look at is not missing.
Presence presence(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return Presence::exists;
    return errno == ENOENT || errno == ENOTDIR ? Presence::gone : Presence::unknown;
}

bool missingOnSearchPath(const std::string& name, const std::string& searchPath) {
    const auto folders = sys::SearchPath::folders(searchPath);
    return !folders.empty() && std::all_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return presence(folder + "/" + name) == Presence::gone;
    });
}

// systemd looks for a bare program name in folders of its own, so only an absolute path can be
// known to be gone there.
bool isMissing(const std::optional<std::string>& program, Format format, const std::string& searchPath) {
    if (!program || program->empty()) return false;
    if ((*program)[0] == '/') return presence(*program) == Presence::gone;
    if (format == Format::autostart && program->find('/') == std::string::npos)
        return missingOnSearchPath(*program, searchPath);
    return false;
}

// systemd-escape undone: "-" stands for "/", "\xNN" for a byte.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '-') out += '/';
        else if (text.compare(at, 2, "\\x") == 0 && at + 3 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 2])) &&
                 std::isxdigit(static_cast<unsigned char>(text[at + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
            at += 3;
        } else out += text[at];
    }
    return out;
}

// The description with the specifiers of systemd.unit(5) that a name tells filled in; nothing
// when one cannot be (a template has no instance, other specifiers need the running system).
std::optional<std::string> filledIn(const std::string& description, const std::string& stem) {
    const auto at = stem.find('@');
    const std::string prefix = stem.substr(0, at);
    const std::string instance = at == std::string::npos ? std::string() : stem.substr(at + 1);
    std::string out;
    for (std::size_t i = 0; i < description.size(); ++i) {
        if (description[i] != '%') {
            out += description[i];
            continue;
        }
        const char specifier = i + 1 < description.size() ? description[++i] : '\0';
        if (specifier == '%') out += '%';
        else if (specifier == 'n') out += stem + ".service";
        else if (specifier == 'N') out += stem;
        else if (specifier == 'p') out += prefix;
        else if (specifier == 'P') out += unescaped(prefix);
        else if ((specifier == 'i' || specifier == 'I') && !instance.empty())
            out += specifier == 'i' ? instance : unescaped(instance);
        else return std::nullopt;
    }
    return out;
}

// The file of `name` in the other scope's folder is there, or may be: whatever we cannot look
// at may stand in the way, so a user file stays and a shared one is taken as overridden.
bool inCounterpart(const Folder& folder, const std::string& name) {
    return presence(folder.counterpart + "/" + name) != Presence::gone;
}

// systemd reads the "*.wants" folders of every folder on a user's unit path: a link in the user's
// own folder enables a service for all users too, and the other way round.
bool isEnabled(const Folder& folder, const std::string& name) {
    return !wantsLinks(folder.path, name).empty() ||
           (!folder.counterpart.empty() && !wantsLinks(folder.counterpart, name).empty());
}

void readAutostart(StartupItem& item, const sys::AutostartEntry& entry, const Machine& machine) {
    const bool tryExecGone = isMissing(entry.tryExec, Format::autostart, machine.searchPath);
    item.program = tryExecGone ? entry.tryExec : entry.program;
    item.startsAutomatically = entry.enabled && !tryExecGone && sys::showsIn(entry, machine.desktops);
}

std::optional<StartupItem> readItem(const Folder& folder, const std::string& name, const Machine& machine) {
    StartupItem item;
    item.scope = folder.scope;
    item.plistPath = folder.path + "/" + name;
    const std::string stem = name.substr(0, name.size() - ending(folder.format).size());
    if (folder.format == Format::service) {
        const auto unit = sys::readSystemdUnit(item.plistPath);
        if (!unit) return std::nullopt;
        item.label = unit->description.empty() ? stem : filledIn(unit->description, stem).value_or(stem);
        item.program = unit->program;
        item.startsAutomatically = isEnabled(folder, name);
    } else {
        const auto entry = sys::readAutostartEntry(item.plistPath);
        if (!entry) return std::nullopt;
        item.label = entry->name.empty() ? stem : entry->name;
        readAutostart(item, *entry, machine);
    }
    item.programMissing = isMissing(item.program, folder.format, machine.searchPath);
    item.overridesShared = folder.scope == StartupItem::Scope::user && !folder.counterpart.empty() &&
                           inCounterpart(folder, name);
    return item;
}

// The desktop and systemd read a shared file only where the user has none of its name.
void addFolder(std::vector<StartupItem>& items, const Folder& folder, const Machine& machine) {
    const bool shared = folder.scope == StartupItem::Scope::allUsers && !folder.counterpart.empty();
    for (const auto& name : sortedNames(folder.path, ending(folder.format))) {
        if (shared && inCounterpart(folder, name)) continue;
        if (auto item = readItem(folder, name, machine)) items.push_back(std::move(*item));
    }
}

std::array<Folder, 2> userFolders(const std::string& home, const Machine& machine) {
    using Scope = StartupItem::Scope;
    return {Folder{userAutostart(home), Scope::user, Format::autostart, machine.autostart},
            Folder{userUnits(home), Scope::user, Format::service, machine.userUnits}};
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of "Field: value" lines of one dpkg status paragraph.
std::string field(std::string_view paragraph, std::string_view name) {
    const std::string key = "\n" + std::string(name) + ": ";
    const std::string text = "\n" + std::string(paragraph);
    const auto at = text.find(key);
    if (at == std::string::npos) return {};
    const auto start = at + key.size();
    return text.substr(start, text.find('\n', start) - start);
}

// The packages of the base system: what the distribution installs on every machine.
std::set<std::string> basePackages(const std::string& database) {
    std::set<std::string> packages;
    const std::string status = fileText(database + "/status");
    for (std::size_t start = 0; start < status.size();) {
        auto end = status.find("\n\n", start);
        if (end == std::string::npos) end = status.size();
        const std::string_view paragraph(status.data() + start, end - start);
        start = end + 2;
        const auto priority = field(paragraph, "Priority");
        if ((priority == "required" || priority == "important" || priority == "standard" ||
             field(paragraph, "Essential") == "yes") &&
            field(paragraph, "Status").ends_with(" installed"))
            packages.insert(field(paragraph, "Package"));
    }
    return packages;
}

// The names of the service files the base packages installed ("getty@.service") into systemd's
// folder of `kind` ("system" or "user").
std::set<std::string> baseUnits(const std::string& database, std::string_view kind) {
    const std::string folder = "/systemd/" + std::string(kind) + "/";
    std::set<std::string> units;
    const auto packages = basePackages(database);
    for (const auto& list : sortedNames(database + "/info", ".list")) {
        const std::string package = list.substr(0, std::min(list.find(':'), list.size() - 5));
        if (!packages.contains(package)) continue;
        std::istringstream lines(fileText(database + "/info/" + list));
        for (std::string line; std::getline(lines, line);)
            if (line.ends_with(".service") && line.find(folder) != std::string::npos)
                units.insert(std::string(sys::PathText::lastComponent(line)));
    }
    return units;
}

// A unit the base system brings: systemd's own, or one a base package installed, read from
// where the package put it (an administrator's file in the system folder is never one).
bool isBaseUnit(const std::string& link, const std::string& folder, const std::set<std::string>& base) {
    std::string target = linkTarget(link);
    const std::string file(sys::PathText::lastComponent(target.empty() ? link : target));
    if (file.starts_with("systemd-")) return true;
    if (!target.starts_with('/')) target = PathGuard::normalize(std::string(sys::PathText::parentFolder(link)) + "/" + target);
    return !target.starts_with(PathGuard::normalize(folder) + "/") && !target.starts_with("/etc/") && base.contains(file);
}

// The services the links in `folder`'s "*.wants" folders enable, each name once (the first
// link of a name stands), as name to its "*.wants" folder. A "*.wants" that is a link leads
// into a folder of the person's own and is not followed.
std::map<std::string, std::string> enablingLinks(const std::string& folder) {
    std::map<std::string, std::string> wantsFolderOf;
    for (const auto& wants : sortedNames(folder, ".wants")) {
        if (sys::isSymbolicLink(folder + "/" + wants)) continue;
        for (const auto& name : sortedNames(folder + "/" + wants, ".service"))
            if (sys::isSymbolicLink(folder + "/" + wants + "/" + name)) wantsFolderOf.emplace(name, wants);
    }
    return wantsFolderOf;
}

// Where a link leads, as text: a relative target is taken from the link's folder.
std::string targetOf(const std::string& link) {
    const std::string target = linkTarget(link);
    if (target.empty() || target.starts_with('/')) return target;
    return PathGuard::normalize(std::string(sys::PathText::parentFolder(link)) + "/" + target);
}

// The name a link's unit goes by in the folders systemd reads: a template's for an instance.
std::string templateName(const std::string& name) {
    const auto at = name.find('@');
    return at == std::string::npos ? name : name.substr(0, at + 1) + ".service";
}

// The first file of `name` (or of its template) in the folders of systemd's user unit path,
// where a link that leads nowhere does not say it.
std::optional<std::string> unitOnPath(const std::string& name, const std::vector<std::string>& folders) {
    for (const auto& folder : folders)
        for (const auto& file : {name, templateName(name)})
            if (presence(folder + "/" + file) != Presence::gone) return folder + "/" + file;
    return std::nullopt;
}

// A link in a "*.wants" folder whose unit file is gone, and no unit of its name is on the path:
// what is left once a package that was enabled is removed. The program shown is the unit file
// it leads to.
StartupItem danglingLink(const std::string& link, StartupItem::Scope scope) {
    const std::string name(sys::PathText::lastComponent(link));
    StartupItem item;
    item.label = name.substr(0, name.size() - ending(Format::service).size());
    item.scope = scope;
    item.program = targetOf(link);
    item.startsAutomatically = true;
    item.programMissing = true;
    item.plistPath = link;
    return item;
}

// systemd's folders of user units after the user's own and the shared one (systemd.unit(5),
// user mode): those the user installed in the data folder, then the machine's.
std::vector<std::string> laterUnitFolders(const std::string& home, const Machine& machine) {
    std::vector<std::string> folders{sys::dataFolder(home) + "/systemd/user"};
    folders.insert(folders.end(), machine.packageUserUnits.begin(), machine.packageUserUnits.end());
    return folders;
}

// The service one enabling link stands for, read through the link, or from the unit path when
// the link leads nowhere; a dangling link when neither has it.
std::optional<StartupItem> readEnabled(const Folder& folder, const std::string& wants, const std::string& name,
                                       const std::vector<std::string>& later, const Machine& machine) {
    const std::string link = folder.path + "/" + wants + "/" + name;
    auto item = readItem({folder.path + "/" + wants, folder.scope, Format::service}, name, machine);
    if (!item && presence(link) == Presence::gone) {
        const auto file = unitOnPath(name, later);
        if (!file) return danglingLink(link, folder.scope);
        item = readItem({std::string(sys::PathText::parentFolder(*file)), folder.scope, Format::service},
                        std::string(sys::PathText::lastComponent(*file)), machine);
        if (item) item->plistPath = link;
    }
    if (item) item->startsAutomatically = true;
    return item;
}

// The unit an enabling link in `folder` names (by the link's name or its target's) has a file
// in the folder or its counterpart, or may have: the link is that file's, shown with it.
bool enablesAFileShown(const Folder& folder, const std::string& link) {
    const std::string target(sys::PathText::lastComponent(targetOf(link)));
    for (const auto& file : {std::string(sys::PathText::lastComponent(link)), target})
        if (!file.empty() && (presence(folder.path + "/" + file) != Presence::gone || inCounterpart(folder, file)))
            return true;
    return false;
}

// A link in the user's or the shared folder that enables a unit whose file is in neither, as
// `systemctl --user enable` links a package's unit from /usr/lib/systemd/user: shown with the
// services of that folder, as the link. A unit of the name (or the link's target) in the
// folder or its counterpart is shown as that file already; a shared link the user's file of
// its name overrides, or one of the base system's, is not shown.
void addEnabledElsewhere(std::vector<StartupItem>& items, const Folder& folder, const std::string& home,
                         const Machine& machine) {
    const bool shared = folder.scope == StartupItem::Scope::allUsers;
    // dpkg's database is read only when a shared link asks: most folders hold none.
    std::optional<std::set<std::string>> base;
    const auto isBase = [&](const std::string& link) {
        if (!base) base = baseUnits(machine.dpkgDatabase, "user");
        return isBaseUnit(link, folder.path, *base);
    };
    const auto later = laterUnitFolders(home, machine);
    for (const auto& [name, wants] : enablingLinks(folder.path)) {
        const std::string link = folder.path + "/" + wants + "/" + name;
        if (enablesAFileShown(folder, link) || (shared && isBase(link))) continue;
        if (auto item = readEnabled(folder, wants, name, later, machine)) items.push_back(std::move(*item));
    }
}

// Enabled system services are the links in the "*.wants" folders; most lead to the unit files
// the packages installed elsewhere, read through the link. The first link of a name stands.
void addEnabledServices(std::vector<StartupItem>& items, const Machine& machine) {
    const std::string& folder = machine.systemUnits;
    std::map<std::string, std::string> wantsFolderOf;
    for (const auto& wants : sortedNames(folder, ".wants"))
        for (const auto& name : sortedNames(folder + "/" + wants, ".service")) wantsFolderOf.emplace(name, wants);
    const auto base = baseUnits(machine.dpkgDatabase, "system");
    for (const auto& [name, wants] : wantsFolderOf) {
        if (isBaseUnit(folder + "/" + wants + "/" + name, folder, base)) continue;
        auto item = readItem({folder + "/" + wants, StartupItem::Scope::system, Format::service}, name, machine);
        if (!item) continue;
        item->startsAutomatically = true;
        items.push_back(std::move(*item));
    }
}

bool hasDotComponent(const std::string& path) {
    for (std::size_t start = 0; start <= path.size();) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view component(path.data() + start, end - start);
        if (component == "." || component == "..") return true;
        start = end + 1;
    }
    return false;
}

// An enabling link's place: directly in a "*.wants" folder (no link itself) of `folder`.
bool isInWantsOf(std::string_view parent, const Folder& folder) {
    return folder.format == Format::service && sys::PathText::parentFolder(parent) == folder.path &&
           endsWith(parent, ".wants") && !sys::isSymbolicLink(std::string(parent));
}

// The user folder `item` must lie in, when its path has a shape removal accepts: directly, or,
// for a service enabled from elsewhere, as its link in one of the folder's "*.wants" folders.
std::optional<Folder> ownFolder(const StartupItem& item, const std::string& home, const Machine& machine) {
    if (!item.isLeftover() || hasDotComponent(item.plistPath)) return std::nullopt;
    const auto parent = sys::PathText::parentFolder(item.plistPath);
    if (parent.empty()) return std::nullopt;
    const auto name = sys::PathText::lastComponent(item.plistPath);
    for (const auto& folder : userFolders(home, machine))
        if ((parent == folder.path || isInWantsOf(parent, folder)) && name.size() > ending(folder.format).size() &&
            endsWith(name, ending(folder.format)))
            return folder;
    return std::nullopt;
}

// A link may stand for a file in the same folder, never for one elsewhere.
bool staysInFolder(const std::string& path, const std::string& folder) {
    if (!sys::isSymbolicLink(path)) return true;
    const auto target = sys::realPath(path);
    const auto realFolder = sys::realPath(folder);
    return target && realFolder && target->rfind('/') == realFolder->size() &&
           target->compare(0, realFolder->size(), *realFolder) == 0;
}

bool isOwnHome(const std::string& home, const Machine& machine) {
    const auto real = sys::realPath(home);
    return real && real == sys::realPath(machine.ownHome);
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> found;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (end > start) found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// What systemctl says besides a refusal: the links it removed or made on the way, and where to
// look for details.
bool isNews(std::string_view line) {
    return line.starts_with("Removed ") || line.starts_with("Created symlink ") || line.starts_with("See ");
}

bool holdsAny(std::string_view line, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return line.find(part) != line.npos; });
}

// systemctl reached no user service manager (an ssh or container session, or a session bus
// that cannot start one), or the manager has no such unit loaded: nothing of the unit runs to
// be stopped. With $XDG_CONFIG_HOME elsewhere it does not know the unit file at all: nothing
// enables it either. A bus or manager that is there but says no (access denied, not
// authorised) is a refusal.
bool isNothingToStop(std::string_view line) {
    const bool toBus = (line.starts_with("Failed to connect to") && line.find("bus") != std::string_view::npos) ||
                       line.starts_with("Failed to get D-Bus connection");
    const bool noBus = toBus &&
                       holdsAny(line, {"No medium found", "No such file or directory", "Connection refused", " not defined"});
    const bool noManager = line.starts_with("Failed to stop ") &&
                           holdsAny(line, {"Process org.freedesktop.systemd1 exited",
                                           "org.freedesktop.systemd1 was not provided by any"});
    const bool notLoaded = line.starts_with("Failed to stop ") && line.ends_with(" not loaded.");
    const bool unknownFile = line.starts_with("Failed to disable unit") && line.ends_with(" does not exist.");
    return noBus || noManager || notLoaded || unknownFile;
}

// Nothing when systemctl did what it was asked (or is not there to ask), else its refusal in
// one line. Disabling is done on the unit's files, stopping through the manager: when only
// the stop found nothing to stop, the unit is disabled, and the files that are left go next.
std::optional<std::string> disable(const std::string& name, const Machine& machine) {
    // "--" keeps a unit named like an option ("-H….service") a name.
    const auto output = Shell::run(machine.systemctl, {"--user", "disable", "--now", "--", name}, {}, 30s);
    if (!output || output->succeeded()) return std::nullopt;
    if (output->timedOut) return "systemctl did not stop and disable it: it did not finish in time";
    const std::string said = output->errorText();
    std::vector<std::string_view> refusals = lines(said);
    std::erase_if(refusals, isNews);
    // Only a stop that failed for want of a manager, and for nothing else, lets the files go.
    const bool wantOfManagerOnly = !refusals.empty() && std::all_of(refusals.begin(), refusals.end(), isNothingToStop);
    if (wantOfManagerOnly) return std::nullopt;
    std::erase_if(refusals, isNothingToStop);
    return "systemctl did not stop and disable it: " +
           (refusals.empty() ? "exit code " + std::to_string(output->status) : std::string(refusals.back()));
}

// Disabling removes the links itself when it works; whatever it leaves goes to the Trash, the
// unit file first when it is the user's own.
std::optional<std::string> removeService(const Folder& folder, const std::string& name, bool withFile,
                                         const std::string& home, std::int64_t listedAt, const Machine& machine) {
    if (isOwnHome(home, machine))
        if (auto refused = disable(name, machine)) return refused;
    if (withFile)
        if (auto failed = machine.trash(folder.path + "/" + name, home, listedAt)) return failed;
    for (const auto& link : wantsLinks(folder.path, name))
        if (auto failed = machine.trash(link, home, listedAt)) return failed;
    return std::nullopt;
}

// The item as it is now, read again from its place: its file in the folder, or its link.
std::optional<StartupItem> readAgain(const Folder& folder, const std::string& path, const std::string& home,
                                     const Machine& machine) {
    const auto parent = sys::PathText::parentFolder(path);
    const std::string name(sys::PathText::lastComponent(path));
    if (parent == folder.path) return readItem(folder, name, machine);
    return readEnabled(folder, std::string(sys::PathText::lastComponent(parent)), name, laterUnitFolders(home, machine),
                       machine);
}

} // namespace

std::string Machine::currentSearchPath() { return sys::SearchPath::current(); }

std::string Machine::currentHome() { return sys::homeFolder(); }

std::string Machine::currentDesktops() { return sys::CurrentDesktops::current(); }

std::optional<std::string> moveToTrash(const std::string& path, const std::string& home, std::int64_t listedAt) {
    const Cleaner cleaner(PathGuard(home, "/Applications"));
    const auto pins = ListedPins::read(cleaner.guardian().home(), {path}, listedAt);
    const auto report = cleaner.perform(CleanupAction::Trash{{path}, {ListedPins::of(pins, path)}});
    if (!report.failures.empty()) return report.failures.front().reason;
    if (report.removed == 0) return "The startup file is no longer there.";
    return std::nullopt;
}

std::vector<StartupItem> list(const std::string& home, const Machine& machine) {
    using Scope = StartupItem::Scope;
    std::vector<StartupItem> items;
    const auto own = userFolders(home, machine);
    for (const auto& folder : own) addFolder(items, folder, machine);
    const Folder& units = own[1];
    addEnabledElsewhere(items, units, home, machine);
    for (const auto& folder : own)
        addFolder(items, {folder.counterpart, Scope::allUsers, folder.format, folder.path}, machine);
    addEnabledElsewhere(items, {units.counterpart, Scope::allUsers, Format::service, units.path}, home, machine);
    addEnabledServices(items, machine);
    return items;
}

std::optional<std::string> removeLeftover(const StartupItem& item, const std::string& home, std::int64_t listedAt,
                                          const Machine& machine) {
    const auto folder = ownFolder(item, home, machine);
    if (!folder) return refusal;
    // An enabling link leads elsewhere by its nature (only the link itself ever moves), but not
    // to a unit shown as a file of its own: that one goes with its file.
    const bool isOwnFile = sys::PathText::parentFolder(item.plistPath) == folder->path;
    if (isOwnFile ? !staysInFolder(item.plistPath, folder->path)
                  : !sys::isSymbolicLink(item.plistPath) || enablesAFileShown(*folder, item.plistPath))
        return refusal;
    const std::string name(sys::PathText::lastComponent(item.plistPath));
    const auto now = readAgain(*folder, item.plistPath, home, machine);
    if (!now) return "The startup file can no longer be read.";
    if (now->overridesShared) return refusal;
    if (!now->programMissing) return "Its program is there again, so it is no longer a leftover.";
    if (folder->format == Format::service) return removeService(*folder, name, isOwnFile, home, listedAt, machine);
    return machine.trash(item.plistPath, home, listedAt);
}

} // namespace tidra::StartupItems
