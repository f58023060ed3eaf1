// The sources tolka2-extract reads, by their extension: the extractor and
// the reference lines of the other tools go by the same answer.
#include <gtest/gtest.h>

#include "language_reader.h"  // with the model's language_file.h, not the test support one
#include "source_kind.h"

namespace {

using tklang::SourceKind;

TEST(SourceKind, ByTheLastExtensionInAnyCase) {
  const struct {
    const char* path;
    SourceKind kind;
  } cases[] = {
      {"app.rc", SourceKind::kResourceScript},
      {"res/About.DLG", SourceKind::kResourceScript},
      {"app.rc2", SourceKind::kResourceScript},
      {"main.c++", SourceKind::kCSource},
      {"C:\\src\\Main.CPP", SourceKind::kCSource},
      {"inline.inl", SourceKind::kCSource},
      {"app.rc.txt", SourceKind::kUnknown},
      {"app.rc/Makefile", SourceKind::kUnknown},  // the dot is the folder's
      {"C:\\app.rc\\notes", SourceKind::kUnknown},
      {"README", SourceKind::kUnknown},
      {"app.", SourceKind::kUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tklang::KindOfSource(c.path), c.kind) << c.path;
    EXPECT_EQ(tklang::IsExtractedSourcePath(c.path), c.kind != SourceKind::kUnknown) << c.path;
  }
  EXPECT_EQ(tklang::LowerCaseExtension("dir.v2/App.Rc2"), "rc2");
  EXPECT_EQ(tklang::LowerCaseExtension("dir.v2/App"), "");
}

}  // namespace
