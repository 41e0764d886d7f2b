/*
 * Turns model values (memory snapshots, process groups, startup items and developer tools) into
 * the strings and numbers the Performance screen shows. Each function reads only its arguments and
 * returns a new value. Texts passed through tr are looked up in the PerformanceView translation
 * context, and the others are built as they stand. Figures go through Formats and the current
 * locale, and a few functions pick a sentence by case: advice by memory pressure and relief,
 * toolBadge by a dev server's clients and idle time.
 */
#include "views/performance/PerformanceTexts.h"

#include "performance/SlownessCheck.h"
#include "views/Formats.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace tidra::PerformanceTexts {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("PerformanceView", text); }

// Uses the default locale, so 12.34 gives "12.3" in English and "12,3" in German.
QString oneDecimal(double value) { return QLocale().toString(value, 'f', 1); }

// A wrapped line may end only after a folder's "/": the leading "/" or "~/" stays with the first
// folder, and a space or hyphen stays inside its folder's name.
QString wrappingPath(QString path) {
  constexpr QChar joiner(0x2060), breakHere(0x200B), unbreakableSpace(0x00A0);
  // Spaces become unbreakable so a name like "my app" never splits. The joiner keeps a line
  // together where it is placed, and breakHere marks the one kind of place where a break is
  // wanted.
  path.replace(u' ', unbreakableSpace);
  // For "~/code/web" rootEnd is 2, for "/srv" it is 1, and otherwise it is 0.
  const qsizetype rootEnd = path.startsWith(QStringLiteral("~/")) ? 2 : path.startsWith(u'/') ? 1 : 0;
  // Built on the path after the spaces were replaced, so spaces no longer count as break chances.
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, path);
  const auto mayBreakAt = [&breaks](qsizetype i) {
    breaks.setPosition(i);
    return breaks.isAtBoundary();
  };
  // The first character is copied as is, with nothing before it, and an empty path gives an empty
  // result.
  QString shown = path.left(1);
  // For "~/a/b" this puts a joiner before "a" and breakHere before "b", and a joiner goes at any
  // other place the line breaker allows, such as after a hyphen.
  for (qsizetype i = 1; i < path.size(); ++i) {
    // This test comes before the "/" test, so "~/" is followed by a joiner rather than a break.
    if (i == rootEnd) shown += joiner;
    else if (path.at(i - 1) == u'/') shown += breakHere;
    else if (mayBreakAt(i)) shown += joiner;
    shown += path.at(i);
  }
  return shown;
}

// Says only what the figures show: many machines have neither zswap nor swap.
QString tightAdvice(const MemorySnapshot& memory) {
  const auto relieves = QStringLiteral(
      ", which is what makes things feel sluggish. Quitting an app you are not using is the only thing that relieves "
      "it.");
  // reclaiming, and any value not listed, fall through to the sentence after the switch.
  switch (memory.relief()) {
    case MemorySnapshot::Relief::compressing:
      return QStringLiteral("The system is compressing memory to keep up") + relieves;
    case MemorySnapshot::Relief::swapping:
      return QStringLiteral("The system is swapping memory to disk to keep up") + relieves;
    case MemorySnapshot::Relief::reclaiming:
      break;
  }
  return QStringLiteral("Programs are waiting while the system frees memory for them") + relieves;
}

}  // namespace

QString usedOfTotal(const MemorySnapshot& memory) {
  return tr("%1 of %2 in use").arg(Formats::memory(memory.used()), Formats::memory(memory.total));
}

QString diagnosisTitle() { return tr("Why Is My Computer Slow?"); }

BarShares barShares(const MemorySnapshot& memory) {
  // The divisor is at least 1, so a total of 0 gives zero shares rather than a division by zero.
  const double divisor = std::max<double>(static_cast<double>(memory.total), 1.0);
  return {memory.app / divisor, memory.wired / divisor, memory.compressed / divisor, memory.cached / divisor};
}

QString barAccessibility(const MemorySnapshot& memory) {
  return QStringLiteral("Apps %1, system %2, compressed %3, file cache %4")
      .arg(Formats::memory(memory.app), Formats::memory(memory.wired), Formats::memory(memory.compressed),
           Formats::memory(memory.cached));
}

QString fileCacheLabel() { return tr("File cache"); }

