// The search for reworded texts against measuring every old text: the same
// answer for texts reworded in the ways programs reword them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reworded_search.h"

namespace {

const char* const kWords[] = {
    "open", "the", "file", "save", "all", "changes", "before", "closing", "archive", "cannot", "be", "read",
    "%d", "of", "%s", "items", "were", "copied", "&Edit", "settings", "window", "help", "about", "this",
    "program", "network", "connection", "lost", "try", "again", "later", "print", "preview", "page", "\xC3\xA9t\xC3\xA9",
    "\xE2\x80\x93", "new", "folder", "delete", "selected", "entries", "permanently", "undo", "redo", "search",
};

class CTexts {
 public:
  explicit CTexts(unsigned seed) : random_(seed) {}

  std::string Sentence(size_t words) {
    std::string text;
    for (size_t i = 0; i < words; ++i) text += (i ? " " : "") + Word();
    return text;
  }
  // A word replaced, added or dropped, or a letter changed, once or more.
  std::string Reworded(std::string text) {
    for (size_t edits = 1 + Pick(3); edits > 0; --edits) {
      size_t at = Pick(text.size() + 1);
      switch (Pick(4)) {
        case 0: text.insert(at, " " + Word()); break;
        case 1: text.erase(at, std::min<size_t>(text.size() - std::min(at, text.size()), 1 + Pick(6))); break;
        case 2: if (at < text.size()) text[at] = static_cast<char>('a' + Pick(26)); break;
        default: text.replace(at, std::min<size_t>(text.size() - std::min(at, text.size()), 4), Word()); break;
      }
    }
    return text;
  }
  size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

 private:
  std::string Word() { return kWords[Pick(sizeof kWords / sizeof kWords[0])]; }
  std::mt19937 random_;
};

TEST(RewordedSearch, SameAnswerAsMeasuringEveryOldText) {
  CTexts texts(20261225);
  std::vector<std::string> old;
  for (size_t i = 0; i < 1000; ++i) old.push_back(texts.Sentence(1 + texts.Pick(14)));
  for (size_t i = 0; i < 40; ++i) old.push_back(old[texts.Pick(old.size())]);  // equals: the earliest wins
  tkmerge::CRewordedSearch search(old);
  size_t found = 0, checked = 0;
  for (size_t i = 0; i < 500; ++i) {
    std::string text = i % 5 == 4 ? texts.Sentence(1 + texts.Pick(14)) : texts.Reworded(old[texts.Pick(old.size())]);
    size_t expected = search.ClosestByScan(text);
    ASSERT_EQ(search.Closest(text), expected) << text << " / " << (expected == tkmerge::kNoText ? "" : old[expected]);
    found += expected != tkmerge::kNoText ? 1 : 0;
    ++checked;
  }
  EXPECT_GT(found, checked / 2);  // the comparison is mostly of matches
}

TEST(RewordedSearch, CasesAtTheEdges) {
  struct {
    std::vector<std::string> old;
    const char* text;
    size_t closest;
  } const cases[] = {
      {{"Save as", "Save all", "Save at"}, "Save a", 0},
      {{"&Open", "Open"}, "Op&en", 0},                       // markers are not counted
      {{"%d files"}, "%s files", tkmerge::kNoText},          // nor is another placeholder a rewording
      {{"abcdefghi"}, "abcXefXhi", 0},                       // two of nine within a third
      {{"abcdefghi"}, "aXcXeXgXi", tkmerge::kNoText},        // four are not
      {{""}, "", tkmerge::kNoText},
      {{"a"}, "b", tkmerge::kNoText},
  };
  for (const auto& c : cases) {
    tkmerge::CRewordedSearch search(c.old);
    EXPECT_EQ(search.Closest(c.text), c.closest) << c.text;
    EXPECT_EQ(search.ClosestByScan(c.text), c.closest) << c.text;
  }
}

TEST(RewordedSearch, ALongTextRewordedInPlaces) {
  CTexts texts(7);
  std::string text = texts.Sentence(40000);  // about 300 KB
  std::string reworded = text;
  for (size_t at = 1000; at + 10 < reworded.size(); at += reworded.size() / 8)
    reworded.insert(reworded.find(' ', at) + 1, "XYZW ");  // between words, away from placeholders
  tkmerge::CRewordedSearch search({texts.Sentence(40000), text, texts.Sentence(39000)});
  EXPECT_EQ(search.Closest(reworded), 1u);
}

}  // namespace
