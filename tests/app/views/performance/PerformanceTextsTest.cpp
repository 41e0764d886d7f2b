/*
 * Checks the person-facing texts that PerformanceTexts builds from memory readings, process
 * groups, developer tools and startup items. The helpers in the anonymous namespace build small
 * fixtures with fixed names and text, so each slot sets only the fields its case turns on. asRead
 * and lineStarts let the stop-question tests compare the wording and the wrap positions apart from
 * the invisible marks that steer wrapping. initTestCase fixes the locale before any slot runs, so
 * figures and plural words come out the same on every machine.
 */
#include "support/TestMain.h"
#include "views/Formats.h"
#include "views/performance/PerformanceTexts.h"

#include <QFont>
#include <QTest>
#include <QTextLayout>

#include <unistd.h>

using namespace tidra;
using namespace std::chrono_literals;
namespace T = PerformanceTexts;

namespace {

// The question as a person reads it, without the marks that steer its wrapping.
QString asRead(QString text) {
  // Drops zero-width spaces and word joiners and turns no-break spaces into plain spaces, so a
  // question compares equal to its plain wording wherever break marks were placed.
  return text.remove(QChar(0x200B)).remove(QChar(0x2060)).replace(QChar(0x00A0), u' ');
}

// Where each wrapped line after the first starts, laid out as a word-wrapped label does.
std::vector<qsizetype> lineStarts(const QString& text, qreal width) {
  // The font family, size and weight set the glyph widths, so the break positions found here
  // depend on them.
  QTextLayout layout(text, QFont(QStringLiteral("Inter"), 17, QFont::Bold));
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  std::vector<qsizetype> starts;
  layout.beginLayout();
  // Each createLine takes the next stretch of text and setLineWidth decides how much of it fits;
  // the first line starts at 0 and is skipped, so only the offsets where a wrap happened are
  // returned.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (line.textStart() > 0) starts.push_back(line.textStart());
  }
  layout.endLayout();
  return starts;
}

// A binary gibibyte; 16 of them is 17,179,869,184 bytes, which five does not divide evenly, and
// the compression-boundary test relies on that.
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;

// Only kind, clients and CPU vary between cases; a devServer with clients above zero is the one
// badged "In use" whatever its idle time.
DeveloperTool tool(DeveloperTool::Kind kind, int clients = 0, double cpu = 0) {
  DeveloperTool t;
  t.id = "7";
  t.kind = kind;
  t.title = "Vite";
  t.detail = "Serves web-app.";
  t.consequence = "Reloading the page stops working.";
  t.clients = clients;
  t.cpuPercent = cpu;
  return t;
}

// mainPID is read from the front of pids, so every caller passes at least one pid.
ProcessGroup sampledGroup(std::vector<pid_t> pids, bool system = false, std::optional<std::string> bundle = std::nullopt) {
  ProcessGroup g;
  g.id = "node";
  g.name = "node";
  g.pids = std::move(pids);
  g.mainPID = g.pids.front();
  g.isSystemService = system;
  g.bundlePath = std::move(bundle);
  return g;
}

// Sets only total and compressed; pressure, swap and the other figures keep their defaults.
MemorySnapshot normal(std::int64_t total, std::int64_t compressed) {
  MemorySnapshot m;
  m.total = total;
  m.compressed = compressed;
  return m;
}

