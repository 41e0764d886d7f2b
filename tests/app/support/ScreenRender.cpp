/*
 * Grabs widgets as images for tests: saving light and dark renders when TIDRA_RENDER_DIR is set,
 * judging from the colour count whether anything was drawn, and finding the extreme lightness of
 * an area.
 */
#include "support/ScreenRender.h"

#include "support/ImageFigures.h"
#include "views/design/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace tidra::test {

void renderIfAsked(QWidget& widget, const QString& name) {
  const auto folder = qEnvironmentVariable("TIDRA_RENDER_DIR");
  if (folder.isEmpty()) return;
  for (const auto scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
    Theme::apply(scheme);
    // Lets the widget repaint in the new scheme before it is grabbed.
    QCoreApplication::processEvents();
    const auto suffix = scheme == Theme::Scheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
    widget.grab().save(QDir(folder).filePath(name + suffix));
  }
  // Leaves the light scheme applied afterwards, whatever was in force before.
  Theme::apply(Theme::Scheme::light);
}

bool drewSomething(QWidget& widget, const QString& name) {
  const QImage picture = widget.grab().toImage();
  const auto folder = qEnvironmentVariable("TIDRA_RENDER_DIR");
  if (!folder.isEmpty()) picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
  // A bare background or frame has a handful of colours; anti-aliased text alone brings dozens.
  return ImageFigures::of(picture).colours > 16;
}

double inkLightness(QWidget& widget, const QRect& area) {
  const QImage picture = widget.grab(area).toImage();
  const bool dark = Theme::schemeOf(&widget) == Theme::Scheme::dark;
  // Starts at the background's end, 0 in dark and 1 in light, and moves toward the ink; an empty
  // area returns that start.
  double ink = dark ? 0 : 1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const double lightness = picture.pixelColor(x, y).lightnessF();
      ink = dark ? std::max(ink, lightness) : std::min(ink, lightness);
    }
  return ink;
}

}  // namespace tidra::test
