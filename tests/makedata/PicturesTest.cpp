// Every picture of every game: its form, size, frame layout and colour key.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>

#include "DataReaders.h"
#include "GeneratedData.h"

namespace zarn::makedata::test {
namespace {

// The magenta colour key and its 16-bit form: red 31 in the top five bits, blue 31 in the bottom
// five, green 0.
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint16_t kKey565 = 0xF81F;

enum class Kind {
  kOpaque,  // drawn as it is
  kKeyed,   // sprite sheet: the top-left pixel is transparent
  kTurned,  // keyed and drawn turned: each frame keeps a key-coloured border
  kTiles,   // tile sheet: block 0 is the key, every other block fully opaque
};

struct Picture {
  const char* game;
  const char* file;
  // blocks counts the frames or tiles, laid out left to right and then top to bottom in cells of
  // blockWidth by blockHeight.
  int width, height, blockWidth, blockHeight, blocks;
  Kind kind;
};

// Non-ASCII letters in the names are written as byte escapes. One literal is split after \xE4
// because a hex escape would otherwise swallow the following 'c'.
const Picture kPictures[] = {
    {"dovet", "landskap.bmp", 640, 480, 640, 480, 1, Kind::kOpaque},
    {"tarnok", "bana.bmp", 800, 600, 800, 600, 1, Kind::kOpaque},
    {"tarnok", "kollision.bmp", 800, 600, 800, 600, 1, Kind::kOpaque},
    {"tarnok", "tank1.bmp", 490, 44, 70, 44, 7, Kind::kTurned},
    {"tarnok", "tank2.bmp", 490, 44, 70, 44, 7, Kind::kTurned},
    {"tarnok", "tower1.bmp", 70, 44, 70, 44, 1, Kind::kTurned},
    {"tarnok", "tower2.bmp", 70, 44, 70, 44, 1, Kind::kTurned},
    {"vorrel", "bana.bmp", 800, 600, 800, 600, 1, Kind::kOpaque},
    {"vorrel", "kollision.bmp", 800, 600, 800, 600, 1, Kind::kOpaque},
    {"vorrel", "bil.bmp", 129, 25, 43, 25, 3, Kind::kTurned},
    {"tamble", "mark.bmp", 800, 600, 800, 600, 1, Kind::kOpaque},
    {"tamble", "tank.bmp", 144, 90, 144, 90, 1, Kind::kTurned},
    {"brannic", "bitar.bmp", 144, 16, 16, 16, 9, Kind::kTiles},
    {"brannic", "robot.bmp", 300, 58, 50, 58, 6, Kind::kKeyed},
    {"wendle", "bitar.bmp", 320, 96, 32, 32, 30, Kind::kTiles},
    {"wendle", "jumper.bmp", 138, 52, 46, 52, 3, Kind::kKeyed},
    {"oskelt", "bitar.bmp", 320, 96, 32, 32, 30, Kind::kTiles},
    {"luvo", "f\xE5gel.bmp", 200, 164, 200, 164, 1, Kind::kKeyed},
    {"luvo", "lejon.bmp", 200, 188, 200, 188, 1, Kind::kKeyed},
    {"luvo", "elefant.bmp", 200, 192, 200, 192, 1, Kind::kKeyed},
    {"luvo",
     "bl\xE4"
     "ckfisk.bmp",
     200, 200, 200, 200, 1, Kind::kKeyed},
};

void CheckPicture(const std::string& folder, const Picture& p) {
  SCOPED_TRACE(p.file);
  Bmp bmp = ReadBmp(folder + "/" + p.file);
  ASSERT_EQ(bmp.error, "");
  ASSERT_EQ(bmp.width, p.width);
  ASSERT_EQ(bmp.height, p.height);
  // The block grid must be full: tank1.bmp has 490/70 = 7 blocks per row and 44/44 = 1 row, giving
  // 7 blocks.
  int perRow = p.width / p.blockWidth;
  ASSERT_GE(perRow, 1);
  ASSERT_EQ(p.blocks, perRow * (p.height / p.blockHeight)) << "a full grid of blocks";
  // Opaque pictures use no key, so only their size and grid are checked.
  if (p.kind == Kind::kOpaque) return;

  EXPECT_EQ(bmp.At(0, 0), kKey) << "the top-left pixel is the colour key";
  // An art pixel whose 16-bit value still equals kKey565 would vanish when drawn, so every non-key
  // pixel must convert to something else.
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x)
      if (bmp.At(x, y) != kKey) {
        ASSERT_NE(bmp.At565(x, y), kKey565) << "art turns transparent at " << x << "," << y;
      }

