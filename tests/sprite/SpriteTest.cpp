// Sprites: creation and sheet ownership, and every draw type drawing exactly what its blit
// draws with the sprite's parameters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "TempDir.h"
#include "sprite/ZarnSprite.h"
#include "sprite/ZarnTile.h"

namespace sprite_test {
namespace {

// A picture file in a fresh folder, removed with the test.
class PictureFile {
 public:
  // dir_ is declared before path_, so the folder exists when Write runs in this initializer. On
  // destruction path_ goes first and the folder last.
  PictureFile(int w, int h) : path_(dir_.Write("sprite.bmp", BlackBmp(w, h))) {}
  const char* path() const { return path_.c_str(); }

 private:
  test_support::TempDir dir_;
  std::string path_;
};

// Create answers with a code: -1 for a null sheet or name, 0 when it shares a given sheet, -2 once
// the sprite already has a sheet (whichever form is asked), -3 when the picture cannot be made
// into a sheet, and 1 when it makes and owns one.
TEST_F(SpriteTest, CreateResults) {
  PictureFile picture(40, 20);
  ZarnTile* shared = MakeTile(40, 20, 10, 10);
  {
    ZarnSprite sprite;
    EXPECT_EQ(sprite.Create(static_cast<ZarnTile*>(nullptr)), -1);
    EXPECT_EQ(sprite.Create(shared), 0);
    EXPECT_EQ(sprite.GetTile(), shared);
    EXPECT_EQ(sprite.ownsTile, 0);
    EXPECT_EQ(sprite.Create(shared), -2);
    EXPECT_EQ(sprite.Create(screen(), picture.path(), 10, 10, 0, 1), -2);
  }
  {
    ZarnSprite sprite;
    EXPECT_EQ(sprite.Create(screen(), nullptr, 10, 10, 0, 1), -1);
    // The surface count is taken before the failing loads, so that a load that fails part way is
    // shown to leave no surface behind.
    const int before = screen()->Surfaces()->GetCount();
    EXPECT_EQ(sprite.Create(screen(), "no-such-picture.bmp", 10, 10, 0, 1), -3);
    // The picture loads here but a block width of 0 cannot be cut, so a surface was made and must
    // be removed again.
    EXPECT_EQ(sprite.Create(screen(), picture.path(), 0, 10, 0, 1), -3);
    EXPECT_EQ(sprite.GetTile(), nullptr);
    EXPECT_EQ(screen()->Surfaces()->GetCount(), before);  // the half-made sheet is gone
    // SetColorKey gives -1 while there is no sheet and 0 once one exists.
    EXPECT_EQ(sprite.SetColorKey(), -1);
    EXPECT_EQ(sprite.Create(screen(), picture.path(), 10, 10, 0, 1), 1);
    EXPECT_EQ(sprite.ownsTile, 1);
    ASSERT_NE(sprite.GetTile(), nullptr);
    // A 40 x 20 picture in 10 x 10 blocks is 4 per row times 2 rows, so 8 blocks.
    EXPECT_EQ(sprite.GetTile()->GetBlockCount(), 8);
    EXPECT_EQ(sprite.SetColorKey(), 0);
  }
}

TEST_F(SpriteTest, SetTileDeletesOnlyAnOwnedSheet) {
  PictureFile picture(40, 20);
  ZarnTile* shared = MakeTile(40, 20, 10, 10);
  ZarnTile* other = MakeTile(40, 20, 20, 20);
  ZarnSurface* dest = MakeSurface(8, 8);
  // The count is taken after the fixture's own sheets and surface are made, so only the sprite's
  // sheet moves it.
  const int base = screen()->Surfaces()->GetCount();

  ZarnSprite owner;
  ASSERT_EQ(owner.Create(screen(), picture.path(), 10, 10, 0, 1), 1);
  EXPECT_EQ(screen()->Surfaces()->GetCount(), base + 1);
  // Handing a sprite its own sheet must neither delete it nor drop ownership; the Draw returning 0
  // shows the sheet still works.
  owner.SetTile(owner.GetTile());  // its own sheet: kept, still drawable
  EXPECT_EQ(screen()->Surfaces()->GetCount(), base + 1);
  EXPECT_EQ(owner.Draw(dest, 0, 0, 0), 0);
  // Moving from an owned sheet to a shared one removes the owned sheet's surface and clears
  // ownsTile.
  owner.SetTile(shared);
  EXPECT_EQ(screen()->Surfaces()->GetCount(), base);  // the made sheet went
  EXPECT_EQ(owner.ownsTile, 0);

  {
    ZarnSprite sharer;
    sharer.Create(shared);
    sharer.SetTile(other);
    EXPECT_EQ(sharer.GetTile(), other);
  }
  // Neither shared sheet was deleted, neither by SetTile nor by the destructor.
  EXPECT_EQ(shared->GetBlockCount(), 8);
  EXPECT_EQ(other->GetBlockCount(), 2);
}

// --- draw types ------------------------------------------------------------------------

class SpriteDrawTest : public SpriteTest {
 protected:
  // Every sprite parameter gets a value different from its start value, so that a draw type
  // reading the wrong field draws something else than its blit.
  void SetUp() override {
    SpriteTest::SetUp();
    // 3 x 3 blocks of 20 x 12; the key sits in each block's top-left corner and inside.
    tile = MakeTile(60, 36, 20, 12, 0, [this](int x, int y) {
      // Key pixels are the top-left 3 x 2 of each 20 x 12 block plus every column with x % 7 == 3
      // (x = 3, 10, 17, ...), so keyed types leave holes where opaque types paint.
      return (x % 20 < 3 && y % 12 < 2) || (x % 7 == 3) ? kKey : Pattern()(x, y);
    });
    tile->SetColorKey(kKey);
    auto* mask = new uint8_t[60 * 36];
    // i * 37 cut to a byte gives an alpha that changes from pixel to pixel, so the masked type
    // shows which mask pixels it read.
    for (int i = 0; i < 60 * 36; ++i) mask[i] = static_cast<uint8_t>(i * 37);
    tile->SetAlphaMask(mask);
    sprite.Create(tile);
    sprite.SetPos(30, 20);
    // 60 / 20 gives 3 blocks per row, so frame 4 is column 4 % 3 = 1 and row 4 / 3 = 1, which is
    // the rectangle in block.
    sprite.frame = 4;
    sprite.alpha = 100;
    sprite.scale = 1.5f;
    sprite.SetShadowOffset(3, 2);
    sprite.shade = 128;
    sprite.stretchWidth = 30;
    sprite.stretchHeight = 7;
    sprite.angle = 0.6;
  }

