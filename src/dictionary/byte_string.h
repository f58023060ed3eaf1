// CByteString: a counted byte string. `count` includes one terminating zero
// byte, or is 0 when no bytes are held; the text itself may contain zero
// bytes. A string owns its bytes on the process heap, or borrows bytes that
// another owner keeps (a dictionary's text blocks, a parser's buffer): a
// borrowed string never frees them, and a copy of it owns its own.
#pragma once

#include <cstdint>

namespace tk {

class CByteString {
 public:
  CByteString() noexcept = default;
  // Copies `other`; on exhausted memory the copy is left empty.
  CByteString(const CByteString& other) noexcept;
  CByteString& operator=(const CByteString& other) noexcept {
    Assign(other);
    return *this;
  }
  ~CByteString() {
    if (owned()) Empty();
  }

  // Takes ownership of `bytes` (process heap), `count` bytes long.
  static CByteString Adopt(char* bytes, int32_t count) noexcept;
  // Refers to `count` bytes at `bytes` that outlive the string; the empty
  // string when `count` is 0.
  static CByteString Borrow(const char* bytes, int32_t count) noexcept {
    CByteString text;
    if (bytes != nullptr && count > 0) {
      text.bytes_ = const_cast<char*>(bytes);  // never written: appends copy first
      text.count_ = count;
    }
    return text;
  }
  CByteString(CByteString&& other) noexcept
      : bytes_(other.bytes_), count_(other.count_), capacity_(other.capacity_) {
    other.bytes_ = nullptr;
    other.count_ = 0;
    other.capacity_ = 0;
  }
  CByteString& operator=(CByteString&& other) noexcept;

  void Empty() noexcept;
  // Makes this string a copy of `other`; left empty if the copy fails.
  void Assign(const CByteString& other) noexcept;
  // Appends `n` bytes of `source` and keeps one terminating zero. Returns
  // `n`, or 0 when nothing was appended (n is 0 or memory ran out).
  uint32_t Append(const char* source, uint32_t n) noexcept;

  int32_t count() const noexcept { return count_; }
  const char* bytes() const noexcept { return bytes_; }
  // Text length without the terminating zero (0 when no bytes are held).
  uint32_t length() const noexcept { return count_ > 0 ? static_cast<uint32_t>(count_) - 1 : 0; }

 private:
  bool owned() const noexcept { return capacity_ != 0; }

  char* bytes_ = nullptr;
  int32_t count_ = 0;
  // Bytes allocated, 0 for borrowed bytes; appends grow it geometrically so
  // that a text built from many runs costs linear time. Copies are
  // allocated exactly.
  uint32_t capacity_ = 0;
};

}  // namespace tk
