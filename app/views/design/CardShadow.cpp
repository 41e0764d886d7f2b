#include "views/design/CardShadow.h"

#include "views/design/RegionPaint.h"
#include "views/design/Shapes.h"
#include "views/design/Theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace tidra {

namespace {

// A shadow of blur radius 16 points (standard deviation 8) falling 6 points down.
constexpr qreal kSigma = 8;
constexpr qreal kOffset = 6;

// One box pass over `count` alpha bytes `stride` apart.
void boxPass(uchar* first, int count, int stride, int radius, std::vector<int>& line) {
  line.assign(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) line[static_cast<std::size_t>(i)] = first[i * stride];
  const int width = 2 * radius + 1;
  int sum = 0;
  auto at = [&](int i) { return i < 0 || i >= count ? 0 : line[static_cast<std::size_t>(i)]; };
  for (int i = -radius; i <= radius; ++i) sum += at(i);
  for (int i = 0; i < count; ++i) {
    first[i * stride] = static_cast<uchar>(sum / width);
    sum += at(i + radius + 1) - at(i - radius);
  }
}

// Three boxes of width w give a variance of 3·(w² − 1)/12.
int boxRadiusFor(qreal sigma) {
  return std::max(0, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

}  // namespace

CardShadow::CardShadow(QWidget* card, qreal cornerRadius) : QWidget(card->parentWidget()), card(card), radius(cornerRadius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  follow();
}

void CardShadow::follow() {
  if (!card) return;
  if (parentWidget() != card->parentWidget()) setParent(card->parentWidget());
  if (!parentWidget()) return hide();
  setGeometry(card->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
  stackUnder(card);
  setVisible(card->isVisible());
}

void CardShadow::blurAlpha(QImage& image, qreal sigma) {
  const int boxRadius = boxRadiusFor(sigma);
  std::vector<int> line;
  const int stride = static_cast<int>(image.bytesPerLine());
  uchar* alpha = image.bits() + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < image.height(); ++y) boxPass(alpha + y * stride, image.width(), 4, boxRadius, line);
    for (int x = 0; x < image.width(); ++x) boxPass(alpha + x * 4, image.height(), stride, boxRadius, line);
  }
}

QImage CardShadow::blurred(QSize size, qreal radius, bool dark, qreal ratio) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter shape(&image);
  shape.setRenderHint(QPainter::Antialiasing);
  shape.scale(ratio, ratio);
  const QRectF cardRect(kMargin, kMargin + kOffset, size.width() - 2 * kMargin, size.height() - 2 * kMargin);
  shape.fillPath(Shapes::roundedRect(cardRect, radius), QColor::fromRgbF(0, 0, 0, dark ? 0.30f : 0.07f));
  shape.end();
  blurAlpha(image, kSigma * ratio);
  image.setDevicePixelRatio(ratio);
  return image;
}

bool CardShadow::paintShared(QPainter& painter, QSize size, qreal radius, bool dark, qreal ratio, const QRect& dirty) {
  // Past this many points from a side, the card's edge is straight and beyond the blur's reach.
  const int blurReach = static_cast<int>(std::ceil(3 * boxRadiusFor(kSigma * ratio) / ratio));
  const int edge = static_cast<int>(std::ceil(Shapes::cornerLength(radius))) + blurReach;
  const QSize core(2 * edge + 1, 2 * edge + 1);
  const QSize card = size - QSize(2 * kMargin, 2 * kMargin);
  if (ratio != std::round(ratio) || card.width() < core.width() || card.height() < core.height()) return false;
  const QImage& patch = wholeBlur(core + QSize(2 * kMargin, 2 * kMargin), radius, dark, ratio);
  // Cut where the blur is the same along the edge: one point in from the straight part's start.
  const int left = kMargin + edge;
  const int top = kMargin + static_cast<int>(kOffset) + edge;
  const int xs[] = {0, left, left + 1, patch.width() / static_cast<int>(ratio)};
  const int ys[] = {0, top, top + 1, patch.height() / static_cast<int>(ratio)};
  const int toXs[] = {0, left, size.width() - (xs[3] - xs[2]), size.width()};
  const int toYs[] = {0, top, size.height() - (ys[3] - ys[2]), size.height()};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const QRectF to(toXs[column], toYs[row], toXs[column + 1] - toXs[column], toYs[row + 1] - toYs[row]);
      // A piece outside the change would be clipped away whole; each costs a scaled draw.
      if (!dirty.isNull() && !to.toAlignedRect().adjusted(-1, -1, 1, 1).intersects(dirty)) continue;
      const QRectF from(xs[column] * ratio, ys[row] * ratio, (xs[column + 1] - xs[column]) * ratio,
                        (ys[row + 1] - ys[row]) * ratio);
      painter.drawImage(to, patch, from);
    }
  return true;
}

void CardShadow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const bool dark = Theme::schemeOf(this) == Theme::Scheme::dark;
  const qreal ratio = devicePixelRatioF();
  RegionPaint::byRect(painter, event->region(), [&](const QRect& part) {
    if (!paintShared(painter, size(), radius, dark, ratio, part))
      painter.drawImage(QPointF(0, 0), wholeBlur(size(), radius, dark, ratio));
  });
}

// Kept for every card of the same size and look: the corner patch all larger cards share, and
// the small cards of a screen built anew each time it shows. Few sizes recur; a full cache
// starts over.
const QImage& CardShadow::wholeBlur(QSize size, qreal radius, bool dark, qreal ratio) {
  static std::map<std::tuple<int, int, qreal, bool, qreal>, QImage> kept;
  constexpr std::size_t most = 64;
  const std::tuple key{size.width(), size.height(), radius, dark, ratio};
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  if (kept.size() >= most) kept.clear();
  return kept[key] = blurred(size, radius, dark, ratio);
}

}  // namespace tidra
