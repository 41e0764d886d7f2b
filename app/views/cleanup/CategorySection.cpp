/*
 * Builds one category's block in the cleanup list: an icon chip, the title, a Select All link and
 * the category total, over a KeyedRowList of CleanupRows. The layout is built once. Each refresh
 * reads the category's items, the selection, the changed items and the sizes from the model,
 * reconciles rows by key and hands each row its item. A click on the link rewrites the selection
 * through the model, and the link text follows on the next refresh.
 */
#include "views/cleanup/CategorySection.h"

#include "models/AppModel.h"
#include "views/Formats.h"
#include "views/RowKeys.h"
#include "views/SelectionTexts.h"
#include "views/cleanup/CleanupRow.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/design/Brand.h"
#include "views/design/Button.h"
#include "views/design/IconChip.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tidra {

namespace {

// Passes the view's length explicitly, so the view need not end in a null byte.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

CategorySection::CategorySection(AppModel& model, CleanupCategory category, QWidget* parent)
    : QWidget(parent), model(model), category(category) {
  // Each section gets an object name of "category-" followed by its title, one per category.
  setObjectName(QStringLiteral("category-") + text(tidra::title(category)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 10, 0, 4);
  column->setSpacing(4);

  auto* header = new QHBoxLayout;
  header->setSpacing(9);
  header->addWidget(new IconChip(text(symbol(category)), Brand::teal(), 22, this));
  header->addWidget(new StyledLabel(text(tidra::title(category)), Theme::TextStyle::headline, Theme::Role::label, -1, this));
  header->addStretch(1);
  selectAll = new Button(Button::Look::link, {}, this);
  selectAll->setObjectName(QStringLiteral("selectAll"));
  selectAll->setFont(Theme::font(Theme::TextStyle::callout));
  header->addWidget(selectAll);
  total = new StyledLabel({}, Theme::TextStyle::body, Theme::Role::label, -1, this);
  total->setObjectName(QStringLiteral("categoryTotal"));
  total->setMinimumWidth(80);
  total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(total);
  column->addLayout(header);

  // The key is ignored: refresh fills every row with its item right after setKeys.
  list = new KeyedRowList([this](const QString&) { return new CleanupRow(this->model); }, this);
  list->setDividers(true, 26);
  column->addWidget(list);

  // Toggles over the same selectable ids that the link's title is computed from, so admin-only and
  // changed items are never swept in.
  connect(selectAll, &QPushButton::clicked, this, [this] {
    const auto ids = CleanupTexts::selectableIds(this->model.items(this->category), this->model.changedItems());
    this->model.setSelection(SelectionTexts::toggledAll(ids, this->model.selection()));
  });
}

void CategorySection::refresh() {
  const auto items = model.items(category);
  const auto ids = CleanupTexts::selectableIds(items, model.changedItems());
  // A category holding only admin or changed items has nothing to select, so the link hides.
  selectAll->setVisible(!ids.empty());
  selectAll->setText(SelectionTexts::selectAllTitle(SelectionTexts::allSelected(ids, model.selection())));
  // The total covers every item in the category, selectable or not, and unmeasured items count 0.
  total->setText(Formats::bytes(CleanupTexts::totalBytes(items, model.sizes())));
  QStringList keys;
  // Ids carry names read from disk (installers, caches), which need not be UTF-8.
  for (const auto& item : items) keys << RowKeys::of(item.id);
  // setKeys must run before the lookups below so that each key has a row; the cast holds because
  // this list's factory makes only CleanupRows.
  list->setKeys(keys);
  for (const auto& item : items) static_cast<CleanupRow*>(list->row(RowKeys::of(item.id)))->show(item);
}

}  // namespace tidra
