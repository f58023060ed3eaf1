// Comments for translators (--add-comments[=TAG]): the comment a developer
// puts right before a text's statement or call goes into the template above
// the text's entry. Without a tag every such comment counts; with one, a
// comment counts from its first line that begins with the tag.
#pragma once

#include <string>
#include <vector>

namespace tkextract {

struct CTranslatorNotes {
  bool wanted = false;
  std::string tag;  // empty: every comment

  // The note lines of `comment` (its lines, without the comment marks).
  std::vector<std::string> Select(const std::vector<std::string>& comment) const;
};

}  // namespace tkextract
