/*
 * Turns an XLIFF document into language file entries with expat, and lays such entries over a base
 * language file. ReadXliff runs one CXliffParser over the whole buffer; the start, text and end
 * handlers share a depth count, the kind of text being read and one unit record. Elements fill
 * that record in whatever order they come, and the unit's end tag has AddUnit judge it as a whole.
 * MergeIntoBase then matches the units to base entries by library key, and relies on hasTarget
 * being parallel to the entries.
 */
#include <expat.h>

#include <algorithm>
#include <map>
#include <memory>

#include "escaped_form.h"
#include "utf8.h"
#include "xliff.h"

namespace tkexchange {

namespace {

using tklang::Severity;

const char kNs11[] = "urn:oasis:names:tc:xliff:document:1.1";  // read as 1.2, which it differs little from
const char kNs12[] = "urn:oasis:names:tc:xliff:document:1.2";
const char kNs20[] = "urn:oasis:names:tc:xliff:document:2.0";

// A translator's note and where it begins.
struct CComment {
  std::string text;
  tklang::CSourcePosition at;
};

// A comment of the translator's as the language file's, written at
// `place`: one that would read as another kind of line there is kept a
// comment, with a warning at `at`.
std::string KeptComment(std::string text, tklang::CommentPlace place, const std::string& path,
                        tklang::CSourcePosition at, tklang::CDiagnostics& diagnostics) {
  // The text is this function's own copy, so the caller's comment is unchanged and has to be
  // replaced by the returned one.
  if (const char* kind = tklang::KeepAsComment(text, place)) {
    diagnostics.At(path, at, Severity::kWarning,
                   std::string("a comment that reads like ") + kind +
                       " of a language file is kept as a comment, with a space before it");
  }
  return text;
}

// What the elements of one unit said, before AddUnit judges it. The has... flags tell an element
// that is empty from one that is absent, which an empty string cannot.
struct CUnit {
  uint32_t line = 0;
  std::string name;  // resname or name: the key's escaped form, if any
  std::string source, target;
  bool hasTarget = false;
  std::string state, subState;
  std::vector<CComment> comments;
  std::vector<std::string> notes, places;
  bool hasReviewSource = false;
  std::string reviewSource, reviewTarget;
  bool hasReviewTarget = false;
  std::string contextFile, contextLine;
  bool header = false;
};

// One instance reads one document: version_, files_, failed_ and seen_ are never reset. parser_
// and result_ are borrowed and point to live objects only while Parse runs.
class CXliffParser {
 public:
  CXliffParser(const std::string& path, tklang::CDiagnostics& diagnostics) : path_(path), diagnostics_(diagnostics) {}

  // A false return does not empty the result: units finished before the error stay in it. Faults
  // that set failed_ do not stop the parse, so later ones are reported as well.
  bool Parse(std::string_view bytes, CXliffRead& result) {
    // With ' ' as separator expat gives a name as namespace, space, local name, which Local
    // splits.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS("UTF-8", ' '), XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    parser_ = parser.get();
    result_ = &result;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &CXliffParser::OnStart, &CXliffParser::OnEnd);
    XML_SetCharacterDataHandler(parser_, &CXliffParser::OnText);
    if (XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_ERROR) {
      At(Severity::kError, std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(parser_)));
      return false;
    }
    if (version_ == 0) {
      diagnostics_.OnFile(path_, Severity::kError, "no <xliff> element of version 1.1, 1.2 or 2.0");
      return false;
    }
    return !failed_;
  }

 private:
  // With version 12, kNs12 + " note" gives "note" and sets ours; with version 20 the same name is
  // not ours. A name without a namespace comes back whole and is not ours. While the version is
  // still 0 every namespace passes, so Start compares the root's itself.
  static std::string Local(const XML_Char* name, bool& ours, int version) {
    std::string full(name);
    size_t space = full.find(' ');
    if (space == std::string::npos) {
      ours = false;
      return full;
    }
    std::string ns = full.substr(0, space);
    ours = (version == 12 && ns == kNs12) || (version == 11 && ns == kNs11) || (version == 20 && ns == kNs20) ||
           version == 0;
    return full.substr(space + 1);
  }

