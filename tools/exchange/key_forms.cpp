/*
 * Keeps a key's dash that was written after a backslash apart from a plain one by holding the two
 * bytes FF FE in its place. Once a file has been read, its bytes are parsed again and each key is
 * walked twice, as stored and as written, to see which dashes were converted. Entries are matched
 * with these keys by position, retired entries and reviews by looking up their comment lines.
 * Writing turns each mark back into a backslash and a dash, while PlainKey gives just the dash.
 */
#include "key_forms.h"

#include <vector>

#include "dictionary/parser.h"
#include "language_writer.h"
#include "text_walk.h"

namespace tkexchange {

const char kUtf8Dash[] = "\xFF\xFE";

namespace {

const char kDash[] = "\xE2\x80\x93";

// The keys of the pairs in file order, with the dashes that were written
// after a backslash marked.
class CKeyCollector final : public tk::CParseConsumer {
 public:
  explicit CKeyCollector(std::string_view original) : original_(original) {}
  void OnPair(const tk::CParsedPair& parsed) override { keys.push_back(MarkedKeyAt(original_, parsed.keyStart)); }
  void OnError(const tk::CParseError&) override {}

  static std::string MarkedKeyAt(std::string_view text, uint32_t quote) {
    tkcheck::CWalkedText stored = tkcheck::WalkText(text, quote, true);
    tkcheck::CWalkedText written = tkcheck::WalkText(text, quote, false);
    // Both walks give the same bytes but where the stored one converted a
    // dash: any other E2 80 93 of the written form came through an escape.
    std::string out;
    // `w` runs over the written form and `s` over the stored one. They drift apart at a converted
    // dash, three bytes against one: for a, dash, b the dash is at 1 in both, but b is at 4 in
    // `written` and at 2 in `stored`.
    size_t s = 0;
    for (size_t w = 0; w < written.bytes.size();) {
      if (written.bytes.compare(w, 3, kDash) == 0 && s < stored.bytes.size() && !stored.convertedDash[s]) {
        out += kUtf8Dash;
        w += 3;
        s += 3;
      } else if (s < stored.bytes.size() && stored.convertedDash[s]) {
        out += kDash;
        w += 3;
        s += 1;
      } else {
        out += written.bytes[w];
        ++w;
        ++s;
      }
    }
    return out;
  }

  std::vector<std::string> keys;

 private:
  std::string_view original_;
};

std::vector<std::string> MarkedKeys(std::string_view text) {
  CKeyCollector collector(text);
  std::string scratch(text);
  // Taken before the NUL is added, so that the NUL is not counted as text. The parser gets this
  // copy, while the collector reads the keys from `text` at the same offsets.
  uint32_t size = static_cast<uint32_t>(scratch.size());
  scratch.push_back('\0');
  (void)tk::ParseLanguageBytes(&scratch[0], size, collector).ok();  // errors cost the keys, as in the model
  return std::move(collector.keys);
}

std::string_view LineAt(std::string_view bytes, const std::vector<size_t>& starts, uint32_t line) {
  // Lines count from 1. A number outside the file gives an empty view, which also ends the upward
  // search for a review line.
  if (line == 0 || line > starts.size()) return {};
  size_t from = starts[line - 1];
  size_t to = line < starts.size() ? starts[line] : bytes.size();
  return bytes.substr(from, to - from);
}

// The key of the pair in a comment line of the form "// MARK"key" = ...".
bool MarkedCommentKey(std::string_view line, const char* mark, std::string& key) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line.compare(at, 2, "//") != 0) return false;
  std::string_view rest = line.substr(at + 2);
  std::string_view prefix(mark);
  if (rest.substr(0, prefix.size()) != prefix) return false;
  // What follows the mark is parsed as a language text of its own; anything but exactly one pair
  // is no match.
  std::vector<std::string> keys = MarkedKeys(rest.substr(prefix.size()));
  if (keys.size() != 1) return false;
  key = keys[0];
  return true;
}

bool HasDash(const std::string& key) { return key.find(kDash) != std::string::npos; }

}  // namespace

bool MarkUtf8Dashes(const std::string& path, std::string_view bytes, tklang::CLanguageFile& file,
                    tklang::CDiagnostics& diagnostics) {
  if (bytes.find(kUtf8Dash) != std::string_view::npos) {
    diagnostics.OnFile(path, tklang::Severity::kError, "the file holds the bytes FF FE, which no UTF-8 text has");
    return false;
  }
  std::vector<std::string> keys = MarkedKeys(bytes);
  // Keys and entries are paired by position alone, so when the counts differ no entry's key is
  // touched.
  if (keys.size() == file.entries.size()) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (HasDash(file.entries[i].pair.key)) file.entries[i].pair.key = keys[i];
    }
  }
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') starts.push_back(i + 1);
  }
  std::string key;
  for (tklang::CEntry& retired : file.retired) {
    if (HasDash(retired.pair.key) && MarkedCommentKey(LineAt(bytes, starts, retired.line), " retired: ", key))
      retired.pair.key = key;
  }
  for (tklang::CEntry& entry : file.entries) {
    if (!entry.review || !HasDash(entry.review->key)) continue;
    // The review line the reader took: the last one of the block above.
    for (uint32_t line = entry.line - 1; line >= 1; --line) {
      std::string_view text = LineAt(bytes, starts, line);
      if (text.find("//") == std::string_view::npos) break;
      if (MarkedCommentKey(text, " review: ", key)) {
        entry.review->key = key;
        break;
      }
    }
  }
  return true;
}

std::string WriteMarkedLanguageFile(const tklang::CLanguageFile& file) {
  std::string written = tklang::WriteLanguageFile(file);
  std::string out;
  out.reserve(written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    // At the last byte the comparison sees one byte only, which cannot equal the two of the mark.
    if (written.compare(i, 2, kUtf8Dash) == 0) {
      out += "\\";
      out += kDash;
      ++i;
    } else {
      out += written[i];
    }
  }
  return out;
}

std::string PlainKey(std::string_view key) {
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key.compare(i, 2, kUtf8Dash) == 0) {
      out += kDash;
      ++i;
    } else {
      out += key[i];
    }
  }
  return out;
}

}  // namespace tkexchange
