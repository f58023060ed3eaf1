// Library-owned buffers and the compatibility calls, with the live count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language_file.h"
#include "translate/library_buffer.h"

#ifndef _WIN32
#include "platform/memory_observer.h"
#endif

using tk::LiveBufferCount;
using tktest::LoadedLanguage;
using tktest::WString;

namespace {

// The third value keeps only one of its key's two %s, which is what makes the guard reject it. The
// last has an empty value, which the compatibility calls treat like a missing key.
const char kLanguage[] =
    "\"Open\" = \"Öffnen\"\n"
    "\"%d files\" = \"%d Dateien\"\n"
    "\"%s to %s\" = \"%s nach\"\n"
    "\"Empty\" = \"\"\n";

// Members are initialised in declaration order, so start_ is read before language_ loads its file.
// TearDown runs while language_ is still alive, so a loaded language must not itself count as a
// live buffer.
class Buffers : public testing::Test {
 protected:
  void TearDown() override {
    // Buffers in held_ are released here, so a test must take out whatever it frees itself, or the
    // second release would hit freed memory.
    for (void* buffer : held_) EXPECT_EQ(FreeBuffer(buffer), 1);
    EXPECT_EQ(LiveBufferCount(), start_) << "every buffer of the test was released";
  }
  void* Hold() {
    void* buffer = nullptr;
    EXPECT_EQ(AllocateBuffer(&buffer, 16), 1);
    held_.push_back(buffer);
    return buffer;
  }

  int32_t start_ = LiveBufferCount();
  std::vector<void*> held_;
  LoadedLanguage language_{kLanguage};
};

}  // namespace

TEST_F(Buffers, AllocateAndFree) {
  // The value 0x1 is a marker that is only compared, not dereferenced: a refused call must leave
  // the caller's pointer as it was.
  void* buffer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(AllocateBuffer(nullptr, 10), 0);
  EXPECT_EQ(AllocateBuffer(&buffer, -1), 0);
  EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(LiveBufferCount(), start_);

  // A size of 0 is a valid request: it yields a buffer that counts as live and has to be freed
  // like the others.
  ASSERT_EQ(AllocateBuffer(&buffer, 0), 1);
  EXPECT_EQ(LiveBufferCount(), start_ + 1);
  EXPECT_EQ(FreeBuffer(buffer), 1);
  EXPECT_EQ(LiveBufferCount(), start_);

  ASSERT_EQ(AllocateBuffer(&buffer, 100), 1);
  std::memset(buffer, 'x', 100);  // the whole payload is the host's
  EXPECT_EQ(FreeBuffer(buffer), 1);
  // Releasing null reports success and leaves the count alone.
  EXPECT_EQ(FreeBuffer(nullptr), 1);
  EXPECT_EQ(LiveBufferCount(), start_);
}

TEST_F(Buffers, FreeBufferRefusesABlockWithoutTheTag) {
  // A real buffer keeps its header directly in front of the payload, so the pointer passed is fake
  // + 8, with readable bytes before it. Those bytes hold no tag: the call must return 0, leave
  // them unchanged and not lower the live count.
  alignas(8) unsigned char fake[24] = {};
  fake[0] = 0x12;
  EXPECT_EQ(FreeBuffer(fake + 8), 0);
  EXPECT_EQ(fake[0], 0x12);
  EXPECT_EQ(LiveBufferCount(), start_);
}

#ifndef _WIN32
TEST_F(Buffers, PayloadIsZeroedWhenReleased) {
  void* buffer = nullptr;
  ASSERT_EQ(AllocateBuffer(&buffer, 64), 1);
  std::memset(buffer, 0xAB, 64);
  // The observer is a lambda without captures, so it can reach only a static variable. The
  // separate assignment resets it if the test runs again in the same process.
  static bool zeroed;
  zeroed = false;
  tk::SetReleaseObserver([](void* block) {
    auto* header = static_cast<tk::CBufferHeader*>(block);
    // The observer may see other blocks go, so only one with the buffer tag is examined. Tag and
    // size must still be in the header at this point: without the tag, zeroed stays false and the
    // test fails.
    if (header->magic != tk::kBufferTag) return;
    const unsigned char* payload = reinterpret_cast<unsigned char*>(header + 1);
    zeroed = true;
    for (int32_t i = 0; i < header->payloadSize; ++i) zeroed = zeroed && payload[i] == 0;
  });
  EXPECT_EQ(FreeBuffer(buffer), 1);
  tk::SetReleaseObserver(nullptr);
  EXPECT_TRUE(zeroed);
}
#endif

