/*
 * Builds a reusable row that shows whichever CleanupItem show() last received, keeping a copy so
 * the click handlers act on that item. show sets the tick from the model's selection with the
 * checkbox's signals blocked. It then derives visibility and enablement from requiresAdmin, the
 * changed set and the cleanup phase. Ticking writes a new selection back to the model. The admin
 * link either starts a password clean through the model or puts a shell command on the clipboard.
 */
#include "views/cleanup/CleanupRow.h"

#include "models/AppModel.h"
#include "views/Formats.h"
#include "views/SelectionTexts.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/cleanup/ConsequenceLabel.h"
#include "views/design/Badge.h"
#include "views/design/Button.h"
#include "views/design/CheckRow.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

namespace tidra {

// item starts as a placeholder with the trash category and a Delete action, and is replaced on the
// first show.
CleanupRow::CleanupRow(AppModel& model, QWidget* parent)
    : CheckRow(parent), model(model), item{{}, {}, CleanupCategory::trash, {}, Safety::safe, CleanupAction::Delete{}, false, 0, {}},
      yourCall(new Badge(QStringLiteral("Your call"), Theme::Role::orange, this)),
      toTrash(new Badge(QStringLiteral("To Trash"), Theme::Role::secondaryLabel, this)),
      changed(new Badge(CleanupTexts::changedSinceScan(), Theme::Role::orange, this)),
      consequence(new ConsequenceLabel(this)),
      admin(new Button(Button::Look::link, {}, this)),
      size(new StyledLabel({}, Theme::TextStyle::body, Theme::Role::secondaryLabel, -1, this)) {
  check->setObjectName(QStringLiteral("cleanupRowCheck"));
  lock->setObjectName(QStringLiteral("cleanupRowLock"));
  admin->setObjectName(QStringLiteral("cleanupRowAdmin"));
  size->setObjectName(QStringLiteral("cleanupRowSize"));
  addBadge(yourCall);
  addBadge(toTrash);
  addBadge(changed);
  changed->setObjectName(QStringLiteral("cleanupRowChanged"));
  addLine(consequence);
  addTrailing(admin);
  size->setMinimumWidth(80);
  size->setAlignment(Qt::AlignRight | Qt::AlignTop);
  addTrailing(size);

  connect(check, &QCheckBox::toggled, this, &CleanupRow::onToggled);
  connect(admin, &QPushButton::clicked, this, &CleanupRow::onAdmin);
}

void CleanupRow::show(const CleanupItem& shown) {
  item = shown;
  const bool byPassword = CleanupTexts::cleansWithPassword(item);
  check->setVisible(!item.requiresAdmin);
  lock->setVisible(item.requiresAdmin);
  {
    // Blocks toggled while syncing from the model, so setting the tick does not echo back as a
    // selection change.
    const QSignalBlocker quiet(check);
    check->setChecked(model.selection().contains(item.id));
  }
  const bool isChanged = model.changedItems().contains(item.id);
  // Ticking is locked during a clean and for any item changed since the scan.
  check->setEnabled(model.cleanupPhase() != AppModel::CleanupPhase::cleaning && !isChanged);
  changed->setVisible(isChanged);
  check->setAccessibleName(Formats::fileName(item.title));
  title->setText(Formats::fileName(item.title));
  yourCall->setVisible(item.safety == Safety::review);
  toTrash->setVisible(CleanupTexts::isTrash(item));
  consequence->setText(CleanupTexts::consequence(item));
  admin->setVisible(item.requiresAdmin);
  admin->setText(byPassword ? QStringLiteral("Clean with Password…") : QStringLiteral("Copy Command"));
  // Password cleaning is offered only when the phase is ready; Copy Command stays usable in every
  // phase.
  admin->setEnabled(!byPassword || model.cleanupPhase() == AppModel::CleanupPhase::ready);
  const auto measured = model.sizes().find(item.id);
  // An item without a measured size shows 0.
  size->setText(Formats::bytes(measured == model.sizes().end() ? 0 : measured->second.bytes));
}

void CleanupRow::onToggled(bool on) {
  // Adds or removes only this item's id from the current selection.
  model.setSelection(SelectionTexts::with(model.selection(), item.id, on));
}

void CleanupRow::onAdmin() {
  if (CleanupTexts::cleansWithPassword(item)) {
    model.cleanWithPassword(item);
    return;
  }
  auto* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // The command quotes every path of the item's action.
  clipboard->setText(CleanupTexts::adminCommand(item.action.paths()));
}

}  // namespace tidra
