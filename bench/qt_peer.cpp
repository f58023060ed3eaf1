/*
 * With Qt built in, holds a QTranslator and copies each translation it finds out as UTF-16.
 * Without Qt the same methods report that nothing loads or translates, so callers compile either
 * way.
 */
#include "qt_peer.h"

#include <cstring>

#include "peer_sets.h"

#ifdef TOLKA2_BENCH_QT
#include <QString>
#include <QTranslator>
#endif

namespace tkbench {

#ifdef TOLKA2_BENCH_QT

struct CQtPeer::CState {
  QTranslator translator;
};

CQtPeer::CQtPeer() : state_(std::make_unique<CState>()) {}
CQtPeer::~CQtPeer() = default;

bool CQtPeer::available() { return true; }

bool CQtPeer::Load(const std::filesystem::path& path) {
  return state_->translator.load(QString::fromStdString(path.string()));
}

int CQtPeer::Translate(const char* key, tkWideChar* output, int outputUnits) const {
  QString text = state_->translator.translate(kQtContext, key);
  if (text.isNull()) return 0;
  // QString's size leaves out the terminator that utf16() supplies: a text of 5 units needs 6, and
  // a buffer of 5 gives 0 with nothing written.
  int units = text.size() + 1;
  if (units > outputUnits) return 0;
  std::memcpy(output, text.utf16(), static_cast<size_t>(units) * sizeof(tkWideChar));
  return units;
}

#else

struct CQtPeer::CState {};

CQtPeer::CQtPeer() = default;
CQtPeer::~CQtPeer() = default;

bool CQtPeer::available() { return false; }
bool CQtPeer::Load(const std::filesystem::path&) { return false; }
int CQtPeer::Translate(const char*, tkWideChar*, int) const { return 0; }

#endif

}  // namespace tkbench
