// What the fuzz targets of the translator's tools share: a diagnostics sink
// that keeps nothing, and the check that a file the tools wrote reads back,
// through the library's parser, as the model it was written from.
#pragma once

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "dictionary/parser.h"
#include "language_reader.h"
#include "language_writer.h"

#include "fuzz_support.h"

namespace tkfuzz {

// Takes the diagnostics' text and drops it.
class CNullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class CQuietDiagnostics {
 public:
  CQuietDiagnostics() : stream_(&buffer_), diagnostics_(stream_) {}
  tklang::CDiagnostics& get() { return diagnostics_; }

 private:
  CNullBuffer buffer_;
  std::ostream stream_;
  tklang::CDiagnostics diagnostics_;
};

class CPairCounter final : public tk::CParseConsumer {
 public:
  void OnPair(const tk::CParsedPair&) override { ++pairs; }
  void OnError(const tk::CParseError&) override { ++errors; }
  size_t pairs = 0;
  size_t errors = 0;
};

// `written` is WriteLanguageFile(model): the library's parser reads it
// without an error and with one pair per entry, and the tools read it back
// as a model that writes the very same bytes.
inline void RequireWrittenFileReadsBack(const tklang::CLanguageFile& model, const std::string& written) {
  CPairCounter counter;
  std::string scratch = written;
  scratch.push_back('\0');
  Require(tk::ParseLanguageBytes(&scratch[0], static_cast<uint32_t>(written.size()), counter).ok(), "parse stopped");
  Require(counter.errors == 0, "a written file has a parse error");
  Require(counter.pairs == model.entries.size(), "a written file has other entries than its model");
  CQuietDiagnostics quiet;
  tklang::CLanguageFile read = tklang::ReadLanguageFile("written", written, quiet.get());
  Require(quiet.get().errors() == 0, "a written file reads with errors");
  Require(tklang::WriteLanguageFile(read) == written, "a written file does not read back as its model");
}

}  // namespace tkfuzz
