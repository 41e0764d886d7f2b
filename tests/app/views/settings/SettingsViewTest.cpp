/*
 * Checks the settings window: its size, its drawing in the dark scheme, closing from the keyboard,
 * and how each switch and picker reads and writes preferences, asks for notifications and drives
 * the login item and update controller. SettingsRig builds a SettingsView over a MonitorRig's
 * preferences, monitor, scheduler and notifications, plus a fake login item and URL opener; a real
 * login item or an update controller can be passed in. Some slots call LiveLoginItem directly
 * against a temporary folder to check the autostart file it writes, and SettingsTexts is checked
 * on its own for the login hint and weekly status wording. contrast() judges whether the idle
 * picker's text can be read.
 */
#include "support/TestMain.h"
#include "monitor/MonitorFakes.h"

#include "Demo.h"
#include "Updater.h"
#include "platform/AutostartEntry.h"
#include "platform/HomeFolder.h"
#include "platform/LoginItem.h"
#include "platform/UrlOpener.h"
#include "settings/Preference.h"
#include "views/design/GlassCard.h"
#include "views/design/Style.h"
#include "views/design/Theme.h"
#include "views/settings/SettingsTexts.h"
#include "views/settings/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using namespace tidra;
using namespace tidra::test;
using namespace std::chrono_literals;

namespace {

// Records what the view asks of it: `checks` counts manual checks, and `automatic` mirrors the
// switch, starting on.
class FakeUpdates final : public UpdateController {
public:
  void checkForUpdates() override { ++checks; }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
  bool automatic = true;
  int checks = 0;
};

// The settings window over the monitor rig, with fake desktop parts.
struct SettingsRig {
  MonitorRig rig;
  FakeLoginItem fakeLogin;
  FakeUrlOpener urls;
  std::unique_ptr<SettingsView> view;

  // With no login item given, the rig's own fakeLogin is used; updates may be null, and
  // updatesOnlyWithAController shows the update controls are then left out.
  explicit SettingsRig(LoginItem* login = nullptr, UpdateController* updates = nullptr) {
    view = std::make_unique<SettingsView>(
        rig.preferences, *rig.monitor, rig.scheduler,
        SettingsView::Desktop{login ? *login : fakeLogin, rig.notifications, urls, updates,
                              QUrl("https://example.com/feedback")});
  }
  template <class T = QCheckBox>
  T* find(const QString& name) const {
    return view->findChild<T*>(name);
  }
  // Clicks the checkbox with that object name, so the view's own handlers run as they would for a
  // person.
  void toggle(const QString& name) { find(name)->click(); }
};

// The contrast of two colours as the web's accessibility guidelines measure it, from 1 to 21.
double contrast(QRgb one, QRgb other) {
  // Relative luminance: each channel is scaled to 0 to 1, linearized (at or below 0.03928 it is
  // divided by 12.92, above it ((c + 0.055) / 1.055) raised to 2.4), then weighted 0.2126, 0.7152
  // and 0.0722.
  const auto luminance = [](QRgb rgb) {
    const auto linear = [](int channel) {
      const double c = channel / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
  };
  // minmax makes the order of the two arguments irrelevant.
  const auto [dark, light] = std::minmax(luminance(one), luminance(other));
  // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, and two
  // equal colours give 1.
  return (light + 0.05) / (dark + 0.05);
}

}  // namespace

class SettingsViewTest : public QObject {
  Q_OBJECT

private slots:
  void init() { Demo::decide(false); }

  // The form is 460 wide whatever its rows hold, with or without a login problem under its switch,
  // and as tall as its content.
  void formIs460Wide() {
    SettingsRig settings;
    settings.view->show();
    QCoreApplication::processEvents();
    QCOMPARE(settings.view->width(), 460);
    const int plain = settings.view->height();
    // A refused login makes the problem text appear under the switch; the form must grow taller
    // for it but stay 460 wide.
    settings.fakeLogin.failure = "refused";
    settings.toggle("opensAtLogin");
    QCoreApplication::processEvents();
    // The new height can take a few event-loop turns to settle, so this polls.
    QTRY_VERIFY(settings.view->height() > plain);
    QCOMPARE(settings.view->width(), 460);
  }