  // Frame 4 lies in column 1, row 1; the sprite's point on the destination.
  const RECT block{20, 12, 40, 24};
  static constexpr int kScrollX = 5, kScrollY = 3;
  // The sprite's point on the surface is its position less the scroll: 30 - 5 = 25 and 20 - 3 =
  // 17.
  const int dx = 30 - kScrollX, dy = 20 - kScrollY;

  // Maps each sprite draw type to the tile blit it should equal, with the fixture's parameters;
  // type 100 + n is the keyed form of n, and 120 is masked. Any other type gives -12345, which no
  // blit result matches.
  int Direct(int type, ZarnSurface* d) {
    RECT r = block;
    // Rotated types take the block's middle as their centre: 25 + 20 / 2 = 35 and 17 + 12 / 2 =
    // 23.
    const int cx = dx + 10, cy = dy + 6;
    switch (type) {
      case 0: return tile->BlitOpaque(d, dx, dy, &r);
      case 100: return tile->BlitKeyed(d, dx, dy, &r);
      case 1: return tile->BlitOpaqueBlend(d, dx, dy, &r, 100);
      case 101: return tile->BlitKeyedBlend(d, dx, dy, &r, 100);
      case 2: return tile->BlitOpaqueHalf(d, dx, dy, &r);
      case 102: return tile->BlitKeyedHalf(d, dx, dy, &r);
      case 3: return tile->BlitOpaqueScaled(d, dx, dy, &r, 1.5f);
      case 103: return tile->BlitKeyedScaled(d, dx, dy, &r, 1.5f);
      // Shadow types draw moved back by the shadow offset (3, 2), that is at 22, 15.
      case 4: return tile->BlitOpaqueShade(d, dx - 3, dy - 2, &r, 128);
      case 104: return tile->BlitKeyedShade(d, dx - 3, dy - 2, &r, 128);
      case 5: return tile->BlitOpaqueShadeHalf(d, dx - 3, dy - 2, &r);
      case 105: return tile->BlitKeyedShadeHalf(d, dx - 3, dy - 2, &r);
      case 7: return tile->BlitOpaqueRotated(d, cx, cy, &r, 0.6, 1.5);
      case 107: return tile->BlitKeyedRotated(d, cx, cy, &r, 0.6, 1.5);
      case 8: return tile->BlitOpaqueMirrorH(d, dx, dy, &r);
      case 108: return tile->BlitKeyedMirrorH(d, dx, dy, &r);
      case 9: return tile->BlitOpaqueMirrorV(d, dx, dy, &r);
      case 109: return tile->BlitKeyedMirrorV(d, dx, dy, &r);
      case 10: return tile->BlitOpaqueStretched(d, dx, dy, &r, 30, 7);
      case 110: return tile->BlitKeyedStretched(d, dx, dy, &r, 30, 7);
      case 120: return tile->BlitMasked(d, dx, dy, &r);
    }
    return -12345;
  }

