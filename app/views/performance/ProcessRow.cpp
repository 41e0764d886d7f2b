/*
 * Draws one process group as a row: icon, name with caption, memory figure over a meter, CPU
 * figure and a Quit button. Quits are passed to the callback given at construction. The list calls
 * `show` at every reading. The row keeps the last group, scale, quittability and picture, and
 * writes only the parts that differ. The icon is the given picture or, when that is null, a gear
 * symbol tinted for the current palette, which `changeEvent` draws again when the palette changes.
 * The Quit button and the context menu only hand a group to the callback; neither quits anything
 * itself.
 */
#include "views/performance/ProcessRow.h"

#include "views/Formats.h"
#include "views/design/Brand.h"
#include "views/design/Button.h"
#include "views/design/ElidedLabel.h"
#include "views/design/MeterBar.h"
#include "views/design/StyledLabel.h"
#include "views/performance/FigureLabel.h"
#include "views/design/Symbols.h"
#include "views/performance/PerformanceTexts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace tidra::performance {

namespace T = PerformanceTexts;
using Role = Theme::Role;

namespace {

constexpr int iconSide = 24;

}  // namespace

ProcessRow::ProcessRow(std::function<void(const ProcessGroup&)> quit, QWidget* parent)
    : QWidget(parent), quit(std::move(quit)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 3, 10, 3);
  row->setSpacing(12);

  icon = new QLabel;
  icon->setObjectName(QStringLiteral("processIcon"));
  icon->setFixedSize(iconSide, iconSide);
  icon->setAlignment(Qt::AlignCenter);
  row->addWidget(icon);

  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  name = new ElidedLabel({}, Theme::TextStyle::body);
  name->setObjectName(QStringLiteral("processName"));
  caption = new StyledLabel({}, Theme::TextStyle::caption, Role::secondaryLabel);
  caption->setObjectName(QStringLiteral("processCaption"));
  names->addWidget(name);
  names->addWidget(caption);
  row->addLayout(names, 1);

  auto* memoryColumn = new QVBoxLayout;
  memoryColumn->setSpacing(4);
  memory = figureLabel({}, Theme::TextStyle::body, Role::label);
  memory->setObjectName(QStringLiteral("processMemory"));
  // The meter starts empty; `show` gives it the fraction of the largest group.
  meter = new MeterBar(0, {Brand::teal(), Brand::blue()});
  meter->setFixedWidth(110);
  memoryColumn->addWidget(memory);
  memoryColumn->addWidget(meter, 0, Qt::AlignRight);
  auto* memoryBox = new QWidget;
  memoryBox->setFixedWidth(memoryWidth);
  memoryBox->setLayout(memoryColumn);
  memoryColumn->setContentsMargins(0, 0, 0, 0);
  row->addWidget(memoryBox);

  cpu = figureLabel({}, Theme::TextStyle::body, Role::secondaryLabel);
  cpu->setObjectName(QStringLiteral("processCpu"));
  // Figures of a fixed size: new ones redraw the label alone, without laying out the list again.
  memory->setFixedSize(memoryWidth, memory->fontMetrics().height());
  cpu->setFixedSize(cpuWidth, cpu->fontMetrics().height());
  row->addWidget(cpu);

  auto* quitBox = new QWidget;
  quitBox->setFixedWidth(quitWidth);
  auto* quitColumn = new QHBoxLayout(quitBox);
  quitColumn->setContentsMargins(0, 0, 0, 0);
  quitButton = new Button(Button::Look::secondary, QStringLiteral("Quit…"));
  quitButton->setObjectName(QStringLiteral("quit"));
  quitButton->setControlSize(Button::Size::small);
  quitColumn->addStretch(1);
  quitColumn->addWidget(quitButton);
  row->addWidget(quitBox);
  // Hands over `shown` as it stands at the moment of the click, which may differ from the group
  // the row held when it was made.
  connect(quitButton, &QPushButton::clicked, this, [this] { this->quit(shown); });
}

void ProcessRow::show(const ProcessGroup& group, double largest, bool canQuit, const QIcon& image) {
  // False on the first call. Every part is then written, whatever the stored fields hold.
  const bool filled = drawnIcon;
  // Pictures are compared by cache key, so an icon that is unchanged in the model costs no pixmap
  // drawing.
  if (!drawnIcon || image.cacheKey() != picture.cacheKey()) {
    picture = image;
    drawIcon();
  }
  // The largest group's memory moves the bars of every row; most rows' texts stay as they were,
  // and comparing them costs less than making them again.
  if (!filled || largest != shownLargest || group.memoryBytes != shown.memoryBytes)
    meter->setFraction(static_cast<double>(group.memoryBytes) / largest);
  shownLargest = largest;
  // The early return comes after the icon and the meter, because the scale and the picture change
  // without changing the group itself.
  if (filled && canQuit == quittable && group == shown) return;
  shown = group;
  quittable = canQuit;
  name->setText(QString::fromStdString(group.name));
  name->setRole(group.isSystemService ? Role::secondaryLabel : Role::label);
  caption->setText(T::processCaption(group));
  memory->setText(Formats::memory(group.memoryBytes));
  cpu->setText(T::cpuText(group.cpuPercent));
  quitButton->setVisible(canQuit);
  // The tooltip is set only when its text differs.
  if (const QString help = T::processHelp(group); toolTip() != help) setToolTip(help);
}

void ProcessRow::drawIcon() {
  drawnIcon = true;
  // The picture is scaled to the 24-pixel side of the label.
  if (!picture.isNull())
    icon->setPixmap(picture.pixmap(iconSide, iconSide));
  else
    icon->setPixmap(Symbols::icon(u"gearshape.fill", Theme::color(Role::secondaryLabel, this), iconSide - 6)
                        .pixmap(iconSide - 6, iconSide - 6));
}

// The stand-in picture is drawn in the label colour of the appearance it was drawn in.
void ProcessRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Before the first `show` there is nothing drawn to recolour, and `show` will draw it.
  if (event->type() == QEvent::PaletteChange && drawnIcon) drawIcon();
}

void ProcessRow::contextMenuEvent(QContextMenuEvent* event) {
  // Rows without a Quit button get no menu either.
  if (!quittable) return;
  QMenu menu;
  // The row may show another group by the time the menu closes: the one named is quit.
  menu.addAction(T::quitMenuTitle(shown), this, [this, group = shown] { quit(group); });
  // `exec` blocks until the menu closes, so the stack-held menu lives as long as it is open.
  menu.exec(event->globalPos());
}

}  // namespace tidra::performance
