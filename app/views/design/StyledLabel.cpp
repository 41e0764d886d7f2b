#include "views/design/StyledLabel.h"

#include <QEvent>

#include <algorithm>

namespace tidra {

StyledLabel::StyledLabel(const QString& text, Theme::TextStyle style, Theme::Role role, int weight, QWidget* parent)
    : QLabel(text, parent), role(role) {
  setFont(Theme::font(style, weight));
  applyColor();
}

void StyledLabel::setRole(Theme::Role value) {
  role = value;
  applyColor();
}

void StyledLabel::setFigure(const QString& figure) {
  if (figure == text()) return;
  // A label of fixed size does not ask its layout again when its text changes.
  setText(figure);
  // A figure with its digits where the last fitted one had them fits the room kept for it:
  // measuring text costs more than drawing it.
  QString shape = figure;
  for (QChar& c : shape)
    if (c.isDigit()) c = u'0';
  const QSize held = minimumSize() == maximumSize() ? minimumSize() : QSize(0, 0);
  if (shape == fitted.shape && font() == fitted.font && held == fitted.size && !held.isEmpty()) return;
  const QSize hint = sizeHint();
  const int needed = std::max(hint.width(), widthForDigits(figure));
  if (needed > held.width() || hint.height() != held.height()) setFixedSize(std::max(needed, held.width()), hint.height());
  fitted = {std::move(shape), font(), minimumSize()};
}

// The width the text would take with each of its digits the widest of the font, and a point
// for the glyphs' overhang: the figures that follow then fit as long as they keep their number
// of digits.
int StyledLabel::widthForDigits(const QString& figure) const {
  const QFontMetrics metrics = fontMetrics();
  QChar widest = u'0';
  for (QChar digit = u'1'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
    if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest)) widest = digit;
  QString widened = figure;
  for (QChar& c : widened)
    if (c.isDigit()) c = widest;
  const QMargins frame = contentsMargins();
  return metrics.horizontalAdvance(widened) + frame.left() + frame.right() + 2 * margin() + 2;
}

void StyledLabel::setHighlighted(bool value) {
  highlighted = value;
  applyColor();
}

void StyledLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyColor();
}

void StyledLabel::applyColor() {
  const QColor wanted = highlighted ? palette().color(QPalette::HighlightedText) : Theme::color(role, this);
  if (palette().color(QPalette::WindowText) == wanted) return;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, wanted);
  p.setColor(QPalette::Text, wanted);
  setPalette(p);
}

}  // namespace tidra
