/*
 * Manages the dictionary's own heap copy of its source path and, on destruction, frees it and
 * clears the map.
 */
#include "dictionary.h"

#include <cstring>

namespace tk {

CDictionary::~CDictionary() {
  if (sourcePath_ != nullptr) HeapFree(GetProcessHeap(), 0, sourcePath_);
  map_.Clear();
}

bool CDictionary::SetSourcePath(const WCHAR* path) noexcept {
  if (sourcePath_ != nullptr) HeapFree(GetProcessHeap(), 0, sourcePath_);
  // Cleared before the allocation, so that a failure leaves none and nothing is freed twice.
  sourcePath_ = nullptr;
  size_t units = 0;
  while (path[units] != 0) ++units;
  WCHAR* copy = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, (units + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return false;
  std::memcpy(copy, path, units * sizeof(WCHAR));
  copy[units] = 0;
  sourcePath_ = copy;
  return true;
}

}  // namespace tk
