// Qt 5's QTranslator as a peer: a translation compiled by lrelease, looked
// up by QTranslator::translate and copied into the caller's UTF-16 buffer,
// as a host that hands the text on to Windows needs it.
#pragma once

#include <tolka2.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tkbench {

class CQtPeer {
 public:
  CQtPeer();
  ~CQtPeer();
  CQtPeer(const CQtPeer&) = delete;
  CQtPeer& operator=(const CQtPeer&) = delete;

  // Whether the benchmarks were built with Qt.
  static bool available();
  // Loads the .qm file; false when it cannot.
  bool Load(const std::filesystem::path& path);
  // The translation of `key` with its terminator in `output`, and its units
  // with the terminator; 0 when there is none or it does not fit.
  int Translate(const char* key, tkWideChar* output, int outputUnits) const;

 private:
  struct CState;
  std::unique_ptr<CState> state_;
};

}  // namespace tkbench
