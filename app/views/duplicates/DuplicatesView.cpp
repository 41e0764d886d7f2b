/*
 * Builds the Duplicates screen and keeps it in step with two models: a DuplicatesModel, which also
 * holds the mode, the minimum size and the unreadable-folder count, and a SimilarPhotosModel.
 * Every change signal from either model goes to scheduleRefresh, which folds a burst of changes
 * into one refresh on the next event-loop turn. refresh puts the mode and threshold back into the
 * pickers, refreshes the visible pane and the footers, and opens any confirmation a model asks
 * for. User actions go the other way: pickers and buttons write to the models, and the signals
 * that follow bring the screen back in line.
 */
#include "views/duplicates/DuplicatesView.h"

#include "models/DuplicatesModel.h"
#include "models/SimilarPhotosModel.h"
#include "platform/FileAccess.h"
#include "views/Formats.h"
#include "views/HistoryNotice.h"
#include "views/design/Button.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/SegmentedControl.h"
#include "views/design/StyledLabel.h"
#include "views/duplicates/DuplicatesTexts.h"
#include "views/duplicates/IdenticalPane.h"
#include "views/duplicates/PreviewWindow.h"
#include "views/duplicates/SetsFooter.h"
#include "views/duplicates/SimilarPane.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tidra::duplicates {

namespace {

using Mode = DuplicatesModel::Mode;

// The order is identical at index 0, then similar at index 1. The mode picker's handler and
// refresh both rely on this order.
QStringList modeTitles() {
  return {DuplicatesModel::rawValue(Mode::identical), DuplicatesModel::rawValue(Mode::similar)};
}

// There is one title per threshold row, in the same order, so a picker index is also an index into
// thresholds().
QStringList thresholdTitles() {
  QStringList titles;
  for (const auto& row : DuplicatesTexts::thresholds()) titles << row.label;
  return titles;
}

}  // namespace

// The models and the revealer are held by reference and must outlive the view. Only the
// thumbnailer's ownership is shared.
DuplicatesView::DuplicatesView(DuplicatesModel& duplicates, SimilarPhotosModel& photos, const AppModel& app,
                               FileRevealer& revealer, std::shared_ptr<Thumbnailer> thumbnailer, QWidget* parent)
    : QWidget(parent), duplicates(duplicates), photos(photos), revealer(revealer), thumbnailer(std::move(thumbnailer)) {
  setObjectName(QStringLiteral("duplicatesView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeToolbar());

  modes = new SegmentedControl(modeTitles(), this);
  modes->setObjectName(QStringLiteral("modePicker"));
  modes->setAccessibleName(QStringLiteral("Show"));
  modes->setMaximumWidth(340);
  // The picker only writes the mode. refresh sets the picker's index back from the model, so the
  // model stays the source of truth.
  connect(modes, &SegmentedControl::currentChanged, this,
          [this](int index) { this->duplicates.setMode(index == 1 ? Mode::similar : Mode::identical); });
  column->addSpacing(12);
  column->addWidget(modes, 0, Qt::AlignHCenter);
  unreadableText = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel);
  unreadableText->setObjectName(QStringLiteral("unreadableNote"));
  column->addWidget(unreadableText, 0, Qt::AlignHCenter);
  outsideText = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel);
  outsideText->setObjectName(QStringLiteral("outsideNote"));
  column->addWidget(outsideText, 0, Qt::AlignHCenter);
  historyNotice = new HistoryNotice(app, this);
  column->addWidget(historyNotice);

  panes = new QStackedLayout;
  identical = new IdenticalPane(duplicates, revealer);
  // Previews from the similar pane go through this view, so preview() names the window that is
  // open.
  similar = new SimilarPane(photos, duplicates, revealer, [this](const std::string& path) { setPreview(path); });
  panes->addWidget(identical);
  panes->addWidget(similar);
  column->addLayout(panes, 1);
  makeFooters();
  column->addWidget(identicalFooter);
  column->addWidget(similarFooter);

  // Each of these signals only schedules a refresh. A search that raises many of them in one turn
  // therefore costs one refresh.
  for (auto* model : {static_cast<FileSetsModel*>(&duplicates), static_cast<FileSetsModel*>(&photos)})
    for (auto signal : {&FileSetsModel::phaseChanged, &FileSetsModel::groupsChanged, &FileSetsModel::stageChanged,
                        &FileSetsModel::selectionChanged, &FileSetsModel::isConfirmingChanged,
                        &FileSetsModel::failuresChanged, &FileSetsModel::thumbnailsChanged,
                        &FileSetsModel::foldersOutsideHomeChanged})
      connect(model, signal, this, &DuplicatesView::scheduleRefresh);
  for (auto signal : {&DuplicatesModel::thresholdChanged, &DuplicatesModel::hasPhotosLibraryChanged,
                      &DuplicatesModel::unreadableFoldersChanged})
    connect(&duplicates, signal, this, &DuplicatesView::scheduleRefresh);
  connect(&photos, &SimilarPhotosModel::decodersFailureChanged, this, &DuplicatesView::scheduleRefresh);
  // A mode change both redraws the screen and, on the next line, starts the new mode's first
  // search if that model is still idle.
  connect(&duplicates, &DuplicatesModel::modeChanged, this, &DuplicatesView::scheduleRefresh);
  // Queued: the search starts after whoever changed the mode has finished its assignments.
  connect(&duplicates, &DuplicatesModel::modeChanged, this, &DuplicatesView::startFirstSearch, Qt::QueuedConnection);
  // The first refresh runs at once, so the widgets show the models' state before the view is first
  // painted.
  refresh();
}

