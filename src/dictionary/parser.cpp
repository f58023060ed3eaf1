#include "parser.h"

#include <cstring>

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

bool IsWhitespace(unsigned char b) { return b == 0x09 || b == kLf || b == kCr || b == 0x20; }

inline unsigned char DecodeEscapeLetter(unsigned char b) {
  switch (b) {
    case 'n': return kLf;
    case 'r': return kCr;
    case 't': return 0x09;
    case 'b': return 0x08;
    case '0': return 0x00;
    default: return b;
  }
}

// True for the bytes a text acts upon: the quotation mark, the backslash, LF
// and CR, and in keys the first byte of an en dash.
template <bool kInKey>
inline bool ActsInText(unsigned char b) {
  return b == kQuote || b == kBackslash || b == kLf || b == kCr || (kInKey && b == 0xE2);
}

// The position of the first byte from `pos` on that a text acts upon, or
// `size`. Sixteen bytes at a time where the processor compares them at once,
// else eight at a time in a word.
template <bool kInKey>
uint32_t SkipOrdinary(const unsigned char* data, uint32_t pos, uint32_t size) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8(static_cast<char>(kQuote));
  const __m128i backslash = _mm_set1_epi8(static_cast<char>(kBackslash));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i dash = _mm_set1_epi8(static_cast<char>(0xE2));
  for (; size - pos >= 16; pos += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    if (kInKey) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, dash));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return pos + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  auto hasByte = [](uint64_t word, unsigned char b) {
    uint64_t x = word ^ (kOnes * b);
    return (x - kOnes) & ~x & kHighs;
  };
  for (; size - pos >= 8; pos += 8) {
    uint64_t word;
    std::memcpy(&word, data + pos, sizeof word);
    uint64_t hits = hasByte(word, kQuote) | hasByte(word, kBackslash) | hasByte(word, kLf) | hasByte(word, kCr);
    if (kInKey) hits |= hasByte(word, 0xE2);
    if (hits != 0) break;  // the byte loop below finds which
  }
#endif
  while (pos < size && !ActsInText<kInKey>(data[pos])) ++pos;
  return pos;
}

