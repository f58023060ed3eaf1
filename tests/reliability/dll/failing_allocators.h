// Allocation failures injected into a DLL from outside: its imports of the
// process heap's HeapAlloc and HeapReAlloc and of the runtime's malloc,
// calloc, realloc, _strdup and _wcsdup are routed through counters that
// fail the Nth call once, or every call from the Nth on; its frees are
// routed too, to count the blocks it holds. The DLL itself is not changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "import_table.h"

namespace tkfault {

enum class FailureMode { kOnce, kFromThenOn };

const char* Describe(FailureMode mode);

// Routes `module`'s allocation imports through the counters while it lives.
// Several modules may be routed at once; they share the counters.
class CFailingAllocators {
 public:
  explicit CFailingAllocators(HMODULE module);
  // The functions routed, as "DLL!function": those of the allocators above
  // that the module imports.
  const std::vector<std::string>& routed() const { return routed_; }

 private:
  std::vector<std::unique_ptr<CImportRedirect>> redirects_;
  std::vector<std::string> routed_;
};

// Blocks that routed modules allocated while routed and have not freed.
size_t HeldBlocks();

// One stretch of calls with failing allocations: from construction to End,
// the `n`th allocation (counted from 1) fails, or, from then on, every one.
class CFailingRun {
 public:
  CFailingRun(FailureMode mode, uint64_t n);
  ~CFailingRun() { End(); }
  CFailingRun(const CFailingRun&) = delete;
  CFailingRun& operator=(const CFailingRun&) = delete;

  // Allocations pass again. True when at least one failed.
  bool End();
  uint64_t allocations() const { return allocations_; }

 private:
  bool open_ = true;
  bool fired_ = false;
  uint64_t allocations_ = 0;
};

}  // namespace tkfault
