/*
 * Builds the tray panel as one fixed-width column: gauges, top apps, two idle-tool rows, the check
 * button, the scrollable inline check and a footer. Six monitor signals and two diagnosis signals
 * feed a single path: each only schedules laterRefresh. refresh then rereads every figure from the
 * monitor, shows or hides each section and recomputes the inline check's height before resizing
 * the panel to its content. Showing the panel asks the monitor for a new reading, and toggleCheck
 * flips the check open or shut.
 */
#include "views/menubar/MenuBarPanel.h"

#include "models/AppModel.h"
#include "models/BackgroundMonitor.h"
#include "models/Diagnosis.h"
#include "models/WindowOpener.h"
#include "views/Formats.h"
#include "views/RowKeys.h"
#include "views/design/ClearScroll.h"
#include "views/design/Divider.h"
#include "views/design/Button.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"
#include "views/diagnosis/DiagnosisView.h"
#include "views/menubar/IdleRow.h"
#include "views/menubar/MemoryUseRow.h"
#include "views/menubar/MenuBarTexts.h"
#include "views/menubar/MiniGauge.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tidra {

namespace {
// The content width used below is kWidth - 32, because the column has a 16-point margin on each
// side.
constexpr int kWidth = 320;

// Reports the height of the primary screen's available area, meaning the area the system does not
// reserve. It gives nullopt when there is no screen, and inlineCheckRoom decides what that means.
std::optional<int> visibleScreenHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry().height();
}
}  // namespace

MenuBarPanel::MenuBarPanel(AppModel& model, BackgroundMonitor& monitor, bool diagnosing, QWidget* parent)
    : QWidget(parent), model(model), monitor(monitor), diagnosing(diagnosing) {
  setObjectName(QStringLiteral("menuBarPanel"));
  setFixedWidth(kWidth);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(14);

  column->addLayout(makeGauges());
  column->addWidget(makeTopApps());
  idleServers = new IdleRow(this);
  idleServers->setObjectName(QStringLiteral("idleServers"));
  column->addWidget(idleServers);
  idleDaemons = new IdleRow(this);
  idleDaemons->setObjectName(QStringLiteral("idleDaemons"));
  column->addWidget(idleDaemons);

  checkButton = new Button(Button::Look::primary, QString(), this);
  checkButton->setObjectName(QStringLiteral("checkButton"));
  checkButton->setSymbol(QStringLiteral("stethoscope"));
  checkButton->setControlSize(Button::Size::large);
  checkButton->setFlexible(true);
  connect(checkButton, &QPushButton::clicked, this, &MenuBarPanel::toggleCheck);
  column->addWidget(checkButton);

  inlineCheck = new QScrollArea(this);
  inlineCheck->setObjectName(QStringLiteral("inlineCheck"));
  inlineCheck->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  showThrough(inlineCheck, new DiagnosisView(model, true, inlineCheck));
  column->addWidget(inlineCheck);

  column->addWidget(new Divider(this));
  column->addWidget(makeFooter());

  // None of these handlers refresh inside the signal. They only schedule laterRefresh, so the
  // rebuild runs afterwards through that one object.
  for (auto changed : {&BackgroundMonitor::memoryChanged, &BackgroundMonitor::diskChanged,
                       &BackgroundMonitor::topAppsChanged, &BackgroundMonitor::devServersChanged,
                       &BackgroundMonitor::idleTimesChanged, &BackgroundMonitor::idleDaemonsChanged})
    connect(&monitor, changed, this, [this] { laterRefresh.schedule(); });
  connect(&model.diagnosis(), &Diagnosis::phaseChanged, this, [this] { laterRefresh.schedule(); });
  connect(&model.diagnosis(), &Diagnosis::appliedChanged, this, [this] { laterRefresh.schedule(); });
  // Filling everything once here gives the panel its real content and size before it is first
  // shown.
  refresh();
}

QLayout* MenuBarPanel::makeGauges() {
  // A row of the panel itself, not a widget of its own, which would cut the cards' shadows.
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  memoryGauge = new MiniGauge(this);
  memoryGauge->setObjectName(QStringLiteral("memoryGauge"));
  diskGauge = new MiniGauge(this);
  diskGauge->setObjectName(QStringLiteral("diskGauge"));
  row->addWidget(memoryGauge, 1);
  row->addWidget(diskGauge, 1);
  return row;
}

QWidget* MenuBarPanel::makeTopApps() {
  topApps = new QWidget(this);
  topApps->setObjectName(QStringLiteral("topApps"));
  auto* column = new QVBoxLayout(topApps);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new StyledLabel(QStringLiteral("Using the most memory"), Theme::TextStyle::caption,
                                    Theme::Role::secondaryLabel, -1, topApps));
  // Each new key gets a MemoryUseRow parented to the list, and the factory ignores the key text.
  // refreshTopApps later fetches rows with the same RowKeys::of key.
  topAppRows = new KeyedRowList([this](const QString&) { return new MemoryUseRow(topAppRows); }, topApps);
  topAppRows->layout()->setSpacing(6);
  column->addWidget(topAppRows);
  return topApps;
}