inline uint32_t CountBits(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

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

#if defined(__SSE2__)
// The number of bytes set to 0xFF in the blocks summed into `sums` by
// _mm_sad_epu8 (255 for each).
inline uint32_t CountOfSums(__m128i sums) {
  const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
  const uint32_t high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  return low / 255 + high / 255;
}
#endif

// SkipOrdinary for a value, adding the bytes it passes over to `scan`.
uint32_t SkipValueBytes(const unsigned char* data, uint32_t pos, uint32_t size, CValueScan& scan, bool& zeroSeen) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8(static_cast<char>(kQuote));
  const __m128i backslash = _mm_set1_epi8(static_cast<char>(kBackslash));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i zero = _mm_setzero_si128();
  const __m128i percent = _mm_set1_epi8('%');
  const __m128i continuationTop = _mm_set1_epi8(static_cast<char>(0xC0));  // below it, signed: 0x80..0xBF
  const __m128i fourByteLead = _mm_set1_epi8(static_cast<char>(0xF0));     // at or above it, unsigned
  // A block without a byte that acts and without a zero byte is counted
  // whole, without a branch on what it holds: each count sums the lanes
  // of a comparison. The block that ends the run, or holds a zero, is
  // counted through masks of its bytes.
  __m128i highs = zero;
  __m128i continuationSums = zero;
  __m128i fourByteSums = zero;
  __m128i percentSums = zero;
  __m128i countSigns = zeroSeen ? zero : _mm_set1_epi8(-1);
  bool summed = false;
  uint32_t stop = kNoOffset;
  for (; size - pos >= 16; pos += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i acting = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                        _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    const __m128i zeros = _mm_cmpeq_epi8(bytes, zero);
    if (_mm_movemask_epi8(_mm_or_si128(acting, zeros)) == 0) {
      highs = _mm_or_si128(highs, bytes);
      continuationSums = _mm_add_epi64(continuationSums, _mm_sad_epu8(_mm_cmplt_epi8(bytes, continuationTop), zero));
      fourByteSums = _mm_add_epi64(
          fourByteSums, _mm_sad_epu8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, fourByteLead), bytes), zero));
      percentSums =
          _mm_add_epi64(percentSums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(bytes, percent), countSigns), zero));
      summed = true;
      continue;
    }
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(acting));
    // The bytes before the first that acts are the value's (no LF among them).
    const unsigned passed = hits != 0 ? (hits & (0u - hits)) - 1 : 0xFFFFu;
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes)) & passed;
    if (high != 0) {
      scan.highBytes = true;
      scan.continuationBytes +=
          CountBits(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, continuationTop))) & passed);
      scan.fourByteLeads += CountBits(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, fourByteLead), bytes))) & high);
    }
    if (!zeroSeen) {
      unsigned signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, percent))) & passed;
      const unsigned zeroBytes = static_cast<unsigned>(_mm_movemask_epi8(zeros)) & passed;
      if (zeroBytes != 0) {
        signs &= (zeroBytes & (0u - zeroBytes)) - 1;  // those before the first zero
        zeroSeen = true;
        countSigns = zero;
      }
      scan.percentSigns += CountBits(signs);
    }
    if (hits != 0) {
      stop = pos + static_cast<uint32_t>(__builtin_ctz(hits));
      break;
    }
  }
  if (summed) {
    if (_mm_movemask_epi8(highs) != 0) scan.highBytes = true;
    scan.continuationBytes += CountOfSums(continuationSums);
    scan.fourByteLeads += CountOfSums(fourByteSums);
    scan.percentSigns += CountOfSums(percentSums);
  }
  if (stop != kNoOffset) return stop;
#else
  // Eight bytes at a time in a word up to the first that acts, with exact
  // masks of the bytes equal to one value.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  auto equal = [](uint64_t word, unsigned char b) {
    uint64_t x = word ^ (kOnes * b);
    return ~(((x & kLows) + kLows) | x | kLows);  // the top bit of each byte equal to b
  };
  // The number of bytes whose top bit `marks` has set.
  auto count = [](uint64_t marks) { return static_cast<uint32_t>(((marks >> 7) * kOnes) >> 56); };
  const uint32_t stop = SkipOrdinary<false>(data, pos, size);
  uint64_t high = 0;
  for (; stop - pos >= 8; pos += 8) {
    uint64_t word;
    std::memcpy(&word, data + pos, sizeof word);
    if (!zeroSeen && equal(word, 0) != 0) break;  // the byte loop below takes it from the zero's word on
    const uint64_t highs = word & kHighs;
    if (highs != 0) {
      high |= highs;
      // Top bits 10: continuation bytes; top four bits set: four-byte leads.
      scan.continuationBytes += count(highs & ~(word << 1));
      scan.fourByteLeads += count(highs & (word << 1) & (word << 2) & (word << 3));
    }
    if (zeroSeen) continue;
    uint64_t signs = equal(word, '%');
    if (signs != 0) scan.percentSigns += count(signs);
  }
  if (high != 0) scan.highBytes = true;
  for (; pos < stop; ++pos) ScanValueByte(data[pos], scan, zeroSeen);
  return stop;
