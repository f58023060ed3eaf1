// Loading a language file into a dictionary, and the first-line aliases.
#include <cstring>

#include "../platform/memory.h"

#include "dictionary.h"
#include "file_reader.h"
#include "hit_form.h"
#include "parser.h"
#include "value_form.h"

namespace tk {

namespace {

constexpr char kLineFeed = 0x0A;

// Position of the first LF among all `count` bytes, or -1.
int64_t FirstLineFeed(const char* bytes, int32_t count) noexcept {
  if (count <= 0) return -1;
  const void* lf = std::memchr(bytes, kLineFeed, static_cast<size_t>(count));
  return lf == nullptr ? -1 : static_cast<const char*>(lf) - bytes;
}

// Stores each parsed pair in the dictionary and passes everything on to an
// optional observer. A pair that cannot be stored stops the parse.
class CLoadingConsumer final : public CParseConsumer {
 public:
  CLoadingConsumer(CDictionaryMap& map, CParseConsumer* observer) noexcept : map_(map), observer_(observer) {}

  void OnPair(const CParsedPair& pair) override {
    if (observer_ != nullptr) observer_->OnPair(pair);
    status_ = map_.SetEntry(pair.key, pair.value).status();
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
  CStatus status_;
};

// The traits (value_form.h) of a value of `count` bytes from what the parse
// saw of them: the same as TraitsOf gives for them.
CValueTraits TraitsOfScan(const CValueScan& scan, int32_t count) noexcept {
  CValueTraits traits;
  traits.percentSigns = scan.percentSigns;
  traits.form = scan.highBytes ? ValueForm::kHighBytes : ValueForm::kAscii;
  traits.lineFeed = scan.lineFeed;
  traits.narrowerAsUtf16 = scan.highBytes && NarrowerAsUtf16(count, scan.continuationBytes, scan.fourByteLeads);
  return traits;
}

// Stages each parsed pair in the map, its texts left where the parse
// gathered them, and notes the stages of the pairs whose key and value both
// span lines: those may give a first-line alias.
class CStagingConsumer final : public CParseConsumer {
 public:
  explicit CStagingConsumer(CDictionaryMap& map) noexcept : map_(map) {}
  ~CStagingConsumer() { DeleteArray(stages_); }
  CStagingConsumer(const CStagingConsumer&) = delete;
  CStagingConsumer& operator=(const CStagingConsumer&) = delete;

  void OnPair(const CParsedPair& pair) override {
    status_ = map_.StagePair(pair.key, pair.value, TraitsOfScan(pair.scan, pair.value.count()));
    if (!status_.ok() || !pair.scan.lineFeed || !pair.keyLineFeed) return;
    status_ = Note(map_.stagedCount() - 1);
  }
  void OnError(const CParseError&) override {}
  CStatus status() const noexcept override { return status_; }

  size_t noteCount() const noexcept { return noteCount_; }
  // The noted stages, ascending; FileStagedPairs turns them into the
  // numbers of the entries that hold those pairs' keys.
  uint32_t* stages() noexcept { return stages_; }

 private:
  CStatus Note(uint32_t stage) noexcept {
    if (noteCount_ == noteCapacity_) {
      size_t grown = noteCapacity_ == 0 ? 16 : noteCapacity_ * 2;
      uint32_t* stages = NewArray<uint32_t>(grown);
      if (stages == nullptr) return CStatus(E_OUTOFMEMORY);
      if (noteCount_ != 0) std::memcpy(stages, stages_, noteCount_ * sizeof(uint32_t));
      DeleteArray(stages_);
      stages_ = stages;
      noteCapacity_ = grown;
    }
    stages_[noteCount_++] = stage;
    return CStatus();
  }

  CDictionaryMap& map_;
  CStatus status_;
  uint32_t* stages_ = nullptr;
  size_t noteCount_ = 0;
  size_t noteCapacity_ = 0;
};

// Room for copies of first lines: the free bytes of the file's buffer after
// the texts gathered at its front, then the map's arena.
class CCopyRoom {
 public:
  CCopyRoom(CDictionaryMap& map, char* free, size_t room) noexcept : map_(map), next_(free), end_(free + room) {}

  // Makes room for `bytes` bytes of copies in all.
  void Reserve(uint64_t bytes) noexcept {
    const uint64_t free = static_cast<uint64_t>(end_ - next_);
    if (bytes > free) (void)map_.ReserveTextBytes(bytes - free);  // without it, copies take blocks as usual
  }
  // A copy of the first `n` bytes at `bytes` and a zero byte; none when n is
  // 0 or it finds no room.
  CHeldText Copy(const char* bytes, uint32_t n) noexcept {
    if (n == 0) return CHeldText();
    if (static_cast<size_t>(end_ - next_) <= n) return map_.KeepFirstBytes(bytes, n);
    char* copy = next_;
    std::memcpy(copy, bytes, n);
    copy[n] = 0;
    next_ += static_cast<size_t>(n) + 1;
    return CHeldText(copy, static_cast<int32_t>(n) + 1);
  }
  // Where the copies in the buffer end.
  const char* next() const noexcept { return next_; }

