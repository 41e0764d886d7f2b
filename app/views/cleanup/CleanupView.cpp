/*
 * Builds the cleanup screen: a header with a Rescan button, a stacked area showing a spinner, an
 * empty state or the list in a card, and a selection footer whose button asks the model for a
 * clean. Each model change listed in the constructor only schedules `coalesced`; `refresh` picks
 * the page, rewrites the footer and opens or closes the confirmation dialog to match the model's
 * confirming flag. Showing the view starts a scan while the phase is idle. Accepting the dialog
 * starts the clean only after the dialog has closed and the flag is cleared.
 */
#include "views/cleanup/CleanupView.h"

#include "views/Padded.h"

#include "models/AppModel.h"
#include "views/cleanup/CleanConfirmation.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/SelectionFooter.h"
#include "views/design/Button.h"
#include "views/design/EmptyState.h"
#include "views/design/GlassCard.h"
#include "views/design/Spinner.h"
#include "views/design/StyledLabel.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tidra {

namespace {

using Phase = AppModel::CleanupPhase;

}  // namespace

// Looks for Docker Desktop's launcher entry in the standard application locations; an empty result
// means none was found, and no URL is given.
std::optional<QUrl> CleanupView::liveDockerFinder() {
  const auto entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QStringLiteral("docker-desktop.desktop"));
  if (entry.isEmpty()) return std::nullopt;
  return QUrl::fromLocalFile(entry);
}

CleanupView::CleanupView(AppModel& model, QWidget* parent, CleanupList::DockerFinder findDocker)
    : QWidget(parent), model(model) {
  setObjectName(QStringLiteral("cleanupView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());

  // `refresh` selects pages by widget, not index, so their order only decides which page shows
  // before the first refresh.
  content = new QStackedLayout;
  progress = makeProgress();
  emptyState = makeEmptyState();
  cleanupList = new CleanupList(model, *model.desktop().urlOpener, std::move(findDocker));
  listCard = padded(GlassCard::around(cleanupList), 16, 16, 16, 0);
  for (auto* page : {progress, emptyState, listCard}) content->addWidget(page);
  column->addLayout(content, 1);
  footer = new SelectionFooter(QStringLiteral("Clean…"), this);
  footer->action()->setObjectName(QStringLiteral("clean"));
  // The button only raises the model's confirming flag; the dialog itself is opened by
  // `presentConfirmation` on a later refresh.
  connect(footer->action(), &QPushButton::clicked, this, [this] { this->model.setConfirmingClean(true); });
  column->addWidget(footer);

  // The list hears of summary and history changes at once, besides the scheduled update below that
  // also listens to them.
  for (auto signal : {&AppModel::cleanSummaryChanged, &AppModel::historyProblemChanged})
    connect(&model, signal, this, [this] { cleanupList->summaryChanged(); });
  // No signal rebuilds anything itself; each only schedules `coalesced`.
  for (auto signal : {&AppModel::cleanupPhaseChanged, &AppModel::itemsChanged, &AppModel::sizesChanged,
                      &AppModel::selectionChanged, &AppModel::changedItemsChanged, &AppModel::cleanSummaryChanged, &AppModel::cleaningTitleChanged,
                      &AppModel::hasFullDiskAccessChanged, &AppModel::dockerStatusChanged,
                      &AppModel::isConfirmingCleanChanged, &AppModel::isRemovingChanged,
                      &AppModel::historyProblemChanged})
    connect(&model, signal, this, [this] { coalesced.schedule(); });
  // Brings the widgets in line with the model's state at construction, before any signal arrives.
  refresh();
}

QWidget* CleanupView::makeHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(20, 12, 16, 0);
  row->addWidget(new StyledLabel(QStringLiteral("Cleanup"), Theme::TextStyle::title2, Theme::Role::label, QFont::Bold));
  row->addStretch(1);
  rescan = new Button(Button::Look::secondary, QStringLiteral("Rescan"), header);
  rescan->setObjectName(QStringLiteral("rescan"));
  rescan->setSymbol(QStringLiteral("arrow.clockwise"));
  rescan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  // The button is enabled or disabled by `refresh` through `canRescan`, which is the only gate on
  // this call.
  connect(rescan, &QPushButton::clicked, this, [this] { model.scan(); });
  row->addWidget(rescan);
  return header;
}

QWidget* CleanupView::makeProgress() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("cleanupLooking"));
  auto* column = new QVBoxLayout(page);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(new Spinner(Spinner::Size::regular, page), 0, Qt::AlignHCenter);
  column->addWidget(new StyledLabel(QStringLiteral("Looking for things to clean…"), Theme::TextStyle::body,
                                    Theme::Role::secondaryLabel, -1, page),
                    0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

QWidget* CleanupView::makeEmptyState() {
  auto* empty = new EmptyState(QStringLiteral("checkmark.circle"), QStringLiteral("Nothing to clean"),
                               QStringLiteral("Tidra found no caches or leftovers worth removing."));
  empty->setObjectName(QStringLiteral("nothingToClean"));
  return empty;
}

void CleanupView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Queued, so the scan does not start in the middle of the window's own show.
  QMetaObject::invokeMethod(this, [this] {
    // Only the idle phase starts a scan, so coming back to the screen keeps results already found
    // or a scan under way.
    if (model.cleanupPhase() == Phase::idle) model.scan();
  }, Qt::QueuedConnection);
}

