// The parser against a reading of the grammar one byte at a time, on random
// files of the bytes it acts upon: every pair (texts, offsets, what it saw
// of the value), every error and every comment, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/parser.h"
#include "dictionary/parser_blocks.h"
#include "reference_parse.h"

namespace {

using tktest::CParseRecorder;
using tktest::CReferenceParse;
using tktest::Events;

// The parse may read the zero byte after the data and nothing beyond it:
// in a buffer that ends there (the sanitizers see a read past it), and in
// one with bytes after it that would change what the parse reports.
Events ParseIn(const std::string& data, bool bytesAfter) {
  std::vector<char> buffer(data.begin(), data.end());
  buffer.push_back('\0');
  if (bytesAfter)
    for (int n = 0; n < 200; ++n) buffer.push_back("\"%\\\n\xF0"[n % 5]);
  CParseRecorder recorder;
  EXPECT_TRUE(tk::ParseLanguageBytes(buffer.data(), static_cast<uint32_t>(data.size()), recorder).ok());
  return recorder.events;
}

Events Parse(const std::string& data) {
  Events events = ParseIn(data, false);
  if (ParseIn(data, true) != events) events.push_back("the bytes after the data changed the parse");
  return events;
}

TEST(Parser, GivesWhatAPlainReadingOfTheGrammarGivesOnRandomFiles) {
  // Bytes and runs the parse acts upon, runs long enough to cross blocks
  // of 16, and the bytes that end or break an entry (the last ones).
  const std::vector<std::string> pieces = {
      "\\\\", "\\\"", "\\n", "\\r", "\\t", "\\b", "\\0", "\\x", "\\\n", "\\\r", "\\\r\n", "\\\n\r", "\\\n\"",
      "\\\n\n", "\\\n\\", "/", "//", " ", "=", "\t", std::string(1, '\0'), "%", "%%", "\xE2\x80\x93", "\xE2\x80",
      "\xE2", "\\\xE2\x80\x93", "\xEF\xBB\xBF", "\xC3\xA9", "\x80", "\xFF", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86",
      "\xF0\x9F\x98\x80", "abcdefghijklmnopq", "0123456789abcdefghijklmnopqrstuvwxyz", "x",
      "\\", "\"", "\n", "\r", "\r\n"};
  const std::vector<std::string> separators = {"=", " = ", "\t=\t", "\n=\n", " ", "", " =x", "= ", "=\r\n"};
  const std::vector<std::string> ends = {"\n", "\r\n", "", " // note\n", " junk\n", "\n\n// c\n", "\r"};
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // A run of ordinary bytes of any length up to two blocks of 64, so that
  // what follows it falls anywhere in a block.
  auto run = [&] {
    static const char kOrdinary[] = "abc %\xC3\xA9\xD0\xB6\xE3\x81\x82\xF0\x9F\x98\x80\xE2\xBF";
    std::string bytes;
    for (uint32_t n = next() % 130; n > 0; --n) bytes += kOrdinary[next() % (sizeof kOrdinary - 1)];
    return bytes;
  };
  auto text = [&] {
    std::string bytes;
    if (next() % 4 == 0) bytes += run();
    for (uint32_t n = next() % 12; n > 0; --n) {
      const uint32_t kinds = next() % 16 == 0 ? static_cast<uint32_t>(pieces.size()) : static_cast<uint32_t>(pieces.size()) - 5;
      bytes += pieces[next() % kinds];
    }
    return bytes;
  };
  int differing = 0;
  size_t pairs = 0;
  for (int file = 0; file < 3000 && differing < 5; ++file) {
    std::string data = next() % 8 == 0 ? "\xEF\xBB\xBF" : "";
    if (next() % 4 == 0) data += std::string(next() % 64, ' ');
    for (uint32_t entry = next() % 16; entry > 0; --entry) {
      if (next() % 8 == 0) data += pieces[next() % pieces.size()];
      data += "\"" + text() + "\"" + separators[next() % separators.size()] + "\"" + text() + "\"" +
              ends[next() % ends.size()];
    }
    if (next() % 4 == 0) data += text();  // the end inside an entry, or after one
    const Events expected = CReferenceParse(data).Run();
    const Events got = Parse(data);
    for (const std::string& event : expected) pairs += event.compare(0, 4, "pair") == 0;
    if (got != expected) {
      ++differing;
      ADD_FAILURE() << "file " << file << " (" << data.size() << " bytes) parses otherwise";
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(pairs, 3000u);
}

TEST(Parser, GivesWhatAPlainReadingGivesWhereverABlockBoundaryFalls) {
  // Each file is shifted by 0..130 bytes of whitespace, which puts each of
  // its bytes at every place of a block of 64, the last place and the end
  // of the data included.
  const std::vector<std::string> files = {
      "\"k\" = \"v\"",
      "\"k\" = \"v\\\"\"\n\"\\",
      "\"k\" = \"v\\",
      "\"a\\\\b\" = \"%\\0%\\n\\\"\"\r\n\"c\" = \"d\"",
      "\"k\\\r\n\n\" = \"x\\\n\r%\"",
      std::string("\"k\0\" = \"%\0%\"\n", 14),
      "\"k\xE2\x80\x93\xE2\x80\" = \"\xF0\x9F\x98\x80\xC3\xA9%\xE2\x80\x93\"\n// c\n",
      "\"k\" = \"v\nw\"\n\"k\" x\n\"k\" = y\n",
      "// only\r\n\"k\" =",
      "\"k\" = \"\xE2\"",
  };
  for (size_t f = 0; f < files.size(); ++f) {
    for (uint32_t shift = 0; shift <= 130; ++shift) {
      const std::string data = std::string(shift, shift % 3 == 0 ? '\t' : ' ') + files[f];
      EXPECT_EQ(Parse(data), CReferenceParse(data).Run()) << "file " << f << " shifted by " << shift;
    }
  }
}

// The masks of a block, both ways of working them out, against each byte
// looked at alone: every byte value in every place.
TEST(ParserBlocks, MarkEachByteForWhatItIs) {
  auto expected = [](const unsigned char* bytes) {
    tk::CBlockMasks masks = {};
    for (uint32_t i = 0; i < tk::kBlockBytes; ++i) {
      const unsigned char b = bytes[i];
      const uint64_t bit = 1ull << i;
      if (b == '"' || b == '\\' || b == '\n' || b == '\r') masks.acting |= bit;
      if (b >= 0x80) masks.high |= bit;
      if (b >= 0x80 && b <= 0xBF) masks.continuation |= bit;
      if (b >= 0xF0) masks.fourByteLead |= bit;
      if (b == 0xE2) masks.dashLead |= bit;
      if (b == '%' || b == 0) masks.percentOrZero |= bit;
    }
    return masks;
  };
  auto same = [](const tk::CBlockMasks& a, const tk::CBlockMasks& b) {
    return a.acting == b.acting && a.high == b.high && a.continuation == b.continuation &&
           a.fourByteLead == b.fourByteLead && a.dashLead == b.dashLead && a.percentOrZero == b.percentOrZero;
  };
  uint32_t seed = 11;
  unsigned char block[tk::kBlockBytes];
  for (uint32_t round = 0; round < 256 + 2000; ++round) {
    for (uint32_t i = 0; i < tk::kBlockBytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Blocks of consecutive byte values (each value in each place over
      // the first 256), then bytes at random, then ASCII with a few high
      // bytes.
      block[i] = round < 256 ? static_cast<unsigned char>(round + i)
                 : round < 1256 ? static_cast<unsigned char>(seed >> 16)
                                : static_cast<unsigned char>((seed >> 16) % 8 == 0 ? seed >> 24 : (seed >> 16) & 0x7F);
    }
    const tk::CBlockMasks want = expected(block);
    EXPECT_TRUE(same(tk::blocks::ClassifyInWords<uint64_t>(block), want)) << "64-bit words, round " << round;
    EXPECT_TRUE(same(tk::blocks::ClassifyInWords<uint32_t>(block), want)) << "32-bit words, round " << round;
#if defined(__SSE2__)
    EXPECT_TRUE(same(tk::blocks::ClassifyInVectors(block), want)) << "vectors, round " << round;
#endif
  }
}

}  // namespace
