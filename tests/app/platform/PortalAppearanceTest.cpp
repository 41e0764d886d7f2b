#include "support/TestMain.h"
#include "platform/PortalAppearance.h"

#include "support/AnswerBeforeWaiting.h"
#include "support/AnsweringThread.h"
#include "support/FakePortal.h"
#include "support/PrivateSessionBus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using namespace tidra;
using tidra::test::FakePortal;
using tidra::test::PrivateSessionBus;
using Scheme = Theme::Scheme;

Q_DECLARE_METATYPE(tidra::Theme::Scheme)

// The desktop's light or dark comes from the XDG desktop portal and is followed while Tidra
// runs; the command line's choice wins over it.
class PortalAppearanceTest : public QObject {
  Q_OBJECT

  std::unique_ptr<PrivateSessionBus> bus;
  std::unique_ptr<FakePortal> portal;
  std::unique_ptr<PortalAppearance> appearance;
  std::vector<Scheme> applied;
  // Whether anything in this process had named QDBusVariant before Tidra's part was made.
  bool variantNamedBefore = false;

  void startPortal(const QVariant& colorScheme) {
    portal = std::make_unique<FakePortal>(bus->connect(QStringLiteral("portal")), colorScheme);
    QVERIFY(portal->isRegistered());
  }
  void follow(std::optional<Scheme> chosen = std::nullopt) {
    appearance->follow(chosen, [this](Scheme scheme) { applied.push_back(scheme); });
  }

private slots:
  void init() {
    bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(bus->isRunning(), qPrintable(bus->error()));
    variantNamedBefore = QMetaType::fromName("QDBusVariant").isValid();
    appearance = std::make_unique<PortalAppearance>(bus->connect(QStringLiteral("tidra")));
    applied.clear();
  }
  void cleanup() {
    appearance.reset();
    portal.reset();
    bus.reset();
  }

  // Qt adds the signal's match only for a slot whose argument types it knows by name. In the
  // program nothing else names QDBusVariant first, so this runs first in a process of its own,
  // before any fake portal or earlier test has named it.
  void aChangeArrivesInAProcessThatNamedNoDBusTypes() {
    QVERIFY2(!variantNamedBefore, "QDBusVariant was named before: this must run first in its process");
    startPortal(2u);
    follow();
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    QTRY_COMPARE(applied, (std::vector{Scheme::light, Scheme::dark}));
  }

  void theStartingAppearanceIsThePortals_data() {
    QTest::addColumn<QVariant>("colorScheme");
    QTest::addColumn<Scheme>("expected");
    QTest::newRow("prefer dark") << QVariant(1u) << Scheme::dark;
    QTest::newRow("prefer light") << QVariant(2u) << Scheme::light;
    QTest::newRow("no preference") << QVariant(0u) << Scheme::light;
    QTest::newRow("a value from a later version") << QVariant(7u) << Scheme::light;
    QTest::newRow("not a number") << QVariant(QStringLiteral("dark")) << Scheme::light;
  }
  void theStartingAppearanceIsThePortals() {
    QFETCH(QVariant, colorScheme);
    QFETCH(Scheme, expected);
    startPortal(colorScheme);
    follow();
    QCOMPARE(applied, std::vector{expected});
    QCOMPARE(portal->reads(), 1);
  }

  // A portal that answers before Tidra starts waiting, as a loaded machine may schedule them:
  // the answer still counts, and the first window is not held up by it.
  void anAnswerBeforeTheWaitCounts() {
    startPortal(1u);
    AnsweringThread answering(*portal);
    QDBusMessage overtaking = QDBusMessage::createMethodCall(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "Read");
    overtaking << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    QDBusConnection tidraBus(QStringLiteral("tidra"));
    AnswerBeforeWaiting early([&] { QCOMPARE(tidraBus.call(overtaking).type(), QDBusMessage::ReplyMessage); });
    QVERIFY(early.isArmed());
    QCOMPARE(appearance->read(std::chrono::seconds(5)), Scheme::dark);
    QVERIFY(early.overtook());
  }

  void withoutAPortalItIsLight() {
    follow();
    QCOMPARE(applied, std::vector{Scheme::light});
  }

  void aChangeWhileRunningIsFollowed_andOtherSettingsAreNot() {
    startPortal(0u);
    follow();
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    QTRY_COMPARE(applied, (std::vector{Scheme::light, Scheme::dark}));
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1u);
    portal->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1u);
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
    QTRY_COMPARE(applied, (std::vector{Scheme::light, Scheme::dark, Scheme::light}));
  }

  // The windows on screen switch with the desktop, as Tidra applies each change.
  void aWindowOnScreenSwitchesWithTheDesktop() {
    startPortal(2u);
    QWidget window;
    window.show();
    appearance->follow(std::nullopt, [](Scheme scheme) { Theme::apply(scheme); });
    QCOMPARE(Theme::schemeOf(&window), Scheme::light);
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    QTRY_COMPARE(Theme::schemeOf(&window), Scheme::dark);
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0u);
    QTRY_COMPARE(Theme::schemeOf(&window), Scheme::light);
  }

  void theCommandLinesChoiceWins() {
    startPortal(1u);
    follow(Scheme::light);
    QCOMPARE(portal->reads(), 0);
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
    // A round trip through the portal: both changes have arrived by the time it answers.
    QCOMPARE(appearance->read(), Scheme::light);
    QCoreApplication::processEvents();
    QCOMPARE(applied, std::vector{Scheme::light});
  }
};

TIDRA_TEST_MAIN(PortalAppearanceTest)
#include "PortalAppearanceTest.moc"
