// Loads arbitrary bytes as a language file through tkLoadLang and looks
// arbitrary keys up through every string call. Checks, besides what the
// sanitizers see:
// - the parser reports its events in order and inside the data;
// - the dictionary loaded from the file equals one parsed from the same
//   bytes in memory;
// - every stored key with a usable translation is found by each call, and
//   what a call returns is the translation or the built-in string;
// - a UTF-16 text gives from the wide calls what its exact ANSI form gives
//   from the 8-bit calls, and any other text the translation of its UTF-8
//   form or itself;
// - outputs stay inside their buffers, every library-owned buffer comes back
//   and the language is gone after its release, even while pinned.
#include <tolka2.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary/file_reader.h"
#include "dictionary/hit_form.h"
#include "dictionary/parser.h"
#include "registry/dictionary_table.h"
#include "translate/key_copy.h"
#include "translate/library_buffer.h"

#include "fuzz_support.h"

namespace {

using WString = std::basic_string<tkWideChar>;

constexpr int kOutputUnits = 1024;
constexpr size_t kMaxEntriesChecked = 256;
// Lines past the 16th look up more random keys on the same paths: they are
// left out, so that a long input costs little more than a short one.
constexpr size_t kMaxLinesChecked = 16;

using tkfuzz::CExactBuffer;
using tkfuzz::CScratchFile;
using tkfuzz::Require;

// Every output of the string calls goes into a window of this buffer of
// exactly the size the call is given.
CExactBuffer<tkWideChar, kOutputUnits>& Output() {
  static CExactBuffer<tkWideChar, kOutputUnits> buffer;
  return buffer;
}

// Checks that events come in scan order and lie inside the data, and files
// each pair in a map that searches by walking its chains, for comparison
// with the dictionary's own searches.
class COrderChecker final : public tk::CParseConsumer {
 public:
  COrderChecker(uint32_t size, tk::CDictionaryMap& chainWalked) : size_(size), chainWalked_(chainWalked) {}

  void OnPair(const tk::CParsedPair& pair) override {
    Require(pair.keyStart < pair.valueStart && pair.valueStart < pair.valueEnd && pair.valueEnd < size_,
            "pair offsets out of order");
    Advance(pair.keyStart);
    last_ = pair.valueEnd;
    Require(chainWalked_.SetEntry(pair.key, pair.value).ok(), "a pair cannot be stored");
  }
  void OnError(const tk::CParseError& error) override {
    Require(error.offset <= size_ && error.resumeAt <= size_, "error outside the data");
    Require(error.resumeAt > error.offset || error.resumeAt == size_, "parse does not move on");
    if (error.entryStart != tk::kNoOffset) Require(error.entryStart < error.offset, "entry after its error");
    Advance(error.offset);
  }
  void OnComment(uint32_t start, uint32_t end) override {
    Require(start < end && end <= size_, "comment outside the data");
    Advance(start);
    last_ = end;
  }

