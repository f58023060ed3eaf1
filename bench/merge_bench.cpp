// tolka2-merge on translations whose every text was reworded: 10,000
// sentences with one word changed each, and one text of 1 MB changed in ten
// places. Each merge, read and write included, stands beside the floor:
// reading both files and writing the result without merging.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "bench.h"
#include "language_reader.h"
#include "language_writer.h"
#include "merge.h"
#include "tool_files.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

// Words made of syllables, so that texts share runs of letters as a
// language's texts do.
class CWords {
 public:
  // The seed fixes the whole sequence of draws, and every method draws from the one generator, so
  // the order of calls decides the texts too.
  explicit CWords(unsigned seed) : random_(seed) {}
  // One to three syllables of a consonant, a vowel and perhaps another
  // consonant, the common letters more often.
  std::string Word() {
    // The sizeof minus 1 below leaves out the terminating null, which would otherwise be picked as
    // a letter.
    static const char kConsonants[] = "tnshrdlcmwfgypbvkjxqz";
    static const char kVowels[] = "eaoiu";
    std::string word;
    for (size_t n = 1 + Pick(3); n > 0; --n) {
      word += kConsonants[Skewed(sizeof kConsonants - 1)];
      word += kVowels[Skewed(sizeof kVowels - 1)];
      if (Pick(2) == 0) word += kConsonants[Skewed(sizeof kConsonants - 1)];
    }
    return word;
  }
  std::string Sentence(size_t words) {
    std::string text;
    for (size_t i = 0; i < words; ++i) text += (i ? " " : "") + Word();
    return text;
  }
  // One word replaced by another.
  std::string Reworded(const std::string& text, size_t changes) {
    std::string out = text;
    for (size_t c = 0; c < changes; ++c) {
      // Change c starts its search at the middle of the c-th of `changes` equal parts and takes
      // the next word from there: one change looks from the half, ten changes from 1/20, 3/20 and
      // so on up to 19/20 of the text.
      size_t at = out.find(' ', (c * 2 + 1) * out.size() / (changes * 2));
      if (at == std::string::npos) at = 0;
      size_t end = out.find(' ', at + 1);
      // Only the letters between two spaces are replaced, so the number of words stays the same.
      out.replace(at + 1, (end == std::string::npos ? out.size() : end) - at - 1, Word() + "x");
    }
    return out;
  }
  // The distribution includes both its bounds, hence n - 1; n must be at least 1, since 0 - 1
  // would wrap to the largest size_t.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  // The smaller of two picks favours the front of the list: with n = 5, index 0 comes up in 9 of
  // 25 cases and index 4 in 1 of 25.
  size_t Skewed(size_t n) { return std::min(Pick(n), Pick(n)); }

 private:
  std::mt19937 random_;
};

// Owns a temporary folder with the input and output files of the merges, and removes it with all
// it holds on destruction.
class CMergeFiles {
 public:
  CMergeFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolka2-merge-bench-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's, so it needs the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
  }
  ~CMergeFiles() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  struct CCase {
    std::string name;
    std::string translation, templateFile, output;
    size_t texts = 0;
  };
  // A translation of `texts` and the template of each reworded.
  const CCase& Add(const std::string& name, const std::vector<std::string>& texts, const std::vector<std::string>& reworded) {
    // Entry i of both files carries the same reference, app.rc:i+1, while its key differs.
    // `reworded` must be at least as long as `texts`, as it is indexed unchecked.
    tklang::CLanguageFile translation, templateFile;
    for (size_t i = 0; i < texts.size(); ++i) {
      tklang::CEntry entry;
      entry.references = {"app.rc:" + std::to_string(i + 1)};
      // The value is cut to 40 bytes of the text, so even the 1 MB key has a translation of 43
      // bytes at most.
      entry.pair = {texts[i], "de " + texts[i].substr(0, 40), {}};
      translation.entries.push_back(entry);
      entry.pair = {reworded[i], "", {}};
      templateFile.entries.push_back(std::move(entry));
    }
    auto c = std::make_unique<CCase>();
    c->name = name;
    c->texts = texts.size();
    c->translation = Write(name + "-de.lang", tklang::WriteLanguageFile(translation));
    c->templateFile = Write(name + "-app.lang", tklang::WriteLanguageFile(templateFile));
    c->output = (folder_ / (name + "-merged.lang")).string();
    // Each case is held by pointer, so the reference returned stays valid when the vector grows;
    // the registered benchmarks keep such addresses.
    cases_.push_back(std::move(c));
    return *cases_.back();
  }

 private:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = folder_ / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<CCase>> cases_;
};

