/*
 * Checks the live Thumbnailer against files made in a temporary home: a saved JPEG shrinks to fit
 * the requested box, and undecodable or missing files give no thumbnail. Icon lookups must return
 * a non-null image even for paths and application names that do not exist.
 */
#include "support/TestMain.h"
#include "platform/Thumbnailer.h"

#include "support/TempHome.h"

#include <QTest>

using namespace tidra;

class ThumbnailerTest : public QObject {
  Q_OBJECT

private slots:
  void decodesPicturesAndRefusesTheRest() {
    test::TempHome home;
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(20, 120, 200));
    const std::string path = home.path("photo.jpg");
    QVERIFY(photo.save(QString::fromStdString(path), "JPG"));
    const auto thumbnailer = Thumbnailer::live();

    const auto picture = thumbnailer->thumbnail(path, QSize(80, 80));
    QVERIFY(picture.has_value());
    // Fitting 640 by 480 into 80 by 80 keeps the 4:3 ratio: both sides scale by 0.125, giving 80
    // by 60.
    QCOMPARE(picture->size(), QSize(80, 60));
    // JPEG is lossy, so the centre's blue only has to come within 16 of the filled 200.
    QVERIFY(qAbs(QColor(picture->pixel(40, 30)).blue() - 200) < 16);

    for (const auto& broken : {home.text("fake.jpg", "not a picture"), home.path("missing.jpg")})
      QVERIFY(!thumbnailer->thumbnail(broken, QSize(80, 80)).has_value());
  }

  void iconsAlwaysGiveAnImage() {
    const auto thumbnailer = Thumbnailer::live();
    const QSize size(64, 64);
    QVERIFY(!thumbnailer->fileIcon("/nowhere/file.pdf", size).isNull());
    QVERIFY(!thumbnailer->typeIcon("/nowhere/file", size).isNull());
    QVERIFY(!thumbnailer->appIcon("org.example.Unknown", size).isNull());
  }

  // A desktop entry's Icon= may name a file of the home that no picture decoder reads.
  void anAppIconFileThatIsNoPictureGivesTheFallback() {
    test::TempHome home;
    const auto thumbnailer = Thumbnailer::live();
    QImage drawn(32, 32, QImage::Format_ARGB32);
    drawn.fill(Qt::red);
    const std::string good = home.path("good.png");
    QVERIFY(drawn.save(QString::fromStdString(good)));
    // A real picture's path is decoded as the icon itself, so its red fill shows at the centre.
    QCOMPARE(QColor(thumbnailer->appIcon(good, QSize(32, 32)).pixel(16, 16)), QColor(Qt::red));
    // One file starts with the PNG signature but holds no image. Each broken entry must still give
    // a non-null fallback, and its path names the failing case.
    for (const auto& broken : {home.text("icon.png", "\x89PNG\r\n\x1a\nnot a picture"), home.text("icon.svg", "<svg"),
                               home.text("icon.xpm", "plain text"), home.path("missing.png")})
      QVERIFY2(!thumbnailer->appIcon(broken, QSize(32, 32)).isNull(), broken.c_str());
  }
};

TIDRA_TEST_MAIN(ThumbnailerTest)
#include "ThumbnailerTest.moc"