QString advice(const MemorySnapshot& memory) {
  switch (memory.pressure) {
    case MemorySnapshot::Pressure::warning:
      return tightAdvice(memory);
    case MemorySnapshot::Pressure::critical:
      // Critical pressure mentions swap only when some swap is in use.
      if (memory.swapUsed > 0)
        return QStringLiteral(
            "The system is out of room and is swapping to disk. Quit the largest apps you can do without.");
      return QStringLiteral("The system is out of room. Quit the largest apps you can do without.");
    case MemorySnapshot::Pressure::normal:
      break;
  }
  // Compared as a fifth of the total, so no product can overflow.
  const bool compressing =
      memory.compressed > memory.total / 5 || (memory.compressed == memory.total / 5 && memory.total % 5 == 0);
  // The test is the same as compressed × 5 ≥ total. With a total of 10, compressed 2 counts (10 %
  // 5 is 0); with a total of 11, compressed 2 does not (2 × 5 is under 11), but 3 does.
  if (compressing)
    return QStringLiteral(
               "The system is coping, but only by compressing %1 of memory. Quitting a large app you are not using "
               "gives it room again.")
        .arg(Formats::memory(memory.compressed));
  return QStringLiteral(
      "Nothing to do. The system hands file cache back the moment an app needs it, so a full bar is not a problem "
      "by itself.");
}

ListedGroups listedGroups(const std::vector<ProcessGroup>& groups) {
  ListedGroups listed;
  // Capped at kMaxProcessRows, which is 80, and fewer groups are all listed. The pointers stay
  // valid only while the model's vector is neither changed nor reallocated.
  const auto count = std::min(groups.size(), kMaxProcessRows);
  listed.reserve(count);
  for (std::size_t i = 0; i != count; ++i) listed.push_back(&groups[i]);
  return listed;
}

ListedGroups inShownOrder(ListedGroups listed, const std::vector<std::string>& shown) {
  std::map<std::string, std::size_t> place;
  // emplace keeps the first place of an id that is shown twice.
  for (std::size_t i = 0; i < shown.size(); ++i) place.emplace(shown[i], i);
  const auto rank = [&](const ProcessGroup* group) {
    const auto found = place.find(group->id);
    // An id not on screen ranks as shown.size(), after every shown id, and stable_sort keeps such
    // groups in their listed order. For example, shown b, a with listed a, c, b gives b, a, c.
    return found == place.end() ? shown.size() : found->second;
  };
  std::stable_sort(listed.begin(), listed.end(),
                   [&](const ProcessGroup* a, const ProcessGroup* b) { return rank(a) < rank(b); });
  return listed;
}

double largest(const ListedGroups& listed) {
  if (listed.empty()) return 1.0;
  // Reads only the front group, so it is the largest only when the list comes ordered by memory.
  // The minimum of 1 keeps the bar scale from dividing by zero.
  return std::max<double>(static_cast<double>(listed.front()->memoryBytes), 1.0);
}

bool canQuit(const ProcessGroup& group, pid_t ownPid) {
  // All three tests must pass: the group is not a system service, none of its pids is ownPid, and
  // SlownessCheck does not protect it.
  return !group.isSystemService && std::find(group.pids.begin(), group.pids.end(), ownPid) == group.pids.end() &&
         !SlownessCheck::isProtected(group);
}

QString processCaption(const ProcessGroup& group) {
  // A system service says so whatever its process count.
  if (group.isSystemService) return tr("Part of the system");
  if (group.pids.size() == 1) return tr("1 process");
  return tr("%1 processes").arg(static_cast<qlonglong>(group.pids.size()));
}

QString processHelp(const ProcessGroup& group) {
  if (group.isSystemService) return QStringLiteral("Part of the system. It is managed by the system.");
  return QString::fromStdString(group.name);
}

QString cpuText(double percent) { return oneDecimal(percent) + QStringLiteral(" %"); }

QString quitMenuTitle(const ProcessGroup& group) { return tr("Quit %1…").arg(QString::fromStdString(group.name)); }

QString quitTitle(const ProcessGroup& group) { return tr("Quit %1?").arg(QString::fromStdString(group.name)); }

QString quitMessage(const ProcessGroup& group) {
  // An app with a bundle path is told it may save first. Any other group's message counts its
  // processes and lists them after the sentence.
  if (group.bundlePath)
    return tr("The app gets a chance to save first. Force Quit ends it at once and loses unsaved changes.");
  const QString what = group.pids.size() == 1
                           ? tr("the process")
                           : tr("all %1 processes").arg(static_cast<qlonglong>(group.pids.size()));
  return tr("This ends %1. Anything it was doing stops.").arg(what) + Formats::processLines(group.processes);
}

QString startupCaption(bool hasPanel) {
  const QString what = tr("Background items the system starts by itself.");
  // Without a panel the caption stops after its first sentence.
  if (!hasPanel) return what;
  return what + QLatin1Char(' ') + tr("Turn off the ones you do not need in Startup Applications settings.");
}

QString startupSettingsButton() { return tr("Open Startup Applications Settings"); }

QString scopeTitle(StartupItem::Scope scope) { return QString::fromUtf8(scopeText(scope)); }

std::vector<StartupItem> itemsIn(const std::vector<StartupItem>& items, StartupItem::Scope scope) {
  std::vector<StartupItem> result;
  // copy_if keeps the model's order within the scope.
  std::copy_if(items.begin(), items.end(), std::back_inserter(result),
               [scope](const StartupItem& item) { return item.scope == scope; });
  return result;
}