QWidget* DuplicatesView::makeToolbar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 12, 16, 0);
  row->setSpacing(10);
  row->addWidget(new StyledLabel(QStringLiteral("Duplicates"), Theme::TextStyle::title2, Theme::Role::label, QFont::Bold));
  row->addStretch(1);
  minimumSize = new QWidget;
  auto* picker = new QHBoxLayout(minimumSize);
  picker->setContentsMargins(0, 0, 0, 0);
  picker->addWidget(new StyledLabel(QStringLiteral("Minimum size"), Theme::TextStyle::callout, Theme::Role::secondaryLabel));
  thresholds = new SegmentedControl(thresholdTitles(), minimumSize);
  thresholds->setObjectName(QStringLiteral("minimumSize"));
  thresholds->setToolTip(QStringLiteral("Smallest copy to list"));
  // The index comes from a picker built by thresholdTitles, so at() finds a row in the same order.
  connect(thresholds, &SegmentedControl::currentChanged, this,
          [this](int index) { duplicates.setThreshold(DuplicatesTexts::thresholds().at(index).bytes); });
  picker->addWidget(thresholds);
  row->addWidget(minimumSize);
  searchAgain = new Button(Button::Look::secondary, QStringLiteral("Search Again"), bar);
  searchAgain->setObjectName(QStringLiteral("searchAgain"));
  searchAgain->setSymbol(QStringLiteral("arrow.clockwise"));
  connect(searchAgain, &QPushButton::clicked, this, [this] {
    // Search Again reruns only the model of the current mode. The other mode keeps its earlier
    // results.
    if (duplicates.mode() == Mode::similar) photos.find();
    else duplicates.find();
  });
  row->addWidget(searchAgain);
  return bar;
}

void DuplicatesView::makeFooters() {
  identicalFooter = new SetsFooter(
      QStringLiteral("Select Extra Copies"), DuplicatesTexts::extraCopiesHelp(),
      QStringLiteral("Keeps one copy in each set: the oldest, preferring one outside Downloads whose name doesn't end "
                     "in “copy” or “(1)”."),
      this);
  identicalFooter->setObjectName(QStringLiteral("identicalFooter"));
  connect(identicalFooter->selectButton(), &QPushButton::clicked, this, [this] { duplicates.selectExtraCopies(); });
  connect(identicalFooter->moveButton(), &QPushButton::clicked, this, [this] { duplicates.setConfirming(true); });
  similarFooter = new SetsFooter(
      QStringLiteral("Select All but the Best"), DuplicatesTexts::besidesTheBestHelp(),
      DuplicatesTexts::keepBestHelp(),
      this);
  similarFooter->setObjectName(QStringLiteral("similarFooter"));
  connect(similarFooter->selectButton(), &QPushButton::clicked, this, [this] { photos.selectAllButTheBest(); });
  connect(similarFooter->moveButton(), &QPushButton::clicked, this, [this] { photos.setConfirming(true); });
}

