/*
 * Draws a photo cell's picture. While no picture is set it draws a rounded placeholder in the
 * quaternary label colour; otherwise it draws a cached image of the picture filled into the
 * rounded tile. When selected, it adds an accent ring. setPicture and setSelected ignore unchanged
 * values and otherwise only schedule a repaint. paintEvent gets the cached image from filled,
 * which rebuilds it only when it is missing or its size or scale no longer match.
 */
#include "views/duplicates/PhotoTile.h"

#include "views/design/Brand.h"
#include "views/design/Theme.h"
#include "views/duplicates/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace tidra::duplicates {

namespace {
constexpr qreal radius = 8;
constexpr qreal ring = 3;
}  // namespace

PhotoTile::PhotoTile(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("photoTile")); }

void PhotoTile::setPicture(const QImage& image) {
  // Images sharing the same data have the same cache key, so setting the same picture again keeps
  // the cached rendering. Clearing made forces filled to rebuild.
  if (image.cacheKey() == picture.cacheKey()) return;
  picture = image;
  made = {};
  update();
}

void PhotoTile::setSelected(bool selected) {
  if (selected == ringed) return;
  ringed = selected;
  update();
}

const QImage& PhotoTile::filled() {
  const qreal ratio = devicePixelRatioF();
  // A 100×118 tile at ratio 2 needs a 200×236 image, so a resize or a move to a screen with
  // another scale fails this test and remakes the image.
  if (!made.isNull() && made.size() == size() * ratio && made.devicePixelRatio() == ratio) return made;
  made = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  made.setDevicePixelRatio(ratio);
  // Starting transparent keeps the corners outside the rounding clear when the image is drawn over
  // the tile.
  made.fill(Qt::transparent);
  QPainter painter(&made);
  painter.setRenderHint(QPainter::Antialiasing);
  paintFilled(painter, picture, QRectF(rect()), radius);
  return made;
}

void PhotoTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  if (picture.isNull()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::Role::quaternaryLabel, this));
    painter.drawRoundedRect(area, radius, radius);
  } else {
    painter.drawImage(QPointF(0, 0), filled());
  }
  if (!ringed) return;
  // Drawn inside the rounded shape, as the picture's own edge.
  QPen pen(Brand::accent(), ring);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so insetting by half the 3-point width keeps the whole stroke
  // within the tile. Shrinking the radius by the same amount keeps the curve concentric with the
  // picture's corners.
  const QRectF inset = area.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
  painter.drawRoundedRect(inset, radius - ring / 2, radius - ring / 2);
}

}  // namespace tidra::duplicates
