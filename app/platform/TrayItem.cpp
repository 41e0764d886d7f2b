/*
 * Puts the application's icon in the desktop tray, keeps its symbol and tooltip in step with the
 * latest memory and disk readings, and opens or closes a panel beside it on a click. The
 * constructor builds the right-click menu from the given commands, sets the empty readings at once
 * and sends activations to togglePanel. togglePanel builds a fresh panel on each opening and
 * places it. The event filter places the panel again on every resize. The panel is held by a
 * QPointer, so it reads null once the closed panel has deleted itself.
 */
#include "platform/TrayItem.h"

#include "platform/PanelPlacement.h"
#include "views/MenuBarLabel.h"
#include "views/design/Brand.h"
#include "views/design/Symbols.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tidra {

namespace {

constexpr int iconSize = 64;

}  // namespace

TrayItem::TrayItem(std::function<QWidget*()> makePanel, Commands commands, QObject* parent)
    : QObject(parent), makePanel(std::move(makePanel)), contextMenu(std::make_unique<QMenu>()),
      icon(new QSystemTrayIcon(this)) {
  // Each entry calls its command only when one is set, so a default Commands gives entries that do
  // nothing when chosen.
  const auto add = [this](const QString& title, std::function<void()> command) {
    contextMenu->addAction(title, this, [command = std::move(command)] {
      if (command) command();
    });
  };
  add(QStringLiteral("Open Tidra"), std::move(commands.open));
  add(QStringLiteral("Settings…"), std::move(commands.settings));
  contextMenu->addSeparator();
  add(QStringLiteral("Quit Tidra"), std::move(commands.quit));
  icon->setContextMenu(contextMenu.get());
  // Called with no readings so the item has an icon and the bare "Tidra" tooltip before the first
  // reading arrives.
  setReadings(std::nullopt, std::nullopt);
  connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) togglePanel();
  });
}

// openPanel is a QPointer, so nothing is deleted here when the panel has already closed and
// deleted itself.
TrayItem::~TrayItem() { delete openPanel; }

bool TrayItem::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayItem::setReadings(const std::optional<MemorySnapshot>& memory, const std::optional<DiskUsage>& disk) {
  const QString symbol = MenuBarLabel::symbol(memory);
  // Redrawing only when the symbol changes keeps repeated readings from rebuilding the icon.
  if (symbol != shownSymbol) {
    shownSymbol = symbol;
    // Tray icons are drawn by the desktop on its own panel colour; the brand accent reads on both.
    icon->setIcon(Symbols::icon(symbol, Brand::accent(), iconSize));
  }
  // Qt hands every tooltip to the tray host, unchanged or not: over D-Bus, a signal each time.
  if (const QString tip = toolTipFor(disk); tip != icon->toolTip()) icon->setToolTip(tip);
}

QString TrayItem::toolTipFor(const std::optional<DiskUsage>& disk) {
  const QString free = MenuBarLabel::text(disk);
  // An empty text from MenuBarLabel, as when there is no disk reading, gives the bare name.
  return free.isEmpty() ? QStringLiteral("Tidra") : QStringLiteral("Tidra — %1 available").arg(free);
}

void TrayItem::setVisible(bool visible) {
  icon->setVisible(visible);
  // Hiding the icon also closes an open panel, which then deletes itself.
  if (!visible && openPanel) openPanel->close();
}

void TrayItem::togglePanel() {
  // A click while the panel shows only closes it, and WA_DeleteOnClose deletes it, so the next
  // click builds a new one.
  if (openPanel && openPanel->isVisible()) {
    openPanel->close();
    return;
  }
  // A panel that still exists but is hidden is deleted here before its replacement is made.
  delete openPanel;
  openPanel = makePanel();
  openPanel->setAttribute(Qt::WA_DeleteOnClose);
  openPanel->adjustSize();
  // The panel is sized first so the placement works from its real size. The pointer is used where
  // the icon's geometry is not valid.
  place(openPanel, QCursor::pos());
  // Watching the panel lets eventFilter place it again whenever it grows.
  openPanel->installEventFilter(this);
  openPanel->show();
}

bool TrayItem::eventFilter(QObject* watched, QEvent* event) {
  // The panel grows when the check opens: placed again from where it is, it stays on screen.
  if (watched == openPanel && event->type() == QEvent::Resize) place(openPanel, openPanel->pos());
  return QObject::eventFilter(watched, event);
}

void TrayItem::place(QWidget* widget, const QPoint& pointer) const {
  const QRect item = icon->geometry();
  // The screen is chosen by the icon's centre when the tray reports a valid geometry, otherwise by
  // the pointer. Without even a primary screen, nothing is placed.
  QScreen* screen = QGuiApplication::screenAt(item.isValid() ? item.center() : pointer);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  // Capping the height to the available room keeps a growing panel no taller than the screen.
  widget->setMaximumHeight(room.height());
  const QRect frame = PanelPlacement::frame(item, pointer, widget->size(), room);
  // Resizing and moving only on a change ends a loop. A resize here raises a Resize event, which
  // eventFilter answers by placing the panel again.
  if (frame.size() != widget->size()) widget->resize(frame.size());
  if (frame.topLeft() != widget->pos()) widget->move(frame.topLeft());
}

}  // namespace tidra
