/*
 * A flat QTreeWidget whose items carry an id in UserRole, a look string in lookRole and a position
 * in rankRole. setRows reuses items whose look is unchanged, builds the others through the
 * caller's fill, deletes the unlisted ones and then sorts by rank only when the order is off. The
 * filling flag keeps selection changes made by setRows and showSelection from reaching
 * onSelectionEdited. A right click leaves the selection alone, so openMenu passes menuRows to
 * makeMenu. After a style change, the application palette is applied again on the next turn.
 */
#include "views/applications/RowTable.h"

#include "views/design/FocusRing.h"
#include "views/design/StyledLabel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <map>
#include <vector>

namespace tidra {

namespace {

// Every row gets this height as its size hint, which uniform row heights then apply throughout.
constexpr int rowPoints = 28;
// Offset from Qt::UserRole, which holds the row's id, so the three values never share a role.
constexpr int rankRole = Qt::UserRole + 100;
constexpr int lookRole = Qt::UserRole + 101;

int rankOf(const QTreeWidgetItem& item) { return item.data(0, rankRole).toInt(); }

// Sorting by rank moves the rows through the model's layout change, which carries the cell
// widgets along; taking rows out and putting them back would destroy them.
class RankedItem : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // sortItems in ascending order therefore puts the items in the order setRows listed them.
  bool operator<(const QTreeWidgetItem& other) const override { return rankOf(*this) < rankOf(other); }
};

}  // namespace

RowTable::RowTable(const QStringList& headers, QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(static_cast<int>(headers.size()));
  setHeaderLabels(headers);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setFrameShape(QFrame::NoFrame);
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setSectionsMovable(false);
  header()->setSortIndicatorShown(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The table sits on a glass card: no fill or frame of its own, a hairline under the titles.
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTreeView { background: transparent; border: none; }"
                               "QHeaderView { background: transparent; border: none; }"
                               "QHeaderView::section { background-color: transparent; border: none;"
                               " border-bottom: 1px solid palette(mid); padding: 6px 6px; }"));
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    highlightSelectedCells();
    // Highlighting follows every change, but only changes made by the person are reported.
    if (!filling && onSelectionEdited) onSelectionEdited(selectedIds());
  });
  connect(this, &QWidget::customContextMenuRequested, this, &RowTable::openMenu);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    if (!onActivated) return;
    // Activating a row inside the selection acts on the whole selection; activating a row outside
    // it acts on that row alone.
    onActivated(menuRows(idOf(*item), selectedIds()));
  });
}

void RowTable::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, option, index);
  // Only the current row gets the ring, and only while FocusRing reports that it shows.
  if (index.row() != currentIndex().row() || !FocusRing::shows(this)) return;
  FocusRing::draw(*painter, QRectF(0, option.rect.top(), viewport()->width(), option.rect.height()), 4);
}

void RowTable::setRows(const std::vector<Row>& rows, const FillRow& fill) {
  // Saved before any item is removed or added, then restored at the end, so a refill does not jump
  // the list.
  const int scrolled = verticalScrollBar()->value();
  filling = true;
  std::map<std::string, QTreeWidgetItem*> shown;
  for (int index = 0; index < topLevelItemCount(); ++index) shown.emplace(idOf(*topLevelItem(index)), topLevelItem(index));
  std::vector<QTreeWidgetItem*> listed;
  for (const auto& row : rows) {
    const auto found = shown.find(row.id);
    QTreeWidgetItem* kept = found == shown.end() ? nullptr : found->second;
    // Taken out of the map, so a second row of the same id gets an item of its own.
    if (kept != nullptr) shown.erase(found);
    // Same id and same look: the item and its cell widgets are kept as they are.
    if (kept != nullptr && kept->data(0, lookRole).toString() == row.look) {
      listed.push_back(kept);
      continue;
    }
    // Deleting a null pointer does nothing, so a new id goes straight to building.
    delete kept;
    // New items are appended at the end; the rank sort below moves them into place.
    auto* item = new RankedItem(this);
    item->setData(0, Qt::UserRole, QByteArray::fromStdString(row.id));
    item->setData(0, lookRole, row.look);
    item->setSizeHint(0, QSize(0, rowPoints));
    fill(*item, row.id);
    listed.push_back(item);
  }
  // Whatever remains in the map was not listed this time.
  for (auto& [id, gone] : shown) delete gone;
  // For rows [b, a] where a was shown at index 0 and b is new at index 1, b gets rank 0 and a rank
  // 1. That breaks the order, so putInRankOrder sorts.
  for (std::size_t rank = 0; rank < listed.size(); ++rank) listed[rank]->setData(0, rankRole, static_cast<int>(rank));
  putInRankOrder();
  filling = false;
  highlightSelectedCells();
  verticalScrollBar()->setValue(scrolled);
}

