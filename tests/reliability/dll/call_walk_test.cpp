// The string calls, the compatibility calls and the library-owned buffer
// calls with their allocations failing, once and from then on. Each failed
// run gives the call's failure result with nothing written (or, where the
// failure leaves a lookup to go on, the result it then gives), leaves no
// library-owned buffer live and the languages as they were, and the same
// call gives its full result once memory is back. Nothing that a call
// allocated stays allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "host_session.h"

namespace tkfault {
namespace {

// Every allocating function the DLL imports is one the walks fail.
TEST(Routing, EveryAllocatingImportIsRouted) {
  const char* const kAllocators[] = {
      "HeapAlloc", "HeapReAlloc", "LocalAlloc", "LocalReAlloc", "GlobalAlloc", "GlobalReAlloc", "VirtualAlloc",
      "malloc", "calloc", "realloc", "_recalloc", "_expand", "_aligned_malloc", "_aligned_realloc", "_strdup",
      "_wcsdup", "strdup", "wcsdup", "_mbsdup", "??2@YAPEAX_K@Z", "??2@YAPAXI@Z", "??_U@YAPEAX_K@Z", "??_U@YAPAXI@Z",
  };
  const CHostSession& session = SharedSession();
  const std::vector<std::string>& routed = session.routed();
  EXPECT_NE(std::find(routed.begin(), routed.end(), "KERNEL32.dll!HeapAlloc"), routed.end());
  EXPECT_NE(std::find(routed.begin(), routed.end(), "msvcrt.dll!malloc"), routed.end());
  for (const std::string& name : ImportedFunctions(session.dll().module())) {
    std::string function = name.substr(name.find('!') + 1);
    bool allocates = false;
    for (const char* allocator : kAllocators) allocates = allocates || function == allocator;
    if (allocates) {
      EXPECT_NE(std::find(routed.begin(), routed.end(), name), routed.end()) << name << " is not failed by the walks";
    }
  }
}

enum class Call { kTranslateStrW, kTryTranslateStrW, kWideStrW, kTryWideStrW, kCompat, kCompatW };

enum class Outcome {
  kFails,        // the failure result, nothing written
  kTranslation,  // the translation given
  kBuiltIn,      // the built-in string converted (or, for the compatibility calls, copied)
};

struct Expected {
  Outcome outcome = Outcome::kFails;
  const wchar_t* translation = nullptr;
};

struct CallCase {
  const char* name;
  int language;
  Call call;
  const char* source;  // in code page 1252
  Expected full;       // with memory to spare
  // With the key copy failing, the first allocation of the compatibility
  // calls: alone, and with every allocation after it. The string calls read
  // the key where the caller keeps it, or make a short text's forms on the
  // stack, and copy nothing.
  Expected keyCopyFails;
  Expected exhausted;
  // With the UTF-8 form of a key with high bytes that its own bytes do not
  // find failing: the allocation after the key copy, or the string calls'
  // only one. Any other failure makes the call fail.
  Expected secondFails;
  // The UTF-16 built-in string of the wide calls, when it is not `source`
  // read in code page 1252.
  const wchar_t* wide = nullptr;
};

constexpr int kCalls = CHostSession::kCalls;
constexpr int kEmptyKey = CHostSession::kEmptyKey;
const Expected kFails{};
const Expected kBuiltIn{Outcome::kBuiltIn};
constexpr Expected Translation(const wchar_t* text) { return {Outcome::kTranslation, text}; }

// A key copy that failed is a key of count 0: it finds the entry of the
// empty key where there is one. A string call that finds its key or misses
// an ASCII one allocates nothing.
const CallCase kCases[] = {
    {"TranslateFound", kCalls, Call::kTranslateStrW, "Open", Translation(L"\u00D6ffnen"), kFails, kFails, kFails},
    {"TranslateNotFound", kCalls, Call::kTranslateStrW, "Close", kBuiltIn, kFails, kFails, kFails},
    {"TranslateSecondLookUp", kCalls, Call::kTranslateStrW, "Caf\xE9", Translation(L"Kaffee"), kFails, kFails,
     kBuiltIn},
    {"TranslateBesideTheEmptyKey", kEmptyKey, Call::kTranslateStrW, "Open", Translation(L"\u00D6ffnen"), kFails,
     kFails, kFails},
    {"TryFound", kCalls, Call::kTryTranslateStrW, "Open", Translation(L"\u00D6ffnen"), kFails, kFails, kFails},
    {"TryNotFound", kCalls, Call::kTryTranslateStrW, "Close", kBuiltIn, kFails, kFails, kFails},
    {"TryGuardRejects", kCalls, Call::kTryTranslateStrW, "%d rejected", kBuiltIn, kFails, kFails, kFails},
    {"TrySecondLookUp", kCalls, Call::kTryTranslateStrW, "Caf\xE9", Translation(L"Kaffee"), kFails, kFails,
     kBuiltIn},
    {"TryMissWithHighBytes", kCalls, Call::kTryTranslateStrW, "Caf\xE9 au lait", kBuiltIn, kFails, kFails,
     kBuiltIn},
    // The wide calls make the forms of a short UTF-16 text on the stack and
    // copy the built-in string as their fallback: they allocate nothing.
    {"WideFound", kCalls, Call::kWideStrW, "Open", Translation(L"\u00D6ffnen"), kFails, kFails, kFails},
    {"WideNotFound", kCalls, Call::kWideStrW, "Close", kBuiltIn, kFails, kFails, kFails},
    {"WideSecondLookUp", kCalls, Call::kWideStrW, "Caf\xE9", Translation(L"Kaffee"), kFails, kFails, kFails},
    {"WideOutsideTheCodePage", kCalls, Call::kWideStrW, "?2 GB", Translation(L"ab 2 GB"), kFails, kFails,
     kFails, L"\u22652 GB"},
    {"WideBesideTheEmptyKey", kEmptyKey, Call::kWideStrW, "Open", Translation(L"\u00D6ffnen"), kFails, kFails,
     kFails},
    {"TryWideFound", kCalls, Call::kTryWideStrW, "Open", Translation(L"\u00D6ffnen"), kFails, kFails, kFails},
    {"TryWideGuardRejects", kCalls, Call::kTryWideStrW, "%d rejected", kBuiltIn, kFails, kFails, kFails},
    {"TryWideOutsideTheCodePage", kCalls, Call::kTryWideStrW, "?2 GB", Translation(L"ab 2 GB"), kFails, kFails,
     kFails, L"\u22652 GB"},
    {"CompatFound", kCalls, Call::kCompat, "Open", Translation(L"\u00D6ffnen"), kFails, kFails, kFails},
    {"CompatNotFound", kCalls, Call::kCompat, "Close", kFails, kFails, kFails, kFails},
    {"CompatGuardRejects", kCalls, Call::kCompat, "%d rejected", kBuiltIn, kFails, kFails, kFails},
    {"CompatSecondLookUp", kCalls, Call::kCompat, "Caf\xE9", Translation(L"Kaffee"), kFails, kFails, kFails},
    {"CompatMissWithHighBytes", kCalls, Call::kCompat, "Caf\xE9 au lait", kFails, kFails, kFails, kFails},
    {"CompatFindsTheEmptyKey", kEmptyKey, Call::kCompat, "Open", Translation(L"\u00D6ffnen"), Translation(L"leer"),
     kFails, kFails},
    {"CompatWFound", kCalls, Call::kCompatW, "Open", Translation(L"\u00D6ffnen"), kFails, kFails, kFails},
    {"CompatWGuardRejects", kCalls, Call::kCompatW, "%d rejected", kBuiltIn, kFails, kFails, kFails},
    {"CompatWSecondLookUp", kCalls, Call::kCompatW, "Caf\xE9", Translation(L"Kaffee"), kFails, kFails, kFails},
    {"CompatWFindsTheEmptyKey", kEmptyKey, Call::kCompatW, "Open", Translation(L"\u00D6ffnen"),
     Translation(L"leer"), kFails, kFails},
};

bool IsCompat(const CallCase& c) { return c.call == Call::kCompat || c.call == Call::kCompatW; }

const Expected& ExpectedAt(const CallCase& c, FailureMode mode, uint64_t n) {
  if (!IsCompat(c)) return n == 1 ? c.secondFails : kFails;
  if (n == 1) return mode == FailureMode::kOnce ? c.keyCopyFails : c.exhausted;
  if (n == 2) return c.secondFails;
  return kFails;
}

// What a call gave: whether it reported success, the text it wrote (the
// caller's buffer, or the library-owned buffer, widened from UTF-8 for the
// 8-bit call), and whether it wrote anything at all.
struct Given {
  bool succeeded = false;
  std::wstring text;
  bool wroteNothing = true;
};

constexpr wchar_t kUntouched = 0xBEEF;

std::wstring WideSource(const CallCase& c) { return c.wide != nullptr ? c.wide : FromCodePage(c.source, 1252); }

bool IsTry(const CallCase& c) { return c.call == Call::kTryTranslateStrW || c.call == Call::kTryWideStrW; }

Given MakeCall(const CLoadedDll& dll, const CallCase& c) {
  Given given;
  if (c.call != Call::kCompat && c.call != Call::kCompatW) {
    wchar_t out[64];
    for (wchar_t& unit : out) unit = kUntouched;
    int n = 0;
    if (c.call == Call::kTranslateStrW || c.call == Call::kTryTranslateStrW) {
      auto translate = c.call == Call::kTranslateStrW ? dll.tkTranslateStrW : dll.tkTryTranslateStrW;
      n = translate(c.language, out, 64, c.source, 0);
    } else {
      auto translate = c.call == Call::kWideStrW ? dll.tkTranslateWideStrW : dll.tkTryTranslateWideStrW;
      n = translate(c.language, out, 64, WideSource(c).c_str(), 0);
    }
    given.succeeded = n > 0;
    given.wroteNothing = out[0] == kUntouched;
    for (int i = 0; i < 64 && out[i] != 0 && out[i] != kUntouched; ++i) given.text += out[i];
    if (given.succeeded) {
      EXPECT_EQ(static_cast<size_t>(n), given.text.size() + 1) << "the count is not the units written";
    }
  } else if (c.call == Call::kCompat) {
    char* untouched = reinterpret_cast<char*>(0x1234);
    char* slot = untouched;
    char* result = dll.tkTranslateStrCompat(c.language, c.source, &slot);
    given.succeeded = result != nullptr;
    given.wroteNothing = slot == untouched;
    if (result != nullptr) {
      EXPECT_EQ(slot, result);
      // A translation as its UTF-8 bytes, the built-in string as its own
      // (1252) bytes.
      given.text = FromCodePage(result, std::string(result) == c.source ? 1252 : CP_UTF8);
    }
    EXPECT_EQ(dll.FreeBuffer(result), 1);
  } else {
    std::wstring source = FromCodePage(c.source, 1252);
    wchar_t* untouched = reinterpret_cast<wchar_t*>(0x1234);
    wchar_t* slot = untouched;
    wchar_t* result = dll.tkTranslateStrCompatW(c.language, source.c_str(), &slot);
    given.succeeded = result != nullptr;
    given.wroteNothing = slot == untouched;
    if (result != nullptr) {
      EXPECT_EQ(slot, result);
      given.text = result;
    }
    EXPECT_EQ(dll.FreeBuffer(result), 1);
  }
  return given;
}

void ExpectGiven(const CallCase& c, const Expected& expected, const Given& given) {
  switch (expected.outcome) {
    case Outcome::kFails:
      EXPECT_FALSE(given.succeeded);
      EXPECT_TRUE(given.wroteNothing) << "a failed call wrote \"" << ToUtf8(given.text) << "\"";
      break;
    case Outcome::kTranslation:
      EXPECT_TRUE(given.succeeded);
      EXPECT_EQ(given.text, expected.translation);
      break;
    case Outcome::kBuiltIn:
      // A try that finds no usable translation answers 0 with the built-in
      // string written all the same.
      EXPECT_EQ(given.succeeded, !IsTry(c));
      EXPECT_EQ(given.text, WideSource(c));
      break;
  }
}

class CallWalk : public testing::TestWithParam<std::tuple<CallCase, FailureMode>> {};

TEST_P(CallWalk, EachFailureGivesTheCallsResultForIt) {
  const auto& [c, mode] = GetParam();
  const CHostSession& session = SharedSession();
  uint64_t points = Walk(mode, [&, &c = c, mode = mode](uint64_t n) {
    size_t held = HeldBlocks();
    CFailingRun run(mode, n);
    Given given = MakeCall(session.dll(), c);
    bool fired = run.End();
    ExpectGiven(c, fired ? ExpectedAt(c, mode, n) : c.full, given);
    EXPECT_EQ(HeldBlocks(), held) << "the call kept memory";
    if (IsCompat(c)) {
      EXPECT_EQ(session.LiveBuffers(), 0);
    }
    session.ExpectUnchanged();
    ExpectGiven(c, c.full, MakeCall(session.dll(), c));
    return fired;
  });
  if (IsCompat(c) || c.secondFails.outcome != Outcome::kFails) {
    EXPECT_GE(points, 1u);
  } else {
    EXPECT_EQ(points, 0u);
  }
  ReportPoints(c.name, mode, points);
}

INSTANTIATE_TEST_SUITE_P(Calls, CallWalk, testing::Combine(testing::ValuesIn(kCases), kBothModes),
                         [](const testing::TestParamInfo<std::tuple<CallCase, FailureMode>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == FailureMode::kOnce ? "Once" : "FromThenOn");
                         });

class BufferWalk : public testing::TestWithParam<FailureMode> {};

TEST_P(BufferWalk, AllocateBufferFailsWithNothingWritten) {
  FailureMode mode = GetParam();
  const CHostSession& session = SharedSession();
  const CLoadedDll& dll = session.dll();
  uint64_t points = Walk(mode, [&](uint64_t n) {
    size_t held = HeldBlocks();
    void* untouched = reinterpret_cast<void*>(0x1234);
    void* buffer = untouched;
    CFailingRun run(mode, n);
    unsigned char allocated = dll.AllocateBuffer(&buffer, 100);
    bool fired = run.End();
    EXPECT_EQ(allocated, fired ? 0 : 1);
    if (allocated == 0) {
      EXPECT_EQ(buffer, untouched);
    }
    EXPECT_EQ(session.LiveBuffers(), allocated);
    if (allocated != 0) {
      EXPECT_EQ(dll.FreeBuffer(buffer), 1);
    }
    EXPECT_EQ(HeldBlocks(), held);
    session.ExpectUnchanged();
    return fired;
  });
  EXPECT_EQ(points, 1u);
  ReportPoints("AllocateBuffer", mode, points);
}

TEST_P(BufferWalk, FreeBufferNeedsNoMemory) {
  FailureMode mode = GetParam();
  const CHostSession& session = SharedSession();
  const CLoadedDll& dll = session.dll();
  uint64_t points = Walk(mode, [&](uint64_t n) {
    size_t held = HeldBlocks();
    void* buffer = nullptr;
    EXPECT_EQ(dll.AllocateBuffer(&buffer, 100), 1);
    CFailingRun run(mode, n);
    EXPECT_EQ(dll.FreeBuffer(buffer), 1);
    EXPECT_EQ(dll.FreeBuffer(nullptr), 1);
    bool fired = run.End();
    EXPECT_EQ(HeldBlocks(), held);
    EXPECT_EQ(session.LiveBuffers(), 0);
    session.ExpectUnchanged();
    return fired;
  });
  EXPECT_EQ(points, 0u);
  ReportPoints("FreeBuffer", mode, points);
}

INSTANTIATE_TEST_SUITE_P(Modes, BufferWalk, kBothModes, ModeName);

}  // namespace
}  // namespace tkfault
