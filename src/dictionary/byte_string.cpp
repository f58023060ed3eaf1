/*
 * Keeps counted byte texts on the process heap. Copying and appending allocate a block, while
 * adopting and moving take over an existing one without copying. Failed allocations are not
 * thrown: a copy ends up empty, and an append returns 0 with the old text intact.
 */
#include "byte_string.h"

#include <cstring>

#include "../platform/kernel.h"

namespace tk {

namespace {
constexpr uint64_t kMaxCount = 0x7FFFFFFF;
}

CByteString::CByteString(const CByteString& other) noexcept { Assign(other); }

// The block must come from the process heap, because Empty releases owned bytes there.
CByteString CByteString::Adopt(char* bytes, int32_t count) noexcept {
  CByteString text;
  if (bytes != nullptr && count > 0) {
    text.bytes_ = bytes;
    text.count_ = count;
    text.capacity_ = static_cast<uint32_t>(count);
  }
  return text;
}

CByteString& CByteString::operator=(CByteString&& other) noexcept {
  if (this != &other) {
    Empty();
    bytes_ = other.bytes_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    other.bytes_ = nullptr;
    other.count_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

void CByteString::Empty() noexcept {
  if (owned()) HeapFree(GetProcessHeap(), 0, bytes_);
  bytes_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void CByteString::Assign(const CByteString& other) noexcept {
  // Also covers self-assignment, where Empty would release the bytes about to be copied.
  if (bytes_ == other.bytes_) return;
  Empty();
  if (other.count_ <= 0 || other.bytes_ == nullptr) return;
  char* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(other.count_)));
  if (copy == nullptr) return;
  std::memcpy(copy, other.bytes_, static_cast<size_t>(other.count_));
  bytes_ = copy;
  count_ = other.count_;
  capacity_ = static_cast<uint32_t>(other.count_);
}

uint32_t CByteString::Append(const char* source, uint32_t n) noexcept {
  if (n == 0) return 0;
  uint64_t textLength = length();
  // The extra byte is the terminating zero, which count_ includes after an append.
  uint64_t total = textLength + n + 1;
  if (total > kMaxCount) return 0;
  if (total > capacity_) {
    // Doubles to keep repeated appends cheap: capacity 10, length 9 and n 5 need 15 and get 20; n
    // 30 needs 40 and gets 40.
    uint64_t wanted = capacity_ == 0 ? total : static_cast<uint64_t>(capacity_) * 2;
    if (wanted < total) wanted = total;
    if (wanted > kMaxCount) wanted = kMaxCount;
    char* grown = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(wanted)));
    if (grown == nullptr) return 0;
    if (textLength != 0) std::memcpy(grown, bytes_, textLength);
    // Released only after the old text is copied; source must not point into this block, since it
    // is read afterwards.
    if (owned()) HeapFree(GetProcessHeap(), 0, bytes_);
    bytes_ = grown;
    capacity_ = static_cast<uint32_t>(wanted);
  }
  std::memcpy(bytes_ + textLength, source, n);
  bytes_[textLength + n] = 0;
  count_ = static_cast<int32_t>(total);
  return n;
}

}  // namespace tk
