/*
 * Builds the Large Files screen: a toolbar with the minimum-size picker and the trash and search
 * buttons; the history notice and the outside-home note; and a stack of progress, empty-state and
 * results pages, the last with a failure banner slot, the file table and a footer. Model signals
 * only schedule a refresh, coalesced into one queued call. refresh syncs the toolbar, and
 * refreshContent picks the page. The selection lives in chosen as paths, apart from the table, and
 * rows are refilled only when rowsStale was set by a signal that changes what they show.
 */
#include "views/largefiles/LargeFilesView.h"

#include "views/Padded.h"

#include "models/AppModel.h"
#include "platform/FileRevealer.h"
#include "views/Formats.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/HistoryNotice.h"
#include "views/applications/ProgressPage.h"
#include "views/applications/RowTable.h"
#include "views/applications/ScreenToolbar.h"
#include "views/design/ActionBar.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/EmptyState.h"
#include "views/design/GlassCard.h"
#include "views/design/SegmentedControl.h"
#include "views/design/StyledLabel.h"
#include "views/design/Symbols.h"
#include "views/largefiles/LargeFilesTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <map>

namespace tidra {

namespace {

using Phase = AppModel::SearchPhase;

// A custom item role that fillTable sets on rows inside Library and NameDelegate reads, plus the
// width reserved at the cell's right for the triangle.
constexpr int warningRole = Qt::UserRole + 1;
constexpr int warningSide = 18;

// The name with the orange triangle after it for files an app keeps its data in. A file whose
// type has no icon gets the plain document symbol, drawn in the appearance it is painted in.
class NameDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows without the mark are painted entirely by the base delegate.
    if (!index.data(warningRole).toBool()) return QStyledItemDelegate::paint(painter, option, index);
    auto rest = option;
    // Narrowing the rect makes the name elide before the triangle's strip instead of under it.
    rest.rect.setRight(option.rect.right() - warningSide);
    QStyledItemDelegate::paint(painter, rest, index);
    const QRectF mark(option.rect.right() - warningSide, option.rect.top(), warningSide, option.rect.height());
    // A 14-point symbol inside the 18-point strip, coloured for the widget's current appearance.
    Symbols::draw(*painter, mark, u"exclamationmark.triangle", Theme::color(Theme::Role::orange, option.widget), 14);
  }

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only rows whose type has no icon yet get the document symbol. HasDecoration makes the style
    // draw it.
    if (!option->icon.isNull()) return;
    option->icon = Symbols::icon(u"doc", Theme::color(Theme::Role::secondaryLabel, option->widget), 16);
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
};

// Folders in the secondary grey of the appearance they are painted in, keeping their last,
// telling components in view.
class FolderDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideLeft;
    // The colour is taken at each paint, so a change of appearance is followed without rebuilding
    // rows.
    option->palette.setColor(QPalette::Text, Theme::color(Theme::Role::secondaryLabel, option->widget));
  }
};

}  // namespace

LargeFilesView::LargeFilesView(AppModel& model, FileRevealer& revealer, std::string accountHome, QWidget* parent)
    : QWidget(parent), model(model), revealer(revealer), accountHome(std::move(accountHome)) {
  setObjectName(QStringLiteral("largeFilesView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeToolbar());
  // Above the pages: the last file moved may leave nothing to list.
  historyNotice = new HistoryNotice(model, this);
  column->addWidget(historyNotice);
  outsideText = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel);
  outsideText->setObjectName(QStringLiteral("outsideNote"));
  // Centred, and hidden by refreshContent unless the search is ready and some folders lie outside
  // the home.
  column->addWidget(outsideText, 0, Qt::AlignHCenter);
  content = new QStackedLayout;
  progress = new ProgressPage;
  progress->label()->setObjectName(QStringLiteral("searchProgress"));
  emptyState = new EmptyState(QStringLiteral("doc.viewfinder"), QStringLiteral("No files this large"),
                              QStringLiteral("Try a smaller minimum size."));
  emptyState->setObjectName(QStringLiteral("noLargeFiles"));
  // Nothing listed may also mean nothing seen: the folders the search could not read are said here too.
  emptyUnreadableText = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::tertiaryLabel, -1, emptyState);
  emptyUnreadableText->setObjectName(QStringLiteral("emptyUnreadableNote"));
  emptyState->actions()->addWidget(emptyUnreadableText);
  results = makeResults();
  // The stack holds progress, empty and results, in that order; refreshContent switches by widget,
  // not by index.
  for (QWidget* page : {static_cast<QWidget*>(progress), static_cast<QWidget*>(emptyState), results})
    content->addWidget(page);
  column->addLayout(content, 1);

  // Each of these signals schedules a refresh, and several in one turn cost a single refresh.
  for (auto signal : {&AppModel::largeFilePhaseChanged, &AppModel::largeFilesChanged, &AppModel::filesExaminedChanged,
                      &AppModel::largeFileThresholdChanged, &AppModel::trashFailuresChanged,
                      &AppModel::hasFullDiskAccessChanged, &AppModel::iconsChanged, &AppModel::unreadableFoldersChanged,
                      &AppModel::foldersOutsideHomeChanged})
    connect(&model, signal, this, &LargeFilesView::scheduleRefresh);
  // Refilling the rows loses the table's selection anchor, so only what the rows show does it:
  // a move's failures come with the files it held back as changed.
  for (auto signal : {&AppModel::largeFilesChanged, &AppModel::largeFileThresholdChanged, &AppModel::iconsChanged,
                      &AppModel::trashFailuresChanged})
    connect(&model, signal, this, [this] { rowsStale = true; });
  refresh();
}

