#pragma once

#include "models/Section.h"

#include <QSize>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class QDialog;
class QSplitter;

namespace tidra {

class AppModel;
class Backdrop;
class BackgroundMonitor;
class Sidebar;

// The main window's content: the sidebar beside the screen of the selected section, with the
// glowing backdrop behind that screen only. Each time a section is selected it gets a screen
// that was never shown before, so whatever a screen keeps of its own starts afresh; no section
// shows the overview. So that a click only has to show a screen, the screens of the sections
// but the overview are built a little after each switch, one at a time and hidden, then laid
// out for the room they will fill, and brought up to date from the models as they are shown.
//
// It also presents the diagnosis sheet over whichever screen shows, following the
// diagnosis's "presented" flag (see setDiagnosisPresented).
class ContentView : public QWidget {
public:
  static constexpr int leastWidth = 860;
  static constexpr int leastHeight = 560;

  // The monitor's idle times show on the Performance screen; it outlives the view.
  ContentView(AppModel& model, const BackgroundMonitor& monitor, QWidget* parent = nullptr);

  // Time after a switch before the next hidden screen is built, so the shown one draws first.
  static constexpr std::chrono::milliseconds prepareDelay{400};

  QWidget* screen() const { return current; }
  // The hidden screen waiting for `section`, if one was built yet.
  QWidget* preparedScreen(Section section) const;
  Sidebar* sidebar() const { return list; }
  QSplitter* splitter() const { return split; }

  // The diagnosis sheet's slot. The diagnosis binds its "presented" flag here: true opens the
  // sheet that `makeDiagnosisSheet` builds, false closes it. When the person closes the sheet,
  // `diagnosisDismissed` is called so the flag can be written back.
  std::function<QDialog*(QWidget* parent)> makeDiagnosisSheet;
  std::function<void()> diagnosisDismissed;
  void setDiagnosisPresented(bool presented);
  QDialog* diagnosisSheet() const { return sheet; }

protected:
  // Tab follows reading order: the sidebar, then the screen from the top, also through rows a
  // screen adds after a search.
  bool focusNextPrevChild(bool next) override;

private:
  // A screen and how it recomputes what it shows from the models.
  struct Screen {
    QWidget* widget = nullptr;
    std::function<void()> refresh;
    // The room it was laid out for; none yet while its layout waits for its turn.
    QSize laidOutFor;
  };

  Screen makeScreen(Section section);
  void showSection();
  QWidget* takePrepared(Section section);
  void prepareSoon();
  void prepareNext();
  void layOutPrepared(Section section);
  bool layOutResized();

  AppModel& model;
  const BackgroundMonitor& monitor;
  Sidebar* list;
  QSplitter* split;
  Backdrop* detail;
  QWidget* current = nullptr;
  Section shown = Section::overview;
  std::map<Section, Screen> prepared;
  bool preparing = false;
  QDialog* sheet = nullptr;
};

}  // namespace tidra