void DuplicatesView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startFirstSearch();
}

void DuplicatesView::startFirstSearch() {
  // Only a model that never searched: coming back shows the earlier results.
  if (duplicates.mode() == Mode::similar) {
    if (photos.phase() == FileSetsModel::Phase::idle) photos.find();
  } else if (duplicates.phase() == FileSetsModel::Phase::idle) {
    duplicates.find();
  }
}

// The first call in a turn sets the flag and queues one refresh; later calls see true and return.
// The flag is cleared before refresh runs, so a signal raised during refresh queues one more.
void DuplicatesView::scheduleRefresh() {
  if (std::exchange(refreshQueued, true)) return;
  QMetaObject::invokeMethod(this, [this] {
    refreshQueued = false;
    refresh();
  }, Qt::QueuedConnection);
}

void DuplicatesView::refresh() {
  const bool similarMode = duplicates.mode() == Mode::similar;
  modes->setCurrentIndex(similarMode ? 1 : 0);
  {
    // Setting the index would emit currentChanged, and its handler would write the threshold back
    // into the model. Blocking the signal keeps refresh from writing to what it reads.
    const QSignalBlocker quiet(thresholds);
    thresholds->setCurrentIndex(DuplicatesTexts::thresholdIndex(duplicates.threshold()));
  }
  minimumSize->setVisible(!similarMode);
  // The cast gives both branches of the conditional one type.
  const FileSetsModel& current = similarMode ? static_cast<FileSetsModel&>(photos) : duplicates;
  // Searching again is disabled only while the current mode's model is searching.
  searchAgain->setEnabled(current.phase() != FileSetsModel::Phase::searching);
  if (similarMode) {
    similar->refresh();
    panes->setCurrentWidget(similar);
  } else {
    identical->refresh();
    panes->setCurrentWidget(identical);
  }
  refreshFooters();
  presentConfirmations();
}

void DuplicatesView::refreshFooters() {
  const bool similarMode = duplicates.mode() == Mode::similar;
  const auto unreadable = DuplicatesTexts::unreadableNote(duplicates.unreadableFolders());
  unreadableText->setText(unreadable.value_or(QString()));
  // The unreadable-folder count belongs to the identical-file search. It is shown only in that
  // mode, only once its results are ready, and only when there is a note.
  unreadableText->setVisible(!similarMode && duplicates.phase() == FileSetsModel::Phase::ready && unreadable);
  // Both lists search the same folders; each says which it passed over in its own last search.
  const FileSetsModel& current = similarMode ? static_cast<const FileSetsModel&>(photos) : duplicates;
  const auto outside = Formats::foldersOutsideHome(current.foldersOutsideHome(), current.home());
  outsideText->setText(outside.value_or(QString()));
  outsideText->setVisible(current.phase() == FileSetsModel::Phase::ready && outside);
  const auto& selection = duplicates.selection();
  // Only sets at or above the minimum size count. The footer stays hidden when none pass, even if
  // the model holds smaller sets.
  const auto shown = DuplicatesTexts::shownSets(duplicates.groups(), duplicates.threshold());
  identicalFooter->setVisible(!similarMode && duplicates.phase() == FileSetsModel::Phase::ready && !shown.empty());
  const auto selectedFiles = duplicates.selectedFiles();
  // The set count and reclaimable bytes cover only the shown sets. The selection line is blank for
  // an empty selection. The last argument is whether selectedFiles returned any file.
  identicalFooter->setFigures(
      DuplicatesTexts::setsSummary(shown.size(), DuplicatesTexts::identicalReclaimable(duplicates.groups(), duplicates.threshold())),
      selection.empty() ? QString()
                        : DuplicatesTexts::selectionSummary(
                              selectedFiles.size(),
                              DuplicatesTexts::identicalFreed(duplicates.groups(), duplicates.threshold(), selection)),
      !selectedFiles.empty());

  similarFooter->setVisible(similarMode && photos.phase() == FileSetsModel::Phase::ready && !photos.groups().empty());
  const auto selectedPhotos = photos.selectedPhotos();
  similarFooter->setFigures(
      DuplicatesTexts::photoSetsSummary(photos.groups().size(), photos.reclaimable()),
      photos.selection().empty()
          ? QString()
          : DuplicatesTexts::selectionSummary(selectedPhotos.size(),
                                              DuplicatesTexts::similarFreed(photos.groups(), photos.selection())),
      !selectedPhotos.empty());
}

