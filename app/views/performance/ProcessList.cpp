#include "views/performance/ProcessList.h"

#include "models/AppModel.h"
#include "views/RowKeys.h"
#include "views/design/Button.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"
#include "views/performance/ListScroll.h"
#include "views/performance/PerformanceTexts.h"
#include "views/performance/ProcessRow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tidra::performance {

namespace T = PerformanceTexts;

namespace {

// Where the rows' content begins and ends: the scroll content's margin and the row's own.
constexpr int rowInset = 16 + 10;
// Rows made in one pass at the most: a screenful shows at once and the rest follow on the next
// turns of the event loop, so opening the screen does not hold the window while all 80 are made.
constexpr std::size_t rowsPerPass = 16;

QHBoxLayout* makeHeader(QWidget* header) {
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(rowInset, 12, rowInset, 4);
  row->setSpacing(12);
  const auto column = [row](const QString& text, int width, Qt::Alignment align) {
    auto* label = new StyledLabel(text, Theme::TextStyle::caption, Theme::Role::secondaryLabel, QFont::Medium);
    label->setAlignment(align | Qt::AlignVCenter);
    if (width > 0) label->setFixedWidth(width);
    row->addWidget(label, width > 0 ? 0 : 1);
  };
  // Spacers take no spacing beside them: each stands for a column and the gap after it.
  row->addSpacing(36);
  column(QStringLiteral("App"), 0, Qt::AlignLeft);
  column(QStringLiteral("Memory"), ProcessRow::memoryWidth, Qt::AlignRight);
  column(QStringLiteral("CPU"), ProcessRow::cpuWidth, Qt::AlignRight);
  row->addSpacing(12 + ProcessRow::quitWidth);
  return row;
}

}  // namespace

ProcessList::ProcessList(AppModel& model, QWidget* parent) : QWidget(parent), model(model) {
  setObjectName(QStringLiteral("processList"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget;
  auto* headerRow = makeHeader(header);
  column->addWidget(header);
  rows = new KeyedRowList([this](const QString& id) -> QWidget* {
    auto* row = new ProcessRow([this](const ProcessGroup& group) { confirmQuit(group); });
    // A row comes with its figures: laid out empty and filled after, it would be laid out twice
    // a point apart, and the list's end would move and redraw the rows in sight.
    if (const ProcessGroup* group = arriving.value(id)) fill(row, *group);
    return row;
  });
  // A group that leaves as another arrives, at the list's end most often, hands its row on.
  rows->setReuse([this](QWidget* row, const QString& id) {
    const ProcessGroup* group = arriving.value(id);
    if (group != nullptr) fill(static_cast<ProcessRow*>(row), *group);
    return group != nullptr;
  });
  rows->setObjectName(QStringLiteral("processRows"));
  auto* scroll = wrapInScroll(rows);
  scroll->viewport()->installEventFilter(this);
  column->addWidget(scroll, 1);
  // The rows lose the scroll bar's width while it shows; the header's columns follow them.
  QScrollBar* bar = scroll->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [headerRow, bar](int, int maximum) {
    QMargins margins = headerRow->contentsMargins();
    margins.setRight(rowInset + (maximum > 0 ? bar->sizeHint().width() : 0));
    headerRow->setContentsMargins(margins);
  });
  refresh();
}

void ProcessList::refresh() {
  auto listed = T::listedGroups(model.processes());
  const double largest = T::largest(listed);
  if (holding) listed = T::inShownOrder(std::move(listed), shown);
  if (makesTooMany(listed)) QTimer::singleShot(0, this, &ProcessList::refresh);
  QStringList ids;
  for (const ProcessGroup* group : listed) ids << RowKeys::of(group->id);
  if (largest == scale && showsAlready(listed, ids)) return;
  shown.clear();
  scale = largest;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    shown.push_back(listed[i]->id);
    if (!arriving.contains(ids[i])) arriving.insert(ids[i], listed[i]);
  }
  rows->setKeys(ids);
  arriving.clear();
  for (qsizetype i = 0; i < ids.size(); ++i) fill(static_cast<ProcessRow*>(rows->row(ids[i])), *listed[i]);
}

// A refresh for another figure of the screen finds the rows as they are and leaves them alone.
bool ProcessList::showsAlready(const T::ListedGroups& listed, const QStringList& ids) const {
  if (listed.size() != shown.size()) return false;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    const ProcessGroup& group = *listed[i];
    const auto* row = static_cast<const ProcessRow*>(rows->row(ids[i]));
    if (group.id != shown[i] || row == nullptr || !row->shows(group, iconOf(group))) return false;
  }
  return true;
}

QIcon ProcessList::iconOf(const ProcessGroup& group) const {
  return model.icons().value(QString::fromStdString(group.id));
}

void ProcessList::fill(ProcessRow* row, const ProcessGroup& group) const {
  // Asked once: each asking is a system call, and every row is filled at every reading.
  static const auto ownPid = static_cast<pid_t>(QCoreApplication::applicationPid());
  row->show(group, scale, T::canQuit(group, ownPid), iconOf(group));
}

// Cuts `listed` after the rows one pass may make; true when some were left for later.
bool ProcessList::makesTooMany(T::ListedGroups& listed) const {
  std::size_t made = 0;
  for (auto group = listed.begin(); group != listed.end(); ++group) {
    if (rows->row(RowKeys::of((*group)->id)) != nullptr || ++made <= rowsPerPass) continue;
    listed.erase(group, listed.end());
    return true;
  }
  return false;
}

bool ProcessList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    holding = event->type() == QEvent::Enter;
    if (!holding) refresh();
  }
  return QWidget::eventFilter(watched, event);
}

// The dialog keeps the group as it was chosen, whatever the next readings bring.
void ProcessList::confirmQuit(const ProcessGroup& group) {
  auto* dialog = new ConfirmationDialog(T::quitTitle(group), T::quitMessage(group), QStringLiteral("Force Quit"),
                                        true, this);
  dialog->setObjectName(QStringLiteral("quitDialog"));
  dialog->actionButton()->setObjectName(QStringLiteral("forceQuit"));
  auto* polite = new Button(Button::Look::secondary, QStringLiteral("Quit"), dialog);
  polite->setObjectName(QStringLiteral("politeQuit"));
  if (auto* row = qobject_cast<QHBoxLayout*>(dialog->body()->itemAt(dialog->body()->count() - 1)->layout()))
    row->insertWidget(row->indexOf(dialog->actionButton()), polite);
  // Enter asks; ending at once and losing unsaved work takes a deliberate click.
  dialog->actionButton()->setDefault(false);
  polite->setDefault(true);
  using Mode = AppModel::QuitMode;
  connect(dialog->actionButton(), &QPushButton::clicked, this, [this, group] { model.quit(group, Mode::force); });
  connect(polite, &QPushButton::clicked, this, [this, group] { model.quit(group, Mode::polite); });
  connect(polite, &QPushButton::clicked, dialog, &QDialog::accept);
  connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  dialog->open();
}

}  // namespace tidra::performance
