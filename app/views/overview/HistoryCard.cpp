/*
 * Builds and updates the overview's history card: an empty note, a damaged-history warning, the
 * total freed with a Trash remainder, and a keyed list of recent cleanups. The constructor only
 * lays out widgets; refresh() reads the model each time and decides visibility, figures and rows,
 * so nothing is filled until it runs. Rows are keyed by each record's date in milliseconds, so
 * KeyedRowList can keep a record's row from one refresh to the next. Each refresh that shows
 * records ends in ageLater, which queues one delayed refresh through the Scheduler so the relative
 * dates keep moving.
 */
#include "views/overview/HistoryCard.h"

#include "models/AppModel.h"
#include "runtime/Scheduler.h"
#include "views/Formats.h"
#include "views/FreedTexts.h"
#include "views/design/BigNumber.h"
#include "views/design/CardHeader.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"
#include "views/overview/OverviewTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tidra {

namespace {

// The key is the record's date as whole milliseconds since the epoch, so keys stay distinct only
// while no two records share a millisecond.
QString key(const CleanupRecord& record) {
  return QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(record.date.time_since_epoch()).count());
}

// Row factory for KeyedRowList: three empty labels found later by object name in showRecord, so
// the names here and there must match; the stretch pushes "freed" to the right edge.
QWidget* recordRow() {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  for (const auto& [name, role] : {std::pair{"when", Theme::Role::label}, std::pair{"source", Theme::Role::secondaryLabel}}) {
    auto* label = new StyledLabel({}, Theme::TextStyle::callout, role, -1, row);
    label->setObjectName(QString::fromLatin1(name));
    // The record's source is shown as literal text, never read as rich text.
    label->setTextFormat(Qt::PlainText);
    line->addWidget(label);
  }
  line->addStretch(1);
  auto* bytes = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::label, -1, row);
  bytes->setObjectName(QStringLiteral("freed"));
  line->addWidget(bytes);
  return row;
}

// The row must come from recordRow: each findChild result is used without a null check.
void showRecord(QWidget* row, const CleanupRecord& record, Formats::Date now) {
  // Every row is aged against the same `now`, taken once in refresh().
  row->findChild<StyledLabel*>(QStringLiteral("when"))->setText(Formats::relativeDate(record.date, now));
  row->findChild<StyledLabel*>(QStringLiteral("source"))->setText(QString::fromStdString(record.source));
  row->findChild<StyledLabel*>(QStringLiteral("freed"))->setText(Formats::bytes(record.freedBytes));
}

}  // namespace

// Nothing here sets visibility or figures; refresh() decides both.
HistoryCard::HistoryCard(AppModel& model, Scheduler& scheduler, QWidget* parent)
    : GlassCard(20, parent), model(model), scheduler(scheduler) {
  setObjectName(QStringLiteral("historyCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(8);
  column->addWidget(new CardHeader(QStringLiteral("History"), QStringLiteral("clock.arrow.circlepath"), Theme::Role::green, this));
  empty = new StyledLabel(QStringLiteral("Nothing cleaned yet."), Theme::TextStyle::body, Theme::Role::secondaryLabel, -1, this);
  empty->setObjectName(QStringLiteral("nothingCleaned"));
  column->addWidget(empty);
  damaged = new StyledLabel(OverviewTexts::damagedHistory(), Theme::TextStyle::callout, Theme::Role::orange, -1, this);
  damaged->setObjectName(QStringLiteral("historyDamaged"));
  damaged->setWordWrap(true);
  column->addWidget(damaged);
  total = new QWidget(this);
  auto* totalRow = new QHBoxLayout(total);
  totalRow->setContentsMargins(0, 0, 0, 0);
  totalRow->setSpacing(6);
  freed = new BigNumber({}, 26, total);
  freed->setObjectName(QStringLiteral("totalFreed"));
  totalRow->addWidget(freed, 0, Qt::AlignBottom);
  totalRow->addWidget(new StyledLabel(QStringLiteral("freed with Tidra"), Theme::TextStyle::body, Theme::Role::secondaryLabel,
                                      -1, total),
                      0, Qt::AlignBottom);
  totalRow->addStretch(1);
  column->addWidget(total);
  inTrash = new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel, -1, this);
  inTrash->setObjectName(QStringLiteral("stillInTrash"));
  inTrash->setWordWrap(true);
  column->addWidget(inTrash);
  // Every key gets the same kind of row, so the key is ignored when building one.
  rows = new KeyedRowList([](const QString&) { return recordRow(); }, this);
  rows->setObjectName(QStringLiteral("recentCleanups"));
  column->addWidget(rows);
}

void HistoryCard::refresh() {
  const auto& records = model.records();
  // An unread file is no proof that nothing was cleaned.
  empty->setVisible(records.empty() && !model.historyDamaged());
  damaged->setVisible(model.historyDamaged());
  // With no records the total and the list hide, even when the history is damaged.
  total->setVisible(!records.empty());
  rows->setVisible(!records.empty());
  const auto figures = OverviewTexts::freed(records, model.trashBytes());
  freed->setText(Formats::bytes(figures.freed));
  const auto trashLine = FreedTexts::anotherInTrash(figures.inTrash);
  // The Trash line shows only with records and when anotherInTrash has something to say.
  inTrash->setVisible(!records.empty() && trashLine.has_value());
  inTrash->setText(trashLine.value_or(QString()));
  const auto recent = OverviewTexts::recent(records);
  QStringList ids;
  for (const auto& record : recent) ids << key(record);
  // Keys are set first so that row(key) below finds a row for each recent record.
  rows->setKeys(ids);
  const auto now = scheduler.now();
  for (const auto& record : recent) showRecord(rows->row(key(record)), record, now);
  // The newest shown record decides the next delay; with no records nothing is queued and aging
  // stops until some other refresh.
  const auto youngest = std::max_element(recent.begin(), recent.end(),
                                         [](const auto& a, const auto& b) { return a.date < b.date; });
  if (youngest != recent.end()) ageLater(now - youngest->date);
}

// "when" counts seconds, then minutes, then hours: it is read again about as often as it moves.
void HistoryCard::ageLater(Scheduler::Clock::duration age) {
  using namespace std::chrono_literals;
  // At most one aging refresh waits at a time: a refresh triggered by the model meanwhile finds
  // the flag set and queues nothing more.
  if (std::exchange(agingQueued, true)) return;
  // For example an age of 30 s waits 1 s, 20 min waits 10 s, 3 h waits 10 min.
  const auto delay = age < 1min ? 1s : age < 1h ? 10s : 10min;
  scheduler.after(delay, this, [this] {
    // The flag is cleared before refresh() so that this refresh can queue the next one.
    agingQueued = false;
    refresh();
  });
}

}  // namespace tidra
