/*
 * Holds the design's colour for each role in a light and a dark scheme, and a pixel size for each
 * text style. From these it builds the Qt palette, font and style the whole application runs with.
 * A widget's scheme is read back from its palette's window lightness, so code that has only a
 * widget or a palette can pick the matching role colour. palette turns the translucent label
 * colours into opaque ones by blending them onto the window or base colour they sit on. apply
 * loads the font files once, then sets the style, palette and body font application-wide, in that
 * order.
 */
#include "views/design/Theme.h"

#include "views/design/Brand.h"
#include "views/design/Style.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QWidget>

namespace tidra::Theme {

namespace {

// Font files are read from this fixed folder. A file that fails to load is passed over; loadFonts
// reports only whether the family ended up available.
constexpr const char* kInterFolder = "/usr/share/fonts/opentype/inter";

// One level for all three channels, from 0 (black) to 1 (white), with an optional alpha.
QColor gray(qreal white, qreal alpha = 1.0) { return QColor::fromRgbF(white, white, white, alpha); }

// QColor::fromRgb ignores the top byte of a QRgb, so these colours are always opaque.
QColor hex(QRgb rgb) { return QColor::fromRgb(rgb); }

// In light, the label roles are black at falling opacity, so they take on the ground beneath them;
// the hue roles are opaque.
QColor lightColor(Role role) {
  switch (role) {
    case Role::windowBackground: return gray(0.925);
    case Role::controlBackground: return gray(1.0);
    case Role::label: return gray(0.0, 0.85);
    case Role::secondaryLabel: return gray(0.0, 0.50);
    case Role::tertiaryLabel: return gray(0.0, 0.26);
    case Role::quaternaryLabel: return gray(0.0, 0.10);
    case Role::separator: return gray(0.0, 0.10);
    case Role::green: return hex(0x28CD41);
    case Role::orange: return hex(0xFF9500);
    case Role::red: return hex(0xFF3B30);
    case Role::yellow: return hex(0xFFCC00);
    case Role::gray: return hex(0x8E8E93);
  }
  // Reached only for a Role value that no case names; the default QColor is invalid.
  return {};
}

// Here the control ground (0.118) is darker than the window (0.196). Light is the reverse: white
// controls on a 0.925 window.
QColor darkColor(Role role) {
  switch (role) {
    case Role::windowBackground: return gray(0.196);
    case Role::controlBackground: return gray(0.118);
    case Role::label: return gray(1.0, 0.85);
    case Role::secondaryLabel: return gray(1.0, 0.55);
    case Role::tertiaryLabel: return gray(1.0, 0.25);
    case Role::quaternaryLabel: return gray(1.0, 0.10);
    case Role::separator: return gray(1.0, 0.10);
    case Role::green: return hex(0x32D74B);
    case Role::orange: return hex(0xFF9F0A);
    case Role::red: return hex(0xFF453A);
    case Role::yellow: return hex(0xFFD60A);
    case Role::gray: return hex(0x98989D);
  }
  return {};
}

// Text over an opaque ground: the label colour blended onto it, as palettes cannot hold
// translucent text reliably across styles.
QColor solid(QColor over, const QColor& ground) {
  // A per-channel alpha blend whose result is always opaque; the ground's own alpha is ignored.
  // Example: the light label, black at 0.85, on the 0.925 window gives 0.925 × 0.15 ≈ 0.139 in
  // each channel.
  const qreal a = over.alphaF();
  return QColor::fromRgbF(over.redF() * a + ground.redF() * (1 - a), over.greenF() * a + ground.greenF() * (1 - a),
                          over.blueF() * a + ground.blueF() * (1 - a));
}

}  // namespace

// Any scheme but dark takes the light table.
QColor color(Role role, Scheme scheme) { return scheme == Scheme::dark ? darkColor(role) : lightColor(role); }

QColor color(Role role, const QWidget* widget) { return color(role, schemeOf(widget)); }

// A valid fixed colour wins. Only when there is none is the role looked up in the widget's scheme.
QColor Tint::resolve(const QWidget* widget) const { return fixed.isValid() ? fixed : color(role, widget); }

Scheme schemeOf(const QPalette& palette) {
  // Dark when the window colour's lightness is under one half. The windows built here, at 0.196
  // and 0.925 gray, fall well on either side of that line.
  return palette.color(QPalette::Window).lightnessF() < 0.5 ? Scheme::dark : Scheme::light;
}

// widget must not be null, since it is dereferenced.
Scheme schemeOf(const QWidget* widget) { return schemeOf(widget->palette()); }

// Pixel sizes, applied with setPixelSize. Headline and body share 13 pixels and differ only by
// weight.
int pixelSize(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title1: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::subheadline: return 11;
    case TextStyle::footnote: return 10;
    case TextStyle::caption: return 10;
  }
  // The fallback for a style value that no case names; it equals body.
  return 13;
}