  for (int b = 0; b < p.blocks; ++b) {
    // Block b sits at column b % perRow and row b / perRow; in a 320-wide sheet of 32-pixel tiles,
    // block 13 starts at (96, 32).
    int x0 = b % perRow * p.blockWidth, y0 = b / perRow * p.blockHeight;
    int art = 0, edgeArt = 0;
    for (int y = 0; y < p.blockHeight; ++y)
      for (int x = 0; x < p.blockWidth; ++x) {
        bool set = bmp.At(x0 + x, y0 + y) != kKey;
        art += set;
        bool edge = x == 0 || y == 0 || x == p.blockWidth - 1 || y == p.blockHeight - 1;
        edgeArt += set && edge;
      }
    int area = p.blockWidth * p.blockHeight;
    // In tile sheets, block 0 must be all key and every other block all art. Sprite frames need
    // more than an eighth of their area as art, and turned frames need none on their outermost
    // pixels.
    if (p.kind == Kind::kTiles) {
      EXPECT_EQ(art, b == 0 ? 0 : area) << "block " << b;
    } else {
      EXPECT_GT(art, area / 8) << "block " << b << " is nearly empty";
      if (p.kind == Kind::kTurned) {
        EXPECT_EQ(edgeArt, 0) << "block " << b << " touches its edge";
      }
    }
  }
}

// Exactly the files each game reads, under their exact byte names, and every picture's form.
struct Folder {
  const char* game;
  std::set<std::string> files;
};

// Lets gtest print a parameter as its game name rather than its raw bytes.
void PrintTo(const Folder& f, std::ostream* os) { *os << f.game; }

class GameFiles : public ::testing::TestWithParam<Folder> {};

TEST_P(GameFiles, NamesFormsSizesBlocksAndKeys) {
  const std::string& folder = GameFolder(GetParam().game);
  ASSERT_FALSE(folder.empty());
  std::set<std::string> found;
  // Lists every entry in the folder, so any extra or missing file fails the comparison; norvane
  // expects an empty folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found.insert(entry.path().filename().string());
  EXPECT_EQ(found, GetParam().files);
  for (const Picture& p : kPictures)
    if (GetParam().game == std::string(p.game)) CheckPicture(folder, p);
}

// The last argument names each instance after its game.
INSTANTIATE_TEST_SUITE_P(
    AllGames, GameFiles,
    ::testing::Values(Folder{"dovet", {"landskap.bmp"}}, Folder{"norvane", {}},
                      Folder{"tarnok",
                             {"bana.bmp", "kollision.bmp", "tank1.bmp", "tank2.bmp", "tower1.bmp",
                              "tower2.bmp"}},
                      Folder{"vorrel", {"bana.bmp", "kollision.bmp", "bil.bmp"}},
                      Folder{"tamble", {"mark.bmp", "tank.bmp"}},
                      Folder{"brannic", {"bitar.bmp", "robot.bmp", "karta.map"}},
                      Folder{"wendle", {"bitar.bmp", "jumper.bmp", "karta.map"}},
                      Folder{"oskelt", {"bitar.bmp", "karta.map"}},
                      Folder{"luvo",
                             {"f\xE5gel.bmp", "lejon.bmp", "elefant.bmp",
                              "bl\xE4"
                              "ckfisk.bmp",
                              "f\xE5gel.wav", "lejon.wav", "elefant.wav", "plask.wav"}}),
    [](const ::testing::TestParamInfo<Folder>& info) { return std::string(info.param.game); });

// The sprites stand on their frames' bottom rows, where the games put the ground: the robot's
// feet on row 57 inside its map hit box (11 to 38), the jumper's on row 51.
TEST(SpriteFeet, StandOnTheBottomRow) {
  Bmp robot = ReadBmp(GameFolder("brannic") + "/robot.bmp");
  ASSERT_EQ(robot.error, "");
  // Frames are 50 pixels wide, so frame n starts at column n*50. More than four art pixels between
  // columns 11 and 38 on row 57 count as feet.
  for (int frame : {0, 1, 3, 4}) {
    int feet = 0;
    for (int x = 11; x <= 38; ++x) feet += robot.At(frame * 50 + x, 57) != kKey;
    EXPECT_GT(feet, 4) << "robot frame " << frame;
  }
  Bmp jumper = ReadBmp(GameFolder("wendle") + "/jumper.bmp");
  ASSERT_EQ(jumper.error, "");
  int feet = 0;
  for (int x = 0; x < 46; ++x) feet += jumper.At(x, 51) != kKey;
  EXPECT_GT(feet, 4);
}

// The turret turns about (20, 22) and its barrel points along +x, as the tank's heading.
TEST(Turrets, RingAtThePivotBarrelForward) {
  for (const char* file : {"tower1.bmp", "tower2.bmp"}) {
    Bmp t = ReadBmp(GameFolder("tarnok") + "/" + file);
    ASSERT_EQ(t.error, "");
    EXPECT_NE(t.At(20, 22), kKey) << file;
    // Row 22 from 36 to 64 must be all art for the barrel, while (50, 5) and (50, 38), above and
    // below it, must be key.
    for (int x = 36; x <= 64; ++x) EXPECT_NE(t.At(x, 22), kKey) << file << " barrel at " << x;
    EXPECT_EQ(t.At(50, 5), kKey) << file;
    EXPECT_EQ(t.At(50, 38), kKey) << file;
  }
}

// A landscape: sky at the top, green land at the bottom.
TEST(Landscape, SkyAboveLand) {
  Bmp bmp = ReadBmp(GameFolder("dovet") + "/landskap.bmp");
  ASSERT_EQ(bmp.error, "");
  // Sums each channel over rows y0 to y1-1; shifting by 16-8c picks red, green and blue for c = 0,
  // 1 and 2.
  auto mean = [&](int y0, int y1) {
    std::array<long, 3> sum{};
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < bmp.width; ++x)
        for (int c = 0; c < 3; ++c) sum[c] += bmp.At(x, y) >> (16 - 8 * c) & 0xFF;
    return sum;
  };
  // Compares the top 40 and bottom 40 rows of the 480-high picture: the sky must have more blue
  // than red, and the land more green than red or blue.
  auto sky = mean(0, 40), land = mean(440, 480);
  EXPECT_GT(sky[2], sky[0]);
  EXPECT_GT(land[1], land[0]);
  EXPECT_GT(land[1], land[2]);
}

}  // namespace
}  // namespace zarn::makedata::test
