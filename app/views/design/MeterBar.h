#pragma once

#include "views/design/CachedPaintWidget.h"
#include "views/design/Theme.h"

#include <QColor>

#include <chrono>
#include <cstdint>
#include <vector>

namespace tidra {

class Spring;

// A thin capsule bar, 5 points high, filled from the leading edge with a gradient of the
// given colours. Even an empty bar shows a 4-point sliver; a full one or more is exactly full.
// Fill changes move on a spring of response 0.5 s; one of less than 3 points is drawn at once,
// and one of less than half a point is taken without a redraw. A move draws only its frames
// that shift the fill by half a point or more, and ends once less than that remains; its
// frames fall at most 20 a second, on one grid for every meter. Callers label it.
class MeterBar : public CachedPaintWidget {
public:
  static constexpr int kHeight = 5;
  // The grid of every meter's frames: the rows of a list that move together share their frames.
  // Each frame draws the window again and waits for the display server to take the picture,
  // and the rows of a live list move at most readings; twenty frames a second still show the
  // fill sliding, at two thirds of the cost of thirty.
  static constexpr std::chrono::milliseconds kFramePeriod{50};

  // The fill's width in a bar `width` wide.
  static qreal fillWidth(double fraction, qreal width);

  MeterBar(double fraction, std::vector<Theme::Tint> colors, QWidget* parent = nullptr);

  void setFraction(double fraction);
  // Shows `fraction` without a move: for a bar that now stands for something else.
  void jumpTo(double fraction);
  double fraction() const { return target; }

protected:
  void render(QPainter& painter, const QSizeF& size) override;

private:
  void step(double progress);
  double shown() const { return from + (target - from) * progress; }

  double target;
  double from = 0;
  double progress = 1.0;
  // The fill the image shows.
  double drawn = 0;
  // The slot of the frame grid last drawn.
  std::int64_t drawnFrame = -1;
  std::vector<Theme::Tint> colors;
  Spring* spring;
};

}  // namespace tidra
