/*
 * Builds the row for one file of a set of identical files and keeps it in step with the model. The
 * tick writes to the model's selection, and refresh reads back the selection, the set of files
 * changed since the search, and the thumbnails. The picture is requested on first paint and drawn
 * by a later refresh once the model holds it. Name and folder are elided to their labels' width on
 * each resize, and the context menu reveals the file through the revealer.
 */
#include "views/duplicates/DuplicateRow.h"

#include "models/DuplicatesModel.h"
#include "platform/FileRevealer.h"
#include "views/Formats.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/design/Badge.h"
#include "views/design/StyledLabel.h"
#include "views/duplicates/DuplicatesTexts.h"
#include "views/duplicates/Membership.h"
#include "views/duplicates/Pictures.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace tidra::duplicates {

namespace {
// The side of the square thumbnail label in logical pixels. refresh scales the picture to it at
// the screen's pixel ratio.
constexpr int pictureSide = 36;
}

// model and revealer are held by reference, so both must outlive the row.
DuplicateRow::DuplicateRow(DuplicateFile file, DuplicatesModel& model, FileRevealer& revealer, QWidget* parent)
    : QWidget(parent), shown(std::move(file)), model(model), revealer(revealer) {
  setObjectName(QStringLiteral("duplicateRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 2, 12, 2);
  row->setSpacing(10);

  check = new QCheckBox(this);
  check->setObjectName(QStringLiteral("rowCheck"));
  check->setAccessibleName(Formats::fileName(shown.name()));
  // Each toggle writes the model's selection. refresh blocks this signal, so reading the model
  // back never writes the selection again.
  connect(check, &QCheckBox::toggled, this, [this](bool on) { setSelected(this->model, shown.path, on); });
  row->addWidget(check);

  picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("rowPicture"));
  picture->setFixedSize(pictureSide, pictureSide);
  row->addWidget(picture);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(1);
  // The labels start empty; elide fills them on resize, once the layout has given them a width.
  name = new StyledLabel({}, Theme::TextStyle::body);
  name->setObjectName(QStringLiteral("rowName"));
  folder = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel);
  folder->setObjectName(QStringLiteral("rowFolder"));
  folder->setToolTip(Formats::fileName(shown.folder()));
  for (auto* line : {name, folder}) {
    line->setMinimumWidth(40);
    // Ignored horizontally, so a long name never widens the row; elide fits the text to the width
    // the layout gives.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(line);
  }
  row->addLayout(lines, 1);

  // Beside the date, where it reads as a quality of the copy; only a copy with other links has it.
  if (const auto note = DuplicatesTexts::linksNote(shown)) {
    auto* links = new StyledLabel(*note, Theme::TextStyle::callout, Theme::Role::tertiaryLabel);
    links->setObjectName(QStringLiteral("rowLinks"));
    row->addWidget(links);
  }

  // Created in every row, but shown only when refresh finds the file changed since the search.
  changed = new Badge(CleanupTexts::changedSinceScan(), Theme::Role::orange, this);
  changed->setObjectName(QStringLiteral("rowChanged"));
  row->addWidget(changed);

  auto* date = new StyledLabel(Formats::date(shown.modified), Theme::TextStyle::body,
                               Theme::Role::secondaryLabel);
  date->setObjectName(QStringLiteral("rowDate"));
  row->addWidget(date);
  // Takes the tick, lock and any picture from the model before the row is first shown.
  refresh();
}

void DuplicateRow::refresh() {
  const QSignalBlocker quiet(check);
  check->setChecked(model.selection().contains(shown.path));
  const bool held = model.changedSinceSearch().contains(shown.path);
  // A file changed since the search cannot be ticked or unticked by hand, but it keeps whatever
  // tick the selection holds.
  check->setEnabled(!held);
  changed->setVisible(held);
  const auto found = model.thumbnails().find(shown.path);
  // Redrawn only when the model holds a new picture: refreshes come on every tick.
  if (found == model.thumbnails().end() || found->second.cacheKey() == pictureKey) return;
  // An equal cacheKey means the same pixmap is already shown. pictureKey starts at 0, before any
  // picture.
  pictureKey = found->second.cacheKey();
  // Scaled at the screen's pixel ratio, so the thumbnail matches the screen's density.
  picture->setPixmap(fitted(found->second, picture->size(), 5, devicePixelRatioF()));
}

void DuplicateRow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // First painted means first on screen: only now is the picture worth making.
  if (!std::exchange(asked, true)) model.loadThumbnail(shown);
}

void DuplicateRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Elided again on every resize, because the shortened text depends on the labels' current width.
  elide();
}

void DuplicateRow::elide() {
  const QString fullName = Formats::fileName(shown.name());
  // Middle elision keeps both the start of the name and its extension. Left elision of the folder
  // keeps the end of the path.
  name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideMiddle, name->width()));
  const QString place = Formats::tildePath(shown.folder(), model.home());
  folder->setText(folder->fontMetrics().elidedText(place, Qt::ElideLeft, folder->width()));
}

QMenu* DuplicateRow::makeMenu() {
  auto* menu = new QMenu(this);
  // WA_DeleteOnClose frees the menu once it closes; until then the row is its parent.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda captures this. The menu is the row's child, so it is deleted with the row.
  menu->addAction(QStringLiteral("Show in Folder"), this, [this] { revealer.reveal(shown.path); });
  return menu;
}

void DuplicateRow::contextMenuEvent(QContextMenuEvent* event) { makeMenu()->popup(event->globalPos()); }

}  // namespace tidra::duplicates
