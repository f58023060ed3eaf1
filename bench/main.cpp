// Benchmarks of loading and lookups. Generates its files, runs the
// benchmarks (Google Benchmark flags apply), then prints a summary in which
// every figure stands beside its peer from the same run.
//   --small   small files, for a quick check that every benchmark works
// Started with --memory-probe first, it is the fresh process in which a
// memory benchmark measures one load (memory_bench.cpp).
#include <cstdio>
#include <cstring>
#include <exception>

#include "bench.h"

int main(int argc, char** argv) {
  if (tkbench::IsMemoryProbe(argc, argv)) return tkbench::RunMemoryProbe(argc, argv);
  bool small = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      small = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  try {
    tkbench::BenchFiles files(small);
    std::printf("files generated in a temporary folder:\n");
    for (const tkbench::LanguageFile& file : files.files())
      std::printf("  %-26s %10llu bytes %8llu entries\n", file.label.c_str(),
                  static_cast<unsigned long long>(file.bytes), static_cast<unsigned long long>(file.entries));
    if (!files.gettextProblem().empty()) std::printf("gettext peer unavailable: %s\n", files.gettextProblem().c_str());
    std::fflush(stdout);

    tkbench::RegisterLoadBenchmarks(files);
    std::string problem;
    if (!tkbench::RegisterLookupBenchmarks(files, problem)) {
      std::fprintf(stderr, "lookup benchmarks cannot run: %s\n", problem.c_str());
      return 1;
    }
    if (!tkbench::RegisterScalingBenchmarks(files, problem) || !tkbench::RegisterLatencyBenchmarks(files, problem)) {
      std::fprintf(stderr, "thread benchmarks cannot run: %s\n", problem.c_str());
      return 1;
    }
    tkbench::RegisterMemoryBenchmarks(files);
    tkbench::RegisterMergeBenchmarks(files);
    if (!tkbench::RegisterPeerBenchmarks(files, problem)) {
      std::fprintf(stderr, "peer benchmarks cannot run: %s\n", problem.c_str());
      return 1;
    }
    tkbench::CResultsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    tkbench::PrintSummary(files, reporter);
    tkbench::FinishLookupBenchmarks();
    tkbench::FinishScalingBenchmarks();
    tkbench::FinishLatencyBenchmarks();
    tkbench::FinishMergeBenchmarks();
    tkbench::FinishPeerBenchmarks();
    benchmark::Shutdown();
    return reporter.errors().empty() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmarks failed: %s\n", error.what());
    return 1;
  }
}
