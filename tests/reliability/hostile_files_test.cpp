// Language files no translator would write: noise, UTF-16, runs of one
// byte, the size limit filled with tiny entries and an entry cut by it.
// Each loads, and translates exactly what its well-formed lines say.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "language_file.h"

using tktest::WString;

namespace {

// Pairs generators of odd file contents with probes, and runs every pair through one parameterized
// test. The test writes the generated bytes to a language file, loads it, and looks each probe's
// source up in that language. The cases at the size limit compute their lengths from this
// constant, so it has to equal what the library reads, or their entries no longer sit on the edge.
constexpr size_t kLimit = 16u * 1024 * 1024;  // bytes of a file that are read

struct Probe {
  std::string source;
  const char* translation;  // ASCII; null when the source must not be translated
};

// Holds functions rather than finished strings, so a file of up to 16 MB and more exists only
// while its own case runs.
struct HostileCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
  const char* name;
  std::string (*make)();
  std::vector<Probe> (*probes)();
};

std::string Noise(size_t size, bool withQuotes) {
  std::string bytes(size, 0);
  // A fixed start value gives the same bytes on every run, so a failure can be repeated.
  uint32_t state = 0x2545F491u;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
    if (!withQuotes && byte == '"') byte = '\'';
  }
  return bytes;
}

// Comment lines up to `size` bytes, the last one shortened to fit.
std::string Filler(size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() + 64 <= size) text += "//" + std::string(61, 'x') + "\n";
  // The loop adds lines of 2 + 61 + 1 = 64 bytes and leaves fewer than 64. For a size of 100 that
  // is 36, filled here by two slashes, 33 letters and the line end.
  if (size - text.size() >= 3) text += "//" + std::string(size - text.size() - 3, 'x') + "\n";
  // One or two bytes left are too few for a comment line and become spaces, so the result has
  // exactly `size` bytes.
  text.append(size - text.size(), ' ');
  return text;
}

