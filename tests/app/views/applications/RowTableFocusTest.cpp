/*
 * Checks that a RowTable reached by Tab with nothing selected paints its current row differently
 * from the same state reached by mouse focus.
 */
#include "support/TestMain.h"
#include "views/applications/RowTable.h"
#include "views/design/Theme.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace tidra;

// A table that Tab reaches with nothing selected still shows where the focus is: its current
// row is ringed. A click leaves no ring.
class RowTableFocusTest : public QObject {
  Q_OBJECT

private slots:
  void aTabbedIntoTableRingsItsCurrentRow() {
    Theme::apply(Theme::Scheme::light);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* table = new RowTable({QStringLiteral("Name"), QStringLiteral("Size")}, &window);
    column->addWidget(before);
    column->addWidget(table);
    table->setRows({{"a", {}}, {"b", {}}}, [](QTreeWidgetItem& item, const std::string& id) {
      item.setText(0, QString::fromStdString(id));
      item.setText(1, QStringLiteral("1 GB"));
    });
    window.resize(400, 200);
    window.show();
    window.activateWindow();
    // Focus changes only take effect in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Mouse focus plus a current row set without touching the selection gives the reference image
    // with no ring.
    table->setFocus(Qt::MouseFocusReason);
    table->setCurrentItem(table->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    const QImage clicked = table->grab().toImage();

    before->setFocus(Qt::MouseFocusReason);
    // Tab from the button moves the focus into the table, the selection stays empty and the
    // current row is unchanged, yet the table must draw differently.
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(table->hasFocus());
    QVERIFY(table->selectedItems().isEmpty());
    QCOMPARE(table->currentItem(), table->topLevelItem(0));
    QVERIFY(table->grab().toImage() != clicked);
  }
};

TIDRA_TEST_MAIN(RowTableFocusTest)
#include "RowTableFocusTest.moc"
