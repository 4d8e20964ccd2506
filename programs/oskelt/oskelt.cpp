// oskelt: a tile-map world that the arrows scroll sideways without end; past either end of
// the map the view goes on from the other.
#include "GameScreen.h"
#include "TileWorld.h"
#include "shell.h"
#include "zarn.h"

const char WindowTitle[] = "Oskelt";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnTile* Tiles = nullptr;
ZarnMap* Map = nullptr;
}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 640, 480);

  Map = OpenTileWorld(Screen, "bitar.bmp", 32, 32, 30, "karta.map", &Tiles);
  Map->SetWrap(1);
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
  }
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  if (Map) delete Map;
  if (Tiles) delete Tiles;
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  Map = nullptr;
  Tiles = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
}
