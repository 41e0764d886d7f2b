/*
 * Lays out a selectable row: the checkbox and lock on the left, then a column whose first line is
 * the title followed by badges, wrapped lines below it, and trailing parts on the right, all
 * aligned to the top. Subclasses fill it through the protected add methods.
 */
#include "views/design/CheckRow.h"

#include "views/design/ElidedLabel.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tidra {

CheckRow::CheckRow(QWidget* parent)
    : QWidget(parent),
      check(new QCheckBox(this)),
      lock(new SymbolView(QStringLiteral("lock"), Theme::Role::secondaryLabel, 14, this)),
      title(new ElidedLabel({}, Theme::TextStyle::body, Theme::Role::label, Qt::ElideMiddle, -1, this)),
      row(new QHBoxLayout(this)),
      heading(new QHBoxLayout),
      lines(new QVBoxLayout) {
  row->setContentsMargins(0, 3, 0, 3);
  row->setSpacing(10);
  // A fixed slot gives the lock's column the same width whatever the symbol's own size.
  lock->setFixedWidth(16);
  row->addWidget(check, 0, Qt::AlignTop);
  row->addWidget(lock, 0, Qt::AlignTop);
  lines->setSpacing(2);
  heading->setSpacing(6);
  heading->addWidget(title);
  // The stretch stays last: `addBadge` inserts before it, so badges follow the title in order;
  // with title and stretch present, the first badge goes in at index 1.
  heading->addStretch(1);
  lines->addLayout(heading);
  row->addLayout(lines, 1);
}

void CheckRow::addBadge(QWidget* badge) { heading->insertWidget(heading->count() - 1, badge); }

void CheckRow::addLine(StyledLabel* line) {
  // Wrapping is turned on here so every line takes the height its text needs at the row's width.
  line->setWordWrap(true);
  lines->addWidget(line);
}

void CheckRow::addTrailing(QWidget* part) { row->addWidget(part, 0, Qt::AlignTop); }

}  // namespace tidra
