// The checker's command line.
#pragma once

#include <string>
#include <vector>

#include "file_check.h"

namespace tkcheck {

enum class OutputFormat { kText, kJson };

struct COptions {
  std::vector<std::string> files;
  std::string against;  // reference file, or empty
  OutputFormat format = OutputFormat::kText;
  bool dump = false;
  bool strict = false;
  bool help = false;
  bool version = false;
  CCheckSettings check;
};

// Fills `options` from the arguments after the program name; on a bad
// command line returns false with the reason in `problem`.
bool ParseOptions(const std::vector<std::string>& args, COptions& options, std::string& problem);

std::string HelpText();
extern const char kVersionText[];

}  // namespace tkcheck
