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
#include "dictionary/value_form.h"

namespace {

// One event of a parse, as text, so that two parses compare as lists.
using Events = std::vector<std::string>;

std::string ScanEvent(const tk::CValueScan& scan) {
  return " scan " + std::to_string(scan.percentSigns) + (scan.highBytes ? " high" : "") + (scan.lineFeed ? " lf" : "") +
         " " + std::to_string(scan.continuationBytes) + " " + std::to_string(scan.fourByteLeads);
}

std::string PairEvent(const std::string& key, const std::string& value, const tk::CValueScan& scan, uint32_t keyStart,
                      uint32_t valueStart, uint32_t valueEnd, bool keyLineFeed) {
  return "pair [" + key + "] [" + value + "] " + std::to_string(keyStart) + " " + std::to_string(valueStart) + " " +
         std::to_string(valueEnd) + (keyLineFeed ? " key-lf" : "") + ScanEvent(scan);
}

// What the parse is to see of a value, read from its bytes as stored.
tk::CValueScan ScanOf(const std::string& value) {
  tk::CValueScan scan;
  bool zeroSeen = false;
  for (const char c : value) {
    const unsigned char b = static_cast<unsigned char>(c);
    scan.highBytes = scan.highBytes || b >= 0x80;
    scan.lineFeed = scan.lineFeed || b == '\n';
    scan.continuationBytes += b >= 0x80 && b <= 0xBF;
    scan.fourByteLeads += b >= 0xF0;
    zeroSeen = zeroSeen || b == 0;
    scan.percentSigns += !zeroSeen && b == '%';
  }
  return scan;
}

std::string ErrorEvent(tk::ParseErrorKind kind, uint32_t offset, uint32_t entryStart, uint32_t resumeAt) {
  return "error " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(offset) + " " +
         std::to_string(entryStart) + " " + std::to_string(resumeAt);
}

std::string CommentEvent(uint32_t start, uint32_t end) {
  return "comment " + std::to_string(start) + " " + std::to_string(end);
}

// The grammar read plainly: each byte looked at in turn.
class CReferenceParse {
 public:
  explicit CReferenceParse(const std::string& data) : d_(data), size_(static_cast<uint32_t>(data.size())) {}

  Events Run() {
    pos_ = size_ > 3 && d_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos_ < size_) {
      SkipWhitespace();
      if (pos_ >= size_) break;
      const unsigned char b = At(pos_);
      if (b == '"') {
        if (!Entry()) return events_;
      } else if (b == '/' && pos_ + 1 < size_ && At(pos_ + 1) == '/') {
        const uint32_t resume = LineAfter(pos_);
        events_.push_back(CommentEvent(pos_, resume));
        pos_ = resume;
      } else {
        Fail(tk::ParseErrorKind::kUnexpectedByte, tk::kNoOffset);
      }
    }
    return events_;
  }

 private:
  unsigned char At(uint32_t p) const { return static_cast<unsigned char>(d_[p]); }
  static bool IsWhitespace(unsigned char b) { return b == '\t' || b == '\n' || b == '\r' || b == ' '; }
  void SkipWhitespace() {
    while (pos_ < size_ && IsWhitespace(At(pos_))) ++pos_;
  }
  uint32_t LineAfter(uint32_t p) const {
    for (uint32_t q = p + 1; q < size_; ++q)
      if (At(q) == '\n') return q + 1;
    return size_;
  }
  void Fail(tk::ParseErrorKind kind, uint32_t entryStart) {
    const uint32_t resume = LineAfter(pos_);
    events_.push_back(ErrorEvent(kind, pos_, entryStart, resume));
    pos_ = resume;
  }
  void EndInside(uint32_t entryStart) { events_.push_back(ErrorEvent(tk::ParseErrorKind::kEndInsideEntry, size_, entryStart, size_)); }