QString programLine(const StartupItem& item, const std::string& home) {
  if (!item.program) return tr("No program listed");
  return Formats::tildePath(*item.program, home);
}

QString startsText(const StartupItem& item) {
  if (item.startsAutomatically) return tr("Starts automatically");
  // Only a service can be started by something else; the desktop is all that starts an entry.
  return item.isAutostartEntry() ? tr("Does not start") : tr("Starts on demand");
}

QString leftoverBadge() { return tr("Leftover: its program is gone"); }

QString removeTitle(const StartupItem& item) { return tr("Remove %1?").arg(QString::fromStdString(item.label)); }

QString removeMessage() {
  return tr("Its program is gone, so it can only fail each time it starts. Its file goes to the Trash.");
}

QString toolsCaption() { return tr("Easy to forget, and each holds memory until it is stopped."); }

// No simulators here: their tool does not exist on this desktop.
QString toolsEmptyDescription() {
  return tr("Build daemons, language servers, dev servers, emulators and Docker show up here while they run.");
}

QString toolsTotal(const std::vector<DeveloperTool>& tools) {
  std::int64_t total = 0;
  for (const auto& tool : tools) total += tool.memoryBytes;
  return Formats::memory(total) + QStringLiteral(" in total");
}

bool hasIdleBuildDaemon(const std::vector<DeveloperTool>& tools) {
  return std::any_of(tools.begin(), tools.end(), [](const DeveloperTool& tool) { return tool.isIdleDaemon(); });
}

QString toolSymbol(DeveloperTool::Kind kind) {
  switch (kind) {
    case DeveloperTool::Kind::buildDaemon: return QStringLiteral("hammer.fill");
    case DeveloperTool::Kind::languageServer: return QStringLiteral("text.cursor");
    case DeveloperTool::Kind::devServer: return QStringLiteral("network");
    case DeveloperTool::Kind::emulator: return QStringLiteral("smartphone");
    case DeveloperTool::Kind::simulator: return QStringLiteral("iphone");
    case DeveloperTool::Kind::containers: return QStringLiteral("shippingbox.fill");
  }
  // A kind value outside the listed cases gives an empty symbol name.
  return {};
}

std::optional<ToolBadge> toolBadge(const DeveloperTool& tool, std::optional<double> idleSeconds) {
  if (tool.kind != DeveloperTool::Kind::devServer) return std::nullopt;
  // A connected client takes precedence over any idle time.
  if (tool.clients > 0)
    return ToolBadge{ToolBadge::Kind::inUse, tr("In use"), tr("A browser tab or another client is connected to it.")};
  // There is no badge without an idle time or under 1800 s. At 2400 s the text is "Idle " followed
  // by SlownessCheck's duration for 2400.
  if (!idleSeconds || *idleSeconds < 1800) return std::nullopt;
  return ToolBadge{ToolBadge::Kind::idle,
                   QStringLiteral("Idle ") + QString::fromStdString(SlownessCheck::duration(*idleSeconds)),
                   tr("Nothing has connected to it and nothing in its folder has changed.")};
}

std::optional<QString> startedText(const DeveloperTool& tool, Date now) {
  // A tool with no start time gets no text at all rather than an empty one.
  if (!tool.started) return std::nullopt;
  return QStringLiteral("started ") + Formats::relativeDate(*tool.started, now);
}

QString toolDescription(const DeveloperTool& tool) {
  return QString::fromStdString(tool.detail) + QLatin1Char(' ') + QString::fromStdString(tool.consequence);
}

QString toolMemory(const DeveloperTool& tool) { return Formats::memory(tool.memoryBytes); }

QString toolCpu(const DeveloperTool& tool) { return oneDecimal(tool.cpuPercent) + QStringLiteral(" % CPU"); }

QString stopTitle(const DeveloperTool& tool, const std::string& home) {
  const QString title = QString::fromStdString(tool.title);
  // Two servers of one kind differ only in their folder and port: the question names both.
  if (tool.kind != DeveloperTool::Kind::devServer || !tool.folder) return tr("Stop %1?").arg(title);
  // The folder goes through tildePath with home and then wrappingPath, so a wrapped title breaks
  // only between folders.
  const QString folder = wrappingPath(Formats::tildePath(*tool.folder, home));
  if (tool.ports.empty()) return tr("Stop %1 in %2?").arg(title, folder);
  QStringList ports;
  for (const int port : tool.ports) ports << QString::number(port);
  if (ports.size() == 1) return tr("Stop %1 in %2, on port %3?").arg(title, folder, ports.front());
  // For ports 3000, 3001 and 3002 the last one is taken off and the rest joined, giving "on ports
  // 3000, 3001 and 3002".
  const QString last = ports.takeLast();
  return tr("Stop %1 in %2, on ports %3 and %4?").arg(title, folder, ports.join(QStringLiteral(", ")), last);
}

}  // namespace tidra::PerformanceTexts
