// The kernel file and global-memory services of the stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using test_support::TempDir;

// Each test gets a fresh headless machine and its own TempDir. TearDown drops any fault still
// armed when a test ends, so a fault the test never used cannot fail a call in the next test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
  void TearDown() override { zarn::testing::ClearFaults(); }

  // Only the access and the disposition vary between tests. The file is opened with no sharing, no
  // security attributes and no template.
  HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  // The fixture creates this folder before each test and removes it, with every file written
  // there, when the test is torn down.
  TempDir dir;
};

// One row of the disposition table. It says whether a 5-byte file exists before the call, whether
// CreateFileA must return a handle, and the size on disk afterwards.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool exists;
  bool opens;
  long sizeAfter;  // -1: no file afterwards
};

TEST_F(FilesTest, DispositionsCreateTruncateOrRefuse) {
  // Two rows as examples. In "always truncates" the 5-byte file exists, CREATE_ALWAYS opens it and
  // the size becomes 0. In "unknown disposition" the value 77 is refused and the existing file
  // keeps its 5 bytes.
  const DispositionCase cases[] = {
      {"new on missing", CREATE_NEW, false, true, 0},
      {"new on existing", CREATE_NEW, true, false, 5},
      {"always on missing", CREATE_ALWAYS, false, true, 0},
      {"always truncates", CREATE_ALWAYS, true, true, 0},
      {"existing on missing", OPEN_EXISTING, false, false, -1},
      {"existing keeps", OPEN_EXISTING, true, true, 5},
      {"open always creates", OPEN_ALWAYS, false, true, 0},
      {"open always keeps", OPEN_ALWAYS, true, true, 5},
      {"truncate existing", TRUNCATE_EXISTING, true, true, 0},
      {"truncate on missing", TRUNCATE_EXISTING, false, false, -1},
      {"unknown disposition", 77, true, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is unlinked before each row, so the row starts from its own `exists` flag and not
    // from what the previous row left. A failed unlink of a missing file is ignored.
    std::string path = dir.Path("d.bin");
    ::unlink(path.c_str());
    if (c.exists) dir.Write("d.bin", {1, 2, 3, 4, 5});
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h != INVALID_HANDLE_VALUE) {
      // A handle only exists in rows whose sizeAfter is 0 or 5, so the cast never turns -1 into a
      // size. With a null high half, GetFileSize returns the low 32 bits.
      EXPECT_EQ(GetFileSize(h, nullptr), static_cast<DWORD>(c.sizeAfter));
      EXPECT_TRUE(CloseHandle(h));
    }
    // A sizeAfter of -1 means the call must not have created the file, so access with F_OK has to
    // fail.
    if (c.sizeAfter < 0) {
      EXPECT_NE(::access(path.c_str(), F_OK), 0);
    } else {
      // The size is read back from disk, not taken from the handle. A truncation seen only through
      // the handle would therefore not pass.
      EXPECT_EQ(TempDir::Read(path).size(), static_cast<size_t>(c.sizeAfter));
    }
  }
}