  // A text from pos_ on to its closing quotation mark, which pos_ is left
  // at. False when the entry ends there: an error, or the end of the data.
  bool Text(bool inKey, uint32_t entryStart, std::string& out, bool& lineFeed) {
    for (;;) {
      if (pos_ >= size_) {
        EndInside(entryStart);
        return false;
      }
      const unsigned char b = At(pos_);
      if (b == '"') return true;
      if (b == '\\') {
        if (pos_ + 1 >= size_) {  // a backslash as the last byte ends the parse
          pos_ = size_;
          EndInside(entryStart);
          return false;
        }
        const unsigned char e = At(pos_ + 1);
        if (e == '\n' || e == '\r') {
          uint32_t q = pos_ + 2;
          if (q < size_ && At(q) == (e == '\n' ? '\r' : '\n')) ++q;
          if (q < size_) {
            out += static_cast<char>(At(q));  // taken unexamined
            lineFeed = lineFeed || At(q) == '\n';
          }
          pos_ = q + 1 > size_ ? size_ : q + 1;
          continue;
        }
        const char decoded = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'b' ? '\b' : e == '0' ? '\0'
                                                                                                 : static_cast<char>(e);
        out += decoded;
        lineFeed = lineFeed || decoded == '\n';
        pos_ += 2;
        continue;
      }
      if (b == '\n' || b == '\r') {
        Fail(inKey ? tk::ParseErrorKind::kLineBreakInKey : tk::ParseErrorKind::kLineBreakInValue, entryStart);
        return false;
      }
      if (inKey && b == 0xE2 && pos_ + 2 < size_ && At(pos_ + 1) == 0x80 && At(pos_ + 2) == 0x93) {
        out += '\x96';
        pos_ += 3;
        continue;
      }
      out += static_cast<char>(b);
      ++pos_;
    }
  }

  // An entry from its opening quotation mark; false when the data ends in it.
  bool Entry() {
    const uint32_t entryStart = pos_++;
    std::string key;
    bool keyLineFeed = false;
    if (!Text(true, entryStart, key, keyLineFeed)) return pos_ < size_;
    ++pos_;
    SkipWhitespace();
    if (pos_ >= size_) return EndInside(entryStart), false;
    if (At(pos_) != '=') return Fail(tk::ParseErrorKind::kExpectedEquals, entryStart), true;
    ++pos_;
    SkipWhitespace();
    if (pos_ >= size_) return EndInside(entryStart), false;
    if (At(pos_) != '"') return Fail(tk::ParseErrorKind::kExpectedValue, entryStart), true;
    const uint32_t valueStart = pos_++;
    std::string value;
    bool valueLineFeed = false;
    if (!Text(false, entryStart, value, valueLineFeed)) return pos_ < size_;
    events_.push_back(PairEvent(key, value, ScanOf(value), entryStart, valueStart, pos_, keyLineFeed));
    ++pos_;
    return true;
  }

  const std::string& d_;
  uint32_t size_;
  uint32_t pos_ = 0;
  Events events_;
};

// The parser's events, and whether what it saw of each value is what
// TraitsOf gives for the stored bytes.
class CRecorder final : public tk::CParseConsumer {
 public:
  void OnPair(const tk::CParsedPair& pair) override {
    auto text = [](const tk::CByteString& s) { return s.count() == 0 ? std::string() : std::string(s.bytes(), s.count() - 1); };
    events.push_back(PairEvent(text(pair.key), text(pair.value), pair.scan, pair.keyStart, pair.valueStart,
                               pair.valueEnd, pair.keyLineFeed));
    const tk::CValueTraits traits = tk::TraitsOf(pair.value.bytes(), pair.value.count());
    const bool narrower = pair.scan.highBytes &&
                          tk::NarrowerAsUtf16(pair.value.count(), pair.scan.continuationBytes, pair.scan.fourByteLeads);
    if (pair.scan.percentSigns != traits.percentSigns || pair.scan.lineFeed != traits.lineFeed ||
        pair.scan.highBytes != (traits.form == tk::ValueForm::kHighBytes) || narrower != traits.narrowerAsUtf16)
      events.push_back("traits differ");
  }
  void OnError(const tk::CParseError& error) override {
    events.push_back(ErrorEvent(error.kind, error.offset, error.entryStart, error.resumeAt));
  }
  void OnComment(uint32_t start, uint32_t end) override { events.push_back(CommentEvent(start, end)); }
  Events events;
};

Events Parse(const std::string& data) {
  std::vector<char> buffer(data.begin(), data.end());
  buffer.push_back('\0');
  CRecorder recorder;
  EXPECT_TRUE(tk::ParseLanguageBytes(buffer.data(), static_cast<uint32_t>(data.size()), recorder).ok());
  return recorder.events;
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
