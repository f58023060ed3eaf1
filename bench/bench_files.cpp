/*
 * Generates the texts the benchmarks load and writes them into a new temporary folder. The
 * constructor runs the generators in a fixed order. Each realistic pair goes into a language file
 * and also into a .po source that msgfmt compiles, so both sides look up the same keys. Randomness
 * comes from fixed seeds, so a draw added, dropped or moved changes what its generator makes after
 * it. A failed write throws, while a failed msgfmt run only leaves the catalogue root empty and
 * the reason in gettextProblem_. Copies are made later, on request, in the same folder.
 */
#include "bench_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unordered_set>

#ifndef TOLKA2_MSGFMT
#define TOLKA2_MSGFMT "msgfmt"
#endif

namespace tkbench {

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kFileLimit = 16 * kMiB;  // the most a language file may hold

// A small deterministic generator: every run writes the same files.
class CRandom {
 public:
  explicit CRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The state moves on by a fixed step and only a copy of it is mixed, so the sequence depends
    // on nothing but the seed and the number of calls.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // n must be above zero, as the remainder divides by it. Between and Chance rest on this and take
  // one draw each.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

const char* const kWords[] = {
    "file", "open", "save", "close", "print", "preview", "edit", "copy", "paste", "cut",
    "delete", "undo", "redo", "find", "replace", "select", "all", "view", "zoom", "window",
    "help", "about", "settings", "options", "tools", "format", "font", "size", "color", "style",
    "insert", "table", "row", "column", "cell", "page", "document", "folder", "name", "type",
    "date", "time", "modified", "created", "author", "title", "subject", "comment", "status", "progress",
    "connection", "server", "network", "address", "port", "user", "password", "account", "login", "logout",
    "error", "warning", "information", "question", "cannot", "could", "not", "be", "is", "are",
    "the", "a", "an", "of", "to", "in", "for", "with", "on", "from",
    "this", "that", "these", "your", "new", "old", "current", "default", "custom", "selected",
    "changes", "before", "after", "while", "during", "until", "again", "later", "now", "never",
    "always", "automatically", "manually", "update", "download", "upload", "install", "remove", "restart", "continue",
    "cancel", "apply", "ok", "yes", "no", "retry", "ignore", "abort", "finish", "next",
    "back", "browse", "add", "rename", "move", "export", "import", "convert", "compare", "merge",
    "record", "recording", "playback", "audio", "video", "image", "picture", "camera", "device", "driver",
    "language", "translation", "text", "line", "word", "character", "paragraph", "section", "chapter", "list",
    "item", "items", "entry", "entries", "value", "values", "key", "keys", "field", "fields",
    "project", "workspace", "profile", "template", "theme", "layout", "toolbar", "menu", "dialog", "button",
    "check", "box", "filter", "sort", "group", "search", "results", "match", "case", "whole",
    "memory", "disk", "space", "free", "used", "total", "available", "required", "optional", "missing",
    "permission", "access", "denied", "granted", "read", "write", "only", "hidden", "system", "archive",
    "backup", "restore", "schedule", "task", "job", "queue", "priority", "high", "low", "normal",
    "license", "version", "release", "notes", "report", "problem", "send", "receive", "message", "mail",
};
constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));

// A made-up translation of a word, the same each time, with non-ASCII letters.
std::string Translate(const std::string& word) {
  // The hash of the whole word seeds a second generator, stepped once a letter, so the translation
  // depends on the word alone and takes no draw from CRandom.
  uint64_t h = 1469598103934665603ull;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  std::string out;
  for (char c : word) {
    h = h * 6364136223846793005ull + 1442695040888963407ull;
    // The top four bits are a number from 0 to 15, so about 6 in 16 of the letters a, o, u and s
    // are swapped.
    bool swap = (h >> 60) < 6;
    if (swap && c == 'a') out += "\xC3\xA4";        // ä
    else if (swap && c == 'o') out += "\xC3\xB6";   // ö
    else if (swap && c == 'u') out += "\xC3\xBC";   // ü
    else if (swap && c == 's') out += "\xC3\x9F";   // ß
    else out += c;
  }
  if ((h >> 58) % 3 == 0) out += "en";
  return out;
}

// Only an ASCII letter is raised: a translation that starts with ä begins with the byte 0xC3 and
// stays lower-case beside its capitalised key.
void Capitalise(std::string& text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
}

struct WordRun {
  std::string key;
  std::string value;
};

// Key and value get the same words in the same order, one draw a word; zero words give two empty
// texts.
WordRun Words(CRandom& random, int n) {
  WordRun run;
  for (int i = 0; i < n; ++i) {
    std::string word = kWords[random.Below(kWordCount)];
    if (i > 0) {
      run.key += ' ';
      run.value += ' ';
    }
    run.key += word;
    run.value += Translate(word);
  }
  Capitalise(run.key);
  Capitalise(run.value);
  return run;
}

