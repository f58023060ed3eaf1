/*
 * Picks the exchange format from a format name or a file's ending, and tells XML by its first
 * visible byte; the two pickers leave format unchanged when they return false.
 */
#include "exchange_format.h"

namespace tkexchange {

bool ParseFormatName(const std::string& name, Format& format) {
  if (name == "po") {
    format = Format::kPo;
  } else if (name == "pot") {
    format = Format::kPot;
  } else if (name == "xliff" || name == "xliff-1.2") {
    format = Format::kXliff12;
  } else if (name == "xliff-2.0") {
    format = Format::kXliff20;
  } else {
    return false;
  }
  return true;
}

bool FormatOfFileName(const std::string& path, Format& format) {
  const auto endsWith = [&](const char* tail) {
    std::string t(tail);
    // Needs a name before the ending, so ".po" alone is refused.
    return path.size() > t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
  };
  if (endsWith(".po")) {
    format = Format::kPo;
  } else if (endsWith(".pot")) {
    format = Format::kPot;
  } else if (endsWith(".xlf") || endsWith(".xliff")) {
    format = Format::kXliff12;
  } else {
    return false;
  }
  return true;
}

bool LooksLikeXml(std::string_view bytes) {
  // compare stops at the end of short input, so an empty text passes here and gives false below.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.remove_prefix(3);
  size_t at = bytes.find_first_not_of(" \t\r\n");
  return at != std::string_view::npos && bytes[at] == '<';
}

}  // namespace tkexchange
