#include "language_reader.h"

#include <algorithm>
#include <new>
#include <vector>

#include "carriage_returns.h"
#include "dictionary/file_reader.h"
#include "dictionary/parser.h"
#include "parse_messages.h"
#include "source_map.h"
#include "text_walk.h"

namespace tklang {

namespace {

struct CParsedItem {
  bool isPair = false;
  uint32_t start = 0;  // the comment's first solidus, or the key's opening quotation mark
  uint32_t end = 0;    // just after the comment's line break, or after the value's closing quotation mark
  CTextPair pair;
};

// Collects what the parser reports, in file order. The parse decodes in
// place, so `original` keeps the bytes as they are in the file. Memory
// running out stops the parse, and the reader raises it afterwards.
class CItemCollector final : public tk::CParseConsumer {
 public:
  explicit CItemCollector(std::string_view original) : original_(original) {}

  void OnPair(const tk::CParsedPair& parsed) override {
    Guarded([&] { AddPair(parsed); });
  }
  void OnError(const tk::CParseError& error) override {
    Guarded([&] { errors.push_back(error); });
  }
  void OnComment(uint32_t start, uint32_t end) override {
    Guarded([&] {
      CParsedItem item;
      item.start = start;
      item.end = end;
      items.push_back(std::move(item));
    });
  }
  tk::CStatus status() const noexcept override { return tk::CStatus(exhausted_ ? E_OUTOFMEMORY : S_OK); }

  void Parse(std::string scratch) {
    uint32_t size = static_cast<uint32_t>(scratch.size());
    scratch.push_back('\0');  // the parser may look at the byte after the data
    if (!tk::ParseLanguageBytes(&scratch[0], size, *this).ok()) throw std::bad_alloc();
  }

  std::vector<CParsedItem> items;
  std::vector<tk::CParseError> errors;

 private:
  template <class F>
  void Guarded(F&& f) noexcept {
    if (exhausted_) return;
    try {
      f();
    } catch (const std::bad_alloc&) {
      exhausted_ = true;
    }
  }

  void AddPair(const tk::CParsedPair& parsed) {
    CParsedItem item;
    item.isPair = true;
    item.start = parsed.keyStart;
    item.end = parsed.valueEnd + 1;
    // The key as written; the stored key may have had its en dashes converted.
    item.pair.key = tkcheck::WalkText(original_, parsed.keyStart, false).bytes;
    item.pair.value.assign(parsed.value.bytes(), parsed.value.length());
    item.pair.stored.assign(parsed.key.bytes(), parsed.key.length());
    items.push_back(std::move(item));
  }

  std::string_view original_;
  bool exhausted_ = false;
};

std::string CommentText(std::string_view bytes, const CParsedItem& item) {
  std::string_view text = bytes.substr(item.start + 2, item.end - item.start - 2);
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);  // of a CR LF line end, or more
  return std::string(text);
}

struct CPendingComment {
  std::string text;
  bool apart = false;  // a blank line stands between it and what came before
};

// Builds the model from the items, placing each comment.
class CModelBuilder {
 public:
  CModelBuilder(std::string_view bytes, const tkcheck::CSourceMap& map) : bytes_(bytes), map_(map) {}

  void Add(const CParsedItem& item) {
    uint32_t firstLine = map_.LineOf(item.start);
    bool apart = lastLine_ != 0 && firstLine > lastLine_ + 1;
    if (item.isPair) {
      AddEntry(item, apart, firstLine);
      lastLine_ = map_.LineOf(item.end - 1);
      lastWasEntry_ = true;
      return;
    }
    std::string text = CommentText(bytes_, item);
    lastLine_ = firstLine;
    CTextPair retired;
    const bool isRetired = ReadRetiredComment(text, retired);
    // A comment on the line where an entry ends is the entry's, unless it is
    // a retired entry: that one is written at the end of the file, so it is
    // read as one wherever it stands.
    if (!isRetired && lastWasEntry_ && firstLine == entryLastLine_) {
      file_.entries.back().comments.push_back(std::move(text));
      return;
    }
    lastWasEntry_ = false;
    if (isRetired) {
      CEntry entry;
      entry.pair = std::move(retired);
      entry.line = firstLine;
      entry.comments = TakeBlockAbove(apart);
      file_.retired.push_back(std::move(entry));
      return;
    }
    pending_.push_back({std::move(text), apart});
  }

  CLanguageFile Finish() {
    std::vector<std::string>& rest = file_.entries.empty() ? file_.header : file_.trailer;
    AppendLoose(rest, TakeAll());
    for (CEntry& entry : file_.entries) SortComments(entry);
    return std::move(file_);
  }

 private:
  void AddEntry(const CParsedItem& item, bool apart, uint32_t line) {
    std::vector<CPendingComment> above = TakeAll();
    if (file_.entries.empty()) {
      // The blocks apart from the first entry are the file's header.
      std::vector<CPendingComment> block = SplitBlockAbove(above, apart);
      AppendLoose(file_.header, std::move(above));
      above = std::move(block);
    }
    CEntry entry;
    entry.pair = item.pair;
    entry.line = line;
    for (CPendingComment& comment : above) entry.comments.push_back(std::move(comment.text));
    file_.entries.push_back(std::move(entry));
    entryLastLine_ = map_.LineOf(item.end - 1);
  }

