// The engine's file wrapper.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "image/ZarnFile.h"
#include "platform/testing.h"

namespace {

using test_support::TempDir;

// Each test calls UseHeadless first and ClearFaults last, so a fault armed but never fired in one
// test does not carry into the next; dir gives each test its own folder.
class ZarnFileTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::UseHeadless(); }
  void TearDown() override { zarn::testing::ClearFaults(); }
  TempDir dir;
};

using Bytes = std::vector<unsigned char>;

TEST_F(ZarnFileTest, TypedValuesAreLittleEndianBothWays) {
  std::string path = dir.Path("typed.bin");
  {
    // The block ends f's life before the file is read back.
    ZarnFile f;
    ASSERT_EQ(f.OpenWrite(path.c_str()), 0);
    EXPECT_EQ(f.WriteChar(-2), 1u);
    EXPECT_EQ(f.WriteUChar(0xF1), 1u);
    EXPECT_EQ(f.WriteShort(-2), 2u);
    EXPECT_EQ(f.WriteUShort(0x1234), 2u);
    EXPECT_EQ(f.WriteLong(-2), 4u);
    EXPECT_EQ(f.WriteULong(0x89ABCDEFu), 4u);
    EXPECT_EQ(f.WriteInt64(-2), 8u);
    EXPECT_EQ(f.WriteUInt64(0x0102030405060708ull), 8u);
  }
  // Each value is least significant byte first: -2 fills its width with 0xFE and then 0xFF bytes,
  // and 0x1234 is stored as 0x34, 0x12.
  const Bytes expected = {0xFE, 0xF1, 0xFE, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                          0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(TempDir::Read(path), expected);

  ZarnFile f;
  ASSERT_EQ(f.OpenRead(path.c_str()), 0);
  EXPECT_EQ(f.ReadChar(), -2);
  EXPECT_EQ(f.ReadUChar(), 0xF1);
  EXPECT_EQ(f.ReadShort(), -2);
  EXPECT_EQ(f.ReadUShort(), 0x1234);
  EXPECT_EQ(f.ReadLong(), -2);  // four bytes, sign-extended, on any width of long
  EXPECT_EQ(f.ReadULong(), 0x89ABCDEFu);
  EXPECT_EQ(f.ReadInt64(), -2);
  EXPECT_EQ(f.ReadUInt64(), 0x0102030405060708ull);
  // 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 bytes.
  EXPECT_EQ(f.Tell(), 30u);
  // Nothing left: a value that cannot be read whole is 0.
  EXPECT_EQ(f.ReadULong(), 0u);
}

TEST_F(ZarnFileTest, ValueCutShortByTheEndIsZero) {
  std::string path = dir.Write("short.bin", {0x11, 0x22, 0x33});
  ZarnFile f;
  ASSERT_EQ(f.OpenRead(path.c_str()), 0);
  // Only three of the four bytes exist: the value is 0, yet those three are consumed, leaving the
  // position at 3.
  EXPECT_EQ(f.ReadLong(), 0);
  EXPECT_EQ(f.Tell(), 3u);
}

TEST_F(ZarnFileTest, OpenWriteOverwritesWithoutTruncating) {
  // Bytes 0 to 99, so each byte the write leaves alone is known by its index.
  Bytes original(100);
  for (int i = 0; i < 100; ++i) original[i] = static_cast<unsigned char>(i);
  std::string path = dir.Write("keep.bin", original);
  for (bool readWrite : {false, true}) {
    SCOPED_TRACE(readWrite ? "OpenReadWrite" : "OpenWrite");
    ZarnFile f;
    // Both opens must keep the file's length: after ten bytes are written it is still 100 long,
    // the rest unchanged.
    ASSERT_EQ(readWrite ? f.OpenReadWrite(path.c_str()) : f.OpenWrite(path.c_str()), 0);
    const Bytes ten(10, 0xEE);
    EXPECT_EQ(f.Write(ten.data(), 10), 10u);
    f.Close();
    Bytes now = TempDir::Read(path);
    ASSERT_EQ(now.size(), 100u);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 10), ten);
    EXPECT_EQ(Bytes(now.begin() + 10, now.end()), Bytes(original.begin() + 10, original.end()));
  }
}

