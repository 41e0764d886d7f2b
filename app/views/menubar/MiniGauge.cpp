/*
 * Draws one card with a ring gauge, the gauge's symbol centred inside the ring, and a title and
 * value beneath it. setGauge stores both texts and updates the ring, the symbol and the spoken
 * name. fitTexts then fits the texts to the labels' current width, and it runs again on each
 * resize because that width changes.
 */
#include "views/menubar/MiniGauge.h"

#include "views/design/RingGauge.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tidra {

namespace {
constexpr int kMiniRing = 44;
// A font never shrinks below 85% of its base pixel size. Past that point the text is cut instead.
constexpr double kShrinkLimit = 0.85;

// Shrinks the label's font down to the limit to fit `width`, then cuts what still does not.
void fit(QLabel* label, const QString& text, const QFont& base, int width) {
  QFont font = base;
  const qreal natural = QFontMetricsF(base).horizontalAdvance(text);
  // The `natural > 0` test guards the division. For example, a base of 13 px, text 120 wide and
  // room of 100 gives a ratio of 0.833. That is below the limit, so the size becomes int(13 ×
  // 0.85) = 11.
  if (natural > width && natural > 0) font.setPixelSize(int(base.pixelSize() * std::max(kShrinkLimit, width / natural)));
  label->setFont(font);
  // The elision is measured with the shrunk font, so it cuts only what still overflows at that
  // size.
  label->setText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
}
}  // namespace

MiniGauge::MiniGauge(QWidget* parent) : GlassCard(14, parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(8);

  ring = new RingGauge(5, this);
  ring->setFixedSize(kMiniRing, kMiniRing);
  auto* centre = new QGridLayout(ring);
  centre->setContentsMargins(0, 0, 0, 0);
  symbol = new SymbolView(QString(), Theme::Role::secondaryLabel, 18, ring);
  centre->addWidget(symbol, 0, 0, Qt::AlignCenter);
  column->addWidget(ring, 0, Qt::AlignHCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  titleLabel = new StyledLabel(QString(), Theme::TextStyle::callout, Theme::Role::label, QFont::DemiBold, this);
  valueLabel = new StyledLabel(QString(), Theme::TextStyle::caption, Theme::Role::secondaryLabel, -1, this);
  // An ignored horizontal policy with no minimum width keeps long texts from widening the card.
  // The layout sets the width and fit shortens the text to it.
  for (QLabel* label : {titleLabel, valueLabel}) {
    label->setAlignment(Qt::AlignHCenter);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(label);
  }
  column->addLayout(texts);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("gauge"));
}

void MiniGauge::setGauge(const MenuBarTexts::Gauge& gauge) {
  titleText = gauge.title;
  valueText = gauge.value;
  // The ring gets a single part named "used", and fraction() reads back that part's fraction.
  ring->setParts({{QStringLiteral("used"), gauge.fraction, gauge.colors}});
  symbol->setSymbol(gauge.symbol);
  setAccessibleName(gauge.title + QStringLiteral(", ") + gauge.value);
  fitTexts();
}

// This gives 0 before the first setGauge, when the ring has no parts.
double MiniGauge::fraction() const { return ring->parts().empty() ? 0 : ring->parts().front().fraction; }

void MiniGauge::resizeEvent(QResizeEvent* event) {
  GlassCard::resizeEvent(event);
  fitTexts();
}

void MiniGauge::fitTexts() {
  // The value label uses the title's width because both share one column. The max with 1 keeps a
  // usable width before the first layout.
  const int width = std::max(1, titleLabel->width());
  fit(titleLabel, titleText, Theme::font(Theme::TextStyle::callout, QFont::DemiBold), width);
  fit(valueLabel, valueText, Theme::font(Theme::TextStyle::caption), width);
}

}  // namespace tidra