  // The comments directly above a retired entry are its own; the others
  // wait for an entry below, or become the trailer.
  std::vector<std::string> TakeBlockAbove(bool apart) {
    std::vector<CPendingComment> block = SplitBlockAbove(pending_, apart);
    floating_.insert(floating_.end(), std::make_move_iterator(pending_.begin()),
                     std::make_move_iterator(pending_.end()));
    pending_.clear();
    std::vector<std::string> texts;
    for (CPendingComment& comment : block) texts.push_back(std::move(comment.text));
    return texts;
  }

  // Moves the last block of `comments` (no blank line inside it, none
  // between it and what follows) out of it.
  static std::vector<CPendingComment> SplitBlockAbove(std::vector<CPendingComment>& comments, bool apart) {
    if (apart || comments.empty()) return {};
    size_t from = comments.size() - 1;
    while (from > 0 && !comments[from].apart) --from;
    std::vector<CPendingComment> block(std::make_move_iterator(comments.begin() + static_cast<long>(from)),
                                       std::make_move_iterator(comments.end()));
    comments.erase(comments.begin() + static_cast<long>(from), comments.end());
    return block;
  }

  std::vector<CPendingComment> TakeAll() {
    std::vector<CPendingComment> all = std::move(floating_);
    all.insert(all.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    floating_.clear();
    pending_.clear();
    return all;
  }

  static void AppendLoose(std::vector<std::string>& lines, std::vector<CPendingComment> comments) {
    for (CPendingComment& comment : comments) {
      if (comment.apart && !lines.empty() && lines.back() != kBlankLine) lines.push_back(kBlankLine);
      lines.push_back(std::move(comment.text));
    }
  }

  std::string_view bytes_;
  const tkcheck::CSourceMap& map_;
  CLanguageFile file_;
  std::vector<CPendingComment> pending_;   // since the last entry or retired entry
  std::vector<CPendingComment> floating_;  // passed over by a retired entry, waiting for an entry
  uint32_t lastLine_ = 0;
  uint32_t entryLastLine_ = 0;
  bool lastWasEntry_ = false;
};

// More lines end in CR LF than in LF alone.
bool EndsLinesInCrLf(std::string_view bytes) {
  size_t crLf = 0, lf = 0;
  for (size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    ++(i > 0 && bytes[i - 1] == '\r' ? crLf : lf);
  }
  return crLf > lf;
}

}  // namespace

bool FindLinesInComment(std::string_view comment, uint32_t& at, uint32_t& lines) {
  lines = 0;
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (size_t i = comment.find('\r'); i != std::string_view::npos; i = comment.find('\r', i + 1)) {
    if (!IsBareCarriageReturn(comment, i)) continue;
    std::string_view rest = comment.substr(i + 1);
    if (std::all_of(rest.begin(), rest.end(), isSpace)) break;
    if (lines++ == 0) at = static_cast<uint32_t>(i);
  }
  return lines > 0;
}

std::string DescribeLinesInComment(uint32_t lines) {
  return "a line that ends in CR alone: the library ends a comment only at LF, so it reads the " +
         (lines == 1 ? std::string("line") : std::to_string(lines) + " lines") +
         " after it as part of this comment, and no entry there is loaded; save the file with LF or CR LF line ends";
}

CLanguageFile ReadLanguageFile(const std::string& path, std::string_view bytes, CDiagnostics& diagnostics) {
  if (bytes.size() > tk::kMaxLanguageFileBytes) {
    diagnostics.OnFile(path, Severity::kError,
                       "the file is longer than the " + std::to_string(tk::kMaxLanguageFileBytes) +
                           " bytes (16 MiB) the library reads; the rest is not read");
    bytes = bytes.substr(0, tk::kMaxLanguageFileBytes);
  }
  CItemCollector collector(bytes);
  collector.Parse(std::string(bytes));

  uint32_t firstByte = tk::StartsWithByteOrderMark(bytes.data(), static_cast<uint32_t>(bytes.size())) ? 3 : 0;
  tkcheck::CSourceMap map(bytes, firstByte);
  // Parse errors and comments that run over lines, in file order.
  std::vector<std::pair<uint32_t, std::string>> errors;
  for (const tk::CParseError& error : collector.errors)
    errors.emplace_back(tkcheck::ErrorOffset(error), tkcheck::DescribeParseError(error, bytes, map));
  for (const CParsedItem& item : collector.items) {
    uint32_t at = 0, lines = 0;
    if (!item.isPair && FindLinesInComment(bytes.substr(item.start, item.end - item.start), at, lines))
      errors.emplace_back(item.start + at, DescribeLinesInComment(lines));
  }
  std::stable_sort(errors.begin(), errors.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [offset, message] : errors) {
    tkcheck::CPosition at = map.PositionOf(offset);
    diagnostics.At(path, {at.line, at.column}, Severity::kError, message);
  }
  CModelBuilder builder(bytes, map);
  for (const CParsedItem& item : collector.items) builder.Add(item);
  CLanguageFile file = builder.Finish();
  file.byteOrderMark = firstByte == 3;
  file.crLfLineEnds = EndsLinesInCrLf(bytes);
  return file;
}

bool ParseSinglePair(std::string_view text, CTextPair& pair) {
  CItemCollector collector(text);
  collector.Parse(std::string(text));
  if (!collector.errors.empty() || collector.items.size() != 1 || !collector.items[0].isPair) return false;
  pair = std::move(collector.items[0].pair);
  return true;
}

}  // namespace tklang
