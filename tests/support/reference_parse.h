// A plain reading of the language-file grammar, one byte at a time, and a
// recorder of the parser's events in the same form: the parser's tests and
// its differential fuzz target compare the two lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/parser.h"
#include "dictionary/value_form.h"

namespace tktest {

// One event of a parse, as text, so that two parses compare as lists.
using Events = std::vector<std::string>;

inline std::string ScanEvent(const tk::CValueScan& scan) {
  return " scan " + std::to_string(scan.percentSigns) + (scan.highBytes ? " high" : "") + (scan.lineFeed ? " lf" : "") +
         " " + std::to_string(scan.continuationBytes) + " " + std::to_string(scan.fourByteLeads);
}

inline std::string PairEvent(const std::string& key, const std::string& value, const tk::CValueScan& scan, uint32_t keyStart,
                      uint32_t valueStart, uint32_t valueEnd, bool keyLineFeed) {
  return "pair [" + key + "] [" + value + "] " + std::to_string(keyStart) + " " + std::to_string(valueStart) + " " +
         std::to_string(valueEnd) + (keyLineFeed ? " key-lf" : "") + ScanEvent(scan);
}

// What the parse is to see of a value, read from its bytes as stored.
inline tk::CValueScan ScanOf(const std::string& value) {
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

inline std::string ErrorEvent(tk::ParseErrorKind kind, uint32_t offset, uint32_t entryStart, uint32_t resumeAt) {
  return "error " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(offset) + " " +
         std::to_string(entryStart) + " " + std::to_string(resumeAt);
}

inline std::string CommentEvent(uint32_t start, uint32_t end) {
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
class CParseRecorder final : public tk::CParseConsumer {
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

}  // namespace tktest
