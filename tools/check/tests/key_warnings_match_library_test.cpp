// The checker warns about a UTF-8 key exactly when the library cannot find
// it for a host in code page 1252: each key of the fixture, as the bytes
// such a host has for it, is looked up in the loaded file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker.h"
#include "code_page.h"
#include "dictionary/parser.h"
#include "language_file.h"
#include "test_support.h"
#include "utf8.h"

namespace {

struct CKeyLine {
  std::string key;  // as the loader stores it: en dashes as 0x96
  int line = 0;
};

class CKeyCollector final : public tk::CParseConsumer {
 public:
  explicit CKeyCollector(const std::string& bytes) : bytes_(bytes) {}
  void OnPair(const tk::CParsedPair& pair) override {
    int line = 1;
    for (uint32_t i = 0; i < pair.keyStart; ++i) line += bytes_[i] == '\n';
    keys.push_back({std::string(pair.key.bytes(), pair.key.length()), line});
  }
  void OnError(const tk::CParseError&) override {}
  std::vector<CKeyLine> keys;

 private:
  std::string bytes_;
};

enum class Host { kPasses, kLacksCharacter, kRawByte };

// Whether a 1252 host can pass `key`, with the bytes it has for it in
// `host`. A key holding a byte that is not UTF-8 matches only hosts with
// that very byte, a finding of its own.
Host HostBytes(const tktext::CCodePage& page, const std::string& key, std::string& host) {
  host.clear();
  for (size_t i = 0; i < key.size();) {
    unsigned char b = static_cast<unsigned char>(key[i]);
    if (b < 0x80 || b == 0x96) {  // ASCII, or an en dash the loader converted
      host += key[i++];
      continue;
    }
    size_t length = tkcheck::WellFormedLength(key, i);
    if (length == 0) return Host::kRawByte;
    std::string bytes = page.Encode(key.substr(i, length));
    if (bytes.empty()) return Host::kLacksCharacter;
    host += bytes;
    i += length;
  }
  return Host::kPasses;
}

TEST(KeyWarningsMatchLibrary, ForEveryKeyOfTheFixture) {
  const std::string name = "keys.lang";
  const std::string path = std::string(TOLKA2_CHECK_FIXTURES) + "/" + name;
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());

  std::ostringstream out, err;
  tkcheck::RunChecker({path}, out, err);
  std::set<int> warnedLines;
  std::istringstream report(out.str());
  for (std::string line; std::getline(report, line);) {
    if (line.find("[key-bytes]") == std::string::npos) continue;
    size_t colon = line.find(':', path.size());
    warnedLines.insert(std::stoi(line.substr(colon + 1)));
  }

  std::string parsed = bytes;
  CKeyCollector collector(bytes);
  ASSERT_TRUE(tk::ParseLanguageBytes(parsed.data(), static_cast<uint32_t>(parsed.size()), collector).ok());
  ASSERT_GE(collector.keys.size(), 8u);

  int index = -1;
  tktest::WString widePath = tktest::WidePath(std::filesystem::u8path(path));
  ASSERT_EQ(tkLoadLang(widePath.c_str(), &index), 1);
  tktext::CCodePage page(tktext::kWesternCodePage);
  int compared = 0;
  for (const CKeyLine& entry : collector.keys) {
    std::string host;
    Host kind = HostBytes(page, entry.key, host);
    if (kind == Host::kRawByte) continue;
    tkWideChar output[256] = {0};
    bool found = kind == Host::kPasses && tkTryTranslateStrW(index, output, 256, host.c_str(), 0) > 0;
    EXPECT_EQ(found, warnedLines.count(entry.line) == 0) << name << ":" << entry.line;
    ++compared;
  }
  EXPECT_GE(compared, 8);
  EXPECT_EQ(tkReset(index), 1);
}

}  // namespace
