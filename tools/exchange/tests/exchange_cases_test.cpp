// Tables of cases for the PO and XLIFF readers and writers: escapes,
// fuzzy and obsolete entries, contexts and plurals, charsets, XML's
// special characters and the characters XML cannot carry.
#include <gtest/gtest.h>

#ifdef TOLKA2_MSGFMT
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "charset.h"
#include "escaped_form.h"
#include "language_reader.h"
#include "language_writer.h"
#include "po_reader.h"
#include "po_writer.h"
#include "xliff.h"

namespace {

using tkexchange::Format;

// Collects what one run of a reader or writer says. `messages` must stay declared before
// `diagnostics`, which is built on it: members are initialized in the order of declaration and
// destroyed in reverse. Text from several calls on one CRun adds up, so a test that judges a later
// step alone takes a new CRun for it.
struct CRun {
  std::ostringstream messages;
  tklang::CDiagnostics diagnostics{messages};
};

// The name "t.po" is part of the expected diagnostics, such as "t.po:4:1: warning: ...", so
// changing it here breaks the tables below.
tkexchange::CPoRead ReadPoText(const std::string& po, CRun& run) { return tkexchange::ReadPo("t.po", po, run.diagnostics); }

const char kHeader[] = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// Sets nothing but the pair's key and value. Comments, review and the file's header keep their
// defaults, so a test that needs one of them sets it on `entries[0]` afterwards.
tklang::CLanguageFile OneEntry(const std::string& key, const std::string& value) {
  tklang::CLanguageFile file;
  tklang::CEntry entry;
  entry.pair = {key, value, {}};
  file.entries.push_back(entry);
  return file;
}

// PO string escapes, as gettext reads them.
struct CEscapeCase {
  // Goes between the quotes of a msgstr unchanged, so it has to be valid inside a PO string by
  // itself. The C++ literal "a\\nb" is the four characters a, backslash, n, b in the PO text, and
  // `text` then holds a real line break.
  const char* written;
  std::string text;
};

class PoEscapes : public ::testing::TestWithParam<CEscapeCase> {};

TEST_P(PoEscapes, ReadAsGettextReadsThem) {
  CRun run;
  tkexchange::CPoRead read = ReadPoText(std::string(kHeader) + "msgid \"k\"\nmsgstr \"" + GetParam().written + "\"\n", run);
  ASSERT_EQ(run.diagnostics.errors(), 0u) << run.messages.str();
  // An ASSERT and not an EXPECT, since the next line indexes the vector: with no entry read the
  // test has to stop here.
  ASSERT_EQ(read.file.entries.size(), 1u);
  EXPECT_EQ(read.file.entries[0].pair.value, GetParam().text);
}

// An octal escape takes three digits at most, so \0102 is \010, the byte 0x08, followed by the
// character 2. The expected "\x08" "2" is split because a C++ hex escape takes all the hex digits
// that follow, and "\x082" would be one escape. The last case holds UTF-8 bytes without an escape,
// which pass through as they are.
INSTANTIATE_TEST_SUITE_P(Table, PoEscapes, ::testing::Values(
    CEscapeCase{"a\\nb", "a\nb"}, CEscapeCase{"\\t\\r\\b\\a\\f\\v", "\t\r\b\a\f\v"},
    CEscapeCase{"\\\"q\\\" \\\\", "\"q\" \\"}, CEscapeCase{"\\101\\0102", "A\x08" "2"},
    CEscapeCase{"\\x41\\x7e", "A~"}, CEscapeCase{"\\?\\'", "?'"}, CEscapeCase{"\xC3\xA4\xE2\x80\x93", "\xC3\xA4\xE2\x80\x93"}));

// Texts through the PO writer and back: every byte a language file can hold.
class PoTexts : public ::testing::TestWithParam<std::string> {};

// Each text goes through once as the key and once as the value, since msgid and msgstr are
// separate places to get the escaping wrong. The other side is a plain letter, so the entry is
// neither the header, whose msgid is empty, nor untranslated.
TEST_P(PoTexts, ComeBackAsTheyWere) {
  for (bool asKey : {true, false}) {
    tklang::CLanguageFile file = asKey ? OneEntry(GetParam(), "x") : OneEntry("k", GetParam());
    std::string po = tkexchange::WritePo(file, {});
    CRun run;
    tkexchange::CPoRead read = ReadPoText(po, run);
    // The PO text is added to the message because it is made in the test: without it a failure
    // would not show whether the writer or the reader lost the text.
    ASSERT_EQ(run.diagnostics.errors(), 0u) << run.messages.str() << po;
    ASSERT_EQ(read.file.entries.size(), 1u) << po;
    EXPECT_EQ(read.file.entries[0].pair.key, file.entries[0].pair.key) << po;
    EXPECT_EQ(read.file.entries[0].pair.value, file.entries[0].pair.value) << po;
  }
}

// The length 9 in "zero\0byte" keeps the zero byte and what follows; built from the literal alone,
// the string would end after "zero". "\\x41 \\0 looks escaped" holds real backslashes, so the
// writer has to double them or the reader would make an A of \x41. The bytes that are not UTF-8
// must come back unchanged too, without an error.
INSTANTIATE_TEST_SUITE_P(Table, PoTexts, ::testing::Values(
    std::string("plain"), std::string("line\nbreaks\n\nin it\n"), std::string("\t\r\b\a\f\v\x01\x1f\x7f"),
    std::string("quote \" backslash \\ \\n"), std::string("zero\0byte", 9), std::string("dash \xE2\x80\x93 and \xFF\xFE"),
    std::string("not UTF-8 \x96\xC3"), std::string("%d of %s, 100%%"), std::string("\\x41 \\0 looks escaped")));

// The review's value goes into msgstr although the entry's own value is empty, the fuzzy flag
// marks it as not to be used, and the review's key becomes the previous msgid. Reading turns this
// round: "Save all files" has the value "" again, with the review "Save all" = "Alle speichern".
TEST(PoWriter, ReviewPairIsAFuzzyEntryWithThePreviousText) {
  tklang::CLanguageFile file = OneEntry("Save all files", "");
  file.entries[0].review = tklang::CTextPair{"Save all", "Alle speichern", {}};
  std::string po = tkexchange::WritePo(file, {});
  // One search for the whole block checks the order of the lines as well as their presence: the
  // flag, then the previous msgid, then the entry.
  EXPECT_NE(po.find("#, fuzzy\n#| msgid \"Save all\"\nmsgid \"Save all files\"\nmsgstr \"Alle speichern\"\n"), std::string::npos) << po;
  CRun run;
  tkexchange::CPoRead read = ReadPoText(po, run);
  ASSERT_EQ(read.file.entries.size(), 1u);
  EXPECT_EQ(read.file.entries[0].pair.value, "");  // never an active translation
  // `review` is optional, so the test must stop here when it is absent: the next two lines
  // dereference it.
  ASSERT_TRUE(read.file.entries[0].review);
  EXPECT_EQ(read.file.entries[0].review->key, "Save all");
  EXPECT_EQ(read.file.entries[0].review->value, "Alle speichern");
}

// A doubled percent sign neither makes a text a format nor prevents it: "%-5.2f%%" counts for its
// %-5.2f, while "50%% off" has nothing besides the %%.
TEST(PoWriter, CFormatOnTextsWithPlaceholdersGettextKnows) {
  EXPECT_TRUE(tkexchange::IsCFormat("%d files in %s"));
  EXPECT_TRUE(tkexchange::IsCFormat("%1$s and %2$s"));
  EXPECT_TRUE(tkexchange::IsCFormat("%-5.2f%%"));
  EXPECT_FALSE(tkexchange::IsCFormat("100%"));       // no placeholder a printf reads
  EXPECT_FALSE(tkexchange::IsCFormat("50%% off"));   // a percent sign alone
  EXPECT_FALSE(tkexchange::IsCFormat("%I64d"));      // Windows only: msgfmt -c would refuse it
  EXPECT_FALSE(tkexchange::IsCFormat("no format"));
}

// Fuzzy, obsolete, contexts and plurals: what each becomes, what is said.
struct CEntryCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it has
  // to be unique there and hold nothing but letters, digits and underscores.
  const char* name;
  const char* po;        // after the header
  // Compared as a whole, so an entry too many fails just as a missing one does.
  const char* expected;  // the language file's entries and retired lines
  // Searched for in the printed text, so it may be a part of a message. The search for "" succeeds
  // at position 0 whatever was printed; such a case is judged by its output and by `error`.
  const char* message;   // in the diagnostics, or ""
  // Whether at least one error was counted. Warnings leave it false, as in the context case, which
  // expects a warning and still imports the entry.
  bool error;
};

