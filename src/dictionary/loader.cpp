// Loading a language file into a dictionary, and the first-line aliases.
#include <cstring>

#include "../platform/memory.h"

#include "dictionary.h"
#include "file_reader.h"
#include "hit_form.h"
#include "parser.h"

namespace tk {

namespace {

// Stores each parsed pair in the dictionary and passes everything on to an
// optional observer. A pair that cannot be stored stops the parse.
class CLoadingConsumer final : public CParseConsumer {
 public:
  CLoadingConsumer(CDictionaryMap& map, CParseConsumer* observer, bool inPlace) noexcept
      : map_(map), observer_(observer), inPlace_(inPlace) {}

  void OnPair(const CParsedPair& pair) override {
    if (observer_ != nullptr) observer_->OnPair(pair);
    status_ = (inPlace_ ? map_.SetEntryInPlace(pair.key, pair.value) : map_.SetEntry(pair.key, pair.value)).status();
  }
  void OnError(const CParseError& error) override {
    if (observer_ != nullptr) observer_->OnError(error);
  }
  void OnComment(uint32_t start, uint32_t end) override {
    if (observer_ != nullptr) observer_->OnComment(start, end);
  }
  CStatus status() const noexcept override { return status_; }

 private:
  CDictionaryMap& map_;
  CParseConsumer* observer_;
  bool inPlace_;
  CStatus status_;
};

// Position of the first LF among all `count` bytes, or -1.
int64_t FirstLineFeed(const CByteString& text) noexcept {
  if (text.count() <= 0) return -1;
  const void* lf = std::memchr(text.bytes(), 0x0A, static_cast<size_t>(text.count()));
  return lf == nullptr ? -1 : static_cast<const char*>(lf) - text.bytes();
}

// The first `n` bytes of `text` as a string of its own: the empty string
// (count 0) when n is 0.
CByteString Prefix(const CByteString& text, uint32_t n) noexcept {
  CByteString prefix;
  prefix.Append(text.bytes(), n);
  return prefix;
}

}  // namespace

CResult<bool> CDictionary::LoadFile(const WCHAR* path) noexcept {
  if (path == nullptr) return false;
  if (!file_.Read(path)) return false;
  CLockGuard guard(*this);

  // Every slot of the registry must have a path: a path that cannot be
  // stored fails the load.
  if (!SetSourcePath(path)) return false;
  CStatus parsed = Parse(file_.data(), file_.size(), nullptr, true);
  if (!parsed.ok()) return parsed;
  CStatus aliased = AddFirstLineAliases();
  if (!aliased.ok()) return aliased;
  StoreHitForms(map_);
  return true;
}

CStatus CDictionary::Parse(char* data, uint32_t size, CParseConsumer* observer, bool inPlace) noexcept {
  CLoadingConsumer consumer(map_, observer, inPlace);
  return ParseLanguageBytes(data, size, consumer);
}

CStatus CDictionary::AddFirstLineAliases() noexcept {
  // The aliases added below would be met by the iteration too, and a growth
  // of the map would reorder it, so the entries that qualify are gathered
  // first, in iteration order. The map knows them without reading a text.
  size_t qualifying = static_cast<size_t>(map_.multiLineCount());
  if (qualifying == 0) return CStatus();
  const CMapEntry** candidates = NewArray<const CMapEntry*>(qualifying);
  if (candidates == nullptr) return CStatus(E_OUTOFMEMORY);
  struct ArrayOwner {
    const CMapEntry** items;
    ~ArrayOwner() { DeleteArray(items); }
  } owner{candidates};
  size_t found = map_.MultiLineEntries(candidates, qualifying);

  for (size_t c = 0; c < found; ++c) {
    const CMapEntry& entry = *candidates[c];
    uint32_t keyLine = static_cast<uint32_t>(FirstLineFeed(entry.key));
    uint32_t valueLine = static_cast<uint32_t>(FirstLineFeed(entry.value));
    CByteString aliasKey = Prefix(entry.key, keyLine);
    if (keyLine > 0 && aliasKey.count() == 0) continue;  // out of memory
    if (map_.Find(aliasKey) != nullptr) continue;
    CByteString aliasValue = Prefix(entry.value, valueLine);
    CStatus stored = map_.SetEntry(aliasKey, aliasValue).status();
    if (!stored.ok()) return stored;
  }
  return CStatus();
}

}  // namespace tk
