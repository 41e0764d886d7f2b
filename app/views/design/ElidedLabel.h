#pragma once

#include "views/design/StyledLabel.h"

namespace tidra {

// A one-line text that gives way when its row is short of room: it draws as much as fits with
// an ellipsis where the rest was ("Playwright brow…"), never a glyph cut in half, and offers the
// whole text as its tooltip while shortened (followed by its help, if it has one). It asks for
// the room its whole text needs and accepts as little as an ellipsis and a few letters.
// `text()` is always the whole text.
class ElidedLabel : public StyledLabel {
public:
  ElidedLabel(const QString& text, Theme::TextStyle style, Theme::Role role = Theme::Role::label,
              Qt::TextElideMode mode = Qt::ElideRight, int weight = -1, QWidget* parent = nullptr);

  // The tooltip while the whole text shows.
  void setHelp(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The text as drawn at the present width.
  QString shownText() const;

  // The widths of the whole text and of the shortest form, for the text and font they were
  // measured with.
  struct Advances {
    QString text;
    QFont font;
    int whole = -1;  // not measured yet
    int shortest = 0;
  };
  const Advances& advances() const;

  Qt::TextElideMode mode;
  QString help;
  mutable Advances measured;
  // The last shortened text, for the text, font and width it was made for.
  struct Elided {
    QString text;
    QFont font;
    int width = -1;
    QString shown;
  };
  mutable Elided elided;
};

}  // namespace tidra
