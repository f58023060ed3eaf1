// Hits side by side on every peer data set: tkTranslateStrW, and
// tkTranslateWideStrW on the same texts as UTF-16; Qt 5's
// QTranslator on the same pairs compiled by lrelease; dcgettext on them
// compiled by msgfmt, then MultiByteToWideChar(CP_UTF8) into the caller's
// buffer; and a prototype that keeps every translation as UTF-16 in a flat
// table and copies it out. Every peer writes the text into a caller's
// UTF-16 buffer, and every key is checked to give the same units from each
// before anything is timed; a peer that differs is left out, with the
// reason.
//
// One thread: blocks of 500 calls of each peer in turn on the same keys,
// the peer that goes first changing from block to block, on all keys in a
// shuffled order (random) and on 64 of them over and over (hot). Eight
// threads on one language: every thread looks up the same language (for
// Qt, a translator of its own, which is how Qt allows it), windows of the
// two peers taking turns.
#include <libintl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <thread>

#include "bench.h"
#include "gettext_peer.h"
#include "peer_sets.h"
#include "platform/kernel.h"
#include "qt_peer.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputUnits = 8192;
constexpr size_t kBlock = 500;
constexpr size_t kHotKeys = 64;
constexpr int kThreads = 8;

// Translations kept as UTF-16 in one array, found through a flat table of
// key hashes: what a store that hands out UTF-16 costs at least.
class CPrototype {
 public:
  void Build(const std::vector<Pair>& pairs) {
    size_t slots = 16;
    while (slots < pairs.size() * 2) slots *= 2;
    slots_.assign(slots, Slot{});
    for (const Pair& pair : pairs) {
      Slot slot;
      slot.hash = Hash(pair.key.data(), pair.key.size());
      slot.keyAt = static_cast<uint32_t>(keys_.size());
      slot.keyBytes = static_cast<uint32_t>(pair.key.size());
      keys_ += pair.key;
      int units = MultiByteToWideChar(CP_UTF8, 0, pair.value.c_str(), static_cast<int>(pair.value.size()) + 1,
                                      nullptr, 0);
      slot.valueAt = static_cast<uint32_t>(values_.size());
      slot.valueUnits = static_cast<uint32_t>(units);
      values_.resize(values_.size() + static_cast<size_t>(units));
      MultiByteToWideChar(CP_UTF8, 0, pair.value.c_str(), static_cast<int>(pair.value.size()) + 1,
                          values_.data() + slot.valueAt, units);
      slot.percents = static_cast<uint32_t>(std::count(pair.value.begin(), pair.value.end(), '%'));
      size_t i = slot.hash & (slots - 1);
      while (slots_[i].used) i = (i + 1) & (slots - 1);
      slot.used = true;
      slots_[i] = slot;
    }
  }

  int Translate(const char* key, tkWideChar* output, int outputUnits) const {
    size_t bytes = std::strlen(key);
    uint64_t hash = Hash(key, bytes);
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.hash != hash || slot.keyBytes != bytes || std::memcmp(keys_.data() + slot.keyAt, key, bytes) != 0)
        continue;
      uint32_t percents = 0;
      for (const char* p = key; (p = static_cast<const char*>(std::memchr(p, '%', bytes - (p - key)))) != nullptr; ++p)
        ++percents;
      if (percents != slot.percents || slot.valueUnits > static_cast<uint32_t>(outputUnits)) return 0;
      std::memcpy(output, values_.data() + slot.valueAt, slot.valueUnits * sizeof(tkWideChar));
      return static_cast<int>(slot.valueUnits);
    }
    return 0;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t keyAt = 0, keyBytes = 0, valueAt = 0, valueUnits = 0, percents = 0;
    bool used = false;
  };
  static uint64_t Hash(const char* bytes, size_t size) {
    return std::hash<std::string_view>()(std::string_view(bytes, size));
  }

  std::vector<Slot> slots_;
  std::string keys_;
  std::vector<tkWideChar> values_;
};

enum Peer { kOurs, kOursWide, kQt, kGettextUtf16, kPrototype, kPeerCount };
const char* const kPeerNames[kPeerCount] = {"ours", "ours_wide", "qt", "gettext_utf16", "prototype"};

using WideKey = std::basic_string<tkWideChar>;

struct SetState {
  const PeerSet* set = nullptr;
  int index = -1;
  CQtPeer qt;
  std::unique_ptr<CQtPeer> qtThreads[kThreads];
  CPrototype prototype;
  std::vector<std::string> keys;
  std::vector<std::string> hot;
  // The same texts as UTF-16, for the wide call.
  std::vector<WideKey> wideKeys;
  std::vector<WideKey> wideHot;
  bool ready[kPeerCount] = {};
  std::string problems;  // why a peer is left out
};

struct PeerSetup {
  std::unique_ptr<PeerSets> sets;
  std::vector<std::unique_ptr<SetState>> states;
  Clock::duration window{};
  int rounds = 1;
};

std::unique_ptr<PeerSetup> g_peers;

