// The resource-script side read through its preprocessor: a table of
// scripts (with the files they include), the texts each gives with their
// places, and the diagnostics, by place and severity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "extract.h"

namespace {

namespace fs = std::filesystem;

// One script with the files around it and what it must give. Both lists are compared whole and in
// order, so an empty one checks that nothing came. `configure` stands last with a default, so that
// a case that needs no settings can leave it out.
struct CCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // the first is the script
  std::vector<std::string> texts;                           // "text @ file:line"
  std::vector<std::string> diagnostics;                     // "file:line:column: severity"
  std::function<void(tkextract::CExtractSettings&)> configure = nullptr;
};

// Takes two lines, so the first line of a body is the third of its dialog; the line numbers
// expected below count on that.
const char kDialog[] = "1 DIALOGEX 0, 0, 100, 100\nBEGIN\n";

// The body must end in a line end of its own, since END follows it directly.
std::string Dialog(const std::string& body) { return kDialog + body + "END\n"; }

const CCase kCases[] = {
    {"object_macro_names_the_header",
     {{"app.rc", "#include \"texts.h\"\n" + Dialog("  LTEXT GREETING, 1, 0, 0, 10, 10\n")},
      {"texts.h", "// greetings\n#define GREETING \"Hello\"\n"}},
     {"Hello @ texts.h:2"},
     {}},
    {"stringizing_and_pasting",
     {{"app.rc", "#define S(x) #x\n#define TEXT_OK \"Fine\"\n#define T(n) TEXT_##n\n" +
                     Dialog("  LTEXT S(two   words), 1, 0, 0, 10, 10\n  LTEXT T(OK), 2, 0, 0, 10, 10\n")}},
     {"two words @ app.rc:6", "Fine @ app.rc:2"},
     {}},
    {"a_macro_naming_itself_ends",
     {{"app.rc", "#define LOOP LOOP\n#define A B\n#define B A\n" + Dialog("  LTEXT \"ok\", LOOP, A, 0, 10, 10\n")}},
     {"ok @ app.rc:6"},
     {}},
    {"conditions_with_defined_and_arithmetic",
     {{"app.rc", "#define LEVEL 3\n"
                 "#if defined(LEVEL) && (LEVEL * 2 == 6) && !defined NOTHING\n" +
                     Dialog("  LTEXT \"taken\", 1, 0, 0, 10, 10\n") +
                     "#elif 1\n" + Dialog("  LTEXT \"elif\", 1, 0, 0, 10, 10\n") +
                     "#endif\n"
                     "#if LEVEL > 5\n" +
                     Dialog("  LTEXT \"high\", 1, 0, 0, 10, 10\n") + "#elif LEVEL > 2\n" +
                     Dialog("  LTEXT \"middle\", 1, 0, 0, 10, 10\n") + "#else\n" +
                     Dialog("  LTEXT \"low\", 1, 0, 0, 10, 10\n") + "#endif\n"}},
     {"taken @ app.rc:5", "middle @ app.rc:21"},
     {}},
    {"command_line_defines_and_undefines",
     {{"app.rc", "#ifdef FEATURE\n" + Dialog("  LTEXT FEATURE, 1, 0, 0, 10, 10\n") +
                     "#endif\n#ifdef RC_INVOKED\n" + Dialog("  LTEXT \"compiled\", 1, 0, 0, 10, 10\n") +
                     "#endif\n#ifndef _WIN32\n" + Dialog("  LTEXT \"not Windows\", 1, 0, 0, 10, 10\n") + "#endif\n"}},
     {"On and on @ app.rc:4", "compiled @ app.rc:10", "not Windows @ app.rc:16"},
     {},
     [](tkextract::CExtractSettings& s) {
       // The two literals join into "On and on". A macro defined in the settings has no line in a
       // file, so the text is expected at its use, app.rc:4.
       s.preprocess.defines.push_back({"FEATURE", "\"On \" \"and on\"", false});
       // The last field set to true undefines the name, which is what lets the #ifndef _WIN32
       // block through.
       s.preprocess.defines.push_back({"_WIN32", "", true});
     }},
    {"undef",
     {{"app.rc", "#define T \"first\"\n#undef T\n" + Dialog("  LTEXT T, 1, 0, 0, 10, 10\n")}},
     {},
     {"app.rc:5:9: warning"}},
    {"unterminated_if_is_an_error_at_its_place",
     {{"app.rc", Dialog("  LTEXT \"before\", 1, 0, 0, 10, 10\n") + "#if 0\n" +
                     Dialog("  LTEXT \"hidden\", 1, 0, 0, 10, 10\n") + "#endf\n"}},
     {"before @ app.rc:3"},
     {"app.rc:5:1: error"}},
    {"unknown_directive_and_error",
     {{"app.rc", "#endf\n#error this build is not supported\n" + Dialog("  LTEXT \"after\", 1, 0, 0, 10, 10\n")}},
     {"after @ app.rc:5"},
     {"app.rc:1:2: error", "app.rc:2:1: error"}},
    {"includes_by_folder_and_search_path",
     {{"app.rc", "#include \"local.h\"\n#include <shared.h>\n#include \"missing.h\"\n" +
                     Dialog("  LTEXT LOCAL, 1, 0, 0, 10, 10\n  LTEXT SHARED, 1, 0, 0, 10, 10\n")},
      {"local.h", "#define LOCAL \"local\"\n"},
      {"include/shared.h", "#define SHARED \"shared\"\n"}},
     {"local @ local.h:1", "shared @ include/shared.h:1"},
     {"app.rc:3:1: error"},
     [](tkextract::CExtractSettings& s) { s.preprocess.includeFolders.push_back("include"); }},
    {"header_declarations_are_passed_over_and_a_dialog_body_is_read",
     {{"app.rc", "#include \"ids.h\"\nIDD_X DIALOG 0, 0, 10, 10\n#include \"body.dlg\"\n"},
      {"ids.h", "#define IDD_X 100\ntypedef struct { int a; } X;\nint Show(X* x);\nLTEXT \"in a header\", 1\n"},
      {"body.dlg", "CAPTION \"Body\"\nBEGIN\n  PUSHBUTTON \"Push\", IDOK, 0, 0, 10, 10\nEND\n"}},
     {"Body @ body.dlg:1", "Push @ body.dlg:3"},
     {}},
    {"line_directive_renames_places",
     {{"app.rc", "#line 100 \"generated.rc\"\n" + Dialog("  LTEXT \"moved\", 1, 0, 0, 10, 10\n")}},
     {"moved @ generated.rc:102"},
     {}},
    {"variadic_macro_and_a_call_over_lines",
     {{"app.rc", "#define CTL(...) LTEXT __VA_ARGS__\n#define PAIR(a, b) a b\n" +
                     Dialog("  CTL(\"var\", 1, 0, 0, 10, 10)\n  LTEXT PAIR(\"one \",\n    \"two\"), 2, 0, 0, 10, 10\n")}},
     {"var @ app.rc:5", "one two @ app.rc:6"},
     {}},
    {"line_ends_of_old_macs_and_splices",
     {{"app.rc", "// a comment\r#define T \\\r\n  \"spliced\"\r" + std::string(kDialog) +
                     "  LTEXT T, 1, 0, 0, 10, 10\r  LTEXT \"one \\\r\ntwo\", 2, 0, 0, 10, 10\rEND\r"}},
     {"spliced @ app.rc:3", "one two @ app.rc:7"},
     {}},
    {"code_page_pragma_in_an_include_holds_after_it",
     {{"app.rc", "#include \"utf8.rc2\"\n" + Dialog("  LTEXT \"Gr\xC3\xBC\xC3\x9F""e\", 1, 0, 0, 10, 10\n")},
      {"utf8.rc2", "#pragma code_page(65001)\n"}},
     {"Grüße @ app.rc:4"},
     {}},
    {"numeric_and_macro_styles",
     {{"app.rc", "#include <windows.h>\n#define RO WS_CHILD | ES_READONLY\n" +
                     Dialog("  CONTROL \"read-only\", 1, \"Edit\", RO, 0, 0, 10, 10\n"
                            "  CONTROL \"typed\", 2, \"Edit\", RO | NOT ES_READONLY, 0, 0, 10, 10\n"
                            "  CONTROL \"ICON_NAME\", 3, \"Static\", 0x50000003, 0, 0, 10, 10\n"
                            "  CONTROL \"shown\", 4, 0x82, SS_LEFT | WS_VISIBLE, 0, 0, 10, 10\n"
                            "  CONTROL \"unknown style\", 5, \"Button\", MY_STYLE, 0, 0, 10, 10\n"
                            "  LTEXT NOT_DEFINED, 6, 0, 0, 10, 10\n")}},
     {"read-only @ app.rc:5", "shown @ app.rc:8", "unknown style @ app.rc:9"},
     {"app.rc:9:41: warning", "app.rc:10:9: warning"}},
    {"comments_for_translators",
     {{"app.rc", std::string(kDialog) + "  // TRANSLATORS: a button\n  PUSHBUTTON \"Go\", 1, 0, 0, 10, 10\n"
                                        "  // not for translators\n\n  PUSHBUTTON \"Stop\", 2, 0, 0, 10, 10\n"
                                        "  /* TRANSLATORS: two\n     lines */\n  PUSHBUTTON \"Wait\", 3, 0, 0, 10, 10\nEND\n"}},
     {"Go @ app.rc:4 //. TRANSLATORS: a button", "Stop @ app.rc:7", "Wait @ app.rc:10 //. TRANSLATORS: two //. lines"},
     {},
     [](tkextract::CExtractSettings& s) {
       // With notes wanted, the comment before "Stop" still gives none, because it lacks the tag.
       // The comment of two lines before "Wait" gives two notes.
       s.notes.wanted = true;
       s.notes.tag = "TRANSLATORS:";
     }},
    {"after_an_error_the_block_is_read_on",
     {{"app.rc", "1 MENUEX\nBEGIN\n  POPUP \"&File\" BROKEN(1)\n  BEGIN\n    MENUITEM \"&Open\", 1\n  END\nEND\n" +
                     Dialog("  LTEXT \"a\", 1, 0, 0, 1, 1 junk\n  LTEXT \"b\", 2, 0, 0, 1, 1\n")}},
     {"&File @ app.rc:3", "&Open @ app.rc:5", "a @ app.rc:10", "b @ app.rc:11"},
     {"app.rc:3:17: error", "app.rc:10:28: error"}},
    {"each_place_once",
     {{"app.rc", "#define OK_TEXT \"OK\"\n" + Dialog([] {
                   std::string body;
                   for (int i = 0; i < 10; ++i) body += "  LTEXT OK_TEXT, 1, 0, 0, 1, 1\n  LTEXT \"Same\", 2, 0, 0, 1, 1\n";
                   return body;
                 }())}},
     {"OK @ app.rc:1", "Same @ app.rc:5", "Same @ app.rc:7", "Same @ app.rc:9", "Same @ app.rc:11", "Same @ app.rc:13",
      "Same @ app.rc:15", "Same @ app.rc:17", "Same @ app.rc:19", "Same @ app.rc:21", "Same @ app.rc:23"},
     {}},
    {"an_include_of_itself_ends",
     {{"app.rc", "#include \"app.rc\"\nSTRINGTABLE\nBEGIN\n  1 \"x\"\nEND\n"}},
     {"x @ app.rc:4"},
     {"app.rc:1:1: error"}},
    {"utf16_without_a_mark_is_one_error",
     {{"app.rc", std::string("S\0T\0R\0I\0N\0G\0T\0A\0B\0L\0E\0\n\0", 24)}},
     {},
     {"app.rc: error"}},
};