class PoEntries : public ::testing::TestWithParam<CEntryCase> {};

// The output is compared in the error cases as well, because the reader goes on after an error: in
// no_msgstr the entry "A" is reported and left out, and "B" = "C" still comes in.
TEST_P(PoEntries, Become) {
  CRun run;
  tkexchange::CPoRead read = ReadPoText(std::string(kHeader) + GetParam().po, run);
  std::string written = tklang::WriteLanguageFile(read.file);
  EXPECT_EQ(written, GetParam().expected);
  EXPECT_NE(run.messages.str().find(GetParam().message), std::string::npos) << run.messages.str();
  EXPECT_EQ(run.diagnostics.errors() > 0, GetParam().error) << run.messages.str();
}

// A fuzzy entry without a previous msgid gets a review under its own key: A with msgstr B gives
// the review "A" = "B" and an empty translation. With an empty msgstr there is nothing to review,
// so no such line appears. Two contexts with differing translations keep the first, but an entry
// without a context wins even when it comes later, as Z does over Y in plain_wins. A plural
// becomes two entries, msgstr[0] under msgid and msgstr[1] under msgid_plural; in the case with
// three forms "z" is dropped.
INSTANTIATE_TEST_SUITE_P(Table, PoEntries, ::testing::Values(
    CEntryCase{"fuzzy_without_previous", "#, fuzzy\nmsgid \"A\"\nmsgstr \"B\"\n",
               "// review: \"A\" = \"B\"\n\"A\" = \"\"\n", "", false},
    CEntryCase{"fuzzy_empty", "#, fuzzy\nmsgid \"A\"\nmsgstr \"\"\n", "\"A\" = \"\"\n", "", false},
    CEntryCase{"obsolete", "#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n", "// retired: \"Old\" = \"Alt\"\n", "", false},
    CEntryCase{"obsolete_multiline", "# why\n#~ msgid \"\"\n#~ \"a\\n\"\n#~ \"b\"\n#~ msgstr \"c\"\n",
               "// why\n// retired: \"a\\nb\" = \"c\"\n", "", false},
    CEntryCase{"context", "msgctxt \"menu\"\nmsgid \"File\"\nmsgstr \"Datei\"\n", "\"File\" = \"Datei\"\n",
               "t.po:4:1: warning: the library has no contexts: msgctxt \"menu\" is dropped", false},
    CEntryCase{"contexts_agree", "msgctxt \"a\"\nmsgid \"X\"\nmsgstr \"Y\"\n\nmsgctxt \"b\"\nmsgid \"X\"\nmsgstr \"Y\"\n",
               "\"X\" = \"Y\"\n", "t.po:9:1: warning: the same text as at line 5, with the same translation", false},
    CEntryCase{"contexts_differ", "msgctxt \"a\"\nmsgid \"X\"\nmsgstr \"Y\"\n\nmsgctxt \"b\"\nmsgid \"X\"\nmsgstr \"Z\"\n",
               "\"X\" = \"Y\"\n", "t.po:9:1: error: the same text as at line 5 with another translation", true},
    CEntryCase{"plain_wins", "msgctxt \"a\"\nmsgid \"X\"\nmsgstr \"Y\"\n\nmsgid \"X\"\nmsgstr \"Z\"\n",
               "\"X\" = \"Z\"\n", "t.po:8:1: error: the same text as at line 5 with another translation; the library holds one "
               "translation of a text: the one at line 8, without a context, is imported", true},
    CEntryCase{"plural", "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n",
               "\"%d file\" = \"%d Datei\"\n\n\"%d files\" = \"%d Dateien\"\n",
               "t.po:5:1: warning: the library has no plural forms: the singular is imported with msgstr[0]", false},
    CEntryCase{"plural_three_forms",
               "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n",
               "\"a\" = \"x\"\n\n\"b\" = \"y\"\n", "msgstr[2] and later are not kept", false},
    CEntryCase{"no_msgstr", "msgid \"A\"\n\nmsgid \"B\"\nmsgstr \"C\"\n", "\"B\" = \"C\"\n", "t.po:4:1: error: msgid without msgstr", true},
    CEntryCase{"empty_msgid_later", "msgid \"\"\nmsgstr \"x\"\n", "",
               "an entry with an empty msgid that is not the header is not imported", true}),
    [](const ::testing::TestParamInfo<CEntryCase>& info) { return std::string(info.param.name); });

TEST(PoReader, PluralFormsIsSaidAtItsLine) {
  CRun run;
  ReadPoText("msgid \"\"\nmsgstr \"\"\n\"Language: pl\\n\"\n\"Plural-Forms: nplurals=3; plural=n==1 ? 0 : 1;\\n\"\n", run);
  EXPECT_NE(run.messages.str().find("t.po:4:1: warning: the library has no plural forms: Plural-Forms is not kept"),
            std::string::npos) << run.messages.str();
}

