/*
 * Qt Test suite that drives the design widgets and checks what they draw and how they behave:
 * cards and their shadows, scroll areas and bars, empty states, keyed row lists, buttons, focus
 * order, segmented control, cached painting, springs, fades, gauges, labels and the confirmation
 * dialog. The helpers above the test class build fixtures the tests share: a widget that counts
 * its renders, a guard that forces motion on, a colour tolerance check, a paint device that counts
 * outline and image draws, a card scene, a check-box row list, a thread-id snapshot and a region
 * of row figures. Several tests switch process-wide state (screenshot mode, the motion variable,
 * the theme) and put it back before they check anything. Each `_data` slot feeds the test of the
 * same name through QFETCH.
 */
#include "support/TestMain.h"
#include "support/ScreenRender.h"
#include "views/design/Appearance.h"
#include "views/design/Backdrop.h"
#include "views/design/CachedPaintWidget.h"
#include "views/design/Button.h"
#include "views/design/CardShadow.h"
#include "views/design/ClearScroll.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/EmptyState.h"
#include "views/design/GlassCard.h"
#include "views/design/KeyedRowList.h"
#include "views/design/MeterBar.h"
#include "views/design/Motion.h"
#include "views/design/RingGauge.h"
#include "views/design/SegmentedControl.h"
#include "views/design/Spring.h"
#include "views/design/StyledLabel.h"
#include "views/design/Theme.h"
#include "views/overview/MeterRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>

using namespace tidra;

namespace {

// Counts every call the base class makes to render, so a test can tell whether a grab rebuilt the
// cached image or reused it; `invalidate` is lifted to public so the test can force a rebuild.
class CountingWidget : public CachedPaintWidget {
public:
  // Rises by one per rebuild and never resets; the cache test reads it after each grab.
  int renders = 0;
  using CachedPaintWidget::invalidate;

protected:
  // Paints nothing, since only the number of calls is checked.
  void render(QPainter&, const QSizeF&) override { ++renders; }
};

// Motion on for one test, whatever the environment says.
class MotionOn {
public:
  // Keeps whatever value the variable had, then sets it to "0" for as long as this object lives.
  MotionOn() : saved(qgetenv("TIDRA_REDUCE_MOTION")) { qputenv("TIDRA_REDUCE_MOTION", "0"); }
  // Writes the kept value back, so motion returns to what it was when the guard goes out of scope.
  ~MotionOn() { qputenv("TIDRA_REDUCE_MOTION", saved); }

private:
  QByteArray saved;
};

// Ignores alpha and allows each channel to differ by at most 11. For example, (195, 35, 30)
// matches (200, 30, 30), while (212, 30, 30) does not, because 12 is not below 12.
bool closeTo(QRgb pixel, const QColor& color) {
  return std::abs(qRed(pixel) - color.red()) < 12 && std::abs(qGreen(pixel) - color.green()) < 12 &&
         std::abs(qBlue(pixel) - color.blue()) < 12;
}


// A paint device that counts what is drawn on it: outlines (filled or stroked paths and
// polygons) and images; rectangles, lines and text go uncounted.
class DrawCounter : public QPaintDevice {
public:
  // The size is what `metric` reports as width and height, so a render onto this device lays out
  // like the widget it copies.
  explicit DrawCounter(QSize size) : size(size) {}
  int outlines() const { return engine.outlines; }
  int images() const { return engine.images; }
  // Hands out the mutable engine from a const method. That is why the counts can grow while
  // painting through a const device.
  QPaintEngine* paintEngine() const override { return &engine; }

protected:
  // Fixed at 96 dpi, 32-bit depth and a pixel ratio of 1, so drawing onto it is unscaled and the
  // counts do not depend on the screen.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size.width();
      case PdmHeight: return size.height();
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return QPaintDevice::metric(metric);
    }
  }

private:
  // Claims every paint feature, so QPainter passes paths, polygons and images straight to these
  // overrides instead of emulating them with simpler calls. Rectangles, lines and text are
  // swallowed without being counted.
  struct Engine : QPaintEngine {
    Engine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }
    void drawPath(const QPainterPath&) override { ++outlines; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++outlines; }
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++images; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++images; }
    int outlines = 0;
    int images = 0;
  };
  QSize size;
  // Mutable because `paintEngine` is const but the counters must change as drawing goes on.
  mutable Engine engine;
};

// A window holding one card, its shadow and a bar inside it.
struct CardScene {
  // Puts the card at x 40 to 360 and y 40 to 240 in a 400 by 300 window. The test regions refer to
  // these edges: (100, 36) crosses the top edge at y 40, and (100, 236) runs past the bottom at y
  // 240 into the shadow.
  CardScene() {
    window.resize(400, 300);
    // The window paints its own background, so grabs and partial renders include what lies under
    // the card and its shadow.
    window.setAutoFillBackground(true);
    card->setGeometry(40, 40, 320, 200);
  }
  QWidget window;
  // Parented to the window, so the card is destroyed with the scene.
  GlassCard* card = new GlassCard(20, &window);
};

