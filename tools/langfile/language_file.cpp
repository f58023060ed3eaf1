#include "language_file.h"

#include "language_reader.h"
#include "language_writer.h"

namespace tklang {

const char kBlankLine[] = "\n";

namespace {

const char kReviewMark[] = " review: ";
const char kRetiredMark[] = " retired: ";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  note = comment.substr(comment.size() > 1 && comment[1] == ' ' ? 2 : 1);
  return true;
}
std::string ReviewComment(const CTextPair& pair) { return kReviewMark + EntryLine(pair); }
std::string RetiredComment(const CTextPair& pair) { return kRetiredMark + EntryLine(pair); }

bool ReadReferenceComment(const std::string& comment, std::string& place) {
  // " PATH:LINE", the path without whitespace.
  if (comment.size() < 4 || comment[0] != ' ') return false;
  size_t colon = comment.rfind(':');
  if (colon == std::string::npos || colon < 2 || colon + 1 == comment.size()) return false;
  for (size_t i = colon + 1; i < comment.size(); ++i) {
    if (!IsDigit(comment[i])) return false;
  }
  for (size_t i = 1; i < colon; ++i) {
    if (IsSpace(comment[i])) return false;
  }
  place = comment.substr(1);
  return true;
}

void SortComments(CEntry& entry) {
  std::vector<std::string> lines = std::move(entry.comments);
  entry.comments.clear();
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