// Charsets, converted as gettext converts them.
struct CCharsetCase {
  const char* charset;
  // Raw bytes in `charset`, put into the msgstr as they are; `utf8` is the same text after the
  // conversion.
  std::string bytes;
  std::string utf8;
};

class Charsets : public ::testing::TestWithParam<CCharsetCase> {};

TEST_P(Charsets, ConvertToUtf8) {
  // Builds its own header, as kHeader declares UTF-8 and the charset under test has to stand in
  // the Content-Type line.
  std::string po = std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=") + GetParam().charset +
                   "\\n\"\n\nmsgid \"k\"\nmsgstr \"" + GetParam().bytes + "\"\n";
  CRun run;
  tkexchange::CPoRead read = ReadPoText(po, run);
  ASSERT_EQ(run.diagnostics.errors(), 0u) << run.messages.str();
  ASSERT_EQ(read.file.entries.size(), 1u);
  EXPECT_EQ(read.file.entries[0].pair.value, GetParam().utf8);
}

// Several rows tell near relatives apart: 0xA4 is the euro sign in ISO-8859-15 but not in
// ISO-8859-1, and 0x80 and 0x96 are printable in windows-1252 but control codes in ISO-8859-1.
// EUC-JP and SHIFT_JIS reach the same character from different bytes. The second byte of the BIG5
// case is an ASCII '@', so the text must be converted by character and not byte by byte. "\xD6"
// "ffnen" is split because f is a hex digit.
INSTANTIATE_TEST_SUITE_P(Table, Charsets, ::testing::Values(
    CCharsetCase{"ISO-8859-1", "\xD6" "ffnen", "\xC3\x96" "ffnen"},
    CCharsetCase{"ISO-8859-2", "\xB1", "\xC4\x85"},
    CCharsetCase{"ISO-8859-15", "\xA4", "\xE2\x82\xAC"},
    CCharsetCase{"windows-1252", "\x96\x80", "\xE2\x80\x93\xE2\x82\xAC"},
    CCharsetCase{"CP1251", "\xC0", "\xD0\x90"},
    CCharsetCase{"KOI8-R", "\xF0", "\xD0\x9F"},
    CCharsetCase{"EUC-JP", "\xA4\xA2", "\xE3\x81\x82"},
    CCharsetCase{"SHIFT_JIS", "\x82\xA0", "\xE3\x81\x82"},
    CCharsetCase{"GB2312", "\xB0\xA1", "\xE5\x95\x8A"},
    CCharsetCase{"BIG5", "\xA4\x40", "\xE4\xB8\x80"},
    CCharsetCase{"EUC-KR", "\xB0\xA1", "\xEA\xB0\x80"},
    CCharsetCase{"ASCII", "plain", "plain"}));

// A CR alone ends a PO line, as the language file's comments end there too:
// a comment with one comes in as two that read back without an error.
TEST(PoReader, ACrAloneEndsALine) {
  CRun run;
  tkexchange::CPoRead read = ReadPoText(std::string(kHeader) + "# one\rtwo\r#. note\rmsgid \"k\"\rmsgstr \"v\"\n", run);
  EXPECT_GT(run.diagnostics.errors(), 0u);  // "two" is no PO line
  // Mixes a CR alone, CR LF and LF in one text. The CR LF after "# two" counts as one line end,
  // and the result below has no empty comment between "two" and the note.
  read = ReadPoText(std::string(kHeader) + "# one\r# two\r\n#. note\rmsgid \"k\"\rmsgstr \"v\"\n", run);
  std::string lang = tklang::WriteLanguageFile(read.file);
  EXPECT_EQ(lang, "// one\n// two\n//. note\n\"k\" = \"v\"\n");
  // A new CRun, since `run` already holds the error from the first text.
  CRun again;
  tklang::ReadLanguageFile("t.lang", lang, again.diagnostics);
  EXPECT_EQ(again.diagnostics.errors(), 0u) << again.messages.str();
}

// A translator's comment that begins with '.' or ':' after the space stays a
// comment of the language file, not a note or a place, and so does one that
// the writer spaced.
TEST(PoReader, ACommentLikeAnotherKindStaysAComment) {
  // In a language file a dot right after the slashes begins a note, as "//. note" in the test
  // above shows, so the space before ".not a note" has to stay. The second space of "#  .spaced"
  // is taken off again, and ":colon" is written with no space at all. Reading the result back must
  // give one entry without notes.
  CRun run;
  tkexchange::CPoRead read =
      ReadPoText(std::string(kHeader) + "# .not a note\n#  .spaced\n# :colon\nmsgid \"k\"\nmsgstr \"v\"\n", run);
  std::string lang = tklang::WriteLanguageFile(read.file);
  EXPECT_EQ(lang, "// .not a note\n// .spaced\n//:colon\n\"k\" = \"v\"\n");
  CRun again;
  tklang::CLanguageFile model = tklang::ReadLanguageFile("t.lang", lang, again.diagnostics);
  ASSERT_EQ(model.entries.size(), 1u);
  EXPECT_TRUE(model.entries[0].notes.empty());
}

// A translator's comment that reads like one of the tools' own lines where
// the language file will hold it stays a comment, with a space before it and
// a warning at its line; the language file then reads back as imported,
// and through PO again comes back the same. gettext accepts every input.
struct CCommentCase {
  const char* name;
  const char* po;        // after the header, unless it holds its own
  const char* expected;  // the language file
  // Compared as a whole and not searched for, so "" demands that nothing is said, and repeated
  // warnings must appear in the order of their lines.
  const char* messages;  // every diagnostic
};

class PoCommentsLikeOwnLines : public ::testing::TestWithParam<CCommentCase> {};

// `file` written as XLIFF of `version` (into `xml`) and read back.
tkexchange::CXliffRead ThroughXliff(const tklang::CLanguageFile& file, Format version, CRun& run, std::string& xml) {
  tkexchange::CXliffOptions options;
  options.version = version;
  xml = tkexchange::WriteXliff(file, options, "t.lang", run.diagnostics);
  return tkexchange::ReadXliff("t.xlf", xml, run.diagnostics);
}

// Cases about comments above the header bring their own header, as those comments must precede its
// msgid; the others get kHeader. A header is recognized by an empty msgid that ends its line, so a
// case whose msgid is split over several lines, which begins the same way, would be left without
// kHeader.
std::string ImportCase(const CCommentCase& c) {
  const std::string po = c.po;
  return po.find("msgid \"\"\n") != std::string::npos ? po : kHeader + po;
}

