// The command line of tolka2-fit.
#pragma once

#include <string>
#include <vector>

#include "rc_preprocessor.h"
#include "tool_main.h"

namespace tkfit {

enum class FitFormat { kText, kJson };

struct CTabOption {
  std::string control;  // its id: a number or the script's name
  std::vector<std::string> texts;
};

// --page CONTROL:N=ID[,ID]...: the controls the program shows on the Nth
// page (from 1) of a tab control, the others' hidden.
struct CPageOption {
  std::string written;  // as given, for the warnings
  std::string control;  // the tab control's id: a number or the script's name
  int number = 0;
  std::vector<std::string> controls;
};

struct CFitOptions {
  tklang::CCommonOptions common;
  std::string module;
  std::vector<std::string> languages;
  std::vector<std::string> rightToLeft;  // --rtl
  std::vector<std::string> scripts;
  tkextract::CRcPreprocessSettings preprocess;
  std::vector<CTabOption> tabs;
  std::vector<CPageOption> pages;
  std::string pictures;
  FitFormat format = FitFormat::kText;
};

extern const char kFitHelp[];

// False with the reason in `problem` for a wrong command line.
bool ParseFitOptions(const std::vector<std::string>& args, CFitOptions& options, std::string& problem);

}  // namespace tkfit