TEST_F(Buffers, CompatTranslationsAndTheirEncodings) {
  char* narrow = nullptr;
  char* got = tkTranslateStrCompat(language_.index(), "Open", &narrow);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got, narrow);
  // The literal is split because a hex escape takes in every hex digit after it, and the f of
  // "ffnen" is one.
  EXPECT_EQ(std::string(got), "\xC3\x96" "ffnen");  // UTF-8 as stored, not 1252
  // The text takes 2 + 5 = 7 bytes, so index 7 is the stored zero and index 8 the extra one.
  EXPECT_EQ(got[8], '\0');  // the stored zero and one more
  EXPECT_EQ(LiveBufferCount(), start_ + 1);

  tkWideChar* wide = nullptr;
  tkWideChar* gotWide = tkTranslateStrCompatW(language_.index(), TKW("Open"), &wide);
  ASSERT_NE(gotWide, nullptr);
  EXPECT_EQ(gotWide, wide);
  EXPECT_EQ(WString(gotWide), TKW("Öffnen"));
  EXPECT_EQ(LiveBufferCount(), start_ + 2);

  // ASCII UTF-16 finds the same entry as its 8-bit form.
  tkWideChar* placeholders = tkTranslateStrCompatW(language_.index(), TKW("%d files"), &wide);
  ASSERT_NE(placeholders, nullptr);
  EXPECT_EQ(WString(placeholders), TKW("%d Dateien"));

  // The second wide call has overwritten wide, so the first wide buffer is released through
  // gotWide.
  EXPECT_EQ(FreeBuffer(got), 1);
  EXPECT_EQ(FreeBuffer(gotWide), 1);
  EXPECT_EQ(FreeBuffer(placeholders), 1);
  EXPECT_EQ(LiveBufferCount(), start_);
}

// A value that ends in a cut-off sequence converts without its stored zero
// under Wine (and on the stand-in, which converts as Wine does); the buffer
// still ends with a zero unit inside its payload.
TEST_F(Buffers, AWideTranslationEndsWithAZeroUnitInsideItsPayload) {
  // The stored bytes are 61 62 E0 00. E0 opens a three-byte sequence and takes the zero with it,
  // leaving the three units 0x61, 0x62 and 0xFFFD. The fourth unit of the payload is a terminator
  // added after the conversion.
  LoadedLanguage cut("\"k\" = \"ab\xE0\"\n", "cut.lang");
  tkWideChar* wide = nullptr;
  tkWideChar* got = tkTranslateStrCompatW(cut.index(), TKW("k"), &wide);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got, wide);
  const auto* header =
      reinterpret_cast<const tk::CBufferHeader*>(reinterpret_cast<const char*>(got) - sizeof(tk::CBufferHeader));
  ASSERT_EQ(header->payloadSize, static_cast<int32_t>(4 * sizeof(tkWideChar)));
  // Both strings are built with a count of 4, so the final zero is compared as well.
  EXPECT_EQ(WString(got, 4), WString(TKW("ab\xFFFD\0"), 4));
  EXPECT_EQ(LiveBufferCount(), start_ + 1);
  EXPECT_EQ(FreeBuffer(got), 1);
}

// The translation "%s nach" lacks the second %s, so the caller gets the key's own text. It comes
// in a new buffer that counts as live and must be freed, just as a translation would.
TEST_F(Buffers, GuardRejectionReturnsACopyOfTheBuiltInString) {
  char* narrow = nullptr;
  char* got = tkTranslateStrCompat(language_.index(), "%s to %s", &narrow);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), "%s to %s");
  EXPECT_EQ(LiveBufferCount(), start_ + 1);
  tkWideChar* wide = nullptr;
  tkWideChar* gotWide = tkTranslateStrCompatW(language_.index(), TKW("%s to %s"), &wide);
  ASSERT_NE(gotWide, nullptr);
  EXPECT_EQ(WString(gotWide), TKW("%s to %s"));
  EXPECT_EQ(LiveBufferCount(), start_ + 2);
  FreeBuffer(got);
  FreeBuffer(gotWide);
}