#ifdef TOLKA2_MSGFMT
// gettext's judgement of a PO file (on the build machine, so not under an
// emulator): what msgfmt -c says, "" when it accepts the file.
#define TOLKA2_EXPECT_MSGFMT_ACCEPTS(po) EXPECT_EQ(MsgfmtCheck(po), "") << (po)
// Gives the text and not a bool, so that the macro's comparison with "" prints msgfmt's complaint
// when it fails. What msgfmt prints while it exits with 0 is ignored.
std::string MsgfmtCheck(const std::string& po) {
  // mkdtemp replaces the six X in place, so the name needs a writable string, and `folder` is the
  // real path afterwards. A folder per call keeps tests that run at the same time from overwriting
  // each other's files.
  std::string folder = ::testing::TempDir() + "msgfmt-XXXXXX";
  if (mkdtemp(&folder[0]) == nullptr) return "no temporary folder";
  std::string in = folder + "/t.po", out = folder + "/t.mo", messages = folder + "/messages.txt";
  { std::ofstream(in, std::ios::binary) << po; }
  // The PO file is complete by now: the stream that wrote it was a temporary, closed at the end of
  // its statement. The single quotes keep a path with spaces one argument, and 2> catches msgfmt's
  // complaints, which go to the error stream.
  std::string command = std::string(TOLKA2_MSGFMT) + " -c -o '" + out + "' '" + in + "' 2>'" + messages + "'";
  int status = std::system(command.c_str());
  std::ifstream said(messages);
  // The extra parentheses around the first argument are needed: without them C++ takes this line
  // as the declaration of a function named text. The messages are read before the file is removed.
  std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  // The files go first, as rmdir removes nothing but an empty folder. t.mo may not exist when
  // msgfmt refused the input; remove then fails, and its result is ignored.
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(messages.c_str());
  rmdir(folder.c_str());
  return status == 0 ? "" : "msgfmt -c refuses it: " + text;
}
#else
// Without msgfmt the check does nothing, but it still uses its argument, so a variable kept for it
// alone causes no warning.
#define TOLKA2_EXPECT_MSGFMT_ACCEPTS(po) static_cast<void>(po)
#endif

// Goes round in three steps: the PO text into a language file, that file read back and compared
// with the import field by field, and the model read back out to PO and in again. The first step
// may warn as the case says; the later two must be silent.
TEST_P(PoCommentsLikeOwnLines, StayComments) {
  const std::string po = ImportCase(GetParam());
  TOLKA2_EXPECT_MSGFMT_ACCEPTS(po);
  CRun run;
  tkexchange::CPoRead read = ReadPoText(po, run);
  std::string lang = tklang::WriteLanguageFile(read.file);
  EXPECT_EQ(lang, GetParam().expected);
  EXPECT_EQ(run.messages.str(), GetParam().messages);

  CRun again;
  tklang::CLanguageFile model = tklang::ReadLanguageFile("t.lang", lang, again.diagnostics);
  EXPECT_EQ(again.messages.str(), "");
  // Equal text would not prove equal meaning: a comment could be written and then read back as a
  // place or a review. The comparison of the models from here on catches that.
  EXPECT_EQ(model.header, read.file.header);
  EXPECT_EQ(model.trailer, read.file.trailer);
  // Must hold before the loop, which uses one index for both vectors.
  ASSERT_EQ(model.entries.size(), read.file.entries.size());
  for (size_t i = 0; i < model.entries.size(); ++i) {
    const tklang::CEntry& imported = read.file.entries[i];
    EXPECT_EQ(model.entries[i].comments, imported.comments) << i;
    EXPECT_EQ(model.entries[i].references, imported.references) << i;
    // Presence is compared first and the keys only when both sides have a review, so a lost review
    // shows up as a failed check and not as a read of an empty optional.
    EXPECT_EQ(model.entries[i].review.has_value(), imported.review.has_value()) << i;
    if (model.entries[i].review && imported.review) {
      EXPECT_EQ(model.entries[i].review->key, imported.review->key) << i;
    }
  }
  ASSERT_EQ(model.retired.size(), read.file.retired.size());
  for (size_t i = 0; i < model.retired.size(); ++i) EXPECT_EQ(model.retired[i].comments, read.file.retired[i].comments);

  // Exports the model that was read from text, not the import, so that nothing known only to the
  // importer can help. A line spaced by the first import has two spaces now and no longer reads
  // like an own line, which is why no new warning may come.
  std::string exported = tkexchange::WritePo(model, {});
  TOLKA2_EXPECT_MSGFMT_ACCEPTS(exported);
  CRun third;
  EXPECT_EQ(tklang::WriteLanguageFile(ReadPoText(exported, third).file), lang) << exported;
  EXPECT_EQ(third.messages.str(), "") << exported;
}

// Builds one expected warning by joining literals: TOLKA2_KEPT(4, "a review line") begins
// "t.po:4:1: warning: a comment that reads like a review line". Two uses side by side join into
// two warnings. Both arguments must be written out as literals, as #line turns the argument's own
// text into a string.
#define TOLKA2_KEPT(line, kind)                                                                            \
  "t.po:" #line ":1: warning: a comment that reads like " kind " of a language file is kept as a comment, " \
  "with a space before it\n"

