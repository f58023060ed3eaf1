/*
 * Loads a language file, or the standard input, through the library's own classes and fills a
 * CLoadedFile with the raw bytes, the pairs and errors met by the parse, and a sorted copy of the
 * dictionary. Both sources end in ParseLikeTheLibrary, which decodes in place, so each copies its
 * bytes first. A failed read returns early with its reason and no pairs, while running out of
 * memory is thrown as std::bad_alloc.
 */
#include "library_load.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "dictionary/dictionary.h"
#include "dictionary/file_reader.h"
#include "platform/kernel.h"
#include "core/lockable.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tkcheck {

namespace {

// Copies by length, so zero bytes inside a text are kept.
std::string Stored(const tk::CByteString& text) { return std::string(text.bytes(), text.length()); }

// Records what the parse meets. The parser calls it from code that must not
// throw, so running out of memory here is only noted, and raised once the
// parse has returned.
class CRecordingConsumer final : public tk::CParseConsumer {
 public:
  explicit CRecordingConsumer(CLoadedFile& file) : file_(file) {}
  void OnPair(const tk::CParsedPair& pair) override {
    Record([&] { file_.pairs.push_back({Stored(pair.key), Stored(pair.value), pair.keyStart, pair.valueStart, pair.valueEnd}); });
  }
  void OnError(const tk::CParseError& error) override {
    Record([&] { file_.errors.push_back(error); });
  }
  bool outOfMemory() const { return outOfMemory_; }

 private:
  template <class Body>
  void Record(Body body) noexcept {
    // After one record is lost the later ones are dropped too, so the lists never have a gap in
    // the middle.
    if (outOfMemory_) return;
    try {
      body();
    } catch (const std::bad_alloc&) {
      outOfMemory_ = true;
    }
  }

  CLoadedFile& file_;
  bool outOfMemory_ = false;
};

std::basic_string<WCHAR> WidePath(const std::string& path) {
  // The first call only measures. As the length is passed in, the count holds no terminating zero;
  // the string supplies its own. A result of 0 leaves the path empty.
  int units = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::basic_string<WCHAR> wide(static_cast<size_t>(units > 0 ? units : 0), WCHAR(0));
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &wide[0], units);
  return wide;
}

// Called once a read has failed. Missing names and directories are ruled out first, because a size
// of 0 says "empty" only for a regular file.
ReadFailure WhyUnread(const std::string& path) {
  std::error_code error;
  std::filesystem::path name = std::filesystem::u8path(path);
  std::filesystem::file_status status = std::filesystem::status(name, error);
  if (!std::filesystem::exists(status)) return ReadFailure::kMissing;
  if (std::filesystem::is_directory(status)) return ReadFailure::kDirectory;
  if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(name, error) == 0 && !error)
    return ReadFailure::kEmpty;
  return ReadFailure::kUnreadable;
}

// All of the standard input, as bytes.
bool ReadStandardInput(std::string& bytes) {
#ifdef _WIN32
  // In text mode Windows would turn CR LF into LF and stop at Ctrl-Z, so offsets would no longer
  // match the input.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  char chunk[65536];
  // A read error ends this loop just as the end of the input does; ferror tells them apart.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) bytes.append(chunk, n);
  return !std::ferror(stdin);
}

// Parses `size` bytes at `data` (decoded in place; data[size] must exist)
// into a dictionary, as the library's load does.
void ParseLikeTheLibrary(char* data, uint32_t size, CLoadedFile& loaded) {
  tk::CDictionary dictionary;
  {
    tk::CLockGuard guard(dictionary);
    CRecordingConsumer recorder(loaded);
    if (!dictionary.LoadBytes(data, size, &recorder).ok() || recorder.outOfMemory())
      throw std::bad_alloc();
    // Must be read before the aliases are added, since their number is the growth: 10 entries here
    // and 12 afterwards make 2 aliases.
    loaded.entries = dictionary.map().entryCount();
    if (!dictionary.AddFirstLineAliases().ok()) throw std::bad_alloc();
    loaded.aliases = dictionary.map().entryCount() - loaded.entries;
    for (const tk::CMapEntry* entry = dictionary.FirstEntry(); entry != nullptr;
         entry = dictionary.NextEntry(entry)) {
      loaded.dictionary.push_back({Stored(entry->key), Stored(entry->value)});
    }
  }
  // Works on the copies, so the lock is already released. Strings compare as unsigned bytes, which
  // puts 0x96 after the ASCII letters.
  std::sort(loaded.dictionary.begin(), loaded.dictionary.end(),
            [](const CStoredPair& a, const CStoredPair& b) { return a.key < b.key; });
}

CLoadedFile LoadFromStandardInput() {
  CLoadedFile loaded;
  std::string input;
  if (!ReadStandardInput(input)) {
    loaded.failure = ReadFailure::kUnreadable;
    return loaded;
  }
  if (input.empty()) {
    loaded.failure = ReadFailure::kEmpty;
    return loaded;
  }
  // Taken before the cut below, so a fileSize above bytes.size() shows that the library leaves the
  // rest unread.
  loaded.fileSize = input.size();
  input.resize(std::min<size_t>(input.size(), tk::kMaxLanguageFileBytes));
  loaded.bytes = input;
  loaded.firstByte = tk::StartsWithByteOrderMark(input.data(), static_cast<uint32_t>(input.size())) ? 3 : 0;
  ParseLikeTheLibrary(&input[0], static_cast<uint32_t>(input.size()), loaded);  // input[size()] is its zero
  return loaded;
}

}  // namespace

CLoadedFile LoadLikeTheLibrary(const std::string& path) {
  if (path == kStandardInput) return LoadFromStandardInput();
  CLoadedFile loaded;
  std::basic_string<WCHAR> wide = WidePath(path);
  tk::CFileBytes file;
  if (path.empty() || !file.Read(wide.c_str())) {
    loaded.failure = WhyUnread(path);
    return loaded;
  }
  loaded.fileSize = file.fileSize();
  // The parse decodes escapes in place; positions are taken from this copy.
  loaded.bytes.assign(file.data(), file.size());
  loaded.firstByte = tk::StartsWithByteOrderMark(file.data(), file.size()) ? 3 : 0;
  ParseLikeTheLibrary(file.data(), file.size(), loaded);
  return loaded;
}

}  // namespace tkcheck
