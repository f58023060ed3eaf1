// Every text that windres compiles into a dialog, menu or string table of a
// fixture is in tolka2-extract's template, each with a place in the files
// the developer wrote, and the template holds nothing else.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_resources.h"
#include "extract.h"
#include "tool_files.h"

namespace {

namespace fs = std::filesystem;

struct CJudgedCase {
  const char* script;
  std::vector<std::string> defines;  // NAME or NAME=VALUE
  bool systemHeaders = false;        // the extractor reads MinGW's headers, as windres does, not its built-in names
};

// Added to the extractor's include folders in the cases with systemHeaders; where the folder does
// not exist, those cases are skipped.
const char kSystemHeaders[] = "/usr/share/mingw-w64/include";

// The cases with systemHeaders repeat scripts that also run without them, so both ways of
// resolving the names are held against what windres compiles.
const CJudgedCase kCases[] = {
    {"filemanager.rc", {}},
    {"filemanager.rc", {"EXPERT_MODE"}},
    {"filemanager.rc", {"BASIC_MODE=2"}},
    {"utf8_no_pragma.rc", {}},
    {"utf8_mark.rc", {}},
    {"old_mac.rc", {}},
    {"wizard.rc", {}},
    {"filemanager.rc", {}, true},
    {"wizard.rc", {}, true},
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Line `line` of a file, with LF, CR LF and a lone CR as line ends.
std::string LineOf(const std::string& path, uint32_t line) {
  std::string raw = ReadAll(path);
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop runs one step past the last byte so that a last line without a line end is kept. A CR
  // before an LF ends nothing itself and stays in the line's text: "a\r\nb\rc" gives "a\r", "b"
  // and "c".
  for (size_t i = 0; i <= raw.size(); ++i) {
    bool lineEnd = i == raw.size() || raw[i] == '\n' || (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] != '\n'));
    if (!lineEnd) continue;
    lines.push_back(raw.substr(start, i - start));
    start = i + 1;
  }
  // Lines count from 1; 0 or a number past the end gives an empty string.
  return line >= 1 && line <= lines.size() ? lines[line - 1] : std::string();
}

class WindresJudged : public testing::TestWithParam<CJudgedCase> {};

TEST_P(WindresJudged, TemplateHoldsExactlyTheCompiledTexts) {
  const CJudgedCase& c = GetParam();
  const fs::path folder = fs::path(EXTRACT_FIXTURES) / "preprocessed";
  // The process id keeps test processes that run at the same time out of each other's output.
  const fs::path work = fs::temp_directory_path() / ("tolka2_windres_judged_" + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path res = work / "out.res";

  // With -O res windres writes a binary resource file, which is what ReadCompiledTexts is given
  // below.
  std::string command = std::string(WINDRES) + " -O res -I " + (folder / "include").string();
  for (const std::string& define : c.defines) command += " -D " + define;
  command += " " + (folder / c.script).string() + " " + res.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<tkextract_test::CCompiledText> compiled;
  std::string problem;
  ASSERT_TRUE(tkextract_test::ReadCompiledTexts(ReadAll(res), compiled, problem)) << problem;
  // Without this check an empty result from both sides would compare equal at the end and prove
  // nothing.
  ASSERT_FALSE(compiled.empty());

  tkextract::CExtractSettings settings;
  settings.preprocess.includeFolders.push_back((folder / "include").string());
  if (c.systemHeaders) {
    if (!fs::exists(kSystemHeaders)) GTEST_SKIP() << kSystemHeaders << " is not installed";
    settings.preprocess.includeFolders.push_back(kSystemHeaders);
    // The compiler that windres preprocesses with predefines these names; the extractor is told
    // them here, so that the headers' conditions see them too.
    settings.preprocess.defines.push_back({"__GNUC__", "12", false});
    settings.preprocess.defines.push_back({"__MINGW32__", "1", false});
  }
  for (const std::string& define : c.defines) {
    tkextract::CRcDefine d;
    // Splits at the first equals sign: "BASIC_MODE=2" becomes the name BASIC_MODE and the value 2,
    // while "EXPERT_MODE" has none and keeps the default value of CRcDefine.
    size_t equals = define.find('=');
    d.name = define.substr(0, equals);
    if (equals != std::string::npos) d.value = define.substr(equals + 1);
    settings.preprocess.defines.push_back(d);
  }
  const std::string script = (folder / c.script).string();
  std::ostringstream err;
  tklang::CDiagnostics diagnostics(err);
  tktext::CCodePage host(tktext::kWesternCodePage);
  tkextract::CTemplateBuilder builder;
  tkextract::ExtractSource(script, tkextract::SourceKind::kResourceScript, ReadAll(script), settings, host, builder,
                           diagnostics);
  // Warnings may appear in the output; an error fails the case.
  EXPECT_EQ(err.str().find(": error:"), std::string::npos) << err.str();

  // Sets on both sides, because a text compiled in several places is expected once as a key.
  std::set<std::string> distinct;
  for (const auto& text : compiled) distinct.insert(text.text);
  std::set<std::string> keys;
  for (const tklang::CEntry& entry : builder.file().entries) {
    keys.insert(entry.pair.key);
    ASSERT_FALSE(entry.references.empty()) << entry.pair.key;
    for (const std::string& reference : entry.references) {
      // The last colon separates the line number, so a colon inside the path does no harm.
      size_t colon = reference.rfind(':');
      std::string path = reference.substr(0, colon);
      uint32_t line = static_cast<uint32_t>(std::stoul(reference.substr(colon + 1)));
      EXPECT_TRUE(fs::exists(path)) << reference << " names no file of the fixture";
      std::string written = LineOf(path, line);
      std::string firstWord = entry.pair.key.substr(0, entry.pair.key.find(' '));
      // A loose check: a quote mark on the line is enough, since the source may spell a text
      // differently from the compiled form, for instance with escapes. Otherwise the key's first
      // word must be there, "Save" for "Save as".
      EXPECT_TRUE(written.find('"') != std::string::npos || written.find(firstWord) != std::string::npos)
          << reference << " (\"" << written << "\") does not hold the text " << entry.pair.key;
    }
  }
  EXPECT_EQ(keys, distinct);
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WindresJudged, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CJudgedCase>& info) {
                           // GoogleTest wants unique names of letters, digits and underscores. The
                           // third case becomes filemanager_rc_BASIC_MODE_2, and the suffix for
                           // system headers keeps those cases apart from the plain ones.
                           std::string name = info.param.script;
                           for (const std::string& d : info.param.defines) name += "_" + d;
                           if (info.param.systemHeaders) name += "_system_headers";
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for negative values
                             // other than EOF, which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