QWidget* LargeFilesView::makeToolbar() {
  auto* bar = new ScreenToolbar(QStringLiteral("Large Files"));
  auto* row = bar->row();
  QStringList labels;
  for (const auto& threshold : LargeFilesTexts::thresholds()) labels << threshold.label;
  minimumSize = new SegmentedControl(labels, bar);
  minimumSize->setObjectName(QStringLiteral("minimumSize"));
  minimumSize->setAccessibleName(QStringLiteral("Minimum size"));
  minimumSize->setToolTip(QStringLiteral("Smallest file to list"));
  connect(minimumSize, &SegmentedControl::currentChanged, this,
          [this](int index) { this->model.setLargeFileThreshold(LargeFilesTexts::thresholds()[index].bytes); });
  row->addWidget(minimumSize);
  trashTool = new Button(Button::Look::secondary, QStringLiteral("Move to Trash"), bar);
  trashTool->setObjectName(QStringLiteral("trashTool"));
  trashTool->setSymbol(QStringLiteral("trash"));
  // The toolbar and footer buttons open the same confirmation.
  connect(trashTool, &QPushButton::clicked, this, &LargeFilesView::confirmTrash);
  row->addWidget(trashTool);
  searchAgain = new Button(Button::Look::secondary, QStringLiteral("Search Again"), bar);
  searchAgain->setObjectName(QStringLiteral("searchAgain"));
  searchAgain->setSymbol(QStringLiteral("arrow.clockwise"));
  connect(searchAgain, &QPushButton::clicked, this, [this] { this->model.findLargeFiles(); });
  row->addWidget(searchAgain);
  return bar;
}

QWidget* LargeFilesView::makeResults() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  failureSlot = new QVBoxLayout;
  failureSlot->setContentsMargins(0, 0, 0, 0);
  column->addLayout(failureSlot);

  table = new RowTable({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Changed"),
                        QStringLiteral("Folder")});
  table->setObjectName(QStringLiteral("fileTable"));
  table->setTextElideMode(Qt::ElideMiddle);
  table->setIconSize(QSize(16, 16));
  table->setItemDelegateForColumn(0, new NameDelegate(table));
  table->setItemDelegateForColumn(3, new FolderDelegate(table));
  auto* header = table->header();
  header->setStretchLastSection(false);
  // The name takes the spare width; size and date are fixed at 90 and 110, and the folder width is
  // set by fitColumns.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->setSectionResizeMode(2, QHeaderView::Fixed);
  header->setSectionResizeMode(3, QHeaderView::Fixed);
  header->resizeSection(1, 90);
  header->resizeSection(2, 110);
  // Watching the viewport lets each resize refit the folder column.
  table->viewport()->installEventFilter(this);
  table->onSelectionEdited = [this](const RowTable::Ids& ids) { takeTableSelection(ids); };
  table->makeMenu = [this](const RowTable::Ids& rows) { return menuFor(rows); };
  table->onActivated = [this](const RowTable::Ids& rows) { reveal(rows); };
  column->addWidget(padded(GlassCard::around(table, {8, 6, 8, 6}), 16, 16, 16, 0), 1);
  makeFooter();
  column->addWidget(footer);
  return page;
}

