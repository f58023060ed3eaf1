// Reading a language file into the model: entries as the library parses
// them, keys as written, and each comment where it belongs. Writing the
// model again gives the normal form, which reads back unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "language_reader.h"
#include "language_writer.h"

namespace {

// Runs texts through the reader and the writer and checks the model, the normal form and the
// reported errors. The tests get their model from this helper, which reads from memory under the
// name "t.lang", the name the expected messages start with. Each call has its own sink and
// overwrites the caller's diagnostics string, so a test can reuse one string for several reads.
// Without that string the findings are dropped, and a test that doesn't ask for them sees errors
// only through the model.
tklang::CLanguageFile Read(const std::string& text, std::string* diagnostics = nullptr) {
  std::ostringstream err;
  tklang::CDiagnostics sink(err);
  tklang::CLanguageFile file = tklang::ReadLanguageFile("t.lang", text, sink);
  if (diagnostics != nullptr) *diagnostics = err.str();
  return file;
}

// One full pass, reader then writer; diagnostics are not looked at here.
std::string Normal(const std::string& text) { return tklang::WriteLanguageFile(Read(text)); }

// `name` describes the rule and labels a failure; `normal` is the exact output expected for
// `input`.
struct CNormalForm {
  const char* name;
  const char* input;
  const char* normal;
};

// Each row holds one rule of the normal form. In the first, "b" and "c" share a line and "c" runs
// over three, yet each comes out on a line of its own. In the row with a byte-order mark, the one
// line that ends in LF alone comes out with CR LF like the others. A new row needs a `normal` that
// is itself stable, since it is read and written again.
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
    {"a bare comment", "//", "//\n"},
    {"Windows line ends", "// c\r\n\"a\" = \"1\"\r\n// d\r\r\n", "// c\r\n\"a\" = \"1\"\r\n\r\n// d\r\n"},
    {"escapes come out in the writer's form", "\"\\q\\\"\\\nx\" = \"\\x\"\n", "\"q\\\"x\" = \"x\"\n"},
    {"an en dash the library keeps as UTF-8 stays escaped",
     "\"a \\\xE2\x80\x93 b \xE2\x80\x93 c\" = \"x\"\n// retired: \"\\\xE2\x80\x93\" = \"y\"\n",
     "\"a \\\xE2\x80\x93 b \xE2\x80\x93 c\" = \"x\"\n\n// retired: \"\\\xE2\x80\x93\" = \"y\"\n"},
    {"CR LF line ends and the byte-order mark stay",
     "\xEF\xBB\xBF// c\r\n\"a\" = \"1\"\r\n\"b\" = \"2\"\n\"c\" = \"3\"\r\n",
     "\xEF\xBB\xBF// c\r\n\"a\" = \"1\"\r\n\r\n\"b\" = \"2\"\r\n\r\n\"c\" = \"3\"\r\n"},
    {"lines that end in CR alone between entries end lines for the library too",
     "\"a\" = \"1\"\r\"b\" = \"2\"\r", "\"a\" = \"1\"\n\n\"b\" = \"2\"\n"},
};

// The second check catches a writer whose output the reader sorts differently, such as a comment
// that moves to another block on the next pass.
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
  // Comments are kept without their "//" but with the space after it, since the writer puts back
  // only the slashes.
  EXPECT_EQ(file.header, std::vector<std::string>{" header"});
  EXPECT_EQ(entry.pair.key, "Key \xE2\x80\x93 \t");  // as written, not as the library stores it
  EXPECT_EQ(entry.pair.value, "V\xC3\xA4lue");
  EXPECT_EQ(entry.comments, std::vector<std::string>{" mine"});
  EXPECT_EQ(entry.references, std::vector<std::string>{"app.rc:17"});
  ASSERT_TRUE(entry.review.has_value());
  EXPECT_EQ(entry.review->key, "Old \"x\"");
  EXPECT_EQ(entry.review->value, "Alt");
  // Lines count from 1 and the entry's own line is meant, not that of its first comment: header,
  // blank line and three comments come before it.
  EXPECT_EQ(entry.line, 6u);
}

// Each line misses the tools' form by a little: text before the reference, a review without a
// pair, text after the retired pair, no space after "review:". All four must stay ordinary
// comments, or writing the file would change what the translator wrote.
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

