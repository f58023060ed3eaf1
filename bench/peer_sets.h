// The data sets that every peer looks up side by side: the realistic pairs
// and the large realistic file's, the realistic keys with Japanese and with
// Georgian translations, and the largest real gettext catalogues on the
// machine with a Japanese one. Each set is written as a language file, as a
// gettext catalogue (msgfmt) and as a Qt translation source compiled by
// lrelease, from the same pairs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.h"

namespace tkbench {

// The context of every message in the Qt translations.
constexpr const char* kQtContext = "bench";

struct PeerSet {
  std::string name;   // in benchmark names
  std::string label;  // in the summary
  LanguageFile file;  // the language file of the pairs
  std::vector<Pair> pairs;
  std::string domain;                // its gettext domain, empty when msgfmt failed
  std::filesystem::path translation; // its .qm file, empty when lrelease failed or is missing
  bool real = false;                 // from a catalogue on this machine
};

class PeerSets {
 public:
  // Writes every set's files into the folder of `files`. Sets that cannot
  // be had (no catalogue on the machine) are left out; problems with a peer
  // are noted in problems().
  explicit PeerSets(const BenchFiles& files);
  const std::vector<PeerSet>& sets() const { return sets_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void Add(const BenchFiles& files, std::string name, std::string label, std::vector<Pair> pairs, bool real,
           const LanguageFile* existing);

  std::vector<PeerSet> sets_;
  std::vector<std::string> problems_;
};

// The pairs every peer can hold alike: distinct non-empty keys and values
// of valid UTF-8 without control characters other than tab and line feed,
// with as many % signs in the value as in the key, and keys without an en
// dash (a language file stores it in keys as the ANSI byte).
std::vector<Pair> ComparablePairs(const std::vector<Pair>& pairs);

}  // namespace tkbench
