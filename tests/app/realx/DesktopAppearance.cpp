// The real program follows the desktop's light and dark while it runs: the XDG desktop portal on
// its session bus announces a change, and the window's own pixels, read back from the X server,
// turn dark and then light again. The program is a process of its own, so nothing this test
// registers can make its D-Bus connection work by chance.

#include "support/FakePortal.h"
#include "support/XSession.h"

#include <QImage>
#include <QTest>

#include <limits>
#include <memory>

using tidra::test::FakePortal;
using tidra::test::XSession;

namespace {

// The portal's color-scheme values.
constexpr uint preferDark = 1, preferLight = 2;

// How light the window looks on the whole, from 0 (black) to 255 (white). The backdrop fills
// most of it, so text and icons move the figure little; the bounds leave a wide margin both ways.
constexpr double lightAbove = 170, darkBelow = 90;

// Of a window that shows nothing (gone, or not mapped), neither bound holds.
double lightness(const QImage& shot) {
  const QImage image = shot.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  long count = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4, ++count) sum += qGray(image.pixel(x, y));
  return count ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

class DesktopAppearance : public QObject {
  Q_OBJECT

  XSession& x;
  std::unique_ptr<FakePortal> portal;
  double shown = 0;  // the lightness of the last look, for the failure's message

public:
  explicit DesktopAppearance(XSession& session) : x(session) {}

private:
  bool looksLight() { return (shown = lightness(x.shot({QPoint(), x.windowSize()}))) > lightAbove; }
  bool looksDark() { return (shown = lightness(x.shot({QPoint(), x.windowSize()}))) < darkBelow; }
  void announce(uint colorScheme) {
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), colorScheme);
  }
  QByteArray said(const char* what) const { return QByteArray(what) + " (lightness " + QByteArray::number(shown) + ')'; }

private slots:
  // The portal is on the bus before the program asks it, and says light.
  void initTestCase() {
    const QString bus = x.startBus();
    QVERIFY2(!bus.isEmpty(), qPrintable(x.problem()));
    portal = std::make_unique<FakePortal>(QDBusConnection::connectToBus(bus, QStringLiteral("portal")), preferLight);
    QVERIFY(portal->isRegistered());
    QVERIFY2(x.startProgram({QStringLiteral("--demo"), QStringLiteral("yes")}), qPrintable(x.problem()));
  }

  void theWindowTurnsDarkAndLightAgainWithTheDesktop() {
    QVERIFY2(x.until([this] { return portal->reads() > 0; }, XSession::startPatience), "the program never asked the portal");
    QVERIFY2(x.until([this] { return looksLight(); }, XSession::startPatience), said("the window did not open light"));
    announce(preferDark);
    QVERIFY2(x.until([this] { return looksDark(); }, XSession::startPatience), said("the window did not turn dark"));
    announce(preferLight);
    QVERIFY2(x.until([this] { return looksLight(); }, XSession::startPatience), said("the window did not turn light again"));
  }
};

int main(int argc, char* argv[]) { return tidra::test::runInSession<DesktopAppearance>(argc, argv); }

#include "DesktopAppearance.moc"