  // Each section's card casts its shadow on both sides, instead of having it cut straight at the
  // card's edges.
  void eachCardCastsItsShadowOnBothSides() {
    SettingsRig settings;
    settings.view->setPalette(Theme::palette(Theme::Scheme::dark));
    settings.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(settings.view.get()));
    const QImage shot = settings.view->grab().toImage();
    // The window's own background, as a grey level to compare the shadow against.
    const int background = qGray(settings.view->palette().color(QPalette::Window).rgb());
    // The card has no meta-object of its own, so the widgets are told apart by their type.
    std::vector<const GlassCard*> cards;
    for (const QWidget* widget : settings.view->findChildren<QWidget*>())
      if (const auto* card = dynamic_cast<const GlassCard*>(widget)) cards.push_back(card);
    QVERIFY(!cards.empty());
    for (const GlassCard* card : cards) {
      // The card's rectangle in the view's coordinates, where the grab was taken.
      const QRect place(card->mapTo(settings.view.get(), QPoint(0, 0)), card->size());
      // Samples three pixels outside the left and right edges at mid-height; each must be at least
      // five grey levels darker than the background.
      for (const QPoint beside : {QPoint(place.left() - 3, place.center().y()), QPoint(place.right() + 3, place.center().y())})
        QVERIFY2(qGray(shot.pixel(beside * shot.devicePixelRatio())) < background - 4,
                 qPrintable(QStringLiteral("beside the card at %1,%2").arg(beside.x()).arg(beside.y())));
    }
  }

