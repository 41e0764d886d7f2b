#pragma once

#include <QImage>
#include <QWidget>

namespace tidra::duplicates {

// The picture of a photo cell: the photo covering the tile in rounded corners, a faint
// placeholder until it arrives, and a 3-point accent ring while the photo is selected. The
// picture is scaled and rounded once per picture, size and scale, not on every repaint.
class PhotoTile : public QWidget {
public:
  explicit PhotoTile(QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  void setSelected(bool selected);
  bool selected() const { return ringed; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The picture covering the tile in its rounded corners, made when missing or out of date.
  const QImage& filled();

  QImage picture;
  QImage made;
  bool ringed = false;
};

}  // namespace tidra::duplicates
