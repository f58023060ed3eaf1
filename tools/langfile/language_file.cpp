/*
 * Defines the comment lines the tools write into a language file and the two forms of a key. Each
 * kind of line has a function that builds it and one that recognises it, and the two must change
 * together. Sorting, protecting and dropping comments all go through the same recognisers, so a
 * change to one alters what is read from existing files as well as what gets escaped on writing.
 */
#include "language_file.h"

#include <algorithm>
#include <map>

#include "language_reader.h"
#include "language_writer.h"
#include "source_kind.h"

namespace tklang {

const char kBlankLine[] = "\n";

namespace {

const char kEnDash[] = "\xE2\x80\x93";
const char kReviewMark[] = " review: ";
const char kRetiredMark[] = " retired: ";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The mark must open the comment exactly and the rest must parse as one pair without errors. A
// remark such as " review: ask again" therefore stays an ordinary comment, and `pair` is untouched
// on failure.
bool ReadMarkedPair(const std::string& comment, const char* mark, CTextPair& pair) {
  const std::string prefix(mark);
  if (comment.compare(0, prefix.size(), prefix) != 0) return false;
  return ParseSinglePair(std::string_view(comment).substr(prefix.size()), pair);
}

}  // namespace

std::string NoteComment(const std::string& note) { return note.empty() ? std::string(".") : ". " + note; }
std::string ReferenceComment(const std::string& place) { return " " + place; }

bool ReadNoteComment(const std::string& comment, std::string& note) {
  if (comment.empty() || comment[0] != '.') return false;
  // Removes at most one space, the one NoteComment adds; further spaces belong to the note.
  note = comment.substr(comment.size() > 1 && comment[1] == ' ' ? 2 : 1);
  return true;
}
std::string ReviewComment(const CTextPair& pair) { return kReviewMark + EntryLine(pair); }
std::string RetiredComment(const CTextPair& pair) { return kRetiredMark + EntryLine(pair); }

bool IsExtractedSourcePath(std::string_view path) { return KindOfSource(path) != SourceKind::kUnknown; }

bool ReadReferencePath(const std::string& comment, std::string& path, std::string& place) {
  // " PATH:LINE"
  if (comment.size() < 4 || comment[0] != ' ' || IsSpace(comment[1])) return false;
  // The last colon is taken, so one inside the path, as after a drive letter, stays part of it.
  size_t colon = comment.rfind(':');
  // Demands a path of at least one character and one to nine digits, which fit 32 bits. In "
  // app.rc:17" the colon is at 7 and the size is 10, leaving two digits.
  if (colon == std::string::npos || colon < 2 || colon + 1 == comment.size() || colon + 10 < comment.size())
    return false;
  for (size_t i = colon + 1; i < comment.size(); ++i) {
    if (!IsDigit(comment[i])) return false;
  }
  std::string_view candidate = std::string_view(comment).substr(1, colon - 1);
  if (IsSpace(candidate.back()) || candidate.find('"') != std::string_view::npos || !IsExtractedSourcePath(candidate))
    return false;
  path = comment.substr(1, colon - 1);
  place = comment.substr(1);
  return true;
}

bool ReadReferenceComment(const std::string& comment, std::string& place) {
  std::string path;
  if (!ReadReferencePath(comment, path, place)) return false;
  // `place` is already filled when whitespace in the path makes this false, so use it only after
  // true.
  return std::none_of(path.begin(), path.end(), IsSpace);
}

std::string LibraryKey(const CTextPair& pair) {
  if (!pair.stored.empty() || pair.key.empty()) return pair.stored;
  return StoredKey(pair.key, {});
}

// With key "a–b–c" stored as a, 0x96, b, the three UTF-8 bytes, c, the first dash is passed over
// and the second gives offset 5. An empty stored key ends the walk at once and gives no offsets.
std::vector<size_t> Utf8Dashes(const CTextPair& pair) {
  const std::string& key = pair.key;
  const std::string& stored = pair.stored;
  std::vector<size_t> dashes;
  // The stored key differs from the written one only at en dashes: walk
  // both while they agree.
  size_t j = 0;
  for (size_t i = 0; i < key.size() && j < stored.size(); ++i, ++j) {
    if (key.compare(i, 3, kEnDash) == 0) {
      if (stored.compare(j, 3, kEnDash) == 0) {
        dashes.push_back(i);
        j += 2;
      } else if (static_cast<unsigned char>(stored[j]) != 0x96) {
        break;
      }
      i += 2;
    } else if (stored[j] != key[i]) {
      break;
    }
  }
  return dashes;
}

// The inverse of Utf8Dashes. Offsets must ascend and each must be the start of an en dash: `next`
// advances only on a match, so one wrong offset would block all that follow and turn their dashes
// into 0x96.
std::string StoredKey(std::string_view key, const std::vector<size_t>& utf8Dashes) {
  std::string stored;
  stored.reserve(key.size());
  size_t next = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key.compare(i, 3, kEnDash) == 0) {
      bool utf8 = next < utf8Dashes.size() && utf8Dashes[next] == i;
      next += utf8 ? 1 : 0;
      if (utf8) {
        stored.append(kEnDash);
      } else {
        stored += static_cast<char>(0x96);
      }
      i += 2;
    } else {
      stored += key[i];
    }
  }
  return stored;
}