  // The idle picker's words stand out from its face in the dark as clearly as text must (4.5 to 1).
  void theIdlePickerReadsClearlyInTheDark() {
    Style style;  // the program's, which draws the picker as a button
    SettingsRig settings;
    settings.view->setPalette(Theme::palette(Theme::Scheme::dark));
    auto* picker = settings.find<QComboBox>("idleServerHours");
    // Only the picker is given the program's style; the window keeps its own.
    picker->setStyle(&style);
    settings.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(settings.view.get()));
    const QImage shot = picker->grab().toImage();
    // Most of the middle row is the face, which shades from top to bottom.
    std::map<QRgb, int> counts;
    // Counts each colour across the middle row of the picker.
    for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, shot.height() / 2)];
    // The face shades from top to bottom, so no single pixel is sure to be it; the most common
    // colour on the middle row is taken instead.
    const QRgb face = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const double ratio = contrast(face, picker->palette().color(QPalette::ButtonText).rgb());
    // 4.5 to 1 is the bar for body text; on failure the measured ratio is printed.
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
  }

  // The settings window closes as dialogs do, from the keyboard.
  void escapeAndCtrlWCloseTheWindow() {
    SettingsRig settings;
    // Each key closes the window, so it is shown and activated again before the next key.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
      settings.view->show();
      settings.view->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(settings.view.get()));
      // The key goes to a switch inside the window, so it must work while a control has focus.
      QTest::keySequence(settings.find("showInMenuBar"), key);
      // Polls, since hiding may take event-loop turns; on failure the key is named.
      QTRY_VERIFY2(!settings.view->isVisible(), qPrintable(key.toString()));
    }
  }

  void clickingASwitchsLabelTogglesTheSwitch() {
    SettingsRig settings;
    auto* box = settings.find("showInMenuBar");
    QLabel* label = nullptr;
    for (auto* candidate : settings.view->findChildren<QLabel*>())
      if (candidate->text() == QLatin1String("Show Tidra in the tray")) label = candidate;
    QVERIFY(label);
    // The switch starts on, so the first click on its label turns it off and stores false; the
    // second turns it back on.
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QCOMPARE(settings.rig.preferences.boolValue(Preference::showInMenuBar), false);
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(box->isChecked());
  }

  void showsTheDefaultsWithNothingStored() {
    SettingsRig settings;
    const std::pair<QString, bool> expected[] = {
        {"showInMenuBar", true},     {"memoryAlerts", true},     {"diskAlerts", true},
        {"idleServerAlerts", true},  {"idleServerAutoStop", false}, {"weeklyReport", true},
        {"weeklyAutoClean", false},  {"opensAtLogin", false}};
    for (const auto& [name, on] : expected) QCOMPARE(settings.find(name)->isChecked(), on);
    QCOMPARE(settings.find<QComboBox>("idleServerHours")->currentText(), QStringLiteral("2 hours"));
    // Showing the defaults writes nothing to the preferences.
    QVERIFY(settings.rig.preferences.storedValues().isEmpty());
  }

  void controlsWriteTheirKeys() {
    SettingsRig settings;
    auto* hours = settings.find<QComboBox>("idleServerHours");
    QStringList choices;
    for (int i = 0; i < hours->count(); ++i) choices << hours->itemText(i);
    // The picker offers exactly four choices, in this order.
    QCOMPARE(choices, (QStringList{"1 hour", "2 hours", "4 hours", "8 hours"}));
    hours->setCurrentIndex(hours->findText("8 hours"));
    // Choosing an item stores its number of hours at once, with no apply step.
    QCOMPARE(settings.rig.preferences.intValue(Preference::devServerIdleHours), 8);

    // Each switch flips from its default: the two auto switches from off to on, disk alerts from
    // on to off.
    settings.toggle("weeklyAutoClean");
    settings.toggle("idleServerAutoStop");
    settings.toggle("diskAlerts");
    QCOMPARE(settings.rig.preferences.boolValue(Preference::weeklyAutoClean), true);
    // The idle auto-stop switch is stored under stopIdleDevServers.
    QCOMPARE(settings.rig.preferences.boolValue(Preference::stopIdleDevServers), true);
    QCOMPARE(settings.rig.preferences.boolValue(Preference::alertWhenDiskIsLow), false);
  }

  void storedValuesWinOverTheDefaults() {
    SettingsRig settings;
    // The first view is destroyed before the values are written and a new one built, so what the
    // controls show comes from reading the stored preferences at construction.
    settings.view.reset();
    settings.rig.preferences.setInt(Preference::devServerIdleHours, 4);
    settings.rig.preferences.setBool(Preference::showInMenuBar, false);
    settings.view = std::make_unique<SettingsView>(
        settings.rig.preferences, *settings.rig.monitor, settings.rig.scheduler,
        SettingsView::Desktop{settings.fakeLogin, settings.rig.notifications, settings.urls, nullptr, QUrl()});
    QCOMPARE(settings.find<QComboBox>("idleServerHours")->currentText(), QStringLiteral("4 hours"));
    QCOMPARE(settings.find("showInMenuBar")->isChecked(), false);
  }

  // prepared counts requests for notification permission.
  void turningAnAlertOnAsksForNotificationsAgain() {
    SettingsRig settings;
    // Turning an alert off asks nothing; turning it back on asks once.
    settings.toggle("diskAlerts");  // off: asks nothing
    QCOMPARE(settings.rig.notifications.prepared, 0);
    settings.toggle("diskAlerts");
    QCOMPARE(settings.rig.notifications.prepared, 1);
    settings.toggle("weeklyAutoClean");  // no alert behind it
    QCOMPARE(settings.rig.notifications.prepared, 1);
  }

  void theMenuBarSwitchTellsTheTrayAtOnce() {
    SettingsRig settings;
    // The switch starts on, so one click must emit exactly once, with false.
    QSignalSpy shown(settings.view.get(), &SettingsView::showInMenuBarChanged);
    settings.toggle("showInMenuBar");
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), false);
  }

  void aRefusedLoginItemShowsWhyAndTheRealState() {
    SettingsRig settings;
    // The fake refuses with this reason and reports this folder as where its entry goes.
    settings.fakeLogin.failure = QStringLiteral("Permission denied.");
    settings.fakeLogin.place = QString::fromStdString(sys::homeFolder()) + "/dotfiles/config/autostart";
    settings.toggle("opensAtLogin");
    // After the refusal the switch shows the login item's real state, off, not what was clicked.
    QCOMPARE(settings.find("opensAtLogin")->isChecked(), false);
    auto* problem = settings.find<QLabel>("loginProblem");
    QVERIFY(!problem->isHidden());
    // The folder under home is named with ~.
    QCOMPARE(problem->text(), QStringLiteral("The system refused: Permission denied. Check that "
                                             "~/dotfiles/config/autostart can be written."));

    // With the failure cleared, the next click succeeds, the switch turns on and the problem text
    // hides.
    settings.fakeLogin.failure.reset();
    settings.toggle("opensAtLogin");
    QCOMPARE(settings.find("opensAtLogin")->isChecked(), true);
    QVERIFY(problem->isHidden());
  }

  void theLoginSwitchWritesAndRemovesAValidAutostartEntry() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/config/autostart/tidra.desktop";
    // The program path holds a space, double quotes, a percent sign, a dollar sign and a
    // backslash; reading the entry back must give the same path, so writing and reading agree on
    // escaping them.
    const QString program = dir.path() + "/my apps/Tidra \"100%\" $HOME\\bin";
    LiveLoginItem login(file, program);
    SettingsRig settings(&login);
    settings.toggle("opensAtLogin");
    QVERIFY(settings.find("opensAtLogin")->isChecked());
    const auto entry = sys::readAutostartEntry(file.toStdString());
    QVERIFY(entry);
    QCOMPARE(entry->name, std::string("Tidra"));
    QVERIFY(entry->enabled);
    QCOMPARE(entry->program, std::optional(program.toStdString()));

    // Turning the switch off deletes the entry file rather than leaving it switched off.
    settings.toggle("opensAtLogin");
    QVERIFY(!QFile::exists(file));
    QVERIFY(!settings.find("opensAtLogin")->isChecked());
    QVERIFY(settings.find<QLabel>("loginProblem")->isHidden());
  }

  void aLoginItemThatCannotBeWrittenStaysOff() {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/config");
    // A regular file named config stands where the folder must go, so the autostart folder cannot
    // be created.
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    LiveLoginItem login(dir.path() + "/config/autostart/tidra.desktop", "/usr/bin/tidra");
    // setEnabled returns a value when it fails, and the item must still read as off.
    QVERIFY(login.setEnabled(true).has_value());
    QVERIFY(!login.isEnabled());
  }

  void aSwitchedOffEntryCountsAsOff() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/tidra.desktop";
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The file exists and names the program, but Hidden=true marks it switched off.
    out.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/tidra\nHidden=true\n");
    out.close();
    QVERIFY(!LiveLoginItem(file, "/usr/bin/tidra").isEnabled());
  }

  void weeklyRowFollowsTheMonitor() {
    // In demo mode the weekly check runs on the test clock and stores no date.
    Demo::decide(true);
    SettingsRig settings;
    auto* status = settings.find<QLabel>("weeklyStatus");
    auto* button = settings.find<QPushButton>("weeklyCheckNow");
    QCOMPARE(status->text(), QStringLiteral("Not checked yet"));
    QCOMPARE(button->text(), QStringLiteral("Check Now"));
    button->click();
    // While the check runs, the button reads "Checking…" and cannot be pressed again.
    QCOMPARE(button->text(), QStringLiteral("Checking…"));
    QVERIFY(!button->isEnabled());
    // 1500 ms of test time let the demo check finish.
    settings.rig.scheduler.advance(1500ms);
    QTRY_COMPARE(button->text(), QStringLiteral("Check Now"));
    QVERIFY(button->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("Not checked yet"));  // the demo stores no date
  }

  void aWeeklyCheckShowsItsDateAsItStarts() {
    SettingsRig settings;
    settings.find<QPushButton>("weeklyCheckNow")->click();
    // Outside demo mode the date is recorded as the check starts, so the status reads as checked
    // just now before the check ends.
    const auto now = settings.rig.scheduler.now();
    QCOMPARE(settings.find<QLabel>("weeklyStatus")->text(), SettingsTexts::weeklyStatus(now, now));
    // Waits until the monitor reports the check finished.
    QTRY_VERIFY(!settings.rig.monitor->isCheckingWeekly());
  }

  // The hint names the folder the entry really goes in, wherever XDG_CONFIG_HOME moved it.
  void theLoginHintNamesTheAutostartFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("named");
    QTest::newRow("default") << "/home/ann/.config/autostart" << "/home/ann" << "~/.config/autostart";
    QTest::newRow("moved inside home") << "/home/ann/dotfiles/config/autostart" << "/home/ann" << "~/dotfiles/config/autostart";
    QTest::newRow("outside home") << "/srv/ann-config/autostart" << "/home/ann" << "/srv/ann-config/autostart";
    // /home/anna begins with the text /home/ann but is not inside it, so the hint keeps the full
    // path; only a prefix ending at a path separator is shortened to ~.
    QTest::newRow("sibling of home") << "/home/anna/.config/autostart" << "/home/ann" << "/home/anna/.config/autostart";
  }

  void theLoginHintNamesTheAutostartFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, home);
    QFETCH(QString, named);
    QCOMPARE(SettingsTexts::loginProblem("Read-only file system.", folder, home.toStdString()),
             "The system refused: Read-only file system. Check that " + named + " can be written.");
  }

  void weeklyStatusTexts() {
    // The same fixed instant as the projects texts use; three days before it must read "Last
    // checked 3 days ago".
    const SettingsTexts::Date now{1'800'000'000s};
    QCOMPARE(SettingsTexts::weeklyStatus(std::nullopt, now), QStringLiteral("Not checked yet"));
    QCOMPARE(SettingsTexts::weeklyStatus(now - 3 * 86'400s, now), QStringLiteral("Last checked 3 days ago"));
    QCOMPARE(SettingsTexts::weeklyButton(true), QStringLiteral("Checking…"));
  }

  void updatesOnlyWithAController() {
    SettingsRig without;
    // With no controller, the automatic-update switch is left out of the form.
    QVERIFY(!without.find("checksForUpdates"));
    FakeUpdates updates;
    SettingsRig with(nullptr, &updates);
    auto* automatic = with.find("checksForUpdates");
    // The switch shows the controller's current setting, on, and a click writes false back to it.
    QVERIFY(automatic->isChecked());
    automatic->click();
    QCOMPARE(updates.automatic, false);
    with.find<QPushButton>("updatesCheckNow")->click();
    // Check Now asks the controller once per click.
    QCOMPARE(updates.checks, 1);
  }

  void feedbackOpensTheFeedbackPage() {
    SettingsRig settings;
    settings.find<QPushButton>("sendFeedback")->click();
    // The button opens exactly the feedback URL given in the rig's Desktop, once.
    QCOMPARE(settings.urls.opened, (QList<QUrl>{QUrl("https://example.com/feedback")}));
  }
};

TIDRA_TEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
