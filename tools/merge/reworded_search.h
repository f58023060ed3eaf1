// The search for the old text that a new text was reworded from: the
// closest old text within a third of the longer one's length in characters
// (an '&' marker not counted) and at most 1,000 characters away, with the
// same placeholders; the earliest of equally close ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tkmerge {

// The characters of a text without its '&' mnemonic markers ("&&" stays
// one '&'): a moved marker makes no difference to how close two texts are.
std::u32string Letters(const std::string& text);

constexpr size_t kNoText = static_cast<size_t>(-1);

class CRewordedSearch {
 public:
  explicit CRewordedSearch(std::vector<std::string> oldTexts);

  // The old text's position, or kNoText.
  //
  // Rather than measure every old text, it measures those that share the
  // most rare three-character runs with the new one; then, with the
  // closest distance d found, every old text that holds the rarest run of
  // P - d of P separate pieces of the new text, as one no further away
  // must. So when the closest text is among the first measured, and the
  // new text is long enough for the pieces (three characters each), the
  // answer is that of measuring every old text (ClosestByScan). A text
  // reworded in most of its runs may be missed, and so may a closer one
  // whose pieces are all common runs. Texts under 12 characters are
  // measured against every old one of a length within reach.
  size_t Closest(const std::string& text) const;

  // Measures every old text, within the same bounds: the answer Closest
  // stands for.
  size_t ClosestByScan(const std::string& text) const;

 private:
  struct COld {
    std::string text;
    std::u32string letters;
  };
  // Distance when `old` is a match within `limit` (at most its own), else kNoText.
  size_t Distance(const std::string& text, const std::u32string& letters, uint32_t old, size_t limit) const;
  bool InLengthRange(size_t length, uint32_t old) const;
  const std::vector<uint32_t>* Holders(uint64_t run) const;

  std::vector<COld> old_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> holders_;  // run of three characters: old texts that hold it
  std::vector<uint32_t> byLength_;                                // old texts by length, then position
  std::vector<uint32_t> lengths_;                                 // of each old text, in characters
  mutable std::vector<uint32_t> shared_;                          // per old text, for one search
};

}  // namespace tkmerge
