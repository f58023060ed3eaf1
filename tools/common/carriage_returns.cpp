/*
 * Rewrites lone CRs as LFs in place, so length and offsets stay unchanged.
 */
#include "carriage_returns.h"

namespace tklang {

std::string WithLineFeeds(std::string bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (IsBareCarriageReturn(bytes, i)) bytes[i] = '\n';
  }
  return bytes;
}

}  // namespace tklang