TEST(Reader, KeysKeepTheirMeaningForTheLibrary) {
  tklang::CLanguageFile file = Read("\"a \xE2\x80\x93 b\" = \"1\"\n\"a \\\xE2\x80\x93 b\" = \"2\"\n");
  ASSERT_EQ(file.entries.size(), 2u);
  // `key` alone cannot tell these two entries apart; only the stored form shows which dash was
  // escaped. Code that matches entries as the library does has to compare LibraryKey.
  EXPECT_EQ(file.entries[0].pair.key, file.entries[1].pair.key);  // the same characters
  EXPECT_EQ(tklang::LibraryKey(file.entries[0].pair), "a \x96 b");
  EXPECT_EQ(tklang::LibraryKey(file.entries[1].pair), "a \xE2\x80\x93 b");
  // A pair made without a stored form gets the loader's conversion applied to its key.
  EXPECT_EQ(tklang::LibraryKey({"made \xE2\x80\x93 by a tool", "", {}}), "made \x96 by a tool");
}

// A reference needs a known source extension, in any case, and no whitespace in its path.
// "notes.txt:3" fails the first condition, "My Project/app.rc:3" the second.
TEST(Reader, ReferencesAreWhatTheExtractorWrites) {
  tklang::CLanguageFile file = Read(
      "// Ticket:4711\n// wiki.example.com:8080\n// notes.txt:3\n// see main.c:42\n// My Project/app.rc:3\n"
      "// app.RC:17\n// C:\\src\\main.cpp:9\n\"k\" = \"v\"\n");
  ASSERT_EQ(file.entries.size(), 1u);
  tklang::CEntry& entry = file.entries[0];
  EXPECT_EQ(entry.references, (std::vector<std::string>{"app.RC:17", "C:\\src\\main.cpp:9"}));
  EXPECT_EQ(entry.comments, (std::vector<std::string>{" Ticket:4711", " wiki.example.com:8080", " notes.txt:3",
                                                      " see main.c:42", " My Project/app.rc:3"}));
  // A reader that knows the paths takes the one with a space too.
  tklang::TakeReferences(entry, [](const std::string& path) { return path == "My Project/app.rc"; });
  // The line is moved, not copied: it joins the end of the references, and the comments drop from
  // five to four.
  EXPECT_EQ(entry.references.back(), "My Project/app.rc:3");
  EXPECT_EQ(entry.comments.size(), 4u);
}

TEST(Reader, ACommentOverLinesThatEndInCrAloneIsAnError) {
  // The library reads such a file as one comment and loads nothing.
  std::string diagnostics;
  // There are three CRs, but the last has nothing after it, so the message speaks of 2 lines.
  // Column 10 is the first CR, right after the nine characters of "// German".
  tklang::CLanguageFile file = Read("// German\r\"a\" = \"1\"\r\"b\" = \"2\"\r", &diagnostics);
  EXPECT_TRUE(file.entries.empty());
  // rfind with position 0 tests only the start of the string, which leaves the rest of the message
  // free to change.
  EXPECT_EQ(diagnostics.rfind("t.lang:1:10: error: a line that ends in CR alone: the library ends a comment only at "
                              "LF, so it reads the 2 lines after it as part of this comment",
                              0),
            0u)
      << diagnostics;
  // A CR before the line's LF, or with only whitespace after it, hides nothing.
  Read("// c\r\r\n// d \r \n\"a\" = \"1\"\n", &diagnostics);
  // Read replaced the string, so the error from the first text is gone and an empty result speaks
  // for this text alone.
  EXPECT_EQ(diagnostics, "");
}

// The four texts are a, b, c and d. The second "d" is empty and overrides the translated first
// one, which leaves only "a" translated; "c" has the review. Retired entries are not merged: both
// lines for "e" count.
TEST(Reader, ProgressCountsEachTextOnceAsTheLibraryHoldsIt) {
  tklang::CLanguageFile file = Read(
      "\"a\" = \"1\"\n\"b\" = \"\"\n// review: \"c0\" = \"3\"\n\"c\" = \"\"\n\"d\" = \"4\"\n\"d\" = \"\"\n"
      "// retired: \"e\" = \"5\"\n// retired: \"e\" = \"6\"\n");
  EXPECT_EQ(tklang::DescribeProgress(tklang::CountProgress(file)), "1 of 4 translated, 1 to review, 2 retired");
}

TEST(Reader, ParseErrorsAreReportedAndCostWhatTheyCostTheLibrary) {
  std::string diagnostics;
  tklang::CLanguageFile file = Read("\"a\" = \"1\"\n\"b\" = \"2\n\"c\" = \"3\"\n\"d\" = \"4\"\n", &diagnostics);
  // The broken entry takes "c" with it: parsing picks up again only at "d".
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries[0].pair.key, "a");
  EXPECT_EQ(file.entries[1].pair.key, "d");
  EXPECT_EQ(diagnostics.rfind("t.lang:2:9: error: line break inside the value", 0), 0u) << diagnostics;
}

}  // namespace
