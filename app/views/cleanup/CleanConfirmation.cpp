/*
 * Builds the dialog shown before a clean. Its title and message come from where the selected
 * items' bytes would go, the Trash or erased for good. Its details are a scrolling list of every
 * selected item with its size and its consequence. Everything is computed once, at construction,
 * from the model's selection and sizes; the dialog does not follow later model changes.
 */
#include "views/cleanup/CleanConfirmation.h"

#include "models/AppModel.h"
#include "views/Formats.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/design/Button.h"
#include "views/design/ElidedLabel.h"
#include "views/design/StyledLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tidra {

namespace {

// One item's block: the file name and measured size on the first line, the consequence wrapped
// below. Both texts are plain text, so characters that look like markup show as they are.
QWidget* itemRow(const CleanupItem& item, std::int64_t bytes) {
  auto* row = new QWidget;
  auto* lines = new QVBoxLayout(row);
  lines->setContentsMargins(8, 2, 8, 2);
  lines->setSpacing(2);
  auto* first = new QHBoxLayout;
  // Shortened in the middle, as the list does: a long installer name must not push the sizes
  // out of sight.
  auto* title = new ElidedLabel(Formats::fileName(item.title), Theme::TextStyle::body, Theme::Role::label, Qt::ElideMiddle);
  title->setObjectName(QStringLiteral("itemTitle"));
  title->setTextFormat(Qt::PlainText);
  first->addWidget(title, 1);
  auto* size = new StyledLabel(Formats::bytes(bytes), Theme::TextStyle::body, Theme::Role::secondaryLabel);
  size->setObjectName(QStringLiteral("itemSize"));
  first->addWidget(size);
  lines->addLayout(first);
  auto* consequence =
      new StyledLabel(QString::fromStdString(item.consequence), Theme::TextStyle::callout, Theme::Role::secondaryLabel);
  consequence->setTextFormat(Qt::PlainText);
  consequence->setWordWrap(true);
  lines->addWidget(consequence);
  return row;
}

// Horizontal scrolling is off, so long lines elide or wrap instead; the trailing stretch keeps a
// short list at the top.
QWidget* itemList(const AppModel& model) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("cleanConfirmationList"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::StyledPanel);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setSpacing(4);
  // Each size is totalBytes over a one-item list, so an unmeasured item shows 0.
  for (const auto& item : model.selectedItems()) column->addWidget(itemRow(item, CleanupTexts::totalBytes({item}, model.sizes())));
  column->addStretch(1);
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

// destinations runs twice on the same inputs, once for the title and once for the message, so the
// two always agree.
CleanConfirmation::CleanConfirmation(const AppModel& model, QWidget* parent)
    : ConfirmationDialog(CleanupTexts::confirmationTitle(CleanupTexts::destinations(model.selectedItems(), model.sizes())),
                         CleanupTexts::confirmationMessage(CleanupTexts::destinations(model.selectedItems(), model.sizes())),
                         QStringLiteral("Clean"), true, parent) {
  setObjectName(QStringLiteral("cleanConfirmation"));
  setFixedSize(560, 480);
  // Stretch 1 gives the list all the spare height of the fixed-size dialog.
  details()->addWidget(itemList(model), 1);
  // Cleaning may be for good: Return must not do it by accident.
  actionButton()->setDefault(false);
  actionButton()->setAutoDefault(false);
  cancelButton()->setAutoDefault(false);
}

}  // namespace tidra
