/*
 * Builds the Applications screen from a toolbar, a stacked content area (progress page, empty
 * state, or the list with banners and the app table) and a footer, and keeps all of it in step
 * with ApplicationsModel and AppModel. Each model signal it listens to queues one refresh for the
 * next event-loop turn. That refresh derives the sort picker, the Rescan state, the visible page,
 * the banners, the table, the footer and the confirmation sheet from the models. Table rows are
 * rebuilt only after a signal about what rows show has set rowsStale. The selection lives in the
 * model: the table reports edits to it and shows the model's selection back after each refresh.
 */
#include "views/applications/ApplicationsView.h"

#include "models/AppModel.h"
#include "platform/FileAccess.h"
#include "platform/FileRevealer.h"
#include "views/Formats.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/applications/AppIcon.h"
#include "views/applications/ApplicationsTexts.h"
#include "views/applications/ProgressPage.h"
#include "views/applications/RowTable.h"
#include "views/applications/ScreenToolbar.h"
#include "views/applications/UninstallBanner.h"
#include "views/applications/UninstallConfirmation.h"
#include "views/design/ActionBar.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/ElidedLabel.h"
#include "views/design/EmptyState.h"
#include "views/design/GlassCard.h"
#include "views/design/SegmentedControl.h"
#include "views/design/Spinner.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <map>