// A fixed instant, so "started … ago" texts are measured from a known now rather than the real
// clock.
const T::Date sampleNow{std::chrono::seconds{1'800'000'000}};

}  // namespace

class PerformanceTextsTest : public QObject {
  Q_OBJECT

private slots:
  // US English makes decimals print as "12.3" and picks English plurals in the expected strings.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void devServerBadge() {
    using K = DeveloperTool::Kind;
    struct Case {
      const char* name;
      DeveloperTool tool;
      std::optional<double> idle;
      std::optional<QString> text;
    };
    // Only idle dev servers get an idle badge, from 1800 seconds inclusive (1799.9 gives none);
    // clients above zero win over any idle time, and every other kind never gets a badge.
    const std::vector<Case> cases{
        {"in use wins over idle", tool(K::devServer, 1), 7200, "In use"},
        {"exactly 30 minutes", tool(K::devServer), 1800, "Idle 30 minutes"},
        {"just under 30 minutes", tool(K::devServer), 1799.9, std::nullopt},
        {"no idle time known", tool(K::devServer), std::nullopt, std::nullopt},
        {"one hour", tool(K::devServer), 3600, "Idle 1 hour"},
        {"two hours", tool(K::devServer), 7200, "Idle 2 hours"},
        {"two days", tool(K::devServer), 172'800, "Idle 2 days"},
        {"build daemon never", tool(K::buildDaemon, 3), 7200, std::nullopt},
        {"language server never", tool(K::languageServer, 1), 7200, std::nullopt},
        {"emulator never", tool(K::emulator), 7200, std::nullopt},
        {"simulator never", tool(K::simulator), 7200, std::nullopt},
        {"containers never", tool(K::containers, 2), 7200, std::nullopt},
    };
    for (const auto& c : cases) {
      const auto badge = T::toolBadge(c.tool, c.idle);
      // Presence is compared first, so the text comparison below dereferences only when both sides
      // hold a value.
      QVERIFY2(badge.has_value() == c.text.has_value(), c.name);
      if (badge) QCOMPARE(badge->text, *c.text);
    }
  }

  void adviceAtTheCompressionBoundary() {
    const std::int64_t total = 16 * GiB;
    const auto coping = QStringLiteral("The system is coping, but only by compressing ");
    const auto nothing = QStringLiteral("Nothing to do.");
    // Compressed at exactly a fifth of total counts as coping: 200 of 1000 does, 199 does not.
    QVERIFY(T::advice(normal(1000, 200)).startsWith(coping));
    QVERIFY(T::advice(normal(1000, 199)).startsWith(nothing));
    // 16 GiB is not a multiple of five: a fifth rounded down is still short of it.
    QVERIFY(T::advice(normal(total, total / 5)).startsWith(nothing));
    QVERIFY(T::advice(normal(total, total / 5 + 1)).startsWith(coping));
    QVERIFY(T::advice(normal(total, 4 * GiB)).contains(Formats::memory(4 * GiB)));
    // Even at the largest 64-bit figures the comparison still reports coping.
    QVERIFY(T::advice(normal(INT64_MAX, INT64_MAX)).startsWith(coping));

  }

  // Under pressure the advice says what the system does about it only when the figures show it.
  void adviceUnderPressureSaysWhatTheFiguresShow() {
    using P = MemorySnapshot::Pressure;
    // Under warning, compression is named before swap, swap only when nothing is compressed, and
    // neither gives the waiting sentence; critical mentions swapping only when swap is used.
    const struct {
      P pressure;
      std::int64_t compressed, swapUsed;
      const char* start;
    } cases[] = {
        {P::warning, GiB, 0, "The system is compressing memory to keep up, which"},
        {P::warning, GiB, GiB, "The system is compressing memory to keep up, which"},
        {P::warning, 0, GiB, "The system is swapping memory to disk to keep up, which"},
        {P::warning, 0, 0, "Programs are waiting while the system frees memory for them, which"},
        {P::critical, GiB, GiB, "The system is out of room and is swapping to disk. Quit"},
        {P::critical, GiB, 0, "The system is out of room. Quit"},
        {P::critical, 0, 0, "The system is out of room. Quit"},
    };
    for (const auto& c : cases) {
      auto m = normal(16 * GiB, c.compressed);
      m.swapUsed = c.swapUsed;
      m.pressure = c.pressure;
      QVERIFY2(T::advice(m).startsWith(QLatin1String(c.start)), c.start);
    }
  }

  void memoryHeadlineAndBar() {
    MemorySnapshot m;
    m.total = 16 * GiB;
    m.app = 6 * GiB;
    m.wired = 2 * GiB;
    m.compressed = 1 * GiB;
    // In use is app + wired + compressed: 6 + 2 + 1 = 9 GiB of 16.
    QCOMPARE(T::usedOfTotal(m), Formats::memory(9 * GiB) + " of " + Formats::memory(16 * GiB) + " in use");
    const auto shares = T::barShares(m);
    // Each share is a fraction of total: 6/16 = 0.375, 2/16 = 0.125, 1/16 = 0.0625.
    QCOMPARE(shares.app, 0.375);
    QCOMPARE(shares.wired, 0.125);
    QCOMPARE(shares.compressed, 0.0625);

    // With total left at zero the share comes out as the raw app figure, 5.0, rather than a
    // division by zero.
    MemorySnapshot empty;
    empty.app = 5;
    QCOMPARE(T::barShares(empty).app, 5.0);
  }

  void processRows() {
    QCOMPARE(T::processCaption(sampledGroup({10})), "1 process");
    QCOMPARE(T::processCaption(sampledGroup({10, 11, 12})), "3 processes");
    QCOMPARE(T::processCaption(sampledGroup({10, 11}, true)), "Part of the system");
    QCOMPARE(T::processHelp(sampledGroup({10}, true)), "Part of the system. It is managed by the system.");
    QCOMPARE(T::processHelp(sampledGroup({10})), "node");
    QCOMPARE(T::cpuText(12.34), "12.3 %");
    QCOMPARE(T::cpuText(0), "0.0 %");

    // The second argument is a pid that may not be quit: a group holding 99 cannot be quit, and
    // neither can a system group.
    QVERIFY(T::canQuit(sampledGroup({10, 11}), 99));
    QVERIFY(!T::canQuit(sampledGroup({10, 99}), 99));
    QVERIFY(!T::canQuit(sampledGroup({10}, true), 99));
    // The desktop session's own processes and this very program, as the slowness check has it.
    for (const char* name : {"dbus-daemon", "openbox", "dunst", "stalonetray", "gnome-shell"}) {
      ProcessGroup session = sampledGroup({10});
      session.id = session.name = name;
      QVERIFY2(!T::canQuit(session, 99), name);
    }
    // A group that holds this test's own process cannot be quit either.
    QVERIFY(!T::canQuit(sampledGroup({10, ::getpid()}), 99));

    QCOMPARE(T::quitTitle(sampledGroup({10})), "Quit node?");
    QCOMPARE(T::quitMessage(sampledGroup({10})), "This ends the process. Anything it was doing stops.");
    QCOMPARE(T::quitMessage(sampledGroup({10, 11, 12})), "This ends all 3 processes. Anything it was doing stops.");
    QVERIFY(T::quitMessage(sampledGroup({10, 11}, false, "/opt/Code.app")).startsWith("The app gets a chance to save"));
    // Each process a quit ends is named, a long list cut short; controls that reorder text are written out.
    auto named = sampledGroup({10, 11, 12, 13, 14, 15, 16, 17});
    // Eight processes, each with a folder, except the first, whose folder is cleared below.
    for (pid_t pid = 10; pid <= 17; ++pid) named.processes.push_back({pid, "node w.js", "~/code/web"});
    named.processes.front() = {10, "node \u202Egpj.js", std::nullopt};
    // Six lines are listed and the rest are folded into "and 2 more"; a line with no folder drops
    // the "— in" part, and U+202E is written out as its escape.
    QCOMPARE(T::quitMessage(named), "This ends all 8 processes. Anything it was doing stops.\n"
                                    "• node \\u202Egpj.js\n• node w.js — in ~/code/web\n• node w.js — in ~/code/web\n"
                                    "• node w.js — in ~/code/web\n• node w.js — in ~/code/web\n"
                                    "• node w.js — in ~/code/web\n• and 2 more");
    ProcessGroup sessionMember = sampledGroup({10});
    // A protected group cannot be quit, even without a session name or a system flag.
    sessionMember.isProtected = true;
    QVERIFY(!T::canQuit(sessionMember, 99));
  }

  void listStopsAtEightyAndScalesToTheFirst() {
    std::vector<ProcessGroup> groups;
    // 81 groups with memory 1000 down to 920, so the cap keeps the first 80 and the last kept
    // holds 921.
    for (int i = 0; i < 81; ++i) {
      auto g = sampledGroup({100 + i});
      g.memoryBytes = 1000 - i;
      groups.push_back(g);
    }
    const auto listed = T::listedGroups(groups);
    QCOMPARE(listed.size(), std::size_t{80});
    QCOMPARE(listed.front(), &groups.front());
    QCOMPARE(listed.back()->memoryBytes, 921);
    QCOMPARE(T::largest(listed), 1000.0);
    // An empty list, or a largest figure of zero, scales to 1.0, so bar widths never divide by
    // zero.
    QCOMPARE(T::largest({}), 1.0);
    groups.front().memoryBytes = 0;
    QCOMPARE(T::largest(T::listedGroups(groups)), 1.0);
  }

  void toolFigures() {
    auto t = tool(DeveloperTool::Kind::buildDaemon, 0, 123.456);
    // CPU is shown with one decimal, rounded: 123.456 gives 123.5.
    QCOMPARE(T::toolCpu(t), "123.5 % CPU");
    t.cpuPercent = 0;
    QCOMPARE(T::toolCpu(t), "0.0 % CPU");
    QCOMPARE(T::toolDescription(t), "Serves web-app. Reloading the page stops working.");

    // No started time gives no text; 2 hours back reads as hours, 26 hours back as "yesterday".
    QVERIFY(!T::startedText(t, sampleNow));
    t.started = sampleNow - 2h;
    QCOMPARE(*T::startedText(t, sampleNow), "started 2 hours ago");
    t.started = sampleNow - 26h;
    QCOMPARE(*T::startedText(t, sampleNow), "started yesterday");
  }

  // Two servers started the same way are told apart by their folder and ports; other tools
  // have neither.
  void stopQuestionNamesTheServer() {
    using K = DeveloperTool::Kind;
    const std::string home = "/home/someone";
    struct Case {
      K kind;
      std::optional<std::string> folder;
      std::vector<int> ports;
      QString question;
    };
    // A home prefix becomes "~"; ports are joined with commas and a final "and"; a literal "%1" in
    // the folder is kept as written, not filled in.
    const Case cases[] = {
        {K::buildDaemon, std::nullopt, {}, "Stop Vite?"},
        {K::devServer, home + "/code/webshop", {3000}, "Stop Vite in ~/code/webshop, on port 3000?"},
        {K::devServer, home + "/code/blog", {3001, 9229}, "Stop Vite in ~/code/blog, on ports 3001 and 9229?"},
        {K::devServer, home + "/code/api", {3000, 3001, 9229}, "Stop Vite in ~/code/api, on ports 3000, 3001 and 9229?"},
        {K::devServer, "/srv/%1 app", {}, "Stop Vite in /srv/%1 app?"},
    };
    for (const auto& c : cases) {
      auto t = tool(c.kind);
      t.folder = c.folder;
      t.ports = c.ports;
      QCOMPARE(asRead(T::stopTitle(t, home)), c.question);
    }
  }

  // Wrapped at any width, the folder in the question breaks only after one of its folders' "/":
  // never after a leading "/" or "~/", never inside a folder's name.
  void stopQuestionWrapsBetweenFolders() {
    const std::string home = "/home/someone";
    const char* folders[] = {
        "/tmp/vsrv/blog",
        "/srv/customers/northwind-traders/storefront-2026/packages/checkout-service",
        "/home/someone/code/webshop",
        "/home/someone/My Projects/Summer Blog",
    };
    for (const char* folder : folders) {
      auto t = tool(DeveloperTool::Kind::devServer);
      t.title = "node server.js";
      t.folder = folder;
      t.ports = {3001};
      const QString question = T::stopTitle(t, home);
      const QString shownFolder = Formats::tildePath(folder, home);
      // The folder runs from just after " in " to the comma before the ports; every case here has
      // a port, so that comma exists.
      const qsizetype begin = question.indexOf(QStringLiteral(" in ")) + 4;
      const qsizetype end = question.indexOf(u',', begin);
      QCOMPARE(asRead(question.mid(begin, end - begin)), shownFolder);
      // 113 widths from 140 to 700 in steps of 5; any break that falls inside the folder must come
      // just after a "/" that is neither the leading "/" nor "~/".
      for (qreal width = 140; width <= 700; width += 5) {
        for (const qsizetype start : lineStarts(question, width)) {
          if (start <= begin || start >= end) continue;
          const QString before = asRead(question.mid(begin, start - begin));
          QVERIFY2(before.endsWith(u'/') && before != "/" && before != "~/",
                   qPrintable(QStringLiteral("%1 at %2: breaks after \"%3\"").arg(shownFolder).arg(width).arg(before)));
        }
      }
    }
  }

  void idleDaemonsAndTotal() {
    using K = DeveloperTool::Kind;
    auto busy = tool(K::buildDaemon, 0, 1.0);
    busy.memoryBytes = GiB;
    auto server = tool(K::devServer, 0, 0);
    server.memoryBytes = GiB;
    QVERIFY(!T::hasIdleBuildDaemon({busy, server}));
    // A daemon at 0.9 % CPU counts as idle while one at 1.0 % does not, and a dev server is never
    // counted as a build daemon.
    QVERIFY(T::hasIdleBuildDaemon({busy, tool(K::buildDaemon, 0, 0.9)}));
    // The total sums memoryBytes: 1 GiB + 1 GiB.
    QCOMPARE(T::toolsTotal({busy, server}), Formats::memory(2 * GiB) + " in total");
  }

  void startupRows() {
    StartupItem item;
    item.label = "com.acme.updater";
    // With no program the line says so; a program under the home folder is shown with "~".
    QCOMPARE(T::programLine(item, "/home/ann"), "No program listed");
    item.program = "/home/ann/bin/updater";
    QCOMPARE(T::programLine(item, "/home/ann"), "~/bin/updater");
    QCOMPARE(T::startsText(item), "Starts on demand");
    item.startsAutomatically = true;
    QCOMPARE(T::startsText(item), "Starts automatically");
    StartupItem entry = item;
    entry.plistPath = "/home/ann/.config/autostart/updater.desktop";
    // The start text follows startsAutomatically: false gives "Does not start" when a plistPath is
    // set, and "Starts on demand" when none is set.
    QCOMPARE(T::startsText(entry), "Starts automatically");
    entry.startsAutomatically = false;
    QCOMPARE(T::startsText(entry), "Does not start");
    QCOMPARE(T::removeTitle(item), "Remove com.acme.updater?");

    StartupItem system = item;
    system.scope = StartupItem::Scope::system;
    // Filtering by scope keeps duplicates, so two of the three items match.
    QCOMPARE(T::itemsIn({system, item, system}, StartupItem::Scope::system).size(), std::size_t{2});
    QVERIFY(T::itemsIn({system}, StartupItem::Scope::allUsers).empty());
    QCOMPARE(T::scopeTitle(StartupItem::Scope::allUsers), "All users");
  }
};

TIDRA_TEST_MAIN(PerformanceTextsTest)
#include "PerformanceTextsTest.moc"
