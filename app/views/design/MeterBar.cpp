#include "views/design/MeterBar.h"

#include "views/design/Shapes.h"
#include "views/design/Spring.h"
#include "views/design/Theme.h"

#include <QPainter>

#include <chrono>
#include <cmath>

namespace tidra {

namespace {

constexpr double fillResponse = 0.5;
constexpr qreal kMinimumFill = 4;
// Fill changes under this many points are not seen, and not drawn.
constexpr qreal kUnseenStep = 0.5;
// Fill changes under this many points are drawn at once. Motion is for a change the eye
// follows; live figures creep by a point or two at every reading, and animating each creep
// would keep the window drawing for most of every second.
constexpr qreal kStepWithoutMotion = 3;
// How far the fill moves between the frames of a move: each frame draws the window again, and
// the rows of a live list move together at every reading.
constexpr qreal kFrameStep = 1;
std::int64_t frameSlot() { return std::chrono::steady_clock::now().time_since_epoch() / MeterBar::kFramePeriod; }

}  // namespace

qreal MeterBar::fillWidth(double fraction, qreal width) {
  if (!std::isfinite(fraction)) fraction = 0;
  return std::max(kMinimumFill, fraction < 1 ? fraction * width : width);
}

MeterBar::MeterBar(double fraction, std::vector<Theme::Tint> colors, QWidget* parent)
    : CachedPaintWidget(parent), target(fraction), colors(std::move(colors)), spring(new Spring(fillResponse, [this](double p) { step(p); }, this, kFramePeriod)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeterBar::setFraction(double fraction) {
  if (fraction == target) return;
  // A change the eye cannot see is taken without an animation or a redraw; measured from what
  // is drawn, so that many such changes still add up to a visible one.
  const qreal change = std::abs(fillWidth(fraction, width()) - fillWidth(drawn, width()));
  // A bar out of sight (a row scrolled away, a hidden page) has no motion to show: a list of
  // many rows would otherwise run a spring for each on every reading.
  if (!spring->isRunning() && (change < kStepWithoutMotion || visibleRegion().isEmpty())) {
    from = target = fraction;
    if (change >= kUnseenStep) invalidate();
    return;
  }
  from = shown();
  target = fraction;
  progress = 0;
  spring->start();
}

void MeterBar::jumpTo(double fraction) {
  if (spring->isRunning()) spring->finish();
  const qreal change = std::abs(fillWidth(fraction, width()) - fillWidth(drawn, width()));
  from = target = fraction;
  progress = 1;
  if (change >= kUnseenStep) invalidate();
}

// A spring's tail creeps by fractions of a pixel for half its time: those frames are not drawn,
// and the window stops drawing as soon as what is left is under a frame's step.
void MeterBar::step(double p) {
  progress = p;
  const qreal now = fillWidth(shown(), width());
  if (p < 1 && std::abs(fillWidth(target, width()) - now) < kFrameStep) return spring->finish();
  if (p >= 1) return invalidate();
  const std::int64_t frame = frameSlot();
  if (frame == drawnFrame || std::abs(now - fillWidth(drawn, width())) < kFrameStep) return;
  drawnFrame = frame;
  invalidate();
}

void MeterBar::render(QPainter& painter, const QSizeF& size) {
  QColor track = Theme::color(Theme::Role::quaternaryLabel, this);
  track.setAlphaF(track.alphaF() * 0.6f);
  painter.fillPath(Shapes::capsule(QRectF(QPointF(0, 0), size)), track);

  drawn = shown();
  const qreal width = std::min(fillWidth(drawn, size.width()), size.width());
  QLinearGradient fill(0, 0, width, 0);
  for (std::size_t k = 0; k < colors.size(); ++k)
    fill.setColorAt(colors.size() == 1 ? 0 : static_cast<double>(k) / (colors.size() - 1), colors[k].resolve(this));
  painter.fillPath(Shapes::capsule(QRectF(0, 0, width, size.height())), fill);
}

}  // namespace tidra