  ZarnTile* tile = nullptr;
  ZarnSprite sprite;
};

TEST_F(SpriteDrawTest, EachDrawTypeIsItsBlit) {
  // Each type is also checked against an untouched surface, so that two blits that both draw
  // nothing cannot pass.
  const Picture blank = Read(MakeSurface(90, 70, 0x2222));
  for (int type :
       {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 100, 101, 102, 103, 104, 105, 107, 108, 109, 110, 120}) {
    ZarnSurface* viaSprite = MakeSurface(90, 70, 0x2222);
    ZarnSurface* direct = MakeSurface(90, 70, 0x2222);
    // Draw's result must equal the blit's result as well as its pixels.
    const int expected = Direct(type, direct);
    EXPECT_EQ(sprite.Draw(viaSprite, kScrollX, kScrollY, static_cast<WORD>(type)), expected)
        << type;
    const Picture drawn = Read(viaSprite);
    EXPECT_EQ(drawn, Read(direct)) << "draw type " << type;
    EXPECT_NE(drawn, blank) << "draw type " << type << " drew nothing";
  }
}

// A sheet whose key was never set keys on 0 in every keyed draw type of sprites and tiles:
// it draws what the sheet keyed to 0 draws, and its black pixels stay out.
TEST_F(SpriteDrawTest, ASheetNeverKeyedKeysOnZero) {
  // A pixel is 0 wherever (x + 2y) % 5 == 2, so black pixels are spread over every block and every
  // row.
  auto picture = [this](int x, int y) { return (x + 2 * y) % 5 == 2 ? 0u : Pattern(7)(x, y); };
  ZarnTile* never = MakeTile(60, 36, 20, 12, 0, picture);
  ZarnTile* zero = MakeTile(60, 36, 20, 12, 0, picture);
  ASSERT_EQ(zero->SetColorKey(0), DD_OK);
  ZarnTile* other = MakeTile(60, 36, 20, 12, 0, picture);
  // Keyed on a colour missing from the picture, this sheet draws its black pixels, so its result
  // must differ from the other two.
  ASSERT_EQ(other->SetColorKey(kKey), DD_OK);  // a key no pixel has
  struct Way {
    std::string name;
    std::function<void(ZarnTile*, ZarnSurface*)> draw;
  };
  std::vector<Way> ways;
  for (int type : {100, 101, 102, 103, 104, 105, 107, 108, 109, 110, 120})
    ways.push_back(
        {"sprite draw type " + std::to_string(type), [this, type](ZarnTile* t, ZarnSurface* d) {
           // The fixture sprite shares these sheets, so SetTile swaps them without deleting any.
           sprite.SetTile(t);
           sprite.Draw(d, kScrollX, kScrollY, static_cast<WORD>(type));
         }});
  for (int type : {100, 102, 111})
    ways.push_back({"tile draw type " + std::to_string(type),
                    [type](ZarnTile* t, ZarnSurface* d) { t->DrawTile(25, 17, d, type, 4); }});
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    auto drawn = [&](ZarnTile* t) {
      ZarnSurface* d = MakeSurface(90, 70, 0x2222);
      way.draw(t, d);
      return Read(d);
    };
    const Picture fromNever = drawn(never);
    EXPECT_EQ(fromNever, drawn(zero));
    EXPECT_NE(fromNever, drawn(other));
  }
}

// A type with no blit in Draw returns the type itself and leaves the surface as it was; 6, 11,
// 106, 111, 119 and 121 fall in the gaps of Direct's list.
TEST_F(SpriteDrawTest, TypesWithoutABlitDrawNothing) {
  ZarnSurface* dest = MakeSurface(90, 70, 0x2222);
  const Picture before = Read(dest);
  for (int type : {6, 11, 50, 99, 106, 111, 119, 121, 200, 65535}) {
    EXPECT_EQ(sprite.Draw(dest, kScrollX, kScrollY, static_cast<WORD>(type)), type);
  }
  EXPECT_EQ(Read(dest), before);
}

TEST_F(SpriteDrawTest, NothingToDrawGivesTheType) {
  ZarnSurface* dest = MakeSurface(90, 70, 0x2222);
  const Picture before = Read(dest);
  // The sheet holds 9 blocks (0 to 8), so -1, 9 and 100000 name no frame and Draw returns the
  // type.
  for (int frame : {-1, 9, 100000}) {
    sprite.frame = frame;
    EXPECT_EQ(sprite.Draw(dest, 0, 0, 109), 109) << frame;
  }
  ZarnSprite bare;
  EXPECT_EQ(bare.Draw(dest, 0, 0, 100), 100);
  ZarnTile unmade;  // a shared sheet whose picture never loaded
  ZarnSprite onUnmade;
  onUnmade.Create(&unmade);
  EXPECT_EQ(onUnmade.Draw(dest, 0, 0, 7), 7);
  EXPECT_EQ(Read(dest), before);
}

TEST_F(SpriteDrawTest, PositionsFarFromTheScrollDrawNothing) {
  // The sprite's place is x - scrollX: with x and scrollX at opposite ends of the int range it
  // lies some 4 billion pixels right of the surface, never wrapped back onto it.
  ZarnSurface* dest = MakeSurface(90, 70, 0x2222);
  const Picture before = Read(dest);
  // So do the shadow, moved back by its offset, and the centre of the rotated types.
  struct Case {
    // Example: x = INT32_MAX and scrollX = INT32_MIN + 10 differ by 2^32 - 11; wrapped to 32 bits
    // that is -11, which would put the 20-pixel block across the left edge. Each case is built so
    // that a wrapped sum lands on the 90 x 70 surface.
    int x, y, scrollX, scrollY, shadowX, shadowY;
  } cases[] = {
      {INT32_MAX, 20, INT32_MIN + 10, 0, 3, 2},   {20, INT32_MAX, 0, INT32_MIN + 6, 3, 2},
      {INT32_MIN, 20, INT32_MAX - 60, 0, 3, 2},   {20, INT32_MIN + 2, 0, INT32_MAX - 40, 3, 2},
      {INT32_MAX, 20, 0, 0, INT32_MIN + 10, 0},   {20, INT32_MIN, 0, 0, 0, INT32_MAX - 5},
      {INT32_MAX - 3, INT32_MAX - 2, 0, 0, 3, 2},
  };
  for (const Case& c : cases) {
    sprite.SetPos(c.x, c.y);
    sprite.SetShadowOffset(c.shadowX, c.shadowY);
    // The list covers the plain, shadow, rotated and masked paths, each of which works out its own
    // place.
    for (int type : {0, 4, 5, 7, 100, 104, 105, 107, 120})
      sprite.Draw(dest, c.scrollX, c.scrollY, static_cast<WORD>(type));
    EXPECT_EQ(Read(dest), before) << c.x << "," << c.y << " scrolled " << c.scrollX << ","
                                  << c.scrollY << " shadow " << c.shadowX << "," << c.shadowY;
  }
}

// A fresh sprite starts with stretch size 0 and shade 0, and with the shadow offset at 0, as the
// pixel checks show.
TEST_F(SpriteDrawTest, StretchAndShadeStartEmpty) {
  ZarnSprite fresh;
  fresh.Create(tile);
  fresh.SetPos(10, 10);
  ZarnSurface* dest = MakeSurface(60, 40, 0x2222);
  const Picture before = Read(dest);
  fresh.Draw(dest, 0, 0, 10);
  fresh.Draw(dest, 0, 0, 110);
  EXPECT_EQ(Read(dest), before);  // a stretch size of 0 draws nothing
  fresh.Draw(dest, 0, 0, 4);      // shade 0: the shadow area turns black
  EXPECT_EQ(At(dest, 10, 10), 0u);
  // With no shadow offset the 20 x 12 block covers x 10 to 29 and y 10 to 21, so 29, 21 is black
  // and 30, 10 keeps the fill.
  EXPECT_EQ(At(dest, 29, 21), 0u);
  EXPECT_EQ(At(dest, 30, 10), 0x2222u);
}

// Frames are placed by the sheet's width: 210 / 70 = 3 per row, so frame 4 is at 70, 44 to 140,
// 88.
TEST_F(SpriteTest, FramesCutFromTheSheetWidth) {
  // 210 pixels of 70-pixel blocks: three per row, so frame 4 is column 1 of row 1.
  ZarnTile* tile = MakeTile(210, 88, 70, 44);
  ZarnSprite sprite;
  sprite.Create(tile);
  sprite.frame = 4;
  ZarnSurface* viaSprite = MakeSurface(80, 50);
  ZarnSurface* direct = MakeSurface(80, 50);
  sprite.Draw(viaSprite, 0, 0, 0);
  const RECT r{70, 44, 140, 88};
  tile->BlitOpaque(direct, 0, 0, &r);
  EXPECT_EQ(Read(viaSprite), Read(direct));
}

TEST_F(SpriteTest, RotatedTypesTurnAboutTheBlockMiddle) {
  struct Case {
    int bw, bh, cx, cy;
  } cases[] = {{70, 44, 35, 22}, {5, 9, 2, 4}};
  for (const Case& c : cases) {
    ZarnTile* tile = MakeTile(c.bw, c.bh, c.bw, c.bh);
    tile->SetColorKey(kKey);
    ZarnSprite sprite;
    sprite.Create(tile);
    sprite.SetPos(40, 30);
    sprite.angle = 1.0;
    ZarnSurface* viaSprite = MakeSurface(120, 90);
    ZarnSurface* direct = MakeSurface(120, 90);
    sprite.Draw(viaSprite, 7, 4, 107);
    RECT r{0, 0, c.bw, c.bh};
    // The centre is the position less the scroll plus the middle, for example 40 - 7 + 35 = 68 and
    // 30 - 4 + 22 = 48.
    tile->BlitKeyedRotated(direct, 40 - 7 + c.cx, 30 - 4 + c.cy, &r, 1.0, 1.0);
    EXPECT_EQ(Read(viaSprite), Read(direct)) << c.bw;
  }
}

TEST(SpriteFieldsTest, StartValuesAndAccessors) {
  ZarnSprite s;
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.scale, 1.0f);
  EXPECT_EQ(s.shade, 0);
  EXPECT_EQ(s.GetTile(), nullptr);
  EXPECT_EQ(s.GetNext(), nullptr);
  s.SetPos(3, 4);
  s.AddPosX(-5);
  s.AddPosY(6);
  // 3 - 5 = -2 and 4 + 6 = 10.
  EXPECT_EQ(s.GetPosX(), -2);
  EXPECT_EQ(s.GetPosY(), 10);
}

}  // namespace
}  // namespace sprite_test
