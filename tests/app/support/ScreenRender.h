#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace tidra::test {

// Saves `widget` as "<name>-light.png" and "<name>-dark.png" in the folder named by
// TIDRA_RENDER_DIR, for looking at a screen; does nothing when the variable is unset.
void renderIfAsked(QWidget& widget, const QString& name);

// Grabs `widget` as it looks now and answers whether it drew anything (text or
// art, not just a background);
// the picture is also saved as "<name>.png" in TIDRA_RENDER_DIR when that names a folder.
bool drewSomething(QWidget& widget, const QString& name);

// The ink of `area` (in `widget`'s coordinates) as drawn now, as a lightness from 0 (black) to
// 1 (white): its lightest pixel in the dark appearance, its darkest in the light one. Text in
// the other appearance's colour (dark on dark, light on light) stays on the background's side
// of one half.
double inkLightness(QWidget& widget, const QRect& area);

}  // namespace tidra::test