void LargeFilesView::makeFooter() {
  footer = new ActionBar;
  listText = new StyledLabel({}, Theme::TextStyle::body, Theme::Role::secondaryLabel);
  listText->setObjectName(QStringLiteral("listSummary"));
  accessNote = new StyledLabel(LargeFilesTexts::accessNote(), Theme::TextStyle::body, Theme::Role::tertiaryLabel);
  accessNote->setObjectName(QStringLiteral("accessNote"));
  unreadableText = new StyledLabel({}, Theme::TextStyle::body, Theme::Role::tertiaryLabel);
  unreadableText->setObjectName(QStringLiteral("unreadableNote"));
  selectionText = new StyledLabel({}, Theme::TextStyle::body);
  selectionText->setObjectName(QStringLiteral("selectionSummary"));
  trash = new Button(Button::Look::primary, QStringLiteral("Move to Trash…"), footer);
  trash->setObjectName(QStringLiteral("trash"));
  trash->setControlSize(Button::Size::large);
  connect(trash, &QPushButton::clicked, this, &LargeFilesView::confirmTrash);
  footer->row()->addWidget(listText);
  footer->row()->addWidget(accessNote);
  footer->row()->addWidget(unreadableText);
  footer->row()->addStretch(1);
  footer->row()->addWidget(selectionText);
  footer->row()->addWidget(trash);
}

void LargeFilesView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only an idle model starts a search on showing, so returning to the screen keeps earlier
  // results.
  if (model.largeFilePhase() == Phase::idle) model.findLargeFiles();
}

void LargeFilesView::setSelection(std::set<std::string> paths) {
  // An equal set changes nothing, so the table echoing back its own selection does not schedule
  // another refresh.
  if (paths == chosen) return;
  chosen = std::move(paths);
  scheduleRefresh();
}

void LargeFilesView::takeTableSelection(const std::set<std::string>& shown) {
  auto next = chosen;
  // The table only knows the listed rows. Listed paths are removed and the table's are added, so
  // selections hidden by the minimum survive. For example, chosen {a, b} with b unlisted and the
  // table showing {c} becomes {b, c}.
  for (const auto& file : listedFiles()) next.erase(file.path);
  next.insert(shown.begin(), shown.end());
  setSelection(std::move(next));
}

std::vector<LargeFile> LargeFilesView::listedFiles() const {
  return LargeFilesTexts::listed(model.largeFiles(), model.largeFileThreshold());
}

std::vector<LargeFile> LargeFilesView::selectedFiles() const {
  return LargeFilesTexts::selectedFiles(listedFiles(), chosen);
}

void LargeFilesView::scheduleRefresh() {
  // exchange returns the old flag: if a refresh is already queued, nothing more is queued.
  if (std::exchange(refreshQueued, true)) return;
  QMetaObject::invokeMethod(this, [this] {
    // The flag is cleared before refreshing, so signals raised during the refresh can queue the
    // next one.
    refreshQueued = false;
    refresh();
  }, Qt::QueuedConnection);
}

void LargeFilesView::refresh() {
  const auto& thresholds = LargeFilesTexts::thresholds();
  for (std::size_t index = 0; index < thresholds.size(); ++index)
    if (thresholds[index].bytes == model.largeFileThreshold()) {
      // Blocking the picker's signals stops the new index from calling setLargeFileThreshold back.
      // A threshold matching no entry leaves the picker where it was.
      const QSignalBlocker quiet(minimumSize);
      minimumSize->setCurrentIndex(static_cast<int>(index));
    }
  // Only listed files count, so a selection hidden by the minimum leaves the button disabled.
  const bool anySelected = !selectedFiles().empty();
  trashTool->setEnabled(anySelected);
  // Search Again stays disabled while a search is running, so a second search cannot be started
  // over it.
  searchAgain->setEnabled(model.largeFilePhase() != Phase::searching);
  refreshContent();
}

