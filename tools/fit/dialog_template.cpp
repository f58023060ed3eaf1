/*
 * Parses a dialog template's bytes into a list of controls and builds a changed copy from them.
 * ReadDialogTemplate moves one cursor through the header and the control records and notes the
 * offsets at which each record and its class field begin and end. RewriteDialogTemplate copies by
 * those offsets, so it must get the same bytes that were parsed, and only after a successful read.
 */
#include "dialog_template.h"

#include <cstring>

namespace tkfit {

namespace {

// A cursor over little-endian data. The reading methods compare the remaining size first and
// return false when the data runs out, so callers can chain them with ||.
class CTemplateReader {
 public:
  CTemplateReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool Word(uint16_t& value) {
    if (at_ + 2 > size_) return false;
    value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool Dword(uint32_t& value) {
    uint16_t low = 0, high = 0;
    if (!Word(low) || !Word(high)) return false;
    value = low | static_cast<uint32_t>(high) << 16;
    return true;
  }
  bool Skip(size_t n) {
    if (at_ + n > size_) return false;
    at_ += n;
    return true;
  }
  bool String(std::wstring& text) {
    text.clear();
    for (uint16_t unit = 0;;) {
      if (!Word(unit)) return false;
      if (unit == 0) return true;
      text.push_back(static_cast<wchar_t>(unit));
    }
  }
  // A name or an ordinal (0xFFFF and a WORD); none (a zero WORD).
  bool NameOrOrdinal(std::wstring& text, int& ordinal) {
    ordinal = -1;
    text.clear();
    uint16_t first = 0;
    // The first WORD is only looked at here: unless it is 0xFFFF it is the string's first
    // character or its terminator, and String has to read it again. FF FF 80 00 gives the ordinal
    // 0x80 and an empty text; for a string the ordinal stays -1.
    if (at_ + 2 > size_) return false;
    first = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    if (first == 0xFFFF) {
      uint16_t value = 0;
      at_ += 2;
      if (!Word(value)) return false;
      ordinal = value;
      return true;
    }
    return String(text);
  }
  // Rounds up to a multiple of four from the template's start: 18 becomes 20, 20 stays. This may
  // pass the end, and then the next read fails.
  void Align() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
  size_t at() const { return at_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

std::wstring PredefinedClass(int ordinal) {
  switch (ordinal) {
    case 0x80: return L"Button";
    case 0x81: return L"Edit";
    case 0x82: return L"Static";
    case 0x83: return L"ListBox";
    case 0x84: return L"ScrollBar";
    case 0x85: return L"ComboBox";
    default: return L"#" + std::to_wstring(ordinal);
  }
}

}  // namespace

// Controls are appended to `out`, so it should arrive empty; after a false return it may be partly
// filled.
bool ReadDialogTemplate(const uint8_t* bytes, size_t size, CDialogTemplate& out) {
  CTemplateReader r(bytes, size);
  uint16_t version = 0, signature = 0, count = 0;
  uint32_t help = 0, exStyle = 0;
  if (size < 4) return false;
  r.Word(version);
  r.Word(signature);
  out.extended = version == 1 && signature == 0xFFFF;
  if (out.extended) {
    if (!r.Dword(help) || !r.Dword(exStyle) || !r.Dword(out.style)) return false;
  } else {
    // A plain template has no version or signature: the four bytes just read are its style, so
    // reading starts again from the beginning.
    CTemplateReader plain(bytes, size);
    r = plain;
    if (!r.Dword(out.style) || !r.Dword(exStyle)) return false;
  }
  // The eight bytes are the dialog's position and size, four WORDs.
  if (!r.Word(count) || !r.Skip(8)) return false;
  std::wstring text;
  int ordinal = 0;
  if (!r.NameOrOrdinal(text, ordinal) || !r.NameOrOrdinal(text, ordinal) || !r.String(text)) return false;  // menu, class, title
  if (out.style & (DS_SETFONT | DS_SHELLFONT)) {
    uint16_t points = 0;
    if (!r.Word(points)) return false;
    out.fontPoints = points;
    if (out.extended && !r.Skip(4)) return false;  // weight, italic, character set
    if (!r.String(out.fontName)) return false;
  }
  out.headerEnd = r.at();
  for (uint16_t i = 0; i < count; ++i) {
    // Records begin on DWORD boundaries. The padding is stepped over before itemAt is taken, so it
    // belongs to no record and the rewriting adds its own.
    r.Align();
    CTemplateControl control;
    control.itemAt = r.at();
    uint32_t itemExStyle = 0;
    if (out.extended) {
      if (!r.Dword(help) || !r.Dword(itemExStyle) || !r.Dword(control.style) || !r.Skip(8) || !r.Dword(control.id))
        return false;
    } else {
      uint16_t id = 0;
      if (!r.Dword(control.style) || !r.Dword(itemExStyle) || !r.Skip(8) || !r.Word(id)) return false;
      // A plain template stores the id as a WORD, an extended one as a DWORD.
      control.id = id;
    }
    control.classAt = r.at();
    if (!r.NameOrOrdinal(control.className, ordinal)) return false;
    if (ordinal >= 0) control.className = PredefinedClass(ordinal);
    control.classEnd = r.at();
    if (!r.NameOrOrdinal(control.text, ordinal)) return false;
    uint16_t extra = 0;
    // The creation data is not interpreted, but it lies before itemEnd and so is carried into the
    // copy.
    if (!r.Word(extra) || !r.Skip(extra)) return false;
    control.itemEnd = r.at();
    out.controls.push_back(control);
  }
  return true;
}

std::vector<uint8_t> RewriteDialogTemplate(const uint8_t* bytes, size_t size, const CDialogTemplate& parsed,
                                           const std::vector<size_t>& replaced, const std::wstring& placeholder) {
  (void)size;
  std::vector<uint8_t> out(bytes, bytes + parsed.headerEnd);
  // In an extended template the style follows the version and signature, the help id and the
  // extended style, four bytes each, hence 12.
  size_t styleAt = parsed.extended ? 12 : 0;
  uint32_t style = parsed.style & ~static_cast<uint32_t>(WS_VISIBLE);
  std::memcpy(out.data() + styleAt, &style, sizeof style);
  for (size_t i = 0; i < parsed.controls.size(); ++i) {
    const CTemplateControl& c = parsed.controls[i];
    while (out.size() % 4 != 0) out.push_back(0);
    out.insert(out.end(), bytes + c.itemAt, bytes + c.classAt);
    bool replace = false;
    for (size_t r : replaced) replace = replace || r == i;
    if (replace) {
      // The name is written as UTF-16 with a closing zero. Its length may differ from the old
      // class field's, which is why the padding goes by the size of `out` and not by the offsets
      // in the source.
      for (wchar_t unit : placeholder) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
      }
      out.push_back(0);
      out.push_back(0);
    } else {
      out.insert(out.end(), bytes + c.classAt, bytes + c.classEnd);
    }
    out.insert(out.end(), bytes + c.classEnd, bytes + c.itemEnd);
  }
  while (out.size() % 4 != 0) out.push_back(0);
  return out;
}

}  // namespace tkfit
