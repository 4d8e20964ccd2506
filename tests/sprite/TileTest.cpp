// Tile sheets: cutting, the animation table and its clock, the stored animation block, and
// DrawTile against the blits it stands for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaseName.h"
#include "SpriteFixture.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Converting to uint32_t is modular, so a negative value is written as its two's-complement bytes.
void Put32(Bytes* b, int32_t v) { test_support::AppendLe32(*b, static_cast<uint32_t>(v)); }

// A stream holding the bytes, positioned at its start.
FILE* StreamOf(const Bytes& bytes) {
  FILE* f = std::tmpfile();
  // Nothing is written for an empty vector, so the stream is empty and LoadAnims meets end of file
  // at once.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

Bytes Contents(FILE* f) {
  // The current position is taken as the size, so this must be called right after writing, with
  // the stream at its end.
  Bytes out(static_cast<size_t>(std::ftell(f)));
  std::rewind(f);
  if (!out.empty()) {
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  }
  return out;
}

struct CutCase {
  const char* name;
  int width, height, blockWidth, blockHeight, count;
  int blocks, perRow, perColumn;
  // first may be shorter than the block count; only these rectangles are compared.
  std::vector<RECT> first;  // the first rectangles, in order
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CutTest : public SpriteTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTest, CutsBlocksRowByRow) {
  const CutCase& c = GetParam();
  ZarnTile* tile = MakeTile(c.width, c.height, c.blockWidth, c.blockHeight, c.count);
  EXPECT_EQ(tile->GetBlockCount(), c.blocks);
  EXPECT_EQ(tile->GetBlocksPerRow(), c.perRow);
  EXPECT_EQ(tile->GetBlocksPerColumn(), c.perColumn);
  EXPECT_EQ(tile->GetBlockWidth(), c.blockWidth);
  EXPECT_EQ(tile->GetBlockHeight(), c.blockHeight);
  for (size_t i = 0; i < c.first.size(); ++i) {
    const RECT* r = tile->GetBlockRect(static_cast<int>(i));
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(r->left, c.first[i].left) << i;
    EXPECT_EQ(r->top, c.first[i].top) << i;
    EXPECT_EQ(r->right, c.first[i].right) << i;
    EXPECT_EQ(r->bottom, c.first[i].bottom) << i;
  }
  // -1 and an index equal to the count both lie outside, and GetBlockRect gives null for them.
  EXPECT_EQ(tile->GetBlockRect(-1), nullptr);
  EXPECT_EQ(tile->GetBlockRect(c.blocks), nullptr);
}

// 100 / 32 = 3 whole blocks per row and 50 / 32 = 1 per column, and count 0 takes them all. A
// larger count goes on into later rows past the picture's bottom: block 3 is at 0, 32 even though
// the picture is 50 tall. A block wider than the picture gives 0 per row, so count 0 cuts nothing
// and count 3 runs right along row 0.
INSTANTIATE_TEST_SUITE_P(
    Sheets, CutTest,
    ::testing::Values(
        CutCase{"EveryWholeBlock",
                100,
                50,
                32,
                32,
                0,
                3,
                3,
                1,
                {{0, 0, 32, 32}, {32, 0, 64, 32}, {64, 0, 96, 32}}},
        CutCase{
            "CountBeyondThePicture",
            100,
            50,
            32,
            32,
            5,
            5,
            3,
            1,
            {{0, 0, 32, 32}, {32, 0, 64, 32}, {64, 0, 96, 32}, {0, 32, 32, 64}, {32, 32, 64, 64}}},
        CutCase{"FewerThanThePictureHolds",
                64,
                64,
                16,
                16,
                6,
                6,
                4,
                4,
                {{0, 0, 16, 16},
                 {16, 0, 32, 16},
                 {32, 0, 48, 16},
                 {48, 0, 64, 16},
                 {0, 16, 16, 32},
                 {16, 16, 32, 32}}},
        CutCase{"WiderThanThePictureNone", 20, 10, 32, 8, 0, 0, 0, 1, {}},
        CutCase{"WiderThanThePictureStaysInRowZero",
                20,
                10,
                32,
                8,
                3,
                3,
                0,
                1,
                {{0, 0, 32, 8}, {32, 0, 64, 8}, {64, 0, 96, 8}}}),
    test_support::CaseName());

TEST_F(SpriteTest, CutsBlocksUpToTheLargestInt) {
  Bytes bmp = BlackBmp(8, 8);
  struct Case {
    int bw, bh, count;
    RECT last;
  } cases[] = {
      {INT32_MAX / 2, 4, 2, {INT32_MAX / 2, 0, INT32_MAX - 1, 4}},
      {INT32_MAX, 4, 1, {0, 0, INT32_MAX, 4}},
      {4, INT32_MAX, 2, {4, 0, 8, INT32_MAX}},
      {4, (1 << 29) + 1, 6, {4, 2 * ((1 << 29) + 1), 8, 3 * ((1 << 29) + 1)}},
  };
  for (const Case& c : cases) {
    ZarnTile* tile = Keep(new ZarnTile());
    ASSERT_EQ(
        tile->Create(screen(), static_cast<LONG>(bmp.size()), bmp.data(), c.bw, c.bh, c.count, 1),
        1)
        << c.bw << " x " << c.bh;
    const RECT* last = tile->GetBlockRect(c.count - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(SameRect(*last, c.last)) << c.bw << " x " << c.bh;
  }
}

// A refused Create gives 0, and every case below ends with no blocks and no rectangle for index 0.
TEST_F(SpriteTest, CreateRefusesWhatItCannotCut) {
  Bytes bmp = BlackBmp(8, 8);
  Bytes junk(64, 0x5A);
  struct Case {
    const char* name;
    void* memory;
    LONG size;
    int bw, bh, count;
  } cases[] = {
      {"null memory", nullptr, 0, 4, 4, 0},
      {"not a picture", junk.data(), static_cast<LONG>(junk.size()), 4, 4, 0},
      {"block width 0", bmp.data(), static_cast<LONG>(bmp.size()), 0, 4, 0},
      {"block height -1", bmp.data(), static_cast<LONG>(bmp.size()), 4, -1, 0},
      {"negative count", bmp.data(), static_cast<LONG>(bmp.size()), 4, 4, -2},
      // Rectangles must fit in the coordinate range.
      {"a row reaching past the largest int", bmp.data(), static_cast<LONG>(bmp.size()), 1 << 30, 4,
       2},
      {"one block past the largest int", bmp.data(), static_cast<LONG>(bmp.size()), INT32_MAX, 4,
       2},
      {"rows reaching past the largest int", bmp.data(), static_cast<LONG>(bmp.size()), 4, 1 << 30,
       3},
      {"tall blocks in a second row", bmp.data(), static_cast<LONG>(bmp.size()), 4, INT32_MAX, 3},
  };
  for (const Case& c : cases) {
    ZarnTile tile;
    EXPECT_EQ(tile.Create(screen(), c.size, c.memory, c.bw, c.bh, c.count, 1), 0) << c.name;
    EXPECT_EQ(tile.GetBlockCount(), 0) << c.name;
    EXPECT_EQ(tile.GetBlockRect(0), nullptr) << c.name;
  }
  ZarnTile named, fromFile;
  EXPECT_EQ(named.Create(screen(), static_cast<const char*>(nullptr), 4, 4, 0, 1), 0);
  EXPECT_EQ(named.Create(screen(), "no-such-picture.bmp", 4, 4, 0, 1), 0);
  EXPECT_EQ(fromFile.Create(screen(), 0, static_cast<ZarnFile*>(nullptr), 4, 4, 0, 1), 0);
  // A sheet is cut once: the second picture is refused and the first cut stays.
  ZarnTile* tile = MakeTile(8, 8, 4, 4);
  EXPECT_EQ(tile->Create(screen(), static_cast<LONG>(bmp.size()), bmp.data(), 2, 2, 0, 1), 0);
  EXPECT_EQ(tile->GetBlockCount(), 4);
}

// --- the animation table ---------------------------------------------------------------

struct ClockCase {
  const char* name;
  int delay, pause, pingPong;
  std::vector<int> frames;
  // shown is read before each NextAnimTick, so its first entry is tick 0.
  std::vector<int> shown;  // the block at ticks 0, 1, 2, ...
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class AnimClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AnimClockTest, ShowsTheStepsOfItsCycle) {
  const ClockCase& c = GetParam();
  ZarnTile tile;
  ASSERT_EQ(tile.AddAnim(c.delay, c.pause, 0, c.pingPong, c.frames.data(),
                         static_cast<int>(c.frames.size())),
            1);
  std::vector<int> shown;
  for (size_t i = 0; i < c.shown.size(); ++i) {
    // -1 names animation 0 (see ResolvesValues), read at the sheet's current tick.
    shown.push_back(tile.GetAnimTile(-1));
    tile.NextAnimTick();
  }
  EXPECT_EQ(shown, c.shown);
}

// Frames A, B, C are blocks 4, 5, 6.
INSTANTIATE_TEST_SUITE_P(
    Cycles, AnimClockTest,
    ::testing::Values(
        ClockCase{"Forwards", 1, 0, 0, {4, 5, 6}, {4, 5, 6, 4, 5, 6, 4}},
        ClockCase{"ForwardsWithPause", 1, 2, 0, {4, 5, 6}, {4, 5, 6, 4, 4, 4, 5, 6, 4, 4}},
        ClockCase{"PingPong", 1, 0, 1, {4, 5, 6}, {4, 5, 6, 5, 4, 5, 6, 5}},
        ClockCase{"PingPongWithPause", 1, 2, 1, {4, 5, 6}, {4, 5, 6, 5, 4, 4, 4, 5, 6, 5, 4, 4}},
        ClockCase{"SlowerDelay", 3, 0, 0, {4, 5}, {4, 4, 4, 5, 5, 5, 4}},
        ClockCase{"OnePingPongFrame", 1, 0, 1, {9}, {9, 9, 9}},
        ClockCase{"NegativePauseKeepsFrames", 1, -2, 0, {4, 5, 6}, {4, 4, 4}},
        ClockCase{"BlockZeroFrame", 1, 0, 0, {0, 3}, {0, 3, 0}}),
    test_support::CaseName());

// A value of 0 or more is a block and comes back as it is; -1 - k names animation k, and an
// animation that does not exist resolves to 0.
TEST(AnimTableTest, ResolvesValues) {
  ZarnTile tile;
  const int walk[] = {7, 8};
  const int blink[] = {2};
  ASSERT_EQ(tile.AddAnim(1, 0, 0, 0, walk, 2), 1);
  ASSERT_EQ(tile.AddAnim(1, 0, 0, 0, blink, 1), 2);
  EXPECT_EQ(tile.GetAnimTile(5), 5);   // a block stays a block
  EXPECT_EQ(tile.GetAnimTile(0), 0);   // so does an empty cell
  EXPECT_EQ(tile.GetAnimTile(-1), 7);  // animation 0
  EXPECT_EQ(tile.GetAnimTile(-2), 2);  // animation 1
  EXPECT_EQ(tile.GetAnimTile(-3), 0);  // unknown
  EXPECT_EQ(tile.GetAnimTile(INT32_MIN), 0);
  // One clock for the whole sheet.
  tile.NextAnimTick();
  EXPECT_EQ(tile.GetAnimTile(-1), 8);
  EXPECT_EQ(tile.GetAnimTile(-2), 2);
  EXPECT_EQ(tile.GetTick(), 1);
}

std::vector<int> FramesOf(ZarnTile& tile, int anim) {
  const TileAnim* a = tile.GetAnim(anim);
  // -99 stands for a missing animation, so comparing it with a real frame list fails.
  if (!a) return {-99};
  return std::vector<int>(a->frames, a->frames + a->frameCount);
}

// AddAnim returns 0 for a delay of 0 or less, no frames, or a null list, and it adds nothing.
TEST(AnimTableTest, RefusesAnimationsWithoutACycle) {
  ZarnTile tile;
  const int frames[] = {1, 2};
  EXPECT_EQ(tile.AddAnim(0, 0, 0, 0, frames, 2), 0);
  EXPECT_EQ(tile.AddAnim(-4, 0, 0, 0, frames, 2), 0);
  EXPECT_EQ(tile.AddAnim(1, 0, 0, 0, frames, 0), 0);
  EXPECT_EQ(tile.AddAnim(1, 0, 0, 0, nullptr, 2), 0);
  EXPECT_EQ(tile.AddAnimRange(1, 0, 0, 0, 3, 0), 0);
  // A range of blocks past the largest int has no last block.
  EXPECT_EQ(tile.AddAnimRange(1, 0, 0, 0, INT32_MAX - 1, 3), 0);
  EXPECT_EQ(tile.GetAnimCount(), 0);
  EXPECT_EQ(tile.GetAnim(0), nullptr);
  // INT32_MAX - 2 with 3 frames ends exactly on INT32_MAX, one short of the range refused above.
  ASSERT_EQ(tile.AddAnimRange(1, 0, 0, 0, INT32_MAX - 2, 3), 1);
  EXPECT_EQ(FramesOf(tile, 0), (std::vector<int>{INT32_MAX - 2, INT32_MAX - 1, INT32_MAX}));
}

TEST(AnimTableTest, EditsFramesAndAnimations) {
  ZarnTile tile;
  const int frames[] = {1, 2, 3};
  // AddAnim and AddAnimRange return the table's new size: 1, 2, then 3.
  ASSERT_EQ(tile.AddAnim(2, 1, 77, 1, frames, 3), 1);
  ASSERT_EQ(tile.AddAnimRange(4, 0, 0, 0, 10, 3), 2);
  ASSERT_EQ(tile.AddAnimRange(1, 0, 0, 0, 20, 1), 3);
  EXPECT_EQ(FramesOf(tile, 1), (std::vector<int>{10, 11, 12}));
  const TileAnim* first = tile.GetAnim(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->delay, 2);
  EXPECT_EQ(first->pause, 1);
  EXPECT_EQ(first->reserved, 77);
  EXPECT_EQ(first->pingPong, 1);

  // Inserts go before pos: 9 at 0 gives 9,1,2,3, then 8 at 4 appends, then 0 at 2 gives
  // 9,1,0,2,3,8.
  EXPECT_EQ(tile.InsertAnimFrame(0, 0, 9), 1);
  EXPECT_EQ(tile.InsertAnimFrame(0, 4, 8), 1);  // pos = frameCount appends
  EXPECT_EQ(tile.InsertAnimFrame(0, 2, 0), 1);
  EXPECT_EQ(FramesOf(tile, 0), (std::vector<int>{9, 1, 0, 2, 3, 8}));
  // Position 7 is past the end of 6 frames, and animation 3 does not exist among 0 to 2.
  EXPECT_EQ(tile.InsertAnimFrame(0, 7, 5), 0);
  EXPECT_EQ(tile.InsertAnimFrame(0, -1, 5), 0);
  EXPECT_EQ(tile.InsertAnimFrame(3, 0, 5), 0);
  EXPECT_EQ(tile.InsertAnimFrame(-1, 0, 5), 0);

  // Removing index 2 drops the 0; then index 4 is the 8, the last of five.
  EXPECT_EQ(tile.RemoveAnimFrame(0, 2), 1);
  EXPECT_EQ(tile.RemoveAnimFrame(0, 4), 1);
  EXPECT_EQ(FramesOf(tile, 0), (std::vector<int>{9, 1, 2, 3}));
  EXPECT_EQ(tile.RemoveAnimFrame(0, 4), 0);
  EXPECT_EQ(tile.RemoveAnimFrame(2, 0), 0);  // the only frame stays
  EXPECT_EQ(FramesOf(tile, 2), (std::vector<int>{20}));
  EXPECT_EQ(tile.RemoveAnimFrame(5, 0), 0);

  // Removing animation 1 moves the later one down, so index 1 now holds {20}.
  EXPECT_EQ(tile.RemoveAnim(1), 1);
  EXPECT_EQ(tile.GetAnimCount(), 2);
  EXPECT_EQ(FramesOf(tile, 0), (std::vector<int>{9, 1, 2, 3}));
  EXPECT_EQ(FramesOf(tile, 1), (std::vector<int>{20}));
  EXPECT_EQ(tile.RemoveAnim(2), 0);
  EXPECT_EQ(tile.RemoveAnim(-1), 0);
  EXPECT_EQ(tile.RemoveAnim(0), 1);
  EXPECT_EQ(tile.RemoveAnim(0), 1);
  EXPECT_EQ(tile.GetAnimCount(), 0);
  EXPECT_EQ(tile.RemoveAnim(0), 0);
}

// --- the stored animation block ---------------------------------------------------------

Bytes Record(int delay, int pause, int reserved, int pingPong, std::vector<int> frames,
             int slot = 0) {
  Bytes b;
  for (int v : {delay, pause, reserved, pingPong, slot, static_cast<int>(frames.size())})
    Put32(&b, v);
  for (int f : frames) Put32(&b, f);
  return b;
}

// A block is an int32 record count followed by the records.
Bytes Block(int count, std::vector<Bytes> records) {
  Bytes b;
  Put32(&b, count);
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

TEST(AnimBlockTest, SavesLittleEndianRecords) {
  ZarnTile tile;
  const int a[] = {3, -4};
  const int b[] = {0x01020304};
  ASSERT_EQ(tile.AddAnim(5, 2, -7, 1, a, 2), 1);
  ASSERT_EQ(tile.AddAnim(1, 0, 0, 0, b, 1), 2);
  FILE* f = std::tmpfile();
  EXPECT_EQ(tile.SaveAnims(f), 1);
  // Save writes 0 in the slot field, which is what Record writes by default.
  EXPECT_EQ(Contents(f),
            Block(2, {Record(5, 2, -7, 1, {3, -4}), Record(1, 0, 0, 0, {0x01020304})}));
  std::fclose(f);

  ZarnTile empty;
  f = std::tmpfile();
  EXPECT_EQ(empty.SaveAnims(f), 1);
  // An empty table still writes its count: four zero bytes.
  EXPECT_EQ(Contents(f), Bytes(4, 0));
  std::fclose(f);
}

TEST(AnimBlockTest, LoadsWhatItSaved) {
  ZarnTile source;
  // Every field differs from every other, so that no two can trade places unseen.
  const int a[] = {1, 2, 3};
  ASSERT_EQ(source.AddAnim(3, 5, 99, 1, a, 3), 1);
  ASSERT_EQ(source.AddAnimRange(2, 0, -6, 7, 40, 4), 2);
  FILE* f = std::tmpfile();
  ASSERT_EQ(source.SaveAnims(f), 1);
  std::rewind(f);
  ZarnTile copy;
  const int old[] = {5};
  // The copy starts with an animation of its own; finding a count of 2 afterwards shows the load
  // replaced the table rather than adding to it.
  copy.AddAnim(1, 0, 0, 0, old, 1);
  EXPECT_EQ(copy.LoadAnims(f), 1);
  std::fclose(f);
  ASSERT_EQ(copy.GetAnimCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const TileAnim* x = source.GetAnim(i);
    const TileAnim* y = copy.GetAnim(i);
    EXPECT_EQ(y->delay, x->delay);
    EXPECT_EQ(y->pause, x->pause);
    EXPECT_EQ(y->reserved, x->reserved);
    EXPECT_EQ(y->pingPong, x->pingPong);
    EXPECT_EQ(FramesOf(copy, i), FramesOf(source, i));
  }
}

struct DamagedBlock {
  const char* name;
  Bytes bytes;
  int result;
  int anims;
};

// drop must not exceed the size, or the size_t subtraction wraps.
Bytes Cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

void PrintTo(const DamagedBlock& c, std::ostream* out) { *out << c.name; }

class AnimBlockLoadTest : public ::testing::TestWithParam<DamagedBlock> {};

TEST_P(AnimBlockLoadTest, LoadsWholeBlocksOnly) {
  const DamagedBlock& c = GetParam();
  ZarnTile tile;
  const int old[] = {5, 6};
  tile.AddAnim(1, 0, 0, 0, old, 2);
  FILE* f = StreamOf(c.bytes);
  EXPECT_EQ(tile.LoadAnims(f), c.result);
  std::fclose(f);
  EXPECT_EQ(tile.GetAnimCount(), c.anims);
  // When loading fails the previous table must survive as it was.
  if (c.result == 0) {
    EXPECT_EQ(FramesOf(tile, 0), (std::vector<int>{5, 6}));  // kept whole
  }
  // Resolves each animation the load may have left, so that a half-built table would be read here.
  for (int v = -1; v >= -4; --v) (void)tile.GetAnimTile(v);
}

// 4 + (24 + 8) + (24 + 4) = 64 bytes.
const Bytes kGood = Block(2, {Record(1, 0, 0, 0, {1, 2}), Record(2, 1, 0, 1, {3})});

// No data at all, or a count of 0, loads an empty table and returns 1. Cutting 30 bytes leaves 34,
// which stops inside the first record's frames, and cutting 2 breaks the last frame. Byte 4 + 20 +
// 3 is the high byte of the first frameCount. A delay of 0 is refused as in AddAnim, while a huge
// pause is accepted, and the slot value is read past and ignored.
INSTANTIATE_TEST_SUITE_P(
    Blocks, AnimBlockLoadTest,
    ::testing::Values(
        DamagedBlock{"Missing", {}, 1, 0},
        DamagedBlock{"Empty", Block(0, {}), 1, 0},
        DamagedBlock{"Whole", kGood, 1, 2},
        DamagedBlock{"PointerSlotIgnored", Block(1, {Record(1, 0, 0, 0, {4}, 0x7FFF1234)}), 1, 1},
        DamagedBlock{"CountCutShort", Bytes{2, 0}, 0, 1},
        DamagedBlock{"RecordCutShort", Cut(kGood, 30), 0, 1},
        DamagedBlock{"FramesCutShort", Cut(kGood, 2), 0, 1},
        DamagedBlock{"NegativeCount", Block(-1, {}), 0, 1},
        DamagedBlock{"CountBeyondTheData", Block(1 << 30, {Record(1, 0, 0, 0, {1})}), 0, 1},
        DamagedBlock{"NegativeFrameCount", Block(1, {Cut(Record(1, 0, 0, 0, {}), 4)}), 0, 1},
        DamagedBlock{"HugeFrameCount",
                     [] {
                       Bytes b = Block(1, {Record(1, 0, 0, 0, {7})});
                       b[4 + 20 + 3] = 0x7F;  // frameCount 0x7F000001
                       return b;
                     }(),
                     0, 1},
        DamagedBlock{"NoFrames", Block(1, {Record(1, 0, 0, 0, {})}), 0, 1},
        DamagedBlock{"DelayZero", Block(1, {Record(0, 0, 0, 0, {1})}), 0, 1},
        DamagedBlock{"HugePause", Block(1, {Record(1, 0x7FFFFFFF, 0, 1, {1, 2})}), 1, 1}),
    test_support::CaseName());

// The record's six fields end in -3, and no frame data follows.
TEST(AnimBlockTest, NegativeFrameCountRecord) {
  // The Cut above leaves frameCount 0; this one says -3.
  Bytes b;
  Put32(&b, 1);
  for (int v : {1, 0, 0, 0, 0, -3}) Put32(&b, v);
  ZarnTile tile;
  FILE* f = StreamOf(b);
  EXPECT_EQ(tile.LoadAnims(f), 0);
  std::fclose(f);
  EXPECT_EQ(tile.GetAnimCount(), 0);
}

TEST(AnimBlockTest, StreamAtItsEndLoadsNothing) {
  ZarnTile tile;
  FILE* f = StreamOf({1, 2, 3, 4});
  unsigned char sink[8];
  // The stream now sits at its end, and LoadAnims treats that like a missing block: it returns 1
  // with an empty table.
  EXPECT_EQ(std::fread(sink, 1, 8, f), 4u);  // sets the end-of-file indicator
  EXPECT_EQ(tile.LoadAnims(f), 1);
  EXPECT_EQ(tile.GetAnimCount(), 0);
  std::fclose(f);
}

TEST(AnimBlockTest, SaveReportsAFailedWrite) {
  ZarnTile tile;
  const int a[] = {1};
  tile.AddAnim(1, 0, 0, 0, a, 1);
  // /dev/full fails every write; with buffering off, the fwrite inside SaveAnims fails at once
  // instead of at fclose.
  FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(tile.SaveAnims(full), 0);
  std::fclose(full);
}

// --- drawing blocks ---------------------------------------------------------------------

class DrawTileTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // Four 4 x 4 blocks in a row; the top-left pixel of every block is the key.
    tile = MakeTile(16, 4, 4, 4, 0,
                    [this](int x, int y) { return x % 4 == 0 && y == 0 ? kKey : Pattern()(x, y); });
    tile->SetColorKey(kKey);
    const int anim[] = {0, 2};
    tile->AddAnim(1, 0, 0, 0, anim, 2);
  }

  // Draws through DrawTile and through the blit directly; returns DrawTile's result.
  int Compare(int drawType, int value, int block, int x = 3, int y = 2) {
    ZarnSurface* viaTile = MakeSurface(12, 10, 0x1234);
    ZarnSurface* direct = MakeSurface(12, 10, 0x1234);
    const int result = tile->DrawTile(x, y, viaTile, drawType, value);
    if (block >= 0) {
      const RECT* src = tile->GetBlockRect(block);
      switch (drawType) {
        case 0: tile->BlitOpaque(direct, x, y, src); break;
        case 2: tile->BlitOpaqueHalf(direct, x, y, src); break;
        // Blend types 11 and 111 are compared with a fixed blend of 25.
        case 11: tile->BlitOpaqueBlend(direct, x, y, src, 25); break;
        case 100: tile->BlitKeyed(direct, x, y, src); break;
        case 102: tile->BlitKeyedHalf(direct, x, y, src); break;
        case 111: tile->BlitKeyedBlend(direct, x, y, src, 25); break;
      }
    }
    drawn = Read(viaTile);
    EXPECT_EQ(drawn, Read(direct)) << "type " << drawType << " value " << value;
    untouched = drawn == Read(MakeSurface(12, 10, 0x1234));
    return result;
  }

  ZarnTile* tile = nullptr;
  Picture drawn;
  bool untouched = false;
};

TEST_F(DrawTileTest, EachDrawTypeIsItsBlit) {
  for (int type : {0, 2, 11, 100, 102, 111}) {
    // Value 3 is block 3, and a drawn block gives result 0.
    EXPECT_EQ(Compare(type, 3, 3), 0) << type;
    EXPECT_FALSE(untouched) << type;
  }
}

TEST_F(DrawTileTest, OtherDrawTypesDrawNothing) {
  for (int type : {1, 3, 10, 12, 99, 101, 103, 110, 112, 120, -1}) {
    // Types with no blit in DrawTile return the value, here 2, and leave the surface alone.
    EXPECT_EQ(Compare(type, 2, -1), 2) << type;
    EXPECT_TRUE(untouched) << type;
  }
}

TEST_F(DrawTileTest, ValuesChooseTheBlock) {
  struct Case {
    const char* name;
    int value;
    int block;  // drawn, or -1
    int result;
  } cases[] = {
      {"empty cell", 0, -1, 0},
      {"a block", 1, 1, 0},
      {"block count", 4, -1, 4},
      {"beyond", 1000, -1, 1000},
      {"animation at block 0", -1, 0, 0},
      {"unknown animation draws block 0", -2, 0, 0},
      {"far unknown animation", INT32_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compare(0, c.value, c.block), c.result) << c.name;
    EXPECT_EQ(untouched, c.block < 0) << c.name;
  }
  tile->NextAnimTick();
  // After one tick animation 0 shows its second frame, block 2.
  EXPECT_EQ(Compare(0, -1, 2), 0);
}

TEST_F(DrawTileTest, FirstFrameSkipsBlockZero) {
  ZarnSurface* dest = MakeSurface(12, 10, 0x1234);
  const Picture before = Read(dest);
  // The first frame is taken no matter the tick, and a first frame of block 0 counts as an empty
  // cell, not as block 0.
  tile->DrawTileFirstFrame(3, 2, dest, 0, -1);  // first frame is block 0: an empty cell
  tile->DrawTileFirstFrame(3, 2, dest, 0, -2);  // unknown
  tile->DrawTileFirstFrame(3, 2, dest, 0, 0);
  EXPECT_EQ(Read(dest), before);

  const int anim[] = {3, 1};
  ASSERT_EQ(tile->AddAnim(1, 0, 0, 0, anim, 2), 2);
  // The tick has moved animation 1 to block 1, yet DrawTileFirstFrame still draws block 3.
  tile->NextAnimTick();  // the animation now shows block 1, its first frame is still 3
  ZarnSurface* direct = MakeSurface(12, 10, 0x1234);
  tile->DrawTileFirstFrame(3, 2, dest, 0, -2);
  tile->BlitOpaque(direct, 3, 2, tile->GetBlockRect(3));
  EXPECT_EQ(Read(dest), Read(direct));
}

TEST_F(SpriteTest, DrawTileOnASheetWithoutPicture) {
  ZarnTile tile;
  const int anim[] = {0};
  tile.AddAnim(1, 0, 0, 0, anim, 1);
  ZarnSurface* dest = MakeSurface(8, 8, 5);
  // A sheet with no picture has no blocks, so value 1 is out of range and comes back as 1.
  EXPECT_EQ(tile.DrawTile(0, 0, dest, 0, 1), 1);
  // Animation 0 resolves to block 0, which returns 0; the pixel check after shows that nothing was
  // drawn.
  EXPECT_EQ(tile.DrawTile(0, 0, dest, 0, -1), 0);
  tile.DrawTileFirstFrame(0, 0, dest, 0, -1);
  EXPECT_EQ(At(dest, 0, 0), 5u);
}

}  // namespace
}  // namespace sprite_test