// A list whose rows are check boxes named by their ids, noting each id a row is made for.
KeyedRowList* checkBoxRows(QWidget& host, QStringList& made) {
  // The factory captures `host` and `made` by reference, so both must outlive every row the list
  // asks for. Each row is a check box whose text is its id, and each call appends that id to
  // `made`.
  return new KeyedRowList(
      [&](const QString& id) {
        made.append(id);
        return new QCheckBox(id, &host);
      },
      &host);
}

// The threads of this process, pooled ones waiting for work included.
// The ids of this process's threads; one of another test may end meanwhile, so a test looks
// for ids that came, not at their number.
QSet<QString> threadIds() {
  // Each entry under /proc/self/task is one thread of this process. Where that directory does not
  // exist the list is empty, and so is the set.
  const auto ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  return QSet<QString>(ids.begin(), ids.end());
}

// The figures of eight rows of a list, one under the other: small parts, 170 lines from first to last.
QRegion rowFigures() {
  QRegion rows;
  // Rows start at y 60 and are 22 apart: 60, 82, …, 214. The last row ends at 214 + 16 = 230,
  // which is 170 lines below the first row's top. All rows sit at x 200 and are 110 wide.
  for (int k = 0; k < 8; ++k) rows += QRect(200, 60 + 22 * k, 110, 16);
  return rows;
}

}  // namespace

// Declared in this source file, so the moc output included at the end supplies its meta-object and
// makes the private slots runnable as tests.
class DesignWidgetsTest : public QObject {
  Q_OBJECT

private slots:
  // Runs once before any test. It fixes the light scheme and screenshot mode off, so palette and
  // pixel checks start from a known state.
  void initTestCase() {
    Theme::apply(Theme::Scheme::light);
    Appearance::setScreenshotMode(false);
  }

  // QFontInfo reports the family actually matched, not the one requested, so these checks fail
  // unless `loadFonts` really made the font available. Headline is also checked to resolve to
  // DemiBold weight.
  void textIsSetInInter() {
    QVERIFY(Theme::loadFonts());
    for (const auto style : {Theme::TextStyle::largeTitle, Theme::TextStyle::headline, Theme::TextStyle::caption})
      QCOMPARE(QFontInfo(Theme::font(style)).family(), QStringLiteral("Inter"));
    QCOMPARE(QFontInfo(Theme::font(Theme::TextStyle::headline)).weight(), static_cast<int>(QFont::DemiBold));
  }

  // The card's fill over a black window: the control background at the fill's opacity.
  void glassCardFill_data() {
    // `gray` is the expected qGray of the card's centre pixel; the test allows a difference of 2.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<int>("gray");
    // These values follow from the tags over black: 255 × 0.78 ≈ 199; 255 × 0.118 ≈ 30, and 30 ×
    // 0.62 ≈ 19.
    QTest::newRow("screenshot, light: white at 0.78") << false << true << 199;
    QTest::newRow("screenshot, dark: 0.118 white at 0.62") << true << true << 19;
    QTest::newRow("live, light: translucent white") << false << false << 184;
  }

  void glassCardFill() {
    QFETCH(bool, dark);
    QFETCH(bool, screenshot);
    QFETCH(int, gray);
    // Screenshot mode is global. It is switched back right after the grab and before any check, so
    // a failed check cannot leave it on for later tests.
    Appearance::setScreenshotMode(screenshot);
    QWidget window;
    // A black window makes the card's fill blend over zero, so the centre gray is the fill colour
    // times its opacity.
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    window.resize(200, 200);
    auto* card = new GlassCard(20, &window);
    // Only the card gets the scheme's palette; the window stays black.
    card->setPalette(Theme::palette(dark ? Theme::Scheme::dark : Theme::Scheme::light));
    card->setGeometry(40, 40, 120, 120);
    const QImage image = window.grab().toImage();
    Appearance::setScreenshotMode(false);
    // The grab is in device pixels. The logical point (100, 100), the card's centre, is scaled by
    // the ratio before sampling.
    const int dpr = static_cast<int>(image.devicePixelRatio());
    QVERIFY2(std::abs(qGray(image.pixel(100 * dpr, 100 * dpr)) - gray) <= 2,
             qPrintable(QString::number(qGray(image.pixel(100 * dpr, 100 * dpr)))));
  }

  // Lists and pages on cards: the card's colour shows through the scroll area and its page.
  void scrollAreaShowsWhatLiesBehind() {
    QWidget window;
    QPalette card;
    card.setColor(QPalette::Window, QColor(200, 30, 30));
    window.setPalette(card);
    window.setAutoFillBackground(true);
    window.resize(200, 200);
    // The scroll area gets the theme palette, whose background would hide the window.
    // `showThrough` must leave the red behind the area visible at the centre, through both the
    // viewport and the page.
    auto* scroll = new QScrollArea(&window);
    scroll->setPalette(Theme::palette(Theme::Scheme::light));
    showThrough(scroll, new QWidget);
    scroll->setGeometry(20, 20, 160, 160);
    const QImage image = window.grab().toImage();
    const int dpr = static_cast<int>(image.devicePixelRatio());
    QVERIFY2(closeTo(image.pixel(100 * dpr, 100 * dpr), QColor(200, 30, 30)),
             qPrintable(QColor(image.pixel(100 * dpr, 100 * dpr)).name()));
  }

