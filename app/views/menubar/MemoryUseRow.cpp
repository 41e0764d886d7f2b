/*
 * Builds one memory row, with the name and the figure on one line above a meter bar. setContent
 * fills both labels, sets the bar's fraction and gives the row a spoken name made of the two
 * texts.
 */
#include "views/menubar/MemoryUseRow.h"

#include "views/design/ElidedLabel.h"
#include "views/design/MeterBar.h"
#include "views/design/StyledLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tidra {

MemoryUseRow::MemoryUseRow(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  auto* line = new QHBoxLayout;
  // A long process name ends in an ellipsis, never in half a letter, and the figure stays whole.
  nameLabel = new ElidedLabel(QString(), Theme::TextStyle::body, Theme::Role::label, Qt::ElideRight, -1, this);
  nameLabel->setObjectName(QStringLiteral("memoryUseName"));
  memoryLabel = new StyledLabel(QString(), Theme::TextStyle::body, Theme::Role::secondaryLabel, -1, this);
  memoryLabel->setObjectName(QStringLiteral("memoryUseFigure"));
  // Stretch 1 gives the name all the spare width, so the figure keeps its natural size and only
  // the name is ever shortened.
  line->addWidget(nameLabel, 1);
  line->addWidget(memoryLabel);
  column->addLayout(line);
  // The bar starts at zero and keeps that until the first setContent.
  bar = new MeterBar(0, {Theme::Role::orange, QColor(255, 45, 85)}, this);
  column->addWidget(bar);
}

void MemoryUseRow::setContent(const QString& name, const QString& memory, double share) {
  nameLabel->setText(name);
  memoryLabel->setText(memory);
  bar->setFraction(share);
  setAccessibleName(name + QStringLiteral(", ") + memory);
}

}  // namespace tidra