// refresh can run many times while a dialog is up. The open flags keep each side to a single
// dialog, and the two sides can have one each.
void DuplicatesView::presentConfirmations() {
  if (duplicates.isConfirming() && !identicalConfirmationOpen) confirm(true);
  if (photos.isConfirming() && !similarConfirmationOpen) confirm(false);
}

// The title and message are worked out from the selection as it is now. When nothing is selected,
// the request is dropped by clearing the model's confirming flag, and no dialog opens.
void DuplicatesView::confirm(bool identicalSide) {
  QString title;
  QString message;
  if (identicalSide) {
    const auto files = duplicates.selectedFiles();
    title = DuplicatesTexts::identicalQuestion(files);
    message = DuplicatesTexts::trashMessage(
        DuplicatesTexts::identicalFreed(duplicates.groups(), duplicates.threshold(), duplicates.selection()),
        duplicates.setsLosingEveryCopy(), QStringLiteral("file"), files.size());
    // Nothing shown is selected: there is nothing to ask about.
    if (files.empty()) return duplicates.setConfirming(false);
  } else {
    const auto selected = photos.selectedPhotos();
    title = DuplicatesTexts::similarQuestion(selected);
    message = DuplicatesTexts::trashMessage(DuplicatesTexts::similarFreed(photos.groups(), photos.selection()),
                                            photos.setsLosingEveryPhoto(), QStringLiteral("set"), selected.size());
    if (selected.empty()) return photos.setConfirming(false);
  }
  // These references name members of the view, which is the dialog's parent. The lambda below can
  // therefore still use them after confirm returns.
  FileSetsModel& model = identicalSide ? static_cast<FileSetsModel&>(duplicates) : photos;
  bool& open = identicalSide ? identicalConfirmationOpen : similarConfirmationOpen;
  open = true;
  auto* dialog = new ConfirmationDialog(title, message, QStringLiteral("Move to Trash"), true, this);
  dialog->setObjectName(identicalSide ? QStringLiteral("identicalConfirmation") : QStringLiteral("similarConfirmation"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished fires whether the dialog is accepted or not. The open flag and the model's request
  // are cleared every time. Only acceptance moves files and tells the history notice.
  connect(dialog, &QDialog::finished, this, [this, &model, &open](int result) {
    open = false;
    model.setConfirming(false);
    if (result != QDialog::Accepted) return;
    model.moveToTrash();
    historyNotice->removalStarted();
  });
  // open() returns at once, and the answer arrives through finished.
  dialog->open();
}

// A path that no longer exists, following links, opens nothing and leaves preview() as it was.
void DuplicatesView::setPreview(const std::string& path) {
  if (!sys::existsFollowingLinks(path)) return;
  previewed = path;
  const auto cached = photos.thumbnails().find(path);
  // A cached thumbnail, if there is one, goes to the window; otherwise a null image does.
  const QImage standIn = cached != photos.thumbnails().end() ? cached->second : QImage();
  auto* window = new PreviewWindow(path, standIn, thumbnailer, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // When the window closes, preview() goes back to empty.
  connect(window, &QDialog::finished, this, [this] { previewed.reset(); });
  window->open();
}

}  // namespace tidra::duplicates
