#pragma once

#include "views/design/Sheet.h"

class QVBoxLayout;

namespace tidra {
class ApplicationsModel;
class Button;
class StyledLabel;
}  // namespace tidra

namespace tidra::applications {

class PartRow;

// The uninstall sheet: what each selected app leaves behind, tick by tick, and the total that
// will move. Accepted by "Uninstall", rejected by "Cancel" or Escape; the caller starts the
// uninstall. When every selected app is the system's, nothing would move: the sheet says so
// and offers only "Close". Follows the model while open: unticking lowers the total at once, and late
// measurements add their rows.
class UninstallConfirmation : public Sheet {
  Q_OBJECT

public:
  UninstallConfirmation(ApplicationsModel& model, QWidget* parent);

private:
  void refreshTexts();
  void refreshTicks();
  void rebuildList();

  ApplicationsModel& model;
  StyledLabel* title;
  StyledLabel* message;
  QWidget* passwordNote;
  StyledLabel* passwordText;
  QVBoxLayout* sections;
  StyledLabel* undoNote;
  Button* cancel;
  Button* uninstall;
  std::vector<PartRow*> rows;
};

}  // namespace tidra::applications
