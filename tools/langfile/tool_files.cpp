#include "tool_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tklang {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& problem) {
  fs::path name = fs::u8path(path);
  std::error_code error;
  if (fs::is_directory(name, error)) {
    problem = "is a directory";
    return false;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    problem = fs::exists(name, error) ? "cannot be read" : "does not exist";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problem = "cannot be read";
    return false;
  }
  return true;
}

bool WriteOutput(const std::string& path, const std::string& bytes, std::ostream& out, std::string& problem) {
  if (path.empty() || path == "-") {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) problem = "cannot write to the standard output";
    return static_cast<bool>(out);
  }
  fs::path name = fs::u8path(path);
  fs::path scratch = name;
  scratch += ".tmp";
  {
    std::ofstream file(scratch, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(scratch, ignored);
      problem = "cannot be written";
      return false;
    }
  }
  std::error_code error;
  fs::rename(scratch, name, error);
  if (error) {
    fs::remove(scratch, error);
    problem = "cannot be written";
    return false;
  }
  return true;
}

}  // namespace tklang
