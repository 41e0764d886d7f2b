#include "views/design/ElidedLabel.h"

#include <QPainter>

namespace tidra {

namespace {

// What a shortened text keeps at the least: a few letters and an ellipsis.
const QString kShortest = QStringLiteral("Mm…");

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, Theme::TextStyle style, Theme::Role role, Qt::TextElideMode mode,
                         int weight, QWidget* parent)
    : StyledLabel(text, style, role, weight, parent), mode(mode) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setHelp(const QString& text) {
  help = text;
  update();
}

QString ElidedLabel::shownText() const {
  const int width = contentsRect().width();
  if (elided.text != text() || elided.font != font() || elided.width != width)
    elided = {text(), font(), width, fontMetrics().elidedText(text(), mode, width)};
  return elided.shown;
}

// Shaping a text is the dearest part of laying out a list of these; a refresh that leaves the
// text and font as they were measures nothing again.
const ElidedLabel::Advances& ElidedLabel::advances() const {
  if (measured.whole < 0 || measured.text != text() || measured.font != font())
    measured = {text(), font(), fontMetrics().horizontalAdvance(text()), fontMetrics().horizontalAdvance(kShortest)};
  return measured;
}

QSize ElidedLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {advances().whole + margins.left() + margins.right() + 1,
          fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize whole = sizeHint();
  const QMargins margins = contentsMargins();
  return {std::min(whole.width(), advances().shortest + margins.left() + margins.right()), whole.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  const QString shown = shownText();
  // The tooltip is this label's own: the whole text while it is shortened, and the help.
  const QString whole = help.isEmpty() ? text() : text() + QLatin1Char('\n') + help;
  if (const QString tip = shown == text() ? help : whole; toolTip() != tip) setToolTip(tip);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
}

}  // namespace tidra