#endif
  for (; pos < size && !ActsInText<false>(data[pos]); ++pos) ScanValueByte(data[pos], scan, zeroSeen);
  return pos;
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
    while (pos_ < size_) {
      switch (state_) {
        case State::kBetween: Between(); break;
        case State::kKey: Text<true>(); break;
        case State::kValue: Text<false>(); break;
        case State::kAfterKey: AfterKey(); break;
        case State::kAfterEquals: AfterEquals(); break;
      }
    }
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

  // Whitespace passes, a run of it at once.
  void SkipWhitespace() {
    while (pos_ < size_ && IsWhitespace(data_[pos_])) ++pos_;
  }

  void Between() {
    SkipWhitespace();
    if (pos_ >= size_) return;
    unsigned char b = data_[pos_];
    if (b == kQuote) {
      keyBytes_ = nullptr;
      keyCount_ = 0;
      keyLineFeed_ = false;
      entryStart_ = pos_;
      StartText(++pos_);
      state_ = State::kKey;
    } else if (b == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/') {
      uint32_t start = pos_;
      uint32_t resume = SkipLine();
      consumer_.OnComment(start, resume);
      pos_ = resume;
    } else {
      Fail(ParseErrorKind::kUnexpectedByte);
    }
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
  // line break or the end of the data.
  template <bool kInKey>
  void Text() {
    for (;;) {
      // Ordinary bytes run on until one of the bytes that the text acts upon.
      if (kInKey) {
        pos_ = SkipOrdinary<true>(data_, pos_, size_);
      } else {
        pos_ = SkipValueBytes(data_, pos_, size_, scan_, zeroSeen_);
      }
      if (pos_ >= size_) return;
      unsigned char b = data_[pos_];
      if (b == kQuote) {
        AppendRun(pos_);
        if (kInKey) {
          keyCount_ = EndText();
          keyBytes_ = TextBytes(keyCount_);
          state_ = State::kAfterKey;
          ++pos_;
        } else {
          int32_t valueCount = EndText();
          const CByteString key = CByteString::Borrow(keyBytes_, keyCount_);
          const CByteString value = CByteString::Borrow(TextBytes(valueCount), valueCount);
          consumer_.OnPair({key, value, scan_, entryStart_, valueStart_, pos_, keyLineFeed_});
          state_ = State::kBetween;
          stopped_ = consumer_.status();
          pos_ = stopped_.ok() ? pos_ + 1 : size_;
        }
        return;
      }
      if (b == kBackslash) {
        AppendRun(pos_);
        const unsigned char e = data_[pos_ + 1];  // data_[size_] is there
        if (pos_ + 1 < size_ && e != kLf && e != kCr) {
          // An escaped byte, decoded in its place, begins the next run.
          const unsigned char decoded = DecodeEscapeLetter(e);
          data_[pos_ + 1] = decoded;
          if (kInKey) {
            keyLineFeed_ = keyLineFeed_ || decoded == kLf;
          } else {
            ScanValueByte(decoded, scan_, zeroSeen_);
          }
          runStart_ = pos_ + 1;
          pos_ += 2;
        } else {
          Escape();
        }
      } else if (b == kLf || b == kCr) {
        Fail(kInKey ? ParseErrorKind::kLineBreakInKey : ParseErrorKind::kLineBreakInValue);
        return;
      } else if (pos_ + 2 < size_ && data_[pos_ + 1] == 0x80 && data_[pos_ + 2] == 0x93) {
        // En dash in a key: stored as the single byte 0x96.
        AppendRun(pos_);
        data_[out_++] = 0x96;
        pos_ += 3;
        runStart_ = pos_;
      } else {
        ++pos_;  // an E2 that begins no en dash is an ordinary byte
      }
    }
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

  void AfterKey() {
    SkipWhitespace();
    if (pos_ >= size_) return;
    unsigned char b = data_[pos_];
    if (b == '=') {
      state_ = State::kAfterEquals;
      ++pos_;
      AfterEquals();
    } else {
      Fail(ParseErrorKind::kExpectedEquals);
    }
  }

  void AfterEquals() {
    SkipWhitespace();
    if (pos_ >= size_) return;
    unsigned char b = data_[pos_];
    if (b == kQuote) {
      valueStart_ = pos_;
      StartText(++pos_);
      scan_ = CValueScan();
      zeroSeen_ = false;
      state_ = State::kValue;
    } else {
      Fail(ParseErrorKind::kExpectedValue);
    }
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