std::string Utf16(const std::string& ascii, bool withMark) {
  std::string bytes = withMark ? "\xFF\xFE" : "";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

const char kPairs[] = "\"Open\" = \"Auf\"\r\n\"Save\" = \"Sichern\"\r\n";

std::string TinyKey(size_t i) { return "k" + std::to_string(i); }

// Distinct tiny keys come in few lengths, so most of them share one chain
// of the map.
constexpr size_t kDistinctTinyBytes = kLimit;

std::string DistinctTinyEntries() {
  std::string text;
  for (size_t i = 0; text.size() < kDistinctTinyBytes - 32; ++i) text += "\"" + TinyKey(i) + "\"=\"v\"\n";
  return text;
}

// Repeats the loop of DistinctTinyEntries by size alone: a line is its key plus 7 bytes, 9 for k0.
// Both loops must keep the same bound and line format, or the probes ask for the wrong last key.
size_t DistinctTinyCount() {
  size_t bytes = 0;
  size_t i = 0;
  for (; bytes < kDistinctTinyBytes - 32; ++i) bytes += TinyKey(i).size() + 7;
  return i;
}

const HostileCase kCases[] = {
    {"BinaryNoise", [] { return Noise(256 * 1024, true); },
     [] { return std::vector<Probe>{{"Open", nullptr}, {"", nullptr}}; }},
    {"NoiseWithoutQuotesAroundGoodLines",
     [] {
       // The line end before each good entry closes whatever line the noise left open, so the
       // entry starts a line of its own.
       return Noise(64 * 1024, false) + "\n\"Open\" = \"Auf\"\n" + Noise(64 * 1024, false) +
              "\n\"Save\" = \"Sichern\"\n" + Noise(1024, false);
     },
     [] { return std::vector<Probe>{{"Open", "Auf"}, {"Save", "Sichern"}}; }},
    {"Utf16WithByteOrderMark", [] { return Utf16(kPairs, true); },
     [] { return std::vector<Probe>{{"Open", nullptr}, {"Save", nullptr}}; }},
    {"Utf16WithoutByteOrderMark", [] { return Utf16(kPairs, false); },
     [] { return std::vector<Probe>{{"Open", nullptr}, {"Save", nullptr}}; }},
    {"OnlyBackslashes", [] { return std::string(1024 * 1024, '\\'); },
     [] { return std::vector<Probe>{{"\\", nullptr}, {"", nullptr}}; }},
    {"OnlyQuotationMarks", [] { return std::string(1024 * 1024 + 1, '"'); },
     [] { return std::vector<Probe>{{"\"", nullptr}, {"", nullptr}}; }},
    {"KeyOfBackslashes", [] { return "\"" + std::string(512 * 1024, '\\') + "\" = \"v\"\n"; },
     [] { return std::vector<Probe>{{std::string(256 * 1024, '\\'), "v"}, {"\\", nullptr}}; }},
    {"LimitFilledWithOneTinyEntry",
     [] {
       std::string text;
       text.reserve(kLimit);
       while (text.size() + 8 < kLimit) text += "\"a\"=\"b\"\n";
       // The loop stops with exactly 8 bytes free, as kLimit is a multiple of 8, and this 8-byte
       // line fills them.
       return text + "\"a\"=\"z\"\n";  // the later value wins, at the very end
     },
     [] { return std::vector<Probe>{{"a", "z"}, {"b", nullptr}}; }},
    {"ManyDistinctTinyEntries", DistinctTinyEntries,
     [] {
       // The last key in the file; the one after it was never written and must miss.
       size_t last = DistinctTinyCount() - 1;
       return std::vector<Probe>{{TinyKey(0), "v"}, {TinyKey(last / 2), "v"}, {TinyKey(last), "v"},
                                 {TinyKey(last + 1), nullptr}};
     }},
    {"JustOverTheLimitWithAnEntryAcrossIt",
     [] {
       std::string head = "\"before\" = \"vorher\"\n";
       std::string cut = "\"cut\" = \"across\"\n";
       // The limit falls 6 bytes into the cut entry, after its quoted key and one space, so its
       // value is never read.
       return head + Filler(kLimit - head.size() - 6) + cut + "\"after\" = \"x\"\n";
     },
     [] { return std::vector<Probe>{{"before", "vorher"}, {"cut", nullptr}, {"after", nullptr}}; }},
    {"EntryEndingAtTheLimit",
     [] {
       std::string edge = "\"edge\" = \"Rand\"";
       // The closing quotation mark is the last byte read and the line end lies beyond it, so an
       // entry must count without one.
       return Filler(kLimit - edge.size()) + edge + "\n\"after\" = \"x\"\n";
     },
     [] { return std::vector<Probe>{{"edge", "Rand"}, {"after", nullptr}}; }},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, LoadsAndTranslatesOnlyItsWellFormedEntries) {
  const HostileCase& c = GetParam();
  tktest::LoadedLanguage language(c.make(), "hostile.lang");
  for (const Probe& probe : c.probes()) {
    SCOPED_TRACE("probe of " + std::to_string(probe.source.size()) + " bytes: " + probe.source.substr(0, 16));
    // Room for the source converted unit by unit with its terminator, and for the short
    // translations.
    std::vector<tkWideChar> out(probe.source.size() + 64);
    int units = static_cast<int>(out.size());
    int tried = tkTryTranslateStrW(language.index(), out.data(), units, probe.source.c_str(), 0);
    if (probe.translation != nullptr) {
      std::string expected = probe.translation;
      // The returned length counts the terminating null: "Auf" gives 4.
      EXPECT_EQ(tried, static_cast<int>(expected.size()) + 1);
      EXPECT_EQ(WString(out.data(), expected.size()), WString(expected.begin(), expected.end()));
    } else {
      // Not translated: the built-in string comes back converted.
      EXPECT_EQ(tried, 0);
      int n = tkTranslateStrW(language.index(), out.data(), units, probe.source.c_str(), 0);
      EXPECT_EQ(n, static_cast<int>(probe.source.size()) + 1);
      EXPECT_EQ(WString(out.data(), probe.source.size()), WString(probe.source.begin(), probe.source.end()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
