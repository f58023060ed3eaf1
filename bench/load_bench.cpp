// Loading: each file read alone (the floor), and loaded into a new
// dictionary through the byte index and through the plain chain walk. Only
// the read or the load is timed; the dictionary's destruction is not. What a
// loaded language holds in memory is measured in memory_bench.cpp.
#include <chrono>
#include <memory>
#include <new>

#include "bench.h"
#include "dictionary/dictionary.h"
#include "dictionary/file_reader.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

std::unique_ptr<tk::CDictionary> NewDictionary(bool chainWalkOnly) {
  auto dictionary = std::make_unique<tk::CDictionary>();
  // The map is ours alone here; the switch is for measurements only, and
  // an empty map needs no index to switch.
  if (!const_cast<tk::CDictionaryMap&>(dictionary->map()).SetChainWalkOnly(chainWalkOnly).ok())
    throw std::bad_alloc();
  return dictionary;
}

void ReadFile(benchmark::State& state, const LanguageFile* file) {
  for (auto _ : state) {
    tk::CFileBytes bytes;
    Clock::time_point start = Clock::now();
    bool read = bytes.Read(file->widePath.c_str());
    Clock::time_point end = Clock::now();
    if (!read || bytes.size() != file->bytes) {
      state.SkipWithError("the file could not be read whole");
      return;
    }
    state.SetIterationTime(Seconds(start, end));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->bytes));
}

void LoadFile(benchmark::State& state, const LanguageFile* file, bool chainWalkOnly) {
  uint64_t stored = 0;
  for (auto _ : state) {
    std::unique_ptr<tk::CDictionary> dictionary = NewDictionary(chainWalkOnly);
    Clock::time_point start = Clock::now();
    bool loaded = dictionary->LoadFile(file->widePath.c_str()).ValueOr(false);
    Clock::time_point end = Clock::now();
    stored = dictionary->map().entryCount();
    if (!loaded || stored < file->entries) {
      state.SkipWithError("the file did not load every entry");
      return;
    }
    state.SetIterationTime(Seconds(start, end));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->bytes));
  state.counters["entries"] = static_cast<double>(file->entries);
  state.counters["stored"] = static_cast<double>(stored);
}

}  // namespace

void RegisterFileLoadBenchmarks(const LanguageFile& file) {
  benchmark::RegisterBenchmark(("read/" + file.name).c_str(), ReadFile, &file)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("load/" + file.name + "/index").c_str(), LoadFile, &file, false)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void RegisterLoadBenchmarks(const BenchFiles& files) {
  for (const LanguageFile& file : files.files()) {
    RegisterFileLoadBenchmarks(file);
    if (file.chainWalkFeasible) {
      benchmark::RegisterBenchmark(("load/" + file.name + "/chain").c_str(), LoadFile, &file, true)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace tkbench
