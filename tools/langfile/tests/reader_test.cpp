// Reading a language file into the model: entries as the library parses
// them, keys as written, and each comment where it belongs. Writing the
// model again gives the normal form, which reads back unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "language_reader.h"
#include "language_writer.h"

namespace {

tklang::CLanguageFile Read(const std::string& text, std::string* diagnostics = nullptr) {
  std::ostringstream err;
  tklang::CDiagnostics sink(err);
  tklang::CLanguageFile file = tklang::ReadLanguageFile("t.lang", text, sink);
  if (diagnostics != nullptr) *diagnostics = err.str();
  return file;
}

std::string Normal(const std::string& text) { return tklang::WriteLanguageFile(Read(text)); }

struct CNormalForm {
  const char* name;
  const char* input;
  const char* normal;
};

const CNormalForm kNormalForms[] = {
    {"entries are set apart by blank lines", "\"a\" = \"1\"\n\"b\"=\"2\" \"c\"\n=\n\"3\"\n",
     "\"a\" = \"1\"\n\n\"b\" = \"2\"\n\n\"c\" = \"3\"\n"},
    {"comments directly above go with the entry", "\"a\" = \"1\"\n// about b\n// more\n\"b\" = \"2\"\n",
     "\"a\" = \"1\"\n\n// about b\n// more\n\"b\" = \"2\"\n"},
    {"the header is apart from the first entry", "// German texts\n//\n// by A. Translator\n\n\n// about a\n\"a\" = \"1\"\n",
     "// German texts\n//\n// by A. Translator\n\n// about a\n\"a\" = \"1\"\n"},
    {"paragraphs of the header stay", "// one\n\n// two\n\n\"a\" = \"1\"\n", "// one\n\n// two\n\n\"a\" = \"1\"\n"},
    {"a comment on the entry's line moves above it", "\"a\" = \"1\" // note\n\"b\" = \"2\"\n",
     "// note\n\"a\" = \"1\"\n\n\"b\" = \"2\"\n"},
    {"a block between entries goes with the one below", "\"a\" = \"1\"\n\n// File menu\n\n\"b\" = \"2\"\n",
     "\"a\" = \"1\"\n\n// File menu\n\"b\" = \"2\"\n"},
    {"the trailer stays at the end", "\"a\" = \"1\"\n\n// the end\n", "\"a\" = \"1\"\n\n// the end\n"},
    {"translator's comments, references and the review take their order",
     "// app.rc:17\n// mine\n// main.c:4\n// review: \"Old\" = \"Alt\"\n\"New\" = \"\"\n",
     "// mine\n// app.rc:17\n// main.c:4\n// review: \"Old\" = \"Alt\"\n\"New\" = \"\"\n"},
    {"of two review lines the last counts", "// review: \"A\" = \"1\"\n// review: \"B\" = \"2\"\n\"C\" = \"\"\n",
     "// review: \"A\" = \"1\"\n// review: \"B\" = \"2\"\n\"C\" = \"\"\n"},
    {"a comment on the entry's line may be a reference", "\"a\" = \"1\" // app.rc:3\n",
     "// app.rc:3\n\"a\" = \"1\"\n"},
    {"retired entries follow the trailer",
     "// retired: \"x\" = \"9\"\n\"a\" = \"1\"\n\n// the end\n\n// about y\n// retired: \"y\" = \"8\"\n",
     "\"a\" = \"1\"\n\n// the end\n\n// retired: \"x\" = \"9\"\n// about y\n// retired: \"y\" = \"8\"\n"},
    {"a retired entry on an entry's line is a retired entry", "\"a\" = \"1\" // retired: \"x\" = \"9\"\n\"b\" = \"2\"\n",
     "\"a\" = \"1\"\n\n\"b\" = \"2\"\n\n// retired: \"x\" = \"9\"\n"},
    {"a file of comments is all header", "// one\n\n// two\n", "// one\n\n// two\n"},
    {"Windows line ends", "// c\r\n\"a\" = \"1\"\r\n// d\r\r\n", "// c\n\"a\" = \"1\"\n\n// d\n"},
    {"escapes come out in the writer's form", "\"\\q\\\"\\\nx\" = \"\\x\"\n", "\"q\\\"x\" = \"x\"\n"},
};

TEST(Reader, NormalFormReadsBackUnchanged) {
  for (const CNormalForm& form : kNormalForms) {
    SCOPED_TRACE(form.name);
    EXPECT_EQ(Normal(form.input), form.normal);
    EXPECT_EQ(Normal(form.normal), form.normal);
  }
}

TEST(Reader, ModelOfAnEntry) {
  tklang::CLanguageFile file = Read(
      "// header\n\n// mine\n// app.rc:17\n// review: \"Old \\\"x\\\"\" = \"Alt\"\n"
      "\"Key \xE2\x80\x93 \\t\" = \"V\xC3\xA4lue\"\n");
  ASSERT_EQ(file.entries.size(), 1u);
  const tklang::CEntry& entry = file.entries[0];
  EXPECT_EQ(file.header, std::vector<std::string>{" header"});
  EXPECT_EQ(entry.pair.key, "Key \xE2\x80\x93 \t");  // as written, not as the library stores it
  EXPECT_EQ(entry.pair.value, "V\xC3\xA4lue");
  EXPECT_EQ(entry.comments, std::vector<std::string>{" mine"});
  EXPECT_EQ(entry.references, std::vector<std::string>{"app.rc:17"});
  ASSERT_TRUE(entry.review.has_value());
  EXPECT_EQ(entry.review->key, "Old \"x\"");
  EXPECT_EQ(entry.review->value, "Alt");
  EXPECT_EQ(entry.line, 6u);
}

TEST(Reader, CommentsThatOnlyLookLikeTheTools) {
  tklang::CLanguageFile file = Read(
      "// see main.c:42\n// review: not an entry\n// retired: \"a\" = \"b\" and more\n// review:\"x\" = \"y\"\n"
      "\"k\" = \"v\"\n");
  ASSERT_EQ(file.entries.size(), 1u);
  EXPECT_TRUE(file.entries[0].references.empty());
  EXPECT_FALSE(file.entries[0].review.has_value());
  EXPECT_EQ(file.entries[0].comments.size(), 4u);
  EXPECT_TRUE(file.retired.empty());
}

TEST(Reader, ParseErrorsAreReportedAndCostWhatTheyCostTheLibrary) {
  std::string diagnostics;
  tklang::CLanguageFile file = Read("\"a\" = \"1\"\n\"b\" = \"2\n\"c\" = \"3\"\n\"d\" = \"4\"\n", &diagnostics);
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries[0].pair.key, "a");
  EXPECT_EQ(file.entries[1].pair.key, "d");
  EXPECT_EQ(diagnostics.rfind("t.lang:2:9: error: line break inside the value", 0), 0u) << diagnostics;
}

}  // namespace
