#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace tidra {

// The soft shadow under a card, drawn by a sibling stacked just below it instead of a graphics
// effect on the card: an effect would re-render and re-blur the card with all its content on
// every repaint inside it. The blur is made once per corner radius, appearance and scale and
// shared by every card: its corners and edges are laid around the card, the straight parts
// stretched, so a card that arrives or changes size costs no blur of its own.
class CardShadow : public QWidget {
public:
  // How far the shadow reaches beyond the card on every side.
  static constexpr int kMargin = 30;

  CardShadow(QWidget* card, qreal cornerRadius);

  // Takes the card's parent, place, stacking and visibility; the card calls it on each change.
  void follow();

  // Blurs the alpha of a premultiplied black image in place: three box passes each way,
  // together close to a Gaussian of the given standard deviation.
  static void blurAlpha(QImage& image, qreal sigma);
  // The shadow blurred whole, for an area of `size` points at `ratio` device pixels a point.
  static QImage blurred(QSize size, qreal radius, bool dark, qreal ratio);
  // Paints the shadow of the area `size` at the painter's origin from the shared blur, the same
  // image as `blurred`; false, painting nothing, for a card too small to hold the shared corners
  // or at a fractional scale, where the pieces would not meet on whole pixels. Given `dirty`,
  // the part to repaint, it leaves out the pieces that lie wholly outside it.
  static bool paintShared(QPainter& painter, QSize size, qreal radius, bool dark, qreal ratio,
                          const QRect& dirty = {});

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The whole blur of an area of `size`, kept for every card of that size and look.
  static const QImage& wholeBlur(QSize size, qreal radius, bool dark, qreal ratio);

  QPointer<QWidget> card;
  qreal radius;
};

}  // namespace tidra
