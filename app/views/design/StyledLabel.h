#pragma once

#include "views/design/Theme.h"

#include <QLabel>

namespace tidra {

// A text in one of the text styles and label colours that keeps its colour right when the
// appearance changes (a plain palette colour would stay the old appearance's).
class StyledLabel : public QLabel {
public:
  StyledLabel(const QString& text, Theme::TextStyle style, Theme::Role role = Theme::Role::label,
              int weight = -1, QWidget* parent = nullptr);

  void setRole(Theme::Role role);
  // A one-line figure that moves every few seconds: the label holds its size, so a new figure
  // redraws the label alone; it grows (laying the window out again) only for a text that needs
  // more room than any before it. Room is kept for every digit to be the font's widest.
  void setFigure(const QString& text);
  // On a selected row: the selection's text colour instead of the role, so the text
  // stays readable on the selection's fill in light and dark.
  void setHighlighted(bool highlighted);

protected:
  void changeEvent(QEvent* event) override;

private:
  void applyColor();
  int widthForDigits(const QString& figure) const;

  Theme::Role role;
  bool highlighted = false;
  // The last figure fitted, with its digits as zeros, and the font and size it was fitted in.
  struct Fitted {
    QString shape;
    QFont font;
    QSize size;
  } fitted;
};

}  // namespace tidra
