/*
 * Remembers a wrapped label's height for each width asked. The heights are dropped when the text
 * differs from the one measured, or when the font, style or contents rect changes.
 */
#include "views/cleanup/ConsequenceLabel.h"

#include <QEvent>

namespace tidra {

ConsequenceLabel::ConsequenceLabel(QWidget* parent)
    : StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel, -1, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

int ConsequenceLabel::heightForWidth(int width) const {
  // QLabel::setText is not virtual, so a new text is told by comparing.
  if (text() != measured) {
    measured = text();
    heights.clear();
  }
  // A width already asked with the same text gets its stored height without laying the text out
  // again.
  const auto known = heights.constFind(width);
  if (known != heights.cend()) return *known;
  return heights[width] = StyledLabel::heightForWidth(width);
}

void ConsequenceLabel::changeEvent(QEvent* event) {
  const auto type = event->type();
  // These move the line breaks or margins while the text stays the same, so the stored heights no
  // longer hold.
  if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::ContentsRectChange) heights.clear();
  StyledLabel::changeEvent(event);
}

}  // namespace tidra
