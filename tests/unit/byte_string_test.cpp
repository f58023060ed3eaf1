/*
 * Checks how a CByteString counts its bytes through appends, assignments and copies: count()
 * includes one terminating zero, while a string that holds nothing has count 0 and a null pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "dictionary/byte_string.h"

using tk::CByteString;

TEST(ByteString, AppendOfNothingLeavesTheStringAsItWas) {
  CByteString text;
  EXPECT_EQ(text.Append("abc", 0), 0u);
  EXPECT_EQ(text.count(), 0);
  EXPECT_EQ(text.bytes(), nullptr);
  text.Append("xy", 2);
  EXPECT_EQ(text.Append("z", 0), 0u);
  EXPECT_EQ(text.count(), 3);
}

TEST(ByteString, AppendKeepsOneTerminatorAndEmbeddedZeros) {
  CByteString text;
  EXPECT_EQ(text.Append("abc", 3), 3u);
  EXPECT_EQ(text.count(), 4);
  EXPECT_EQ(std::string(text.bytes(), 4), std::string("abc\0", 4));
  // New bytes overwrite the old terminator and a new one follows: 3 + 3 + 1 = 7. The zero inside
  // "d\0e" is kept as data.
  EXPECT_EQ(text.Append("d\0e", 3), 3u);
  EXPECT_EQ(text.count(), 7);
  EXPECT_EQ(std::string(text.bytes(), 7), std::string("abcd\0e\0", 7));
  // Many small appends, as a text built from many runs.
  for (int i = 0; i < 10000; ++i) text.Append("x", 1);
  EXPECT_EQ(text.count(), 10007);
  EXPECT_EQ(text.bytes()[10006], '\0');
  EXPECT_EQ(text.bytes()[10005], 'x');
}

TEST(ByteString, AssignCopiesAndIgnoresItsOwnStorage) {
  CByteString a;
  a.Append("hello", 5);
  CByteString b;
  b.Append("zz", 2);
  b.Assign(a);
  ASSERT_EQ(b.count(), 6);
  EXPECT_NE(b.bytes(), a.bytes());
  EXPECT_STREQ(b.bytes(), "hello");

  // An unchanged pointer shows that self-assignment didn't free and reallocate the storage it was
  // about to copy from.
  const char* before = a.bytes();
  a.Assign(a);
  EXPECT_EQ(a.bytes(), before);
  EXPECT_EQ(a.count(), 6);

  CByteString empty;
  b.Assign(empty);
  EXPECT_EQ(b.count(), 0);
  EXPECT_EQ(b.bytes(), nullptr);

  CByteString copy(a);
  EXPECT_EQ(copy.count(), 6);
  EXPECT_STREQ(copy.bytes(), "hello");
}
