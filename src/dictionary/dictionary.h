// CDictionary: one loaded language. The loader fills it under its lock
// before anyone else can reach it; from then on it never changes, and
// lookups read it without taking the lock. The registry keeps its
// reference count under the registry lock, and its pins.
#pragma once

#include <cstdint>

#include "../platform/kernel.h"
#include "../core/lockable.h"
#include "../core/pin_count.h"
#include "../core/status.h"
#include "dictionary_map.h"
#include "file_reader.h"

namespace tk {

class CParseConsumer;

class CDictionary : public CLockable {
 public:
  CDictionary() noexcept = default;
  virtual ~CDictionary();

  // Stores a copy of the zero-terminated path; false when it cannot be copied.
  bool SetSourcePath(const WCHAR* path) noexcept;
  const WCHAR* sourcePath() const noexcept { return sourcePath_; }

  void Clear() noexcept {
    map_.Clear();
    file_.Release();
  }
  CResult<CMapEntry*> SetEntry(const CByteString& key, const CByteString& value) noexcept {
    return map_.SetEntry(key, value);
  }
  const CMapEntry* Find(const CByteString& key) const noexcept { return map_.Find(key); }
  const CMapEntry* Find(const char* keyBytes, int32_t keyCount) const noexcept {
    return map_.Find(keyBytes, keyCount);
  }
  CValueView FindValue(const char* keyBytes, int32_t keyCount) const noexcept {
    return map_.FindValue(keyBytes, keyCount);
  }
  const CMapEntry* FirstEntry() const noexcept { return map_.FirstEntry(); }
  const CMapEntry* NextEntry(const CMapEntry* entry) const noexcept { return map_.NextEntry(entry); }
  const CDictionaryMap& map() const noexcept { return map_; }

  // Reads the language file at `path` and parses it into this (new)
  // dictionary and adds the first-line aliases. The file's buffer stays as
  // the store of the texts, gathered in place by the parse.
  // Gives false when the file cannot be read or is empty, or when its path
  // cannot be stored; E_OUTOFMEMORY when an entry cannot be stored (the
  // entries stored so far stay, and the caller destroys the dictionary).
  CResult<bool> LoadFile(const WCHAR* path) noexcept;
  // Parses `size` bytes at `data` into the dictionary, gathering texts in
  // place (data[size] must be writable). The caller holds the dictionary's
  // lock and runs AddFirstLineAliases after it. `observer`, if given, hears
  // everything the parse meets. The parse ends at the first entry that
  // cannot be stored, with its error.
  CStatus LoadBytes(char* data, uint32_t size, CParseConsumer* observer) noexcept;
  // For each entry whose key and value both span lines, adds an entry from
  // the key's first line to the value's first line, unless that key exists.
  // Ends at the first alias that cannot be stored, with its error.
  CStatus AddFirstLineAliases() noexcept;

  // Counted by the registry under its lock.
  int32_t referenceCount = 0;

  // Calls in progress that use this dictionary, and whether a registry slot
  // still holds it; whoever lets go last destroys it (CPinCount).
  CPinCount& pins() noexcept { return pins_; }

 private:
  WCHAR* sourcePath_ = nullptr;
  CFileBytes file_;  // the file a load read, which holds the texts
  CDictionaryMap map_;
  CPinCount pins_;
};

}  // namespace tk
