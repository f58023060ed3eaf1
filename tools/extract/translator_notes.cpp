/*
 * Reduces a developer's comment to its non-empty lines; with a tag, the line bearing it is kept,
 * and no match gives no notes.
 */
#include "translator_notes.h"

namespace tkextract {

std::vector<std::string> CTranslatorNotes::Select(const std::vector<std::string>& comment) const {
  std::vector<std::string> notes;
  if (!wanted) return notes;
  size_t first = 0;
  if (!tag.empty()) {
    while (first < comment.size() && comment[first].compare(0, tag.size(), tag) != 0) ++first;
  }
  for (size_t i = first; i < comment.size(); ++i) {
    if (!comment[i].empty()) notes.push_back(comment[i]);
  }
  return notes;
}

}  // namespace tkextract