CProgress CountProgress(const CLanguageFile& file) {
  // Of a key given twice the later entry counts, as in the library.
  std::map<std::string, const CEntry*> texts;
  // Assignment overwrites an earlier entry with the same key. The map points into `file.entries`,
  // which stays unchanged while it is used.
  for (const CEntry& entry : file.entries) texts[LibraryKey(entry.pair)] = &entry;
  CProgress progress;
  progress.texts = texts.size();
  for (const auto& [key, entry] : texts) {
    // A translated entry counts as translated even if it still carries a review.
    if (!entry->pair.value.empty()) {
      ++progress.translated;
    } else if (entry->review) {
      ++progress.toReview;
    }
  }
  progress.retired = file.retired.size();
  return progress;
}

std::string DescribeProgress(const CProgress& progress) {
  return std::to_string(progress.translated) + " of " + std::to_string(progress.texts) + " translated, " +
         std::to_string(progress.toReview) + " to review, " + std::to_string(progress.retired) + " retired";
}

void SortComments(CEntry& entry) {
  std::vector<std::string> lines = std::move(entry.comments);
  entry.comments.clear();
  // An index past the end means no review line was found. The last one has to be known before any
  // line is handed out, hence the separate pass.
  size_t review = lines.size();
  CTextPair pair;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (ReadReviewComment(lines[i], pair)) review = i;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string place;
    if (i == review) {
      ReadReviewComment(lines[i], pair);
      entry.review = pair;
    } else if (ReadNoteComment(lines[i], place)) {
      entry.notes.push_back(std::move(place));
    } else if (ReadReferenceComment(lines[i], place)) {
      entry.references.push_back(std::move(place));
    } else {
      entry.comments.push_back(std::move(lines[i]));
    }
  }
}

namespace {

// Mirrors how the reader classifies a line at `place`. The retired form is tested first because it
// is recognised everywhere, even among loose comments.
const char* ReadAsOwnLine(const std::string& comment, CommentPlace place) {
  CTextPair pair;
  std::string text;
  if (ReadRetiredComment(comment, pair)) return "a retired entry";
  if (place == CommentPlace::kLoose) return nullptr;
  if (ReadNoteComment(comment, text)) return "a note";
  if (ReadReferenceComment(comment, text)) return "a place";
  if (place == CommentPlace::kAboveEntry && ReadReviewComment(comment, pair)) return "a review line";
  return nullptr;
}

}  // namespace

const char* KeepAsComment(std::string& comment, CommentPlace place) {
  const char* kind = ReadAsOwnLine(comment, place);
  if (kind == nullptr) return nullptr;
  // One space can turn one form into another: ".rc:17" reads as a note, " .rc:17" as a place, and
  // only "  .rc:17" as neither. The loop ends by then, since no recogniser accepts a second
  // leading space. `kind` keeps the first reading.
  do {
    comment.insert(0, 1, ' ');
  } while (ReadAsOwnLine(comment, place) != nullptr);
  return kind;
}

// Clearing the field alone would not be enough: an earlier review line left among the comments
// would become the review the next time the file is read.
void DropReview(CEntry& entry) {
  entry.review.reset();
  CTextPair pair;
  std::vector<std::string> kept;
  for (std::string& line : entry.comments) {
    if (!ReadReviewComment(line, pair)) kept.push_back(std::move(line));
  }
  entry.comments = std::move(kept);
}

bool ReadReviewComment(const std::string& comment, CTextPair& pair) {
  return ReadMarkedPair(comment, kReviewMark, pair);
}

bool ReadRetiredComment(const std::string& comment, CTextPair& pair) {
  return ReadMarkedPair(comment, kRetiredMark, pair);
}

}  // namespace tklang
