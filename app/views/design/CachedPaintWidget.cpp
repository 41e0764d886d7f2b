/*
 * Keeps the widget's drawing in an image at device-pixel resolution and calls `render` again only
 * when it is invalidated, resized, moved to another scale, or when its palette, font or enabled
 * state changes. Each paint only copies the image into the region being repainted.
 */
#include "views/design/CachedPaintWidget.h"

#include "views/design/RegionPaint.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tidra {

CachedPaintWidget::CachedPaintWidget(QWidget* parent) : QWidget(parent) {}

void CachedPaintWidget::invalidate() {
  stale = true;
  update();
}

void CachedPaintWidget::paintEvent(QPaintEvent* event) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  // A widget with no area has nothing to draw, and no image would be made for it.
  if (pixels.isEmpty()) return;
  // For example, a 100×40 widget moved to a 2× screen needs 200×80 pixels: a new image is made and
  // redrawn.
  if (cache.size() != pixels || cache.devicePixelRatio() != ratio) {
    cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    cache.setDevicePixelRatio(ratio);
    stale = true;
  }
  if (stale) {
    stale = false;
    cache.fill(Qt::transparent);
    QPainter painter(&cache);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    render(painter, QSizeF(size()));
  }
  QPainter painter(this);
  // The whole image is drawn once for each rectangle `RegionPaint` gives for the repainted region.
  RegionPaint::byRect(painter, event->region(), [&](const QRect&) { painter.drawImage(QPointF(0, 0), cache); });
}

void CachedPaintWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::EnabledChange)
    invalidate();
  QWidget::changeEvent(event);
}

}  // namespace tidra
