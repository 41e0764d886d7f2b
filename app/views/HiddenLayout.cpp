#include "views/HiddenLayout.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

namespace tidra {

namespace {

// A hidden widget only notes a new size; the resize event waits for the show. Sent here
// instead, and marked as sent, as the show would.
void sendPendingResizes(QWidget& widget) {
  if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
    widget.setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent event(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &event);
  }
  if (QLayout* layout = widget.layout()) layout->activate();
  for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->isHidden()) sendPendingResizes(*child);
}

}  // namespace

void layOutHidden(QWidget& widget, QSize size) {
  widget.resize(size);
  sendPendingResizes(widget);
}

}  // namespace tidra
