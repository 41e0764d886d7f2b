#include "platform/Thumbnailer.h"

#include "files/ImageModule.h"
#include "views/design/Symbols.h"
#include "views/design/Theme.h"

#include <QFile>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

namespace tidra {

namespace {

// The catch-all icon of icon themes: a blank white sheet, which says nothing about the file and
// shows as a white slab on dark rows.
const QString blankSheet = QStringLiteral("application-x-generic");

// For what the theme has no icon of its own: a symbol in the grey that reads on light and on
// dark rows alike.
QImage neutralGlyph(QStringView symbol, QSize pixels) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Symbols::draw(painter, QRectF(QPointF(0, 0), pixels), symbol,
                Theme::color(Theme::Role::gray, Theme::Scheme::light), 0.8 * std::min(pixels.width(), pixels.height()));
  return image;
}

// What the icon draws at that size; nothing for a file no picture decoder reads, which still
// makes an icon that is not null.
std::optional<QImage> drawn(const QIcon& icon, QSize pixels) {
  QImage image = icon.pixmap(pixels).toImage();
  if (image.isNull()) return std::nullopt;
  return image;
}

std::optional<QImage> themed(const QStringList& names, QSize pixels) {
  for (const auto& name : names) {
    if (name.isEmpty() || name == blankSheet) continue;
    if (auto image = drawn(QIcon::fromTheme(name), pixels)) return image;
  }
  return std::nullopt;
}

// Paths are bytes; the file name codec gives them back unchanged.
QString localPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QImage mimeIcon(const QMimeType& type, QSize pixels) {
  return themed({type.iconName(), type.genericIconName()}, pixels).value_or(neutralGlyph(u"doc", pixels));
}

class LiveThumbnailer final : public Thumbnailer {
public:
  std::optional<QImage> thumbnail(const std::string& path, QSize pixels) const override {
    const auto* images = ImageModule::load().entries;
    if (images == nullptr) return std::nullopt;
    const auto decoded = images->thumbnail(path, PhotoThumbnail::maximumSide, PhotoThumbnail::Reduction::careful, {});
    if (!decoded || decoded->width <= 0 || decoded->height <= 0) return std::nullopt;
    const QImage image(decoded->rgb.data(), decoded->width, decoded->height, decoded->width * 3,
                       QImage::Format_RGB888);
    // scaled() copies, so the result outlives the decoded buffer.
    return image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  QImage fileIcon(const std::string& path, QSize pixels) const override {
    return mimeIcon(QMimeDatabase().mimeTypeForFile(localPath(path)), pixels);
  }

  QImage typeIcon(const std::string& path, QSize pixels) const override {
    return mimeIcon(QMimeDatabase().mimeTypeForFile(localPath(path), QMimeDatabase::MatchExtension),
                    pixels);
  }

  QImage appIcon(const std::string& bundleID, QSize pixels) const override {
    const bool file = bundleID.starts_with('/');
    if (file)
      if (auto image = drawn(QIcon(localPath(bundleID)), pixels)) return *image;
    return themed({file ? QString() : QString::fromStdString(bundleID), "application-x-executable"}, pixels)
        .value_or(neutralGlyph(u"square.grid.2x2", pixels));
  }
};

}  // namespace

std::shared_ptr<Thumbnailer> Thumbnailer::live() { return std::make_shared<LiveThumbnailer>(); }

}  // namespace tidra
