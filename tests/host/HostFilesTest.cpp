// The host's file helpers that the captures use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FolderNames.h"
#include "host/common/files.h"

namespace {

// A file is written under a hidden name beside it and renamed into place, so the folder only
// ever holds it whole; when either step fails, nothing is left under the hidden name.
TEST(WriteThenRename, LeavesTheWholeFileOrNothing) {
  const std::string dir = ::testing::TempDir() + "write_then_rename";
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_TRUE(zarn::host::MakeFolders(dir + "/taken.txt", nullptr));  // a folder in the way
  struct Case {
    const char* what;
    const char* name;
    bool writes;         // what the writer says
    bool ok;             // the result
    const char* reason;  // part of the reason given
    std::vector<std::string> left;
  } cases[] = {
      {"written", "a.txt", true, true, "", {"a.txt", "taken.txt"}},
      {"replaced", "a.txt", true, true, "", {"a.txt", "taken.txt"}},
      {"the writer fails", "b.txt", false, false, "", {"a.txt", "taken.txt"}},
      {"a folder has the name", "taken.txt", true, false, "directory", {"a.txt", "taken.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string seen, reason = "unset";
    const bool ok = zarn::host::WriteThenRename(
        dir + "/" + c.name,
        [&](const std::string& part) {
          seen = part;
          std::ofstream(part) << c.what;
          return c.writes;
        },
        &reason);
    EXPECT_EQ(seen, dir + "/." + c.name);
    EXPECT_EQ(ok, c.ok);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    if (!c.writes) {
      EXPECT_EQ(reason, "");  // no system error: the capture names its own reason
    }
    EXPECT_EQ(test_support::FolderNames(dir), c.left);
  }
  std::ifstream in(dir + "/a.txt");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "replaced");
}

}  // namespace
