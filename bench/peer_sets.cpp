#include "peer_sets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>

#ifndef TOLKA2_LRELEASE
#define TOLKA2_LRELEASE "lrelease"
#endif

namespace tkbench {

namespace {

// Common words of a user interface, for the Japanese translations.
const char* const kJapaneseWords[] = {
    "ファイル", "保存", "開く", "閉じる", "編集", "表示", "設定", "印刷", "終了", "元に戻す",
    "やり直し", "切り取り", "コピー", "貼り付け", "削除", "検索", "置換", "ヘルプ", "ツール", "オプション",
    "ウィンドウ", "新規", "更新", "読み込み", "書き込み", "エラー", "警告", "情報", "確認", "キャンセル",
    "適用", "詳細", "一覧", "フォルダー", "ドキュメント", "画像", "接続", "サーバー", "ユーザー", "パスワード",
    "言語", "翻訳", "文字列", "が見つかりません", "できませんでした", "しますか", "されています", "を選択",
    "すべて", "現在の", "既定の", "自動的に", "手動で", "再起動", "続行", "名前", "種類", "日付",
    "時刻", "作成者", "状態", "進行状況", "アカウント", "ログイン", "ネットワーク", "アドレス", "ポート", "メモリ",
    "ディスク", "空き容量", "必要", "アクセス", "拒否", "読み取り専用", "隠しファイル", "バックアップ", "復元", "予定",
};

// The same for the Georgian ones.
const char* const kGeorgianWords[] = {
    "ფაილი", "შენახვა", "გახსნა", "დახურვა", "რედაქტირება", "ხედი", "პარამეტრები", "ბეჭდვა", "გასვლა",
    "გაუქმება", "წაშლა", "ძებნა", "ჩანაცვლება", "დახმარება", "ხელსაწყოები", "ფანჯარა", "ახალი", "განახლება",
    "ჩატვირთვა", "ჩაწერა", "შეცდომა", "გაფრთხილება", "ინფორმაცია", "დადასტურება", "გამოყენება", "დეტალები",
    "სია", "საქაღალდე", "დოკუმენტი", "სურათი", "კავშირი", "სერვერი", "მომხმარებელი", "პაროლი", "ენა",
    "თარგმანი", "ტექსტი", "ვერ", "მოიძებნა", "არის", "ყველა", "მიმდინარე", "ნაგულისხმევი", "ავტომატურად",
    "ხელით", "გადატვირთვა", "გაგრძელება", "სახელი", "ტიპი", "თარიღი", "დრო", "ავტორი", "მდგომარეობა",
    "პროგრესი", "ანგარიში", "შესვლა", "ქსელი", "მისამართი", "პორტი", "მეხსიერება", "დისკი", "თავისუფალი",
    "საჭიროა", "წვდომა", "აკრძალულია", "მხოლოდ", "წაკითხვა", "დამალული", "სარეზერვო", "აღდგენა", "განრიგი",
};

template <size_t N>
const char* WordFor(const char* const (&words)[N], const std::string& english) {
  uint64_t h = 1469598103934665603ull;
  for (char c : english) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return words[h % N];
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A translation of `key` into `script`: every English word becomes a word
// of the script, placeholders, tabs, line feeds and digits stay, and in
// Japanese the spaces go and the full stop and comma become 。 and 、.
std::string Localise(const std::string& key, bool japanese) {
  std::string out;
  for (size_t i = 0; i < key.size();) {
    char c = key[i];
    if (c == '%') {
      size_t end = i + 1;
      while (end < key.size() && (IsLetter(key[end]) || (key[end] >= '0' && key[end] <= '9'))) ++end;
      out.append(key, i, end - i);
      i = end;
    } else if (IsLetter(c)) {
      size_t end = i;
      while (end < key.size() && IsLetter(key[end])) ++end;
      std::string word = key.substr(i, end - i);
      out += japanese ? WordFor(kJapaneseWords, word) : WordFor(kGeorgianWords, word);
      i = end;
    } else if (japanese && c == ' ') {
      ++i;
    } else if (japanese && c == '.') {
      out += "。";
      ++i;
    } else if (japanese && c == ',') {
      out += "、";
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::vector<Pair> LocalisedPairs(const std::vector<Pair>& pairs, bool japanese) {
  std::vector<Pair> out;
  for (const Pair& pair : pairs) out.push_back({pair.key, Localise(pair.key, japanese)});
  return out;
}

bool IsValidUtf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned char b = *p;
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0 || end - p <= more) return false;
    uint32_t code = more == 0 ? b : b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[k] & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

bool HasOtherControl(const std::string& text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) return true;
  }
  return false;
}

size_t Percents(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '%')); }

// The pairs of a catalogue compiled by msgfmt: the singular of a plural
// entry with its first form, without the header and entries with a context.
std::vector<Pair> CataloguePairs(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto word = [&](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return static_cast<size_t>(value);
  };
  std::vector<Pair> pairs;
  if (word(0) != 0x950412de) return pairs;
  size_t count = word(8), keys = word(12), values = word(16);
  auto text = [&](size_t table, size_t i) {
    size_t length = word(table + 8 * i), at = word(table + 8 * i + 4);
    if (at + length > bytes.size()) return std::string();
    std::string all = bytes.substr(at, length);
    return all.substr(0, all.find('\0'));
  };
  for (size_t i = 0; i < count; ++i) {
    std::string key = text(keys, i);
    if (key.empty() || key.find('\x04') != std::string::npos) continue;
    pairs.push_back({key, text(values, i)});
  }
  return pairs;
}

struct Catalogue {
  std::filesystem::path path;
  uintmax_t bytes;
};

// The four largest catalogues under /usr/share/locale and the largest
// Japanese one, largest first.
std::vector<std::pair<std::string, std::filesystem::path>> RealCatalogues() {
  std::vector<Catalogue> all;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/locale", error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error) && it->path().extension() == ".mo")
      all.push_back({it->path(), it->file_size(error)});
  }
  std::sort(all.begin(), all.end(), [](const Catalogue& a, const Catalogue& b) {
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
  });
  std::vector<std::pair<std::string, std::filesystem::path>> chosen;
  auto language = [](const std::filesystem::path& path) { return path.parent_path().parent_path().filename().string(); };
  for (const Catalogue& c : all) {
    if (chosen.size() == 4) break;
    chosen.push_back({language(c.path), c.path});
  }
  for (const Catalogue& c : all) {
    if (language(c.path) != "ja") continue;
    if (std::none_of(chosen.begin(), chosen.end(), [&](const auto& p) { return p.second == c.path; }))
      chosen.push_back({"ja", c.path});
    break;
  }
  return chosen;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Writes `pairs` as a Qt translation source and compiles it with lrelease;
// the .qm file, or empty with the problem in `problem`.
std::filesystem::path CompileTranslation(const std::filesystem::path& folder, const std::string& name,
                                         const std::vector<Pair>& pairs, std::string& problem) {
  std::string ts = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n<context>\n"
                   "    <name>" + std::string(kQtContext) + "</name>\n";
  for (const Pair& pair : pairs) {
    ts += "    <message>\n        <source>" + XmlEscaped(pair.key) + "</source>\n        <translation>" +
          XmlEscaped(pair.value) + "</translation>\n    </message>\n";
  }
  ts += "</context>\n</TS>\n";
  std::filesystem::path tsPath = folder / (name + ".ts");
  std::filesystem::path qmPath = folder / (name + ".qm");
  {
    std::ofstream out(tsPath, std::ios::binary);
    out.write(ts.data(), static_cast<std::streamsize>(ts.size()));
  }
  std::string command = ShellQuoted(TOLKA2_LRELEASE) + " -silent " + ShellQuoted(tsPath.string()) + " -qm " +
                        ShellQuoted(qmPath.string()) + " >" + ShellQuoted((folder / "lrelease.log").string()) + " 2>&1";
  int status = std::system(command.c_str());
  if (status != 0 || !std::filesystem::exists(qmPath)) {
    problem = "lrelease failed (" + command + ", status " + std::to_string(status) + ")";
    return std::filesystem::path();
  }
  return qmPath;
}

}  // namespace