void RowTable::putInRankOrder() {
  for (int index = 0; index < topLevelItemCount(); ++index)
    if (rankOf(*topLevelItem(index)) != index) return sortItems(0, Qt::AscendingOrder);
}

void RowTable::showSelection(const Ids& ids) {
  filling = true;
  for (int index = 0; index < topLevelItemCount(); ++index) {
    auto* item = topLevelItem(index);
    // filling is set around this, so the item-selection changes it causes are not reported back.
    item->setSelected(ids.contains(idOf(*item)));
  }
  filling = false;
}

void RowTable::highlightSelectedCells() {
  for (int index = 0; index < topLevelItemCount(); ++index) {
    auto* item = topLevelItem(index);
    for (int column = 0; column < columnCount(); ++column)
      if (auto* cell = itemWidget(item, column))
        // StyledLabel has no meta-object of its own: a cast by meta-object would take any label.
        for (auto* label : cell->findChildren<QLabel*>())
          if (auto* styled = dynamic_cast<StyledLabel*>(label)) styled->setHighlighted(item->isSelected());
  }
}

RowTable::Ids RowTable::selectedIds() const {
  Ids ids;
  for (const auto* item : selectedItems()) ids.insert(idOf(*item));
  return ids;
}

std::string RowTable::idOf(const QTreeWidgetItem& item) const {
  return item.data(0, Qt::UserRole).toByteArray().toStdString();
}

int RowTable::columnNeeds(int column) const {
  // The wider of the rows' content and the header title.
  return std::max(sizeHintForColumn(column), header()->sectionSizeHint(column));
}

RowTable::Ids RowTable::menuRows(const std::optional<std::string>& clicked, const Ids& selection) {
  // With the selection {a, b}: clicking b gives {a, b}, clicking c gives {c}, and clicking no row
  // gives nothing.
  if (!clicked) return {};
  if (selection.contains(*clicked)) return selection;
  return {*clicked};
}

void RowTable::mousePressEvent(QMouseEvent* event) {
  // A right press only takes the focus and is accepted, so the base class never changes the
  // selection or the current row.
  if (event->button() != Qt::RightButton) return QTreeWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void RowTable::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return QTreeWidget::mouseReleaseEvent(event);
  event->accept();
}

void RowTable::changeEvent(QEvent* event) {
  QTreeWidget::changeEvent(event);
  if (event->type() != QEvent::StyleChange) return;
  // The new appearance's palette is set just after its style: take it over on the next turn.
  QMetaObject::invokeMethod(this, [this] {
    // The header is listed beside the table because the style sheet styles it too.
    std::vector<QWidget*> parts{this, header()};
    // The cell widgets of rows kept since, and all in them, are pinned too: their labels would
    // keep their colours.
    for (int index = 0; index < topLevelItemCount(); ++index)
      for (int column = 0; column < columnCount(); ++column)
        if (auto* cell = itemWidget(topLevelItem(index), column)) {
          parts.push_back(cell);
          for (auto* inner : cell->findChildren<QWidget*>()) parts.push_back(inner);
        }
    for (QWidget* part : parts) takeOverPalette(*part);
  }, Qt::QueuedConnection);
}

void RowTable::takeOverPalette(QWidget& part) {
  // Copies only these roles in the three groups; the part's other colours stay as they were.
  const QPalette app = QApplication::palette();
  QPalette own = part.palette();
  // Window too: the cell widgets and the delegates tell the appearance by its lightness.
  for (auto role : {QPalette::Window, QPalette::Text, QPalette::WindowText, QPalette::ButtonText,
                    QPalette::HighlightedText, QPalette::Highlight, QPalette::Mid})
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      own.setColor(group, role, app.color(group, role));
  part.setPalette(own);
}

void RowTable::openMenu(const QPoint& position) {
  if (!makeMenu) return;
  std::optional<std::string> clicked;
  if (const auto* item = itemAt(position)) clicked = idOf(*item);
  // The caller builds the menu. It deletes itself once closed, and popup returns without waiting
  // for it.
  auto* menu = makeMenu(menuRows(clicked, selectedIds()));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(viewport()->mapToGlobal(position));
}

}  // namespace tidra
