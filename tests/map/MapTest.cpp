// Tile maps: sizes and view counts, cell access, scrolling with clamping and wrapping, the
// cells a draw visits and the pixels it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "CaseName.h"
#include "SpriteFixture.h"
#include "map/ZarnMap.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {
namespace {

// Fixture for the map tests; each test builds its own sheets through Tiles and draws on the 640 x
// 480 display that screen() gives.
class MapTest : public SpriteTest {
 protected:
  // A sheet of tiles `size` pixels square. Tiles(32) gives a map whose GetTileWidth is 32 and
  // whose view is 20 x 15 cells on the display.
  ZarnTile* Tiles(int size) { return MakeTile(size * 4, size, size, size); }
};

// The view counts are the display size over the tile size, rounded up. For example, 48-pixel tiles
// give 640 / 48 = 13.3, so 14 columns, and 480 / 48 = 10 rows. 7-pixel tiles give 91.4 and 68.6,
// so 92 and 69. A map that has not been created reports width 0 and no cells.
TEST_F(MapTest, ViewCountsComeFromTheDisplay) {
  struct Case {
    int tile, cols, rows;
  } cases[] = {{32, 20, 15}, {48, 14, 10}, {16, 40, 30}, {7, 92, 69}};
  for (const Case& c : cases) {
    ZarnMap map(Tiles(c.tile), screen());
    EXPECT_EQ(map.GetViewCols(), c.cols) << c.tile;
    EXPECT_EQ(map.GetViewRows(), c.rows) << c.tile;
    EXPECT_EQ(map.GetScreenWidth(), 640);
    EXPECT_EQ(map.GetScreenHeight(), 480);
    EXPECT_EQ(map.GetTileWidth(), c.tile);
    EXPECT_EQ(map.GetWidth(), 0);
    EXPECT_EQ(map.GetCellCount(), 0);
  }
}

TEST_F(MapTest, ViewRectAndTileSetChangeTheCounts) {
  ZarnMap map(Tiles(32), screen());
  // A 640 x 480 view whose origin is moved to (8, 4) counts 21 x 16. The offset leaves part of one
  // more column and row in sight.
  const RECT view{8, 4, 648, 484};
  map.SetViewRect(&view);
  EXPECT_EQ(map.GetViewCols(), 21);
  EXPECT_EQ(map.GetViewRows(), 16);
  // Create counts the view again from the display, giving 20 x 15, but keeps the view origin the
  // rect set. It also fixes the pixel size at 30 x 32 = 960 by 20 x 32 = 640.
  ASSERT_EQ(map.Create(30, 20, 0), 1);
  EXPECT_EQ(map.GetViewCols(), 20);
  EXPECT_EQ(map.GetViewRows(), 15);
  EXPECT_EQ(map.GetViewLeft(), 8);  // the origin stays
  EXPECT_EQ(map.GetViewTop(), 4);
  EXPECT_EQ(map.GetPixelWidth(), 960);
  EXPECT_EQ(map.GetPixelHeight(), 640);
  map.SetViewTiles(3, 2);
  EXPECT_EQ(map.GetViewCols(), 3);
  // A new tile set counts the view again from the display (640 / 16 = 40, 480 / 16 = 30). The
  // pixel size is not recomputed until the next Create.
  map.SetTileSet(Tiles(16));
  EXPECT_EQ(map.GetViewCols(), 40);
  EXPECT_EQ(map.GetViewRows(), 30);
  EXPECT_EQ(map.GetTileWidth(), 16);
  EXPECT_EQ(map.GetPixelWidth(), 960);  // as Create computed it
  // A null rect changes nothing, so the earlier origin of 8 remains.
  map.SetViewRect(nullptr);
  EXPECT_EQ(map.GetViewLeft(), 8);
}

TEST_F(MapTest, CellsInsideAndOutside) {
  ZarnMap map(Tiles(32), screen());
  ASSERT_EQ(map.Create(3, 2, 7), 1);
  EXPECT_EQ(map.GetCellCount(), 6);
  // The cells hold any int, negative values included. The cells not set keep the fill value 7 from
  // Create.
  map.SetTile(2, 1, -4);
  map.SetTile(0, 1, 9);
  struct Case {
    int col, row, value;
    bool inside;
  } cases[] = {{0, 0, 7, true},  {2, 1, -4, true}, {0, 1, 9, true},   {-1, 0, 0, false},
               {3, 0, 0, false}, {0, 2, 0, false}, {0, -1, 0, false}, {INT32_MIN, 0, 0, false}};
  for (const Case& c : cases) {
    const bool inside = c.inside;
    EXPECT_EQ(map.GetTile(c.col, c.row), c.value) << c.col << "," << c.row;
    EXPECT_EQ(map.GetCell(c.col, c.row) != nullptr, inside) << c.col << "," << c.row;
    // For the cases inside the map this writes back the value just read, so the later checks still
    // see -4 and 9.
    map.SetTile(c.col, c.row, c.value);  // outside: ignored
  }
  EXPECT_EQ(map.GetCell(2, 1)->GetTile(), -4);
  // Cells are stored row-major with no padding. In a 3-column map, cell (1, 0) follows (0, 0), and
  // (0, 1) lies 3 cells after it.
  EXPECT_EQ(map.GetCell(1, 0), map.GetCell(0, 0) + 1);  // row-major
  EXPECT_EQ(map.GetCell(0, 1), map.GetCell(0, 0) + 3);
  map.Fill(3);
  EXPECT_EQ(map.GetTile(2, 1), 3);
  map.Clear();
  EXPECT_EQ(map.GetTile(2, 1), 0);
}

// A cell rect is the cell's pixel position minus the scroll position, without the view origin.
// With scroll (10, 20), cell (2, 3) starts at 2 x 32 - 10 = 54 and 3 x 32 - 20 = 76. Cells outside
// the map get rects too: (-1, 50) starts at -42, 1580.
TEST_F(MapTest, CellRectsFollowTheScrollPosition) {
  ZarnMap map(Tiles(32), screen());
  const RECT view{100, 100, 200, 200};
  map.SetViewRect(&view);
  map.MoveTo(10, 20);
  EXPECT_TRUE(SameRect(map.GetCellRect(2, 3), RECT{54, 76, 86, 108}));
  EXPECT_TRUE(SameRect(map.GetCellRect(-1, 50), RECT{-42, 1580, -10, 1612}));
}

// Negative sizes are refused, and so are cell counts too large to hold. 65536 x 65537 would wrap a
// 32-bit product to 65536. A refused Create leaves the earlier 2 x 2 map and its cells untouched.
TEST_F(MapTest, CreateRefusesSizesItCannotHold) {
  ZarnMap map(Tiles(32), screen());
  ASSERT_EQ(map.Create(2, 2, 5), 1);
  struct Case {
    int cols, rows;
  } cases[] = {{-1, 4}, {4, -1}, {65536, 65537}, {100000, 100000}, {70000000, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(map.Create(c.cols, c.rows, 0), 0) << c.cols << "x" << c.rows;
    EXPECT_EQ(map.GetWidth(), 2);
    EXPECT_EQ(map.GetTile(1, 1), 5);
  }
  // Zero columns is a legal, empty map: it has no cells, and every read gives 0 and a null cell.
  EXPECT_EQ(map.Create(0, 9, 1), 1);  // an empty map
  EXPECT_EQ(map.GetCellCount(), 0);
  EXPECT_EQ(map.GetTile(0, 0), 0);
  EXPECT_EQ(map.GetCell(0, 0), nullptr);
}

// Its cell allocation always fails, releasing the old cells as a failed allocation does.
class CellsFailMap : public ZarnMap {
 public:
  using ZarnMap::ZarnMap;
  // Calls the base allocator with a count of 0, so the old cells are released, then reports
  // failure whatever size was asked for.
  int CreateCells(int, int fill) override {
    ZarnMap::CreateCells(0, fill);
    return 0;
  }
};

TEST_F(MapTest, MapsWithoutCellsOrTilesAreHarmless) {
  ZarnSurface* dest = MakeSurface(40, 30, 0x1111);
  const Picture before = Read(dest);
  ZarnTile unmade;  // its picture never loaded: no block size
  ZarnMap noTiles(&unmade, screen());
  ZarnMap nullTiles(nullptr, nullptr);
  ZarnMap noCells(Tiles(8), screen());
  // Sized 3 x 2, but holding no cells.
  ZarnMap emptied(Tiles(8), screen());
  // CreateCells(0, …) drops the cells but keeps the 3 x 2 size Create recorded.
  ASSERT_EQ(emptied.Create(3, 2, 1), 1);
  ASSERT_EQ(emptied.CreateCells(0, 0), 1);
  CellsFailMap failed(Tiles(8), screen());
  // Create fails here because CreateCells fails, yet the size stays recorded. The loop below
  // checks that both maps report 3 x 2 and 6 cells while holding none.
  ASSERT_EQ(failed.Create(3, 2, 1), 0);
  for (ZarnMap* map : {&emptied, static_cast<ZarnMap*>(&failed)}) {
    EXPECT_EQ(map->GetWidth(), 3);
    EXPECT_EQ(map->GetHeight(), 2);
    EXPECT_EQ(map->GetCellCount(), 6);
  }
  // None of these maps has both cells and a drawable sheet. Every read gives 0 and a null cell,
  // every write is dropped, and every draw, scroll and Animate call must return without touching
  // the surface.
  for (ZarnMap* map : {&noTiles, &nullTiles, &noCells, &emptied, static_cast<ZarnMap*>(&failed)}) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(map->GetTile(c, r), 0) << c << "," << r;
        EXPECT_EQ(map->GetCell(c, r), nullptr) << c << "," << r;
      }
    map->Clear();
    map->Fill(3);
    map->SetTile(0, 0, 1);
    EXPECT_EQ(map->GetTile(0, 0), 0);
    map->Draw(dest, 0, 1);
    map->DrawKeyed(dest);
    const RECT clip{0, 0, 10, 10};
    map->DrawClipped(dest, &clip);
    const RECT view{0, 0, 64, 64};
    map->SetViewRect(&view);
    map->ScrollDown(5);
    map->ScrollRight(5);
    map->Animate();
  }
  // A sheet with no block size gives the view no columns, and a null display gives a screen width
  // of 0.
  EXPECT_EQ(noTiles.GetViewCols(), 0);
  EXPECT_EQ(nullTiles.GetScreenWidth(), 0);
  ASSERT_EQ(noTiles.Create(4, 4, 2), 1);  // cells, but still nothing to draw with
  noTiles.Draw(dest, 0, 1);
  EXPECT_EQ(noTiles.GetTile(3, 3), 2);
  // Every draw above left the surface's pixels and its clip rect exactly as they were.
  EXPECT_EQ(Read(dest), before);
  EXPECT_TRUE(SameRect(*dest->GetClipRect(), RECT{0, 0, 40, 30}));
}

