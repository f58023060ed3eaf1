/*
 * Reads a whole input into memory, from a named file or the standard input.
 */
#include "input_file.h"

#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tool_files.h"

namespace tkexchange {

bool ReadInput(const std::string& path, std::string& bytes, std::string& problem) {
  if (path != "-") return tklang::ReadWholeFile(path, bytes, problem);
#ifdef _WIN32
  // In text mode Windows would turn CR LF into LF and stop at a 0x1A byte.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  if (std::cin.bad()) {
    problem = "cannot be read from the standard input";
    return false;
  }
  return true;
}

}  // namespace tkexchange