void CleanupView::refresh() {
  const auto phase = model.cleanupPhase();
  rescan->setEnabled(CleanupTexts::canRescan(phase));
  // The page follows the phase, whether any item is visible and whether a clean summary exists;
  // the list is refreshed before it is shown.
  switch (CleanupTexts::content(phase, !model.visibleItems().empty(), model.cleanSummary().has_value())) {
  case CleanupTexts::Content::list:
    cleanupList->refresh();
    content->setCurrentWidget(listCard);
    break;
  case CleanupTexts::Content::nothingToClean:
    content->setCurrentWidget(emptyState);
    break;
  case CleanupTexts::Content::looking:
    content->setCurrentWidget(progress);
    break;
  }
  // Footer and confirmation are brought up to date on every refresh, whichever page shows.
  refreshFooter();
  presentConfirmation();
}

void CleanupView::refreshFooter() {
  const auto phase = model.cleanupPhase();
  const auto selected = model.selectedItems();
  const int count = static_cast<int>(selected.size());
  const auto waiting = CleanupTexts::waitingStatus(phase, model.isRemoving());
  // When `waitingStatus` gives a text, it replaces `footerStatus`, turns the progress on and
  // disables the button, whatever `canClean` says.
  footer->show(CleanupTexts::footerShowsProgress(phase) || waiting,
               waiting.value_or(CleanupTexts::footerStatus(phase, static_cast<int>(model.sizes().size()),
                                                           static_cast<int>(model.items().size()), count,
                                                           model.cleaningTitle())),
               CleanupTexts::selectionTotal(CleanupTexts::totalBytes(selected, model.sizes())),
               CleanupTexts::canClean(phase, count) && !waiting);
}

void CleanupView::presentConfirmation() {
  // The flag went false while a dialog is open: rejecting it closes it, and its `finished` handler
  // clears the pointer.
  if (!model.isConfirmingClean()) {
    if (confirmation) confirmation->reject();
    return;
  }
  // Refresh runs on many unrelated changes; the pointer keeps a second dialog from opening while
  // one is up.
  if (confirmation) return;
  confirmation = new CleanConfirmation(model, this);
  // The dialog deletes itself once closed, so the pointer is cleared in `finished` and never used
  // afterwards.
  confirmation->setAttribute(Qt::WA_DeleteOnClose);
  connect(confirmation, &QDialog::finished, this, [this](int result) {
    confirmation = nullptr;
    // Cleared for every result, so a dialog closed with Escape is not opened again by the next
    // refresh.
    model.setConfirmingClean(false);
    // Closed first, so the clean's progress shows on the screen itself.
    if (result == QDialog::Accepted) model.clean();
  });
  // `open` returns at once; the outcome arrives only through `finished`.
  confirmation->open();
}

}  // namespace tidra