// Whether a review line needs the extra space depends on what follows. Above a translated entry it
// would be read as that entry's review, so it gets one; above a fuzzy entry with a text the
// entry's own review comes later and counts, so it stays as it is. A fuzzy entry with an empty
// msgstr writes no review, and the space is needed again. A place counts when it is the whole
// comment: "app.rc:17" is spaced, "see src/main.cpp:3" is not.
INSTANTIATE_TEST_SUITE_P(Table, PoCommentsLikeOwnLines, ::testing::Values(
    CCommentCase{"review_above_a_translation", "# review: \"a\" = \"b\"\nmsgid \"k\"\nmsgstr \"v\"\n",
                 "//  review: \"a\" = \"b\"\n\"k\" = \"v\"\n", TOLKA2_KEPT(4, "a review line")},
    CCommentCase{"review_above_no_translation", "# first\n# review: \"a\" = \"b\"\nmsgid \"k\"\nmsgstr \"\"\n",
                 "// first\n//  review: \"a\" = \"b\"\n\"k\" = \"\"\n", TOLKA2_KEPT(5, "a review line")},
    CCommentCase{"two_reviews_above_a_translation",
                 "# review: \"a\" = \"b\"\n# review: \"c\" = \"d\"\nmsgid \"k\"\nmsgstr \"v\"\n",
                 "//  review: \"a\" = \"b\"\n//  review: \"c\" = \"d\"\n\"k\" = \"v\"\n",
                 TOLKA2_KEPT(4, "a review line") TOLKA2_KEPT(5, "a review line")},
    // The fuzzy entry's own review is the one below: a line of that form
    // above it stays a comment as it is, as the writer puts it there.
    CCommentCase{"review_above_a_fuzzy_entry",
                 "# review: \"a\" = \"b\"\n#, fuzzy\n#| msgid \"old\"\nmsgid \"k\"\nmsgstr \"w\"\n",
                 "// review: \"a\" = \"b\"\n// review: \"old\" = \"w\"\n\"k\" = \"\"\n", ""},
    CCommentCase{"review_above_a_fuzzy_entry_without_translation",
                 "# review: \"a\" = \"b\"\n#, fuzzy\nmsgid \"k\"\nmsgstr \"\"\n",
                 "//  review: \"a\" = \"b\"\n\"k\" = \"\"\n", TOLKA2_KEPT(4, "a review line")},
    CCommentCase{"retired_above_entries",
                 "# retired: \"c\" = \"d\"\nmsgid \"k\"\nmsgstr \"v\"\n\n"
                 "# retired: \"e\" = \"f\"\n#, fuzzy\nmsgid \"l\"\nmsgstr \"w\"\n",
                 "//  retired: \"c\" = \"d\"\n\"k\" = \"v\"\n\n//  retired: \"e\" = \"f\"\n// review: \"l\" = \"w\"\n\"l\" = \"\"\n",
                 TOLKA2_KEPT(4, "a retired entry") TOLKA2_KEPT(8, "a retired entry")},
    CCommentCase{"place", "# app.rc:17\n# see src/main.cpp:3\nmsgid \"k\"\nmsgstr \"v\"\n",
                 "//  app.rc:17\n// see src/main.cpp:3\n\"k\" = \"v\"\n", TOLKA2_KEPT(4, "a place")},
    // Read as a comment by the reader: a path with a space, a name that is
    // no source, a line spaced already.
    CCommentCase{"comments_the_reader_keeps",
                 "# My Project/app.rc:3\n# Ticket:4711\n#  review: \"a\" = \"b\"\n# retired:\nmsgid \"k\"\nmsgstr \"v\"\n",
                 "// My Project/app.rc:3\n// Ticket:4711\n//  review: \"a\" = \"b\"\n// retired:\n\"k\" = \"v\"\n", ""},
    // In the header, the trailer and above a retired entry only a retired
    // entry's form is read as something else.
    CCommentCase{"header",
                 "# retired: \"h\" = \"i\"\n# review: \"a\" = \"b\"\n# app.rc:1\nmsgid \"\"\n"
                 "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"k\"\nmsgstr \"v\"\n",
                 "//  retired: \"h\" = \"i\"\n// review: \"a\" = \"b\"\n// app.rc:1\n\n\"k\" = \"v\"\n",
                 TOLKA2_KEPT(1, "a retired entry")},
    CCommentCase{"trailer_after_the_mark",
                 "# tolka2-trailer:\n# retired: \"t\" = \"u\"\n# app.rc:1\nmsgid \"\"\n"
                 "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"k\"\nmsgstr \"v\"\n",
                 "\"k\" = \"v\"\n\n//  retired: \"t\" = \"u\"\n// app.rc:1\n", TOLKA2_KEPT(2, "a retired entry")},
    CCommentCase{"after_the_last_entry",
                 "msgid \"k\"\nmsgstr \"v\"\n\n# retired: \"t\" = \"u\"\n# review: \"a\" = \"b\"\n",
                 "\"k\" = \"v\"\n\n//  retired: \"t\" = \"u\"\n// review: \"a\" = \"b\"\n", TOLKA2_KEPT(7, "a retired entry")},
    CCommentCase{"above_an_obsolete_entry",
                 "msgid \"k\"\nmsgstr \"v\"\n\n# retired: \"x\" = \"y\"\n# review: \"a\" = \"b\"\n# app.rc:1\n"
                 "#~ msgid \"gone\"\n#~ msgstr \"weg\"\n",
                 "\"k\" = \"v\"\n\n//  retired: \"x\" = \"y\"\n// review: \"a\" = \"b\"\n// app.rc:1\n"
                 "// retired: \"gone\" = \"weg\"\n",
                 TOLKA2_KEPT(7, "a retired entry")}),
    [](const ::testing::TestParamInfo<CCommentCase>& info) { return std::string(info.param.name); });

#undef TOLKA2_KEPT

// A language file whose entry to review has an older review line above its
// own (a comment, as the last one counts) and comments spaced by an import:
// through PO and XLIFF it comes back byte for byte.
TEST(CommentsLikeOwnLines, ComeBackTheSameThroughPoAndXliff) {
  // The number of spaces carries the meaning: "//  app.rc:9" is a comment and "// app.rc:17" a
  // place, which the PO search below expects as "#  app.rc:9" and "#: app.rc:17". The last review
  // line before the retired entry belongs to no entry and has to stay a plain comment.
  const std::string bytes =
      "//  retired: \"h\" = \"i\"\n\n"
      "// review: \"older\" = \"\xC3\xA4lter\"\n//  retired: \"r\" = \"s\"\n//  app.rc:9\n// app.rc:17\n"
      "// review: \"old\" = \"alt\"\n\"new\" = \"\"\n\n"
      "//  review: \"a\" = \"b\"\n\"k\" = \"v\"\n\n"
      "// review: \"x\" = \"y\"\n// retired: \"gone\" = \"weg\"\n";
  CRun run;
  tklang::CLanguageFile file = tklang::ReadLanguageFile("t.lang", bytes, run.diagnostics);
  ASSERT_EQ(file.entries.size(), 2u);
  ASSERT_TRUE(file.entries[0].review);
  EXPECT_EQ(file.entries[0].review->key, "old");
  // Has to hold first: if the language file's own reader and writer did not reproduce the bytes,
  // the comparisons below would blame PO or XLIFF for it.
  ASSERT_EQ(tklang::WriteLanguageFile(file), bytes);

  std::string po = tkexchange::WritePo(file, {});
  TOLKA2_EXPECT_MSGFMT_ACCEPTS(po);
  EXPECT_NE(po.find("# review: \"older\" = \"\xC3\xA4lter\"\n#  retired: \"r\" = \"s\"\n#  app.rc:9\n#: app.rc:17\n"
                    "#, fuzzy\n#| msgid \"old\"\n"),
            std::string::npos) << po;
  EXPECT_EQ(tklang::WriteLanguageFile(ReadPoText(po, run).file), bytes) << po;

  for (Format version : {Format::kXliff12, Format::kXliff20}) {
    std::string xml;
    tkexchange::CXliffRead units = ThroughXliff(file, version, run, xml);
    ASSERT_TRUE(units.ok) << run.messages.str() << xml;
    // The units are merged into the file they came from, while the PO text above is imported on
    // its own and has to carry everything by itself.
    EXPECT_EQ(tklang::WriteLanguageFile(tkexchange::MergeIntoBase(file, units, "t.xlf", run.diagnostics)), bytes) << xml;
  }
  // One CRun serves all the conversions, so this single check covers the messages of each of them.
  EXPECT_EQ(run.messages.str(), "");
}

