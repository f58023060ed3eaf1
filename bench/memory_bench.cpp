// Memory a loaded language holds per byte of its file, each figure taken in
// a fresh process (this program started again with --memory-probe), so that
// what earlier benchmarks allocated and freed neither hides nor adds to it.
// The probe measures the resident set and the heap in use before the load
// and after it, the resident set's peak during it, and the resident set once
// malloc_trim has handed freed memory back. gettext maps its catalogue and
// its pages come in as lookups touch them, so its figures are taken after
// every key of the catalogue has been looked up and its translation read.
//
// A host that loads a language has made calls before: the library's code is
// paged in and its first-call state (the registry, the hash keys' entropy)
// is set up. Those belong to the process, not to the language, so the probe
// loads and releases a small file first; "tolka2-first" measures the very
// first load of a process instead, code and state included.
#include <fcntl.h>
#include <libintl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "bench.h"
#include "gettext_peer.h"

namespace tkbench {

namespace {

constexpr const char* kProbeFlag = "--memory-probe";

struct MemoryFigures {
  unsigned long long residentBefore = 0;
  unsigned long long heapBefore = 0;
  unsigned long long residentAfter = 0;
  unsigned long long heapAfter = 0;
  unsigned long long residentPeak = 0;
  unsigned long long residentTrimmed = 0;
};

unsigned long long ResidentBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  int read = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) : 0;
}

// The resident set's high-water mark since the last ResetPeakResident.
unsigned long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "VmHWM: %llu kB", &kilobytes) == 1) return kilobytes * 1024;
  }
  return 0;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

unsigned long long HeapBytesInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void Before(MemoryFigures& figures) {
  // Each reading is taken once first: its own first run pages in the C
  // library's code it takes (tens of kilobytes, as the system maps pages
  // around each fault), which would otherwise count as the language's.
  (void)ResidentBytes();
  (void)HeapBytesInUse();
  (void)PeakResidentBytes();
  ResetPeakResident();
  figures.residentBefore = ResidentBytes();
  figures.heapBefore = HeapBytesInUse();
}

void After(MemoryFigures& figures) {
  figures.residentAfter = ResidentBytes();
  figures.heapAfter = HeapBytesInUse();
  figures.residentPeak = PeakResidentBytes();
  malloc_trim(0);
  figures.residentTrimmed = ResidentBytes();
}

// The keys of a catalogue compiled by msgfmt, read through a mapping that is
// gone before the measurement starts.
std::optional<std::vector<std::string>> CatalogueKeys(const std::filesystem::path& path) {
  int file = open(path.c_str(), O_RDONLY);
  if (file < 0) return std::nullopt;
  struct stat info;
  void* mapped = fstat(file, &info) == 0 ? mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, file, 0)
                                         : MAP_FAILED;
  close(file);
  if (mapped == MAP_FAILED) return std::nullopt;
  const unsigned char* bytes = static_cast<const unsigned char*>(mapped);
  size_t size = static_cast<size_t>(info.st_size);
  auto word = [&](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= size) std::memcpy(&value, bytes + at, 4);
    return static_cast<size_t>(value);
  };
  std::optional<std::vector<std::string>> keys;
  if (word(0) == 0x950412de) {  // written in this machine's byte order
    keys.emplace();
    size_t count = word(8), table = word(12);
    for (size_t i = 1; i < count; ++i) {  // the first entry is the header
      size_t length = word(table + 8 * i), at = word(table + 8 * i + 4);
      if (at + length > size) break;
      keys->emplace_back(reinterpret_cast<const char*>(bytes + at), length);
    }
  }
  munmap(mapped, size);
  return keys;
}

// Loads and releases a small language with a multi-line entry and values in
// three scripts, so that the code of every step of a load has run once.
bool WarmUp() {
  std::string folder = (std::filesystem::temp_directory_path() / "tolka2-memory-probe-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return false;
  const std::string path = folder + "/warm.lang";
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF// warm-up\n\"Open\" = \"\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C\"\n"
           "\"Save\" = \"\xE4\xBF\x9D\xE5\xAD\x98\"\n\"Two\\nlines\" = \"Zwei\\nZeilen\"\n\"%s files\" = \"%s Dateien\"\n";
  }
  int index = -1;
  const bool loaded = tkLoadLang(Widen(path.c_str()).c_str(), &index) == 1 && tkReset(index) == 1;
  std::remove(path.c_str());
  rmdir(folder.c_str());
  malloc_trim(0);
  return loaded;
}

int ProbeOurs(const char* path, bool first, MemoryFigures& figures) {
  WidePath widePath = Widen(path);
  if (!first && !WarmUp()) {
    std::fprintf(stderr, "cannot load the warm-up file\n");
    return 1;
  }
  Before(figures);
  int index = -1;
  if (tkLoadLang(widePath.c_str(), &index) != 1) {
    std::fprintf(stderr, "cannot load %s\n", path);
    return 1;
  }
  After(figures);
  return 0;
}