 private:
  CDictionaryMap& map_;
  char* next_;
  char* end_;
};

// The first-line aliases of the entries the parse noted, numbered in
// `numbers` (in file order; an entry may come more than once) whose key and
// value both span lines: where their first lines end is found before the
// texts move (their offsets stay), and the aliases are added once the texts
// are gathered. The aliases must follow the iteration order of the entries
// present when the pass begins: each alias remembers the entry that gave
// it, and an entry met later that comes first in that order gives it its
// value instead. A copy of a first line that finds no room costs the alias
// (its key) or the alias's value (its value), as the load goes on.
class CNotedAliases {
 public:
  CNotedAliases(CDictionaryMap& map, const uint32_t* numbers, size_t count) noexcept
      : map_(map), numbers_(numbers), count_(count), present_(map.entryCount()) {}
  ~CNotedAliases() { DeleteArray(notes_); }
  CNotedAliases(const CNotedAliases&) = delete;
  CNotedAliases& operator=(const CNotedAliases&) = delete;

  // Finds the first lines: E_OUTOFMEMORY when there is no room for the
  // notes.
  CStatus Prepare() noexcept {
    if (count_ == 0) return CStatus();
    notes_ = NewArray<CNote>(count_);
    if (notes_ == nullptr) return CStatus(E_OUTOFMEMORY);
    for (size_t n = 0; n < count_; ++n) {
      FetchAhead(n);
      const CMapEntry& entry = *map_.EntryNumbered(numbers_[n]);
      const int64_t keyLine = FirstLineFeed(entry.key.bytes(), entry.key.count());
      const int64_t valueLine = keyLine < 0 ? -1 : FirstLineFeed(entry.value.bytes(), entry.value.count());
      notes_[n].keyLine = static_cast<int32_t>(keyLine);
      notes_[n].valueLine = static_cast<int32_t>(valueLine);
      if (keyLine < 0 || valueLine < 0) continue;
      copyBytes_ += static_cast<uint64_t>(keyLine > 0 ? keyLine + 1 : 0) +
                    static_cast<uint64_t>(valueLine > 0 ? valueLine + 1 : 0);
    }
    return CStatus();
  }

  // The bytes the first lines' copies take.
  uint64_t copyBytes() const noexcept { return copyBytes_; }

  CStatus Add(CCopyRoom& room) noexcept {
    if (count_ == 0) return CStatus();
    // Room for all the copies at once, what the buffer cannot take in one
    // block of the arena: an alias whose key the file holds or whose value
    // is replaced later is rare, and what its copies leave unused costs
    // less than a block grown in steps.
    room.Reserve(copyBytes_);
    for (size_t n = 0; n < count_; ++n) {
      const int32_t keyLine = notes_[n].keyLine;
      const int32_t valueLine = notes_[n].valueLine;
      if (keyLine < 0 || valueLine < 0) continue;  // its value was replaced by one on one line
      FetchAhead(n);
      const CMapEntry& entry = *map_.EntryNumbered(numbers_[n]);
      const CHeldText aliasKey = room.Copy(entry.key.bytes(), static_cast<uint32_t>(keyLine));
      if (keyLine > 0 && aliasKey.count() == 0) continue;  // out of memory
      const CMapEntry* held = map_.Find(aliasKey);
      if (held != nullptr) {
        const uint32_t heldNumber = map_.NumberOf(*held);
        if (heldNumber < present_) continue;  // the file's own entry
        if (!map_.ComesFirst(entry, *map_.EntryNumbered(notes_[heldNumber - present_].giver), present_)) continue;
      }
      const CHeldText aliasValue = room.Copy(entry.value.bytes(), static_cast<uint32_t>(valueLine));
      CResult<CMapEntry*> stored = map_.SetEntryInPlace(aliasKey, aliasValue);
      if (!stored.ok()) return stored.status();
      notes_[map_.NumberOf(*stored.value()) - present_].giver = numbers_[n];
    }
    return CStatus();
  }

 private:
  // The n-th note: where the n-th noted entry's key's and value's first
  // lines end (-1: no LF), and the number of the entry that gave the alias
  // numbered present + n.
  struct CNote {
    int32_t keyLine;
    int32_t valueLine;
    uint32_t giver;
  };