  // Thin bars without arrows, clear of the card's rounded corners, and only when there is more
  // to see than fits.
  void scrollBarsAreThinAndOnlyThereWhenNeeded() {
    // Applied again so the scroll bar metrics come from the light theme, whatever test ran before.
    Theme::apply(Theme::Scheme::light);
    QWidget window;
    window.resize(300, 300);
    auto* scroll = new QScrollArea(&window);
    auto* content = new QWidget;
    content->setMinimumHeight(100);
    showThrough(scroll, content);
    scroll->setGeometry(0, 0, 300, 300);
    // The window is shown and exposed so that bar visibility reflects a real layout: 100 lines of
    // content fit in 300, so there is no bar yet.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!scroll->verticalScrollBar()->isVisible());

    // Processing events lets the scroll area lay out again with 1200 lines, which no longer fit,
    // so the bar appears.
    content->setMinimumHeight(1200);
    QApplication::processEvents();
    QScrollBar* bar = scroll->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->width(), 10);
    // Builds the same style option the bar paints with, so the style's `subControlRect` answers
    // for this bar's range and page step.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    // Checked at both ends of the range: no room for arrow buttons, and the handle stays at least
    // 12 pixels from each end of the bar.
    for (const int value : {bar->minimum(), bar->maximum()}) {
      option.sliderPosition = option.sliderValue = value;
      for (const auto arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
      const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
      // The 12-pixel inset at both ends leaves a handle run of height minus 24. For example, a
      // 300-high bar gives a run of 276, and a quarter of that is 69.
      QVERIFY(handle.top() >= 12);
      QVERIFY(handle.bottom() < bar->height() - 12);
      // A quarter of the content is visible: the handle is a quarter of its run.
      QVERIFY(std::abs(handle.height() - (bar->height() - 24) / 4) <= 2);
    }
  }

  // Centred, a wrapped description must still get every line it needs, in the narrowest pane.
  void emptyStateShowsItsWholeDescription_data() {
    // `width` is the window width; every row uses 600.
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("width");
    QTest::newRow("one short line") << "Try a smaller minimum size." << 600;
    QTest::newRow("two lines") << "Build daemons, language servers, dev servers, emulators, simulators and Docker show up here while they run." << 600;
    QTest::newRow("a paragraph in the narrowest pane")
        << "Finds dependencies and build output you can regenerate, and git worktrees you have finished with. "
           "Sizes count files shared between folders once, so they show what deleting really frees."
        << 600;
  }