// --- scrolling -------------------------------------------------------------------------

struct ScrollCase {
  const char* name;
  // The scroll limits follow from these sizes. For example, 20 x 30 cells give a 640 x 960 pixel
  // map, so scrolling down stops at 960 - 480 = 480.
  int cols, rows;  // 32-pixel tiles on the 640 x 480 display
  int wrap;
  int startX, startY;
  // The scroll method under test, called once with `step` through this member pointer.
  void (ZarnMap::*scroll)(int);
  int step;
  int x, y;  // after the scroll
  // Non-zero: a view of that size at (8, 8), set before the scroll; clamps ignore it.
  int viewWidth = 0, viewHeight = 0;
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class ScrollTest : public MapTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, ClampsOrWraps) {
  const ScrollCase& c = GetParam();
  ZarnMap map(Tiles(32), screen());
  // The result is not checked, because the empty-map case creates 0 x 0.
  map.Create(c.cols, c.rows, 0);
  map.SetWrap(c.wrap);
  if (c.viewWidth) {
    // The view is placed at (8, 8) so that its size, not its origin, is what differs from the
    // display.
    const RECT view{8, 8, 8 + c.viewWidth, 8 + c.viewHeight};
    map.SetViewRect(&view);
  }
  map.MoveTo(c.startX, c.startY);
  (map.*c.scroll)(c.step);
  EXPECT_EQ(map.GetPosX(), c.x);
  EXPECT_EQ(map.GetPosY(), c.y);
}

