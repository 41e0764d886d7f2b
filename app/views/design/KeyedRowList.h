#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tidra {

// A column of rows keyed by id. Refreshing with a new list of ids keeps the very widget of
// every id still present, so its ticks, selection, open disclosure and focus survive; rows of
// new ids are made, rows of vanished ids deleted, and all put in the new order, moving only the
// rows out of place; a list that grows or shrinks at its end draws only what comes into view.
// The caller updates the rows' contents through `row(id)`, or gives a new row its contents as
// it makes it, so that the row is laid out once.
class KeyedRowList : public QWidget {
public:
  using MakeRow = std::function<QWidget*(const QString& id)>;
  // Gives a departing row the contents of a new id and returns true, or returns false to have a
  // row made for it.
  using ReuseRow = std::function<bool(QWidget* row, const QString& id)>;

  explicit KeyedRowList(MakeRow makeRow, QWidget* parent = nullptr);

  // Rows of vanished ids serve new ids through `reuse` before any is made, which spares making
  // and showing a widget. A row holding the focus or the pointer is never passed on, so what a
  // person is pointing at or typing into never turns into another id's row. A departing row no
  // new id asked for waits hidden for the ids of later refreshes, up to `kSpareRows` of them: a
  // live list whose end comes and goes every few seconds would otherwise make a row each time.
  void setReuse(ReuseRow reuse) { this->reuse = std::move(reuse); }
  static constexpr qsizetype kSpareRows = 16;

  // A repeated id counts once, at its first place.
  void setKeys(const QStringList& ids);
  QStringList keys() const { return order; }
  // The row of `id`, or null.
  QWidget* row(const QString& id) const { return rows.value(id); }

  // Hairlines between rows, starting `inset` points from the leading edge.
  void setDividers(bool on, int inset = 0);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void place(const QStringList& next, QList<QWidget*>& departing);
  QWidget* newRow(const QString& id, QList<QWidget*>& departing);
  static void retire(QWidget* row);
  void spare(QWidget* row);
  // The pointer is over it or the focus in it.
  static bool heldByPerson(const QWidget* row);

  MakeRow makeRow;
  ReuseRow reuse;
  QVBoxLayout* column;
  QHash<QString, QWidget*> rows;
  // Hidden rows of vanished ids, kept for `reuse`.
  QList<QWidget*> spares;
  QStringList order;
  bool dividers = false;
  int dividerInset = 0;
};

}  // namespace tidra
