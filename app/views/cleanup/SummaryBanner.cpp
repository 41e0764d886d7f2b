/*
 * Shows the outcome of the last clean: a green or orange banner with title, detail and a Dismiss
 * link, a line for each item that stayed, and, when any removal failed, a collapsed list of
 * failures behind a toggle. Dismiss clears the model's clean summary. The `home` path is passed to
 * the text helpers for every line.
 */
#include "views/cleanup/SummaryBanner.h"

#include "models/AppModel.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/StyledLabel.h"

#include <QVBoxLayout>

namespace tidra {

SummaryBanner::SummaryBanner(AppModel& model, const CleanSummary& summary, const std::string& home, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("summaryBanner"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const auto& unrecorded = model.historyProblem();
  // Any failure or a history that could not be recorded turns the banner orange; with no failures
  // but a history problem, it still warns.
  const bool clean = summary.failures.empty() && !unrecorded;
  auto* banner = new Banner(clean ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
                            clean ? Theme::Role::green : Theme::Role::orange, CleanupTexts::summaryTitle(summary),
                            CleanupTexts::summaryDetail(summary, unrecorded), this);
  auto* dismiss = new Button(Button::Look::link, QStringLiteral("Dismiss"), banner);
  dismiss->setObjectName(QStringLiteral("dismissSummary"));
  // The model is the connection's context, so the link goes away when either the button or the
  // model is destroyed.
  connect(dismiss, &QPushButton::clicked, &model, [&model] { model.setCleanSummary(std::nullopt); });
  banner->actions()->addWidget(dismiss);
  column->addWidget(banner);
  for (const auto& stayed : summary.stayed) {
    auto* line = new StyledLabel(CleanupTexts::stayedLine(stayed, home), Theme::TextStyle::callout,
                                 Theme::Role::secondaryLabel, -1, this);
    line->setObjectName(QStringLiteral("stayedLine"));
    // Plain text keeps a path holding `<` or `&` from being read as markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setContentsMargins(12, 0, 12, 0);
    column->addWidget(line);
  }
  if (!summary.failures.empty()) column->addWidget(makeFailures(summary, home));
}

QWidget* SummaryBanner::makeFailures(const CleanSummary& summary, const std::string& home) {
  auto* group = new QWidget(this);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(12, 0, 12, 0);
  column->setSpacing(4);
  // The toggle's own label carries the number of failures, so the list can stay hidden.
  toggle = new Button(Button::Look::link, CleanupTexts::failureCount(summary.failures.size()), group);
  toggle->setObjectName(QStringLiteral("failuresToggle"));
  toggle->setSymbol(QStringLiteral("chevron.right"));
  column->addWidget(toggle, 0, Qt::AlignLeft);
  failures = new QWidget(group);
  failures->setObjectName(QStringLiteral("failuresList"));
  auto* lines = new QVBoxLayout(failures);
  lines->setContentsMargins(18, 0, 0, 0);
  lines->setSpacing(2);
  for (const auto& failure : summary.failures) {
    auto* line = new StyledLabel(CleanupTexts::failureLine(failure, home), Theme::TextStyle::callout,
                                 Theme::Role::secondaryLabel, -1, failures);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    lines->addWidget(line);
  }
  // Starts collapsed; the toggle flips the list's visibility.
  failures->hide();
  column->addWidget(failures);
  connect(toggle, &QPushButton::clicked, this, [this] {
    failures->setVisible(!failures->isVisible());
    // The chevron is chosen from the visibility just set, pointing down while the list is open.
    toggle->setSymbol(failures->isVisible() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
  });
  return group;
}

}  // namespace tidra
