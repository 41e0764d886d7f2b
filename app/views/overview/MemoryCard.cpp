/*
 * Builds the overview's memory card: a spinner until a memory snapshot exists, then pressure, an
 * in-use line, up to three app rows, an optional developer-tools link, and two buttons. refresh()
 * reads the model and switches between the spinner and the figures. The link and buttons change
 * the model's section or call the `diagnose` callback the owner passes in. On each resize the two
 * buttons are laid side by side or stacked, depending on whether both fit the card's width.
 */
#include "views/overview/MemoryCard.h"

#include "models/AppModel.h"
#include "views/Formats.h"
#include "views/RowKeys.h"
#include "views/PressureLabel.h"
#include "views/design/Button.h"
#include "views/design/CardHeader.h"
#include "views/design/KeyedRowList.h"
#include "views/design/Spinner.h"
#include "views/design/StyledLabel.h"
#include "views/overview/MeterRow.h"
#include "views/overview/OverviewTexts.h"

#include <QVBoxLayout>

#include <algorithm>

namespace tidra {

namespace {

// The system's pink, which the theme has no role for.
const QColor pink(255, 45, 85);

}  // namespace

MemoryCard::MemoryCard(AppModel& model, std::function<void()> diagnose, QWidget* parent)
    : GlassCard(20, parent), model(model), diagnose(std::move(diagnose)) {
  setObjectName(QStringLiteral("memoryCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(10);
  column->addWidget(new CardHeader(QStringLiteral("Memory"), QStringLiteral("memorychip"), Theme::Role::orange, this));
  waiting = new Spinner(Spinner::Size::small, this);
  waiting->setObjectName(QStringLiteral("memoryWaiting"));
  column->addWidget(waiting, 0, Qt::AlignLeft);

  reading = new QWidget(this);
  auto* figures = new QVBoxLayout(reading);
  figures->setContentsMargins(0, 0, 0, 0);
  figures->setSpacing(10);
  // Starts at normal; the first refresh with a snapshot sets the real pressure.
  pressure = new PressureLabel(MemorySnapshot::Pressure::normal, reading);
  figures->addWidget(pressure);
  inUse = new StyledLabel({}, Theme::TextStyle::body, Theme::Role::secondaryLabel, -1, reading);
  inUse->setObjectName(QStringLiteral("memoryInUse"));
  figures->addWidget(inUse);
  // App rows are tinted from orange to pink.
  apps = new KeyedRowList([](const QString&) { return new MeterRow({Theme::Role::orange, pink}); }, reading);
  apps->setObjectName(QStringLiteral("topApps"));
  // The top three change as apps' memory moves; a row leaving hands itself to the one arriving,
  // which refresh() fills, rather than a row being made and polished for each.
  apps->setReuse([](QWidget*, const QString&) { return true; });
  // The cast relies on KeyedRowList's own layout being a QVBoxLayout.
  static_cast<QVBoxLayout*>(apps->layout())->setSpacing(7);
  figures->addWidget(apps);
  toolsLink = new Button(Button::Look::link, {}, reading);
  toolsLink->setObjectName(QStringLiteral("developerToolsLink"));
  toolsLink->setFont(Theme::font(Theme::TextStyle::callout));
  // this-> picks the members: the constructor's parameters of the same names are not captured, and
  // `diagnose` has already been moved from.
  connect(toolsLink, &QPushButton::clicked, this, [this] {
    this->model.setPerformanceTab(AppModel::PerformanceTab::developerTools);
    this->model.setSection(Section::performance);
  });
  figures->addWidget(toolsLink, 0, Qt::AlignLeft);
  column->addWidget(reading);
  column->addStretch(1);
  makeButtons(column);
}

void MemoryCard::makeButtons(QBoxLayout* column) {
  // The layout has no parent until column->addLayout adopts it at the end.
  buttons = new QBoxLayout(QBoxLayout::LeftToRight);
  buttons->setSpacing(10);
  why = new Button(Button::Look::primary, QStringLiteral("Why Is My Computer Slow?"), this);
  why->setObjectName(QStringLiteral("whyIsItSlow"));
  connect(why, &QPushButton::clicked, this, [this] { this->diagnose(); });
  whatsUsing = new Button(Button::Look::secondary, QStringLiteral("What's Using Memory"), this);
  whatsUsing->setObjectName(QStringLiteral("whatsUsingMemory"));
  connect(whatsUsing, &QPushButton::clicked, this, [this] { this->model.setSection(Section::performance); });
  buttons->addWidget(why, 0, Qt::AlignLeft);
  buttons->addWidget(whatsUsing, 0, Qt::AlignLeft);
  buttons->addStretch(1);
  column->addLayout(buttons);
}

void MemoryCard::resizeEvent(QResizeEvent* event) {
  GlassCard::resizeEvent(event);
  fitButtons();
}

QSize MemoryCard::minimumSizeHint() const {
  auto hint = GlassCard::minimumSizeHint();
  // `why` is null until makeButtons has run. The width is capped at the wider button plus 36 (the
  // 18 margins on each side), the width at which the buttons stack: buttons of 200 and 170 give at
  // most 236.
  if (why) hint.setWidth(std::min(hint.width(), std::max(why->sizeHint().width(), whatsUsing->sizeHint().width()) + 36));
  return hint;
}

void MemoryCard::fitButtons() {
  // Guards a resize arriving before makeButtons has made the buttons.
  if (!buttons) return;
  // Both buttons plus the 10 spacing, against the contents less the 36 of margins: 200 + 10 + 170
  // = 380 fits from a contents width of 416.
  const int side = why->sizeHint().width() + 10 + whatsUsing->sizeHint().width();
  const bool fits = side <= contentsRect().width() - 36;
  buttons->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  buttons->setSpacing(fits ? 10 : 8);
}

void MemoryCard::refresh() {
  const auto& memory = model.memory();
  waiting->setVisible(!memory);
  reading->setVisible(memory.has_value());
  // Without a snapshot the figures are left as they were, hidden behind the spinner.
  if (!memory) return;
  pressure->setPressure(memory->pressure);
  inUse->setFigure(OverviewTexts::memoryInUse(*memory));
  const auto top = OverviewTexts::topApps(model.processes());
  QStringList ids;
  // Keys are set before the rows are filled, so row() finds each app's row.
  for (const auto& group : top) ids << RowKeys::of(group.id);
  apps->setKeys(ids);
  for (const auto& group : top)
    static_cast<MeterRow*>(apps->row(RowKeys::of(group.id)))
        ->show(QString::fromStdString(group.name), Formats::memory(group.memoryBytes),
               OverviewTexts::memoryFraction(group.memoryBytes, memory->total));
  // The link appears only once developer tools hold at least 1 GB.
  const auto link = OverviewTexts::developerToolsLink(model.developerTools());
  toolsLink->setVisible(link.has_value());
  toolsLink->setText(link.value_or(QString()));
}

}  // namespace tidra
