/*
 * Fills the scrolling content of the cleanup card: an optional summary banner at the top, a full
 * disk access notice and a Docker notice, then one CategorySection per category in a KeyedRowList.
 * refresh is the single update path. It rebuilds the summary only when summaryChanged has marked
 * it stale, and shows or hides the notices from model state. It asks the finder for Docker's
 * location only while Docker is stopped. Finally it reconciles the sections by each category's raw
 * value and refreshes every section.
 */
#include "views/cleanup/CleanupList.h"

#include "models/AppModel.h"
#include "platform/UrlOpener.h"
#include "views/cleanup/CategorySection.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/cleanup/SummaryBanner.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/ClearScroll.h"
#include "views/design/KeyedRowList.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace tidra {

CleanupList::CleanupList(AppModel& model, UrlOpener& opener, DockerFinder findDocker, QWidget* parent)
    : QScrollArea(parent), model(model), opener(opener), findDocker(std::move(findDocker)) {
  setObjectName(QStringLiteral("cleanupList"));
  auto* content = new QWidget;
  showThrough(this, content);
  column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  // makeNotices adds to column, so it must run after column exists and before the sections, which
  // keeps the notices above them.
  makeNotices(content);
  categories = new KeyedRowList(
      [this](const QString& id) {
        // Keys are raw category values; a key that does not parse falls back to the trash
        // category.
        const auto category = cleanupCategoryFromRawValue(id.toStdString());
        return new CategorySection(this->model, category.value_or(CleanupCategory::trash));
      },
      content);
  categories->setObjectName(QStringLiteral("cleanupSections"));
  column->addWidget(categories);
  column->addStretch(1);
  setWidget(content);
}

void CleanupList::makeNotices(QWidget* content) {
  // No settings pane grants this access here, so the notice has no button.
  fullDiskAccess = new Banner(QStringLiteral("eye.slash"), Theme::Role::secondaryLabel,
                              QStringLiteral("The Trash is hidden from Tidra"), CleanupTexts::trashHiddenDetail(), content);
  fullDiskAccess->setObjectName(QStringLiteral("fullDiskAccessNotice"));
  docker = new Banner(QStringLiteral("shippingbox"), Theme::Role::secondaryLabel, QStringLiteral("Docker is not running"),
                      CleanupTexts::dockerNotRunning(),
                      content);
  docker->setObjectName(QStringLiteral("dockerNotice"));
  openDocker = new Button(Button::Look::link, QStringLiteral("Open Docker"), docker);
  openDocker->setObjectName(QStringLiteral("openDocker"));
  connect(openDocker, &QPushButton::clicked, this, [this] {
    // dockerApp is set by refresh, and the button shows only while it holds a value; the check
    // still guards a click that arrives after it was cleared.
    if (dockerApp) this->opener.open(*dockerApp);
  });
  docker->actions()->addWidget(openDocker);
  column->addWidget(fullDiskAccess);
  column->addWidget(docker);
}

void CleanupList::refresh() {
  refreshSummary();
  fullDiskAccess->setVisible(!model.hasFullDiskAccess());
  const bool dockerStopped = std::holds_alternative<DockerStatus::NotRunning>(model.dockerStatus().value);
  docker->setVisible(dockerStopped);
  // The finder runs on each refresh while Docker is stopped; otherwise the location is dropped,
  // which also hides Open Docker.
  dockerApp = dockerStopped ? findDocker() : std::nullopt;
  openDocker->setVisible(dockerApp.has_value());

  QStringList ids;
  // The keys are the raw values that the section factory parses back.
  for (const auto category : model.categories()) ids << QString::fromStdString(std::string(rawValue(category)));
  categories->setKeys(ids);
  for (const auto& id : ids) static_cast<CategorySection*>(categories->row(id))->refresh();
}

void CleanupList::refreshSummary() {
  // std::exchange reads and clears the flag in one step, so the banner is replaced at most once
  // per summaryChanged.
  if (!std::exchange(summaryStale, false)) return;
  // Deleting the old banner also takes it out of the layout; with no summary in the model, none
  // replaces it.
  delete summary;
  summary = nullptr;
  if (!model.cleanSummary()) return;
  summary = new SummaryBanner(model, *model.cleanSummary(), model.environment().home, widget());
  // Index 0 puts the banner above both notices.
  column->insertWidget(0, summary);
  // A clean often starts from far down the list, where the Trash was ticked: the result heads
  // the list, so the list goes back to its head to show it.
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

}  // namespace tidra
