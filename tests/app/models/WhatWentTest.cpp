#include "support/TestMain.h"
#include "models/WhatWent.h"

#include "support/TempHome.h"

#include <QTest>

using namespace tidra;

// The one rule every list asks after a removal.
class WhatWentTest : public QObject {
  Q_OBJECT

  using Paths = std::vector<std::string>;

private slots:
  // A path seen gone takes what lies in it at once; a place worked in only makes what lies in
  // it worth a look; whole names only.
  void listedPathsAreSortedByWhatTheRemovalSaw() {
    const WhatWent went{{"/h/trashed.mkv", "/h/repo/node_modules"}, {"/h/.cache/pip"}};
    const Paths listed{"/h/trashed.mkv",        "/h/repo/node_modules/a.js", "/h/.cache/pip/http/b.whl",
                       "/h/.cache/pip",         "/h/.cache/pipx/c.whl",     "/h/repo/node_modules_old/d",
                       "/h/trashed.mkv.part"};
    QCOMPARE(went.goneOf(listed), (std::set<std::string>{"/h/trashed.mkv", "/h/repo/node_modules/a.js"}));
    QCOMPARE(went.mayBeGone(listed), (Paths{"/h/.cache/pip/http/b.whl", "/h/.cache/pip"}));
  }

  void aContainerIsTouchedFromAboveAndBelow_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("touched");
    QTest::newRow("holds a file seen gone") << "/h/Documents" << true;
    QTest::newRow("lies in a place") << "/h/.cache/pip/http" << true;
    QTest::newRow("is the place") << "/h/.cache/pip" << true;
    QTest::newRow("holds the place") << "/h/.cache" << true;
    QTest::newRow("a name that only begins alike") << "/h/.cache/pipx" << false;
    QTest::newRow("beside both") << "/h/Music" << false;
  }

  void aContainerIsTouchedFromAboveAndBelow() {
    QFETCH(QString, path);
    QFETCH(bool, touched);
    const WhatWent went{{"/h/Documents/big.iso"}, {"/h/.cache/pip"}};
    QCOMPARE(went.touches(path.toStdString()), touched);
  }

  // Only ENOENT is gone: a path that cannot be looked at may still be there.
  void onlyAFileKnownGoneIsGone() {
    test::TempHome home;
    const auto there = home.file("there.txt", 10);
    const auto gone = home.path("gone.txt");
    const auto goneFolder = home.path("gone/inside.txt");
    const auto unreadable = home.path(std::string(300, 'n') + "/file");
    QCOMPARE(WhatWent::lookedGone({there, gone, goneFolder, unreadable}), (std::set<std::string>{gone, goneFolder}));
  }
};

TIDRA_TEST_MAIN(WhatWentTest)
#include "WhatWentTest.moc"
