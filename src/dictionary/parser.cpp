#include "parser.h"

#include <cstring>

#include "parser_blocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

enum class State { kBetween, kKey, kAfterKey, kAfterEquals, kValue };

constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kBackslash = 0x5C;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;

// Tab, LF, CR and space: bits 9, 10, 13 and 32.
inline bool IsWhitespace(unsigned char b) { return b <= 0x20 && ((0x100002600ull >> b) & 1) != 0; }

// What each byte after a backslash stands for: itself, but for the
// letters of LF, CR, tab and backspace and the digit of the zero byte.
struct CEscapeTable {
  unsigned char decoded[256];
  constexpr CEscapeTable() : decoded() {
    for (uint32_t b = 0; b < 256; ++b) decoded[b] = static_cast<unsigned char>(b);
    decoded[static_cast<unsigned char>('n')] = kLf;
    decoded[static_cast<unsigned char>('r')] = kCr;
    decoded[static_cast<unsigned char>('t')] = 0x09;
    decoded[static_cast<unsigned char>('b')] = 0x08;
    decoded[static_cast<unsigned char>('0')] = 0x00;
  }
};
constexpr CEscapeTable kEscapes;

inline unsigned char DecodeEscapeLetter(unsigned char b) { return kEscapes.decoded[b]; }

// Adds one byte of a value, in its order, to what `scan` holds; `zeroSeen`
// tells whether a zero byte came before it.
inline void ScanValueByte(unsigned char b, CValueScan& scan, bool& zeroSeen) {
  if (b >= 0x80) {
    scan.highBytes = true;
    scan.continuationBytes += (b & 0xC0) == 0x80;
    scan.fourByteLeads += b >= 0xF0;
  }
  if (b == kLf) scan.lineFeed = true;
  if (zeroSeen) return;
  if (b == 0) zeroSeen = true;
  scan.percentSigns += b == '%';
}

// Moves `n` bytes at `from` down to `to`, below it, as memmove would: every
// word is loaded before a store can reach it, as each store lands below the
// loads still to come, and the last word, which may overlap the one before,
// is loaded first.
template <class Word>
inline void MoveDownInWords(unsigned char* to, const unsigned char* from, uint32_t n) {
  Word last;
  std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
  for (uint32_t i = 0; i + sizeof(Word) < n; i += sizeof(Word)) {
    Word word;
    std::memcpy(&word, from + i, sizeof(Word));
    std::memcpy(to + i, &word, sizeof(Word));
  }
  std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}

inline void MoveDown(unsigned char* to, const unsigned char* from, uint32_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
    for (uint32_t i = 0; i + 16 < n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), last);
    return;
  }
