#pragma once

#include "views/design/StyledLabel.h"

#include <QHash>

namespace tidra {

// A row's wrapped line on what cleaning costs. The nested layouts of a long list ask every
// line its height at many widths on each pass, and a wrapped QLabel lays its text out anew
// for each question: the heights are kept per width until the text or the font changes.
class ConsequenceLabel : public StyledLabel {
public:
  explicit ConsequenceLabel(QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

protected:
  void changeEvent(QEvent* event) override;

private:
  mutable QString measured;
  mutable QHash<int, int> heights;
};

}  // namespace tidra
