#include "views/ContentView.h"

#include "models/AppModel.h"
#include "platform/FileRevealer.h"
#include "platform/HomeFolder.h"
#include "views/HiddenLayout.h"
#include "views/Sidebar.h"
#include "views/cleanup/CleanupView.h"
#include "views/overview/OverviewView.h"
#include "views/applications/ApplicationsView.h"
#include "views/design/Backdrop.h"
#include "views/design/ReadingOrder.h"
#include "views/largefiles/LargeFilesView.h"
#include "views/duplicates/DuplicatesView.h"
#include "views/performance/PerformanceView.h"
#include "views/projects/ProjectsView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace tidra {

namespace {

FileRevealer& fallbackRevealer() {
  static LiveUrlOpener opener;
  static LiveFileRevealer live(opener);
  return live;
}

// The overview follows figures that change every few seconds: kept ready it would redraw while
// hidden, and it builds quickly. The Performance screen waits for its show to follow them.
bool builtAhead(Section section) { return section != Section::overview; }

template <typename View>
auto refreshing(View* view) {
  return [view] { view->refresh(); };
}

}  // namespace

ContentView::ContentView(AppModel& model, const BackgroundMonitor& monitor, QWidget* parent)
    : QWidget(parent), model(model), monitor(monitor) {
  setObjectName(QStringLiteral("content"));
  setMinimumSize(leastWidth, leastHeight);
  list = new Sidebar(model, this);
  detail = new Backdrop(this);
  detail->setObjectName(QStringLiteral("detail"));
  auto* detailColumn = new QVBoxLayout(detail);
  detailColumn->setContentsMargins(0, 0, 0, 0);

  split = new QSplitter(Qt::Horizontal, this);
  split->setChildrenCollapsible(false);
  split->setHandleWidth(1);
  // Fixed here rather than taken from each screen, so that no screen's wish for room moves the
  // sidebar: every screen fits the room the smallest window leaves it.
  detail->setMinimumWidth(leastWidth - Sidebar::ideal - split->handleWidth());
  split->addWidget(list);
  split->addWidget(detail);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({Sidebar::ideal, leastWidth - Sidebar::ideal});

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(split);

  showSection();
  connect(&model, &AppModel::sectionChanged, this, &ContentView::showSection);
}

ContentView::Screen ContentView::makeScreen(Section section) {
  FileRevealer& revealer = model.desktop().fileRevealer ? *model.desktop().fileRevealer : fallbackRevealer();
  switch (section) {
    case Section::overview: break;
    case Section::cleanup: {
      auto* view = new CleanupView(model);
      return {view, refreshing(view), {}};
    }
    case Section::projects: {
      auto* view = new projects::ProjectsView(model.projects(), model, model.scheduler(), revealer);
      return {view, refreshing(view), {}};
    }
    case Section::largeFiles: {
      auto* view = new LargeFilesView(model, revealer, sys::homeFolder());
      return {view, refreshing(view), {}};
    }
    case Section::duplicates: {
      auto* view = new duplicates::DuplicatesView(model.duplicates(), model.similarPhotos(), model, revealer,
                                                  model.desktop().thumbnailer);
      return {view, refreshing(view), {}};
    }
    case Section::applications: {
      auto* view = new applications::ApplicationsView(model.applications(), model, revealer,
                                                      [this] { model.setSection(Section::cleanup); });
      return {view, refreshing(view), {}};
    }
    case Section::performance: {
      auto* view = new performance::PerformanceView(model, model.scheduler(), revealer, &monitor);
      return {view, refreshing(view), {}};
    }
  }
  return {new OverviewView(model), {}, {}};
}

QWidget* ContentView::preparedScreen(Section section) const {
  const auto found = prepared.find(section);
  return found == prepared.end() ? nullptr : found->second.widget;
}

void ContentView::showSection() {
  shown = model.section().value_or(Section::overview);
  QWidget* next = takePrepared(shown);
  if (next == nullptr) {
    next = makeScreen(shown).widget;
    next->setParent(detail);
  }
  detail->layout()->addWidget(next);
  if (current != nullptr) {
    // Later, not now: the old screen may be the one whose button changed the section.
    detail->layout()->removeWidget(current);
    current->hide();
    current->deleteLater();
  }
  current = next;
  current->show();
  prepareSoon();
}

// Brought up to date before it shows, so not even its first frame is stale.
QWidget* ContentView::takePrepared(Section section) {
  const auto found = prepared.find(section);
  if (found == prepared.end()) return nullptr;
  const Screen screen = found->second;
  prepared.erase(found);
  screen.refresh();
  return screen.widget;
}

void ContentView::prepareSoon() {
  if (std::exchange(preparing, true)) return;
  model.scheduler().after(prepareDelay, this, [this] {
    preparing = false;
    prepareNext();
  });
}

// One screen per turn, so the window answers between them.
void ContentView::prepareNext() {
  if (layOutResized()) {
    prepareSoon();
    return;
  }
  for (const Section section : allSections()) {
    if (!builtAhead(section) || section == shown || prepared.contains(section)) continue;
    const Screen screen = makeScreen(section);
    screen.widget->hide();
    screen.widget->setParent(detail);
    // Styled now rather than on the click that shows it.
    screen.widget->ensurePolished();
    prepared[section] = screen;
    // Laid out in a turn of its own, half a wait later, so that on a busy machine the window
    // answers between the two.
    model.scheduler().after(prepareDelay / 2, this, [this, section] { layOutPrepared(section); });
    prepareSoon();
    return;
  }
}

// Laid out for the room it will fill, so the click that shows it need not do that work.
void ContentView::layOutPrepared(Section section) {
  const auto found = prepared.find(section);
  if (found == prepared.end()) return;
  const QSize room = detail->contentsRect().size();
  layOutHidden(*found->second.widget, room);
  found->second.laidOutFor = room;
}

// One screen laid out for a window since resized, if any.
bool ContentView::layOutResized() {
  const QSize room = detail->contentsRect().size();
  for (const auto& [section, screen] : prepared)
    if (screen.laidOutFor.isValid() && screen.laidOutFor != room) {
      layOutPrepared(section);
      return true;
    }
  return false;
}

bool ContentView::focusNextPrevChild(bool next) { return ReadingOrder::moveFocus(this, next); }

void ContentView::setDiagnosisPresented(bool presented) {
  if (presented == (sheet != nullptr)) return;
  if (!presented) {
    QDialog* closing = sheet;
    sheet = nullptr;
    closing->close();
    closing->deleteLater();
    return;
  }
  if (!makeDiagnosisSheet) return;
  sheet = makeDiagnosisSheet(this);
  connect(sheet, &QDialog::finished, this, [this, opened = sheet] {
    if (sheet != opened) return;  // closed by setDiagnosisPresented(false)
    sheet = nullptr;
    opened->deleteLater();
    if (diagnosisDismissed) diagnosisDismissed();
  });
  sheet->open();
}

}  // namespace tidra
