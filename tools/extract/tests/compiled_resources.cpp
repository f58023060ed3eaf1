/*
 * Walks the resources of a .res file one after another and collects the texts of its dialogs,
 * menus and string tables. ReadCompiledTexts reads each header with one cursor, then gives a
 * second cursor, bounded by that resource's data, to the reader for its type; other types are
 * passed over. A cursor that runs out sets a flag that stays set, so the readers test it in their
 * loops and ReadCompiledTexts tests it after each resource. Texts found before a failure stay in
 * `texts`.
 */
#include "compiled_resources.h"

#include <cstdint>

#include "utf8.h"

namespace tkextract_test {

namespace {

constexpr uint16_t kMenu = 4, kDialog = 5, kStringTable = 6;

class CCursor {
 public:
  CCursor(const std::string& bytes, size_t from, size_t to) : bytes_(bytes), at_(from), end_(to) {}

  bool ok() const { return ok_; }
  bool AtEnd() const { return at_ >= end_; }
  size_t at() const { return at_; }

  uint32_t Read(size_t size) {
    // A read that does not fit moves to the end and gives 0, so later reads fail too and the loops
    // over strings and items stop.
    if (at_ + size > end_) {
      ok_ = false;
      at_ = end_;
      return 0;
    }
    uint32_t value = 0;
    // The lowest byte comes first: 05 01 gives 0x0105.
    for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += size;
    return value;
  }
  uint16_t Word() { return static_cast<uint16_t>(Read(2)); }
  uint32_t Dword() { return Read(4); }
  void Skip(size_t size) {
    if (at_ + size > end_) ok_ = false;
    at_ = at_ + size > end_ ? end_ : at_ + size;
  }
  // Alignment counts from the start of the resource's data, not of the file: with `from` 32 and
  // the cursor at 45 it moves to 48. Padding cut off by the end is no failure.
  void Align(size_t from) {
    while ((at_ - from) % 4 != 0 && at_ < end_) ++at_;
  }

  // A zero-terminated UTF-16 string.
  std::string String() {
    std::u16string units;
    while (ok_) {
      uint16_t unit = Word();
      if (unit == 0) break;
      units.push_back(unit);
    }
    return Utf8(units);
  }
  // A string, or an ordinal (0xFFFF and a number, returned in `ordinal`), or nothing.
  std::string StringOrOrdinal(int& ordinal) {
    // Stays -1 for a string and for nothing, which is how callers tell them from a number.
    ordinal = -1;
    uint16_t first = Word();
    if (first == 0) return std::string();
    if (first == 0xFFFF) {
      ordinal = Word();
      return std::string();
    }
    std::u16string units(1, first);
    while (ok_) {
      uint16_t unit = Word();
      if (unit == 0) break;
      units.push_back(unit);
    }
    return Utf8(units);
  }
  // The length comes from the caller, so zeros within the string are kept.
  std::string Counted(size_t count) {
    std::u16string units;
    for (size_t i = 0; i < count && ok_; ++i) units.push_back(Word());
    return Utf8(units);
  }

  static std::string Utf8(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
      char32_t c = units[i];
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate
      // without its partner is passed on as it is.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      }
      out += tkcheck::EncodeUtf8(c);
    }
    return out;
  }

