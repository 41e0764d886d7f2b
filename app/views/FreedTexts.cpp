/*
 * Words the bytes still in the Trash as one sentence, and gives nothing for zero or less.
 */
#include "views/FreedTexts.h"

#include "views/Formats.h"

namespace tidra::FreedTexts {

std::optional<QString> anotherInTrash(std::int64_t bytes) {
  if (bytes <= 0) return std::nullopt;
  return QStringLiteral("Another %1 is in the Trash. Empty it to get that space back.").arg(Formats::bytes(bytes));
}

}  // namespace tidra::FreedTexts
