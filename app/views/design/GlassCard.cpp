#include "views/design/GlassCard.h"

#include "views/design/Appearance.h"
#include "views/design/CardShadow.h"
#include "views/design/RegionPaint.h"
#include "views/design/Shapes.h"
#include "views/design/Theme.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tidra {

GlassCard* GlassCard::around(QWidget* content, const QMargins& margins) {
  auto* card = new GlassCard(20);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(margins);
  layout->addWidget(content);
  return card;
}

namespace {

// The card's border lies over its content, so it is a child kept on top that lets every
// click through.
class CardBorder : public QWidget {
public:
  CardBorder(qreal radius, QWidget* card) : QWidget(card), radius(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    // A change inside the card, a moving meter or a new figure, leaves the hairline as it is:
    // stroking the whole outline to draw none of it would cost each of its frames.
    if (!GlassCard::reachesEdge(event->region(), size(), radius)) return;
    const bool dark = Theme::schemeOf(this) == Theme::Scheme::dark;
    QLinearGradient light(0, 0, 0, height());
    light.setColorAt(0, QColor::fromRgbF(1, 1, 1, dark ? 0.20f : 0.85f));
    light.setColorAt(1, QColor::fromRgbF(1, 1, 1, dark ? 0.04f : 0.25f));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(light), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(Shapes::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
  }

private:
  qreal radius;
};

}  // namespace

GlassCard::GlassCard(qreal cornerRadius, QWidget* parent)
    : QWidget(parent), radius(cornerRadius) {
  // Made here, not in the initialiser list: its own arrival as a child must find `border` null.
  border = new CardBorder(cornerRadius, this);
  shadow = new CardShadow(this, cornerRadius);
}

bool GlassCard::reachesEdge(const QRegion& dirty, QSize size, qreal radius) {
  // The hairline and its smoothing keep within 2 points of the sides; the corners curve within
  // their reach of each side.
  constexpr int kBand = 2;
  const int corner = static_cast<int>(std::ceil(Shapes::cornerLength(radius))) + kBand;
  const QRect whole(QPoint(0, 0), size);
  QRegion inside = QRegion(whole.adjusted(corner, kBand, -corner, -kBand));
  inside += whole.adjusted(kBand, corner, -kBand, -corner);
  return !(dirty - inside).isEmpty();
}

qreal GlassCard::fillOpacity(bool dark, bool screenshot) {
  if (screenshot) return dark ? 0.62 : 0.78;
  return dark ? 0.55 : 0.72;
}

void GlassCard::paintEvent(QPaintEvent* event) {
  const Theme::Scheme scheme = Theme::schemeOf(this);
  QColor fill = Theme::color(Theme::Role::controlBackground, scheme);
  fill.setAlphaF(static_cast<float>(fillOpacity(scheme == Theme::Scheme::dark, Appearance::screenshotMode())));
  QPainter painter(this);
  // Inside the edge the shape covers every pixel whole: a plain fill of the change gives the same
  // pixels without filling the whole outline for each frame of a meter.
  if (!reachesEdge(event->region(), size(), radius))
    return RegionPaint::byRect(painter, event->region(), [&](const QRect& part) { painter.fillRect(part, fill); });
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(Shapes::roundedRect(rect(), radius), fill);
}

void GlassCard::resizeEvent(QResizeEvent* event) {
  border->setGeometry(rect());
  border->raise();
  QWidget::resizeEvent(event);
}

GlassCard::~GlassCard() { delete shadow; }

bool GlassCard::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
      if (shadow) shadow->follow();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void GlassCard::childEvent(QChildEvent* event) {
  // Content added later would otherwise stack above the border.
  if (event->added() && border && event->child() != border) border->raise();
  QWidget::childEvent(event);
}

}  // namespace tidra