#endif
  if (n >= 8) {
    MoveDownInWords<uint64_t>(to, from, n);
  } else if (n >= 4) {
    MoveDownInWords<uint32_t>(to, from, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

class CParser {
 public:
  CParser(char* data, uint32_t size, CParseConsumer& consumer) noexcept
      : data_(reinterpret_cast<unsigned char*>(data)), size_(size), consumer_(consumer) {}

  CStatus Run() noexcept {
    pos_ = StartsWithByteOrderMark(reinterpret_cast<char*>(data_), size_) ? 3 : 0;
    if (pos_ < size_) LoadBlock(pos_);
    Entries();
    if (!stopped_.ok()) return stopped_;
    if (state_ != State::kBetween)
      consumer_.OnError({ParseErrorKind::kEndInsideEntry, size_, entryStart_, size_});
    return CStatus();
  }

 private:
  // Passes over the bytes after the one at `pos_` up to and including the
  // next LF; returns where the parse goes on.
  uint32_t SkipLine() const {
    uint32_t from = pos_ + 1;
    if (from >= size_) return size_;
    const void* lf = std::memchr(data_ + from, kLf, size_ - from);
    return lf == nullptr ? size_ : static_cast<uint32_t>(static_cast<const unsigned char*>(lf) - data_) + 1;
  }

  void Fail(ParseErrorKind kind) {
    uint32_t resume = SkipLine();
    consumer_.OnError({kind, pos_, state_ == State::kBetween ? kNoOffset : entryStart_, resume});
    state_ = State::kBetween;
    pos_ = resume;
  }

  // The masks of the block that holds `pos`, worked out when the scan
  // first reaches it. A text's bytes only ever move down to where the scan
  // has been, and an escaped byte is decoded one place behind where the
  // scan goes on, so the masks of what lies ahead of the scan stay those
  // of the bytes there.
  const CBlockMasks& BlockAt(uint32_t pos) {
    if (pos - blockStart_ >= kBlockBytes) LoadBlock(pos);
    return block_;
  }

  void LoadBlock(uint32_t pos) {
    blockStart_ = pos & ~(kBlockBytes - 1);
    const uint32_t left = size_ - blockStart_;
    if (left >= kBlockBytes) {
      block_ = ClassifyBlock(data_ + blockStart_);
      return;
    }
    // The last block (the one at the end, when the data fills the block
    // before it): its bytes and zeros after them, and every place past the
    // data marked as acting, so that a scan stops at the end.
    unsigned char last[kBlockBytes] = {};
    std::memcpy(last, data_ + blockStart_, left);
    block_ = ClassifyBlock(last);
    block_.acting |= ~0ull << left;
  }

  // The position of the first byte from `pos` (below size_) on that a key
  // acts upon: a quotation mark, a backslash, a line break or the first
  // byte of an en dash; size_ when there is none.
  uint32_t NextInKey(uint32_t pos) {
    for (;;) {
      const CBlockMasks& block = BlockAt(pos);
      const uint32_t bit = pos - blockStart_;
      const uint64_t ahead = (block.acting | block.dashLead) >> bit;
      if (ahead != 0) return pos + static_cast<uint32_t>(__builtin_ctzll(ahead));
      pos = blockStart_ + kBlockBytes;
    }
  }

  // NextInKey for a value (whose en dashes are ordinary bytes), adding the
  // bytes it passes over to scan_.
  uint32_t NextInValue(uint32_t pos) {
    for (;;) {
      const CBlockMasks& block = BlockAt(pos);
      const uint32_t bit = pos - blockStart_;
      const uint64_t ahead = block.acting >> bit;
      if (ahead != 0) {
        // The bytes before the first that acts (the lowest bit of ahead).
        CountValueBytes(block, ((ahead & (0 - ahead)) - 1) << bit);
        return pos + static_cast<uint32_t>(__builtin_ctzll(ahead));
      }
      CountValueBytes(block, ~0ull << bit);
      pos = blockStart_ + kBlockBytes;
    }
  }

  // Adds the bytes of the current block that `bytes` marks, all of the
  // value being gathered, to scan_: the % signs one by one, up to the
  // first zero byte.
  void CountValueBytes(const CBlockMasks& block, uint64_t bytes) {
    if ((block.high & bytes) != 0) {
      scan_.highBytes = true;
      scan_.continuationBytes += CountBits64(block.continuation & bytes);
      const uint64_t fourByteLeads = block.fourByteLead & bytes;  // rare
      if (fourByteLeads != 0) scan_.fourByteLeads += CountBits64(fourByteLeads);
    }
    uint64_t signs = block.percentOrZero & bytes;
    while (signs != 0 && !zeroSeen_) {
      const unsigned char b = data_[blockStart_ + static_cast<uint32_t>(__builtin_ctzll(signs))];
      zeroSeen_ = b == 0;
      scan_.percentSigns += b != 0;
      signs &= signs - 1;
    }
  }

  // Whitespace passes, a run of it at once.
  void SkipWhitespace() {
    uint32_t pos = pos_;
    while (pos < size_ && IsWhitespace(data_[pos])) ++pos;
    pos_ = pos;
  }

  // What lies between entries, and each entry in turn, until the data ends
  // or the consumer stops the parse. An error leaves the parse between
  // entries, on the next line.
  void Entries() {
    while (pos_ < size_) {
      SkipWhitespace();
      if (pos_ >= size_) return;
      unsigned char b = data_[pos_];
      if (b == kQuote) {
        Entry();
      } else if (b == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/') {
        uint32_t start = pos_;
        uint32_t resume = SkipLine();
        consumer_.OnComment(start, resume);
        pos_ = resume;
      } else {
        Fail(ParseErrorKind::kUnexpectedByte);
      }
    }
  }

  // An entry from its opening quotation mark, as far as it goes: past its
  // value, to an error, or to the end of the data (state_ tells which part
  // it ended in).
  void Entry() {
    keyBytes_ = nullptr;
    keyCount_ = 0;
    keyLineFeed_ = false;
    entryStart_ = pos_;
    StartText(++pos_);
    state_ = State::kKey;
    if (Text<true>() && AfterKey()) Text<false>();
  }

  // A text is gathered in place: its runs are moved down over the escapes,
  // en dashes and line breaks between them, which never lets the text's
  // bytes overtake the scan, and a zero byte ends it.
  void StartText(uint32_t at) {
    textStart_ = at;
    out_ = at;
    runStart_ = at;
  }

  void AppendRun(uint32_t end) {
    if (end <= runStart_) return;
    if (out_ != runStart_) MoveDown(data_ + out_, data_ + runStart_, end - runStart_);
    out_ += end - runStart_;
  }

  // Ends the text gathered since StartText with a zero byte, and gives its
  // count (0 when it has no bytes: the empty string).
  int32_t EndText() {
    uint32_t length = out_ - textStart_;
    if (length == 0) return 0;
    data_[out_] = 0;
    return static_cast<int32_t>(length + 1);
  }
  const char* TextBytes(int32_t count) const {
    return count == 0 ? nullptr : reinterpret_cast<const char*>(data_ + textStart_);
  }

  // Gathers the key or the value until its closing quotation mark, a raw
  // line break or the end of the data; true when it closed.
  // The position is kept in a local: the text's bytes are written through
  // a byte pointer, which could alias any member.
  template <bool kInKey>
  bool Text() {
    unsigned char* const data = data_;
    const uint32_t size = size_;
    uint32_t pos = pos_;
    for (;;) {
      // Ordinary bytes run on until one of the bytes that the text acts upon.
      if (pos >= size) break;
      pos = kInKey ? NextInKey(pos) : NextInValue(pos);
      if (pos >= size) break;
      const unsigned char b = data[pos];
      if (b == kQuote) {
        AppendRun(pos);
        if (kInKey) {
          keyCount_ = EndText();
          keyBytes_ = TextBytes(keyCount_);
          state_ = State::kAfterKey;
          pos_ = pos + 1;
        } else {
          int32_t valueCount = EndText();
          const CByteString key = CByteString::Borrow(keyBytes_, keyCount_);
          const CByteString value = CByteString::Borrow(TextBytes(valueCount), valueCount);
          consumer_.OnPair({key, value, scan_, entryStart_, valueStart_, pos, keyLineFeed_});
          state_ = State::kBetween;
          stopped_ = consumer_.status();
          pos_ = stopped_.ok() ? pos + 1 : size;
        }
        return true;
      }
      if (b == kBackslash) {
        AppendRun(pos);
        const unsigned char e = data[pos + 1];  // data[size] is there
        if (pos + 1 < size && e != kLf && e != kCr) {
          // An escaped byte, decoded in its place, begins the next run.
          const unsigned char decoded = DecodeEscapeLetter(e);
          data[pos + 1] = decoded;
          if (kInKey) {
            keyLineFeed_ = keyLineFeed_ || decoded == kLf;
          } else {
            ScanValueByte(decoded, scan_, zeroSeen_);
          }
          runStart_ = pos + 1;
          pos += 2;
        } else {
          pos_ = pos;
          Escape();
          pos = pos_;
        }
      } else if (b == kLf || b == kCr) {
        pos_ = pos;
        Fail(kInKey ? ParseErrorKind::kLineBreakInKey : ParseErrorKind::kLineBreakInValue);
        return false;
      } else if (pos + 2 < size && data[pos + 1] == 0x80 && data[pos + 2] == 0x93) {
        // En dash in a key: stored as the single byte 0x96.
        AppendRun(pos);
        data[out_++] = 0x96;
        pos += 3;
        runStart_ = pos;
      } else {
        ++pos;  // an E2 that begins no en dash is an ordinary byte
      }
    }
    pos_ = pos;
    return false;
  }

  // Takes a byte that an escape gives into the text being gathered.
  void NoteEscapedByte(unsigned char b) {
    if (state_ == State::kValue) {
      ScanValueByte(b, scan_, zeroSeen_);
    } else if (b == kLf) {
      keyLineFeed_ = true;
    }
  }

  void Escape() {
    uint32_t p = pos_;
    if (p + 1 >= size_) {  // a backslash as the last byte ends the parse
      pos_ = size_;
      return;
    }
    unsigned char e = data_[p + 1];
    if (e == kLf || e == kCr) {
      // Line continuation: the line break is dropped and the byte after it is
      // taken into the text unexamined.
      uint32_t q = p + 2;
      unsigned char partner = e == kLf ? kCr : kLf;
      if (q < size_ && data_[q] == partner) ++q;
      if (q < size_) NoteEscapedByte(data_[q]);
      runStart_ = q;
      pos_ = q + 1;
      if (pos_ > size_) pos_ = size_;
      if (runStart_ > size_) runStart_ = size_;
      return;
    }
    data_[p + 1] = DecodeEscapeLetter(e);
    NoteEscapedByte(data_[p + 1]);
    runStart_ = p + 1;
    pos_ = p + 2;
  }

  // After a key: whitespace, '=', whitespace and the value's opening
  // quotation mark; true when the value opened.
  bool AfterKey() {
    if (pos_ + 3 < size_ && data_[pos_] == ' ' && data_[pos_ + 1] == '=' && data_[pos_ + 2] == ' ' &&
        data_[pos_ + 3] == kQuote) {
      pos_ += 3;  // the usual " = "
      OpenValue();
      return true;
    }
    SkipWhitespace();
    if (pos_ >= size_) return false;
    if (data_[pos_] != '=') {
      Fail(ParseErrorKind::kExpectedEquals);
      return false;
    }
    state_ = State::kAfterEquals;
    ++pos_;
    SkipWhitespace();
    if (pos_ >= size_) return false;
    if (data_[pos_] != kQuote) {
      Fail(ParseErrorKind::kExpectedValue);
      return false;
    }
    OpenValue();
    return true;
  }

  void OpenValue() {
    valueStart_ = pos_;
    StartText(++pos_);
    scan_ = CValueScan();
    zeroSeen_ = false;
    state_ = State::kValue;
  }

  unsigned char* data_;
  uint32_t size_;
  CParseConsumer& consumer_;
  State state_ = State::kBetween;
  uint32_t pos_ = 0;
  uint32_t runStart_ = 0;
  uint32_t textStart_ = 0;  // where the current text's bytes are gathered
  uint32_t out_ = 0;        // the end of what was gathered
  uint32_t entryStart_ = kNoOffset;
  uint32_t valueStart_ = kNoOffset;
  const char* keyBytes_ = nullptr;  // the entry's key, once gathered
  int32_t keyCount_ = 0;
  bool keyLineFeed_ = false;  // an LF among the key's bytes so far
  CBlockMasks block_ = {};  // of the bytes from blockStart_ on
  uint32_t blockStart_ = 0;
  CValueScan scan_;        // of the value being gathered
  bool zeroSeen_ = false;  // a zero byte among the value's bytes so far
  CStatus stopped_;  // the consumer's error that ended the parse
};

}  // namespace

bool StartsWithByteOrderMark(const char* data, uint32_t size) noexcept {
  return size > 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
         static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF;
}

CStatus ParseLanguageBytes(char* data, uint32_t size, CParseConsumer& consumer) noexcept {
  CParser parser(data, size, consumer);
  return parser.Run();
}

}  // namespace tk