// Covers a missing key, an empty value, a null key, an index with no language and a null result
// pointer. Each call returns null, and the markers at the end show that no result pointer was
// written.
TEST_F(Buffers, CallsThatFindNothingAllocateNothing) {
  char* narrow = reinterpret_cast<char*>(0x1);
  tkWideChar* wide = reinterpret_cast<tkWideChar*>(0x1);
  EXPECT_EQ(tkTranslateStrCompat(language_.index(), "Not there", &narrow), nullptr);
  EXPECT_EQ(tkTranslateStrCompat(language_.index(), "Empty", &narrow), nullptr);
  EXPECT_EQ(tkTranslateStrCompat(language_.index(), nullptr, &narrow), nullptr);
  EXPECT_EQ(tkTranslateStrCompat(language_.index() + 50, "Open", &narrow), nullptr);
  EXPECT_EQ(tkTranslateStrCompat(language_.index(), "Open", nullptr), nullptr);
  EXPECT_EQ(tkTranslateStrCompatW(language_.index(), TKW("Not there"), &wide), nullptr);
  EXPECT_EQ(tkTranslateStrCompatW(language_.index(), TKW("Empty"), &wide), nullptr);
  EXPECT_EQ(tkTranslateStrCompatW(-1, TKW("Open"), &wide), nullptr);
  EXPECT_EQ(tkTranslateStrCompatW(language_.index(), TKW("Open"), nullptr), nullptr);
  // Units with no ANSI form become question marks, which no key holds.
  EXPECT_EQ(tkTranslateStrCompatW(language_.index(), TKW("Op\xD83D\xDE00"), &wide), nullptr);
  EXPECT_EQ(narrow, reinterpret_cast<char*>(0x1));
  EXPECT_EQ(wide, reinterpret_cast<tkWideChar*>(0x1));
  EXPECT_EQ(LiveBufferCount(), start_);
}

TEST_F(Buffers, MoreThanTenLiveBuffersStopTheCompatCalls) {
  // The loop below only adds buffers, so it can't reach exactly 10 from a higher start.
  ASSERT_LE(start_, 10);
  while (LiveBufferCount() < 10) Hold();
  char* result = nullptr;
  char* eleventh = tkTranslateStrCompat(language_.index(), "Open", &result);
  ASSERT_NE(eleventh, nullptr) << "a count of 10 still runs";
  // Handing the buffer to held_ leaves its release to TearDown or to the code below.
  held_.push_back(eleventh);
  EXPECT_EQ(LiveBufferCount(), 11);

  char* untouched = reinterpret_cast<char*>(0x1);
  tkWideChar* untouchedWide = reinterpret_cast<tkWideChar*>(0x1);
  EXPECT_EQ(tkTranslateStrCompat(language_.index(), "Open", &untouched), nullptr);
  EXPECT_EQ(tkTranslateStrCompatW(language_.index(), TKW("Open"), &untouchedWide), nullptr);
  EXPECT_EQ(untouched, reinterpret_cast<char*>(0x1));
  EXPECT_EQ(untouchedWide, reinterpret_cast<tkWideChar*>(0x1));
  EXPECT_EQ(LiveBufferCount(), 11);
  // AllocateBuffer itself has no cap.
  Hold();
  EXPECT_EQ(LiveBufferCount(), 12);

  // The count stands at 12, and the calls run only at 10 or less. These two releases bring it from
  // 12 to 10, and the next translation makes it 11 again.
  EXPECT_EQ(FreeBuffer(held_.back()), 1);
  held_.pop_back();
  EXPECT_EQ(FreeBuffer(held_.back()), 1);
  held_.pop_back();
  char* again = tkTranslateStrCompat(language_.index(), "Open", &result);
  ASSERT_NE(again, nullptr) << "one release lets the calls run again";
  held_.push_back(again);
}