QFont font(TextStyle style, int weight) {
  // If this family is not available, Qt's font matching picks a substitute.
  QFont font(QStringLiteral("Inter"));
  font.setPixelSize(pixelSize(style));
  // A negative weight means the style's own: demi-bold for headline, normal for every other style.
  // Any other value is cast to QFont::Weight as it is.
  if (weight < 0) weight = style == TextStyle::headline ? QFont::DemiBold : QFont::Normal;
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QPalette palette(Scheme scheme) {
  const QColor window = color(Role::windowBackground, scheme);
  const QColor base = color(Role::controlBackground, scheme);
  // Each text colour is blended onto the ground it will sit on: window text onto the window, Text
  // and PlaceholderText onto base.
  const QColor text = solid(color(Role::label, scheme), window);
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, solid(color(Role::quaternaryLabel, scheme), base));
  p.setColor(QPalette::Text, solid(color(Role::label, scheme), base));
  p.setColor(QPalette::PlaceholderText, solid(color(Role::tertiaryLabel, scheme), base));
  // Dark: the face the style draws from it comes out as light as the secondary buttons.
  p.setColor(QPalette::Button, scheme == Scheme::dark ? gray(0.24) : gray(1.0));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, Brand::accent());
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, Brand::accent());
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  // These are the edge shades Fusion draws bevels from. In each scheme they run from Light, the
  // lightest, down to Dark.
  p.setColor(QPalette::Light, scheme == Scheme::dark ? gray(0.45) : gray(1.0));
  p.setColor(QPalette::Midlight, scheme == Scheme::dark ? gray(0.30) : gray(0.9));
  p.setColor(QPalette::Mid, scheme == Scheme::dark ? gray(0.25) : gray(0.75));
  p.setColor(QPalette::Dark, scheme == Scheme::dark ? gray(0.1) : gray(0.6));
  p.setColor(QPalette::Shadow, Qt::black);
  // Disabled text takes the tertiary label colour. Disabled ButtonText is blended onto the window,
  // not onto the button face.
  p.setColor(QPalette::Disabled, QPalette::WindowText, solid(color(Role::tertiaryLabel, scheme), window));
  p.setColor(QPalette::Disabled, QPalette::Text, solid(color(Role::tertiaryLabel, scheme), base));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, solid(color(Role::tertiaryLabel, scheme), window));
  return p;
}

bool loadFonts() {
  // The lambda runs once, on the first call, with the static initialised thread-safely. Later
  // calls return that first answer.
  static const bool loaded = [] {
    const QDir folder(QString::fromLatin1(kInterFolder));
    for (const char* face : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf"})
      QFontDatabase::addApplicationFont(folder.filePath(QString::fromLatin1(face)));
    // True whenever the family is known after loading, including when it comes from the system
    // rather than from these files.
    return QFontDatabase::hasFamily(QStringLiteral("Inter"));
  }();
  return loaded;
}

void apply(Scheme scheme) {
  loadFonts();
  // QApplication takes ownership of the new style. Setting a style can reset the application
  // palette, so the palette is set after it.
  QApplication::setStyle(new Style);
  QApplication::setPalette(palette(scheme));
  QApplication::setFont(font(TextStyle::body));
}

}  // namespace tidra::Theme