// dir.Path("") is the test folder with a trailing slash, so it names a directory. The empty name
// and a null name must be refused as well.
TEST_F(FilesTest, RefusesDirectoriesAndEmptyNames) {
  EXPECT_EQ(Open(dir.Path(""), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

// A failed open writes one debug line per path: the quoted path, then the reason. Most reasons are
// the system's error texts. A named pipe gets its own reason, so the open never blocks waiting for
// a writer.
TEST_F(FilesTest, AFileThatCannotBeOpenedIsNamedOnceWithTheReason) {
  dir.Write("plain.bin", {1});
  ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0777), 0);
  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0666), 0);
  const struct {
    const char* name;
    std::string path;
    DWORD disposition;
    const char* reason;
  } cases[] = {
      {"missing", dir.Path("bana.bmp"), OPEN_EXISTING, "No such file or directory"},
      {"in a missing folder", dir.Path("gone/bana.bmp"), OPEN_ALWAYS, "No such file or directory"},
      {"a folder", dir.Path("folder"), OPEN_EXISTING, "Is a directory"},
      // Refused at once, though no program writes into the pipe.
      {"a named pipe", dir.Path("pipe"), OPEN_EXISTING, "not a regular file"},
      {"below a plain file", dir.Path("plain.bin/x"), OPEN_EXISTING, "Not a directory"},
      {"new over an existing file", dir.Path("plain.bin"), CREATE_NEW, "File exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first failure for this path writes exactly one line.
    EXPECT_EQ(Open(c.path, GENERIC_READ, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(zarn::testing::TakeDebugOutput(),
              "cannot open \"" + c.path + "\": " + c.reason + "\n");
    // A second look for the same file says nothing more.
    EXPECT_EQ(Open(c.path, GENERIC_READ, c.disposition), INVALID_HANDLE_VALUE);
    // The same path a second time adds nothing to the debug output.
    EXPECT_EQ(zarn::testing::TakeDebugOutput(), "");
  }
  // A fresh machine tells again.
  zarn::testing::UseHeadless();
  // UseHeadless above gave a fresh machine, so bana.bmp, already reported once, is reported again.
  EXPECT_EQ(Open(dir.Path("bana.bmp"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_NE(zarn::testing::TakeDebugOutput(), "");

  // What opens, and what fails only by injection, says nothing.
  HANDLE h = Open(dir.Path("plain.bin"), GENERIC_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  zarn::testing::ArmFault("CreateFileA");
  // other.bmp does not exist, so a real open would report it as missing. The empty output shows
  // the injected failure comes before the real open and is never reported.
  EXPECT_EQ(Open(dir.Path("other.bmp"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "");
}

TEST_F(FilesTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  // The process's own memory is a regular file whose first page is never mapped.
  HANDLE h = Open("/proc/self/mem", GENERIC_READ, OPEN_EXISTING);
  // The test is skipped on systems without /proc/self/mem.
  if (h == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no /proc/self/mem here";
  unsigned char buf[16];
  // got starts at 5, not 0, so the test sees the failed ReadFile clear it.
  DWORD got = 5;
  EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 0u);
  // A read failure names the path and the system's reason, in the same form as an open failure.
  EXPECT_EQ(zarn::testing::TakeDebugOutput(),
            "cannot read \"/proc/self/mem\": Input/output error\n");
  CloseHandle(h);
}

// Reading 10 bytes from a 4-byte file succeeds with 4. The next read, at the end, also succeeds
// but reads 0, so the end of the file is not an error.
TEST_F(FilesTest, ReadStopsAtTheEndAndWriteGoesWhereThePositionIs) {
  std::string path = dir.Write("r.bin", {10, 11, 12, 13});
  HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  unsigned char buf[10] = {};
  // 99 makes a count that ReadFile left untouched show up.
  DWORD got = 99;
  EXPECT_TRUE(ReadFile(h, buf, 10, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(buf[3], 13);
  EXPECT_TRUE(ReadFile(h, buf, 10, &got, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(got, 0u);

  // SetFilePointer returns the new position, 1. The two bytes then overwrite offsets 1 and 2, with
  // no truncation or append: 10, 7, 8, 13.
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
  const unsigned char two[] = {7, 8};
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(h, two, 2, &put, nullptr));
  EXPECT_EQ(put, 2u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(TempDir::Read(path), (std::vector<unsigned char>{10, 7, 8, 13}));
}

// Each handle is refused the direction it lacks, and the count is set to 0 even when the call
// fails.
TEST_F(FilesTest, AccessIsEnforced) {
  std::string path = dir.Write("a.bin", {1, 2});
  unsigned char buf[2] = {};
  DWORD n = 5;
  HANDLE readOnly = Open(path, GENERIC_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(readOnly, buf, 2, &n, nullptr));
  EXPECT_EQ(n, 0u);
  CloseHandle(readOnly);
  HANDLE writeOnly = Open(path, GENERIC_WRITE, OPEN_EXISTING);
  n = 5;
  EXPECT_FALSE(ReadFile(writeOnly, buf, 2, &n, nullptr));
  EXPECT_EQ(n, 0u);
  CloseHandle(writeOnly);
  // Truncating needs write access.
  EXPECT_EQ(Open(path, GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  // The refused open with TRUNCATE_EXISTING leaves both bytes on disk.
  EXPECT_EQ(TempDir::Read(path).size(), 2u);
}

// Trace over a 100-byte file: 10 from the start gives 10, plus 5 gives 15, 20 back from the end
// gives 80. Then 80 - 81 = -1 is refused and the position stays at 80, which the next row reads.
// 50 past the end gives 150, since seeking past the end is allowed. A negative target from the
// start and the unknown method 9 are refused.
TEST_F(FilesTest, FilePointerMovesAndRefusesNegativeTargets) {
  std::string path = dir.Write("p.bin", std::vector<unsigned char>(100, 0));
  HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  struct Move {
    LONG distance;
    DWORD method;
    DWORD result;
  };
  const Move moves[] = {
      {10, FILE_BEGIN, 10},
      {5, FILE_CURRENT, 15},
      {-20, FILE_END, 80},
      {-81, FILE_CURRENT, INVALID_SET_FILE_POINTER},
      {0, FILE_CURRENT, 80},  // unchanged
      {50, FILE_END, 150},
      {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER},
      {0, 9, INVALID_SET_FILE_POINTER},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(::testing::Message() << m.distance << " from " << m.method);
    EXPECT_EQ(SetFilePointer(h, m.distance, nullptr, m.method), m.result);
  }
  CloseHandle(h);
}

// The file is 2^32 + 10 bytes long, so its low half is 10 and its high half is 1.
TEST_F(FilesTest, PositionsAndSizesBeyond32BitsUseTheHighHalf) {
  std::string path = dir.Write("big.bin", {});
  const int64_t length = (int64_t{1} << 32) + 10;
  // truncate extends the empty file without writing any data.
  ASSERT_EQ(::truncate(path.c_str(), length), 0);  // sparse: takes no room
  HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD high = 0;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);  // the low half alone

  // A low half of 4 and a high half of 1 give position 2^32 + 4. The low half is returned, and the
  // high half comes back as 1.
  LONG moveHigh = 1;
  EXPECT_EQ(SetFilePointer(h, 4, &moveHigh, FILE_BEGIN), 4u);
  EXPECT_EQ(moveHigh, 1);
  // Without the high half a position past 32 bits cannot be given.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  // The two halves form the 64-bit distance -5. From 2^32 + 4 the target is 2^32 - 1: low half
  // 0xFFFFFFFF, high half 0. This is a success even though the low half equals
  // INVALID_SET_FILE_POINTER.
  moveHigh = -1;  // a negative 64-bit distance: back by 5
  EXPECT_EQ(SetFilePointer(h, -5, &moveHigh, FILE_CURRENT), 0xFFFFFFFFu);
  EXPECT_EQ(moveHigh, 0);
  CloseHandle(h);
}

// Each ArmFault here fails the next matching call only once. The first open fails and the second
// succeeds. A plain read or write fails with a count of 0. The ".short" sites succeed but move
// only 4 of the 8 bytes.
TEST_F(FilesTest, InjectedFailures) {
  std::string path = dir.Write("f.bin", {1, 2, 3, 4, 5, 6, 7, 8});
  zarn::testing::ArmFault("CreateFileA");
  EXPECT_EQ(Open(path, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  unsigned char buf[8] = {};
  DWORD n = 9;
  zarn::testing::ArmFault("ReadFile");
  EXPECT_FALSE(ReadFile(h, buf, 8, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // The failed read left the position at 0. The short read then takes bytes 1 to 4 and moves the
  // position to 4.
  zarn::testing::ArmFault("ReadFile.short");
  EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
  EXPECT_EQ(n, 4u);

  // The position goes back to the start, so the short write covers bytes 0 to 3. The failed write
  // before it changed nothing, so the file ends as 9, 9, 9, 9, 5, 6, 7, 8.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  const unsigned char data[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  zarn::testing::ArmFault("WriteFile");
  EXPECT_FALSE(WriteFile(h, data, 8, &n, nullptr));
  EXPECT_EQ(n, 0u);
  zarn::testing::ArmFault("WriteFile.short");
  EXPECT_TRUE(WriteFile(h, data, 8, &n, nullptr));
  EXPECT_EQ(n, 4u);
  CloseHandle(h);
  EXPECT_EQ(TempDir::Read(path), (std::vector<unsigned char>{9, 9, 9, 9, 5, 6, 7, 8}));
}

// A second CloseHandle on the same handle fails.
TEST_F(FilesTest, ClosedAndForeignHandlesAreRefused) {
  std::string path = dir.Write("c.bin", {1});
  HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  int notAFile = 0;
  // The closed handle, INVALID_HANDLE_VALUE, null and a pointer to an int are each refused by
  // every file call. Reads still set the count to 0, and seek and size return their invalid
  // values.
  for (HANDLE bad :
       {h, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&notAFile)}) {
    unsigned char b = 0;
    DWORD n = 3;
    EXPECT_FALSE(ReadFile(bad, &b, 1, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(WriteFile(bad, &b, 1, &n, nullptr));
    EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
  }
}

// DeleteFileA succeeds only while the file exists, and refuses a null name.
TEST_F(FilesTest, DeleteFileRemovesOnlyWhatExists) {
  std::string path = dir.Write("x.bin", {1});
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(DeleteFileA(nullptr));
}

TEST_F(FilesTest, GlobalMemoryBlocks) {
  // GMEM_ZEROINIT makes all 16 bytes start at 0, which the check on byte 15 reads.
  HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(movable, nullptr);
  EXPECT_EQ(GlobalSize(movable), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(movable));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[15], 0);
  std::memset(bytes, 0xAB, 16);
  // Locks are counted. After two locks, the first GlobalUnlock returns true because one lock
  // remains. The second returns false because the count reaches 0. A third returns false because
  // the block is no longer locked.
  EXPECT_EQ(GlobalLock(movable), bytes);  // locks nest
  EXPECT_TRUE(GlobalUnlock(movable));     // still locked once
  EXPECT_FALSE(GlobalUnlock(movable));
  EXPECT_FALSE(GlobalUnlock(movable));  // not locked any more
  EXPECT_EQ(GlobalFree(movable), nullptr);
  // After GlobalFree the handle is unknown, so its size is 0 and locking it gives null.
  EXPECT_EQ(GlobalSize(movable), 0u);
  EXPECT_EQ(GlobalLock(movable), nullptr);

  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GlobalLock(fixed), fixed);  // a fixed block's handle is its address
  EXPECT_EQ(GlobalFree(fixed), nullptr);

  // A zero-byte movable block still gets a handle, but locking it gives no address.
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  GlobalFree(empty);

  int foreign = 0;
  // GlobalFree returns the handle it could not free, here a pointer that GlobalAlloc never
  // returned.
  EXPECT_EQ(GlobalFree(&foreign), static_cast<HGLOBAL>(&foreign));
  zarn::testing::ArmFault("GlobalAlloc");
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 8), nullptr);
}

}  // namespace
