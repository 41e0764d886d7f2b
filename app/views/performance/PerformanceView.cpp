/*
 * Builds the Performance screen: a title bar, the memory card, a three-way tab switch and a card
 * that holds the chosen tab's list. The model's current tab decides what shows. A click on a
 * segment only tells the model, and the model's `performanceTabChanged` comes back to `showTab`,
 * which sets the segment and builds the list anew. Model signals go through `follow`, which
 * schedules a coalesced refresh of the card or the list while the view is visible. While hidden it
 * only sets `behind`, so `showEvent` can catch up with one full refresh. `showEvent` also takes a
 * refresh token from the model, and `hideEvent` drops it.
 */
#include "views/performance/PerformanceView.h"

#include "models/BackgroundMonitor.h"
#include "views/applications/ScreenToolbar.h"
#include "views/design/GlassCard.h"
#include "views/design/SegmentedControl.h"
#include "views/performance/DeveloperToolsList.h"
#include "views/performance/MemoryCard.h"
#include "views/performance/ProcessList.h"
#include "views/performance/StartupList.h"

#include <QVBoxLayout>

namespace tidra::performance {

using Tab = AppModel::PerformanceTab;

namespace {

// `indexOf` takes a tab's enum value as its segment index, so these titles must stay in the enum's
// order.
QStringList tabTitles() {
  return {QStringLiteral("Apps"), QStringLiteral("Developer Tools"), QStringLiteral("Startup Items")};
}

int indexOf(Tab tab) { return static_cast<int>(tab); }

}  // namespace

PerformanceView::PerformanceView(AppModel& model, Scheduler& scheduler, FileRevealer& revealer,
                                 const BackgroundMonitor* monitor, QWidget* parent)
    : QWidget(parent), model(model), scheduler(scheduler), revealer(revealer), monitor(monitor) {
  setObjectName(QStringLiteral("performanceView"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  // The screen's title, in the same row as the other screens carry theirs.
  auto* title = new ScreenToolbar(QStringLiteral("Performance"));
  title->setObjectName(QStringLiteral("performanceTitle"));
  page->addWidget(title);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  page->addLayout(column, 1);
  card = new MemoryCard(model);
  column->addWidget(card);

  tabs = new SegmentedControl(tabTitles());
  tabs->setObjectName(QStringLiteral("performanceTabs"));
  tabs->setFixedWidth(420);
  column->addSpacing(12);
  column->addWidget(tabs, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  // The segment is not trusted as it stands: `showTab` sets it again when the model's signal
  // returns, so the model's tab is what shows.
  connect(tabs, &SegmentedControl::currentChanged, this,
          [this](int index) { this->model.setPerformanceTab(AppModel::allPerformanceTabs().at(index)); });

  auto* listCard = new GlassCard(20);
  listCard->setObjectName(QStringLiteral("listCard"));
  listSlot = new QVBoxLayout(listCard);
  listSlot->setContentsMargins(0, 0, 0, 6);
  column->addWidget(listCard, 1);

  // Run once before the connections, so a list exists for the tab the model already holds without
  // waiting for a signal.
  showTab();
  connect(&model, &AppModel::performanceTabChanged, this, &PerformanceView::showTab);
  // A memory reading moves only the card; the list waits for its own signals.
  connect(&model, &AppModel::memoryChanged, this, [this] { follow(cardRefresh); });
  // A list hears only what it shows: the process list is not gone through again when the tools
  // of the same reading arrive.
  const auto forTab = [this](Tab tab) {
    // Each lambda keeps its own tab. A signal for a tab not on screen is dropped without setting
    // `behind`, since choosing that tab later builds a fresh list that refreshes itself.
    return [this, tab] {
      if (this->model.performanceTab() == tab) follow(listRefresh);
    };
  };
  connect(&model, &AppModel::processesChanged, this, forTab(Tab::apps));
  connect(&model, &AppModel::iconsChanged, this, forTab(Tab::apps));
  connect(&model, &AppModel::developerToolsChanged, this, forTab(Tab::developerTools));
  connect(&model, &AppModel::startupItemsChanged, this, forTab(Tab::startup));
  // Without a monitor, idle times never arrive, and `refreshList` passes the tools list an empty
  // map.
  if (monitor != nullptr) connect(monitor, &BackgroundMonitor::idleTimesChanged, this, forTab(Tab::developerTools));
}

void PerformanceView::showTab() {
  const Tab tab = model.performanceTab();
  tabs->setCurrentIndex(indexOf(tab));
  // Deleting a null pointer does nothing, so the first call needs no check.
  delete list;
  switch (tab) {
    case Tab::apps: list = new ProcessList(model); break;
    case Tab::developerTools: list = new DeveloperToolsList(model, scheduler); break;
    case Tab::startup: list = new StartupList(model, revealer); break;
  }
  listSlot->addWidget(list);
  // `refresh` also clears `behind`, so a list built while hidden starts current.
  refresh();
}

void PerformanceView::refresh() {
  behind = false;
  refreshCard();
  refreshList();
}

void PerformanceView::follow(CoalescedRefresh& part) {
  // One flag covers both parts: a hidden view forgets which one moved and redraws both on its next
  // show.
  if (isVisible()) {
    part.schedule();
  } else {
    behind = true;
  }
}

void PerformanceView::refreshCard() { card->refresh(); }

void PerformanceView::refreshList() {
  if (auto* processes = dynamic_cast<ProcessList*>(list)) processes->refresh();
  if (auto* tools = dynamic_cast<DeveloperToolsList*>(list))
    tools->refresh(monitor != nullptr ? monitor->idleTimes() : std::map<std::string, double>{});
  if (auto* startup = dynamic_cast<StartupList*>(list)) startup->refresh();
}

// The figures stay fresh only while someone is looking at them.
void PerformanceView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (behind) refresh();
  // The token is taken once per showing. A second show without a hide keeps the one already held,
  // and `hideEvent` releases it by emptying the optional.
  if (!freshness) freshness.emplace(model.keepPerformanceFresh());
}

void PerformanceView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  freshness.reset();
}

}  // namespace tidra::performance