// Outlives the registration, because the benchmarks run later and read their cases through
// pointers into it.
std::unique_ptr<CMergeFiles> gMergeFiles;

tklang::CLanguageFile ReadFile(const std::string& path, tklang::CDiagnostics& diagnostics) {
  std::string bytes, problem;
  if (!tklang::ReadWholeFile(path, bytes, problem)) throw std::runtime_error(path + ": " + problem);
  return tklang::ReadLanguageFile(path, bytes, diagnostics);
}

// Both files read and the translation written again: what a merge cannot go below.
void ReadAndWrite(benchmark::State& state, const CMergeFiles::CCase* c) {
  for (auto _ : state) {
    std::ostringstream err;
    // New for each iteration, so the error count below covers this pass alone.
    tklang::CDiagnostics diagnostics(err);
    tklang::CLanguageFile translation = ReadFile(c->translation, diagnostics);
    tklang::CLanguageFile templateFile = ReadFile(c->templateFile, diagnostics);
    std::string problem;
    std::ostringstream out;
    if (diagnostics.errors() != 0 ||
        !tklang::WriteOutput(c->output, tklang::WriteLanguageFile(translation), out, diagnostics, problem)) {
      state.SkipWithError("the files could not be read and written");
      return;
    }
    // The template's entries are used nowhere else; this keeps the compiler from dropping the work
    // of reading them.
    benchmark::DoNotOptimize(templateFile.entries.data());
  }
  state.counters["texts"] = static_cast<double>(c->texts);
}

void Merge(benchmark::State& state, const CMergeFiles::CCase* c) {
  for (auto _ : state) {
    std::ostringstream out, err;
    int status = tkmerge::RunMerge({"-o", c->output, c->translation, c->templateFile}, out, err);
    // A zero status is not enough: the report must also name the full count, such as "10000 new
    // for review", or the timing would stand for a merge that matched fewer texts.
    if (status != 0 || err.str().find(std::to_string(c->texts) + " new for review") == std::string::npos) {
      state.SkipWithError(("the merge did not find every reworded text: " + err.str()).c_str());
      return;
    }
  }
  state.counters["texts"] = static_cast<double>(c->texts);
}

}  // namespace

void RegisterMergeBenchmarks(const BenchFiles& files) {
  gMergeFiles = std::make_unique<CMergeFiles>();
  CWords words(2026);
  const size_t count = files.small() ? 1000 : 10000;
  std::vector<std::string> texts, reworded;
  for (size_t i = 0; i < count; ++i) {
    texts.push_back(words.Sentence(12));
    reworded.push_back(words.Reworded(texts.back(), 1));
  }
  const CMergeFiles::CCase& sentences = gMergeFiles->Add("reworded-" + std::to_string(count), texts, reworded);
  // Grows by blocks of 100 words until it reaches the limit, so it ends up less than one block
  // above it.
  std::string large;
  while (large.size() < (files.small() ? 100000u : 1000000u)) large += words.Sentence(100) + ". ";
  const CMergeFiles::CCase& longText = gMergeFiles->Add("reworded-1MB", {large}, {words.Reworded(large, 10)});
  for (const CMergeFiles::CCase* c : {&sentences, &longText}) {
    benchmark::RegisterBenchmark(("merge/" + c->name + "/read_write").c_str(), ReadAndWrite, c)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("merge/" + c->name + "/merge").c_str(), Merge, c)->Unit(benchmark::kMillisecond);
  }
}

// To be called only after the benchmarks have run, since it frees their cases and deletes the
// files; without a registration it does nothing.
void FinishMergeBenchmarks() { gMergeFiles.reset(); }

}  // namespace tkbench