// Places placeholders at word boundaries of both texts, the same number.
void AddPlaceholders(CRandom& random, WordRun& run, int count) {
  static const char* const kPlaceholders[] = {"%s", "%d", "%u", "%1", "%2"};
  for (int i = 0; i < count; ++i) {
    // The key grows at its end and the value at its front, so two placeholders come out in
    // opposite orders: %s then %d gives a key ending in "%s %d" and a value starting with "%d %s".
    std::string placeholder = kPlaceholders[random.Below(5)];
    run.key += " " + placeholder;
    run.value.insert(0, placeholder + " ");
  }
}

Pair Label(CRandom& random) {
  WordRun run = Words(random, random.Between(1, 4));
  if (random.Chance(20)) {
    // Below needs a size above zero, which holds because a label has at least one word.
    size_t at = static_cast<size_t>(random.Below(static_cast<int>(run.key.size())));
    if (std::isalpha(static_cast<unsigned char>(run.key[at]))) run.key.insert(at, "&");
    run.value.insert(0, "&");
  }
  // The colon is drawn only when the dots were not, so about 9 labels in 100 get it: 10 percent of
  // the remaining 90.
  if (random.Chance(10)) {
    run.key += "...";
    run.value += "...";
  } else if (random.Chance(10)) {
    run.key += ":";
    run.value += ":";
  }
  if (random.Chance(5)) {
    static const char* const kShortcuts[] = {"Ctrl+S", "Ctrl+O", "F5", "Alt+F4", "Ctrl+Shift+N"};
    std::string shortcut = kShortcuts[random.Below(5)];
    run.key += "\t" + shortcut;
    run.value += "\t" + shortcut;
  }
  return {run.key, run.value};
}

WordRun Sentence(CRandom& random, int low, int high) {
  WordRun run = Words(random, random.Between(low, high));
  if (random.Chance(30)) AddPlaceholders(random, run, random.Chance(25) ? 2 : 1);
  if (random.Chance(10)) {
    WordRun quoted = Words(random, 1);
    run.key += " \"" + quoted.key + "\"";
    run.value += " \"" + quoted.value + "\"";
  }
  if (random.Chance(8)) {
    WordRun more = Words(random, random.Between(2, 5));
    run.key += ", " + more.key;
    run.value += " \xE2\x80\x93 " + more.value;  // an en dash in the translation
  }
  static const char* const kEnds[] = {".", ".", ".", "?", "!"};
  std::string end = kEnds[random.Below(5)];
  run.key += end;
  run.value += end;
  return run;
}

Pair RealisticPair(CRandom& random) {
  // One draw from 0 to 99 picks the kind, so the gaps between the limits are percentages: 60
  // labels, 28 sentences, 6 texts of several lines, 4 long paragraphs and 2 paths.
  int kind = random.Below(100);
  if (kind < 60) return Label(random);
  if (kind < 88) {
    WordRun run = Sentence(random, 4, 12);
    return {run.key, run.value};
  }
  if (kind < 94) {  // several lines: the loader adds a first-line alias
    WordRun run = Sentence(random, 3, 10);
    for (int lines = random.Between(1, 2); lines > 0; --lines) {
      WordRun next = Sentence(random, 3, 10);
      run.key += "\n" + next.key;
      run.value += "\n" + next.value;
    }
    return {run.key, run.value};
  }
  if (kind < 98) {
    WordRun run = Sentence(random, 20, 70);
    return {run.key, run.value};
  }
  // A path with backslashes.
  WordRun run = Words(random, 2);
  return {"C:\\Program Files\\" + run.key + "\\%s", "C:\\Programme\\" + run.value + "\\%s"};
}

// A text as the file writes it. Long texts are broken over lines with line
// continuations, only before letters (the byte after a continuation is
// taken unexamined).
std::string Quoted(const std::string& text, bool breakLines) {
  std::string out = "\"";
  size_t lineLength = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
    ++lineLength;
    // The earliest break is at a space that is the 73rd byte of its line, counted before escaping.
    // The space is written ahead of the continuation, so words stay apart. A space before a
    // placeholder or a dash is passed over and the line runs on.
    if (breakLines && c == ' ' && lineLength > 72 && i + 1 < text.size() &&
        std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
      out += "\\\n";
      lineLength = 0;
    }
  }
  return out + "\"";
}

