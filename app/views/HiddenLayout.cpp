#include "views/HiddenLayout.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

namespace tidra {

namespace {

// A hidden widget only notes a new size; the resize event waits for the show. Sent here
// instead, and marked as sent, as the show would. True if any was sent.
bool sendPendingResizes(QWidget& widget) {
  bool sent = false;
  if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
    widget.setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent event(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &event);
    sent = true;
  }
  if (QLayout* layout = widget.layout()) layout->activate();
  for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->isHidden()) sent = sendPendingResizes(*child) || sent;
  return sent;
}

void sendLayoutRequests(QWidget& widget) {
  QCoreApplication::sendPostedEvents(&widget, QEvent::LayoutRequest);
  for (QWidget* child : widget.findChildren<QWidget*>()) QCoreApplication::sendPostedEvents(child, QEvent::LayoutRequest);
}

}  // namespace

void layOutHidden(QWidget& widget, QSize size) {
  widget.resize(size);
  // A scroll area that finds it needs its scroll bar asks for another pass by a posted layout
  // request, which narrows its content: passes until nothing changes, a few at most.
  for (int pass = 0; pass < 4 && sendPendingResizes(widget); ++pass) sendLayoutRequests(widget);
}

}  // namespace tidra
