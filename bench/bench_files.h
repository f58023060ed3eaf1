// The language files the benchmarks load, generated at run time into a
// temporary folder that goes with the object: realistic files of mixed
// entries, files of keys that all have one length and one long prefix, a
// file of tiny entries, and the realistic pairs as gettext catalogues
// compiled by msgfmt.
#pragma once

#include <tolka2.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tkbench {

using WidePath = std::basic_string<tkWideChar>;

// A pair as the dictionary stores it: the bytes after escapes, without the
// terminating zero.
struct Pair {
  std::string key;
  std::string value;
};

struct LanguageFile {
  std::string name;   // short name used in benchmark names
  std::string label;  // for the summary
  std::filesystem::path path;
  WidePath widePath;
  uint64_t bytes = 0;
  uint64_t entries = 0;  // pairs written
  bool chainWalkFeasible = true;  // false where the chain walk is quadratic in hours
};

WidePath Widen(const std::filesystem::path& path);

class BenchFiles {
 public:
  // `small` makes small files for a quick run that checks the benchmarks work.
  explicit BenchFiles(bool small);
  bool small() const { return small_; }
  ~BenchFiles();
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;

  const LanguageFile& realistic() const { return files_[0]; }
  const LanguageFile& realisticLarge() const { return files_[1]; }
  const LanguageFile& equalSmall() const { return files_[2]; }
  const LanguageFile& equalLarge() const { return files_[3]; }
  const LanguageFile& tinyEntries() const { return files_[4]; }
  const std::vector<LanguageFile>& files() const { return files_; }

  // The pairs of the realistic file, in file order.
  const std::vector<Pair>& realisticPairs() const { return realisticPairs_; }
  // The pairs of the large realistic file, in file order.
  const std::vector<Pair>& realisticLargePairs() const { return realisticLargePairs_; }
  // The temporary folder that holds every generated file.
  const std::filesystem::path& folder() const { return folder_; }

  // A copy of a file under another name, for loading it as another language.
  WidePath CopyOf(const LanguageFile& file, int copy) const;
  WidePath CopyOfRealistic(int copy) const { return CopyOf(realistic(), copy); }
  // A language file of `pairs`, one entry a line, named `name`.
  WidePath WriteLanguage(const std::string& name, const std::vector<Pair>& pairs) const;

  // The folder holding <language>/LC_MESSAGES/<domain>.mo, or empty when
  // msgfmt failed (the message is in gettextProblem()).
  const std::filesystem::path& catalogueRoot() const { return catalogueRoot_; }
  const std::string& gettextProblem() const { return gettextProblem_; }
  static constexpr const char* kDomain = "tolka2bench";
  static constexpr const char* kCatalogueLanguage = "bench";
  // The domain of the large realistic file's pairs.
  static constexpr const char* kLargeDomain = "tolka2bench_large";
  // The domain of a copy of the realistic catalogue, for a catalogue of its
  // own; empty when there is no catalogue.
  std::string CatalogueCopy(int copy) const;
  // The catalogue file of `domain`.
  std::filesystem::path CatalogueFile(const std::string& domain) const;
  // Compiles `pairs` as the catalogue of `domain`; returns the problem, or
  // empty on success.
  std::string CompileCatalogue(const std::vector<Pair>& pairs, const std::string& domain) const;

 private:

  bool small_;
  std::filesystem::path folder_;
  std::vector<LanguageFile> files_;
  std::vector<Pair> realisticPairs_;
  std::vector<Pair> realisticLargePairs_;
  std::filesystem::path catalogueRoot_;
  std::string gettextProblem_;
};

}  // namespace tkbench
