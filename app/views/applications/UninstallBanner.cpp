/*
 * Shows the result of an uninstall as a banner, green with a check when nothing failed and no
 * history problem was given, orange with a warning otherwise. Its title and detail come from
 * ApplicationsTexts, and a Dismiss link clears the model's summary. When some items failed, a
 * folded list of them follows, opened by a checkable link. It stores the summary and the problem
 * it was built with.
 */
#include "views/applications/UninstallBanner.h"

#include "views/applications/ApplicationsTexts.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/StyledLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tidra::applications {

UninstallBanner::UninstallBanner(ApplicationsModel& model, const UninstallSummary& summary,
                                 std::optional<std::string> unrecorded, QWidget* parent)
    : QWidget(parent), model(model), shown(summary), shownProblem(std::move(unrecorded)) {
  setObjectName(QStringLiteral("uninstallBanner"));
  const bool failed = !summary.failures.empty();
  // A history problem alone turns the banner orange even when every item was removed.
  const bool warns = failed || shownProblem;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* banner = new Banner(warns ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
                            warns ? Theme::Role::orange : Theme::Role::green, ApplicationsTexts::bannerTitle(summary),
                            ApplicationsTexts::bannerDetail(summary, model.home(), shownProblem), this);
  auto* dismiss = new Button(Button::Look::link, QStringLiteral("Dismiss"), banner);
  dismiss->setObjectName(QStringLiteral("dismissUninstallBanner"));
  // Clearing the summary makes the view's next refresh, queued for a later turn, delete this
  // banner, so the click handler never deletes its own widget.
  connect(dismiss, &QPushButton::clicked, this, [&model] { model.setSummary(std::nullopt); });
  banner->actions()->addWidget(dismiss);
  column->addWidget(banner);
  // The failure list is built only when something failed.
  if (failed) column->addWidget(makeFailureList());
}

QWidget* UninstallBanner::makeFailureList() {
  auto* frame = new QWidget(this);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(12, 0, 12, 0);
  column->setSpacing(4);
  // The link's label carries the number of failures.
  auto* toggle = new Button(Button::Look::link, ApplicationsTexts::stayedLabel(static_cast<int>(shown.failures.size())));
  toggle->setObjectName(QStringLiteral("stayedDisclosure"));
  toggle->setSymbol(QStringLiteral("chevron.right"));
  toggle->setCheckable(true);
  auto* lines = new QWidget(frame);
  lines->setObjectName(QStringLiteral("stayedItems"));
  auto* lineColumn = new QVBoxLayout(lines);
  lineColumn->setContentsMargins(18, 0, 0, 0);
  for (const auto& failure : shown.failures) {
    auto* line = new StyledLabel(ApplicationsTexts::failureLine(failure, model.home()), Theme::TextStyle::callout,
                                 Theme::Role::secondaryLabel);
    line->setWordWrap(true);
    lineColumn->addWidget(line);
  }
  // Hidden at first, so every new banner starts with its list folded.
  lines->hide();
  // The list is the connection's context, so the toggle stops acting once the list is gone. The
  // chevron points down while the list is open.
  connect(toggle, &QPushButton::toggled, lines, [toggle, lines](bool open) {
    lines->setVisible(open);
    toggle->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
  });
  auto* toggleRow = new QHBoxLayout;
  toggleRow->addWidget(toggle);
  toggleRow->addStretch(1);
  column->addLayout(toggleRow);
  column->addWidget(lines);
  return frame;
}

}  // namespace tidra::applications
