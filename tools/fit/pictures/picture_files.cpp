/*
 * Turns a resource, a language and a page number into a file name and puts files on disk through
 * Win32 calls. The functions share no state, but their order matters: WriteWholeFile creates no
 * folders, so MakeFolder has to succeed for the target folder first. Failures come back as false
 * with a message that names the path.
 */
#include "picture_files.h"

#include <windows.h>

#include <cstdio>

namespace tkfit {
namespace {

// Owns a file handle for the length of a write.
class CFileHandle {
 public:
  explicit CFileHandle(HANDLE handle) : handle_(handle) {}
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  ~CFileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::string ErrorCode(DWORD code) { return "error " + std::to_string(code); }

// ASCII only. An underscore is not plain either, so a name that already holds one counts as
// changed and gets the check too.
bool IsPlain(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-';
}

// FNV-1a over the UTF-8 bytes.
uint32_t NameCheck(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  wchar_t last = folder.back();
  return last == L'\\' || last == L'/' ? folder + name : folder + L"\\" + name;
}

bool MakeFolder(const std::wstring& folder, std::string& error) {
  if (folder.empty()) return true;
  // Every prefix that ends before a separator, then the whole path; a
  // network path's server and share are there or not, never made.
  auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const bool network = folder.size() > 2 && isSeparator(folder[0]) && isSeparator(folder[1]);
  int separators = 0;
  // Runs one step past the last character so that the whole path is handled as well: "C:\out\made"
  // gives "C:", "C:\out" and "C:\out\made".
  for (size_t at = 0; at <= folder.size(); ++at) {
    if (at < folder.size() && !isSeparator(folder[at])) continue;
    // In "\\server\share\a" the two leading separators and the ones after server and share are the
    // four skipped; the end of the path counts as the fifth.
    if (network && ++separators <= 4) continue;
    std::wstring part = folder.substr(0, at);
    // Skips the empty prefix before a leading separator, a bare drive, and the repeats that
    // doubled or trailing separators give.
    if (part.empty() || part.back() == L':' || isSeparator(part.back())) continue;
    DWORD attributes = GetFileAttributesW(part.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      error = "cannot make the folder " + Utf8(part) + ": a file of that name is there";
      return false;
    }
    // The folder may have appeared since the attributes were read, so finding it there counts as
    // success.
    if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      error = "cannot make the folder " + Utf8(part) + " (" + ErrorCode(GetLastError()) + ")";
      return false;
    }
  }
  return true;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, std::string& error) {
  CFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    error = "cannot write " + Utf8(path) + " (" + ErrorCode(GetLastError()) + ")";
    return false;
  }
  DWORD written = 0;
  // Comparing with the full size also turns a length that the cast to DWORD cut short into a
  // failure.
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    error = "cannot write " + Utf8(path) + " (" + ErrorCode(GetLastError()) + ")";
    return false;
  }
  return true;
}

// "#101" as a dialog in "de.lang" gives "dialog-101-de.lang.png", and page 2 of it
// "dialog-101-de.lang~page2.png".
std::wstring PictureFileName(const std::wstring& resourceName, bool isMenu, const std::string& language, int page) {
  std::wstring languageName;
  int size = MultiByteToWideChar(CP_UTF8, 0, language.data(), static_cast<int>(language.size()), nullptr, 0);
  if (size > 0) {
    languageName.resize(static_cast<size_t>(size));
    MultiByteToWideChar(CP_UTF8, 0, language.data(), static_cast<int>(language.size()), &languageName[0], size);
  }
  std::wstring resource = resourceName;
  if (!resource.empty() && resource[0] == L'#') resource.erase(0, 1);
  bool changed = false;
  auto plain = [&changed](std::wstring text) {
    if (text.empty()) {
      changed = true;
      return std::wstring(L"_");
    }
    for (wchar_t& c : text) {
      if (!IsPlain(c)) {
        c = L'_';
        changed = true;
      }
    }
    return text;
  };
  // Has to come before the test of `changed`, which the two calls of `plain` set.
  std::wstring name = std::wstring(isMenu ? L"menu-" : L"dialog-") + plain(resource) + L"-" + plain(languageName);
  if (changed) {
    wchar_t check[16];
    // The line break keeps the border between the names in the hash, so "a" with "bc" differs from
    // "ab" with "c".
    swprintf(check, 16, L"-%08x", static_cast<unsigned>(NameCheck(Utf8(resourceName) + '\n' + language)));
    name += check;
  }
  if (page > 0) name += L"~page" + std::to_wstring(page);
  return name + L".png";
}

}  // namespace tkfit
