// Cases of the merge beyond the two-version fixture: each merge of a
// translation with a template, and the same merge of its result again,
// which must change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "edit_distance.h"
#include "language_reader.h"
#include "language_writer.h"
#include "merge.h"

namespace {

// Checks the merge at three levels: a table of small merges done in memory, the command run on
// real files, and the edit distance by itself. The table test passes each case through Merge,
// which parses, merges and writes back to text, then merges the result again to see that it stays
// the same. Read parses a result once more for counting and for a round trip through the writer.
// The command tests work in a CScratchFolder and compare the translation's bytes after a refused
// run with those before it.
tklang::CLanguageFile Read(const std::string& text) {
  std::ostringstream err;
  // What the parser reports here is not looked at; a result that reads badly shows in the
  // comparisons of its callers.
  tklang::CDiagnostics diagnostics(err);
  return tklang::ReadLanguageFile("m", text, diagnostics);
}

// Returns the merged file as text. The paths "t" and "p" only name the two inputs in messages; no
// file is opened. Pass `counts` to look at the numbers of this merge, or leave it out and they are
// dropped.
std::string Merge(const std::string& translation, const std::string& templateText, tkmerge::CMergeCounts* counts = nullptr) {
  std::ostringstream err;
  tklang::CDiagnostics diagnostics(err);
  tkmerge::CMergeCounts ignored;
  tklang::CLanguageFile merged =
      tkmerge::MergeTranslation(tklang::ReadLanguageFile("t", translation, diagnostics), "t",
                                tklang::ReadLanguageFile("p", templateText, diagnostics), counts ? *counts : ignored,
                                diagnostics);
  // One diagnostics object covers both reads and the merge, so an error in any of them fails here
  // with its message. Warnings pass, as the cases with a key given twice need.
  EXPECT_EQ(diagnostics.errors(), 0u) << err.str();
  return tklang::WriteLanguageFile(merged);
}

// One merge and what must come of it. The texts are C strings, so a case cannot hold a zero byte.
struct CMergeCase {
  const char* name;
  const char* translation;
  const char* templateText;
  // Compared byte for byte, so blank lines, line ends and a byte-order mark all count.
  const char* merged;
  // The part before the parenthesis is the state of the result, the part in it what this merge
  // did, and the two may differ. Where "A" retires beside two lines retired earlier, the result
  // has 3 retired and the merge 1.
  const char* summary;
};

// A literal is split after a hex escape when a hex digit follows: in "\xB6" "ffnen" the two f's
// would otherwise be read as part of the escape. In the case of equally close texts, "Save a" is 1
// edit from "Save as", 2 from "Save all" and 1 from "Save at"; the first and the last tie, and
// "Save as" wins as the earlier. The other two are then retired in their old order.
const CMergeCase kCases[] = {
    {"an untranslated text with comments retires with them and comes back",
     "// ask the author\n\"Gone\" = \"\"\n\"Kept\" = \"K\"\n", "\"Kept\" = \"\"\n",
     "\"Kept\" = \"K\"\n\n// ask the author\n// retired: \"Gone\" = \"\"\n",
     "1 of 1 translated, 0 to review, 1 retired (this merge: 1 kept, 0 new, 0 new for review, 1 retired)"},
    {"a text reworded twice keeps the first translation for review",
     "// review: \"Open file\" = \"Datei \xC3\xB6" "ffnen\"\n\"Open a file\" = \"\"\n", "\"Open the file\" = \"\"\n",
     "// review: \"Open file\" = \"Datei \xC3\xB6" "ffnen\"\n\"Open the file\" = \"\"\n",
     "0 of 1 translated, 1 to review, 0 retired (this merge: 0 kept, 0 new, 1 new for review, 0 retired)"},
    {"a text reworded and gone again retires its old pair",
     "// review: \"Open file\" = \"Datei\"\n\"Open a file\" = \"\"\n", "\"Quit\" = \"\"\n",
     "\"Quit\" = \"\"\n\n// retired: \"Open file\" = \"Datei\"\n",
     "0 of 1 translated, 0 to review, 1 retired (this merge: 0 kept, 1 new, 0 new for review, 1 retired)"},
    {"a text brought back from a review takes an older review line as its review",
     "// review: \"Open file\"=\"Datei\"\n// review: \"Open\" = \"\"\n\"Open a file\" = \"\"\n", "\"Open\" = \"\"\n",
     "// review: \"Open file\" = \"Datei\"\n\"Open\" = \"\"\n",
     "0 of 1 translated, 1 to review, 0 retired (this merge: 1 kept, 1 of them brought back, 0 new, 0 new for review, "
     "0 retired)"},
    {"different placeholders are no rewording", "\"%d files\" = \"%d Dateien\"\n", "\"%s files\" = \"\"\n",
     "\"%s files\" = \"\"\n\n// retired: \"%d files\" = \"%d Dateien\"\n",
     "0 of 1 translated, 0 to review, 1 retired (this merge: 0 kept, 1 new, 0 new for review, 1 retired)"},
    {"the closest old text is the one for review, the earliest of equals",
     "\"Save as\" = \"A\"\n\"Save all\" = \"B\"\n\"Save at\" = \"C\"\n", "\"Save a\" = \"\"\n",
     "// review: \"Save as\" = \"A\"\n\"Save a\" = \"\"\n\n// retired: \"Save all\" = \"B\"\n// retired: \"Save at\" = \"C\"\n",
     "0 of 1 translated, 1 to review, 2 retired (this merge: 0 kept, 0 new, 1 new for review, 2 retired)"},
    {"a text retired again keeps its earlier retired translation beside the new one",
     "\"A\" = \"1\"\n\n// retired: \"A\" = \"0\"\n// retired: \"B\" = \"2\"\n", "\"C\" = \"\"\n",
     "\"C\" = \"\"\n\n// retired: \"A\" = \"0\"\n// retired: \"B\" = \"2\"\n// retired: \"A\" = \"1\"\n",
     "0 of 1 translated, 0 to review, 3 retired (this merge: 0 kept, 1 new, 0 new for review, 1 retired)"},
    {"the template's header and the translation's old references are not the translator's",
     "// de\n\n// old.rc:1\n\"A\" = \"1\"\n", "// made by a tool\n\n// new.rc:9\n\"A\" = \"\"\n",
     "// de\n\n// new.rc:9\n\"A\" = \"1\"\n",
     "1 of 1 translated, 0 to review, 0 retired (this merge: 1 kept, 0 new, 0 new for review, 0 retired)"},
    {"the translator's comments that look like places stay, a place with a space is replaced",
     "// Ticket:4711\n// wiki.example.com:8080\n// My Project/app.rc:3\n// old.rc:1\n\"A\" = \"1\"\n",
     "// My Project/app.rc:5\n// new.rc:9\n\"A\" = \"\"\n",
     "// Ticket:4711\n// wiki.example.com:8080\n// My Project/app.rc:5\n// new.rc:9\n\"A\" = \"1\"\n",
     "1 of 1 translated, 0 to review, 0 retired (this merge: 1 kept, 0 new, 0 new for review, 0 retired)"},
    {"a retired pair that is an entry again gives it its comments, not its old places",
     "\"A\" = \"1\"\n\n// about A\n// app.rc:4\n// retired: \"A\" = \"1\"\n", "// app.rc:5\n\"A\" = \"\"\n",
     "// about A\n// app.rc:5\n\"A\" = \"1\"\n",
     "1 of 1 translated, 0 to review, 0 retired (this merge: 1 kept, 0 new, 0 new for review, 0 retired)"},
    {"an untranslated text gets its retired translation back",
     "\"Open\" = \"\"\n\n// retired: \"Open\" = \"\xC3\x96" "ffnen\"\n", "\"Open\" = \"\"\n",
     "\"Open\" = \"\xC3\x96" "ffnen\"\n",
     "1 of 1 translated, 0 to review, 0 retired (this merge: 1 kept, 1 of them brought back, 0 new, 0 new for review, "
     "0 retired)"},
    {"of two retired translations of a text the latest comes back and the other stays",
     "\"A\" = \"1\"\n\n// retired: \"B\" = \"2\"\n// retired: \"B\" = \"3\"\n", "\"A\" = \"\"\n\"B\" = \"\"\n",
     "\"A\" = \"1\"\n\n\"B\" = \"3\"\n\n// retired: \"B\" = \"2\"\n",
     "2 of 2 translated, 0 to review, 1 retired (this merge: 2 kept, 1 of them brought back, 0 new, 0 new for review, "
     "0 retired)"},
    {"two retired translations of a text that stays away both stay",
     "\"A\" = \"1\"\n\n// retired: \"B\" = \"2\"\n// retired: \"B\" = \"3\"\n", "\"A\" = \"\"\n",
     "\"A\" = \"1\"\n\n// retired: \"B\" = \"2\"\n// retired: \"B\" = \"3\"\n",
     "1 of 1 translated, 0 to review, 2 retired (this merge: 1 kept, 0 new, 0 new for review, 0 retired)"},
    {"a key given again with no translation keeps the earlier one for review",
     "\"Exit\" = \"Beenden\"\n\"Quit\" = \"Q\"\n\"Exit\" = \"\"\n", "\"Exit\" = \"\"\n\"Quit\" = \"\"\n",
     "// review: \"Exit\" = \"Beenden\"\n\"Exit\" = \"\"\n\n\"Quit\" = \"Q\"\n",
     "1 of 2 translated, 1 to review, 0 retired (this merge: 2 kept, 0 new, 0 new for review, 0 retired)"},
    {"a key given again with another translation keeps the earlier one retired",
     "\"Exit\" = \"Beenden\"\n\"Exit\" = \"Verlassen\"\n", "\"Exit\" = \"\"\n",
     "\"Exit\" = \"Verlassen\"\n\n// retired: \"Exit\" = \"Beenden\"\n",
     "1 of 1 translated, 0 to review, 1 retired (this merge: 1 kept, 0 new, 0 new for review, 1 retired)"},
    {"a review whose text is an untranslated entry's goes above that entry",
     "\"Open\" = \"\"\n// review: \"Open\" = \"\xC3\x96" "ffnen\"\n\"Open file\" = \"\"\n", "\"Open\" = \"\"\n",
     "// review: \"Open\" = \"\xC3\x96" "ffnen\"\n\"Open\" = \"\"\n",
     "0 of 1 translated, 1 to review, 0 retired (this merge: 1 kept, 0 new, 0 new for review, 0 retired)"},
    {"an en dash kept as UTF-8 is another key than the host's en dash",
     "\"a \\\xE2\x80\x93 b\" = \"utf\"\n\"a \xE2\x80\x93 b\" = \"ansi\"\n",
     "\"a \xE2\x80\x93 b\" = \"\"\n\"a \\\xE2\x80\x93 b\" = \"\"\n",
     "\"a \xE2\x80\x93 b\" = \"ansi\"\n\n\"a \\\xE2\x80\x93 b\" = \"utf\"\n",
     "2 of 2 translated, 0 to review, 0 retired (this merge: 2 kept, 0 new, 0 new for review, 0 retired)"},
    {"the translation's line ends and byte-order mark stay",
     "\xEF\xBB\xBF// de\r\n\r\n\"A\" = \"1\"\r\n", "// a.rc:1\n\"A\" = \"\"\n\"B\" = \"\"\n",
     "\xEF\xBB\xBF// de\r\n\r\n// a.rc:1\r\n\"A\" = \"1\"\r\n\r\n\"B\" = \"\"\r\n",
     "1 of 2 translated, 0 to review, 0 retired (this merge: 1 kept, 1 new, 0 new for review, 0 retired)"},
};

// All checks are EXPECTs, so a failing case does not keep the later ones from running; the trace
// puts the case's name on each failure.
TEST(MergeCases, EachMergedOnceAndAgain) {
  for (const CMergeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so that no numbers of an earlier merge reach the summary.
    tkmerge::CMergeCounts counts;
    std::string merged = Merge(c.translation, c.templateText, &counts);
    EXPECT_EQ(merged, c.merged);
    // The progress is counted on the text read back, not on the merged object, so the writer and
    // the reader must agree on what is translated, for review or retired.
    EXPECT_EQ(tkmerge::Summary(counts, tklang::CountProgress(Read(merged))), c.summary);
    // No counts are asked for, as they rightly differ the second time: a text that was new in the
    // first merge is in both files now and counts as kept.
    EXPECT_EQ(Merge(merged, c.templateText), merged);
    // Reading and writing without a merge between them must also give the same bytes; the check
    // above could not tell whether the merge had evened out a difference.
    EXPECT_EQ(tklang::WriteLanguageFile(Read(merged)), merged);  // as any tool reads it
  }
}

// A folder of its own for files the command line reads and writes.
class CScratchFolder {
 public:
  // Must be made inside a running test, since current_test_info() is null elsewhere. The path
  // depends on the seed and the test's name alone, so a second object in the same test would get
  // the same folder and empty it.
  CScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("tolka2-merge-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same seed and test give the same path again, so files left by a run that was cut short
    // are cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // Paths that Write returned lead nowhere after this, so the folder must outlive every use of
  // them.
  ~CScratchFolder() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps CR and LF as given on every platform. The stream is a temporary, closed at
    // the end of this statement, so the file is complete before its path is returned.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return (path_ / name).string();
  }
  // A file that cannot be opened reads as an empty string, which fails a comparison with a
  // translation that is not empty.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

// Runs the real command and hands back its status and error text. Nothing may reach the standard
// output, so a run that gets as far as writing needs -o with a file. The call below names its
// namespace, as this function has the same name.
int RunMerge(const std::vector<std::string>& args, std::string& err) {
  std::ostringstream out, errors;
  int status = tkmerge::RunMerge(args, out, errors);
  err = errors.str();
  EXPECT_EQ(out.str(), "");
  return status;
}

// The files are given as template, translation, and -o names the translation: the mix-up that
// would cost the most.
TEST(MergeCommand, TemplateAndTranslationSwappedIsRefused) {
  CScratchFolder folder;
  const std::string translation = "// app.rc:3\n\"Open\" = \"\xC3\x96" "ffnen\"\n\n// retired: \"Quit\" = \"Ende\"\n";
  std::string de = folder.Write("de.lang", translation);
  std::string app = folder.Write("app.lang", "// app.rc:3\n\"Open\" = \"\"\n");
  std::string err;
  EXPECT_EQ(RunMerge({"-o", de, app, de}, err), 2);
  EXPECT_EQ(CScratchFolder::Contents(de), translation);
  // "Open" is the one translation and "Quit" the one retired line; the error is laid to the file
  // in the template's place.
  EXPECT_NE(err.find(de + ": error: the template holds 1 translation and 1 retired line"), std::string::npos) << err;
  // The suggested command keeps -o and has the translation first. The line end in the expected
  // text makes sure nothing follows the second path. The paths are expected bare, as the command
  // prints those without spaces, tabs or quotes.
  EXPECT_NE(err.find("tolka2-merge -o " + de + " " + de + " " + app + "\n"), std::string::npos) << err;
}

// The files are in the right order here, so the refusal comes from the line ends alone, and the
// translation must be left as it was.
TEST(MergeCommand, LinesThatEndInCrAloneAreNotMerged) {
  CScratchFolder folder;
  const std::string translation = "// German\r\"Open\" = \"\xC3\x96" "ffnen\"\r\"Quit\" = \"Ende\"\r";
  std::string de = folder.Write("de.lang", translation);
  std::string app = folder.Write("app.lang", "\"Open\" = \"\"\n\"Quit\" = \"\"\n");
  std::string err;
  EXPECT_EQ(RunMerge({"-o", de, de, app}, err), 2);
  EXPECT_EQ(CScratchFolder::Contents(de), translation);
  EXPECT_NE(err.find(de + ":1:10: error: a line that ends in CR alone"), std::string::npos) << err;
}

TEST(EditDistance, BoundedByTheLimit) {
  struct {
    const char32_t* a;
    const char32_t* b;
    size_t limit;
    // The value to be returned, which is the true distance only up to the limit. Beyond it the
    // answer is limit + 1: "kitten" to "sitting" takes 3 edits and gives 3 under either limit,
    // while "a" to "abcdef" takes 5 and gives 3 under the limit 2.
    size_t distance;
  } const cases[] = {
      {U"", U"", 0, 0},          {U"abc", U"abc", 0, 0},    {U"abc", U"abd", 1, 1},   {U"kitten", U"sitting", 3, 3},
      {U"kitten", U"sitting", 2, 3}, {U"a", U"abcdef", 2, 3}, {U"flaw", U"lawn", 2, 2}, {U"\u00e9t\u00e9", U"ete", 5, 2},
      {U"abcdef", U"", 10, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tkmerge::BoundedEditDistance(c.a, c.b, c.limit), c.distance);
    // The order of the two texts must not matter, also when one is empty or much the longer.
    EXPECT_EQ(tkmerge::BoundedEditDistance(c.b, c.a, c.limit), c.distance);
  }
}

}  // namespace
