// CArena: the blocks of memory that one dictionary map carves its entries
// and their texts from, one after another. Nothing is freed on its own;
// the blocks go together. Blocks come from the general allocator and grow
// with what the arena already holds, so that a large language takes few.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk {

class CArena {
 public:
  CArena() noexcept = default;
  ~CArena() { Clear(); }
  CArena(const CArena&) = delete;
  CArena& operator=(const CArena&) = delete;

  // `bytes` bytes at a multiple of `alignment` (a power of two, at most 8),
  // or none when no block can be had.
  void* Allocate(size_t bytes, size_t alignment) noexcept;
  // Makes room for `bytes` more bytes of single-byte requests at once: a
  // block of just that size when the newest one has not the room, so that
  // a known amount of texts takes no more. False, changing nothing, when
  // that block cannot be had; the requests then take blocks as usual.
  bool Reserve(size_t bytes) noexcept;
  // Frees every block.
  void Clear() noexcept;

  // Bytes of all the blocks together.
  size_t blockBytes() const noexcept { return blockBytes_; }

 private:
  struct CBlock;
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = size_t{4} << 20;

  CBlock* blocks_ = nullptr;
  char* next_ = nullptr;  // free space of the newest block that takes small requests
  char* end_ = nullptr;
  size_t blockBytes_ = 0;
};

}  // namespace tk
