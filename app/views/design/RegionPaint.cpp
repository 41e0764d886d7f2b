/*
 * Paints a region one rectangle at a time, each under its own clip, with the painter's state saved
 * around it all.
 */
#include "views/design/RegionPaint.h"

#include <QPainter>
#include <QRegion>

namespace tidra::RegionPaint {

void byRect(QPainter& painter, const QRegion& region, const std::function<void(const QRect& part)>& draw) {
  painter.save();
  for (const QRect& part : region) {
    painter.setClipRect(part);
    draw(part);
  }
  painter.restore();
}

}  // namespace tidra::RegionPaint
