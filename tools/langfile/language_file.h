// A language file as the tools see it: entries in order with the comments
// that belong to them, the file's own comments at its head and foot, and
// the retired entries the file keeps as comments for a later version.
//
// Comment lines are kept as the bytes after their "//". Above an entry the
// tools write, in this order, the translator's comments, the developer's
// notes for translators found in the sources ("//. TRANSLATORS: ..."), one
// reference line per place the text comes from ("// app.rc:17"), and a review line
// ("// review: "old text" = "old translation"") for a reworded text. A retired
// entry is a line "// retired: "text" = "translation"" after the entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tklang {

struct CTextPair {
  std::string key;    // as written: escapes decoded, characters as in the file (UTF-8)
  std::string value;  // the stored bytes
  // The key as the library stores it: an en dash as the host's 0x96, one
  // written "\–" as its UTF-8 bytes. Empty for a pair a tool made: its en
  // dashes are then all the host's.
  std::string stored;
};

// The bytes the library looks the key up by: what tells two keys apart.
std::string LibraryKey(const CTextPair& pair);

// The offsets in `pair.key` of the en dashes the library keeps as UTF-8
// (those written "\–"), in order; none for a pair a tool made.
std::vector<size_t> Utf8Dashes(const CTextPair& pair);

// The stored form of `key`: the en dashes at the offsets `utf8Dashes` kept
// as UTF-8, every other one the host's 0x96.
std::string StoredKey(std::string_view key, const std::vector<size_t>& utf8Dashes);

struct CEntry {
  CTextPair pair;
  std::vector<std::string> comments;    // the translator's comment lines
  std::vector<std::string> notes;       // for translators, from the sources: "TRANSLATORS: ..."
  std::vector<std::string> references;  // "app.rc:17"
  std::optional<CTextPair> review;      // an old pair for a reworded text
  uint32_t line = 0;                    // of the key in the file read; 0 for an entry made by a tool
};

// In the header and the trailer, a blank line between comments.
extern const char kBlankLine[];  // "\n": no comment holds a line break

struct CLanguageFile {
  bool byteOrderMark = false;        // the file begins with a UTF-8 byte-order mark
  bool crLfLineEnds = false;         // its lines end in CR LF
  std::vector<std::string> header;   // comment lines before the first entry, apart from it
  std::vector<CEntry> entries;
  std::vector<std::string> trailer;  // comment lines after the last entry that belong to none
  std::vector<CEntry> retired;       // no references or review of their own
};

// How far a translation is: its texts (each key once, as the library
// holds it), those with a translation, those waiting for review (no
// translation, an old pair above them) and the retired entries.
struct CProgress {
  size_t texts = 0;
  size_t translated = 0;
  size_t toReview = 0;
  size_t retired = 0;
};
CProgress CountProgress(const CLanguageFile& file);
// "40 of 43 translated, 2 to review, 3 retired"
std::string DescribeProgress(const CProgress& progress);

// Comment lines, as the bytes after "//".
std::string NoteComment(const std::string& note);                 // ". TRANSLATORS: ..."
std::string ReferenceComment(const std::string& place);           // " app.rc:17"
std::string ReviewComment(const CTextPair& pair);                  // " review: "..." = "...""
std::string RetiredComment(const CTextPair& pair);                 // " retired: "..." = "...""

// Sorts an entry's comment lines, all in `comments` as they stand in the
// file, into the translator's, the notes and the references (every line of those forms)
// and the review (the last line of that form; earlier ones stay the
// translator's, as the writer puts them above the references).
void SortComments(CEntry& entry);

// Where a translator's comment stands in a language file: above an entry,
// above one with a review line of its own (written below the comments, so
// that a line of that form among them stays a comment), or loose (in the
// header, the trailer, above a retired entry), where only a retired entry's
// form is read as something else.
enum class CommentPlace { kAboveEntry, kAboveReviewedEntry, kLoose };

// Keeps `comment`, to be written at `place`, a comment for the reader: one
// it would take for one of the tools' own lines gets a space before it
// ("  review: ..."), or two where one space makes a place of it (".rc:17").
// Returns what the reader would have taken it for ("a note", "a place", "a
// review line", "a retired entry"), or nullptr when it is left as it is.
const char* KeepAsComment(std::string& comment, CommentPlace place);

// A translated text needs no review: the review and every line of its
// form among the comments go.
void DropReview(CEntry& entry);

// Recognises the tools' own comment lines; the translator's are neither.
bool ReadNoteComment(const std::string& comment, std::string& note);
// A reference is " PATH:LINE" with PATH a file tolka2-extract reads (its
// extension says so: "Ticket:4711" and "wiki.example.com:8080" are no
// references) and without whitespace. A path with whitespace in it
// ("My Project/app.rc:3", no quotation mark in it) is recognised by
// ReadReferencePath, for a reader that knows the paths the extractor was
// given; the writer puts such a place where the comments end, above the
// notes, so that a file reads back the same either way.
bool ReadReferenceComment(const std::string& comment, std::string& place);
bool ReadReferencePath(const std::string& comment, std::string& path, std::string& place);
// True for a path whose extension names a source tolka2-extract reads.
bool IsExtractedSourcePath(std::string_view path);
// Moves the comments of `entry` that are references to a path `known`
// accepts into its references.
template <class Known>
void TakeReferences(CEntry& entry, Known&& known) {
  std::vector<std::string> kept;
  for (std::string& comment : entry.comments) {
    std::string path, place;
    if (ReadReferencePath(comment, path, place) && known(path)) {
      entry.references.push_back(std::move(place));
    } else {
      kept.push_back(std::move(comment));
    }
  }
  entry.comments = std::move(kept);
}
bool ReadReviewComment(const std::string& comment, CTextPair& pair);
bool ReadRetiredComment(const std::string& comment, CTextPair& pair);

}  // namespace tklang