 private:
  const std::string& bytes_;
  size_t at_;
  size_t end_;
  bool ok_ = true;
};

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Whether the library translates the text of a control of this class and style.
bool ControlTextCounts(int classOrdinal, const std::string& className, uint32_t style) {
  std::string name = Lowered(className);
  if (classOrdinal == 0x80 || name == "button" || name == "syslink") return true;
  // 0x0800 is ES_READONLY; an edit that can be typed in does not count.
  if (classOrdinal == 0x81 || name == "edit") return (style & 0x0800) != 0;
  if (classOrdinal == 0x82 || name == "static") {
    // The low five bits are one number, not flags: 0x50000003 is type 3, an icon.
    uint32_t type = style & 0x1F;
    return type != 0x03 && type != 0x0D && type != 0x0E && type != 0x0F;
  }
  return false;
}

void Keep(std::vector<CCompiledText>& texts, CCompiledText::Kind kind, std::string text) {
  if (!text.empty()) texts.push_back({kind, std::move(text)});
}

void ReadDialog(CCursor& c, size_t start, std::vector<CCompiledText>& texts) {
  bool extended = false;
  uint32_t style = 0;
  uint16_t first = c.Word(), second = c.Word();
  // An extended template begins with 1 and 0xFFFF. In a plain one the same two words are the
  // halves of the style, low half first, so they must be read before the layout is known.
  if (first == 1 && second == 0xFFFF) {
    extended = true;
    c.Dword();  // help id
    c.Dword();  // extended style
    style = c.Dword();
  } else {
    style = first | (static_cast<uint32_t>(second) << 16);
    c.Dword();  // extended style
  }
  uint16_t count = c.Word();
  c.Skip(8);  // x, y, cx, cy
  int ordinal = 0;
  c.StringOrOrdinal(ordinal);  // menu
  c.StringOrOrdinal(ordinal);  // class
  Keep(texts, CCompiledText::Kind::kDialog, c.String());
  // The typeface name and its size are there only with this flag; reading them without it would
  // shift every control after them.
  if (style & 0x40) {  // DS_SETFONT
    c.Word();
    if (extended) c.Skip(4);  // weight, italic, charset
    c.String();
  }
  for (uint16_t i = 0; i < count && c.ok(); ++i) {
    // Each control begins on a four-byte boundary, wherever the strings before it ended.
    c.Align(start);
    uint32_t itemStyle = 0;
    if (extended) {
      c.Dword();  // help id
      c.Dword();  // extended style
      itemStyle = c.Dword();
    } else {
      itemStyle = c.Dword();
      c.Dword();
    }
    c.Skip(8);
    // The control's id takes four bytes in an extended dialog and two in a plain one.
    if (extended) {
      c.Dword();
    } else {
      c.Word();
    }
    int classOrdinal = -1, textOrdinal = -1;
    std::string className = c.StringOrOrdinal(classOrdinal);
    std::string text = c.StringOrOrdinal(textOrdinal);
    c.Skip(c.Word());  // creation data
    // A control whose text is a number names a resource and has no words to keep.
    if (textOrdinal < 0 && ControlTextCounts(classOrdinal, className, itemStyle))
      Keep(texts, CCompiledText::Kind::kDialog, text);
  }
}

void ReadMenuItems(CCursor& c, std::vector<CCompiledText>& texts) {
  while (c.ok() && !c.AtEnd()) {
    uint16_t flags = c.Word();
    if ((flags & 0x10) == 0) c.Word();  // id; a popup has none
    std::string text = c.String();
    if ((flags & 0x0904) == 0) Keep(texts, CCompiledText::Kind::kMenu, text);  // separator, owner-drawn, bitmap
    // The items of a popup follow it directly, so the same cursor reads on. They return after
    // their own last item, and only then is this popup's own last-item flag tested.
    if (flags & 0x10) ReadMenuItems(c, texts);
    if (flags & 0x80) return;  // the last of its level
  }
}

void ReadExtendedMenuItems(CCursor& c, size_t start, std::vector<CCompiledText>& texts) {
  while (c.ok() && !c.AtEnd()) {
    uint32_t type = c.Dword();
    c.Dword();  // state
    c.Dword();  // id
    uint16_t flags = c.Word();
    std::string text = c.String();
    // The padding comes before the help id and the nested items, so it is skipped for each item,
    // popup or not.
    c.Align(start);
    if ((type & (0x800 | 0x100 | 0x4)) == 0) Keep(texts, CCompiledText::Kind::kMenu, text);
    if (flags & 0x01) {
      c.Dword();  // help id
      ReadExtendedMenuItems(c, start, texts);
    }
    if (flags & 0x80) return;
  }
}

void ReadMenu(CCursor& c, size_t start, std::vector<CCompiledText>& texts) {
  uint16_t version = c.Word();
  uint16_t offset = c.Word();
  if (version == 1) {
    c.Skip(offset);
    ReadExtendedMenuItems(c, start, texts);
  } else {
    c.Skip(offset);
    ReadMenuItems(c, texts);
  }
}

}  // namespace

bool ReadCompiledTexts(const std::string& bytes, std::vector<CCompiledText>& texts, std::string& problem) {
  size_t at = 0;
  while (at < bytes.size()) {
    CCursor header(bytes, at, bytes.size());
    uint32_t dataSize = header.Dword();
    uint32_t headerSize = header.Dword();
    int typeOrdinal = -1, nameOrdinal = -1;
    header.StringOrOrdinal(typeOrdinal);
    header.StringOrOrdinal(nameOrdinal);
    // The sizes are checked before the data is touched, so the second cursor's end lies within
    // `bytes`.
    if (!header.ok() || headerSize < 32 || at + headerSize + dataSize > bytes.size()) {
      problem = "a resource header at byte " + std::to_string(at) + " is cut off";
      return false;
    }
    // Found from headerSize, so the header fields after type and name need not be read.
    size_t data = at + headerSize;
    CCursor c(bytes, data, data + dataSize);
    if (typeOrdinal == kDialog) ReadDialog(c, data, texts);
    if (typeOrdinal == kMenu) ReadMenu(c, data, texts);
    if (typeOrdinal == kStringTable) {
      // A block has 16 strings, each a count and its units; an unused one has count 0 and is
      // dropped by Keep.
      for (int i = 0; i < 16 && c.ok() && !c.AtEnd(); ++i) Keep(texts, CCompiledText::Kind::kString, c.Counted(c.Word()));
    }
    if (!c.ok()) {
      problem = "the resource at byte " + std::to_string(at) + " is cut off";
      return false;
    }
    // The next header begins on a four-byte boundary: data ending at byte 69 is followed by a
    // header at 72.
    at = data + dataSize;
    while (at % 4 != 0) ++at;
  }
  return true;
}

}  // namespace tkextract_test
