// Cases of the merge beyond the two-version fixture: each merge of a
// translation with a template, and the same merge of its result again,
// which must change nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "edit_distance.h"
#include "language_reader.h"
#include "language_writer.h"
#include "merge.h"

namespace {

std::string Merge(const std::string& translation, const std::string& templateText, tkmerge::CMergeCounts* counts = nullptr) {
  std::ostringstream err;
  tklang::CDiagnostics diagnostics(err);
  tkmerge::CMergeCounts ignored;
  tklang::CLanguageFile merged =
      tkmerge::MergeTranslation(tklang::ReadLanguageFile("t", translation, diagnostics), "t",
                                tklang::ReadLanguageFile("p", templateText, diagnostics), counts ? *counts : ignored,
                                diagnostics);
  EXPECT_EQ(diagnostics.errors(), 0u) << err.str();
  return tklang::WriteLanguageFile(merged);
}

struct CMergeCase {
  const char* name;
  const char* translation;
  const char* templateText;
  const char* merged;
  const char* summary;
};

const CMergeCase kCases[] = {
    {"an untranslated text with comments retires with them and comes back",
     "// ask the author\n\"Gone\" = \"\"\n\"Kept\" = \"K\"\n", "\"Kept\" = \"\"\n",
     "\"Kept\" = \"K\"\n\n// ask the author\n// retired: \"Gone\" = \"\"\n",
     "1 kept, 0 new, 0 to review, 1 retired; 0 texts have no translation"},
    {"a text reworded twice keeps the first translation for review",
     "// review: \"Open file\" = \"Datei \xC3\xB6" "ffnen\"\n\"Open a file\" = \"\"\n", "\"Open the file\" = \"\"\n",
     "// review: \"Open file\" = \"Datei \xC3\xB6" "ffnen\"\n\"Open the file\" = \"\"\n",
     "0 kept, 0 new, 1 to review, 0 retired; 1 text has no translation"},
    {"a text reworded and gone again retires its old pair",
     "// review: \"Open file\" = \"Datei\"\n\"Open a file\" = \"\"\n", "\"Quit\" = \"\"\n",
     "\"Quit\" = \"\"\n\n// retired: \"Open file\" = \"Datei\"\n",
     "0 kept, 1 new, 0 to review, 1 retired; 1 text has no translation"},
    {"a text brought back from a review takes an older review line as its review",
     "// review: \"Open file\"=\"Datei\"\n// review: \"Open\" = \"\"\n\"Open a file\" = \"\"\n", "\"Open\" = \"\"\n",
     "// review: \"Open file\" = \"Datei\"\n\"Open\" = \"\"\n",
     "1 kept (1 brought back), 0 new, 0 to review, 0 retired; 1 text has no translation"},
    {"different placeholders are no rewording", "\"%d files\" = \"%d Dateien\"\n", "\"%s files\" = \"\"\n",
     "\"%s files\" = \"\"\n\n// retired: \"%d files\" = \"%d Dateien\"\n",
     "0 kept, 1 new, 0 to review, 1 retired; 1 text has no translation"},
    {"the closest old text is the one for review, the earliest of equals",
     "\"Save as\" = \"A\"\n\"Save all\" = \"B\"\n\"Save at\" = \"C\"\n", "\"Save a\" = \"\"\n",
     "// review: \"Save as\" = \"A\"\n\"Save a\" = \"\"\n\n// retired: \"Save all\" = \"B\"\n// retired: \"Save at\" = \"C\"\n",
     "0 kept, 0 new, 1 to review, 2 retired; 1 text has no translation"},
    {"a retired text that is retired again stays once",
     "\"A\" = \"1\"\n\n// retired: \"A\" = \"0\"\n// retired: \"B\" = \"2\"\n", "\"C\" = \"\"\n",
     "\"C\" = \"\"\n\n// retired: \"B\" = \"2\"\n// retired: \"A\" = \"1\"\n",
     "0 kept, 1 new, 0 to review, 1 retired; 1 text has no translation"},
    {"the template's header and the translation's old references are not the translator's",
     "// de\n\n// old.rc:1\n\"A\" = \"1\"\n", "// made by a tool\n\n// new.rc:9\n\"A\" = \"\"\n",
     "// de\n\n// new.rc:9\n\"A\" = \"1\"\n", "1 kept, 0 new, 0 to review, 0 retired; 0 texts have no translation"},
};

TEST(MergeCases, EachMergedOnceAndAgain) {
  for (const CMergeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    tkmerge::CMergeCounts counts;
    std::string merged = Merge(c.translation, c.templateText, &counts);
    EXPECT_EQ(merged, c.merged);
    EXPECT_EQ(tkmerge::Summary(counts), c.summary);
    EXPECT_EQ(Merge(merged, c.templateText), merged);
  }
}

TEST(EditDistance, BoundedByTheLimit) {
  struct {
    const char32_t* a;
    const char32_t* b;
    size_t limit;
    size_t distance;
  } const cases[] = {
      {U"", U"", 0, 0},          {U"abc", U"abc", 0, 0},    {U"abc", U"abd", 1, 1},   {U"kitten", U"sitting", 3, 3},
      {U"kitten", U"sitting", 2, 3}, {U"a", U"abcdef", 2, 3}, {U"flaw", U"lawn", 2, 2}, {U"\u00e9t\u00e9", U"ete", 5, 2},
      {U"abcdef", U"", 10, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tkmerge::BoundedEditDistance(c.a, c.b, c.limit), c.distance);
    EXPECT_EQ(tkmerge::BoundedEditDistance(c.b, c.a, c.limit), c.distance);
  }
}

}  // namespace