inline int Call(const SetState& s, int peer, const char* key, tkWideChar* output) {
  switch (peer) {
    case kOurs: return tkTranslateStrW(s.index, output, kOutputUnits, key, 0);
    case kQt: return s.qt.Translate(key, output, kOutputUnits);
    case kGettextUtf16: {
      const char* text = dcgettext(s.set->domain.c_str(), key, LC_MESSAGES);
      return text == key ? 0 : MultiByteToWideChar(CP_UTF8, 0, text, -1, output, kOutputUnits);
    }
    default: return s.prototype.Translate(key, output, kOutputUnits);
  }
}

inline int CallWide(const SetState& s, const WideKey& key, tkWideChar* output) {
  return tkTranslateWideStrW(s.index, output, kOutputUnits, key.c_str(), 0);
}

template <int peer>
double TimeBlock(const SetState& s, bool hot, size_t position) {
  const std::vector<std::string>& keys = hot ? s.hot : s.keys;
  const std::vector<WideKey>& wideKeys = hot ? s.wideHot : s.wideKeys;
  tkWideChar output[kOutputUnits];
  Clock::time_point start = Clock::now();
  for (size_t k = 0, i = position % keys.size(); k < kBlock; ++k, i = i + 1 == keys.size() ? 0 : i + 1) {
    int units = peer == kOursWide ? CallWide(s, wideKeys[i], output) : Call(s, peer, keys[i].c_str(), output);
    benchmark::DoNotOptimize(units);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimeBlockOf(int peer, const SetState& s, bool hot, size_t position) {
  switch (peer) {
    case kOurs: return TimeBlock<kOurs>(s, hot, position);
    case kOursWide: return TimeBlock<kOursWide>(s, hot, position);
    case kQt: return TimeBlock<kQt>(s, hot, position);
    case kGettextUtf16: return TimeBlock<kGettextUtf16>(s, hot, position);
    default: return TimeBlock<kPrototype>(s, hot, position);
  }
}

void SideBySide(benchmark::State& state, const SetState* s, bool hot) {
  std::vector<int> peers;
  for (int p = 0; p < kPeerCount; ++p)
    if (s->ready[p]) peers.push_back(p);
  double seconds[kPeerCount] = {};
  size_t position = 0;
  size_t turn = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < peers.size(); ++k) {
      int p = peers[(k + turn) % peers.size()];
      seconds[p] += TimeBlockOf(p, *s, hot, position);
    }
    ++turn;
    position += kBlock;
  }
  double calls = static_cast<double>(state.iterations()) * kBlock;
  for (int p : peers) state.counters[std::string(kPeerNames[p]) + "_ns"] = seconds[p] / calls * 1e9;
  if (!s->problems.empty()) state.SetLabel(s->problems);
}

// Lookups per second of all threads together over one window.
double WindowRate(const SetState& s, int peer) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
  uint64_t lookups[kThreads] = {};
  bool translated[kThreads] = {};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t) {
    pool.emplace_back([&, t] {
      tkWideChar output[kOutputUnits];
      const CQtPeer& qt = *s.qtThreads[t];
      size_t i = s.keys.size() * static_cast<size_t>(t) / kThreads;
      bool all = true;
      uint64_t n = 0;
      ready.fetch_add(1);
      while (!go.load()) {
      }
      while (!stop.load(std::memory_order_relaxed)) {
        for (int k = 0; k < 16; ++k) {
          const char* key = s.keys[i].c_str();
          int units = peer == kOurs ? tkTranslateStrW(s.index, output, kOutputUnits, key, 0)
                                    : qt.Translate(key, output, kOutputUnits);
          all &= units > 0;
          benchmark::DoNotOptimize(units);
          benchmark::ClobberMemory();
          if (++i == s.keys.size()) i = 0;
        }
        n += 16;
      }
      lookups[t] = n;
      translated[t] = all;
    });
  }
  while (ready.load() < kThreads) {
  }
  Clock::time_point start = Clock::now();
  go.store(true);
  std::this_thread::sleep_until(start + g_peers->window);
  stop.store(true);
  for (std::thread& thread : pool) thread.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  uint64_t total = 0;
  for (int t = 0; t < kThreads; ++t) {
    if (!translated[t]) return 0;
    total += lookups[t];
  }
  return static_cast<double>(total) / elapsed;
}

void EightThreads(benchmark::State& state, const SetState* s) {
  std::vector<double> rates[2];
  for (auto _ : state) {
    for (int round = 0; round < g_peers->rounds; ++round) {
      for (int k = 0; k < 2; ++k) {
        int which = (k + round) % 2;
        rates[which].push_back(WindowRate(*s, which == 0 ? kOurs : kQt));
      }
    }
  }
  for (int which = 0; which < 2; ++which) {
    std::sort(rates[which].begin(), rates[which].end());
    if (rates[which].front() <= 0) {
      state.SkipWithError("a hit was not translated");
      return;
    }
    state.counters[which == 0 ? "ours_per_s" : "qt_per_s"] = rates[which][rates[which].size() / 2];
  }
}