void LargeFilesView::refreshContent() {
  const auto outside = Formats::foldersOutsideHome(model.foldersOutsideHome(), accountHome);
  outsideText->setText(outside.value_or(QString()));
  // The note shows only once results are ready and Formats gave a text.
  outsideText->setVisible(model.largeFilePhase() == Phase::ready && outside);
  // Any phase other than ready shows the progress page with the count of files examined.
  if (model.largeFilePhase() != Phase::ready) {
    progress->setText(LargeFilesTexts::progress(model.filesExamined()));
    content->setCurrentWidget(progress);
    return;
  }
  if (listedFiles().empty()) {
    const auto& folders = model.unreadableFolders();
    const auto description =
        LargeFilesTexts::emptyDescription(model.largeFiles(), model.largeFileThreshold(), folders, accountHome);
    emptyState->setDescription(description);
    // Shown beside the hint of a smaller minimum; a description that names the folders says it.
    const auto unreadable = LargeFilesTexts::unreadableNote(folders);
    emptyUnreadableText->setText(unreadable.value_or(QString()));
    emptyUnreadableText->setToolTip(LargeFilesTexts::unreadableList(folders, accountHome));
    // When emptyDescription names the folders, its text begins with this same note, so the
    // contains test hides the duplicate label.
    emptyUnreadableText->setVisible(unreadable.has_value() && !description.contains(unreadable.value()));
    content->setCurrentWidget(emptyState);
    return;
  }
  content->setCurrentWidget(results);
  // The banner is rebuilt before the rows, so the table's position below it is settled first.
  refreshFailures();
  // exchange clears the flag, so the rows are refilled once per change, not on every refresh.
  if (std::exchange(rowsStale, false)) fillTable();
  // Reapplied on every refresh, because refilling the rows loses the table's selection.
  table->showSelection(chosen);
  refreshFooter();
}

void LargeFilesView::refreshFailures() {
  // Any old banner is deleted and a new one is built from the model's current failures.
  delete std::exchange(failureBanner, nullptr);
  const auto& failures = model.trashFailures();
  // An empty slot keeps no margin, so the card starts where it does on the other screens.
  failureSlot->setContentsMargins(failures.empty() ? QMargins() : QMargins(12, 12, 12, 0));
  if (failures.empty()) return;
  auto* banner = new Banner(QStringLiteral("exclamationmark.triangle.fill"), Theme::Role::orange,
                            LargeFilesTexts::failureTitle(failures), LargeFilesTexts::failureDetail(failures, accountHome));
  banner->setObjectName(QStringLiteral("trashFailures"));
  auto* dismiss = new Button(Button::Look::link, QStringLiteral("Dismiss"), banner);
  dismiss->setObjectName(QStringLiteral("dismissFailures"));
  // Clearing the failures in the model emits trashFailuresChanged, and that refresh removes this
  // banner.
  connect(dismiss, &QPushButton::clicked, this, [this] { model.setTrashFailures({}); });
  banner->actions()->addWidget(dismiss);
  failureSlot->addWidget(banner);
  failureBanner = banner;
}

void LargeFilesView::fillTable() {
  const auto files = listedFiles();
  // The pointers refer into files, which outlives the setRows call that reads them.
  std::map<std::string, const LargeFile*> byPath;
  std::vector<RowTable::Row> rows;
  for (const auto& file : files) {
    byPath.emplace(file.path, &file);
    // The path stands for the name and the folder; its type's icon arrives after the list.
    const bool typed = model.icons().contains(LargeFilesTexts::typeKey(file.path));
    const bool changed = model.changedLargeFiles().contains(file.path);
    // The second value joins with NUL characters everything the row's cells depend on besides its
    // path: the size, date, links note, whether a type icon exists, and the changed mark.
    rows.push_back({file.path, QStringList{QString::number(file.bytes), Formats::date(file.modified),
                                           LargeFilesTexts::linksNote(file).value_or(QString()),
                                           typed ? QStringLiteral("icon") : QString(),
                                           changed ? QStringLiteral("changed") : QString()}
                                   .join(QChar(0))});
  }
  table->setRows(rows, [&](QTreeWidgetItem& item, const std::string& path) {
    const auto& file = *byPath.at(path);
    item.setText(0, Formats::fileName(file.name()));
    if (const auto icon = model.icons().find(LargeFilesTexts::typeKey(file.path)); icon != model.icons().end())
      item.setIcon(0, icon.value());
    // Library rows get the warning role for the triangle and a tooltip on the name.
    if (LargeFilesTexts::inLibrary(file.path, accountHome)) {
      item.setData(0, warningRole, true);
      item.setToolTip(0, QStringLiteral("This belongs to an app. Removing it can break that app or lose its data."));
    }
    item.setText(1, Formats::bytes(file.bytes));
    // The table has no room for a second line: the size, which is what the note qualifies, says it.
    if (const auto note = LargeFilesTexts::linksNote(file)) item.setToolTip(1, *note);
    item.setText(2, Formats::date(file.modified));
    item.setText(3, Formats::tildePath(file.folder(), accountHome));
    item.setToolTip(3, Formats::fileName(file.folder()));
    // Held back by a move as changed since the search: greyed, not selectable, and saying why.
    if (model.changedLargeFiles().contains(path)) {
      item.setDisabled(true);
      // The tooltip replaces any earlier one in every column, including the name and size tooltips
      // set above.
      for (int column = 0; column < 4; ++column) item.setToolTip(column, CleanupTexts::changedSinceScan());
    }
  });
  // Refitted after filling, because the folder column's needs depend on the new rows.
  fitColumns();
}