// An entry translated while its review line stays: PO has one msgstr, so
// the old pair goes in a note and comes back as the review, byte for byte.
TEST(PoWriter, ReviewOfATranslatedEntryIsANote) {
  // Four kinds of entry: translated with a review, untranslated with a review, translated with a
  // review and a note of its own that looks like the tool's, and translated with such a note
  // alone. The import has to tell the note made for the review from the entry's own, or the last
  // two would come back changed.
  const std::string bytes =
      "// mine\n// app.rc:4\n// review: \"Open\\tfile\" = \"\xC3\x96" "ffnen\"\n\"Open a file\" = \"Datei \xC3\xB6" "ffnen\"\n\n"
      "// review: \"Quit\" = \"Ende\"\n\"Exit\" = \"\"\n\n"
      // A note of the entry's own of that text stays its note.
      "//. tolka2-review: \"x\" = \"y\"\n// review: \"Clse\" = \"Zu\"\n\"Close\" = \"Schlie\xC3\x9F" "en\"\n\n"
      "//. tolka2-review: \"z\" = \"w\"\n\"Help\" = \"Hilfe\"\n";
  CRun run;
  tklang::CLanguageFile file = tklang::ReadLanguageFile("t.lang", bytes, run.diagnostics);
  ASSERT_EQ(tklang::WriteLanguageFile(file), bytes);
  std::string po = tkexchange::WritePo(file, {});
  TOLKA2_EXPECT_MSGFMT_ACCEPTS(po);
  // The note stands after the comments and before the place. Its \t keeps a single backslash, as a
  // comment is plain text in PO and not an escaped string.
  EXPECT_NE(po.find("# mine\n#. tolka2-review: \"Open\\tfile\" = \"\xC3\x96" "ffnen\"\n#: app.rc:4\nmsgid \"Open a file\"\n"),
            std::string::npos) << po;
  EXPECT_EQ(tklang::WriteLanguageFile(ReadPoText(po, run).file), bytes) << po;
  // A fuzzy entry has its review from #| msgid: such a note stays a note.
  const std::string fuzzy = kHeader + std::string("#. tolka2-review: \"a\" = \"b\"\n#, fuzzy\nmsgid \"k\"\nmsgstr \"v\"\n");
  EXPECT_EQ(tklang::WriteLanguageFile(ReadPoText(fuzzy, run).file),
            "//. tolka2-review: \"a\" = \"b\"\n// review: \"k\" = \"v\"\n\"k\" = \"\"\n");
  EXPECT_EQ(run.messages.str(), "");
}

// An XLIFF note of the translator's, of a CAT tool, or of the file, that
// reads like one of the tools' own lines is kept a comment, with a warning
// at the note.
TEST(XliffReader, NotesLikeOwnLinesStayComments) {
  // The positions in the expected messages depend on this layout, down to the space before a note.
  // The note "app.rc:3" begins at column 39: one space, 24 characters of opening tag, 6 of text
  // and 7 of closing tag come before it.
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
      "<file original=\"x\" source-language=\"en\" datatype=\"plaintext\"><header>\n"
      "<note from=\"header\"> retired: \"h\" = \"i\"</note><note from=\"header\"> review: \"a\" = \"b\"</note>\n"
      "</header><body>\n"
      "<trans-unit id=\"1\"><source>k</source><target state=\"translated\">v</target>\n"
      " <note from=\"translator\"> review: \"a\" = \"b\"</note>\n"
      " <note from=\"translator\">.rc:17</note><note>app.rc:3</note>\n"
      "</trans-unit>\n"
      "<trans-unit id=\"2\"><source>l</source><target state=\"needs-review-translation\">w</target>\n"
      " <note from=\"translator\"> review: \"c\" = \"d\"</note><note from=\"translator\"> retired: \"e\" = \"f\"</note>\n"
      "</trans-unit>\n"
      "</body></file></xliff>\n";
  CRun run;
  tkexchange::CXliffRead read = tkexchange::ReadXliff("t.xlf", xml, run.diagnostics);
  ASSERT_TRUE(read.ok) << run.messages.str();
  std::string lang = tklang::WriteLanguageFile(read.file);
  // A comment is what follows the two slashes, so a note ".rc:17" without a leading space would
  // give "//.rc:17", which reads as a note; hence the spaced form and the kind "a note" in its
  // warning. The second unit needs review, so its line about "c" keeps its form above the unit's
  // own review.
  EXPECT_EQ(lang,
            "//  retired: \"h\" = \"i\"\n// review: \"a\" = \"b\"\n\n"
            "//  review: \"a\" = \"b\"\n//  .rc:17\n//  app.rc:3\n\"k\" = \"v\"\n\n"
            "// review: \"c\" = \"d\"\n//  retired: \"e\" = \"f\"\n// review: \"l\" = \"w\"\n\"l\" = \"\"\n");
  const std::string kept = ": warning: a comment that reads like ";
  const std::string tail = " of a language file is kept as a comment, with a space before it\n";
  EXPECT_EQ(run.messages.str(), "t.xlf:4:1" + kept + "a retired entry" + tail + "t.xlf:7:2" + kept + "a review line" +
                                    tail + "t.xlf:8:2" + kept + "a note" + tail + "t.xlf:8:39" + kept + "a place" +
                                    tail + "t.xlf:11:51" + kept + "a retired entry" + tail);
  // Reading the result back shows that no line changed its kind: no retired entries, nothing
  // attached to the first entry, and the second with the review of "l" and not of "c".
  CRun again;
  tklang::CLanguageFile model = tklang::ReadLanguageFile("t.lang", lang, again.diagnostics);
  EXPECT_TRUE(model.retired.empty());
  ASSERT_EQ(model.entries.size(), 2u);
  EXPECT_FALSE(model.entries[0].review);
  EXPECT_TRUE(model.entries[0].notes.empty());
  EXPECT_TRUE(model.entries[0].references.empty());
  ASSERT_TRUE(model.entries[1].review);
  EXPECT_EQ(model.entries[1].review->key, "l");
}

