/*
 * Shows the startup items grouped by scope, under a caption and, on a desktop that has the
 * login-items settings panel, a button that opens it. The constructor draws what the model already
 * holds, then asks the model to load the items again. The fresh items come back through the
 * model's `startupItemsChanged`, which the Performance view forwards to `refresh`. A row's removal
 * request goes through `confirmRemoval`, which asks the model to remove the item after a Yes and
 * shows any reported problem in a sheet. This class only draws and asks; the model does the
 * loading and the removing.
 */
#include "views/performance/StartupList.h"

#include "models/AppModel.h"
#include "performance/SettingsPanel.h"
#include "views/design/Button.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/Sheet.h"
#include "views/design/StyledLabel.h"
#include "views/performance/ListScroll.h"
#include "views/performance/PerformanceTexts.h"
#include "views/performance/StartupRow.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tidra::performance {

namespace T = PerformanceTexts;
using Role = Theme::Role;

StartupList::StartupList(AppModel& model, FileRevealer& revealer, QWidget* parent)
    : QWidget(parent), model(model), revealer(revealer) {
  setObjectName(QStringLiteral("startupList"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(makeHeader());
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("startupSections"));
  sections = new QVBoxLayout(content);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(10);
  column->addWidget(wrapInScroll(content), 1);
  // Draw first and load after: the screen shows the last known items at once instead of an empty
  // list.
  refresh();
  model.loadStartupItems();
}

// The caption sends the person to this desktop's startup settings only where it has them, and
// the button opens them; elsewhere the caption says what the items are and no button shows.
QHBoxLayout* StartupList::makeHeader() {
  const auto& services = model.services().performance;
  const std::string link(SettingsPanel::loginItems);
  // `hasSettingsPanel` is a `std::function` that may be empty, and it is tested before it is
  // called. Without it the caption is the one with no panel.
  const bool hasPanel = services.hasSettingsPanel && services.hasSettingsPanel(link);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(18, 14, 18, 4);
  header->setSpacing(12);
  auto* caption = new StyledLabel(T::startupCaption(hasPanel), Theme::TextStyle::callout, Role::secondaryLabel);
  caption->setObjectName(QStringLiteral("startupCaption"));
  caption->setWordWrap(true);
  header->addWidget(caption, 1);
  if (!hasPanel) return header;
  auto* open = new Button(Button::Look::secondary, T::startupSettingsButton());
  open->setObjectName(QStringLiteral("openStartupSettings"));
  // The lambda keeps its own copies of the opener and the link, so the click does not reach back
  // into the model's services.
  connect(open, &QPushButton::clicked, this, [start = services.openSettingsPanel, link] { start(link); });
  header->addWidget(open, 0, Qt::AlignVCenter);
  return header;
}

void StartupList::refresh() {
  // Equal items with sections already built mean nothing to redraw. The count check makes the
  // first call build even when the model's items and `shown` are both still empty.
  if (model.startupItems() == shown && sections->count() > 0) return;
  shown = model.startupItems();
  clearRows(sections);
  // Sections follow `allScopes` order. A scope with no items gets no section and no header.
  for (auto scope : allScopes()) {
    const auto items = T::itemsIn(shown, scope);
    if (items.empty()) continue;
    auto* section = new QWidget;
    // For example "scope-" followed by the scope's title.
    section->setObjectName(QStringLiteral("scope-") + T::scopeTitle(scope));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* header =
        new StyledLabel(T::scopeTitle(scope), Theme::TextStyle::subheadline, Role::secondaryLabel, QFont::DemiBold);
    header->setContentsMargins(10, 4, 0, 2);
    rows->addWidget(header);
    for (const auto& item : items)
      rows->addWidget(new StartupRow(item, model.environment().home, revealer,
                                     [this](const StartupItem& chosen) { confirmRemoval(chosen); }));
    sections->addWidget(section);
  }
}

void StartupList::confirmRemoval(const StartupItem& item) {
  auto* dialog = new ConfirmationDialog(T::removeTitle(item), T::removeMessage(), QStringLiteral("Remove"), true, this);
  dialog->setObjectName(QStringLiteral("removeDialog"));
  // Removal starts only on acceptance; rejecting or closing the dialog does nothing.
  connect(dialog, &QDialog::accepted, this, [this, item] {
    // The list may be deleted before the model answers, for example when another tab is chosen,
    // and the `QPointer` then drops the problem. An empty optional means success and shows
    // nothing.
    model.removeLeftover(item, [list = QPointer<StartupList>(this)](std::optional<std::string> problem) {
      if (list && problem) list->showProblem(QString::fromStdString(*problem));
    });
  });
  // The dialog deletes itself after either answer.
  connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  dialog->open();
}

void StartupList::showProblem(const QString& problem) {
  // The sheet is parented to the list and deletes itself once closed.
  auto* alert = new Sheet(this);
  alert->setObjectName(QStringLiteral("removeProblem"));
  alert->setWindowTitle(QStringLiteral("Could not remove it"));
  alert->body()->addWidget(new StyledLabel(QStringLiteral("Could not remove it"), Theme::TextStyle::title2,
                                           Role::label, QFont::Bold));
  auto* message = new StyledLabel(problem, Theme::TextStyle::body, Role::secondaryLabel);
  message->setObjectName(QStringLiteral("problemText"));
  message->setWordWrap(true);
  alert->body()->addWidget(message);
  auto* ok = new Button(Button::Look::primary, QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  alert->body()->addLayout(buttons);
  connect(ok, &QPushButton::clicked, alert, &QDialog::accept);
  connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
  alert->open();
}

}  // namespace tidra::performance
