// wendle: a sprite stands in a tile-map world wider than the screen; the arrows scroll the
// view over the world, which stops at its ends.
#include "GameScreen.h"
#include "TileWorld.h"
#include "shell.h"
#include "zarn.h"

const char WindowTitle[] = "Wendle";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnTile* Tiles = nullptr;
ZarnMap* Map = nullptr;
ZarnSprite* Jumper = nullptr;
}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 640, 480);

  Map = OpenTileWorld(Screen, "bitar.bmp", 32, 32, 30, "karta.map", &Tiles);

  Jumper = new ZarnSprite;
  Jumper->Create(Screen, "jumper.bmp", 46, 52, 3, 2);
  Jumper->SetColorKey();
  Jumper->SetPos(580, 364);
}

void HandleInput() {
  Input.Update();
  if (Input.GetKeyState(134) != 0) Map->ScrollLeft(3);
  if (Input.GetKeyState(135) != 0) Map->ScrollRight(3);
}

void UpdateGame() {}

void DrawGame() {
  if (BackSurface) {
    BackSurface->Fill(0);
    Map->Draw(BackSurface, 100, 1);
    Jumper->Draw(BackSurface, Map->GetPosX(), Map->GetPosY(), 100);
  }
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  if (Map) delete Map;
  if (Tiles) delete Tiles;
  if (Jumper) delete Jumper;
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  Map = nullptr;
  Tiles = nullptr;
  Jumper = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
}