// Worked cases. With wrap on, positions are taken modulo the pixel size: up 4 from 2 on a
// 960-pixel map gives 958, and right 3 from 638 on a 640-pixel map gives 1. Without wrap they
// clamp to 0 and to the map size minus the display size: 960 - 640 = 320 across 30 columns. A map
// smaller than the display stays at 0. On an empty wrapping map the step is applied unreduced,
// giving -3. A step that would overflow int ends at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScrollTest,
    ::testing::Values(
        ScrollCase{"UpStopsAtZero", 20, 30, 0, 0, 2, &ZarnMap::ScrollUp, 4, 0, 0},
        ScrollCase{"UpWraps", 20, 30, 1, 0, 2, &ZarnMap::ScrollUp, 4, 0, 958},
        ScrollCase{"DownStopsAtTheLastScreen", 20, 30, 0, 0, 475, &ZarnMap::ScrollDown, 10, 0, 480},
        ScrollCase{"DownInside", 20, 30, 0, 0, 400, &ZarnMap::ScrollDown, 10, 0, 410},
        ScrollCase{"DownOnAShortMapStaysAtZero", 20, 10, 0, 0, 0, &ZarnMap::ScrollDown, 3, 0, 0},
        ScrollCase{"DownWraps", 20, 30, 1, 0, 958, &ZarnMap::ScrollDown, 4, 0, 2},
        ScrollCase{"RightWraps", 20, 15, 1, 638, 0, &ZarnMap::ScrollRight, 3, 1, 0},
        ScrollCase{"LeftWraps", 20, 15, 1, 1, 0, &ZarnMap::ScrollLeft, 3, 638, 0},
        ScrollCase{"LeftStopsAtZero", 20, 15, 0, 1, 0, &ZarnMap::ScrollLeft, 3, 0, 0},
        ScrollCase{"RightStopsAtTheLastScreen", 30, 15, 0, 318, 0, &ZarnMap::ScrollRight, 4, 320,
                   0},
        ScrollCase{"RightOnANarrowMapStaysAtZero", 10, 15, 0, 0, 0, &ZarnMap::ScrollRight, 4, 0, 0},
        ScrollCase{"DownClampsAtTheDisplayNotASmallView", 20, 30, 0, 0, 900, &ZarnMap::ScrollDown,
                   50, 0, 480, 64, 48},
        ScrollCase{"RightClampsAtTheDisplayNotASmallView", 30, 15, 0, 318, 0, &ZarnMap::ScrollRight,
                   4, 320, 0, 64, 48},
        ScrollCase{"DownOnAShortMapStaysAtZeroWhateverTheView", 20, 10, 0, 0, 0,
                   &ZarnMap::ScrollDown, 3, 0, 0, 64, 48},
        ScrollCase{"RightOnANarrowMapStaysAtZeroWhateverTheView", 10, 15, 0, 0, 0,
                   &ZarnMap::ScrollRight, 4, 0, 0, 64, 48},
        ScrollCase{"DownIgnoresALargeView", 20, 30, 0, 0, 475, &ZarnMap::ScrollDown, 10, 0, 480,
                   1280, 960},
        ScrollCase{"WrapOnAnEmptyMap", 0, 0, 1, 0, 0, &ZarnMap::ScrollLeft, 3, -3, 0},
        ScrollCase{"FarStepsDoNotOverflow", 20, 15, 1, INT32_MAX - 1, 0, &ZarnMap::ScrollRight,
                   INT32_MAX, INT32_MAX, 0}),
    test_support::CaseName());