// Checks that every key gives the same units from every peer as from ours;
// marks the peers that do.
void Check(SetState& s) {
  tkWideChar ours[kOutputUnits];
  tkWideChar theirs[kOutputUnits];
  for (int p = kOursWide; p < kPeerCount; ++p) {
    if (!s.ready[p]) continue;
    for (size_t i = 0; i < s.keys.size(); ++i) {
      const std::string& key = s.keys[i];
      int expected = tkTryTranslateStrW(s.index, ours, kOutputUnits, key.c_str(), 0);
      int units = p == kOursWide ? CallWide(s, s.wideKeys[i], theirs) : Call(s, p, key.c_str(), theirs);
      if (expected <= 0 || units != expected ||
          std::memcmp(ours, theirs, static_cast<size_t>(units) * sizeof(tkWideChar)) != 0) {
        s.ready[p] = false;
        s.problems += std::string(s.problems.empty() ? "" : "; ") + kPeerNames[p] + " differs on \"" + key + "\"";
        break;
      }
    }
  }
}

}  // namespace

bool RegisterPeerBenchmarks(const BenchFiles& files, std::string& problem) {
  g_peers = std::make_unique<PeerSetup>();
  PeerSetup& setup = *g_peers;
  setup.window = files.small() ? std::chrono::milliseconds(10) : std::chrono::milliseconds(200);
  setup.rounds = files.small() ? 1 : 5;
  setup.sets = std::make_unique<PeerSets>(files);
  for (const std::string& p : setup.sets->problems()) std::printf("peer data: %s\n", p.c_str());
  if (!CQtPeer::available()) std::printf("Qt peer unavailable: the benchmarks were built without Qt 5\n");
  std::string gettext = SelectCatalogueLanguage();

  for (const PeerSet& set : setup.sets->sets()) {
    auto s = std::make_unique<SetState>();
    s->set = &set;
    if (tkLoadLang(set.file.widePath.c_str(), &s->index) != 1) {
      problem = "cannot load the language file of " + set.label;
      return false;
    }
    for (const Pair& pair : set.pairs) s->keys.push_back(pair.key);
    std::shuffle(s->keys.begin(), s->keys.end(), std::mt19937_64(11));
    s->hot.assign(s->keys.begin(), s->keys.begin() + std::min(kHotKeys, s->keys.size()));
    for (const std::string& key : s->keys) {
      WideKey wide(key.size() + 1, 0);
      int units = MultiByteToWideChar(CP_UTF8, 0, key.c_str(), static_cast<int>(key.size()) + 1, wide.data(),
                                      static_cast<int>(wide.size()));
      wide.resize(units > 0 ? static_cast<size_t>(units) - 1 : 0);
      s->wideKeys.push_back(std::move(wide));
    }
    s->wideHot.assign(s->wideKeys.begin(), s->wideKeys.begin() + static_cast<std::ptrdiff_t>(s->hot.size()));
    for (const std::string& key : s->keys) {
      tkWideChar output[kOutputUnits];
      if (tkTryTranslateStrW(s->index, output, kOutputUnits, key.c_str(), 0) <= 0) {
        problem = set.label + ": a hit was not translated: " + key;
        return false;
      }
    }
    s->ready[kOurs] = true;
    s->ready[kOursWide] = true;
    if (!set.translation.empty() && s->qt.Load(set.translation)) {
      s->ready[kQt] = true;
      for (auto& translator : s->qtThreads) {
        translator = std::make_unique<CQtPeer>();
        s->ready[kQt] &= translator->Load(set.translation);
      }
    }
    if (gettext.empty() && !set.domain.empty()) {
      BindDomain(files.folder() / "locale", set.domain);
      s->ready[kGettextUtf16] = true;
    }
    s->prototype.Build(set.pairs);
    s->ready[kPrototype] = true;
    Check(*s);
    setup.states.push_back(std::move(s));
  }

  for (const auto& s : setup.states) {
    const std::string name = "peers/" + s->set->name;
    benchmark::RegisterBenchmark((name + "/random").c_str(), SideBySide, s.get(), false);
    benchmark::RegisterBenchmark((name + "/hot").c_str(), SideBySide, s.get(), true);
    if (s->ready[kQt]) {
      benchmark::RegisterBenchmark((name + "/threads").c_str(), EightThreads, s.get())
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
    if (s->set->file.name.rfind("peers_", 0) == 0) {
      RegisterFileLoadBenchmarks(s->set->file);
      RegisterFileMemoryBenchmark(s->set->file);
    }
  }
  return true;
}

const std::vector<PeerSet>* PeerDataSets() { return g_peers && g_peers->sets ? &g_peers->sets->sets() : nullptr; }

void FinishPeerBenchmarks() {
  if (!g_peers) return;
  for (const auto& s : g_peers->states) tkReset(s->index);
  g_peers.reset();
}

}  // namespace tkbench