// Merged into the language file, an entry whose review the XLIFF ends keeps
// its older review line a comment.
TEST(XliffReader, MergeKeepsAnOlderReviewLineAComment) {
  CRun run;
  // The base entry has two review lines, of which the last, "old", is its review. The unit brings
  // the translation z, which ends that review; "older" would then be the last such line above the
  // entry and be read as its review, so the merge adds a space.
  tklang::CLanguageFile base = tklang::ReadLanguageFile(
      "de.lang", "// review: \"older\" = \"x\"\n// review: \"old\" = \"y\"\n\"k\" = \"\"\n", run.diagnostics);
  tkexchange::CXliffRead units;
  tklang::CEntry unit;
  unit.pair = {"k", "z", {}};
  // The warning about the spaced comment is placed at the unit's line, so this 5 is the one in
  // "de.xlf:5:1" below.
  unit.line = 5;
  units.file.entries.push_back(unit);
  // `hasTarget` runs parallel to `file.entries`: a unit built by hand needs one push to each, in
  // the same order.
  units.hasTarget.push_back(true);
  std::string merged = tklang::WriteLanguageFile(tkexchange::MergeIntoBase(base, units, "de.xlf", run.diagnostics));
  EXPECT_EQ(merged, "//  review: \"older\" = \"x\"\n\"k\" = \"z\"\n");
  EXPECT_EQ(run.messages.str(),
            "de.xlf:5:1: warning: a comment that reads like a review line of a language file is kept as a comment, "
            "with a space before it\n");
}

TEST(PoReader, BytesNotInTheCharsetAreAnErrorAtTheirLine) {
  CRun run;
  ReadPoText("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EUC-JP\\n\"\n\nmsgid \"k\"\nmsgstr \"\xFF\xFF\"\n", run);
  EXPECT_NE(run.messages.str().find("t.po:5:1: error: bytes that are not text in the charset EUC-JP"), std::string::npos)
      << run.messages.str();
  // A charset that cannot be converted is a separate error, told by its name. The header is enough
  // to cause it, as this text has no entry.
  CRun unknown;
  ReadPoText("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n", unknown);
  EXPECT_NE(unknown.messages.str().find("the charset NO-SUCH-SET cannot be converted"), std::string::npos);
}

// XML: special characters as entities, characters XML 1.0 cannot carry as
// inline codes, and every text back as it was.
class XliffTexts : public ::testing::TestWithParam<std::string> {};

// Four passes for each text: both XLIFF versions, with the text as source and as target. The
// comment with <&> goes along to check that notes are escaped as well.
TEST_P(XliffTexts, ComeBackAsTheyWere) {
  for (Format version : {Format::kXliff12, Format::kXliff20}) {
    for (bool asKey : {true, false}) {
      tklang::CLanguageFile file = asKey ? OneEntry(GetParam(), "x") : OneEntry("k", GetParam());
      file.entries[0].comments = {" a comment with <&> in it"};
      tkexchange::CXliffOptions options;
      options.version = version;
      CRun run;
      std::string xml = tkexchange::WriteXliff(file, options, "t.lang", run.diagnostics);
      // Characters that need a code must not cost a warning, since nothing is lost by it.
      EXPECT_EQ(run.diagnostics.warnings(), 0u) << run.messages.str();
      for (char c : xml) {
        // The cast is needed where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there and fail the comparison with 0x20. A line feed is the one control byte let
        // through, so a tab or CR from the texts must be written in another form; a CR written as
        // it is would come back from an XML parser as a line feed.
        unsigned char b = static_cast<unsigned char>(c);
        ASSERT_TRUE(b >= 0x20 || b == '\n') << "a control byte in the XML: " << xml;
      }
      tkexchange::CXliffRead read = tkexchange::ReadXliff("t.xlf", xml, run.diagnostics);
      ASSERT_TRUE(read.ok) << run.messages.str() << xml;
      ASSERT_EQ(read.file.entries.size(), 1u);
      EXPECT_EQ(read.file.entries[0].pair.key, file.entries[0].pair.key) << xml;
      EXPECT_EQ(read.file.entries[0].pair.value, file.entries[0].pair.value) << xml;
      EXPECT_EQ(read.file.entries[0].comments, file.entries[0].comments) << xml;
    }
  }
}

// EF BF BE is U+FFFE, which XML 1.0 does not allow although its bytes are well-formed UTF-8.
// U+1F600 is allowed and shows that four-byte characters pass. "]]>" and "&amp;" must come back as
// these very characters and not be taken for markup.
INSTANTIATE_TEST_SUITE_P(Table, XliffTexts, ::testing::Values(
    std::string("<b>bold</b> & \"quoted\" 'single' >"), std::string("]]> <![CDATA[ &amp;"),
    std::string("  leading and trailing spaces  "), std::string("line\nbreak\r\nand\ttab"),
    std::string("\x01\x02\x1f control"), std::string("zero\0byte", 9),
    std::string("\xEF\xBF\xBE not a character"), std::string("\xF0\x9F\x98\x80 beyond the BMP")));

// XLIFF 2.0 has the element cp for such characters, and 1.2 has not, so there the code goes into
// the ctype of a placeholder, whose x- prefix marks a value outside the standard's list. "a\x01"
// "b" is split because b is a hex digit and would join the escape.
TEST(XliffWriter, CodesForCharactersXmlCannotCarry) {
  tkexchange::CXliffOptions options;
  CRun run;
  options.version = Format::kXliff20;
  std::string v2 = tkexchange::WriteXliff(OneEntry("a\x01" "b", "c"), options, "t.lang", run.diagnostics);
  EXPECT_NE(v2.find("<source xml:space=\"preserve\">a<cp hex=\"0001\"/>b</source>"), std::string::npos) << v2;
  options.version = Format::kXliff12;
  std::string v1 = tkexchange::WriteXliff(OneEntry("a\x01" "b", "c"), options, "t.lang", run.diagnostics);
  EXPECT_NE(v1.find("<source>a<ph id=\"cp1\" ctype=\"x-tolka2-cp-0001\"/>b</source>"), std::string::npos) << v1;
  EXPECT_NE(v1.find("xml:space=\"preserve\""), std::string::npos);
}

TEST(XliffReader, ReviewStatesAndForeignNotes) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
      "<file original=\"x\" source-language=\"en\" target-language=\"de\" datatype=\"plaintext\"><body>\n"
      "<trans-unit id=\"1\"><source>A</source><target state=\"needs-review-translation\">B</target></trans-unit>\n"
      "<trans-unit id=\"2\"><source>C</source><target state=\"translated\">D</target>"
      "<note from=\"reviewer\">check this</note></trans-unit>\n"
      "<trans-unit id=\"3\"><source>E<g id=\"1\">F</g><x id=\"2\"/></source><target>G</target></trans-unit>\n"
      "</body></file></xliff>\n";
  CRun run;
  tkexchange::CXliffRead read = tkexchange::ReadXliff("t.xlf", xml, run.diagnostics);
  ASSERT_TRUE(read.ok) << run.messages.str();
  EXPECT_EQ(read.targetLanguage, "de");
  EXPECT_EQ(tklang::WriteLanguageFile(read.file),
            "// review: \"A\" = \"B\"\n\"A\" = \"\"\n\n// check this\n\"C\" = \"D\"\n\n\"EF\" = \"G\"\n");
  EXPECT_NE(run.messages.str().find("t.xlf:6:"), std::string::npos) << run.messages.str();
  EXPECT_NE(run.messages.str().find("warning: the inline code <x> has no place in a language file"), std::string::npos);
}

