/*
 * Converts PO text to UTF-8 with the system's converter. ConvertToUtf8 copies the bytes when the
 * charset name already means UTF-8; otherwise Windows looks the name up in kPages and goes through
 * UTF-16 in ConvertWith, and other systems hand the name to iconv as given. Failures come in two
 * kinds that badOffset tells apart: npos when the charset has no converter, an offset when the
 * bytes don't fit it.
 */
#include "charset.h"

#include <cctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <iconv.h>
#endif

namespace tkexchange {

namespace {

std::string Lower(std::string_view text) {
  std::string out;
  // tolower is undefined for negative values, which a plain char above 0x7F may have, hence the
  // inner cast.
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

#ifdef _WIN32
struct CCharsetPage {
  const char* name;
  UINT page;
};

// The names gettext's own charset list allows in a PO header. GB2312 and
// EUC-KR go through their supersets 936 and 949, which every system has.
const CCharsetPage kPages[] = {
    {"iso-8859-1", 28591},  {"iso-8859-2", 28592},  {"iso-8859-3", 28593},  {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},  {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},  {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"koi8-r", 20866},
    {"koi8-u", 21866},      {"cp850", 850},         {"cp866", 866},         {"cp874", 874},
    {"cp932", 932},         {"cp949", 949},         {"cp950", 950},         {"cp1250", 1250},
    {"cp1251", 1251},       {"cp1252", 1252},       {"cp1253", 1253},       {"cp1254", 1254},
    {"cp1255", 1255},       {"cp1256", 1256},       {"cp1257", 1257},       {"windows-1250", 1250},
    {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254},
    {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
    {"gb2312", 936},        {"euc-cn", 936},        {"gbk", 936},           {"gb18030", 54936},
    {"big5", 950},          {"big5-hkscs", 950},    {"euc-jp", 20932},      {"shift_jis", 932},
    {"sjis", 932},          {"euc-kr", 949},      {"tis-620", 874},
};

bool ConvertWith(UINT page, std::string_view bytes, std::string& utf8, size_t& badOffset) {
  // MultiByteToWideChar fails on a length of 0, which would pass for bad bytes.
  if (bytes.empty()) return true;
  int units = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) {
    // Find the first line that does not convert, for the message.
    badOffset = 0;
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find('\n', at);
      end = end == std::string_view::npos ? bytes.size() : end + 1;
      // The flag makes the call fail on invalid bytes. badOffset becomes the start of the line,
      // not the byte itself: with "ab" on the first line and a bad byte anywhere in the second, it
      // is 3.
      if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + at, static_cast<int>(end - at), nullptr, 0) <= 0) {
        badOffset = at;
        break;
      }
      at = end;
    }
    return false;
  }
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  utf8.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], size, nullptr, nullptr);
  return true;
}
#endif

}  // namespace

bool IsUtf8Charset(std::string_view charset) {
  std::string name = Lower(charset);
  // "charset" is the placeholder a PO template's header carries until it is filled in; it is read
  // as UTF-8.
  return name == "utf-8" || name == "utf8" || name == "ascii" || name == "us-ascii" || name == "charset";
}

bool ConvertToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8, std::string& problem,
                   size_t& badOffset) {
  badOffset = std::string_view::npos;
  if (IsUtf8Charset(charset)) {
    // Copied as they stand; whether they are well-formed UTF-8 is not tested here.
    utf8.assign(bytes);
    return true;
  }
#ifdef _WIN32
  std::string name = Lower(charset);
  for (const CCharsetPage& entry : kPages) {
    if (name != entry.name || entry.page == 0) continue;
    // A page that is in the table but not installed ends at the same message as an unknown name.
    if (!IsValidCodePage(entry.page)) break;
    if (ConvertWith(entry.page, bytes, utf8, badOffset)) return true;
    problem = "bytes that are not text in the charset " + std::string(charset);
    return false;
  }
  problem = "the charset " + std::string(charset) + " cannot be converted on this system";
  return false;
#else
  std::string name(charset);
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    problem = "the charset " + name + " cannot be converted on this system";
    return false;
  }
  utf8.clear();
  // iconv takes a pointer to non-const input, hence the copy.
  std::string input(bytes);
  char* in = &input[0];
  size_t inLeft = input.size();
  char buffer[4096];
  bool ok = true;
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer, static_cast<size_t>(out - buffer));
    // E2BIG means the 4096-byte buffer is full: what it holds has been appended, and the loop goes
    // on from in. Other errors, a sequence cut off at the end included, stop it with in at the
    // sequence that failed.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      badOffset = static_cast<size_t>(in - &input[0]);
      problem = "bytes that are not text in the charset " + name;
      ok = false;
      break;
    }
  }
  iconv_close(converter);
  return ok;
#endif
}

}  // namespace tkexchange
