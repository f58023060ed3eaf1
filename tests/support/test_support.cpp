/*
 * Gives the tests scratch directories, files with exact contents and text they can print. A
 * TempDir claims its directory when built, Write puts files in it, and WidePath turns the
 * resulting path into the units the library takes.
 */
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tktest {

WString WidePath(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.wstring();
#else
  return path.u16string();
#endif
}

namespace {
std::atomic<unsigned> g_nextDir{0};

unsigned ProcessId() {
#ifdef _WIN32
  return static_cast<unsigned>(GetCurrentProcessId());
#else
  return static_cast<unsigned>(getpid());
#endif
}
}  // namespace

TempDir::TempDir() {
  auto base = std::filesystem::temp_directory_path();
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates processes and the counter separates directories within one. A name
    // already taken makes create_directory return false, and the next pass tries a new counter
    // value.
    auto candidate = base / ("tolka2-test-" + std::to_string(ProcessId()) + "-" +
                             std::to_string(stamp) + "-" + std::to_string(g_nextDir++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // With an error_code, a failed removal doesn't throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, std::string_view bytes) const {
  auto file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the stream, so the check also catches a write that fails only then.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::string Printable(const tkWideChar* text, size_t units) {
  std::string out;
  for (size_t i = 0; i < units; ++i) {
    unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
    if (unit >= 0x20 && unit < 0x7F && unit != '\\') {
      out += static_cast<char>(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", unit);
      out += escaped;
    }
  }
  return out;
}

}  // namespace tktest
