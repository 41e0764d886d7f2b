/*
 * Tests RowTable's refilling: the helper fills rows through a builder that counts its calls and
 * places a QLabel as each row's cell widget, then flushes deferred deletes so replaced cells are
 * really gone. The data-driven test starts from rows a, b and c, lists a new set, and checks the
 * resulting order, how many rows were built, which cell widgets survived and that each cell still
 * sits over its own row. QPointer tracks the old cells, so a deleted one reads as null. A last
 * test checks that a selection shown by id follows its row when the order changes.
 */
#include "support/TestMain.h"
#include "views/applications/RowTable.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <map>

using namespace tidra;

namespace {

using Rows = std::vector<RowTable::Row>;

// A table whose rows show their look in a cell widget, counting the rows it builds.
struct Table {
  Table() {
    // The table is shown so cells get real geometry, which the position check relies on.
    table.resize(300, 300);
    table.show();
  }

  void list(const Rows& rows) {
    // The builder runs only for rows that are new or changed; it writes the id into column 1 and
    // copies that text into a label in column 0.
    table.setRows(rows, [this](QTreeWidgetItem& item, const std::string& id) {
      ++built;
      item.setText(1, QString::fromStdString(id));
      table.setItemWidget(&item, 0, new QLabel(item.data(1, Qt::DisplayRole).toString()));
    });
    QCoreApplication::processEvents();
    // The cells of rows built again or gone are deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (int index = 0; index < table.topLevelItemCount(); ++index) out.push_back(table.idOf(*table.topLevelItem(index)));
    return out;
  }

  // QPointer turns a deleted cell into null instead of a dangling pointer.
  std::map<std::string, QPointer<QWidget>> cells() const {
    std::map<std::string, QPointer<QWidget>> out;
    for (int index = 0; index < table.topLevelItemCount(); ++index) {
      auto* item = table.topLevelItem(index);
      out[table.idOf(*item)] = table.itemWidget(item, 0);
    }
    return out;
  }

  RowTable table{{QStringLiteral("Name"), QStringLiteral("Id")}};
  int built = 0;
};

}  // namespace

// QTest data columns can only hold types registered this way.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(std::vector<std::string>)

// Results arrive a row at a time: only the rows that changed are built again, and the others keep
// their cell widgets wherever the new order puts them.
class RowTableTest : public QObject {
  Q_OBJECT

private slots:
  void onlyChangedRowsAreBuiltAndCellsFollowTheOrder_data() {
    QTest::addColumn<Rows>("next");
    QTest::addColumn<std::vector<std::string>>("order");
    QTest::addColumn<int>("built");
    QTest::addColumn<std::vector<std::string>>("kept");

    QTest::newRow("unchanged") << Rows{{"a", "1"}, {"b", "2"}, {"c", "3"}} << std::vector<std::string>{"a", "b", "c"}
                               << 0 << std::vector<std::string>{"a", "b", "c"};
    // Changing a row's second field, from "2" to "9", counts as a change and rebuilds only that
    // row.
    QTest::newRow("one changed") << Rows{{"a", "1"}, {"b", "9"}, {"c", "3"}} << std::vector<std::string>{"a", "b", "c"}
                                 << 1 << std::vector<std::string>{"a", "c"};
    QTest::newRow("reordered") << Rows{{"c", "3"}, {"a", "1"}, {"b", "2"}} << std::vector<std::string>{"c", "a", "b"}
                               << 0 << std::vector<std::string>{"a", "b", "c"};
    QTest::newRow("changed and moved first") << Rows{{"c", "8"}, {"a", "1"}, {"b", "2"}}
                                             << std::vector<std::string>{"c", "a", "b"} << 1
                                             << std::vector<std::string>{"a", "b"};
    // b is dropped and d is built, so one build; a and c keep their cells.
    QTest::newRow("one gone, one new") << Rows{{"a", "1"}, {"d", "4"}, {"c", "3"}}
                                       << std::vector<std::string>{"a", "d", "c"} << 1
                                       << std::vector<std::string>{"a", "c"};
    QTest::newRow("emptied") << Rows{} << std::vector<std::string>{} << 0 << std::vector<std::string>{};
  }

  void onlyChangedRowsAreBuiltAndCellsFollowTheOrder() {
    QFETCH(Rows, next);
    QFETCH(std::vector<std::string>, order);
    QFETCH(int, built);
    QFETCH(std::vector<std::string>, kept);
    Table shown;
    shown.list({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    const auto before = shown.cells();
    // Builds from the initial fill are not counted.
    shown.built = 0;

    shown.list(next);
    QCOMPARE(shown.ids(), order);
    QCOMPARE(shown.built, built);
    for (const auto& [id, cell] : shown.cells()) {
      const bool wasKept = std::find(kept.begin(), kept.end(), id) != kept.end();
      QVERIFY2(cell, id.c_str());
      // A cell counts as kept exactly when the same widget is still in place for that id.
      QCOMPARE(before.contains(id) && cell.data() == before.at(id).data(), wasKept);
      // Each cell sits on its own row, also after a move.
      const auto* under = shown.table.itemAt(cell->geometry().center());
      QVERIFY(under);
      QCOMPARE(shown.table.idOf(*under), id);
    }
    // Every old cell that was not kept must have been deleted.
    for (const auto& [id, cell] : before)
      if (std::find(kept.begin(), kept.end(), id) == kept.end()) QVERIFY(!cell);
  }

  // A selection shown by id survives a refill that moves its row.
  void theSelectionShownFollowsItsRow() {
    Table shown;
    shown.list({{"a", "1"}, {"b", "2"}});
    // The selection is set by id, so after the refill moves b to the top, that top row is
    // selected.
    shown.table.showSelection({"b"});
    shown.list({{"b", "2"}, {"a", "1"}});
    QCOMPARE(shown.table.selectedIds(), (RowTable::Ids{"b"}));
    QVERIFY(shown.table.topLevelItem(0)->isSelected());
  }
};

TIDRA_TEST_MAIN(RowTableTest)
#include "RowTableTest.moc"
