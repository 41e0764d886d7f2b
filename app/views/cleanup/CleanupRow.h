#pragma once

#include "cleanup/CleanupItem.h"

#include "views/design/CheckRow.h"

namespace tidra {

class AppModel;
class Badge;
class Button;
class ConsequenceLabel;

// One cleanup item: its checkbox (a lock for items only an administrator may remove; off and
// disabled for an item changed since the scan), title with the "Your call", "To Trash" and
// "Changed since the scan" badges, what cleaning it costs, and its size. Admin
// items offer "Clean with Password…" or, when the password route cannot take them, "Copy
// Command". Writes only the selection; everything else goes to the model or the clipboard.
class CleanupRow : public CheckRow {
public:
  CleanupRow(AppModel& model, QWidget* parent = nullptr);

  void show(const CleanupItem& item);

  Button* adminButton() const { return admin; }

private:
  void onToggled(bool on);
  void onAdmin();

  AppModel& model;
  CleanupItem item;
  Badge* yourCall;
  Badge* toTrash;
  Badge* changed;
  ConsequenceLabel* consequence;
  Button* admin;
  StyledLabel* size;
};

}  // namespace tidra