std::string PoQuoted(const std::string& text) {
  // A .po string takes the same escapes, on one line.
  return Quoted(text, false);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A realistic language file: a byte-order mark, section comments, trailing
// comments, blank lines, escapes, multi-line entries and long paragraphs.
// Stops at `maxEntries` pairs or before passing `maxBytes`.
std::string RealisticFile(uint64_t seed, uint64_t maxEntries, uint64_t maxBytes, std::vector<Pair>& pairs) {
  CRandom random(seed);
  std::string file = "\xEF\xBB\xBF// Language file for the benchmarks\n// Generated; every run writes the same.\n\n";
  std::unordered_set<std::string> keys;
  int untilSection = 0;
  // `pairs` must come in empty, as its size is what is held against maxEntries.
  while (pairs.size() < maxEntries) {
    std::string chunk;
    // Zero at first, so the first pass starts a heading. Drawn as 30, the count lets 30 more
    // passes go by before the next heading.
    if (untilSection-- <= 0) {
      WordRun title = Words(random, random.Between(1, 3));
      chunk += "\n// ---- " + title.key + " ----\n";
      untilSection = random.Between(30, 90);
    }
    Pair pair = RealisticPair(random);
    // A repeated key drops the whole chunk, with any heading in it, and the loop tries again, so
    // the recorded pairs have distinct keys. msgfmt needs that too: it refuses a .po file that
    // defines a msgid twice.
    if (!keys.insert(pair.key).second) continue;
    bool longText = pair.value.size() > 120;
    chunk += Quoted(pair.key, false);
    chunk += random.Chance(85) ? " = " : (random.Chance(50) ? "=" : "\t=\t");
    if (longText && random.Chance(50)) chunk += "\n    ";
    chunk += Quoted(pair.value, longText);
    if (random.Chance(5)) chunk += "  // " + Words(random, random.Between(1, 4)).key;
    chunk += "\n";
    if (random.Chance(3)) chunk += "\n";
    // A chunk goes in whole or not at all, so the file ends after a complete entry. The pair is
    // recorded only once its text is in, which keeps `pairs` in step with the file.
    if (file.size() + chunk.size() > maxBytes) {
      keys.erase(pair.key);
      break;
    }
    file += chunk;
    pairs.push_back(std::move(pair));
  }
  return file;
}

// Keys of one length with a long shared prefix, numbered at the end.
std::string EqualLengthFile(uint64_t maxBytes, uint64_t& entries) {
  const std::string prefix = "Entry of a list whose keys all have one length and share a long prefix, number ";
  std::string file;
  entries = 0;
  for (;; ++entries) {
    char digits[16];
    // Eight digits with leading zeros keep the keys at one length up to entry 99,999,999. A line
    // takes 111 bytes, so 16 MiB holds 151,146 of them.
    std::snprintf(digits, sizeof digits, "%08llu", static_cast<unsigned long long>(entries));
    std::string line = "\"" + prefix + digits + "\" = \"Eintrag " + digits + "\"\n";
    // Leaves before the loop's increment, so `entries` counts the lines written.
    if (file.size() + line.size() > maxBytes) break;
    file += line;
  }
  return file;
}

// Distinct keys of one to four letters and digits, each with a one-letter
// value: about as many entries as a file of this size can hold.
std::string TinyEntriesFile(uint64_t maxBytes, uint64_t& entries) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr uint64_t kLetters = sizeof kAlphabet - 1;
  std::string file;
  entries = 0;
  uint64_t keys = 1;
  for (int length = 1; length <= 4; ++length) {
    keys *= kLetters;
    for (uint64_t n = 0; n < keys; ++n) {
      std::string line = "\"";
      uint64_t rest = n;
      // Writes n in base 62, lowest digit first and padded with 'a' to the full length, so each n
      // gives its own key: for length 2, 62 becomes "ab" and 63 "bb".
      for (int i = 0; i < length; ++i, rest /= kLetters) line += kAlphabet[rest % kLetters];
      line += "\"=\"";
      line += kAlphabet[entries % kLetters];
      line += "\"\n";
      // A line with a four-character key takes 11 bytes, so 16 MiB fills up among those keys,
      // after 1,547,583 entries.
      if (file.size() + line.size() > maxBytes) return file;
      file += line;
      ++entries;
    }
  }
  return file;
}

}  // namespace

WidePath Widen(const std::filesystem::path& path) {
  std::u16string wide = path.u16string();
  return WidePath(wide.begin(), wide.end());
}

