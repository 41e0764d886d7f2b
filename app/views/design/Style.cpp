/*
 * Draws the application's tick boxes, item-view ticks and radio buttons itself, shows a rounded
 * focus ring only where the keyboard moved the focus, and hands scroll bars to ThinScrollBar.
 * Everything else goes to the Fusion style it wraps. drawPrimitive saves the painter, picks the
 * indicator drawer and restores the painter afterwards. pixelMetric supplies the indicator size,
 * scroll-bar thickness and frame width that those drawings rely on. A tick box counts as over a
 * picture when its widget carries the property that markOnPicture sets; its off state then stays
 * light in the dark scheme.
 */
#include "views/design/Style.h"

#include "views/design/Brand.h"
#include "views/design/FocusRing.h"
#include "views/design/Shapes.h"
#include "views/design/Theme.h"
#include "views/design/ThinScrollBar.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace tidra {

namespace {

// The side in pixels returned for all four indicator metrics, so the rect the drawers below fill
// is laid out from it.
constexpr int kIndicator = 14;

// A partly ticked box counts as on here, so it gets the accent fill. drawCheckBox then tells it
// apart by State_NoChange and draws a dash instead of a tick.
bool isOn(const QStyleOption* option) { return option->state & (QStyle::State_On | QStyle::State_NoChange); }

// The name of the dynamic widget property that markOnPicture sets and drawPrimitive reads. Both
// must use this same string.
const char* const kOnPicture = "tidraOnPicture";

// The ground of an indicator that is off: the control colour with a faint rim.
void drawOffGround(QPainter* painter, const QPainterPath& shape, const QStyleOption* option, bool onPicture) {
  // Over a picture the dark branch is never taken, so the ground is white with a black rim at 0.22
  // alpha in either scheme. Elsewhere in the dark scheme it is white at 0.12 alpha with a white
  // rim at 0.25.
  const bool dark = !onPicture && Theme::schemeOf(option->palette) == Theme::Scheme::dark;
  painter->fillPath(shape, dark ? QColor::fromRgbF(1, 1, 1, 0.12f) : QColor(Qt::white));
  painter->strokePath(shape, QPen(QColor::fromRgbF(dark ? 1 : 0, dark ? 1 : 0, dark ? 1 : 0, dark ? 0.25f : 0.22f), 1));
}

void drawCheckBox(const QStyleOption* option, QPainter* painter, bool onPicture) {
  // Inset by half a pixel, so the one-pixel rim stroked along the path lies on whole pixels inside
  // the option rect.
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = Shapes::roundedRect(box, 3.5);
  // An off box ends with its ground alone: no accent and no mark.
  if (!isOn(option)) return drawOffGround(painter, shape, option, onPicture);
  QColor fill = Brand::accent();
  // A disabled box that is on keeps the accent hue at 40% opacity.
  if (!(option->state & QStyle::State_Enabled)) fill.setAlphaF(0.4f);
  painter->fillPath(shape, fill);
  QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter->setPen(pen);
  const qreal w = box.width(), h = box.height();
  // Partly ticked: a level dash across the middle, inset 28% of the width from each side. On a
  // 13-pixel box that is from about 3.6 to 9.4 pixels.
  if (option->state & QStyle::State_NoChange) {
    painter->drawLine(QPointF(box.left() + w * 0.28, box.center().y()), QPointF(box.right() - w * 0.28, box.center().y()));
    return;
  }
  // The tick is three points given as fractions of the box, so it scales with kIndicator. On the
  // 13-pixel box it runs from (3.1, 6.8) down to (5.5, 9.1) and up to (9.9, 3.9), measured from
  // the box corner.
  QPainterPath tick;
  tick.moveTo(box.left() + w * 0.24, box.top() + h * 0.52);
  tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.70);
  tick.lineTo(box.left() + w * 0.76, box.top() + h * 0.30);
  painter->drawPath(tick);
}

void drawRadio(const QStyleOption* option, QPainter* painter) {
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addEllipse(box);
  // Radio buttons are never treated as on a picture, so their off ground always follows the
  // scheme.
  if (!isOn(option)) return drawOffGround(painter, shape, option, false);
  painter->fillPath(shape, Brand::accent());
  // The white centre dot is 36% of the box width across, about 4.7 pixels on a 13-pixel box.
  const qreal dot = box.width() * 0.36;
  painter->setPen(Qt::NoPen);
  painter->setBrush(Qt::white);
  painter->drawEllipse(box.center(), dot / 2, dot / 2);
}

}  // namespace

// Fusion is created by name and handed to the proxy as its base, so every element not handled
// below is drawn by Fusion.
Style::Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// Sets a dynamic property on this widget. drawPrimitive reads it from the widget it is given, so
// it must be called on the widget that paints the tick box.
void Style::markOnPicture(QWidget* box) { box->setProperty(kOnPicture, true); }

void Style::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                          const QWidget* widget) const {
  switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
    case PE_IndicatorRadioButton:
      // The drawers change the pen, brush and antialiasing. Saving and restoring hands the
      // caller's painter back unchanged.
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      if (element == PE_IndicatorRadioButton) drawRadio(option, painter);
      else drawCheckBox(option, painter, widget && widget->property(kOnPicture).toBool());
      painter->restore();
      return;
    case PE_FrameFocusRect:
      // Only where the keyboard moved the focus. A list or table rings its current row as a
      // whole itself, so its cells get no ring.
      if (option->state & State_KeyboardFocusChange && !qobject_cast<const QAbstractItemView*>(widget))
        FocusRing::draw(*painter, option->rect, 4);
      // In every other case nothing is drawn, so Fusion's dotted focus rectangle never appears.
      return;
    case PE_Frame:
      // Fusion's frame is drawn first, so the ring lands on top of it.
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      // A framed list that takes Tab shows the focus on its frame, as nothing inside can.
      if (qobject_cast<const QAbstractScrollArea*>(widget) && FocusRing::shows(widget))
        FocusRing::draw(*painter, option->rect, 4);
      return;
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

int Style::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    // Tick boxes and radio (exclusive) indicators share one size.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return kIndicator;
    case PM_ScrollBarExtent:
      // The thickness comes from ThinScrollBar, the same class that draws the bar and places its
      // parts below.
      return ThinScrollBar::extent;
    case PM_DefaultFrameWidth:
      // Room inside a framed list's edge for its focus ring.
      if (qobject_cast<const QAbstractScrollArea*>(widget)) return 3;
      return QProxyStyle::pixelMetric(metric, option, widget);
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

void Style::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                               const QWidget* widget) const {
  // The option is checked to be a slider option before it is dereferenced. Any other control, or a
  // scroll bar without one, goes to Fusion.
  if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option); bar && control == CC_ScrollBar)
    return ThinScrollBar::draw(*bar, *painter);
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect Style::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                            const QWidget* widget) const {
  // Part rects must match what drawComplexControl draws, so both route to ThinScrollBar on the
  // same test.
  if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option); bar && control == CC_ScrollBar)
    return ThinScrollBar::partRect(*bar, part);
  return QProxyStyle::subControlRect(control, option, part, widget);
}

}  // namespace tidra