  // The list alternates names and values and ends with a null. An absent attribute and an empty
  // one both give "".
  static std::string AttributeOf(const XML_Char** attributes, const char* name) {
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
      std::string key(attributes[i]);
      if (key == name) return attributes[i + 1];
    }
    return "";
  }

  // expat counts lines from 1 but columns from 0, so only the column is raised.
  tklang::CSourcePosition Here() const {
    return {static_cast<uint32_t>(XML_GetCurrentLineNumber(parser_)),
            static_cast<uint32_t>(XML_GetCurrentColumnNumber(parser_) + 1)};
  }
  void At(Severity severity, const std::string& message) { diagnostics_.At(path_, Here(), severity, message); }

  // Where text belongs at this point, or null where it is dropped. <source> and <target> also
  // occur inside <alt-trans>, so inAlt_ chooses between the current pair and the old one. Notes
  // and contexts share buffer_, because their kind is acted on only at the end tag.
  std::string* TextTarget() {
    switch (text_) {
      case kSource: return inAlt_ ? &unit_.reviewSource : &unit_.source;
      case kTarget: return inAlt_ ? &unit_.reviewTarget : &unit_.target;
      case kNote: case kContext: return &buffer_;
      default: return nullptr;
    }
  }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<CXliffParser*>(data)->Start(name, attributes);
  }
  static void OnEnd(void* data, const XML_Char* name) { static_cast<CXliffParser*>(data)->End(name); }
  static void OnText(void* data, const XML_Char* text, int length) {
    CXliffParser* self = static_cast<CXliffParser*>(data);
    // expat may deliver one run of text in several pieces, so it is appended and never assigned.
    if (std::string* target = self->TextTarget(); target != nullptr && self->skipDepth_ == 0)
      target->append(text, static_cast<size_t>(length));
  }

  // The depth is counted even inside a skipped part, because End lowers it for each element. A
  // branch drops an element with its content by setting skipDepth_ to the current depth: for one
  // at depth 6, a child at 7 returns early here, and End clears the mark when depth 6 closes.
  void Start(const XML_Char* rawName, const XML_Char** attributes) {
    ++depth_;
    bool ours = false;
    std::string name = Local(rawName, ours, version_);
    if (skipDepth_ > 0) return;
    if (version_ == 0) {
      std::string version = AttributeOf(attributes, "version");
      if (name == "xliff" && version == "1.2" && std::string(rawName).find(kNs12) == 0) version_ = 12;
      if (name == "xliff" && version == "1.1" && std::string(rawName).find(kNs11) == 0) version_ = 11;
      if (name == "xliff" && version == "2.0" && std::string(rawName).find(kNs20) == 0) version_ = 20;
      if (version_ == 0) {
        At(Severity::kError, "not XLIFF 1.1, 1.2 or 2.0 (the root is <" + name + "> of version \"" + version + "\")");
        failed_ = true;
        skipDepth_ = depth_;
        return;
      }
      result_->targetLanguage = AttributeOf(attributes, version_ != 20 ? "target-language" : "trgLang");
      return;
    }
    // An element of another namespace is dropped with its content, so a tool's own <note> or
    // <target> is not taken for XLIFF's.
    if (!ours) {
      skipDepth_ = depth_;
      return;
    }
    if (name == "file") {
      if (++files_ == 2) At(Severity::kWarning, "a second <file>: its units are imported too");
      if (version_ != 20 && result_->targetLanguage.empty())
        result_->targetLanguage = AttributeOf(attributes, "target-language");
    } else if (name == "trans-unit" || name == "unit") {
      // A fresh record keeps the previous unit's notes, state and review out of this one.
      unit_ = CUnit();
      unit_.line = static_cast<uint32_t>(XML_GetCurrentLineNumber(parser_));
      unit_.name = AttributeOf(attributes, name == "unit" ? "name" : "resname");
      // A PO header that a converter made a unit of holds no entry.
      unit_.header = AttributeOf(attributes, "restype") == "x-gettext-domain-header";
      inUnit_ = true;
    } else if (name == "segment") {
      unit_.state = AttributeOf(attributes, "state");
      unit_.subState = AttributeOf(attributes, "subState");
    } else if (name == "source" && (inUnit_)) {
      text_ = kSource;
    } else if (name == "target" && inUnit_) {
      text_ = kTarget;
      if (!inAlt_) {
        unit_.hasTarget = true;
        // In 1.2 the state stands on the target, in 2.0 on the segment. The state of an
        // <alt-trans> target is not read, so it cannot replace the unit's.
        if (version_ != 20) unit_.state = AttributeOf(attributes, "state");
      } else {
        unit_.hasReviewTarget = true;
      }
    } else if (name == "alt-trans") {
      if (unit_.hasReviewSource) {
        At(Severity::kWarning, "a second <alt-trans>: only the first is kept, as the review pair");
        skipDepth_ = depth_;
        return;
      }
      inAlt_ = true;
      unit_.hasReviewSource = true;
    } else if (name == "note") {
      text_ = kNote;
      buffer_.clear();
      noteAt_ = Here();
      noteKind_ = AttributeOf(attributes, version_ != 20 ? "from" : "category");
    } else if (name == "context" && inUnit_) {
      text_ = kContext;
      buffer_.clear();
      noteKind_ = AttributeOf(attributes, "context-type");
    } else if (name == "cp" || name == "ph") {
      AddCode(name, attributes);
      // Set after AddCode: the element stands for one character, and text inside it must not be
      // added too.
      skipDepth_ = depth_;
    } else if (text_ == kSource || text_ == kTarget) {
      // These three wrap ordinary text: the tags go, the text within still reaches the source or
      // target. Other inline elements are dropped with their content.
      if (name != "g" && name != "mrk" && name != "pc") {
        At(Severity::kWarning, "the inline code <" + name + "> has no place in a language file and is left out");
        skipDepth_ = depth_;
      }
    }
  }

  void AddCode(const std::string& name, const XML_Char** attributes) {
    std::string code = name == "cp" ? AttributeOf(attributes, "hex") : AttributeOf(attributes, "ctype");
    const std::string prefix = "x-tolka2-cp-";
    if (name == "ph") {
      if (code.compare(0, prefix.size(), prefix) != 0) {
        At(Severity::kWarning, "the inline code <ph> has no place in a language file and is left out");
        return;
      }
      code = code.substr(prefix.size());
    }
    unsigned long value = 0;
    // Six digits hold the largest code point, 10FFFF.
    bool ok = !code.empty() && code.size() <= 6;
    for (char c : code) {
      // Or-ing 0x20 lowers a letter, so both cases read alike: "001F" gives 0, 0, 1 and then 1 *
      // 16 + 15 = 31.
      int d = std::isxdigit(static_cast<unsigned char>(c)) ? (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10) : -1;
      if (d < 0) ok = false;
      value = value * 16 + static_cast<unsigned long>(d < 0 ? 0 : d);
    }
    // D800 to DFFF are surrogate halves, which are no characters and have no UTF-8 form.
    if (!ok || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
      At(Severity::kError, "a code point that is not one: " + code);
      failed_ = true;
      return;
    }
    if (std::string* target = TextTarget()) *target += value == 0 ? std::string(1, '\0') : tkcheck::EncodeUtf8(static_cast<uint32_t>(value));
  }

  void End(const XML_Char* rawName) {
    bool ours = false;
    std::string name = Local(rawName, ours, version_);
    if (skipDepth_ > 0) {
      if (skipDepth_ == depth_) skipDepth_ = 0;
      --depth_;
      return;
    }
    --depth_;
    if (name == "source" || name == "target") {
      text_ = kNone;
    } else if (name == "alt-trans") {
      inAlt_ = false;
    } else if (name == "note") {
      text_ = kNone;
      EndNote();
    } else if (name == "context" && inUnit_) {
      text_ = kNone;
      if (noteKind_ == "sourcefile") unit_.contextFile = buffer_;
      if (noteKind_ == "linenumber") unit_.contextLine = buffer_;
    } else if (name == "context-group" && inUnit_) {
      // The two contexts may come in either order, so the place is made when the group closes:
      // "src/a.c" and "12" give "src/a.c:12", a file alone gives just the file. Clearing both
      // keeps this group's line off the next group's file.
      if (!unit_.contextFile.empty())
        unit_.places.push_back(unit_.contextFile + (unit_.contextLine.empty() ? "" : ":" + unit_.contextLine));
      unit_.contextFile.clear();
      unit_.contextLine.clear();
    } else if (name == "trans-unit" || name == "unit") {
      inUnit_ = false;
      AddUnit();
    }
  }

  // Files a finished note by its kind and by whether a unit is open. The two "-blank" kinds
  // restore the marker of a blank line, which an empty text could not tell from an empty comment.
  // A note of an unknown kind gets a space in front: "check this" becomes " check this".
  void EndNote() {
    tklang::CLanguageFile& file = result_->file;
    if (!inUnit_) {
      const auto kept = [&](std::string text) {
        return KeptComment(std::move(text), tklang::CommentPlace::kLoose, path_, noteAt_, diagnostics_);
      };
      if (noteKind_ == "header") file.header.push_back(kept(buffer_));
      else if (noteKind_ == "header-blank") file.header.push_back(tklang::kBlankLine);
      else if (noteKind_ == "trailer") file.trailer.push_back(kept(buffer_));
      else if (noteKind_ == "trailer-blank") file.trailer.push_back(tklang::kBlankLine);
      else file.header.push_back(kept(" " + buffer_));
      return;
    }
    if (noteKind_ == "developer") {
      unit_.notes.push_back(buffer_);
    } else if (noteKind_ == "location") {
      unit_.places.push_back(buffer_);
    } else if (noteKind_ == "review-source") {
      // Fills the same fields as an <alt-trans>, so AddUnit treats both versions alike.
      unit_.hasReviewSource = true;
      unit_.reviewSource = buffer_;
    } else if (noteKind_ == "review-target") {
      unit_.hasReviewTarget = true;
      unit_.reviewTarget = buffer_;
    } else if (noteKind_ == "translator") {
      unit_.comments.push_back({buffer_, noteAt_});
    } else {
      // A note a CAT tool or a reviewer added: a comment of the translator's.
      unit_.comments.push_back({" " + buffer_, noteAt_});
    }
  }

  // A target that is not final work: in 1.2 every needs-* state and "new"
  // (a converter's fuzzy entry is a target that needs translation), in 2.0
  // a target still in the initial state.
  bool NeedsReview() const {
    // The first six characters decide, so "needs-translation" and "needs-l10n" both match. A
    // target without a state counts as final in either version.
    if (version_ != 20) return unit_.state.compare(0, 6, "needs-") == 0 || unit_.state == "new";
    return unit_.subState == "tolka2:review" || unit_.state == "initial";
  }

  void AddUnit() {
    if (unit_.header) return;
    tklang::CEntry entry;
    entry.line = unit_.line;
    if (!unit_.name.empty()) {
      // When there is a name, the key comes from it alone and the source text is not consulted. A
      // name that is no escaped form fails the import; there is no fallback to the source.
      if (!ReadEscapedKeyForm(unit_.name, entry.pair)) {
        diagnostics_.At(path_, {unit_.line, 1}, Severity::kError, "the unit's name is no escaped key: " + unit_.name);
        failed_ = true;
        return;
      }
    } else {
      entry.pair.key = unit_.source;
    }
    if (entry.pair.key.empty()) {
      diagnostics_.At(path_, {unit_.line, 1}, Severity::kWarning, "a unit with an empty source is left out");
      return;
    }
    entry.notes = unit_.notes;
    entry.references = unit_.places;
    std::string target = unit_.hasTarget ? unit_.target : "";
    // A target awaiting review becomes the old translation and the entry's own value stays empty.
    // Source "Open" with target "Öffnen" in state needs-review-translation gives value "" and the
    // review pair "Open", "Öffnen"; an old text in the unit would replace "Open" in that pair.
    if (NeedsReview() && !target.empty()) {
      tklang::CTextPair old;
      old.key = unit_.hasReviewSource ? unit_.reviewSource : entry.pair.key;
      old.value = target;
      entry.review = old;
    } else {
      entry.pair.value = target;
      // A final target can still carry an old pair; the entry then keeps both.
      if (unit_.hasReviewSource) {
        tklang::CTextPair old;
        old.key = unit_.reviewSource;
        old.value = unit_.reviewTarget;
        entry.review = old;
      }
    }
    std::string libraryKey = tklang::LibraryKey(entry.pair);
    auto found = seen_.find(libraryKey);
    // The first unit of a text wins. failed_ stays unset here, but the reported error still makes
    // ReadXliff's result not ok.
    if (found != seen_.end()) {
      diagnostics_.At(path_, {unit_.line, 1}, Severity::kError,
                      "the same text as the unit at line " + std::to_string(found->second) +
                          "; the library holds one translation of a text: that one is imported");
      return;
    }
    // The entry's own review stands below its comments.
    tklang::CommentPlace place =
        entry.review ? tklang::CommentPlace::kAboveReviewedEntry : tklang::CommentPlace::kAboveEntry;
    for (const CComment& comment : unit_.comments)
      entry.comments.push_back(KeptComment(comment.text, place, path_, comment.at, diagnostics_));
    seen_[libraryKey] = unit_.line;
    // Both vectors grow together, after the last early return, so hasTarget[i] belongs to
    // entries[i].
    result_->file.entries.push_back(std::move(entry));
    result_->hasTarget.push_back(unit_.hasTarget);
  }

  enum TextKind { kNone, kSource, kTarget, kNote, kContext };

  const std::string& path_;
  tklang::CDiagnostics& diagnostics_;
  XML_Parser parser_ = nullptr;
  CXliffRead* result_ = nullptr;
  int version_ = 0;
  int depth_ = 0;
  int skipDepth_ = 0;
  int files_ = 0;
  bool failed_ = false;
  bool inUnit_ = false;
  bool inAlt_ = false;
  TextKind text_ = kNone;
  CUnit unit_;
  std::string buffer_, noteKind_;
  tklang::CSourcePosition noteAt_;
  std::map<std::string, uint32_t> seen_;
};

}  // namespace