BenchFiles::BenchFiles(bool small) : small_(small) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolka2-bench-XXXXXX").string();
  // mkdtemp replaces the six X in place and creates the folder, so `pattern` holds the real name
  // only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  folder_ = pattern;

  // The order of the calls to `add` is fixed: the accessors realistic() to tinyEntries() return
  // files_[0] to files_[4].
  auto add = [&](std::string name, std::string label, const std::string& bytes, uint64_t entries,
                 bool chainWalkFeasible) {
    LanguageFile file;
    file.name = std::move(name);
    file.label = std::move(label);
    file.path = folder_ / (file.name + ".lang");
    file.widePath = Widen(file.path);
    file.bytes = bytes.size();
    file.entries = entries;
    file.chainWalkFeasible = chainWalkFeasible;
    WriteBytes(file.path, bytes);
    files_.push_back(std::move(file));
  };

  uint64_t realisticEntries = small ? 300 : 20000;
  uint64_t largeBytes = small ? 64 * 1024 : kFileLimit;
  uint64_t equalSmallBytes = small ? 16 * 1024 : kMiB;
  uint64_t equalLargeBytes = small ? 256 * 1024 : kFileLimit;
  uint64_t tinyBytes = small ? 64 * 1024 : kFileLimit;

  std::string realistic = RealisticFile(1, realisticEntries, kFileLimit, realisticPairs_);
  add("realistic", "realistic", realistic, realisticPairs_.size(), true);
  std::vector<Pair>& largePairs = realisticLargePairs_;
  std::string large = RealisticFile(2, UINT64_MAX, largeBytes, largePairs);
  add("realistic_large", "realistic, large", large, largePairs.size(), true);
  // Each generator below resets this to its own count, so the value must reach `add` before the
  // next one runs.
  uint64_t entries = 0;
  std::string equalSmall = EqualLengthFile(equalSmallBytes, entries);
  add("equal_small", "equal-length keys, small", equalSmall, entries, true);
  std::string equalLarge = EqualLengthFile(equalLargeBytes, entries);
  // Small runs walk the chains of this file too; at full size that takes hours.
  add("equal_large", "equal-length keys, large", equalLarge, entries, small);
  // Keys of a few lengths make the chains as long as for equal lengths.
  std::string tiny = TinyEntriesFile(tinyBytes, entries);
  add("tiny_entries", "tiny entries", tiny, entries, small);

  gettextProblem_ = CompileCatalogue(realisticPairs_, kDomain);
  if (gettextProblem_.empty()) gettextProblem_ = CompileCatalogue(largePairs, kLargeDomain);
  // Set last, and only when both compilations succeeded; an empty root is what tells callers that
  // there is no catalogue.
  if (gettextProblem_.empty()) catalogueRoot_ = folder_ / "locale";
}

BenchFiles::~BenchFiles() {
  // This overload reports a failed removal through its argument instead of an exception, which
  // would end the program if it left a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

WidePath BenchFiles::CopyOf(const LanguageFile& file, int copy) const {
  std::filesystem::path path = folder_ / (file.name + "_copy" + std::to_string(copy) + ".lang");
  // Copied on the first call for this file and number; later calls return the same path.
  if (!std::filesystem::exists(path)) std::filesystem::copy_file(file.path, path);
  return Widen(path);
}

std::filesystem::path BenchFiles::CatalogueFile(const std::string& domain) const {
  return folder_ / "locale" / kCatalogueLanguage / "LC_MESSAGES" / (domain + ".mo");
}

std::string BenchFiles::CatalogueCopy(int copy) const {
  if (catalogueRoot_.empty()) return std::string();
  std::string domain = std::string(kDomain) + "_" + std::to_string(copy);
  std::filesystem::path path = CatalogueFile(domain);
  if (!std::filesystem::exists(path)) std::filesystem::copy_file(CatalogueFile(kDomain), path);
  return domain;
}

WidePath BenchFiles::WriteLanguage(const std::string& name, const std::vector<Pair>& pairs) const {
  // `name` must differ from the names of the generated files, which lie in the same folder with
  // the same ending: "realistic" would overwrite the first of them.
  std::string file;
  for (const Pair& pair : pairs) file += Quoted(pair.key, false) + " = " + Quoted(pair.value, false) + "\n";
  std::filesystem::path path = folder_ / (name + ".lang");
  WriteBytes(path, file);
  return Widen(path);
}

std::string BenchFiles::CompileCatalogue(const std::vector<Pair>& pairs, const std::string& domain) const {
  // The entry with the empty msgid is the catalogue's header, and its charset tells gettext how
  // the bytes are encoded. A pair with an empty key would define that entry again.
  std::string po =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n\n";
  for (const Pair& pair : pairs) po += "msgid " + PoQuoted(pair.key) + "\nmsgstr " + PoQuoted(pair.value) + "\n\n";
  std::filesystem::path poPath = folder_ / (domain + ".po");
  WriteBytes(poPath, po);

  std::filesystem::path mo = CatalogueFile(domain);
  std::filesystem::create_directories(mo.parent_path());
  std::string command = std::string("'") + TOLKA2_MSGFMT + "' -o '" + mo.string() + "' '" + poPath.string() + "'";
  int status = std::system(command.c_str());
  // The status is the raw value from std::system: on Linux an exit code of 1 shows as 256.
  if (status != 0 || !std::filesystem::exists(mo))
    return "msgfmt failed (" + command + ", status " + std::to_string(status) + ")";
  return std::string();
}

}  // namespace tkbench