// --- what a draw visits --------------------------------------------------------------

// Records every DrawTile call instead of drawing.
class RecordingTile : public ZarnTile {
 public:
  // Sets the block size directly, with no picture, so the map can size cells and count the view
  // while nothing is drawn.
  RecordingTile(int w, int h) {
    blockWidth = w;
    blockHeight = h;
  }
  // Each cell the map visits arrives here with its screen position, the draw type passed to the
  // map, and the cell value. Returning 0 lets the draw go on to the next cell.
  int DrawTile(int x, int y, ZarnSurface*, int drawType, int value) override {
    calls.emplace_back(x, y, drawType, value);
    return 0;
  }
  std::vector<std::tuple<int, int, int, int>> calls;  // x, y, draw type, value
};

class DrawVisitTest : public MapTest {
 protected:
  // Cell (c, r) holds 100 r + c + 1.
  void Make(int cols, int rows) {
    // A new map for each Make, so a test can change sizes partway through. The cell value encodes
    // the row and column, and no cell holds 0.
    map = std::make_unique<ZarnMap>(&tile, screen());
    ASSERT_EQ(map->Create(cols, rows, 0), 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) map->SetTile(c, r, 100 * r + c + 1);
  }
  // Turns the recorded values back into the column numbers of one row, in call order. Empty cells
  // (value 0) are left out, because their value/100 is 0 as well.
  std::vector<int> Values(int row) const {
    std::vector<int> out;
    for (const auto& call : tile.calls)
      if (std::get<3>(call) / 100 == row && std::get<3>(call) > 0)
        out.push_back(std::get<3>(call) % 100 - 1);
    return out;
  }
  RecordingTile tile{32, 32};
  std::unique_ptr<ZarnMap> map;
  // Made on first use. The recording sheet draws nothing, so the surface only has to exist.
  ZarnSurface* dest() { return dest_ ? dest_ : dest_ = MakeSurface(8, 8); }
  ZarnSurface* dest_ = nullptr;
};