 private:
  void Advance(uint32_t at) {
    Require(!seen_ || at >= last_, "events out of order");
    seen_ = true;
    last_ = at;
  }
  uint32_t size_;
  uint32_t last_ = 0;
  bool seen_ = false;
  tk::CDictionaryMap& chainWalked_;
};

bool SameText(const tk::CByteString& a, const tk::CByteString& b) {
  return a.count() == b.count() &&
         (a.count() == 0 || std::memcmp(a.bytes(), b.bytes(), static_cast<size_t>(a.count())) == 0);
}

WString Utf16(const char* bytes, int count, unsigned codePage) {
  if (count <= 0) return WString();
  int units = MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  WString out(static_cast<size_t>(units), 0);
  MultiByteToWideChar(codePage, 0, bytes, count, out.data(), units);
  // The library ends a translation with a zero unit also where the
  // conversion drops the stored one after a cut-off sequence (Wine does).
  if (!out.empty() && out.back() != 0) out.push_back(0);
  return out;
}

int32_t Percents(const WString& text) { return tk::CountPercentSigns(text.c_str(), 0x7FFFFFFF); }

// tkTranslateStrW into a buffer of exactly `units` units: the result must
// fit. The buffer starts with a zero unit, so that a translation that does
// not fit, which leaves the buffer for the placeholder guard to count, gives
// the same result whatever the call before wrote.
int Translate(int index, int units, const char* source, int sourceBytes) {
  tkWideChar* out = Output().Open(static_cast<size_t>(units));
  out[0] = 0;
  int n = tkTranslateStrW(index, out, units, source, sourceBytes);
  Require(n >= 0 && n <= units, "tkTranslateStrW count outside the buffer");
  return n;
}

// The same with tkTryTranslateStrW after it, into what the first call
// wrote: it must agree.
int TranslateAndTry(int index, int units, const char* source, int sourceBytes) {
  int n = Translate(index, units, source, sourceBytes);
  tkWideChar* out = Output().Open(static_cast<size_t>(units));
  int tried = tkTryTranslateStrW(index, out, units, source, sourceBytes);
  Require(tried == 0 || tried == n, "tkTryTranslateStrW disagrees with tkTranslateStrW");
  return n;
}

// How a language file holds a UTF-16 text: its UTF-8 form, except the en
// dash, which keys keep as the byte 0x96. Empty for a surrogate without its
// partner, which has none.
std::string FileFormOfWide(const WString& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return std::string();
    }
    if (c == 0x2013) {
      out += '\x96';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The UTF-16 text a Unicode host holds for a stored key: the key read as
// UTF-8, with a byte 0x96 that begins no sequence read as the en dash.
// Empty when the key is no such text.
WString HostTextOfKey(const char* key, size_t length) {
  WString out;
  const auto* s = reinterpret_cast<const unsigned char*>(key);
  for (size_t i = 0; i < length;) {
    unsigned lead = s[i];
    size_t need = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                  : lead >= 0xF0 && lead <= 0xF4                 ? 3
                                                                 : 99;
    uint32_t c = need == 0 ? lead : need == 1 ? lead & 0x1F : need == 2 ? lead & 0x0F : lead & 0x07;
    bool valid = need != 99 && i + need < length;
    for (size_t k = 1; valid && k <= need; ++k) {
      valid = (s[i + k] & 0xC0) == 0x80;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (valid && ((need == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                  (need == 3 && (c < 0x10000 || c > 0x10FFFF))))
      valid = false;
    if (!valid) {
      if (lead != 0x96) return WString();
      out += static_cast<tkWideChar>(0x2013);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<tkWideChar>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<tkWideChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<tkWideChar>(c);
    }
    i += need + 1;
  }
  return out;
}

// The exact ANSI form of a UTF-16 text (terminator included), or false.
bool ExactAnsi(const WString& text, std::string& ansi) {
  BOOL lossy = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                  0, nullptr, &lossy);
  if (bytes <= 0 || lossy) return false;
  ansi.assign(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), ansi.data(), bytes,
                      nullptr, &lossy);
  return true;
}

// A UTF-16 built-in text without a zero unit, through both wide calls and,
// into a buffer of 1 to 7 units, once more. With an exact ANSI form it gives
// what that form gives from the 8-bit calls; otherwise the usable
// translation of its file form, or itself.
void CheckWideText(int index, const tk::CDictionary& expected, const WString& text) {
  const WString source = text + tkWideChar(0);
  const int units = static_cast<int>(source.size());
  tkWideChar* out = Output().Open(kOutputUnits);
  out[0] = 0;
  int n = tkTranslateWideStrW(index, out, kOutputUnits, source.c_str(), 0);
  Require(n >= 0 && n <= kOutputUnits, "tkTranslateWideStrW count outside the buffer");
  WString given(out, static_cast<size_t>(n));
  out = Output().Open(kOutputUnits);
  int tried = tkTryTranslateWideStrW(index, out, kOutputUnits, source.c_str(), 0);
  Require(tried == 0 || (tried == n && WString(out, static_cast<size_t>(n)) == given),
          "tkTryTranslateWideStrW disagrees with tkTranslateWideStrW");
  int small = (units % 7) + 1;
  out = Output().Open(static_cast<size_t>(small));
  out[0] = 0;
  int cut = tkTranslateWideStrW(index, out, small, source.c_str(), 0);
  Require(cut >= 0 && cut <= small, "tkTranslateWideStrW count outside a small buffer");
  Require(tkTranslateWideStrW(index, Output().Open(kOutputUnits), kOutputUnits, source.c_str(), units) == n,
          "a count through the terminator differs from the measured key");

  std::string ansi;
  if (ExactAnsi(source, ansi)) {
    out = Output().Open(kOutputUnits);
    out[0] = 0;
    int narrow = tkTranslateStrW(index, out, kOutputUnits, ansi.c_str(), static_cast<int>(ansi.size()));
    Require(narrow == n && WString(out, static_cast<size_t>(n)) == given,
            "a text in the code page translates otherwise as UTF-16 than as ANSI bytes");
    out = Output().Open(kOutputUnits);
    int narrowTried = tkTryTranslateStrW(index, out, kOutputUnits, ansi.c_str(), static_cast<int>(ansi.size()));
    Require(narrowTried == tried, "the wide and the 8-bit try disagree");
    return;
  }
  std::string form = FileFormOfWide(source);
  const tk::CMapEntry* entry =
      form.empty() ? nullptr : expected.Find(form.data(), static_cast<int32_t>(form.size()));
  if (entry != nullptr && entry->value.count() > 0) {
    WString translation = Utf16(entry->value.bytes(), entry->value.count(), CP_UTF8);
    if (Percents(translation) == Percents(source)) {
      if (translation.size() <= static_cast<size_t>(kOutputUnits)) {
        Require(tried == n && given == translation, "a text outside the code page is not given its translation");
      } else {
        Require(tried == 0, "a translation that does not fit is used");
      }
      return;
    }
  }
  Require(tried == 0, "a text outside the code page is given a translation not its own");
  Require(n == (units <= kOutputUnits ? units : 0) && (n == 0 || given == source),
          "a text outside the code page does not come back itself");
}

std::string FileFormOfAnsi(const char* bytes, int count);

// A stored entry, looked up through every call.
void CheckStoredEntry(int index, const tk::CDictionary& dictionary, const tk::CMapEntry& entry) {
  const tk::CByteString& key = entry.key;
  const tk::CByteString& value = entry.value;
  if (key.count() <= 0 || key.count() > kOutputUnits) return;
  // An empty translation is none: a key with a byte above 0x7F is then
  // looked up as its UTF-8 form, whose entry answers for it (as
  // CheckArbitraryKey models).
  if (value.count() <= 0 && std::any_of(key.bytes(), key.bytes() + key.count(),
                                        [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) {
    std::string form = FileFormOfAnsi(key.bytes(), key.count());
    if (!form.empty() && dictionary.Find(form.data(), static_cast<int32_t>(form.size())) != nullptr) return;
  }
  std::string source(key.bytes(), static_cast<size_t>(key.count()));  // ends in its zero
  WString translation = Utf16(value.bytes(), value.count(), CP_UTF8);
  WString builtIn = Utf16(source.c_str(), static_cast<int>(std::strlen(source.c_str())) + 1, CP_ACP);
  int32_t sourcePercents = tk::CountPercentSigns(source.c_str());
  bool usable = value.count() > 0 && translation.size() <= static_cast<size_t>(kOutputUnits) &&
                Percents(translation) == sourcePercents;

  tkWideChar* out = Output().Open(kOutputUnits);
  out[0] = 0;
  int n = tkTryTranslateStrW(index, out, kOutputUnits, source.data(), key.count());
  if (usable) {
    Require(n == static_cast<int>(translation.size()), "usable translation not found");
    Require(std::equal(translation.begin(), translation.end(), out), "wrong translation");
  } else {
    Require(n == 0, "unusable translation used");
  }

  // The calls that measure the key reach only keys without an inner zero.
  if (std::strlen(source.c_str()) + 1 != static_cast<size_t>(key.count())) return;

  char* result = nullptr;
  char* returned = tkTranslateStrCompat(index, source.c_str(), &result);
  if (value.count() <= 0) {
    Require(returned == nullptr, "compat result for an empty translation");
  } else {
    Require(returned != nullptr && returned == result, "compat call found nothing");
    bool same = tk::CountPercentSigns(value.bytes()) == sourcePercents;
    const char* expected = same ? value.bytes() : source.c_str();
    size_t expectedBytes = same ? static_cast<size_t>(value.count()) : source.size();
    Require(std::memcmp(returned, expected, expectedBytes) == 0 && returned[expectedBytes] == 0,
            "compat result is neither translation nor built-in string");
  }
  Require(FreeBuffer(returned) == 1, "FreeBuffer refused a compat result");

  tkWideChar* wideResult = nullptr;
  tkWideChar* wideReturned = tkTranslateStrCompatW(index, builtIn.c_str(), &wideResult);
  if (value.count() <= 0) {
    Require(wideReturned == nullptr, "wide compat result for an empty translation");
  } else {
    Require(wideReturned != nullptr && wideReturned == wideResult, "wide compat call found nothing");
    // A translation fills its buffer exactly; the copy of the built-in string
    // has one more zero unit.
    bool same = Percents(translation) == sourcePercents;
    const WString& expected = same ? translation : builtIn;
    Require(WString(wideReturned, expected.size()) == expected && (same || wideReturned[expected.size()] == 0),
            "wide compat result is neither translation nor built-in string");
  }
  Require(FreeBuffer(wideReturned) == 1, "FreeBuffer refused a wide compat result");

  // The text as a Unicode host holds it.
  WString host = HostTextOfKey(source.c_str(), static_cast<size_t>(key.count()) - 1);
  if (!host.empty()) CheckWideText(index, dictionary, host);
}

// How a language file holds an ANSI text: the file form of its characters.
std::string FileFormOfAnsi(const char* bytes, int count) {
  WString wide = Utf16(bytes, count, CP_ACP);
  if (!wide.empty() && bytes[count - 1] != 0) wide.pop_back();  // Utf16 added a terminator
  return FileFormOfWide(wide);
}

// Whether a host's text finds an entry: as its own bytes or, holding a byte
// above 0x7F, as the file form of its characters.
bool HasEntry(const tk::CDictionary& dictionary, const char* bytes, int count) {
  if (dictionary.Find(bytes, count) != nullptr) return true;
  if (std::none_of(bytes, bytes + count, [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) return false;
  std::string form = FileFormOfAnsi(bytes, count);
  if (form.empty()) return false;  // a surrogate without its partner: no file form
  return dictionary.Find(form.data(), static_cast<int32_t>(form.size())) != nullptr;
}

// An arbitrary key: one line of the input, passed in each way a host can.
void CheckArbitraryKey(int index, const tk::CDictionary& expected, const uint8_t* line, size_t length) {
  std::string text(reinterpret_cast<const char*>(line), length);
  size_t textLength = std::strlen(text.c_str());
  int measured = static_cast<int>(textLength) + 1;
  int n = TranslateAndTry(index, kOutputUnits, text.c_str(), 0);
  // Natively every byte converts to one unit, so a built-in string without
  // an entry always fits a roomy buffer.
  if (measured <= kOutputUnits && !HasEntry(expected, text.c_str(), measured))
    Require(n > 0, "built-in string not converted");
  // A count through the terminator is the measured key, unless the line
  // holds a zero byte.
  int throughTerminator = static_cast<int>(length) + 1;
  if (textLength == length) {
    Require(Translate(index, kOutputUnits, text.c_str(), throughTerminator) == n,
            "a count through the terminator differs from the measured key");
  } else {
    TranslateAndTry(index, kOutputUnits, text.c_str(), throughTerminator);
  }
  // Without the terminator, with a count that cannot be copied, and into a
  // buffer of 1 to 7 units.
  Translate(index, kOutputUnits, text.c_str(), static_cast<int>(length));
  Translate(index, kOutputUnits, text.c_str(), -1);
  TranslateAndTry(index, static_cast<int>(length % 7) + 1, text.c_str(), 0);

  char* result = nullptr;
  char* returned = tkTranslateStrCompat(index, text.c_str(), &result);
  Require(returned == nullptr || returned == result, "compat result not handed out");
  Require(FreeBuffer(returned) == 1, "FreeBuffer refused a compat result");

  // Bytes as units, and pairs of bytes as units.
  WString wide;
  for (size_t i = 0; i < length; ++i) wide += static_cast<tkWideChar>(line[i]);
  WString pairs;
  for (size_t i = 0; i + 1 < length; i += 2) pairs += static_cast<tkWideChar>(line[i] | (line[i + 1] << 8));
  for (const WString* source : {&wide, &pairs}) {
    tkWideChar* wideResult = nullptr;
    tkWideChar* wideReturned = tkTranslateStrCompatW(index, source->c_str(), &wideResult);
    Require(wideReturned == nullptr || wideReturned == wideResult, "wide compat result not handed out");
    Require(FreeBuffer(wideReturned) == 1, "FreeBuffer refused a wide compat result");
    // As a wide built-in string, up to its first zero unit.
    CheckWideText(index, expected, WString(source->c_str()));
  }
  CheckWideText(index, expected, HostTextOfKey(text.c_str(), textLength));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CScratchFile file("tolka2-fuzz");
  if (size > tk::kMaxLanguageFileBytes) return -1;
  file.Write(data, size);

  // The same bytes parsed in memory.
  tk::CDictionary expected;
  tk::CDictionaryMap chainWalked;
  Require(chainWalked.SetChainWalkOnly(true).ok(), "the chain walk cannot be set");
  {
    std::vector<char> bytes(data, data + size);
    bytes.push_back(0);
    COrderChecker order(static_cast<uint32_t>(size), chainWalked);
    tk::CLockGuard guard(expected);
    Require(expected.LoadBytes(bytes.data(), static_cast<uint32_t>(size), &order).ok(), "the parse failed");
    Require(expected.AddFirstLineAliases().ok(), "the aliases cannot be stored");
  }
  // Every pair is found by the dictionary's search as by the chain walk;
  // the dictionary holds the first-line aliases besides.
  Require(chainWalked.entryCount() <= expected.map().entryCount(), "pairs lost");
  for (const tk::CMapEntry* entry = chainWalked.FirstEntry(); entry != nullptr;
       entry = chainWalked.NextEntry(entry)) {
    const tk::CMapEntry* found = expected.Find(entry->key);
    Require(found != nullptr && SameText(found->value, entry->value), "search and chain walk disagree");
  }

  int index = -7;
  int loaded = tkLoadLang(file.widePath(), &index);
  if (size == 0) {
    Require(loaded == 0 && index == -7, "an empty file loaded");
    return 0;
  }
  Require(loaded == 1 && index == 0, "load failed or took a new slot");
  Require(tk::Registry().size() == 1, "the registry grew");

  tk::CDictionaryPin pinned = tk::Registry().GetDictionary(index);
  Require(static_cast<bool>(pinned), "loaded language not found");
  {
    tk::CLockGuard guard(*pinned.get());
    Require(pinned->map().entryCount() == expected.map().entryCount(), "file and memory loads differ in size");
    Require(pinned->map().indexed() == (pinned->map().entryCount() > 0),
            "a loaded language is not served by its index");
    for (const tk::CMapEntry* entry = expected.FirstEntry(); entry != nullptr; entry = expected.NextEntry(entry)) {
      const tk::CMapEntry* found = pinned->Find(entry->key);
      // A value the load stored as UTF-16 gives its very bytes back.
      Require(found != nullptr && SameText(tk::StoredValueUtf8(*found), entry->value), "file and memory loads differ");
      // The index leads to the entry and its own value bytes.
      tk::CValueView value = pinned->FindValue(entry->key.bytes(), entry->key.count());
      Require(value.entry == found && value.count == found->value.count() &&
                  (value.count == 0 || std::memcmp(value.bytes, found->value.bytes(), value.count) == 0),
              "the index and the entry differ");
    }
  }

  size_t checked = 0;
  for (const tk::CMapEntry* entry = expected.FirstEntry(); entry != nullptr && checked < kMaxEntriesChecked;
       entry = expected.NextEntry(entry), ++checked) {
    CheckStoredEntry(index, expected, *entry);
  }
  size_t lines = 0;
  for (size_t start = 0; start <= size && lines < kMaxLinesChecked; ++lines) {
    const void* lf = std::memchr(data + start, '\n', size - start);
    size_t end = lf == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(lf) - data);
    CheckArbitraryKey(index, expected, data + start, end - start);
    std::string key(reinterpret_cast<const char*>(data + start), end - start);
    const tk::CMapEntry* walked = chainWalked.Find(key.c_str(), static_cast<int32_t>(key.size()) + 1);
    const tk::CMapEntry* searched = expected.Find(key.c_str(), static_cast<int32_t>(key.size()) + 1);
    Require(walked == nullptr || (searched != nullptr && SameText(searched->value, walked->value)),
            "search misses a key the chain walk finds");
    start = end + 1;
  }
  Require(tk::LiveBufferCount() == 0, "library-owned buffers left live");

  // Released while pinned: the slot empties at once, the dictionary stays
  // readable until the pin goes.
  Require(tkReset(index) == 1, "release refused");
  tkWideChar out[4];
  Require(tkTranslateStrW(index, out, 4, "x", 0) == 0, "released language still translates");
  Require(tkReset(index) == 0, "released language released again");
  {
    tk::CLockGuard guard(*pinned.get());
    Require(pinned->map().entryCount() == expected.map().entryCount(), "pinned dictionary changed");
  }
  pinned.Release();
  return 0;
}
