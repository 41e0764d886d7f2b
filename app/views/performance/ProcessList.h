#pragma once

#include <QHash>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include "performance/ProcessGroup.h"
#include "views/performance/PerformanceTexts.h"

#include <string>
#include <vector>

namespace tidra {
class AppModel;
class KeyedRowList;
}  // namespace tidra

namespace tidra::performance {

class ProcessRow;

// The "Apps" tab: the groups holding the most memory, at most 80, under a column header, each
// quittable after "Quit %@?" unless it is ours or the system's.
class ProcessList : public QWidget {
public:
  explicit ProcessList(AppModel& model, QWidget* parent = nullptr);

  void refresh();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void confirmQuit(const ProcessGroup& group);
  void fill(ProcessRow* row, const ProcessGroup& group) const;
  bool makesTooMany(PerformanceTexts::ListedGroups& listed) const;
  bool showsAlready(const PerformanceTexts::ListedGroups& listed, const QStringList& ids) const;
  QIcon iconOf(const ProcessGroup& group) const;

  AppModel& model;
  KeyedRowList* rows;
  // The pointer is over the rows: a refresh keeps them where they are, so a click meets the row
  // it was aimed at. They take the model's order again once it leaves.
  bool holding = false;
  // Group ids as the rows stand, top first.
  std::vector<std::string> shown;
  // The bar scale of the rows given.
  double scale = 1;
  // The groups of the refresh under way by row id, for the rows it makes: they point into the
  // model's list, which stays as it is until the refresh returns.
  QHash<QString, const ProcessGroup*> arriving;
};

}  // namespace tidra::performance