TEST_F(DrawVisitTest, StartsWithTheCellUnderTheScrollPosition) {
  Make(30, 20);
  const RECT view{100, 50, 740, 530};
  // The view is 640 x 480 at (100, 50). A scroll position that is not a multiple of 32 leaves part
  // of an extra column and row in sight.
  map->SetViewRect(&view);  // 21 x 16 cells, so 22 x 17 are visited
  // Scroll (40, 70) starts at column 40 / 32 = 1 and row 70 / 32 = 2. The first cell lands at 100
  // - 40 % 32 = 92 and 50 - 70 % 32 = 44.
  map->MoveTo(40, 70);
  map->Draw(dest(), 100, 1);
  ASSERT_EQ(tile.calls.size(), 22u * 17u);
  // The draw type 100 reaches DrawTile unchanged, and the value 202 is row 2, column 1.
  EXPECT_EQ(tile.calls[0], std::make_tuple(92, 44, 100, 202));  // column 1, row 2
  EXPECT_EQ(tile.calls[1], std::make_tuple(124, 44, 100, 203));
  // Each row pass is 22 calls, so call 22 is the next row, 32 pixels lower.
  EXPECT_EQ(tile.calls[22], std::make_tuple(92, 76, 100, 302));
}

TEST_F(DrawVisitTest, RowsEndAtTheMapUnlessWrapping) {
  Make(25, 2);
  // Scroll 200 gives column 6, 8 pixels into it, so 21 columns are in sight.
  map->MoveTo(200, 0);  // column 6; 20 view columns
  // Without wrap the row stops at column 24, the map's last: 19 calls per row. The row passes stop
  // after the map's 2 rows rather than the view's 16.
  map->Draw(dest(), 0, 0);
  std::vector<int> cols;
  for (int c = 6; c <= 24; ++c) cols.push_back(c);
  EXPECT_EQ(Values(0), cols);
  EXPECT_EQ(Values(1), cols);
  EXPECT_EQ(tile.calls.size(), 2u * 19u);  // and no rows after the last

  tile.calls.clear();
  // With wrap the row goes on from column 24 to columns 0 and 1. All 16 row passes are drawn: 15
  // view rows plus the one extra.
  map->Draw(dest(), 0, 1);
  cols.push_back(0);
  cols.push_back(1);
  const std::vector<int> row0 = Values(0);
  ASSERT_GE(row0.size(), 21u);
  EXPECT_EQ(std::vector<int>(row0.begin(), row0.begin() + 21), cols);
  EXPECT_EQ(tile.calls.size(), 16u * 21u);
}

TEST_F(DrawVisitTest, LastRowWithoutWrapIsTheOnlyRow) {
  Make(20, 10);
  // The scroll is 5 pixels into row 9, the last. Without wrap only that row is drawn, and only the
  // 20 map columns of its 21 positions.
  map->MoveTo(0, 9 * 32 + 5);
  map->Draw(dest(), 0, 0);
  EXPECT_EQ(tile.calls.size(), 20u);
  EXPECT_EQ(Values(9).size(), 20u);
  tile.calls.clear();
  map->Draw(dest(), 0, 1);
  // With wrap the first row pass has 21 calls, so call 21 begins the next pass. That pass is row 0
  // again, drawn at 32 - 5 = 27.
  EXPECT_EQ(std::get<3>(tile.calls[21]), 1);  // the second row pass is row 0
  EXPECT_EQ(std::get<1>(tile.calls[21]), 32 - 5);
}

