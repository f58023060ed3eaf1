/*
 * Prepares a script's bytes for reading and keeps the way back to the places in the file. UTF-16
 * is converted before a CRcFile is made; the constructor then notes the encoding's signs and cuts
 * out the line splices. After that the text is fixed, and only Renumber adds to the object, as
 * #line directives are met.
 */
#include "rc_file.h"

#include <algorithm>

#include "carriage_returns.h"
#include "source_kind.h"
#include "utf8.h"

namespace tkextract {

namespace {

bool EndsWithDeclarationExtension(const std::string& path) {
  const std::string extension = tklang::LowerCaseExtension(path);
  for (const char* e : {"h", "hh", "hpp", "hxx", "c", "cc", "cpp", "cxx", "inl"}) {
    if (extension == e) return true;
  }
  return false;
}

// Plain ASCII gives false, since it says nothing about the encoding. The copy is made only at the
// first byte above 0x7F.
bool LooksLikeUtf8(std::string_view bytes) {
  bool multiByte = false;
  std::string copy;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    if (copy.empty()) copy = std::string(bytes);
    size_t length = tkcheck::WellFormedLength(copy, i);
    if (length == 0) return false;
    multiByte = true;
    i += length;
  }
  return multiByte;
}

}  // namespace

CRcFile::CRcFile(std::string path, std::string bytes, bool fromUtf16)
    : source_(std::move(path), tklang::WithLineFeeds(std::move(bytes))), fromUtf16_(fromUtf16) {
  std::string_view all = source_.bytes();
  if (all.substr(0, 3) == "\xEF\xBB\xBF") {
    start_ = 3;
    byteOrderMark_ = !fromUtf16;
  }
  looksLikeUtf8_ = !fromUtf16 && LooksLikeUtf8(all.substr(start_));
  declarationsOnly_ = EndsWithDeclarationExtension(source_.path());
  std::string_view text = all.substr(start_);
  // Without a splice both members stay empty, and text() serves the source's own bytes with no
  // second copy.
  if (text.find("\\\n") == std::string_view::npos && text.find("\\\r\n") == std::string_view::npos) return;
  spliced_.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 0;
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') length = 2;
    if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') length = 3;
    if (length == 0) {
      spliced_ += text[i++];
      continue;
    }
    i += length;
    // For a, backslash, line feed, b this records at = 1 and shift = 3 - 1 = 2.
    splices_.push_back({static_cast<uint32_t>(spliced_.size()), static_cast<uint32_t>(i - spliced_.size())});
  }
}

// The last splice at or before the offset holds the total removed so far: in that example offset 1
// gives 1 + 2 = 3, the place of b. start_ is added apart, since the shifts count from after the
// mark.
uint32_t CRcFile::Original(uint32_t offset) const {
  auto after = std::upper_bound(splices_.begin(), splices_.end(), offset,
                                [](uint32_t value, const CSplice& splice) { return value < splice.at; });
  return offset + start_ + (after == splices_.begin() ? 0 : std::prev(after)->shift);
}

void CRcFile::Renumber(uint32_t fromLine, uint32_t number, const std::string& name) {
  std::string named = name;
  // A #line without a name keeps the name given by the one before.
  if (named.empty() && !numberings_.empty()) named = numberings_.back().name;
  numberings_.push_back({fromLine, static_cast<int64_t>(number) - static_cast<int64_t>(fromLine) - 1, named});
}

// Searches from the newest numbering back. The pointer given in `name` goes into numberings_ and
// may dangle after the next Renumber.
uint32_t CRcFile::NumberedLine(uint32_t line, const std::string** name) const {
  *name = nullptr;
  for (auto it = numberings_.rbegin(); it != numberings_.rend(); ++it) {
    if (line <= it->fromLine) continue;
    if (!it->name.empty()) *name = &it->name;
    int64_t numbered = static_cast<int64_t>(line) + it->delta;
    return numbered > 0 ? static_cast<uint32_t>(numbered) : 1;
  }
  return line;
}

bool ConvertUtf16(std::string& bytes) {
  if (bytes.size() < 2) return false;
  unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
  bool little = a == 0xFF && b == 0xFE;
  if (!little && !(a == 0xFE && b == 0xFF)) return false;
  const auto unit = [&](size_t i) -> char32_t {
    unsigned char x = static_cast<unsigned char>(bytes[i]), y = static_cast<unsigned char>(bytes[i + 1]);
    return little ? static_cast<char32_t>(x | (y << 8)) : static_cast<char32_t>((x << 8) | y);
  };
  std::string utf8;
  utf8.reserve(bytes.size() / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      // A surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    utf8 += tkcheck::EncodeUtf8(c);
  }
  bytes = std::move(utf8);
  return true;
}

bool LooksLikeUtf16WithoutMark(std::string_view bytes) {
  // A sample of at most 512 bytes, cut to whole two-byte units.
  size_t n = std::min<size_t>(bytes.size(), 512) & ~size_t{1};
  if (n < 4) return false;
  size_t evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i < n; i += 2) {
    if (bytes[i] == '\0') ++evenZeros;
    if (bytes[i + 1] == '\0') ++oddZeros;
  }
  size_t units = n / 2;
  // Latin text in UTF-16 has a zero in nearly every unit, on one side only; three units in four
  // are enough.
  return evenZeros * 4 >= units * 3 || oddZeros * 4 >= units * 3;
}

}  // namespace tkextract