  // The noted entries lie far apart among the others: each is fetched a
  // few notes ahead, and its texts once it is at hand.
  void FetchAhead(size_t n) const noexcept {
    constexpr size_t kEntriesAhead = 8;
    constexpr size_t kTextsAhead = 4;
    if (n + kEntriesAhead < count_) __builtin_prefetch(map_.EntryNumbered(numbers_[n + kEntriesAhead]));
    if (n + kTextsAhead < count_) {
      const CMapEntry& ahead = *map_.EntryNumbered(numbers_[n + kTextsAhead]);
      __builtin_prefetch(ahead.key.bytes());
      __builtin_prefetch(ahead.value.bytes());
    }
  }

  CDictionaryMap& map_;
  const uint32_t* numbers_;
  size_t count_;
  uint64_t present_;
  CNote* notes_ = nullptr;
  uint64_t copyBytes_ = 0;
};

}  // namespace

CResult<bool> CDictionary::LoadFile(const WCHAR* path) noexcept {
  if (path == nullptr) return false;
  if (!file_.Read(path)) return false;
  CLockGuard guard(*this);

  // Every slot of the registry must have a path: a path that cannot be
  // stored fails the load.
  if (!SetSourcePath(path)) return false;
  CStagingConsumer staging(map_);
  CStatus parsed = ParseLanguageBytes(file_.data(), file_.size(), staging);
  if (!parsed.ok()) return parsed;
  const size_t notes = staging.noteCount();
  CStatus filed = map_.FileStagedPairs(staging.stages(), notes, notes);
  if (!filed.ok()) return filed;
  // What the parse left between the texts (quotation marks, escapes, the
  // bytes between entries, comments) takes the aliases' first lines and,
  // in what they leave, the units of values that grow as UTF-16
  // (hit_form.h); the rest goes back to the heap.
  CNotedAliases aliases(map_, staging.stages(), notes);
  CStatus prepared = aliases.Prepare();
  if (!prepared.ok()) return prepared;
  const uint32_t used = GatherTextsInHitForms(map_, file_.data(), file_.size(), aliases.copyBytes());
  CCopyRoom room(map_, file_.data() + used, used != 0 ? file_.size() - used : 0);
  CStatus aliased = aliases.Add(room);
  if (!aliased.ok()) return aliased;
  if (used != 0) file_.KeepFirst(static_cast<uint32_t>(room.next() - file_.data()));
  // Last, once every text is where it stays.
  StoreHitForms(map_);
  return true;
}

CStatus CDictionary::LoadBytes(char* data, uint32_t size, CParseConsumer* observer) noexcept {
  CLoadingConsumer consumer(map_, observer);
  return ParseLanguageBytes(data, size, consumer);
}

CStatus CDictionary::AddFirstLineAliases() noexcept {
  // The aliases added below would be met by the iteration too, and a growth
  // of the map would reorder it, so the entries that qualify are gathered
  // first, in iteration order.
  CStatus prepared = map_.PrepareIteration();
  if (!prepared.ok()) return prepared;
  auto qualifies = [](const CMapEntry& entry) {
    return FirstLineFeed(entry.key.bytes(), entry.key.count()) >= 0 &&
           FirstLineFeed(entry.value.bytes(), entry.value.count()) >= 0;
  };
  size_t qualifying = 0;
  for (const CMapEntry* e = map_.FirstEntry(); e != nullptr; e = map_.NextEntry(e)) qualifying += qualifies(*e);
  if (qualifying == 0) return CStatus();
  const CMapEntry** candidates = NewArray<const CMapEntry*>(qualifying);
  if (candidates == nullptr) return CStatus(E_OUTOFMEMORY);
  struct ArrayOwner {
    const CMapEntry** items;
    ~ArrayOwner() { DeleteArray(items); }
  } owner{candidates};
  size_t found = 0;
  for (const CMapEntry* e = map_.FirstEntry(); e != nullptr && found < qualifying; e = map_.NextEntry(e))
    if (qualifies(*e)) candidates[found++] = e;

  for (size_t c = 0; c < found; ++c) {
    const CMapEntry& entry = *candidates[c];
    uint32_t keyLine = static_cast<uint32_t>(FirstLineFeed(entry.key.bytes(), entry.key.count()));
    uint32_t valueLine = static_cast<uint32_t>(FirstLineFeed(entry.value.bytes(), entry.value.count()));
    CByteString aliasKey;
    aliasKey.Append(entry.key.bytes(), keyLine);
    if (keyLine > 0 && aliasKey.count() == 0) continue;  // out of memory
    if (map_.Find(aliasKey) != nullptr) continue;
    CByteString aliasValue;
    aliasValue.Append(entry.value.bytes(), valueLine);
    CStatus stored = map_.SetEntry(aliasKey, aliasValue).status();
    if (!stored.ok()) return stored;
  }
  return CStatus();
}

}  // namespace tk
