// brannic: a robot walks, jumps and breaks bricks while it climbs a tile map that scrolls up
// after it.
#include "Climb.h"
#include "GameScreen.h"
#include "TileWorld.h"
#include "shell.h"
#include "zarn.h"

const char WindowTitle[] = "Brannic";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnTile* Tiles = nullptr;
}  // namespace

// The screen must exist before the map and the robot, which are made on it. Robot must be created
// before StartRobot, which places it and gives it its frame lists. The robot's 58-pixel frame
// height matches the height Climb uses for landing.
void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 640, 480);

  Map = OpenTileWorld(Screen, "bitar.bmp", 16, 16, 9, "karta.map", &Tiles);
  Map->MoveTo(0, 480);

  Robot = new AnimSprite;
  Robot->Create(Screen, "robot.bmp", 50, 58, 6, 2);
  Robot->SetColorKey();
  StartRobot();
}

void HandleInput() {
  Input.Update();
  // The three key states go in RobotKeys' order: left arrow, right arrow, space.
  RobotKeys(Input.GetKeyState(134), Input.GetKeyState(135), Input.GetKeyState(32));
}

void UpdateGame() { RobotStep(); }

void DrawGame() {
  if (BackSurface) {
    BackSurface->Fill(0);
    Map->Draw(BackSurface, 100, 1);
    // The map's vertical position is passed to the robot's draw, so the robot moves on screen with
    // the map's scroll.
    Robot->Draw(BackSurface, 0, Map->GetPosY(), 100);
  }
  Screen->Flip(1, 1, 0);
}

// The map, tiles and sprite are deleted before the back buffer and screen they were made on.
// Nulling everything afterwards makes a second shutdown delete nothing.
void ShutdownGame() {
  if (Map) delete Map;
  if (Tiles) delete Tiles;
  if (Robot) delete Robot;
  delete WalkRight;
  delete WalkLeft;
  delete StandRight;
  delete StandLeft;
  delete JumpRight;
  delete JumpLeft;
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  Map = nullptr;
  Tiles = nullptr;
  Robot = nullptr;
  WalkRight = WalkLeft = StandRight = StandLeft = JumpRight = JumpLeft = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
}