TEST(XliffReader, RefusesWhatIsNotXliff) {
  // Four reasons to refuse: an xliff element without a namespace, another root element, a document
  // that ends with elements still open, and a code for D800, a surrogate and so no character.
  for (const char* xml : {"<xliff version=\"1.2\"><file/></xliff>", "<?xml version=\"1.0\"?><html/>",
                          "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\"><file>",
                          "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\"><file><unit id=\"u\">"
                          "<segment><source>a<cp hex=\"D800\"/></source></segment></unit></file></xliff>"}) {
    CRun run;
    EXPECT_FALSE(tkexchange::ReadXliff("t.xlf", xml, run.diagnostics).ok) << xml;
    EXPECT_GT(run.diagnostics.errors(), 0u) << xml;
  }
}

TEST(XliffReader, MergeKeepsTheBaseAndAddsNewUnits) {
  CRun run;
  // One entry for each outcome: A is untranslated and gets a text, B meets a unit without a
  // target, D one with an empty target, and E has no unit. C is missing here and must be added.
  std::string base =
      "// header\n\n// app.rc:1\n\"A\" = \"\"\n\n// mine\n\"B\" = \"b\"\n\n\"D\" = \"d\"\n\n\"E\" = \"e\"\n\n"
      "// retired: \"Old\" = \"Alt\"\n";
  tklang::CLanguageFile file = tklang::ReadLanguageFile("de.lang", base, run.diagnostics);
  tkexchange::CXliffRead units;
  // Pushes the entry and its target flag together, so the two vectors cannot get out of step.
  // `line` becomes the position in the warnings checked at the end.
  const auto unit = [&](const char* key, const char* value, bool target, uint32_t line) {
    tklang::CEntry entry;
    entry.pair = {key, value, {}};
    entry.line = line;
    units.file.entries.push_back(entry);
    units.hasTarget.push_back(target);
  };
  unit("A", "a", true, 3);
  unit("B", "", false, 4);  // a CAT tool that left the target out, and the note
  unit("C", "c", true, 7);
  unit("D", "", true, 8);   // an emptied translation
  tklang::CLanguageFile merged = tkexchange::MergeIntoBase(file, units, "de.xlf", run.diagnostics);
  // A missing target leaves "b" alone, but an empty one clears the translation, and the old "d" is
  // kept as a review line. C goes after the last entry and before the retired one, and E stays
  // although no unit mentions it.
  EXPECT_EQ(tklang::WriteLanguageFile(merged),
            "// header\n\n// app.rc:1\n\"A\" = \"a\"\n\n// mine\n\"B\" = \"b\"\n\n// review: \"D\" = \"d\"\n\"D\" = \"\"\n\n"
            "\"E\" = \"e\"\n\n\"C\" = \"c\"\n\n// retired: \"Old\" = \"Alt\"\n");
  EXPECT_NE(run.messages.str().find("de.xlf:7:1: warning: a unit whose text the language file does not have"),
            std::string::npos);
  EXPECT_NE(run.messages.str().find("de.xlf:8:1: warning: the unit has an empty target"), std::string::npos);
}

// A key's en dash written "\–" (kept as UTF-8 by the library) and one
// written "–" (the host's) are two keys: both come back in their own form
// through PO, and through XLIFF into the language file, as the entry's key,
// a review pair's and a retired entry's.
TEST(KeyDashes, KeepTheirFormThroughPoAndXliff) {
  // The first key holds both forms, so a single form noted for the whole key would not bring it
  // back. The second differs from it by the one backslash alone.
  const std::string bytes =
      "\"a\\\xE2\x80\x93" "b \xE2\x80\x93 c\" = \"v\"\n\n"
      "\"a\xE2\x80\x93" "b \xE2\x80\x93 c\" = \"w\"\n\n"
      "// review: \"r\\\xE2\x80\x93\" = \"w\"\n\"k\" = \"\"\n\n"
      "// retired: \"x\\\xE2\x80\x93\" = \"y\"\n";
  CRun run;
  tklang::CLanguageFile file = tklang::ReadLanguageFile("t.lang", bytes, run.diagnostics);
  ASSERT_EQ(run.diagnostics.errors(), 0u) << run.messages.str();
  ASSERT_EQ(file.entries.size(), 3u);
  // If these were equal, the second entry would be a repetition of the first and the test would
  // prove nothing about keeping them apart.
  EXPECT_NE(tklang::LibraryKey(file.entries[0].pair), tklang::LibraryKey(file.entries[1].pair));

  std::string po = tkexchange::WritePo(file, {});
  // The backslash that marks the dash is doubled by PO's own escaping, while the plain dash later
  // in the same key gets none. The next two checks want the same for a previous msgid and an
  // obsolete one.
  EXPECT_NE(po.find("msgid \"a\\\\\xE2\x80\x93" "b \xE2\x80\x93 c\"\n"), std::string::npos) << po;
  EXPECT_NE(po.find("#| msgid \"r\\\\\xE2\x80\x93\"\n"), std::string::npos) << po;
  EXPECT_NE(po.find("#~ msgid \"x\\\\\xE2\x80\x93\"\n"), std::string::npos) << po;
  tkexchange::CPoRead read = ReadPoText(po, run);
  ASSERT_EQ(run.diagnostics.errors(), 0u) << run.messages.str() << po;
  EXPECT_EQ(tklang::WriteLanguageFile(read.file), bytes) << po;

  for (Format version : {Format::kXliff12, Format::kXliff20}) {
    std::string xml;
    tkexchange::CXliffRead units = ThroughXliff(file, version, run, xml);
    ASSERT_TRUE(units.ok) << run.messages.str() << xml;
    ASSERT_EQ(units.file.entries.size(), 3u) << xml;
    // The units are compared before the merge, by the key shown above to differ between the two
    // forms. After it the base's own entries could hide a form that was lost on the way.
    EXPECT_EQ(tklang::LibraryKey(units.file.entries[0].pair), tklang::LibraryKey(file.entries[0].pair)) << xml;
    EXPECT_EQ(tklang::LibraryKey(units.file.entries[1].pair), tklang::LibraryKey(file.entries[1].pair)) << xml;
    EXPECT_EQ(tklang::WriteLanguageFile(tkexchange::MergeIntoBase(file, units, "t.xlf", run.diagnostics)), bytes) << xml;
  }
  EXPECT_EQ(run.diagnostics.warnings(), 0u) << run.messages.str();
}

}  // namespace
