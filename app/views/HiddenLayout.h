#pragma once

#include <QSize>

class QWidget;

namespace tidra {

// Lays out a hidden widget at `size` the way showing it would: sized, and every visible
// descendant's resize handled and layout run. Its first show then finds the size hints, the
// wrapped texts' heights and the geometries ready instead of working them all out at once.
void layOutHidden(QWidget& widget, QSize size);

}  // namespace tidra
