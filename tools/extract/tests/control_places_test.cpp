// The resource-script reader's places of dialog controls, for a reader that
// names controls: each dialog's name as written and its number, each
// control's id as written and its value, and the line of its statement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "rc_reader.h"

namespace {

namespace fs = std::filesystem;

// The places are compared whole and in order, so a control that is missing, extra or out of turn
// fails the case.
struct CCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // the first is the script
  std::vector<std::string> places;  // "dialog|number|id name|id|path:line"
};

// The first case checks that an id keeps its name while its value is worked out: IDC_EDIT is
// (IDC_NAME + 1), so 1001. A plain 5 is its own name. The second checks that a dialog named by a
// word has the number -1.
const CCase kCases[] = {
    {"macros_from_a_header",
     {{"app.rc", "#include \"resource.h\"\n"
                 "IDD_MAIN DIALOGEX 0, 0, 100, 100\n"
                 "BEGIN\n"
                 "  LTEXT \"Name:\", IDC_NAME, 0, 0, 10, 10\n"
                 "  CONTROL \"Go\", 5, \"Button\", 0, 0, 0, 10, 10\n"
                 "  EDITTEXT IDC_EDIT, 0, 0, 10, 10\n"
                 "  LTEXT \"\", IDC_STATIC, 0, 0, 10, 10\n"
                 "END\n"},
      {"resource.h", "#define IDD_MAIN 102\n#define IDC_NAME 1000\n#define IDC_EDIT (IDC_NAME + 1)\n"
                     "#define IDC_STATIC -1\n"}},
     {"IDD_MAIN|102|IDC_NAME|1000|app.rc:4", "IDD_MAIN|102|5|5|app.rc:5", "IDD_MAIN|102|IDC_EDIT|1001|app.rc:6",
      "IDD_MAIN|102|IDC_STATIC|-1|app.rc:7"}},
    {"a_dialog_named_by_a_word_and_one_by_a_number",
     {{"app.rc", "SETTINGS DIALOG 0, 0, 100, 100\nBEGIN\n  PUSHBUTTON \"OK\", 1, 0, 0, 10, 10\nEND\n"
                 "7 DIALOG 0, 0, 100, 100\nBEGIN\n  CHECKBOX \"On\", 2, 0, 0, 10, 10\nEND\n"}},
     {"SETTINGS|-1|1|1|app.rc:3", "7|7|2|2|app.rc:7"}},
};

class ControlPlaces : public ::testing::TestWithParam<CCase> {};

TEST_P(ControlPlaces, NameEachControlWhereItStands) {
  const CCase& c = GetParam();
  // The process id and the case name keep runs side by side out of each other's folder.
  const fs::path work = fs::temp_directory_path() / ("tolka2_places_" + std::to_string(::getpid()) + "_" + c.name);
  fs::remove_all(work);
  fs::create_directories(work);
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the reader opens them.
  for (const auto& [name, text] : c.files) std::ofstream(work / name, std::ios::binary) << text;
  fs::path previous = fs::current_path();
  // The script is named by a relative path, so its include is found here and the places read
  // app.rc:4 without the folder.
  fs::current_path(work);

  tkextract::CRcFiles files;
  files.push_back(std::make_unique<tkextract::CRcFile>(c.files[0].first, c.files[0].second, false));
  tkextract::CRcReadSettings settings;
  std::vector<std::string> places;
  // Called while the script is read; it holds `places` by reference, so `places` must outlive the
  // reading.
  settings.control = [&](const tkextract::CRcControlPlace& p) {
    places.push_back(p.dialog + "|" + std::to_string(p.dialogNumber) + "|" + p.idName + "|" + std::to_string(p.id) +
                     "|" + p.path + ":" + std::to_string(p.line));
  };
  std::ostringstream err;
  tklang::CDiagnostics diagnostics(err);
  // The texts themselves are dropped, as only the control places matter here.
  tkextract::ReadResourceScript(files, settings, diagnostics, [](const tkextract::CFoundText&) {});
  // The current folder belongs to the whole process, so it is put back before the work folder is
  // removed.
  fs::current_path(previous);
  fs::remove_all(work);

  EXPECT_EQ(places, c.places);
  // Any diagnostic, even a warning, fails the case.
  EXPECT_EQ(err.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, ControlPlaces, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CCase>& info) { return std::string(info.param.name); });

}  // namespace