  void emptyStateShowsItsWholeDescription() {
    QFETCH(QString, description);
    QFETCH(int, width);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // The description label is found afterwards by matching its text among the window's labels.
    column->addWidget(new EmptyState("doc", "Nothing here", description));
    window.resize(width, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* text = nullptr;
    for (auto* label : window.findChildren<QLabel*>())
      if (label->text() == description) text = label;
    QVERIFY(text);
    // `heightForWidth` gives the height the wrapped text needs at the label's current width. A
    // shorter label would cut off its last lines.
    QVERIFY2(text->height() >= text->heightForWidth(text->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
    QVERIFY(text->width() <= width);
    // The name comes from the data tag with spaces turned into hyphens, for example
    // "empty-state-two-lines".
    test::renderIfAsked(window, QStringLiteral("empty-state-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
  }

  void cardShadowFollowsItsCard() {
    QWidget window, other;
    window.resize(400, 300);
    other.resize(400, 300);
    // Made without a parent, and the check below finds no shadow in the window while the card has
    // none.
    auto* card = new GlassCard(20);
    QCOMPARE(window.findChild<CardShadow*>(), nullptr);
    card->setParent(&window);
    card->setGeometry(50, 40, 200, 100);
    window.show();
    card->show();
    // A QPointer, so the shadow's deletion with the card can be seen at the end.
    QPointer<CardShadow> shadow = window.findChild<CardShadow*>();
    QVERIFY(shadow);
    const int m = CardShadow::kMargin;
    // The shadow's rectangle is the card's rectangle grown by `kMargin` on every side.
    QCOMPARE(shadow->geometry(), QRect(50 - m, 40 - m, 200 + 2 * m, 100 + 2 * m));
    QVERIFY(shadow->isVisible());
    // Just under the card in the stacking order.
    const auto siblings = window.children();
    // `children()` follows stacking order, so the shadow's index just before the card's means it
    // is painted immediately beneath it.
    QCOMPARE(siblings.indexOf(shadow) + 1, siblings.indexOf(card));

    card->move(60, 60);
    QCOMPARE(shadow->geometry().topLeft(), QPoint(60 - m, 60 - m));
    card->hide();
    QVERIFY(!shadow->isVisible());
    card->show();
    // Reparenting the card moves the shadow to the new parent as well.
    card->setParent(&other);
    QCOMPARE(shadow->parentWidget(), &other);
    delete card;
    QVERIFY(shadow.isNull());
  }

  void shadowBlurSpreadsEvenly() {
    // A 41 by 41 clear image with an 11 by 11 black square from 15 to 25, centred at 20. This
    // leaves room on every side for the blur to spread and be measured.
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(15, 15, 11, 11), Qt::black);
    painter.end();
    // After the blur, the centre is softened but still dense, alpha reaches x 12 (three pixels
    // outside the square), both axes are symmetric, the corner stays clear, and alpha falls
    // steadily outward from the centre.
    CardShadow::blurAlpha(image, 3);
    auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    QVERIFY(alpha(20, 20) > 150);
    QVERIFY(alpha(20, 20) < 255);
    QVERIFY(alpha(12, 20) > 0);
    QCOMPARE(alpha(12, 20), alpha(28, 20));
    QCOMPARE(alpha(20, 12), alpha(20, 28));
    QCOMPARE(alpha(0, 0), 0);
    QVERIFY(alpha(20, 20) > alpha(14, 20) && alpha(14, 20) > alpha(10, 20));
  }

  // Cards share one blur, laid out around each: the same pixels as blurring the card's own.
  void sharedShadowIsTheCardsOwnBlur_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("set card") << QSize(760, 290) << qreal(18) << false << qreal(1);
    QTest::newRow("set card, dark, scale 2") << QSize(760, 290) << qreal(18) << true << qreal(2);
    // 60 + 2 × 48 + 1 gives a 157 by 157 card.
    QTest::newRow("just large enough") << QSize(60 + 2 * 48 + 1, 60 + 2 * 48 + 1) << qreal(18) << false << qreal(1);
    QTest::newRow("tall narrow, scale 3") << QSize(250, 900) << qreal(20) << false << qreal(3);
  }

  void sharedShadowIsTheCardsOwnBlur() {
    QFETCH(QSize, size);
    QFETCH(qreal, radius);
    QFETCH(bool, dark);
    QFETCH(qreal, ratio);
    // Sized in device pixels with the ratio set on the image, so the painter works in logical
    // units exactly as it would on a scaled screen.
    QImage painted(size * ratio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    // `paintShared` returns true when it drew the shadow from the shared blur. The test then
    // requires exact pixel equality with `blurred`, with no tolerance.
    QVERIFY(CardShadow::paintShared(painter, size, radius, dark, ratio));
    painter.end();
    QCOMPARE(painted, CardShadow::blurred(size, radius, dark, ratio));
  }

  // A repaint of part of a card, as a meter's frame or a new figure asks, gives the pixels a
  // repaint of the whole gives: inside it, across its edge, at a corner, in its shadow.
  void partOfACardRepaintsAsTheWhole_data() {
    QTest::addColumn<QRegion>("part");
    // Coordinates are those of `CardScene`: the card spans 40 to 360 across and 40 to 240 down.
    QTest::newRow("a meter inside") << QRegion(200, 120, 110, 5);
    QTest::newRow("across the top edge") << QRegion(100, 36, 200, 10);
    QTest::newRow("a corner") << QRegion(36, 36, 30, 30);
    QTest::newRow("the shadow below") << QRegion(100, 236, 200, 30);
    QTest::newRow("inside, two places") << QRegion(80, 100, 40, 8) + QRegion(300, 200, 40, 8);
    QTest::newRow("the figures of eight rows") << rowFigures();
  }

  void partOfACardRepaintsAsTheWhole() {
    QFETCH(QRegion, part);
    CardScene scene;
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    const QImage whole = scene.window.grab().toImage();
    // The copy is spoiled with magenta inside the region. Any pixel the partial render fails to
    // repaint stays magenta and breaks the equality.
    QImage patched = whole;
    {
      QPainter spoil(&patched);
      for (const QRect& rect : part) spoil.fillRect(rect, Qt::magenta);
    }
    // The region's corner lands at the offset given.
    scene.window.render(&patched, part.boundingRect().topLeft(), part);
    QCOMPARE(patched, whole);
  }

  // A frame of a meter inside a card neither fills nor strokes the card's outline, and draws
  // only the piece of the shadow under it.
  void aChangeInsideACardDrawsNoOutline() {
    CardScene scene;
    // Sized like the window. Only the given region is rendered, at the same offset, so only draws
    // that touch that strip are counted.
    DrawCounter inside(scene.window.size());
    scene.window.render(&inside, QPoint(150, 120), QRegion(150, 120, 110, 5));
    QCOMPARE(inside.outlines(), 0);
    // Inside the card, the only counted draw is one image, the piece of shadow, and no path or
    // polygon.
    QCOMPARE(inside.images(), 1);
    DrawCounter edge(scene.window.size());
    scene.window.render(&edge, QPoint(100, 36), QRegion(100, 36, 200, 10));
    // A strip across the card's top edge is expected to produce exactly two outline draws.
    QCOMPARE(edge.outlines(), 2);
  }

  // The window's backdrop, a card and its shadow under a change of many rows' figures draw on
  // this thread: Qt hands a draw under many small parts to helper threads, and waking them at
  // every reading cost more than the drawing.
  void aChangeOfManyRowsWakesNoHelperThread() {
    QWidget window;
    window.resize(400, 300);
    (new Backdrop(&window))->setGeometry(window.rect());
    (new GlassCard(20, &window))->setGeometry(40, 40, 320, 220);
    // A full render first, and a wait for the global pool to finish, so any thread a first paint
    // starts already exists in the baseline.
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    QThreadPool::globalInstance()->waitForDone();
    const QSet<QString> threads = threadIds();
    const QRegion rows = rowFigures();
    window.render(&image, rows.boundingRect().topLeft(), rows);
    // The set difference holds only ids that appeared during the partial render. Threads that
    // ended in the meantime do not affect it.
    QCOMPARE(threadIds() - threads, QSet<QString>());
  }

  void smallCardsAndFractionalScalesBlurTheirOwn() {
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Both calls decline: a 100 by 300 card, and a 300 by 300 card at ratio 1.25. Declining means
    // drawing nothing, so the pixel checked below stays fully transparent.
    QVERIFY(!CardShadow::paintShared(painter, QSize(100, 300), 18, false, 1));
    QVERIFY(!CardShadow::paintShared(painter, QSize(300, 300), 18, false, 1.25));
    painter.end();
    QCOMPARE(image.pixel(150, 150), qRgba(0, 0, 0, 0));
  }

  void keyedRowsSurviveRefreshes() {
    QStringList made;
    QWidget host;
    auto* list = checkBoxRows(host, made);
    // The layout is made after the list, then the list is added to it.
    new QVBoxLayout(&host);
    host.layout()->addWidget(list);
    list->setKeys({"a", "b", "c"});
    auto* b = qobject_cast<QCheckBox*>(list->row("b"));
    b->setChecked(true);
    QPointer<QWidget> c = list->row("c");

    // The duplicate "b" is kept once, at its first position, and "c" is dropped. `made` shows the
    // factory ran only for the new "d": the existing rows, including the checked "b", carry over.
    list->setKeys({"d", "b", "a", "b"});
    QCOMPARE(made, (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(list->keys(), (QStringList{"d", "b", "a"}));
    QCOMPARE(list->row("b"), b);
    QVERIFY(b->isChecked());
    QCOMPARE(list->row("c"), nullptr);
    // The dropped row is deleted later, so posted DeferredDelete events are flushed before
    // checking that the QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(c.isNull());

    host.resize(200, 200);
    host.show();
    // Both layouts are activated so that row positions reflect the new key order before `y()` is
    // compared.
    host.layout()->activate();
    list->layout()->activate();
    QVERIFY(list->row("d")->y() < list->row("b")->y());
    QVERIFY(list->row("b")->y() < list->row("a")->y());

    // An empty key list leaves no keys and no row for any id.
    list->setKeys({});
    QVERIFY(list->keys().isEmpty());
    QCOMPARE(list->row("a"), nullptr);
  }

  // A departing row serves a new id when the owner takes it; one under the pointer or holding
  // the focus departs as ever.
  void departingRowsServeNewIds() {
    // `taken` is what the reuse callback answers, `underPointer` and `focused` set up "b" before
    // it departs, and `passedOn` is whether "b" is expected to become "c"'s row.
    const struct {
      const char* what;
      bool taken;
      bool underPointer;
      bool focused;
      bool passedOn;
    } cases[] = {
        {"taken", true, false, false, true},
        {"declined by the owner", false, false, false, false},
        {"under the pointer", true, true, false, false},
        {"holding the focus", true, false, true, false},
    };
    for (const auto& c : cases) {
      QWidget host;
      new QVBoxLayout(&host);
      QStringList made;
      auto* list = checkBoxRows(host, made);
      host.layout()->addWidget(list);
      // The callback captures the case by reference. It relabels the row only when it accepts it,
      // so a reused row reads "c".
      list->setReuse([&](QWidget* row, const QString& id) {
        if (c.taken) static_cast<QCheckBox*>(row)->setText(id);
        return c.taken;
      });
      host.show();
      list->setKeys({"a", "b"});
      QPointer<QWidget> b = list->row("b");
      // Hover is set directly through the attribute, with no real pointer movement.
      b->setAttribute(Qt::WA_UnderMouse, c.underPointer);
      if (c.focused) {
        // The window is made active because focus is granted only in an active window.
        QApplication::setActiveWindow(&host);
        b->setFocus();
        QVERIFY2(b->hasFocus(), c.what);
      }
      // "b" departs as "c" arrives. Either "b" is handed to "c", or "c" gets a new row from the
      // factory and "b" is deleted.
      list->setKeys({"a", "c"});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCOMPARE(list->keys(), (QStringList{"a", "c"}));
      // When passed on, "c"'s row is the old "b", that widget survives the deferred deletes, and
      // the factory was not called for "c". Otherwise all three are reversed.
      QVERIFY2((list->row("c") == b.data()) == c.passedOn, c.what);
      QVERIFY2(b.isNull() != c.passedOn, c.what);
      QCOMPARE(made, c.passedOn ? QStringList({"a", "b"}) : QStringList({"a", "b", "c"}));
      // In every case the row for "c" shows "c" and is visible.
      QCOMPARE(static_cast<QCheckBox*>(list->row("c"))->text(), QStringLiteral("c"));
      QVERIFY2(list->row("c")->isVisible(), c.what);
    }
  }

  // A row whose id vanished with none arriving waits hidden, and serves the next id to come,
  // however many refreshes later; only so many wait.
  void leftOverRowsWaitHiddenForLaterIds() {
    QWidget host;
    new QVBoxLayout(&host);
    QStringList made;
    auto* list = checkBoxRows(host, made);
    host.layout()->addWidget(list);
    // Always accepts, so every departing row can be handed to the next id.
    list->setReuse([](QWidget* row, const QString& id) {
      static_cast<QCheckBox*>(row)->setText(id);
      return true;
    });
    host.show();
    list->setKeys({"a", "b"});
    QPointer<QWidget> b = list->row("b");
    // Two refreshes with "b" gone and nothing new. The row must stay alive but hidden through
    // both.
    list->setKeys({"a"});
    list->setKeys({"a"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!b.isNull());
    QVERIFY(!b->isVisible());
    // "c" arrives later and gets the waiting row. The row is shown again and relabelled, and the
    // factory is not called.
    list->setKeys({"a", "c"});
    QVERIFY(list->row("c") == b.data());
    QVERIFY(b->isVisible());
    QCOMPARE(static_cast<QCheckBox*>(b.data())->text(), QStringLiteral("c"));
    QCOMPARE(made, (QStringList{"a", "b"}));

    QStringList many;
    // `kSpareRows + 4` ids make more rows than may wait. After emptying the list, only
    // `kSpareRows` check boxes remain under it.
    for (int i = 0; i < KeyedRowList::kSpareRows + 4; ++i) many << QString::number(i);
    list->setKeys(many);
    list->setKeys({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(list->findChildren<QCheckBox*>().size(), KeyedRowList::kSpareRows);
  }

  void buttonsShowHoverAndPressedStates() {
    // For each look, the resting, hovered and pressed grabs must all differ from each other.
    for (const auto look : {Button::Look::primary, Button::Look::secondary, Button::Look::link}) {
      Button button(look, QStringLiteral("Clean"));
      button.resize(button.sizeHint());
      const QImage resting = button.grab().toImage();
      // Hover is produced by setting the under-mouse attribute, without moving a pointer.
      button.setAttribute(Qt::WA_UnderMouse, true);
      const QImage hovered = button.grab().toImage();
      button.setDown(true);
      const QImage pressed = button.grab().toImage();
      QVERIFY2(hovered != resting, qPrintable(button.text()));
      QVERIFY(pressed != resting);
      QVERIFY(pressed != hovered);
    }
  }

  // Tab moves through the controls in the order they read and rings each one.
  void tabRingsEachFocusableControlInReadingOrder() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    QList<QWidget*> controls{new Button(Button::Look::primary, QStringLiteral("Clean")),
                             new Button(Button::Look::secondary, QStringLiteral("Check Again")),
                             new Button(Button::Look::link, QStringLiteral("Show")),
                             new SegmentedControl({QStringLiteral("One"), QStringLiteral("Two")}), new QCheckBox,
                             new QCheckBox};
    // The last check box starts checked, so both check states get a focus-ring check.
    qobject_cast<QCheckBox*>(controls.last())->setChecked(true);
    for (QWidget* control : controls) column->addWidget(control);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus is cleared so the first Tab lands on the first control and the resting grabs show no
    // focus.
    controls.first()->clearFocus();
    QList<QImage> resting;
    for (QWidget* control : controls) resting << control->grab().toImage();
    for (qsizetype i = 0; i < controls.size(); ++i) {
      QTest::keyClick(&window, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), controls[i]);
      // Each control must look different when it has focus than at rest; that difference is the
      // focus ring.
      QVERIFY2(controls[i]->grab().toImage() != resting[i], qPrintable(QString::number(i)));
    }
  }

  void segmentedControlChoosesOnce() {
    SegmentedControl control({"Apps", "Developer Tools", "Startup"});
    control.resize(control.sizeHint());
    QSignalSpy changed(&control, &SegmentedControl::currentChanged);
    // None of these three calls may emit `currentChanged`; 3 and -1 are outside the three
    // segments.
    control.setCurrentIndex(0);
    control.setCurrentIndex(3);
    control.setCurrentIndex(-1);
    QCOMPARE(changed.count(), 0);
    // Five pixels from the right edge, the click lands on the last segment, index 2.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(control.width() - 5, control.height() / 2));
    QCOMPARE(control.currentIndex(), 2);
    // Right at the last segment does not wrap. Left then moves to 1, giving two signals in total,
    // the second carrying 1.
    QTest::keyClick(&control, Qt::Key_Right);
    QCOMPARE(control.currentIndex(), 2);
    QTest::keyClick(&control, Qt::Key_Left);
    QCOMPARE(control.currentIndex(), 1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 1);
  }

  void cachedImageIsRebuiltOnlyWhenSomethingChanged() {
    // The first grab renders and the second reuses the image. A palette change, a resize and
    // `invalidate` each force exactly one more render.
    CountingWidget widget;
    widget.resize(40, 20);
    widget.grab();
    widget.grab();
    QCOMPARE(widget.renders, 1);
    widget.setPalette(Theme::palette(Theme::Scheme::dark));
    widget.grab();
    QCOMPARE(widget.renders, 2);
    widget.resize(50, 20);
    widget.grab();
    QCOMPARE(widget.renders, 3);
    widget.invalidate();
    widget.grab();
    QCOMPARE(widget.renders, 4);
  }

  void springJumpsWithoutMotionAndSettlesExactlyWithIt() {
    std::vector<double> steps;
    // Before the motion guard, `start` reports a single step straight to 1.0.
    Spring still(0.5, [&](double p) { steps.push_back(p); }, nullptr);
    still.start();
    QCOMPARE(steps, std::vector<double>{1.0});

    MotionOn motion;
    steps.clear();
    Spring moving(0.5, [&](double p) { steps.push_back(p); }, nullptr);
    moving.start();
    QVERIFY(moving.isRunning());
    // Waits, up to QTRY's default timeout, for the spring to finish. Its steps must never go back,
    // and the last must be exactly 1.0.
    QTRY_VERIFY(!moving.isRunning());
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QCOMPARE(steps.back(), 1.0);
  }

  // A spring with a frame of its own wakes its owner once a frame, in step with every other.
  void springStepsOncePerFrameOnOneGrid() {
    MotionOn motion;
    // Each callback records which 33 ms slot of the steady clock it ran in.
    constexpr auto frame = std::chrono::milliseconds(33);
    std::vector<std::int64_t> frames;
    Spring moving(0.5, [&](double) { frames.push_back(std::chrono::steady_clock::now().time_since_epoch() / frame); },
                  nullptr, frame);
    moving.start();
    QTRY_VERIFY_WITH_TIMEOUT(!moving.isRunning(), 10'000);
    QVERIFY(frames.size() > 1);
    // `greater_equal` finds any pair where a slot is not above the one before. Finding none means
    // at most one step per frame; for example, slots 5, 6, 6 would fail.
    QVERIFY(std::adjacent_find(frames.begin(), frames.end(), std::greater_equal<>()) == frames.end());
  }

  // A row handed on to another name shows that one's share at once, motion or not: a move from
  // the share of the name before would tell of a change that did not happen.
  void aMeterRowHandedOnToAnotherNameShowsItsShareAtOnce() {
    MotionOn motion;
    MeterRow row({Qt::red});
    row.resize(200, 40);
    // Called through QWidget because `MeterRow::show` with a name, size and share hides the base
    // overload.
    row.QWidget::show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    row.show(QStringLiteral("Mail"), QStringLiteral("1 GB"), 0.1);
    MeterBar* meter = nullptr;
    // The row's MeterBar is found among its direct children.
    for (QObject* child : row.children())
      if (auto* bar = dynamic_cast<MeterBar*>(child)) meter = bar;
    QVERIFY(meter != nullptr);
    QImage image = meter->grab().toImage();
    const int dpr = static_cast<int>(image.devicePixelRatio());
    // At 80% of the width, a share of 0.1 leaves the bar unfilled. After handing the row to a
    // share of 0.9, that point must be red on the very next grab, with motion on.
    QVERIFY(!closeTo(image.pixel(meter->width() * 8 / 10 * dpr, 2 * dpr), Qt::red));
    row.show(QStringLiteral("Player"), QStringLiteral("9 GB"), 0.9);
    image = meter->grab().toImage();
    QVERIFY(closeTo(image.pixel(meter->width() * 8 / 10 * dpr, 2 * dpr), Qt::red));
    // The accessible name joins the name and the size with a comma.
    QCOMPARE(row.accessibleName(), QStringLiteral("Player, 9 GB"));
  }

  void gaugesShowTheirNewValueAtOnceWithoutMotion() {
    MeterBar meter(0, {Qt::red});
    meter.resize(200, MeterBar::kHeight);
    meter.setFraction(0.5);
    QImage image = meter.grab().toImage();
    const int dpr = static_cast<int>(image.devicePixelRatio());
    // With motion left as the environment has it, half of 200 fills to x 100: x 50 is red and x
    // 150 is not.
    QVERIFY(closeTo(image.pixel(50 * dpr, 2 * dpr), Qt::red));
    QVERIFY(!closeTo(image.pixel(150 * dpr, 2 * dpr), Qt::red));

    RingGauge ring(10);
    ring.resize(100, 100);
    ring.setParts({{"used", 0.25, {Qt::red}}});
    image = ring.grab().toImage();
    // The first quarter runs clockwise from 12 to 3 o'clock.
    QVERIFY(closeTo(image.pixel(84 * dpr, 16 * dpr), Qt::red));
    QVERIFY(!closeTo(image.pixel(16 * dpr, 84 * dpr), Qt::red));

    // The round cap before 12 o'clock takes the segment's first colour, not its last.
    ring.setParts({{"used", 0.5, {Qt::red, Qt::blue}}});
    image = ring.grab().toImage();
    // Just left of top centre, inside the round cap, the pixel must be mostly red with little
    // blue.
    const QRgb cap = image.pixel(47 * dpr, 5 * dpr);
    QVERIFY2(qRed(cap) > 200 && qBlue(cap) < 60, qPrintable(QColor(cap).name()));
  }

  // The ring keeps its track drawn between frames: after a change of appearance or size it
  // draws exactly as a ring made in its new state.
  void ringDrawsAfterAChangeAsOneMadeThatWay() {
    // Builds a fresh ring directly in the given state, to serve as the reference. The unique_ptr
    // frees it after each comparison.
    const auto made = [](Theme::Scheme scheme, QSize size) {
      auto ring = std::make_unique<RingGauge>(10);
      ring->setPalette(Theme::palette(scheme));
      ring->resize(size);
      ring->setParts({{"used", 0.25, {Qt::red}}});
      return ring;
    };
    const struct {
      Theme::Scheme scheme;
      QSize size;
    } states[] = {{Theme::Scheme::light, {100, 100}}, {Theme::Scheme::dark, {100, 100}}, {Theme::Scheme::dark, {120, 90}},
                  {Theme::Scheme::light, {120, 90}}};
    const auto changing = made(states[0].scheme, states[0].size);
    for (const auto& state : states) {
      changing->setPalette(Theme::palette(state.scheme));
      changing->resize(state.size);
      // Exact image equality between the ring that changed and one made in that state.
      QCOMPARE(changing->grab().toImage(), made(state.scheme, state.size)->grab().toImage());
    }
  }

  void fadeInShowsAtOnceWithoutMotion() {
    QWidget parent;
    auto* banner = new QWidget(&parent);
    banner->hide();
    parent.show();
    // Without the motion guard, `fadeIn` shows the banner immediately and attaches no graphics
    // effect.
    Motion::fadeIn(banner);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->graphicsEffect(), nullptr);

    MotionOn motion;
    auto* second = new QWidget(&parent);
    second->hide();
    Motion::fadeIn(second);
    QVERIFY(second->isVisible());
    // With motion on, an effect is attached while the fade runs.
    QVERIFY(second->graphicsEffect());
    // Faded in, the effect goes, so the widget paints directly again.
    QTRY_COMPARE(second->graphicsEffect(), nullptr);
  }

  void labelsFollowTheAppearance() {
    QWidget parent;
    auto* label = new StyledLabel("Free", Theme::TextStyle::callout, Theme::Role::secondaryLabel, -1, &parent);
    QCOMPARE(label->palette().color(QPalette::WindowText),
             Theme::color(Theme::Role::secondaryLabel, Theme::Scheme::light));
    // The parent's palette propagates to the label, so its WindowText follows the dark scheme.
    parent.setPalette(Theme::palette(Theme::Scheme::dark));
    QCOMPARE(label->palette().color(QPalette::WindowText),
             Theme::color(Theme::Role::secondaryLabel, Theme::Scheme::dark));
    // A role tint resolves against the label's current scheme, now dark. A fixed colour resolves
    // unchanged.
    QCOMPARE(Theme::Tint(Theme::Role::orange).resolve(label), Theme::color(Theme::Role::orange, Theme::Scheme::dark));
    QCOMPARE(Theme::Tint(QColor(Qt::blue)).resolve(label), QColor(Qt::blue));
  }

  // Every figure a label shows fits its room: when it keeps the shape of the last one, when it
  // takes another, and after the font changed.
  void figuresAlwaysFitTheirRoom() {
    StyledLabel label({}, Theme::TextStyle::body);
    // A figure fits when the width is at least the size hint and the height equals it exactly.
    const auto fits = [&label] {
      return label.width() >= label.sizeHint().width() && label.height() == label.sizeHint().height();
    };
    // The figures mix shapes: single and double digits before the point, and percentages of one
    // and three digits.
    for (const QString figure : {"1.1 GB", "8.8 GB", "1.2 GB", "12.5 GB", "1.0 GB", "100 %", "0 %"}) {
      label.setFigure(figure);
      QVERIFY2(fits(), qPrintable(figure));
    }
    const QSize held = label.size();
    // The label's size after "3.3 GB" must equal the size after the previous figure.
    label.setFigure(QStringLiteral("3.3 GB"));
    QCOMPARE(label.size(), held);
    // Doubles whichever unit the font uses: pixel size if it has one, otherwise point size.
    QFont larger = label.font();
    if (larger.pixelSize() > 0)
      larger.setPixelSize(larger.pixelSize() * 2);
    else
      larger.setPointSizeF(larger.pointSizeF() * 2);
    label.setFont(larger);
    label.setFigure(QStringLiteral("4.4 GB"));
    QVERIFY(fits());
    // After the larger font, the new figure still fits and the label grows taller than before.
    QVERIFY(label.height() > held.height());
  }

  void confirmationOpensWindowModalAndAnswersOnce() {
    QWidget window;
    window.show();
    // `answer` drives the open dialog; `accepted` is the expected outcome.
    struct Case {
      const char* name;
      std::function<void(ConfirmationDialog&)> answer;
      bool accepted;
    };
    const std::vector<Case> cases{
        {"Escape cancels", [](ConfirmationDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"Cancel cancels", [](ConfirmationDialog& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }, false},
        {"the action confirms", [](ConfirmationDialog& d) { QTest::mouseClick(d.actionButton(), Qt::LeftButton); },
         true},
    };
    for (const Case& c : cases) {
      // Parented to the window, and `open()` shows it window-modal rather than application-modal.
      ConfirmationDialog dialog("Clean 4.2 GB?", "The selected items are deleted.", "Clean", true, &window);
      QSignalSpy accepted(&dialog, &QDialog::accepted);
      QSignalSpy rejected(&dialog, &QDialog::rejected);
      dialog.open();
      QVERIFY2(dialog.isVisible(), c.name);
      QCOMPARE(dialog.windowModality(), Qt::WindowModal);
      c.answer(dialog);
      QVERIFY2(!dialog.isVisible(), c.name);
      // Exactly one of accepted and rejected fires, once, for each way of answering.
      QCOMPARE(accepted.count(), c.accepted ? 1 : 0);
      QCOMPARE(rejected.count(), c.accepted ? 0 : 1);
    }
  }
};

TIDRA_TEST_MAIN(DesignWidgetsTest)
#include "DesignWidgetsTest.moc"
