#include "arena.h"

#include <cstddef>

#include "../platform/memory.h"

namespace tk {

// Sized so that the bytes after it keep the allocator's 8-byte alignment.
struct alignas(8) CArena::CBlock {
  CBlock* previous;
  // followed by the block's bytes
};

void* CArena::Allocate(size_t bytes, size_t alignment) noexcept {
  uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  if (next_ != nullptr && at <= reinterpret_cast<uintptr_t>(end_) &&
      bytes <= static_cast<size_t>(reinterpret_cast<uintptr_t>(end_) - at)) {
    next_ = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }
  // A new block, as large as what the arena holds (within limits), or as
  // the request. A request of a quarter of the largest block or more gets
  // a block of its own and leaves the current one to the next requests.
  size_t size = blockBytes_ < kFirstBlock ? kFirstBlock : blockBytes_ > kLargestBlock ? kLargestBlock : blockBytes_;
  const bool alone = bytes >= kLargestBlock / 4;
  if (alone || bytes > size) size = bytes;
  if (size > SIZE_MAX - sizeof(CBlock)) return nullptr;
  void* memory = AllocateGeneral(sizeof(CBlock) + size);
  if (memory == nullptr) return nullptr;
  CBlock* block = static_cast<CBlock*>(memory);
  block->previous = blocks_;
  blocks_ = block;
  blockBytes_ += size;
  char* start = reinterpret_cast<char*>(block + 1);
  if (alone) return start;
  next_ = start + bytes;
  end_ = start + size;
  return start;
}

bool CArena::Reserve(size_t bytes) noexcept {
  if (bytes == 0 || (next_ != nullptr && bytes <= static_cast<size_t>(end_ - next_))) return true;
  if (bytes > SIZE_MAX - sizeof(CBlock)) return false;
  void* memory = AllocateGeneral(sizeof(CBlock) + bytes);
  if (memory == nullptr) return false;
  CBlock* block = static_cast<CBlock*>(memory);
  block->previous = blocks_;
  blocks_ = block;
  blockBytes_ += bytes;
  next_ = reinterpret_cast<char*>(block + 1);
  end_ = next_ + bytes;
  return true;
}

void CArena::Clear() noexcept {
  while (blocks_ != nullptr) {
    CBlock* previous = blocks_->previous;
    FreeGeneral(blocks_);
    blocks_ = previous;
  }
  next_ = nullptr;
  end_ = nullptr;
  blockBytes_ = 0;
}

}  // namespace tk
