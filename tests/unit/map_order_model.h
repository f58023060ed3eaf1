// The order in which the dictionary map's iteration meets its entries, worked
// out from the map's rules alone: a key's hash is its count (its bytes and
// the terminator), a new key goes to the head of its bin's chain, the map
// starts with 17 bins and grows at fixed entry counts, and a growth moves the
// entries of the old bins, in ascending order and each chain from its head,
// to the heads of their new chains. The iteration visits the bins in
// ascending order, each chain from its head.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace tktest {

class MapOrderModel {
 public:
  MapOrderModel() : bins_(17) {}

  // `key` is the text without its terminator; a key already held keeps its
  // place.
  void Insert(const std::string& key) {
    for (const std::string& held : bins_[BinOf(key)])
      if (held == key) return;
    bins_[BinOf(key)].push_front(key);
    ++entries_;
    for (const Growth& growth : kGrowth)
      if (entries_ == growth.entries) Rebuild(growth.bins);
  }

  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const std::list<std::string>& chain : bins_) order.insert(order.end(), chain.begin(), chain.end());
    return order;
  }

  size_t binCount() const { return bins_.size(); }

 private:
  struct Growth {
    uint64_t entries;
    size_t bins;
  };
  static constexpr Growth kGrowth[] = {{39, 53}, {120, 163}, {367, 521}, {1173, 1627}, {3661, 5167}};

  size_t BinOf(const std::string& key) const { return (key.size() + 1) % bins_.size(); }

  void Rebuild(size_t binCount) {
    std::vector<std::list<std::string>> old(binCount);
    old.swap(bins_);
    for (const std::list<std::string>& chain : old)
      for (const std::string& key : chain) bins_[BinOf(key)].push_front(key);
  }

  std::vector<std::list<std::string>> bins_;
  uint64_t entries_ = 0;
};

}  // namespace tktest
