// An empty translation is no translation: every string call gives for a
// text whose translation is "" exactly what it gives for a text without an
// entry, whatever the caller's buffer held before.
#include <gtest/gtest.h>

#include <string>

#include "language_file.h"

using tktest::LoadedLanguage;
using tktest::Printable;
using tktest::WString;

namespace {

// The same language twice: once with empty translations, once without those
// entries. The raw 1252 key "Caf\xE9" is empty, its UTF-8 form is not.
const char kShared[] = "\"Caf\xC3\xA9\" = \"Kaffee\"\n\"Open\" = \"\xC3\x96" "ffnen\"\n";
const char kEmpties[] =
    "\"Hello\" = \"\"\n"
    "\"Hello %d\" = \"\"\n"
    "\"Caf\xE9\" = \"\"\n"
    "\"\xE2\x89\xA5 max\" = \"\"\n";

// What one call gave: its result and what it wrote.
struct Given {
  int result;
  std::string written;
  bool operator==(const Given& other) const { return result == other.result && written == other.written; }
};

void PrintTo(const Given& given, std::ostream* out) { *out << given.result << " \"" << given.written << "\""; }

using Call = Given (*)(int index, const char* ansi, const WString& wide, tkWideChar stale);

template <decltype(&tkTranslateStrW) Translate>
Given Narrow(int index, const char* ansi, const WString&, tkWideChar stale) {
  tkWideChar out[32];
  for (auto& unit : out) unit = stale;
  return {Translate(index, out, 32, ansi, 0), Printable(out, 32)};
}

template <decltype(&tkTranslateWideStrW) Translate>
Given Wide(int index, const char*, const WString& wide, tkWideChar stale) {
  tkWideChar out[32];
  for (auto& unit : out) unit = stale;
  return {Translate(index, out, 32, wide.c_str(), 0), Printable(out, 32)};
}

Given Compat(int index, const char* ansi, const WString&, tkWideChar) {
  char* slot = nullptr;
  char* result = tkTranslateStrCompat(index, ansi, &slot);
  Given given{result != nullptr, result != nullptr ? std::string(result) : std::string()};
  EXPECT_EQ(FreeBuffer(result), 1);
  return given;
}

Given CompatW(int index, const char*, const WString& wide, tkWideChar) {
  tkWideChar* slot = nullptr;
  tkWideChar* result = tkTranslateStrCompatW(index, wide.c_str(), &slot);
  Given given{result != nullptr, result != nullptr ? Printable(WString(result)) : std::string()};
  EXPECT_EQ(FreeBuffer(result), 1);
  return given;
}

struct NamedCall {
  const char* name;
  Call call;
};

const NamedCall kCalls[] = {
    {"tkTranslateStrW", Narrow<tkTranslateStrW>},
    {"tkTryTranslateStrW", Narrow<tkTryTranslateStrW>},
    {"tkTranslateWideStrW", Wide<tkTranslateWideStrW>},
    {"tkTryTranslateWideStrW", Wide<tkTryTranslateWideStrW>},
    {"tkTranslateStrCompat", Compat},
    {"tkTranslateStrCompatW", CompatW},
};

struct Text {
  const char* ansi;
  WString wide;
};

TEST(EmptyTranslation, GivesWhatAMissingEntryGivesInEveryCall) {
  LoadedLanguage withEmpties(std::string(kShared) + kEmpties, "empties.lang");
  LoadedLanguage without(kShared, "without.lang");
  const Text texts[] = {
      {"Hello", TKW("Hello")},
      {"Hello %d", TKW("Hello %d")},
      {"Caf\xE9", TKW("Caf\u00E9")},
      {"? max", TKW("\u2265 max")},
  };
  for (const NamedCall& call : kCalls) {
    for (const Text& text : texts) {
      for (tkWideChar stale : {tkWideChar(0), tkWideChar('%'), tkWideChar('x')}) {
        SCOPED_TRACE(std::string(call.name) + " " + text.ansi + " over " + std::to_string(stale));
        EXPECT_EQ(call.call(withEmpties.index(), text.ansi, text.wide, stale),
                  call.call(without.index(), text.ansi, text.wide, stale));
      }
    }
  }
  // The UTF-8 key is still found behind the empty raw one.
  Given cafe = Narrow<tkTryTranslateStrW>(withEmpties.index(), "Caf\xE9", WString(), 0);
  EXPECT_EQ(cafe.result, 7);
  EXPECT_EQ(Wide<tkTranslateWideStrW>(withEmpties.index(), nullptr, TKW("Caf\u00E9"), 0), cafe);
  // The built-in string comes back from the call that says how much it wrote.
  EXPECT_EQ(Narrow<tkTranslateStrW>(withEmpties.index(), "Hello %d", WString(), '%').result, 9);
}

}  // namespace