CXliffRead ReadXliff(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics) {
  CXliffRead result;
  size_t before = diagnostics.errors();
  // Parse has to stand left of the &&, so that the errors it reports are in the count. Comparing
  // with the count from before leaves out errors the caller had already collected.
  result.ok = CXliffParser(path, diagnostics).Parse(bytes, result) && diagnostics.errors() == before;
  return result;
}

tklang::CLanguageFile MergeIntoBase(const tklang::CLanguageFile& base, const CXliffRead& units,
                                    const std::string& path, tklang::CDiagnostics& diagnostics) {
  tklang::CLanguageFile merged = base;
  std::map<std::string, size_t> at;
  // emplace leaves a key that is present alone, so of two base entries with the same key the first
  // takes the unit. Indexes are stored because push_back below may move the entries.
  for (size_t i = 0; i < merged.entries.size(); ++i) at.emplace(tklang::LibraryKey(merged.entries[i].pair), i);
  for (size_t u = 0; u < units.file.entries.size(); ++u) {
    const tklang::CEntry& unit = units.file.entries[u];
    auto found = at.find(tklang::LibraryKey(unit.pair));
    if (found == at.end()) {
      diagnostics.At(path, {unit.line, 1}, Severity::kWarning,
                     "a unit whose text the language file does not have: added at its end");
      merged.entries.push_back(unit);
      continue;
    }
    tklang::CEntry& entry = merged.entries[found->second];
    // Only the translation and the review are left alone; the unit's comments are still merged
    // below.
    if (!units.hasTarget[u]) {
      // The entry stays as it is.
    } else if (unit.pair.value.empty() && !unit.review && !entry.pair.value.empty()) {
      diagnostics.At(path, {unit.line, 1}, Severity::kWarning,
                     "the unit has an empty target for a text the language file translates: the old translation "
                     "is kept for review");
      // The pair is copied before its value is cleared, or the old translation would be gone.
      entry.review = entry.pair;
      entry.pair.value.clear();
    } else {
      entry.pair.value = unit.pair.value;
      // A unit's old text is UTF-8 text: where it is the base's, the base's
      // form of its dashes stays.
      bool sameOld = unit.review && entry.review && unit.review->key == entry.review->key;
      // Copied out first, since the next assignment replaces the whole review pair.
      std::string stored = sameOld ? entry.review->stored : std::string();
      entry.review = unit.review;
      if (sameOld) entry.review->stored = stored;
    }
    // Without a review line of its own, the entry's comments of that form
    // (the base's, or the unit's) would become one.
    const auto kept = [&](const std::string& comment) {
      if (entry.review) return comment;
      return KeptComment(comment, tklang::CommentPlace::kAboveEntry, path, {unit.line, 1}, diagnostics);
    };
    for (std::string& comment : entry.comments) comment = kept(comment);
    for (const std::string& comment : unit.comments) {
      std::string text = kept(comment);
      // Compared after kept has run, in the form the entry holds its comments, so one already
      // there in that form is not added twice.
      if (std::find(entry.comments.begin(), entry.comments.end(), text) == entry.comments.end())
        entry.comments.push_back(std::move(text));
    }
  }
  return merged;
}

}  // namespace tkexchange