namespace tidra::applications {

namespace {

using Order = ApplicationsModel::Order;
using Phase = ApplicationsModel::Phase;

// Nothing here records when an app was last opened, so no list is offered in that order.
constexpr Order orders[] = {Order::size, Order::name};

// Builds the Name column's cell widget: an optional icon, the name, the version in a tertiary
// colour when there is one, and a lock symbol whose tooltip explains the password when the app
// needs one. The trailing stretch keeps them packed to the left, and fillTable hands the widget to
// the table.
QWidget* nameCell(const InstalledApp& app, const ApplicationsModel& model) {
  auto* cell = new QWidget;
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(7);
  // Nothing is added when appIcon gives no widget, so the name then starts at the margin.
  if (auto* icon = appIcon(model, app.path, 20)) row->addWidget(icon);
  row->addWidget(new StyledLabel(ApplicationsTexts::appName(app), Theme::TextStyle::body));
  if (app.version)
    row->addWidget(new StyledLabel(Formats::fileName(*app.version), Theme::TextStyle::body, Theme::Role::tertiaryLabel));
  if (app.needsPassword) {
    auto* lock = new SymbolView(QStringLiteral("lock"), Theme::Role::secondaryLabel, 13);
    lock->setObjectName(QStringLiteral("passwordLock"));
    lock->setToolTip(ApplicationsTexts::lockedHelp(app));
    row->addWidget(lock);
  }
  row->addStretch(1);
  return cell;
}

// The listed apps at these paths.
std::vector<InstalledApp> appsAt(const ApplicationsModel& model, const std::set<std::string>& paths) {
  std::vector<InstalledApp> apps;
  // Walks the model's list rather than the paths, so the result keeps the model's order and paths
  // with no listed app are skipped.
  for (const auto& app : model.apps())
    if (paths.contains(app.path)) apps.push_back(app);
  return apps;
}

// Everything a row shows, so only the rows whose app was measured or got its icon are built again.
QString rowLook(const InstalledApp& app, const ApplicationsModel& model) {
  const auto bytes = model.bytes(app);
  // The fields are joined with a NUL character so they cannot run into each other: name "A" with
  // version "B1" and name "AB" with version "1" give different looks, so either change refills the
  // row.
  return QStringList{QString::fromStdString(app.name), QString::fromStdString(app.version.value_or("")),
                     app.needsPassword ? ApplicationsTexts::lockedHelp(app) : QString(),
                     model.icons().contains(app.path) ? QStringLiteral("icon") : QString(),
                     bytes ? QString::number(*bytes) : QString(),
                     model.changedSinceScan().contains(app.path) ? QStringLiteral("changed") : QString()}
      .join(QChar(0));
}

// The Size cell while model.bytes has no value yet. Once the app is measured its byte count enters
// rowLook, so the row is rebuilt with text in place of the spinner.
QWidget* sizeSpinner() {
  auto* cell = new QWidget;
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(4, 0, 4, 0);
  row->addWidget(new Spinner(Spinner::Size::small));
  row->addStretch(1);
  return cell;
}

}  // namespace

ApplicationsView::ApplicationsView(ApplicationsModel& model, const AppModel& app, FileRevealer& revealer,
                                   std::function<void()> openCleanup, QWidget* parent)
    : QWidget(parent),
      model(model),
      app(app),
      revealer(revealer),
      openCleanup(std::move(openCleanup)) {
  setObjectName(QStringLiteral("applicationsView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The toolbar has to exist before refresh runs at the end, because refresh touches sortBy and
  // rescan.
  column->addWidget(makeToolbar());
  content = new QStackedLayout;
  progress = new ProgressPage(QStringLiteral("Looking for apps…"));
  emptyState = new EmptyState(QStringLiteral("square.grid.2x2"), QStringLiteral("No apps to uninstall"),
                              ApplicationsTexts::noAppsDescription());
  emptyState->setObjectName(QStringLiteral("noApps"));
  listArea = makeListArea();
  // The order here only sets the stack's indexes; refresh picks a page by its widget.
  for (auto* page : {progress, emptyState, listArea}) content->addWidget(page);
  column->addLayout(content, 1);
  makeFooter();
  column->addWidget(footer);

  // Every one of these only queues a refresh, so a burst of changes within one turn costs a single
  // refresh.
  for (auto signal : {&ApplicationsModel::phaseChanged, &ApplicationsModel::appsChanged, &ApplicationsModel::partsChanged,
                      &ApplicationsModel::iconsChanged, &ApplicationsModel::hasFullDiskAccessChanged,
                      &ApplicationsModel::orderChanged, &ApplicationsModel::selectionChanged,
                      &ApplicationsModel::keptPartsChanged, &ApplicationsModel::isConfirmingChanged,
                      &ApplicationsModel::summaryChanged, &ApplicationsModel::removingNameChanged})
    connect(&model, signal, this, &ApplicationsView::scheduleRefresh);
  connect(&app, &AppModel::historyProblemChanged, this, &ApplicationsView::scheduleRefresh);
  // Refilling the rows loses the table's selection anchor, so only what the rows show does it.
  for (auto signal : {&ApplicationsModel::appsChanged, &ApplicationsModel::partsChanged, &ApplicationsModel::iconsChanged,
                      &ApplicationsModel::orderChanged, &ApplicationsModel::summaryChanged})
    connect(&model, signal, this, [this] { rowsStale = true; });
  // rowsStale starts true, so this first synchronous refresh fills the table.
  refresh();
}

QWidget* ApplicationsView::makeToolbar() {
  auto* bar = new ScreenToolbar(QStringLiteral("Applications"));
  auto* row = bar->row();
  QStringList titles;
  // The segments are titled in the order of orders, so a segment's index maps straight back to
  // orders[index] in the handler below.
  for (auto order : orders) titles << ApplicationsModel::rawValue(order);
  sortBy = new SegmentedControl(titles, bar);
  sortBy->setObjectName(QStringLiteral("sortBy"));
  sortBy->setAccessibleName(QStringLiteral("Sort by"));
  sortBy->setToolTip(QStringLiteral("Order of the list"));
  connect(sortBy, &SegmentedControl::currentChanged, this, [this](int index) { model.setOrder(orders[index]); });
  row->addWidget(sortBy);
  rescan = new Button(Button::Look::secondary, QStringLiteral("Rescan"), bar);
  rescan->setObjectName(QStringLiteral("rescan"));
  rescan->setSymbol(QStringLiteral("arrow.clockwise"));
  rescan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  // refresh enables this button only in the idle and ready phases.
  connect(rescan, &QPushButton::clicked, this, [this] { this->model.scan(); });
  row->addWidget(rescan);
  return bar;
}

QWidget* ApplicationsView::makeListArea() {
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(10);
  // Holds the UninstallBanner that refreshBanners adds and deletes, above the access notice.
  bannerSlot = new QVBoxLayout;
  bannerSlot->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bannerSlot);
  accessNotice = new Banner(QStringLiteral("eye.slash"), Theme::Role::secondaryLabel,
                            QStringLiteral("Apps' containers are left out"),
                            ApplicationsTexts::accessNoticeDetail());
  accessNotice->setObjectName(QStringLiteral("accessNotice"));
  column->addWidget(accessNotice);

  table = new RowTable({QStringLiteral("Name"), QStringLiteral("Size")});
  table->setObjectName(QStringLiteral("appTable"));
  table->header()->setStretchLastSection(false);
  // Name takes whatever width is left, and Size stays fixed at 100.
  table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  table->header()->resizeSection(1, 100);
  // Only edits by the person arrive here. The model then changes, and a later refresh shows its
  // selection back through showSelection.
  table->onSelectionEdited = [this](const RowTable::Ids& ids) { model.setSelection(ids); };
  table->makeMenu = [this](const RowTable::Ids& rows) { return menuFor(rows); };
  table->onActivated = [this](const RowTable::Ids& rows) { reveal(rows); };
  // A stretch factor of 1 gives the card all the height left under the banners.
  column->addWidget(GlassCard::around(table, {8, 6, 8, 6}), 1);
  return area;
}

void ApplicationsView::makeFooter() {
  footer = new ActionBar(this);
  statusSpinner = new Spinner(Spinner::Size::small, footer);
  // At the smallest window, with a selection's total beside them, the status gives way and
  // the link keeps its words.
  statusText = new ElidedLabel({}, Theme::TextStyle::body, Theme::Role::secondaryLabel);
  statusText->setObjectName(QStringLiteral("footerStatus"));
  cleanupLink = new Button(Button::Look::link, QStringLiteral("Leftovers of deleted apps are in Cleanup"), footer);
  cleanupLink->setObjectName(QStringLiteral("cleanupLink"));
  // A fixed horizontal policy stops the link from shrinking, so the elided status label takes up
  // any lack of room.
  cleanupLink->setSizePolicy(QSizePolicy::Fixed, cleanupLink->sizePolicy().verticalPolicy());
  connect(cleanupLink, &QPushButton::clicked, this, [this] {
    // openCleanup may be an empty function; the check keeps a click from calling it.
    if (openCleanup) openCleanup();
  });
  selectedBytes = new StyledLabel({}, Theme::TextStyle::title3, Theme::Role::label, QFont::DemiBold);
  selectedBytes->setObjectName(QStringLiteral("selectedBytes"));
  uninstall = new Button(Button::Look::primary, QStringLiteral("Uninstall…"), footer);
  uninstall->setObjectName(QStringLiteral("uninstall"));
  uninstall->setControlSize(Button::Size::large);
  connect(uninstall, &QPushButton::clicked, this, &ApplicationsView::askToUninstall);
  // The footer reads, from the left: spinner, status, Cleanup link, then past the stretch the
  // selected total and the Uninstall button.
  for (auto* widget : {statusSpinner, static_cast<QWidget*>(statusText), static_cast<QWidget*>(cleanupLink)})
    footer->row()->addWidget(widget);
  footer->row()->addStretch(1);
  footer->row()->addWidget(selectedBytes);
  footer->row()->addWidget(uninstall);
}

void ApplicationsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the idle phase starts a scan, so showing the screen again during a scan or after one does
  // not restart it.
  if (model.phase() == Phase::idle) model.scan();
}

void ApplicationsView::scheduleRefresh() {
  // std::exchange returns the flag's old value. Of three signals in one turn, the first queues the
  // call and the other two return here. The queued call clears the flag before refreshing, so a
  // change made during refresh queues a new one.
  if (std::exchange(refreshQueued, true)) return;
  QMetaObject::invokeMethod(this, [this] {
    refreshQueued = false;
    refresh();
  }, Qt::QueuedConnection);
}

void ApplicationsView::refresh() {
  const auto phase = model.phase();
  // An order the picker does not offer (the screenshot run's pick by last use) leaves it alone.
  if (const auto* chosen = std::find(std::begin(orders), std::end(orders), model.order()); chosen != std::end(orders)) {
    // Blocks currentChanged, so showing the model's order does not call setOrder back into the
    // model.
    const QSignalBlocker quiet(sortBy);
    sortBy->setCurrentIndex(static_cast<int>(chosen - orders));
  }
  rescan->setEnabled(phase == Phase::idle || phase == Phase::ready);
  // With no apps and no summary, the empty state appears only once the phase is ready; before that
  // the progress page shows. When a summary exists the list area stays, so the result banner
  // remains visible even when no apps are left.
  if (model.apps().empty() && !model.summary())
    content->setCurrentWidget(phase == Phase::ready ? emptyState : progress);
  else
    content->setCurrentWidget(listArea);
  refreshBanners();
  refreshTable();
  refreshFooter();
  // Runs on every refresh, but confirmationOpen lets it open the sheet only once per confirmation.
  presentConfirmation();
}

void ApplicationsView::refreshTable() {
  // Reads the flag and clears it in one step; the rows are rebuilt only when a row-affecting
  // signal came since the last fill.
  if (std::exchange(rowsStale, false)) fillTable();
  // Runs even after a refill, because refilling can change which items exist and are selected.
  table->showSelection(model.selection());
}

void ApplicationsView::fillTable() {
  const auto sorted = model.sortedApps();
  // The pointers point into sorted, which lives until fillTable returns; the fill callback runs
  // inside setRows, so they stay valid for it. With duplicate paths, emplace keeps the first app.
  std::map<std::string, const InstalledApp*> byPath;
  std::vector<RowTable::Row> rows;
  for (const auto& app : sorted) {
    byPath.emplace(app.path, &app);
    rows.push_back({app.path, rowLook(app, model)});
  }
  // The callback runs only for rows that are new or whose look changed. Unchanged rows keep their
  // items and cell widgets.
  table->setRows(rows, [&](QTreeWidgetItem& item, const std::string& path) {
    const auto& app = *byPath.at(path);
    table->setItemWidget(&item, 0, nameCell(app, model));
    // A measured app shows its size as text; an unmeasured one gets a spinner widget in the cell
    // instead.
    if (const auto bytes = model.bytes(app))
      item.setText(1, Formats::bytes(*bytes));
    else
      table->setItemWidget(&item, 1, sizeSpinner());
    // Refused by an uninstall as changed since the scan: greyed, out of reach, saying why.
    if (model.changedSinceScan().contains(path)) {
      item.setDisabled(true);
      // The cell widget is disabled and given the tooltip separately from the item, since it is a
      // widget of its own on top of the row.
      table->itemWidget(&item, 0)->setEnabled(false);
      table->itemWidget(&item, 0)->setToolTip(CleanupTexts::changedSinceScan());
      item.setToolTip(1, CleanupTexts::changedSinceScan());
    }
  });
}

void ApplicationsView::refreshBanners() {
  const auto& summary = model.summary();
  // A new result is a new banner, so its list of what stayed starts folded.
  if (banner && (!summary || banner->summary() != *summary || banner->unrecorded() != app.historyProblem())) {
    // Deleting the widget also takes it out of bannerSlot.
    delete banner;
    banner = nullptr;
  }
  if (summary && !banner) {
    banner = new UninstallBanner(model, *summary, app.historyProblem());
    bannerSlot->addWidget(banner);
  }
  // The notice shows whenever the model lacks full disk access, in every phase.
  accessNotice->setVisible(!model.hasFullDiskAccess());
}

void ApplicationsView::refreshFooter() {
  const auto phase = model.phase();
  const int apps = static_cast<int>(model.apps().size());
  // The spinner shows in every phase except ready, and the Cleanup link only in ready.
  statusSpinner->setVisible(phase != Phase::ready);
  cleanupLink->setVisible(phase == Phase::ready);
  if (phase == Phase::ready) {
    statusText->setText(ApplicationsTexts::readyStatus(apps, model.totalBytes()));
  } else if (phase == Phase::removing) {
    statusText->setText(ApplicationsTexts::removingStatus(model.removingName()));
  } else {
    // Every other phase, scanning included, reports how many apps and parts are found so far.
    statusText->setText(ApplicationsTexts::scanningStatus(apps, static_cast<int>(model.parts().size())));
  }
  selectedBytes->setText(Formats::bytes(model.selectedBytes()));
  // The selected total is always computed, but it shows only when something is selected.
  selectedBytes->setVisible(!model.selection().empty());
  // A selection of the system's apps alone would open a sheet that can only close.
  const auto locked = ApplicationsTexts::nothingToUninstall(model.selectedApps());
  uninstall->setEnabled(phase == Phase::ready && !model.selection().empty() && !locked);
  uninstall->setToolTip(locked.value_or(QString()));
}

QMenu* ApplicationsView::menuFor(const std::set<std::string>& rows) {
  // The menu is parented to the view; RowTable marks it to delete itself on close.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("appMenu"));
  // rows is captured by value because the menu's actions run after menuFor has returned.
  auto* show = menu->addAction(QStringLiteral("Show in Folder"), this, [this, rows] { reveal(rows); });
  show->setObjectName(QStringLiteral("showInFolder"));
  show->setEnabled(!rows.empty());
  auto* remove = menu->addAction(QStringLiteral("Uninstall…"), this, [this, rows] {
    // The menu's rows become the selection first, so the sheet acts on a right-clicked row even
    // when it lay outside the previous selection.
    model.setSelection(rows);
    askToUninstall();
  });
  remove->setObjectName(QStringLiteral("uninstallRows"));
  const auto locked = ApplicationsTexts::nothingToUninstall(appsAt(model, rows));
  remove->setEnabled(!rows.empty() && model.phase() == Phase::ready && !locked);
  remove->setToolTip(locked.value_or(QString()));
  // Tooltips show in the menu only when there is a reason to give for the disabled action.
  menu->setToolTipsVisible(locked.has_value());
  return menu;
}

void ApplicationsView::askToUninstall() {
  // Clearing the kept parts means the sheet starts with every part ticked, since PartRow ticks
  // whatever is not kept. The confirming change then reaches presentConfirmation through a queued
  // refresh.
  model.resetKeptParts();
  model.setConfirming(true);
}

void ApplicationsView::presentConfirmation() {
  // confirmationOpen stops later refreshes, while the model is still confirming, from opening a
  // second sheet.
  if (!model.isConfirming() || confirmationOpen) return;
  confirmationOpen = true;
  auto* sheet = new UninstallConfirmation(model, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Whatever closed the sheet, the flag and the model's confirming state are cleared. Only an
  // accepted sheet starts the uninstall.
  connect(sheet, &QDialog::finished, this, [this](int result) {
    confirmationOpen = false;
    model.setConfirming(false);
    if (result == QDialog::Accepted) model.uninstall();
  });
  // The sheet is the connection's context, so the connection ends with the sheet. When something
  // else ends the confirming, the sheet is rejected and the finished handler above runs.
  connect(&model, &ApplicationsModel::isConfirmingChanged, sheet, [this, sheet] {
    if (!model.isConfirming()) sheet->reject();
  });
  // open() shows the sheet window-modal and returns at once, so refresh is not held up.
  sheet->open();
}

void ApplicationsView::reveal(const std::set<std::string>& paths) {
  // Paths that have vanished since the scan are skipped rather than handed to the revealer.
  for (const auto& path : paths)
    if (sys::existsFollowingLinks(path)) revealer.reveal(path);
}

}  // namespace tidra::applications
