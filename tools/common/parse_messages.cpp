/*
 * Words a parse error as one message: what is wrong, then what the library does about it.
 * DescribeParseError gathers the clauses in the order of events (entry dropped, text skipped, line
 * where reading goes on), joins them and puts the text from What in front. Offsets become line
 * numbers through the map, so error, file and map must all belong to the same bytes.
 */
#include "parse_messages.h"

#include <vector>

#include "escape.h"

namespace tkcheck {

namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Apart from the line breaks and the end of file, these kinds read the byte at error.offset, which
// must then lie inside the file.
std::string What(const tk::CParseError& error, std::string_view file, const CSourceMap& map) {
  switch (error.kind) {
    case tk::ParseErrorKind::kUnexpectedByte:
      if (file[error.offset] == '/') return "a single '/' does not begin a comment";
      return "unexpected " + DescribeCharacter(file, error.offset) + " between entries";
    case tk::ParseErrorKind::kLineBreakInKey:
      return "line break inside the key (closing quotation mark missing?)";
    case tk::ParseErrorKind::kLineBreakInValue:
      return "line break inside the value (closing quotation mark missing?)";
    case tk::ParseErrorKind::kExpectedEquals:
      if (file[error.offset] == '"') return "expected '=' after the key, found the start of another text";
      return "expected '=' after the key, found " + DescribeCharacter(file, error.offset);
    case tk::ParseErrorKind::kExpectedValue:
      return "expected a quoted value after '=', found " + DescribeCharacter(file, error.offset);
    case tk::ParseErrorKind::kEndInsideEntry:
      return "the file ends at line " + std::to_string(map.LineOf(error.offset)) + " inside this entry";
  }
  return "parse error";
}

std::string Lines(uint32_t from, uint32_t to) {
  return from == to ? "line " + std::to_string(from)
                    : "lines " + std::to_string(from) + " to " + std::to_string(to);
}

// The lines the skip passes over that hold more than whitespace, or "".
std::string Skipped(const tk::CParseError& error, std::string_view file, const CSourceMap& map) {
  if (error.kind == tk::ParseErrorKind::kEndInsideEntry) return {};
  // The search starts after the offending byte, which What already describes, and resumeAt is the
  // first byte not skipped. Trimming whitespace at both ends keeps blank lines from widening the
  // range.
  size_t from = static_cast<size_t>(error.offset) + 1, to = error.resumeAt;
  while (from < to && IsWhitespace(file[from])) ++from;
  while (to > from && IsWhitespace(file[to - 1])) --to;
  if (from >= to) return {};
  uint32_t errorLine = map.LineOf(error.offset);
  uint32_t first = map.LineOf(static_cast<uint32_t>(from));
  // `to` is exclusive, so the last skipped byte is at to - 1; `to` itself may already be on the
  // next line.
  uint32_t last = map.LineOf(static_cast<uint32_t>(to - 1));
  std::string text;
  if (first == errorLine) {
    text = "the rest of line " + std::to_string(errorLine);
    if (last > errorLine) text += " and " + Lines(errorLine + 1, last);
  } else {
    // Whole lines lost after a raw line break: say so when one held an entry.
    text = Lines(first, last);
    if (file.substr(from, to - from).find('"') != std::string_view::npos)
      text += first == last ? " with the entry on it" : " with the entries on them";
  }
  return "skips " + text;
}

// Three clauses become "a, b and c", two "a and b"; a single one stands alone.
std::string JoinClauses(const std::vector<std::string>& clauses) {
  std::string text;
  for (size_t i = 0; i < clauses.size(); ++i) {
    if (i > 0) text += i + 1 == clauses.size() ? " and " : ", ";
    text += clauses[i];
  }
  return text;
}

}  // namespace

// An entry cut off by the end of the file is reported where it begins, while What names the line
// where the file ends.
uint32_t ErrorOffset(const tk::CParseError& error) {
  return error.kind == tk::ParseErrorKind::kEndInsideEntry ? error.entryStart : error.offset;
}

std::string DescribeParseError(const tk::CParseError& error, std::string_view file, const CSourceMap& map) {
  std::vector<std::string> clauses;
  if (error.entryStart != tk::kNoOffset) {
    uint32_t entryLine = map.LineOf(error.entryStart);
    clauses.push_back(entryLine == map.LineOf(ErrorOffset(error))
                          ? "drops this entry"
                          : "drops the entry begun at line " + std::to_string(entryLine));
  }
  std::string skipped = Skipped(error, file, map);
  if (!skipped.empty()) clauses.push_back(skipped);
  // When the skip reaches the end of the file there is no line to go on at, so the clause is left
  // out.
  if (error.kind != tk::ParseErrorKind::kEndInsideEntry && error.resumeAt < file.size())
    clauses.push_back("goes on at line " + std::to_string(map.LineOf(error.resumeAt)));
  std::string message = What(error, file, map);
  if (!clauses.empty()) message += "; the library " + JoinClauses(clauses);
  return message;
}

}  // namespace tkcheck
