#pragma once

#include "views/design/KeyedRowList.h"

#include <QScrollArea>

#include <functional>

namespace tidra::duplicates {

// A scrolling column of keyed rows that makes its rows only as they come near the visible part:
// it starts with one batch and adds the next whenever the view is scrolled close to the end, so
// a list of thousands of sets costs the widgets of a screenful or two. Rows are made a few at a
// time: each turn of the event loop makes new rows up to `budget` of their weight (at least one
// row) and leaves the rest of the batch to the following turns, so that the window keeps
// drawing while a long list arrives.
class LazyColumn : public QScrollArea {
public:
  // What making the row of an id costs, in the units of the budget.
  using Weigh = std::function<int(const QString& id)>;

  LazyColumn(KeyedRowList::MakeRow makeRow, int spacing, QWidget* parent = nullptr, Weigh weigh = {},
             int budget = batch);

  // The full list; rows already made stay, and as many rows are wanted as before (at least a batch).
  void setKeys(const QStringList& ids);
  // Only rows already made.
  QWidget* row(const QString& id) const { return rows->row(id); }
  QStringList madeKeys() const { return rows->keys(); }
  // The width a row is given: the visible width less the column's margins. A row made at this
  // width is laid out as it will be shown.
  int rowWidth() const;

  static constexpr int batch = 40;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void extendIfNearEnd();
  // Makes new rows up to `allowance` of their weight, and queues the next turn while more are wanted.
  void grow(int allowance);
  // Sizes the column for its rows and places them now, before the next paint: left to the next
  // turn, new rows would be painted squeezed into the height the column had without them.
  void layOutNow();

  KeyedRowList* rows;
  Weigh weigh;
  int budget;
  QStringList all;
  int wanted = 0;
  int made = 0;
  bool growQueued = false;
};

}  // namespace tidra::duplicates
