#pragma once

#include "views/duplicates/PhotoCell.h"

#include "views/duplicates/SetsPane.h"

namespace tidra {
class DuplicatesModel;
class EmptyState;
}  // namespace tidra

namespace tidra::duplicates {

class LazyColumn;
class SimilarSetCard;

// The similar-photos list: the search's progress, then the notices, the line on which photos
// are compared with its way back to identical files, and either "No similar photos" or one
// card per set, best photo first.
class SimilarPane : public SetsPane {
public:
  // The space between the cards' right edge and the list's scroll bar.
  static constexpr int cardGutter = 12;
  // Photo cells made in one turn of the event loop: hundreds of photos arriving at once would
  // hold the window still for as long as their cells take to make, and with the cards' first
  // layout and drawing each cell costs about two milliseconds: a card of four a turn leaves a
  // loaded machine's window answering within its frames.
  static constexpr int cellsPerTurn = 4;

  SimilarPane(SimilarPhotosModel& photos, DuplicatesModel& duplicates, FileRevealer& revealer, PhotoCell::Open open,
              QWidget* parent = nullptr);

  void refresh();
  // The card of a set already made, or null.
  SimilarSetCard* card(const std::string& id) const;
  LazyColumn* list() const { return column; }

private:
  QWidget* makeExplanation();
  // The set whose row key is `key`, or null.
  const SimilarPhotoGroup* groupOf(const QString& key) const;
  EmptyState* makeNoPhotosState();
  // Rebuilt when the reason changes: the state's texts are fixed at construction.
  void showDecodersFailure(const std::string& failure);

  SimilarPhotosModel& photos;
  DuplicatesModel& duplicates;
  FileRevealer& revealer;
  PhotoCell::Open open;
  EmptyState* empty;
  EmptyState* noDecoders = nullptr;
  std::string shownDecodersFailure;
  LazyColumn* column;
};

}  // namespace tidra::duplicates
