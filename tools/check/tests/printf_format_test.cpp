// The placeholders a formatting function reads in a text, and
// which of them take the same arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "printf_format.h"

namespace {

using tktext::ArgumentKind;
using tktext::CConversion;

const char* KindName(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::kNone: return "none";
    case ArgumentKind::kSignedInteger: return "int";
    case ArgumentKind::kUnsignedInteger: return "unsigned";
    case ArgumentKind::kFloating: return "float";
    case ArgumentKind::kCharacter: return "char";
    case ArgumentKind::kWideCharacter: return "wchar";
    case ArgumentKind::kString: return "str";
    case ArgumentKind::kWideString: return "wstr";
    case ArgumentKind::kCountedString: return "counted";
    case ArgumentKind::kPointer: return "ptr";
    case ArgumentKind::kWrittenCount: return "count";
  }
  return "?";
}

// Each placeholder found, as "text/kind/modifier" with '*' marks, and
// "!text" for one that is not well formed, "$" for a positional one.
std::string Describe(std::string_view text) {
  std::string out;
  for (const CConversion& c : tktext::ParseConversions(text)) {
    if (!out.empty()) out += ' ';
    if (!c.wellFormed) out += '!';
    if (c.positional) out += '$';
    out += std::string(text.substr(c.offset, c.length));
    out += std::string("/") + KindName(c.kind) + '/' + c.lengthModifier;
    if (c.starWidth) out += "/*w";
    if (c.starPrecision) out += "/*p";
  }
  return out;
}

struct ParseCase {
  const char* text;
  const char* expected;
};

const ParseCase kParseCases[] = {
    {"no placeholder", ""},
    {"100%% sure %%%%", ""},
    {"%d of %i", "%d/int/ %i/int/"},
    {"%u %o %x %X", "%u/unsigned/ %o/unsigned/ %x/unsigned/ %X/unsigned/"},
    {"%e %E %f %F %g %G %a %A", "%e/float/ %E/float/ %f/float/ %F/float/ %g/float/ %G/float/ %a/float/ %A/float/"},
    {"%c %C %s %S %Z %p %n", "%c/char/ %C/wchar/ %s/str/ %S/wstr/ %Z/counted/ %p/ptr/ %n/count/"},
    {"%hhd %hd %lld %ld %Lf", "%hhd/int/hh %hd/int/h %lld/int/ll %ld/int/l %Lf/float/L"},
    {"%I64d %I32u %Id %zu %jd %td", "%I64d/int/I64 %I32u/unsigned/I32 %Id/int/I %zu/unsigned/z %jd/int/j %td/int/t"},
    {"%-+ #05.3f %*d %.*s %*.*e", "%-+ #05.3f/float/ %*d/int//*w %.*s/str//*p %*.*e/float//*w/*p"},
    {"%1$s %2$d", "$%1$s/str/ $%2$d/int/"},
    {"%0$d", "!%0/none/"},  // no argument 0: '0' is a flag, '$' spoils it
    {"50% off", "% o/unsigned/"},  // a space flag: the formatting functions read a placeholder
    {"%v %", "!%/none/ !%/none/"},
    {"%I6d", "!%I/none/I"},
    {"%5", "!%5/none/"},
    {"% % and %-+#0%", ""},  // flags before '%': a percent sign, as "%%" is
    {"% %%d", "%d/int/"},
};

TEST(ParseConversions, ReadsEveryPartOfAPlaceholder) {
  for (const ParseCase& c : kParseCases) EXPECT_EQ(Describe(c.text), c.expected) << c.text;
  // The formatting functions stop at the first zero byte.
  EXPECT_EQ(Describe(std::string_view("%d\0%s", 5)), "%d/int/");
}

// What the runtime this test runs on makes of flags before '%'.
TEST(ParseConversions, AFlagBeforeAPercentSignIsReadAsTheRuntimeReadsIt) {
  for (const char* format : {"% %", "%-%", "%+ #%"}) {
    char written[16] = {};
    std::snprintf(written, sizeof written, format, 12345);
    EXPECT_STREQ(written, "%") << format;
    EXPECT_TRUE(tktext::ParseConversions(format).empty()) << format;
  }
}

TEST(TakeSameArguments, ComparesKindModifierAndStarsNotFlagsOrDigits) {
  const auto same = [](std::string_view a, std::string_view b) {
    return tktext::TakeSameArguments(tktext::ParseConversions(a).at(0), tktext::ParseConversions(b).at(0));
  };
  EXPECT_TRUE(same("%d", "%i"));
  EXPECT_TRUE(same("%5d", "%-05d"));
  EXPECT_TRUE(same("%x", "%u"));
  EXPECT_TRUE(same("%.2f", "%g"));
  EXPECT_TRUE(same("%I64d", "%I64i"));
  EXPECT_TRUE(same("%.1lf", "%.1f"));  // 'l' before a floating conversion changes nothing
  EXPECT_TRUE(same("%le", "%g"));
  EXPECT_FALSE(same("%Lf", "%f"));
  EXPECT_FALSE(same("%Lf", "%lf"));
  EXPECT_FALSE(same("%d", "%u"));
  EXPECT_FALSE(same("%d", "%s"));
  EXPECT_FALSE(same("%s", "%S"));
  EXPECT_FALSE(same("%ld", "%d"));
  EXPECT_FALSE(same("%I64d", "%lld"));
  EXPECT_FALSE(same("%*d", "%d"));
  EXPECT_FALSE(same("%.*s", "%s"));
  EXPECT_FALSE(same("%1$s", "%1$s"));
  EXPECT_FALSE(same("%v", "%v"));

  EXPECT_TRUE(tktext::AllPlain(tktext::ParseConversions("%d of %s, 100%%")));
  EXPECT_FALSE(tktext::AllPlain(tktext::ParseConversions("Loading 100%")));
  EXPECT_FALSE(tktext::AllPlain(tktext::ParseConversions("%2$s %1$s")));
}

}  // namespace