// The folder gets up to two fifths of the width left beside size and date, never more than it
// needs and never below zero. With 600 shared, the cap is 240: a need of 300 gets 240, and a need
// of 180 gets 180.
int LargeFilesView::folderColumnWidth(int shared, int needed) { return std::max(0, std::min(needed, shared * 2 / 5)); }

void LargeFilesView::fitColumns() {
  auto* header = table->header();
  // The viewport width less the fixed size and date columns; the stretched name column takes what
  // the folder leaves.
  const int shared = table->viewport()->width() - header->sectionSize(1) - header->sectionSize(2);
  header->resizeSection(3, folderColumnWidth(shared, table->columnNeeds(3)));
}

bool LargeFilesView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table->viewport() && event->type() == QEvent::Resize) fitColumns();
  // The event is passed on unconsumed, so the viewport still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void LargeFilesView::refreshFooter() {
  listText->setText(LargeFilesTexts::listSummary(listedFiles()));
  // The access note shows only while the model reports no full disk access.
  accessNote->setVisible(!model.hasFullDiskAccess());
  const auto unreadable = LargeFilesTexts::unreadableNote(model.unreadableFolders());
  unreadableText->setText(unreadable.value_or(QString()));
  unreadableText->setToolTip(LargeFilesTexts::unreadableList(model.unreadableFolders(), accountHome));
  unreadableText->setVisible(unreadable.has_value());
  const auto selected = selectedFiles();
  const auto summary = LargeFilesTexts::selectionSummary(selected);
  selectionText->setText(summary.value_or(QString()));
  selectionText->setVisible(summary.has_value());
  // Enabled under the same rule as the toolbar's trash button: at least one listed file selected.
  trash->setEnabled(!selected.empty());
}

QMenu* LargeFilesView::menuFor(const std::set<std::string>& rows) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("fileMenu"));
  // rows is captured by value, because the actions run after this call has returned.
  auto* show = menu->addAction(QStringLiteral("Show in Folder"), this, [this, rows] { reveal(rows); });
  show->setObjectName(QStringLiteral("showInFolder"));
  auto* move = menu->addAction(QStringLiteral("Move to Trash"), this, [this, rows] {
    // The menu replaces the selection with the clicked rows, and confirmTrash then keeps only the
    // listed ones.
    setSelection(rows);
    confirmTrash();
  });
  move->setObjectName(QStringLiteral("trashRows"));
  // Opened over no row there is nothing to act on, and moving nothing would still be recorded.
  for (auto* action : {show, move}) action->setEnabled(!rows.empty());
  return menu;
}

void LargeFilesView::confirmTrash() {
  const auto files = selectedFiles();
  // With no listed selection nothing opens, and while a dialog is open a second request is
  // ignored.
  if (files.empty() || confirming) return;
  confirming = true;
  auto* dialog = new ConfirmationDialog(LargeFilesTexts::trashQuestion(files), LargeFilesTexts::trashMessage(files),
                                        QStringLiteral("Move to Trash"), true, this);
  dialog->setObjectName(QStringLiteral("trashConfirmation"));
  // The dialog deletes itself once closed, so nothing here keeps a pointer to it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this](int result) {
    confirming = false;
    if (result != QDialog::Accepted) return;
    // The files are read again on acceptance, since the list or selection may have changed while
    // the dialog was open. If none remain, nothing is moved.
    const auto moving = selectedFiles();
    // The selection is cleared before the move starts, so none of the moved paths stay selected.
    setSelection({});
    if (moving.empty()) return;
    model.moveToTrash(moving);
    // The notice learns of the removal here, above the pages, where it stays visible even if the
    // list empties.
    historyNotice->removalStarted();
  });
  dialog->open();
}

void LargeFilesView::reveal(const std::set<std::string>& paths) {
  // Each path is revealed separately, in the set's sorted order.
  for (const auto& path : paths) revealer.reveal(path);
}

}  // namespace tidra