int ProbeGettext(const char* root, const std::string& domain, MemoryFigures& figures) {
  std::optional<std::vector<std::string>> keys =
      CatalogueKeys(std::filesystem::path(root) / BenchFiles::kCatalogueLanguage / "LC_MESSAGES" / (domain + ".mo"));
  std::string problem = keys ? SelectCatalogueLanguage() : "cannot read the catalogue's keys";
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  Before(figures);
  BindDomain(root, domain);
  size_t translationBytes = 0;
  for (const std::string& key : *keys) {
    const char* text = dcgettext(domain.c_str(), key.c_str(), LC_MESSAGES);
    if (text == key.c_str()) {
      std::fprintf(stderr, "dcgettext did not translate: %s\n", key.c_str());
      return 1;
    }
    translationBytes += std::strlen(text);  // read, as a host reads what it shows
  }
  benchmark::DoNotOptimize(translationBytes);
  After(figures);
  return 0;
}

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs this program as a probe with `arguments`; the figures, or the problem.
std::optional<MemoryFigures> RunProbe(const std::vector<std::string>& arguments, std::string& problem) {
  std::string command = ShellQuoted(std::filesystem::read_symlink("/proc/self/exe").string()) + " " + kProbeFlag;
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) {
    problem = "cannot start the probe";
    return std::nullopt;
  }
  MemoryFigures f;
  int read = std::fscanf(output, "%llu %llu %llu %llu %llu %llu", &f.residentBefore, &f.heapBefore,
                         &f.residentAfter, &f.heapAfter, &f.residentPeak, &f.residentTrimmed);
  int status = pclose(output);
  if (read != 6 || status != 0) {
    problem = "the probe failed: " + command;
    return std::nullopt;
  }
  return f;
}

void MeasureMemory(benchmark::State& state, std::vector<std::string> arguments, const LanguageFile* file) {
  std::optional<MemoryFigures> figures;
  std::string problem;
  for (auto _ : state) figures = RunProbe(arguments, problem);
  if (!figures) {
    state.SkipWithError(problem.c_str());
    return;
  }
  auto perFileByte = [&](unsigned long long before, unsigned long long after) {
    return after > before ? static_cast<double>(after - before) / static_cast<double>(file->bytes) : 0.0;
  };
  state.counters["rss_per_byte"] = perFileByte(figures->residentBefore, figures->residentAfter);
  state.counters["heap_per_byte"] = perFileByte(figures->heapBefore, figures->heapAfter);
  state.counters["peak_rss_per_byte"] = perFileByte(figures->residentBefore, figures->residentPeak);
  state.counters["trimmed_rss_per_byte"] = perFileByte(figures->residentBefore, figures->residentTrimmed);
}

}  // namespace

bool IsMemoryProbe(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], kProbeFlag) == 0; }

// argv: program, --memory-probe, then "tolka2" and a language file, or
// "gettext", a catalogue root and a domain. Prints the figures on one line.
int RunMemoryProbe(int argc, char** argv) {
  MemoryFigures figures;
  int status;
  if (argc == 4 && (std::strcmp(argv[2], "tolka2") == 0 || std::strcmp(argv[2], "tolka2-first") == 0)) {
    status = ProbeOurs(argv[3], std::strcmp(argv[2], "tolka2-first") == 0, figures);
  } else if (argc == 5 && std::strcmp(argv[2], "gettext") == 0) {
    status = ProbeGettext(argv[3], argv[4], figures);
  } else {
    std::fprintf(stderr, "usage: %s %s tolka2 FILE | tolka2-first FILE | gettext ROOT DOMAIN\n", argv[0], kProbeFlag);
    return 2;
  }
  if (status == 0)
    std::printf("%llu %llu %llu %llu %llu %llu\n", figures.residentBefore, figures.heapBefore, figures.residentAfter,
                figures.heapAfter, figures.residentPeak, figures.residentTrimmed);
  return status;
}

namespace {

void AddMemoryBenchmark(const LanguageFile& file, const char* peer, std::vector<std::string> arguments) {
  benchmark::RegisterBenchmark(("memory/" + file.name + "/" + peer).c_str(), MeasureMemory, std::move(arguments),
                               &file)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

void RegisterFileMemoryBenchmark(const LanguageFile& file) {
  AddMemoryBenchmark(file, "tolka2", {"tolka2", file.path.string()});
  AddMemoryBenchmark(file, "tolka2-first", {"tolka2-first", file.path.string()});
}

void RegisterMemoryBenchmarks(const BenchFiles& files) {
  auto add = AddMemoryBenchmark;
  for (const LanguageFile* file : {&files.realistic(), &files.realisticLarge(), &files.tinyEntries()}) {
    add(*file, "tolka2", {"tolka2", file->path.string()});
    add(*file, "tolka2-first", {"tolka2-first", file->path.string()});
  }
  if (!files.catalogueRoot().empty()) {
    std::string root = files.catalogueRoot().string();
    add(files.realistic(), "gettext", {"gettext", root, BenchFiles::kDomain});
    add(files.realisticLarge(), "gettext", {"gettext", root, BenchFiles::kLargeDomain});
  }
}

}  // namespace tkbench