std::vector<Pair> ComparablePairs(const std::vector<Pair>& pairs) {
  std::vector<Pair> out;
  std::unordered_set<std::string> seen;
  for (const Pair& pair : pairs) {
    if (pair.key.empty() || pair.value.empty()) continue;
    if (!IsValidUtf8(pair.key) || !IsValidUtf8(pair.value)) continue;
    if (HasOtherControl(pair.key) || HasOtherControl(pair.value)) continue;
    if (Percents(pair.key) != Percents(pair.value)) continue;
    if (pair.key.find("\xE2\x80\x93") != std::string::npos) continue;
    if (!seen.insert(pair.key).second) continue;
    out.push_back(pair);
  }
  return out;
}

PeerSets::PeerSets(const BenchFiles& files) {
  const bool small = files.small();
  Add(files, "latin", "realistic", files.realisticPairs(), false, &files.realistic());
  Add(files, "large", "realistic, large", files.realisticLargePairs(), false, &files.realisticLarge());
  Add(files, "japanese", "Japanese", LocalisedPairs(files.realisticPairs(), true), false, nullptr);
  Add(files, "georgian", "Georgian", LocalisedPairs(files.realisticPairs(), false), false, nullptr);
  if (small) return;
  for (const auto& [language, path] : RealCatalogues()) {
    std::string name = language + "_" + path.stem().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    Add(files, name, path.stem().string() + " (" + language + ")", CataloguePairs(path), true, nullptr);
  }
}

void PeerSets::Add(const BenchFiles& files, std::string name, std::string label, std::vector<Pair> pairs, bool real,
                   const LanguageFile* existing) {
  PeerSet set;
  set.name = std::move(name);
  set.label = std::move(label);
  set.real = real;
  std::vector<Pair> comparable = ComparablePairs(pairs);
  if (comparable.empty()) {
    problems_.push_back(set.label + ": no pair that every peer holds alike");
    return;
  }
  if (existing != nullptr && comparable.size() == pairs.size()) {
    set.file = *existing;
  } else {
    // The set's pairs, one entry a line, as a language file of its own.
    set.file.name = "peers_" + set.name;
    set.file.label = set.label;
    set.file.widePath = files.WriteLanguage(set.file.name, comparable);
    set.file.path = files.folder() / (set.file.name + ".lang");
    set.file.bytes = std::filesystem::file_size(set.file.path);
    set.file.entries = comparable.size();
  }
  set.pairs = std::move(comparable);
  std::string domain = "tolka2peers_" + set.name;
  std::string problem = files.CompileCatalogue(set.pairs, domain);
  if (problem.empty()) {
    set.domain = domain;
  } else {
    problems_.push_back(set.label + ": " + problem);
  }
  problem.clear();
  set.translation = CompileTranslation(files.folder(), "peers_" + set.name, set.pairs, problem);
  if (!problem.empty()) problems_.push_back(set.label + ": " + problem);
  sets_.push_back(std::move(set));
}

}  // namespace tkbench