TEST_F(ZarnFileTest, OpensCreateOnlyWhenWriting) {
  ZarnFile f;
  // A missing file makes OpenRead return -1, while OpenWrite and OpenReadWrite create theirs,
  // empty.
  EXPECT_EQ(f.OpenRead(dir.Path("missing").c_str()), -1);
  EXPECT_EQ(f.OpenWrite(dir.Path("made").c_str()), 0);
  EXPECT_EQ(f.GetSize(), 0u);
  EXPECT_EQ(f.OpenReadWrite(dir.Path("made2").c_str()), 0);
  // The next CreateFileA call fails, so reopening a file that exists still returns -1.
  zarn::testing::ArmFault("CreateFileA");
  EXPECT_EQ(f.OpenRead(dir.Path("made").c_str()), -1);
  EXPECT_EQ(f.Tell(), 0u);  // a failed open leaves the file closed
}

TEST_F(ZarnFileTest, OpenClosesThePreviousFile) {
  std::string a = dir.Write("a.bin", {1, 2, 3});
  std::string b = dir.Write("b.bin", {4, 5, 6, 7, 8});
  ZarnFile f;
  ASSERT_EQ(f.OpenRead(a.c_str()), 0);
  // The second open replaces the first file: size and first byte are b's.
  ASSERT_EQ(f.OpenRead(b.c_str()), 0);
  EXPECT_EQ(f.GetSize(), 5u);
  EXPECT_EQ(f.ReadUChar(), 4);
}

TEST_F(ZarnFileTest, SeekTellAndSize) {
  std::string path = dir.Write("s.bin", Bytes(50, 1));
  ZarnFile f;
  ASSERT_EQ(f.OpenRead(path.c_str()), 0);
  EXPECT_EQ(f.GetSize(), 50u);
  EXPECT_EQ(f.Seek(20, FILE_BEGIN), 20u);
  EXPECT_EQ(f.Tell(), 20u);
  f.SeekToEnd();
  EXPECT_EQ(f.Tell(), 50u);
  f.SeekToStart();
  EXPECT_EQ(f.Tell(), 0u);
  // A negative offset from the start is out of range, and Seek passes the platform's failure value
  // through.
  EXPECT_EQ(f.Seek(-1, FILE_BEGIN), INVALID_SET_FILE_POINTER);  // the platform's value
}

TEST_F(ZarnFileTest, ReadAndWriteReportFailedCallsAsZero) {
  std::string path = dir.Write("w.bin", Bytes(8, 1));
  ZarnFile f;
  ASSERT_EQ(f.OpenReadWrite(path.c_str()), 0);
  unsigned char buf[8];
  // Each armed fault hits the next matching call: Read and Write report 0 bytes after a failed
  // call, and WriteFile.short stops a write partway, so WriteLong returns 2 of its 4 bytes.
  zarn::testing::ArmFault("ReadFile");
  EXPECT_EQ(f.Read(buf, 8), 0u);
  zarn::testing::ArmFault("WriteFile");
  EXPECT_EQ(f.Write(buf, 8), 0u);
  zarn::testing::ArmFault("WriteFile.short");
  EXPECT_EQ(f.WriteLong(5), 2u);  // the count written, whatever it is
}

TEST_F(ZarnFileTest, EveryOperationOnAClosedFileIsHarmless) {
  ZarnFile f;
  unsigned char buf[4] = {};
  // Each operation on a file never opened must return 0; the casts widen the signed reads to
  // uint64_t for the one comparison.
  const std::vector<std::pair<const char*, std::function<uint64_t()>>> ops = {
      {"Tell", [&] { return f.Tell(); }},
      {"Seek", [&] { return f.Seek(5, FILE_BEGIN); }},
      {"GetSize", [&] { return f.GetSize(); }},
      {"Read", [&] { return f.Read(buf, 4); }},
      {"Write", [&] { return f.Write(buf, 4); }},
      {"ReadChar", [&] { return static_cast<uint64_t>(f.ReadChar()); }},
      {"ReadUShort", [&] { return f.ReadUShort(); }},
      {"ReadLong", [&] { return static_cast<uint64_t>(f.ReadLong()); }},
      {"ReadUInt64", [&] { return f.ReadUInt64(); }},
      {"WriteUChar", [&] { return f.WriteUChar(1); }},
      {"WriteShort", [&] { return f.WriteShort(1); }},
      {"WriteULong", [&] { return f.WriteULong(1); }},
      {"WriteInt64", [&] { return f.WriteInt64(1); }},
  };
  for (const auto& op : ops) {
    SCOPED_TRACE(op.first);
    EXPECT_EQ(op.second(), 0u);
  }
  // The operations without a result, and a second Close, only have to return.
  f.SeekToStart();
  f.SeekToEnd();
  f.Close();
  f.Close();
}

}  // namespace
