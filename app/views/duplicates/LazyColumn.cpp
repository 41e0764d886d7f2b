#include "views/duplicates/LazyColumn.h"

#include "views/design/ClearScroll.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tidra::duplicates {

LazyColumn::LazyColumn(KeyedRowList::MakeRow makeRow, int spacing, QWidget* parent, Weigh weigh, int budget)
    : QScrollArea(parent),
      rows(new KeyedRowList(std::move(makeRow))),
      weigh(weigh ? std::move(weigh) : [](const QString&) { return 1; }),
      budget(budget) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (auto* column = qobject_cast<QVBoxLayout*>(rows->layout())) column->setSpacing(spacing);
  showThrough(this, rows);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { extendIfNearEnd(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { extendIfNearEnd(); });
}

void LazyColumn::setKeys(const QStringList& ids) {
  all = ids;
  wanted = std::min<int>(static_cast<int>(all.size()), std::max(wanted, batch));
  // A turn already queued makes the new rows; now only the rows made stay in order.
  grow(growQueued ? 0 : budget);
}

void LazyColumn::grow(int allowance) {
  // Rows made before cost nothing; new ones are made until the allowance is spent.
  int spent = 0, next = 0;
  for (; next < wanted; ++next) {
    if (rows->row(all[next]) != nullptr) continue;
    if (spent >= allowance) break;
    spent += weigh(all[next]);
  }
  made = next;
  // Most refreshes change no key: leave the rows where they are.
  const QStringList keys = all.mid(0, made);
  if (keys != rows->keys()) {
    rows->setKeys(keys);
    layOutNow();
  }
  if (made >= wanted || std::exchange(growQueued, true)) return;
  QTimer::singleShot(0, this, [this] {
    growQueued = false;
    grow(budget);
  });
}

int LazyColumn::rowWidth() const {
  const QMargins margins = rows->contentsMargins();
  return std::max(0, viewport()->width() - margins.left() - margins.right());
}

void LazyColumn::layOutNow() {
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &request);
  rows->layout()->activate();
  for (const QString& id : rows->keys())
    if (auto* layout = rows->row(id)->layout()) layout->activate();
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  extendIfNearEnd();
}

void LazyColumn::extendIfNearEnd() {
  if (made < wanted || wanted >= all.size()) return;
  const auto* bar = verticalScrollBar();
  // Within a screenful of the end, or everything made fits: make the next batch.
  if (bar->maximum() - bar->value() > viewport()->height()) return;
  wanted = std::min<int>(static_cast<int>(all.size()), wanted + batch);
  grow(budget);
}

}  // namespace tidra::duplicates
