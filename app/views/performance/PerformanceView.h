#pragma once

#include "models/AppModel.h"
#include "views/CoalescedRefresh.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tidra {
class BackgroundMonitor;
class FileRevealer;
class Scheduler;
class SegmentedControl;
}  // namespace tidra

namespace tidra::performance {

class MemoryCard;

// The Performance screen: the memory card, the tab switch following the model's
// `performanceTab`, and the selected tab's list on a card. Holds the model's refresh loop while
// it is shown; while hidden it leaves the model's changes for its next show, so one built ahead
// does no work until then and shows no stale figure. Each tab's list is made anew when its tab
// is chosen, so a pending question is dropped with it. The monitor, when given, supplies the
// dev servers' idle times.
class PerformanceView : public QWidget {
public:
  PerformanceView(AppModel& model, Scheduler& scheduler, FileRevealer& revealer,
                  const BackgroundMonitor* monitor = nullptr, QWidget* parent = nullptr);

  void refresh();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void showTab();
  void refreshCard();
  void refreshList();
  void follow(CoalescedRefresh& part);

  AppModel& model;
  Scheduler& scheduler;
  FileRevealer& revealer;
  const BackgroundMonitor* monitor;
  std::optional<AppModel::RefreshToken> freshness;
  // The model changed while the screen was hidden.
  bool behind = false;
  // Each reading moves one part of the screen: the others are left as they are.
  CoalescedRefresh cardRefresh{this, [this] { refreshCard(); }};
  CoalescedRefresh listRefresh{this, [this] { refreshList(); }};
  MemoryCard* card;
  SegmentedControl* tabs;
  QVBoxLayout* listSlot;
  QWidget* list = nullptr;
};

}  // namespace tidra::performance
