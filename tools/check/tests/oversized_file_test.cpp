// A file over the 16 MiB the library reads is named once, with what is
// ignored, and the entry cut by the limit is the one error besides.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "checker.h"
#include "test_support.h"

namespace {

TEST(OversizedFile, IsNamedOnceWithTheBytesIgnored) {
  const size_t limit = 16u << 20;
  std::string content = "// " + std::string(limit - 10 - 4, 'x') + "\n";  // line 1 ends 10 bytes short
  content += "\"Cut\" = \"abcdefghijklmnopq\"\n";                        // cut after "a"
  content += "\"After\" = \"ignored\"\n";
  tktest::TempDir dir;
  std::string path = dir.Write("big.lang", content).u8string();

  std::ostringstream out, err;
  EXPECT_EQ(tkcheck::RunChecker({path}, out, err), 1);
  const std::string ignored = std::to_string(content.size() - limit);
  EXPECT_EQ(out.str(),
            path + ":2:1: error: the file ends at line 2 inside this entry; the library drops this entry\n" +
                path + ":2:11: error: the file is " + std::to_string(content.size()) +
                " bytes and the library reads only the first 16777216 (16 MiB): it ignores the remaining " +
                ignored + " bytes, from here on\n" + path +
                ": 0 entries, 0 first-line aliases, 2 errors, 0 warnings; 0 of 0 translated, 0 to review, 0 retired\n");
}

}  // namespace