TEST_F(DrawVisitTest, PositionsOutsideTheMapDrawEmptyCells) {
  Make(4, 3);
  struct Case {
    int x, y;
  } cases[] = {{0, 480}, {-100, -70}, {100000, 5}, {5, 100000}, {INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) {
    tile.calls.clear();
    map->MoveTo(c.x, c.y);
    map->Draw(dest(), 100, 1);
    for (const auto& call : tile.calls) {
      const int v = std::get<3>(call);
      EXPECT_TRUE(v == 0 || (v % 100 >= 1 && v % 100 <= 4 && v / 100 < 3)) << v;
    }
  }
  // A header of zero columns gives no cells to read.
  Make(0, 5);
  map->Draw(dest(), 100, 1);
}

TEST_F(DrawVisitTest, KeyedAndClippedDrawsWrap) {
  Make(3, 2);
  // A view of 4 x 2 cells on a 3 x 2 map. Each draw visits 5 x 3 positions, one more in each
  // direction.
  map->SetViewTiles(4, 2);
  map->DrawKeyed(dest());
  ASSERT_EQ(tile.calls.size(), 15u);
  // DrawKeyed draws with type 100 and wraps in both directions.
  EXPECT_EQ(std::get<2>(tile.calls[0]), 100);
  EXPECT_EQ(std::get<3>(tile.calls[3]), 1);   // wrapped to column 0
  EXPECT_EQ(std::get<3>(tile.calls[10]), 1);  // row 2 is row 0 again
  tile.calls.clear();
  const RECT clip{1, 1, 5, 5};
  map->DrawClipped(dest(), &clip);
  ASSERT_EQ(tile.calls.size(), 15u);
  // DrawClipped visits the same wrapped positions, but with draw type 0.
  EXPECT_EQ(std::get<2>(tile.calls[0]), 0);
}

// --- pixels -----------------------------------------------------------------------------

struct PixelCase {
  const char* name;
  // drawType and wrap go to Draw. When clipped is true, DrawClipped is used instead, and the
  // expectations take its wrap and draw type from these fields.
  int posX, posY, drawType, wrap;
  bool clipped;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class MapPixelTest : public MapTest, public ::testing::WithParamInterface<PixelCase> {};

// A 3 x 2 map of 4 x 4 blocks, each one colour with a keyed pixel at (1, 1), drawn into a
// 30 x 20 surface and checked against where each pixel of the map should land.
TEST_P(MapPixelTest, EveryPixelComesFromItsCell) {
  const PixelCase& c = GetParam();
  const uint32_t colours[4] = {0x0F0F, 0x1234, 0x4321, 0x7777};
  const uint32_t background = 0x5555;
  // Block n of the 16 x 4 sheet is colours[n]. Its pixel at (1, 1) holds the key colour.
  ZarnTile* tiles = MakeTile(
      16, 4, 4, 4, 0, [&](int x, int y) { return x % 4 == 1 && y == 1 ? kKey : colours[x / 4]; });
  tiles->SetColorKey(kKey);
  // The value 0 is an empty cell, so block 0's colour must never show.
  const int cells[2][3] = {{1, 2, 3}, {3, 0, 2}};
  ZarnMap map(tiles, screen());
  ASSERT_EQ(map.Create(3, 2, 0), 1);
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 3; ++col) map.SetTile(col, r, cells[r][col]);
  map.MoveTo(c.posX, c.posY);
  ZarnSurface* dest = MakeSurface(30, 20, background);
  const RECT clip{6, 3, 21, 14};
  // Saved so the check below can confirm that DrawClipped put the surface's own clip rect back.
  const RECT whole = *dest->GetClipRect();
  if (c.clipped)
    map.DrawClipped(dest, &clip);
  else
    map.Draw(dest, c.drawType, c.wrap);
  EXPECT_TRUE(SameRect(*dest->GetClipRect(), whole));

  int mismatches = 0;
  for (int sy = 0; sy < 20; ++sy)
    for (int sx = 0; sx < 30; ++sx) {
      // The map pixel that screen pixel (sx, sy) shows. The map is 3 x 4 = 12 pixels wide and 2 x
      // 4 = 8 tall, and with wrap the cell is found modulo those sizes.
      const int mx = sx + c.posX, my = sy + c.posY;
      uint32_t want = background;
      const bool insideMap = mx < 12 && my < 8;
      const bool inClip =
          !c.clipped || (sx >= clip.left && sx < clip.right && sy >= clip.top && sy < clip.bottom);
      if ((c.wrap || insideMap) && inClip) {
        const int v = cells[(my / 4) % 2][(mx / 4) % 3];
        const bool keyed = mx % 4 == 1 && my % 4 == 1;
        // A keyed pixel leaves the background under a type-100 draw. An opaque draw copies the key
        // colour itself.
        if (v != 0) want = keyed ? (c.drawType == 100 ? background : kKey) : colours[v];
      }
      // Only the first four wrong pixels are reported, to keep a failing case readable. All of
      // them are counted.
      if (At(dest, sx, sy) != want && ++mismatches < 5)
        ADD_FAILURE() << "pixel " << sx << "," << sy << " is " << std::hex << At(dest, sx, sy)
                      << " not " << want;
    }
  EXPECT_EQ(mismatches, 0);
}

// Positions are not multiples of 4, so every case starts partway into a cell. OpaqueWithoutWrap
// scrolls 6 rows down a map 8 pixels tall, so most of the surface stays background.
INSTANTIATE_TEST_SUITE_P(Draws, MapPixelTest,
                         ::testing::Values(PixelCase{"KeyedWrapping", 5, 3, 100, 1, false},
                                           PixelCase{"KeyedWithoutWrap", 5, 3, 100, 0, false},
                                           PixelCase{"OpaqueWrappingFromOrigin", 0, 0, 0, 1, false},
                                           PixelCase{"OpaqueWithoutWrap", 2, 6, 0, 0, false},
                                           PixelCase{"Clipped", 7, 1, 0, 1, true}),
                         test_support::CaseName());

TEST_F(MapTest, AnimatedCellsFollowTheSheetClock) {
  // The 8 x 4 sheet has block 0 in 0x0100 and block 1 in 0x0200. The animation cycles frames 0 and
  // 1.
  ZarnTile* tiles = MakeTile(8, 4, 4, 4, 0, [](int x, int) { return x < 4 ? 0x0100 : 0x0200; });
  const int frames[] = {0, 1};
  tiles->AddAnim(1, 0, 0, 0, frames, 2);
  ZarnMap map(tiles, screen());
  // The single cell holds -1, which this test expects to name the animation added above rather
  // than a block.
  map.Create(1, 1, -1);
  ZarnSurface* dest = MakeSurface(4, 4, 0x5555);
  map.Draw(dest, 0, 0);
  EXPECT_EQ(At(dest, 2, 2), 0x0100u);  // block 0, reachable only through an animation
  // Animate advances the sheet's clock by one tick, and the next draw shows frame 1.
  map.Animate();
  map.Draw(dest, 0, 0);
  EXPECT_EQ(At(dest, 2, 2), 0x0200u);
  EXPECT_EQ(tiles->GetTick(), 1);
}

// --- one lock for the whole map ----------------------------------------------------------

// A sheet of a class of its own, which the map draws cell by cell through DrawTile as it draws
// every derived sheet; an exact ZarnTile goes into both surfaces locked once for the map.
class CellByCellTile : public ZarnTile {};

struct BatchCase {
  const char* name;
  // `bits` is the display depth Open sets; drawType, position and wrap go to Draw. clipDest gives
  // the destination a clip rect; rangeKey keys the sheet with a colour range instead of one key.
  int bits, drawType, posX, posY, wrap;
  bool clipDest, rangeKey;
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class MapBatchTest : public MapTest, public ::testing::WithParamInterface<BatchCase> {
 protected:
  // Every byte of the surface, the fourth of 32-bit pixels included.
  std::vector<uint8_t> Bytes(ZarnSurface* s) {
    // Copies each row separately, so row padding is never compared. An empty vector means the
    // surface could not be locked.
    std::vector<uint8_t> out;
    if (s->Lock() < 0) return out;
    for (int y = 0; y < s->GetHeight(); ++y) {
      const uint8_t* row = test_support::PixelAddress(s, 0, y, bytes());
      out.insert(out.end(), row, row + static_cast<size_t>(s->GetWidth()) * bytes());
    }
    s->Unlock();
    return out;
  }
  // Raw values over the whole pixel, the fourth byte of 32-bit ones too; every fifth the
  // engine's key in its colour bytes.
  static void PaintRaw(ZarnSurface* s, int bytes) {
    ASSERT_GE(s->Lock(), 0);
    for (int y = 0; y < s->GetHeight(); ++y)
      for (int x = 0; x < s->GetWidth(); ++x) {
        // A value that varies with x and y, so a block drawn from the wrong place or with a byte
        // lost shows up as a difference.
        uint32_t v = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
        // The key goes in the colour bytes with the top byte kept. A keyed draw that compared all
        // four bytes would miss it.
        if ((x + 3 * y) % 5 == 0) v = (v & 0xFF000000u) | kKey;
        test_support::StoreLe(test_support::PixelAddress(s, x, y, bytes), bytes, v);
      }
    s->Unlock();
  }
  template <class Sheet>
  ZarnTile* Sheet20x8(bool rangeKey) {
    ZarnTile* tile = Keep(new Sheet());
    std::vector<uint8_t> bmp = BlackBmp(20, 8);
    EXPECT_EQ(tile->Create(screen(), static_cast<LONG>(bmp.size()), bmp.data(), 5, 4, 0, 1), 1);
    PaintRaw(tile, bytes());
    if (rangeKey) {
      // Set on the display's surface alone: the keyed blit compares with that key.
      const uint32_t top = bytes() == 1 ? 0xFFu : bytes() == 2 ? 0xFFFFu : 0xFFFFFFu;
      DDCOLORKEY k{top / 8, top / 4};
      EXPECT_EQ(tile->GetDDS()->SetColorKey(DDCKEY_SRCBLT, &k), DD_OK);
    } else {
      tile->SetColorKey(kKey);
    }
    // Both sheets get the same animation, so cells with negative values also have to match as the
    // ticks pass.
    const int frames[] = {3, 6};
    tile->AddAnim(1, 0, 0, 1, frames, 2);
    return tile;
  }
  ZarnMap* MapOf(ZarnTile* sheet) {
    auto* map = Keep(new ZarnMap(sheet, screen()));
    EXPECT_EQ(map->Create(7, 5, 0), 1);
    // Blocks 1 to 7, empty cells, values past the sheet, an animation, an unknown one.
    const int values[] = {1, 2, 0, 3, 4, 99, 5, 6, 7, -1, 0, -5, 8, 2};
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 7; ++c) map->SetTile(c, r, values[(r * 7 + c) % 14]);
    return map;
  }
  ZarnSurface* Dest(bool clip) {
    // Every byte is filled first, so any pixel a draw skips or spills into shows in the
    // comparison.
    ZarnSurface* d = MakeSurface(37, 23, 0x5A);
    if (clip) {
      const RECT r{3, 2, 30, 19};
      d->SetClipRect(&r);
    }
    return d;
  }
};

TEST_P(MapBatchTest, DrawsWhatACellByCellDrawDraws) {
  const BatchCase& c = GetParam();
  Open(c.bits);
  ZarnTile* plain = Sheet20x8<ZarnTile>(c.rangeKey);
  ZarnTile* derived = Sheet20x8<CellByCellTile>(c.rangeKey);
  ZarnMap* batched = MapOf(plain);
  ZarnMap* cellByCell = MapOf(derived);
  ZarnSurface* a = Dest(c.clipDest);
  ZarnSurface* b = Dest(c.clipDest);
  // Two ticks, so the animated cells are compared in both of their frames.
  for (int tick = 0; tick < 2; ++tick) {
    batched->MoveTo(c.posX, c.posY);
    cellByCell->MoveTo(c.posX, c.posY);
    batched->Draw(a, c.drawType, c.wrap);
    cellByCell->Draw(b, c.drawType, c.wrap);
    EXPECT_EQ(Bytes(a), Bytes(b)) << "tick " << tick;
    // The batched draw locks the destination and the sheet itself, and must release both before
    // returning.
    EXPECT_EQ(a->GetLockCount(), 0);
    EXPECT_EQ(plain->GetLockCount(), 0);
    batched->Animate();
    cellByCell->Animate();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Draws, MapBatchTest,
    ::testing::Values(BatchCase{"Keyed8", 8, 100, 3, 2, 1, false, false},
                      BatchCase{"Keyed16", 16, 100, 3, 2, 1, false, false},
                      BatchCase{"Keyed32FourthByte", 32, 100, 3, 2, 1, false, false},
                      BatchCase{"Opaque8", 8, 0, 0, 0, 0, false, false},
                      BatchCase{"Opaque32", 32, 0, 7, 9, 1, true, false},
                      BatchCase{"KeyRange16", 16, 100, 1, 1, 1, true, true},
                      BatchCase{"KeyRange32", 32, 100, 4, 0, 0, false, true},
                      BatchCase{"KeyedClippedDest", 16, 100, 2, 3, 1, true, false},
                      BatchCase{"FarOffTheMap", 16, 100, 30, 17, 0, false, false},
                      BatchCase{"HalfDrawnTheCellWay", 16, 2, 3, 2, 1, false, false}),
    test_support::CaseName());

// Where the batch would not give the display blit's result it is not used: a locked
// destination is busy for the blit, so nothing is drawn; a sheet drawn keyed before its
// display has a key gets one from its first blit, and draws the same from then on.
TEST_F(MapBatchTest, FallsBackWhereOnlyTheBlitGivesTheResult) {
  ZarnTile* plain = Keep(new ZarnTile());
  std::vector<uint8_t> bmp = BlackBmp(20, 8);
  ASSERT_EQ(plain->Create(screen(), static_cast<LONG>(bmp.size()), bmp.data(), 5, 4, 0, 1), 1);
  PaintRaw(plain, bytes());
  ZarnMap* map = MapOf(plain);
  ZarnSurface* dest = Dest(false);
  const std::vector<uint8_t> blank = Bytes(dest);
  // Held locked through the draw. The map must then draw nothing and, after this one Unlock, leave
  // no lock behind.
  ASSERT_GE(dest->Lock(), 0);
  map->Draw(dest, 100, 1);
  dest->Unlock();
  EXPECT_EQ(Bytes(dest), blank);
  EXPECT_EQ(dest->GetLockCount(), 0);

  DDCOLORKEY k;
  // This sheet never had SetColorKey, so its display surface starts without a key.
  EXPECT_EQ(plain->GetDDS()->GetColorKey(DDCKEY_SRCBLT, &k), DDERR_NOCOLORKEY);
  map->Draw(dest, 100, 1);
  EXPECT_EQ(plain->GetDDS()->GetColorKey(DDCKEY_SRCBLT, &k), DD_OK);
  const std::vector<uint8_t> first = Bytes(dest);
  EXPECT_NE(first, blank);
  ZarnSurface* again = Dest(false);
  // Once the first keyed draw has given the sheet its key, a fresh destination receives the same
  // bytes.
  map->Draw(again, 100, 1);
  EXPECT_EQ(Bytes(again), first);
}

}  // namespace
}  // namespace sprite_test
