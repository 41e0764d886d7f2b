#include "views/design/KeyedRowList.h"

#include "views/design/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace tidra {

KeyedRowList::KeyedRowList(MakeRow makeRow, QWidget* parent)
    : QWidget(parent), makeRow(std::move(makeRow)), column(new QVBoxLayout(this)) {
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Rows stay where they are when the list grows or shrinks at its end: only the part that comes
  // into view is drawn, not every row in sight again.
  setAttribute(Qt::WA_StaticContents);
  // Rows keep their own height when the list is given more; the rest stays empty below.
  column->addStretch(1);
}

void KeyedRowList::setKeys(const QStringList& ids) {
  QStringList next;
  QSet<QString> seen;
  for (const QString& id : ids)
    if (!seen.contains(id)) {
      seen.insert(id);
      next.append(id);
    }
  QList<QWidget*> departing;
  for (auto it = rows.begin(); it != rows.end();) {
    if (seen.contains(it.key())) {
      ++it;
      continue;
    }
    column->removeWidget(it.value());
    if (reuse && !heldByPerson(it.value()))
      departing.append(it.value());
    else
      retire(it.value());
    it = rows.erase(it);
  }
  if (next != order) place(next, departing);
  for (QWidget* row : departing) spare(row);
}

void KeyedRowList::spare(QWidget* row) {
  if (spares.size() == kSpareRows) return retire(row);
  row->hide();
  spares.append(row);
}

// Later, not now: the refresh may run inside a handler of the very row going away.
void KeyedRowList::retire(QWidget* row) {
  row->hide();
  row->deleteLater();
}

bool KeyedRowList::heldByPerson(const QWidget* row) {
  const QWidget* focused = QApplication::focusWidget();
  return row->underMouse() || row == focused || row->isAncestorOf(focused);
}

// Only rows out of place move: a row that stays where it was keeps its geometry and is not
// repainted.
void KeyedRowList::place(const QStringList& next, QList<QWidget*>& departing) {
  for (int i = 0; i < next.size(); ++i) {
    QWidget* row = rows.value(next[i]);
    if (row == nullptr) rows.insert(next[i], row = newRow(next[i], departing));
    if (column->indexOf(row) == i) continue;
    column->removeWidget(row);
    column->insertWidget(i, row);
    row->show();
  }
  order = next;
  // The rows that moved repaint themselves; the list's own drawing is only its dividers, and
  // repainting it would repaint every row in sight at each new order of rows out of sight.
  if (dividers) update();
}

// A departing row, else a spare one, is offered first; taken or declined, it leaves its list,
// and one the owner declined goes.
QWidget* KeyedRowList::newRow(const QString& id, QList<QWidget*>& departing) {
  QList<QWidget*>& offered = departing.isEmpty() ? spares : departing;
  if (offered.isEmpty()) return makeRow(id);
  QWidget* row = offered.takeLast();
  if (reuse(row, id)) return row;
  retire(row);
  return makeRow(id);
}

void KeyedRowList::setDividers(bool on, int inset) {
  dividers = on;
  dividerInset = inset;
  update();
}

void KeyedRowList::paintEvent(QPaintEvent*) {
  if (!dividers || order.size() < 2) return;
  QPainter painter(this);
  painter.setPen(QPen(Theme::color(Theme::Role::separator, this), 1));
  for (qsizetype i = 0; i + 1 < order.size(); ++i) {
    const qreal y = rows.value(order[i])->geometry().bottom() + 0.5;
    painter.drawLine(QPointF(dividerInset, y), QPointF(width(), y));
  }
}

}  // namespace tidra
