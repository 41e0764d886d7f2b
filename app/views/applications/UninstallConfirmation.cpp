/*
 * Builds a modal sheet that lists each selected app under a header, with one PartRow per known
 * part, a title, a message and password notes above, and Cancel and Uninstall below. The
 * constructor lays out the widgets once and then follows the model. A keptPartsChanged signal only
 * refreshes the existing rows' ticks and the texts. Changes to parts, icons, selection or order
 * tear the list down and rebuild it before the texts are refreshed. refreshTexts derives every
 * label from selectedApps() and leavingApps(), and when nothing leaves it turns the sheet into one
 * that can only be closed.
 */
#include "views/applications/UninstallConfirmation.h"

#include "models/ApplicationsModel.h"
#include "views/applications/AppIcon.h"
#include "views/applications/ApplicationsTexts.h"
#include "views/applications/PartRow.h"
#include "views/design/Button.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tidra::applications {

namespace {

// Header for one app's group. The 18-pixel icon is added only when appIcon returns one, and a
// trailing stretch keeps the name at the left.
QWidget* sectionHeader(const InstalledApp& app, const ApplicationsModel& model) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 8, 8, 2);
  row->setSpacing(7);
  if (auto* icon = appIcon(model, app.path, 18)) row->addWidget(icon);
  row->addWidget(new StyledLabel(ApplicationsTexts::appName(app), Theme::TextStyle::headline));
  row->addStretch(1);
  return header;
}

}  // namespace

