// One parsed pair with both its texts retraced through the file, so that a
// finding can stand at the byte it is about.
#pragma once

#include <cstdint>

#include "library_load.h"
#include "text_walk.h"

namespace tkcheck {

struct CPairTexts {
  CPairTexts(const CLoadedFile& file, const CParsedPairRecord& record)
      : pair(record),
        key(WalkText(file.bytes, record.keyStart, true)),
        value(WalkText(file.bytes, record.valueStart, false)),
        keyTraced(key.bytes == record.key),
        valueTraced(value.bytes == record.value) {}

  // The file offset stored byte `i` came from, or the opening quotation
  // mark when the walk did not retrace the stored text.
  uint32_t KeySource(size_t i) const { return keyTraced ? key.sources[i] : pair.keyStart; }
  uint32_t ValueSource(size_t i) const { return valueTraced ? value.sources[i] : pair.valueStart; }

  const CParsedPairRecord& pair;
  CWalkedText key;
  CWalkedText value;
  bool keyTraced;
  bool valueTraced;
};

}  // namespace tkcheck
