// Builds counted strings and reads a dictionary back as plain strings, for
// comparison in tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dictionary/dictionary.h"
#include "dictionary/dictionary_map.h"
#include "dictionary/hit_form.h"

namespace tktest {

// A counted string holding `bytes` and a terminating zero.
inline tk::CByteString Text(const std::string& bytes) {
  tk::CByteString text;
  text.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return text;
}

// Stores the pair in `map`, expecting it stored; the entry, or none.
inline tk::CMapEntry* Store(tk::CDictionaryMap& map, const tk::CByteString& key, const tk::CByteString& value) {
  tk::CResult<tk::CMapEntry*> stored = map.SetEntry(key, value);
  EXPECT_TRUE(stored.ok()) << "error 0x" << std::hex << stored.status().code();
  return stored.value();
}

// A stored text as its bytes without the terminator; "" for count 0.
// Adds a test failure if the stored form breaks the counted-string rules.
inline std::string StoredText(const tk::CByteString& text) {
  if (text.count() == 0) {
    EXPECT_EQ(text.bytes(), nullptr);
    return std::string();
  }
  EXPECT_GT(text.count(), 1) << "a text of count 1 never comes from a file";
  EXPECT_EQ(text.bytes()[text.count() - 1], '\0');
  return std::string(text.bytes(), static_cast<size_t>(text.count() - 1));
}

using Contents = std::map<std::string, std::string>;

inline Contents ReadContents(const tk::CDictionary& dictionary) {
  Contents contents;
  size_t visited = 0;
  for (const tk::CMapEntry* entry = dictionary.FirstEntry(); entry != nullptr;
       entry = dictionary.NextEntry(entry)) {
    ++visited;
    contents[StoredText(entry->key)] = StoredText(tk::StoredValueUtf8(*entry));
  }
  EXPECT_EQ(visited, dictionary.map().entryCount());
  EXPECT_EQ(contents.size(), visited) << "two entries with one key";
  return contents;
}

}  // namespace tktest
