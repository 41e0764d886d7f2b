#pragma once

#include "views/design/ElidedLabel.h"

#include <QWidget>

class QBoxLayout;
class QCheckBox;

namespace tidra {

class StyledLabel;
class SymbolView;

// A row of a list whose entries are chosen by ticking them: the checkbox (a lock where the
// entry cannot be chosen), the title followed by its badges, lines under the title, and
// trailing parts such as the size, aligned to the top. A title longer than the row's room is
// shortened with an ellipsis, so a long name never widens the list.
class CheckRow : public QWidget {
public:
  explicit CheckRow(QWidget* parent = nullptr);

  QCheckBox* checkBox() const { return check; }

protected:
  void addBadge(QWidget* badge);
  // A wrapping line under the title.
  void addLine(StyledLabel* line);
  void addTrailing(QWidget* part);

  QCheckBox* const check;
  SymbolView* const lock;
  ElidedLabel* const title;

private:
  QBoxLayout* row;
  QBoxLayout* heading;
  QBoxLayout* lines;
};

}  // namespace tidra