// passwordText and sections start without a parent; they are adopted when they are added to the
// note and list layouts below, so those additions must stay.
UninstallConfirmation::UninstallConfirmation(ApplicationsModel& model, QWidget* parent)
    : Sheet(parent), model(model),
      title(new StyledLabel({}, Theme::TextStyle::title2, Theme::Role::label, QFont::Bold, this)),
      message(new StyledLabel({}, Theme::TextStyle::body, Theme::Role::secondaryLabel, -1, this)),
      passwordNote(new QWidget(this)),
      passwordText(new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel)),
      sections(new QVBoxLayout) {
  setObjectName(QStringLiteral("uninstallConfirmation"));
  setFixedSize(600, 520);
  body()->setSpacing(12);
  title->setObjectName(QStringLiteral("uninstallTitle"));
  message->setObjectName(QStringLiteral("uninstallMessage"));
  message->setWordWrap(true);
  body()->addWidget(title);
  body()->addWidget(message);

  passwordNote->setObjectName(QStringLiteral("passwordNote"));
  passwordText->setObjectName(QStringLiteral("passwordText"));
  passwordText->setWordWrap(true);
  auto* note = new QHBoxLayout(passwordNote);
  note->setContentsMargins(0, 0, 0, 0);
  note->addWidget(new SymbolView(QStringLiteral("lock"), Theme::Role::secondaryLabel, 14), 0, Qt::AlignTop);
  note->addWidget(passwordText, 1);
  body()->addWidget(passwordNote);

  // The parts list scrolls inside an area given stretch 1, so it takes all spare height while the
  // title and buttons stay put however many parts there are.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("uninstallParts"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::StyledPanel);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 4);
  column->setSpacing(0);
  // sections sits above a stretch, so a short list stays at the top; rebuildList edits only
  // sections and leaves the stretch in place.
  column->addLayout(sections);
  column->addStretch(1);
  scroll->setWidget(list);
  body()->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  // Shown only while something would move; refreshTexts toggles it.
  undoNote = new StyledLabel(QStringLiteral("You can put everything back until you empty the Trash."),
                             Theme::TextStyle::callout, Theme::Role::secondaryLabel);
  bottom->addWidget(undoNote);
  bottom->addStretch(1);
  cancel = new Button(Button::Look::secondary, QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelUninstall"));
  uninstall = new Button(Button::Look::primary, QStringLiteral("Uninstall"), this);
  uninstall->setObjectName(QStringLiteral("confirmUninstall"));
  uninstall->setTint(Theme::Role::red);
  // Removing apps must never follow a stray Return.
  for (auto* button : {cancel, uninstall}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  bottom->addWidget(cancel);
  bottom->addWidget(uninstall);
  body()->addLayout(bottom);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(uninstall, &QPushButton::clicked, this, &QDialog::accept);

  // Ticking changes what the rows show and the totals, but not which rows exist, so the existing
  // rows are refreshed in place rather than deleted and recreated.
  connect(&model, &ApplicationsModel::keptPartsChanged, this, [this] {
    refreshTicks();
    refreshTexts();
  });
  // Any of these can change which apps or parts are listed, or how they look and in what order, so
  // each one rebuilds the whole list.
  for (auto signal : {&ApplicationsModel::partsChanged, &ApplicationsModel::iconsChanged,
                      &ApplicationsModel::selectionChanged, &ApplicationsModel::orderChanged})
    connect(&model, signal, this, [this] {
      rebuildList();
      refreshTexts();
    });
  rebuildList();
  refreshTexts();
}

// selected can hold apps that stay put, so leaving may be smaller than selected or empty.
void UninstallConfirmation::refreshTexts() {
  const auto selected = model.selectedApps();
  const auto leaving = model.leavingApps();
  const bool movesAnything = !leaving.empty();
  // Counted as what leaves; a sheet that moves nothing still names what was asked for.
  title->setText(ApplicationsTexts::confirmationTitle(movesAnything ? leaving : selected));
  setWindowTitle(title->text());
  // For example, two of three selected apps leaving gives confirmationMessage(2, selectedBytes());
  // the byte figure comes from the model, not from summing leaving.
  message->setText(movesAnything
                       ? ApplicationsTexts::confirmationMessage(static_cast<int>(leaving.size()), model.selectedBytes())
                       : ApplicationsTexts::nothingMovesMessage());
  // With nothing to move, Uninstall and the undo note hide and Cancel reads Close, so dismissing
  // is the only action left.
  uninstall->setVisible(movesAnything);
  undoNote->setVisible(movesAnything);
  cancel->setText(movesAnything ? QStringLiteral("Cancel") : QStringLiteral("Close"));
  // Apps needing a password are split by kind: bundles go to the locked list and any other kind to
  // the system list, each named by appName.
  QStringList locked, system;
  for (const auto& app : selected)
    if (app.needsPassword) (app.kind == AppKind::bundle ? locked : system) << ApplicationsTexts::appName(app);
  QStringList notes;
  // Each builder returns an optional note. Absent notes are skipped, the rest are joined one per
  // line, and the whole note hides when none remain.
  for (const auto& note : {ApplicationsTexts::passwordNote(locked), ApplicationsTexts::systemNote(system),
                           ApplicationsTexts::remainsNote(selected, model.home())})
    if (note) notes << *note;
  passwordText->setText(notes.join(QLatin1Char('\n')));
  passwordNote->setVisible(!notes.isEmpty());
}

void UninstallConfirmation::refreshTicks() {
  // Each row re-reads its tick from the model; the set of rows is left as it is.
  for (auto* row : rows) row->refresh();
}

void UninstallConfirmation::rebuildList() {
  // rows holds raw pointers to widgets that are about to be deleted, so it is emptied first.
  rows.clear();
  // takeAt(0) returns null once the layout is empty, which ends the loop; every item here came
  // from addWidget, so each carries a widget to delete.
  while (auto* item = sections->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& app : model.selectedApps()) {
    sections->addWidget(sectionHeader(app, model));
    // An app with no measured parts yet still gets its header; its rows arrive when a later
    // partsChanged rebuilds the list.
    const auto found = model.parts().find(app.path);
    if (found == model.parts().end()) continue;
    for (std::size_t index = 0; index < found->second.size(); ++index) {
      // index == 0 flags the app's first part, and the last argument passes whether the model says
      // this app stays.
      rows.push_back(new PartRow(model, found->second[index], index == 0, ApplicationsModel::stays(app)));
      sections->addWidget(rows.back());
    }
  }
}

}  // namespace tidra::applications
