#pragma once

#include <QRect>

#include <functional>

class QPainter;
class QRegion;

namespace tidra::RegionPaint {

// Calls `draw` once for each rectangle of `region`, with the painter clipped to it, and leaves
// the clip as it found it. For a widget whose paint event covers a change of many small parts
// (the figures of a list's rows): Qt's raster engine hands a fill or an image under a clip of
// many rectangles to helper threads once it spans about a hundred lines, and waking them costs
// more than the drawing, while under one rectangle it draws at once on the calling thread.
// The pixels are those of one draw under the whole region.
void byRect(QPainter& painter, const QRegion& region, const std::function<void(const QRect& part)>& draw);

}  // namespace tidra::RegionPaint
