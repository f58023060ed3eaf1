// This program is built without the pictures library: --pictures is
// refused.
#include "picture_writer.h"

namespace tkfit {

std::unique_ptr<CPictureWriter> MakePictureWriter(const CPictureContext&, std::string& problem) {
  problem = "--pictures: this tolka2-fit is built without pictures";
  return nullptr;
}

}  // namespace tkfit