QWidget* MenuBarPanel::makeFooter() {
  auto* footer = new QWidget(this);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(0, 0, 0, 0);
  auto* open = new Button(Button::Look::secondary, QStringLiteral("Open Tidra"), footer);
  open->setObjectName(QStringLiteral("openTidra"));
  connect(open, &QPushButton::clicked, this, [this] {
    // A popup stays over the window it brings up unless it goes first.
    if (isWindow()) close();
    WindowOpener::shared().show(std::nullopt, model);
  });
  row->addWidget(open);
  row->addStretch(1);
  auto* settings = new Button(Button::Look::secondary, QString(), footer);
  settings->setObjectName(QStringLiteral("settings"));
  settings->setSymbol(QStringLiteral("gearshape"));
  settings->setToolTip(QStringLiteral("Settings"));
  settings->setAccessibleName(QStringLiteral("Settings"));
  connect(settings, &QPushButton::clicked, this, &MenuBarPanel::settingsRequested);
  row->addWidget(settings);
  auto* quit = new Button(Button::Look::secondary, QString(), footer);
  quit->setObjectName(QStringLiteral("quit"));
  quit->setSymbol(QStringLiteral("power"));
  quit->setToolTip(QStringLiteral("Quit Tidra"));
  quit->setAccessibleName(QStringLiteral("Quit Tidra"));
  connect(quit, &QPushButton::clicked, this, &MenuBarPanel::quitRequested);
  row->addWidget(quit);
  return footer;
}

// The fresh reading comes back through the monitor's change signals, which schedule a refresh.
// Nothing is redrawn here directly.
void MenuBarPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  monitor.refresh();
}

void MenuBarPanel::refresh() {
  refreshGauges();
  refreshTopApps();
  refreshIdleRows();
  checkButton->setText(MenuBarTexts::checkButtonTitle(diagnosing));
  inlineCheck->setVisible(diagnosing);
  // As tall as the findings, up to what the screen allows; the rest scrolls.
  const QWidget* check = inlineCheck->widget();
  // This is the height the findings want at the content width of 320 - 32 = 288. Wrapping content
  // answers through heightForWidth, and any other content falls back to its size hint.
  const int wanted = check->hasHeightForWidth() ? check->heightForWidth(kWidth - 32) : check->sizeHint().height();
  // This is everything but the check. A visible check's earlier fixed height is its minimum, and
  // that is subtracted from the layout's hint. For example, a hint of 700 with the check fixed at
  // 300 gives a rest of 400.
  const int rest = layout()->sizeHint().height() - (inlineCheck->isVisibleTo(this) ? inlineCheck->minimumHeight() : 0);
  // setFixedHeight also sets the minimum height, which is what the next call takes away when it
  // computes `rest`.
  inlineCheck->setFixedHeight(std::min(wanted, MenuBarTexts::inlineCheckRoom(visibleScreenHeight(), rest)));
  // Nothing else sets the panel's height, so adjustSize is what makes it grow or shrink with the
  // sections just shown or hidden.
  adjustSize();
}

void MenuBarPanel::refreshGauges() {
  const auto& memory = monitor.memory();
  const auto& disk = monitor.disk();
  // Without a reading, a gauge keeps its old content but is hidden in the lines below.
  if (memory) memoryGauge->setGauge(MenuBarTexts::memoryGauge(*memory));
  if (disk) diskGauge->setGauge(MenuBarTexts::diskGauge(*disk));
  memoryGauge->setVisible(memory.has_value());
  diskGauge->setVisible(disk.has_value());
}

void MenuBarPanel::refreshTopApps() {
  const auto& groups = monitor.topApps();
  QStringList ids;
  for (const auto& group : groups) ids << RowKeys::of(group.id);
  // The rows must exist for every id before the loop below fetches them by the same key.
  topAppRows->setKeys(ids);
  for (const auto& group : groups)
    static_cast<MemoryUseRow*>(topAppRows->row(RowKeys::of(group.id)))
        ->setContent(QString::fromStdString(group.name), Formats::memory(group.memoryBytes),
                     MenuBarTexts::memoryShare(group.memoryBytes, monitor.memory()));
  // An empty list hides the whole section, caption included.
  topApps->setVisible(!groups.empty());
}

void MenuBarPanel::refreshIdleRows() {
  const auto servers = MenuBarTexts::idleServers(monitor.devServers(), monitor.idleTimes());
  idleServers->setVisible(!servers.empty());
  // The Stop action captures a copy of `servers`, so it stops the servers listed at this refresh
  // even if the monitor has moved on since.
  if (!servers.empty())
    idleServers->setContent(QStringLiteral("moon.zzz.fill"), MenuBarTexts::idleServersTitle(int(servers.size())),
                            servers, [this, servers] {
                              for (const auto& server : servers) monitor.stopIdleServer(server);
                            });
  const auto& daemons = monitor.idleDaemons();
  idleDaemons->setVisible(!daemons.empty());
  // Unlike the servers, the daemons' action lists nothing. It asks the monitor to stop its idle
  // daemons.
  if (!daemons.empty())
    idleDaemons->setContent(QStringLiteral("hammer.fill"), MenuBarTexts::idleDaemonsTitle(int(daemons.size())),
                            daemons, [this] { monitor.stopIdleDaemons(); });
}

void MenuBarPanel::toggleCheck() {
  diagnosing = !diagnosing;
  // Hiding only hides: a check under way goes on, and opening again joins it.
  if (diagnosing) model.diagnosis().run(model, [monitor = &monitor] { return monitor->idleTimes(); });
  // The refresh runs at once so the button title, the check's visibility and the panel height all
  // follow the toggle.
  refresh();
}

}  // namespace tidra