// Binary, so that the lone carriage returns and zero bytes of some cases arrive unchanged. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class Preprocessed : public testing::TestWithParam<CCase> {};

// Writes the case's files into a folder of its own, extracts from there as a user would from a
// project folder, and turns the entries and the error output back into the short forms of the
// table.
TEST_P(Preprocessed, GivesTheTextsAndDiagnostics) {
  const CCase& c = GetParam();
  // The process id and the case name make the folder's name, so cases running at the same time do
  // not meet. What an earlier run left under that name is removed first.
  const fs::path work = fs::temp_directory_path() / ("tolka2_rc_" + std::to_string(::getpid()) + "_" + c.name);
  fs::remove_all(work);
  for (const auto& [name, bytes] : c.files) {
    // Makes the work folder itself as well as subfolders such as `include`; nothing else creates
    // it.
    fs::create_directories((work / name).parent_path());
    std::ofstream(work / name, std::ios::binary) << bytes;
  }
  fs::path previous = fs::current_path();
  // Relative names now resolve here: the script, its includes and the `include` search folder. It
  // also keeps the temporary folder's path out of the places.
  fs::current_path(work);
  tkextract::CExtractSettings settings;
  // Calling an empty std::function throws, so cases without settings must be passed over.
  if (c.configure) c.configure(settings);
  std::ostringstream err;
  tklang::CDiagnostics diagnostics(err);
  tktext::CCodePage host(tktext::kWesternCodePage);
  tkextract::CTemplateBuilder builder;
  const std::string script = c.files[0].first;
  // The files must still be on disk and the folder current during this call, since includes are
  // read by relative name.
  tkextract::ExtractSource(script, tkextract::SourceKind::kResourceScript, ReadAll(script), settings, host, builder,
                           diagnostics);
  // Goes back before the removal, so that the process is not left in a folder that is gone.
  fs::current_path(previous);
  fs::remove_all(work);

  std::vector<std::string> texts;
  // Texts come out grouped by entry, in order of first appearance, and not by line: a text found
  // at two places gives two neighbours even when another text stands between them in the script.
  for (const tklang::CEntry& entry : builder.file().entries) {
    for (const std::string& reference : entry.references) {
      std::string text = entry.pair.key + " @ " + reference;
      // The notes belong to the entry, so each of its places repeats them all, as in "Go @
      // app.rc:4 //. TRANSLATORS: a button".
      for (const std::string& note : entry.notes) text += " //. " + note;
      texts.push_back(text);
    }
  }
  EXPECT_EQ(texts, c.texts);
  std::vector<std::string> found;
  std::istringstream lines(err.str());
  // Each line of the error output is taken for one diagnostic.
  for (std::string line; std::getline(lines, line);) {
    size_t severity = line.find(": error");
    if (severity == std::string::npos) severity = line.find(": warning");
    // Cuts off the message. In "app.rc:5:9: warning: ..." the severity is found at index 10, the
    // search for the next colon starts at 12, and "app.rc:5:9: warning" remains. The wording of a
    // message can therefore change without touching the table.
    found.push_back(line.substr(0, line.find(':', severity + 2)));
  }
  // The full output is printed on failure, because `found` no longer has the messages.
  EXPECT_EQ(found, c.diagnostics) << err.str();
}

// The case names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Preprocessed, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CCase>& info) { return std::string(info.param.name); });

}  // namespace
