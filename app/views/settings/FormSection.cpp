/*
 * Builds one group of the settings form: a header label, a card whose vertical layout holds the
 * rows, and an optional footer note. The three `addRow` overloads all end in the first. A label
 * and a control become a horizontal row. A checkable button's label is made clickable. Each
 * divided row gets a hairline above it unless it is the card's first item.
 */
#include "views/settings/FormSection.h"

#include "views/design/Divider.h"
#include "views/design/GlassCard.h"
#include "views/design/StyledLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tidra {

namespace {

// A row's label that presses the row's switch, as the text beside a check box does: the switch
// alone is a small target.
class SwitchLabel : public StyledLabel {
public:
  SwitchLabel(const QString& text, QAbstractButton* target)
      : StyledLabel(text, Theme::TextStyle::body), target(target) {}

protected:
  // Accepting the press keeps the mouse on this label, so the release comes here too. As with a
  // button, the click then fires only when the left button is released inside the label, and only
  // while the switch is enabled.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && target->isEnabled())
      target->click();
  }

private:
  QAbstractButton* target;
};

}  // namespace

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(sideMargin, 0, sideMargin, 0);
  column->setSpacing(6);
  auto* title = new StyledLabel(header, Theme::TextStyle::subheadline, Theme::Role::secondaryLabel, QFont::DemiBold, this);
  title->setContentsMargins(10, 0, 0, 0);
  column->addWidget(title);
  card = new GlassCard(10, this);
  rows = new QVBoxLayout(card);
  rows->setContentsMargins(12, 4, 12, 4);
  rows->setSpacing(0);
  column->addWidget(card);
  // Without a footer no note widget is made, so the card is the column's last item.
  if (footer.isEmpty()) return;
  auto* note = new StyledLabel(footer, Theme::TextStyle::footnote, Theme::Role::secondaryLabel, -1, this);
  note->setWordWrap(true);
  note->setContentsMargins(10, 0, 10, 0);
  column->addWidget(note);
}

void FormSection::addRow(QWidget* row, bool divided) {
  // The count check leaves the very first row without a hairline. A row added with `divided` false
  // gets none either, but it still counts, so the next divided row gets one above it.
  if (divided && rows->count() > 0) {
    rows->addWidget(new Divider(card));
  }
  if (divided) row->setMinimumHeight(34);
  rows->addWidget(row);
}

void FormSection::addRow(QWidget* leading, QWidget* control) {
  auto* row = new QWidget(card);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  // Both widgets are moved into the new row, so they are deleted with it whatever parent they had.
  leading->setParent(row);
  line->addWidget(leading, 1);
  control->setParent(row);
  line->addWidget(control);
  addRow(row);
}

void FormSection::addRow(const QString& label, QWidget* control) {
  auto* button = qobject_cast<QAbstractButton*>(control);
  // Only a checkable button, such as a check box, gets the clickable label; any other control,
  // such as a combo box, gets a plain one.
  if (button != nullptr && button->isCheckable()) return addRow(new SwitchLabel(label, button), control);
  addRow(new StyledLabel(label, Theme::TextStyle::body), control);
}

}  // namespace tidra
