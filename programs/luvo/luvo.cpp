// luvo: four animals on a white screen; the number keys 1 to 4 play their sounds.
#include "GameScreen.h"
#include "shell.h"
#include "sound/ZarnSound.h"
#include "sound/ZarnSoundBuffer.h"
#include "zarn.h"

const char WindowTitle[] = "Luvo";

namespace {
ZarnScreen* Screen = nullptr;
ZarnSurface* BackSurface = nullptr;
ZarnSound* SoundDevice = nullptr;
ZarnSprite* Bird = nullptr;
ZarnSprite* Lion = nullptr;
ZarnSprite* Elephant = nullptr;
ZarnSprite* Octopus = nullptr;
ZarnSoundBuffer* BirdSound = nullptr;
ZarnSoundBuffer* LionSound = nullptr;
ZarnSoundBuffer* ElephantSound = nullptr;
ZarnSoundBuffer* OctopusSound = nullptr;

// The file names are Latin-1 bytes, as they lie in the data folder.
void MakeAnimal(ZarnSprite** sprite, const char* picture, int height, int x, int y,
                ZarnSoundBuffer** sound, const char* wave) {
  *sprite = new ZarnSprite;
  (*sprite)->Create(Screen, picture, 200, height, 1, 2);
  (*sprite)->SetColorKey();
  (*sprite)->SetPos(x, y);
  *sound = new ZarnSoundBuffer;
  (*sound)->Load(SoundDevice, wave, 3);
}
}  // namespace

void InitGame() {
  Screen = new ZarnScreen;
  BackSurface = OpenGameScreen(Screen, 640, 480);

  SoundDevice = new ZarnSound;
  SoundDevice->Create(MainWindow, 0);

  MakeAnimal(&Bird, "f\xE5gel.bmp", 164, 80, 50, &BirdSound, "f\xE5gel.wav");
  MakeAnimal(&Lion, "lejon.bmp", 188, 330, 50, &LionSound, "lejon.wav");
  MakeAnimal(&Elephant, "elefant.bmp", 192, 80, 250, &ElephantSound, "elefant.wav");
  MakeAnimal(&Octopus,
             "bl\xE4"
             "ckfisk.bmp",
             200, 330, 250, &OctopusSound, "plask.wav");
}

void HandleInput() {
  Input.Update();
  // Only the frame of the press plays: holding a key sounds once.
  if (Input.GetKeyState(49) == 2) BirdSound->Play(0);
  if (Input.GetKeyState(50) == 2) LionSound->Play(0);
  if (Input.GetKeyState(51) == 2) ElephantSound->Play(0);
  if (Input.GetKeyState(52) == 2) OctopusSound->Play(0);
}

void UpdateGame() {}

void DrawGame() {
  if (BackSurface) {
    Screen->Fill(0xFFFFFF);
    Bird->Draw(BackSurface, 0, 0, 100);
    Lion->Draw(BackSurface, 0, 0, 100);
    Elephant->Draw(BackSurface, 0, 0, 100);
    Octopus->Draw(BackSurface, 0, 0, 100);
  }
  Screen->Flip(1, 1, 0);
}

void ShutdownGame() {
  // Beyond the back buffer and the screen: the sprites, whose sheets are surfaces of the
  // screen and so go before it, then the sounds and, after them, their device.
  delete Bird;
  delete Lion;
  delete Elephant;
  delete Octopus;
  if (BackSurface) delete BackSurface;
  if (Screen) delete Screen;
  delete BirdSound;
  delete LionSound;
  delete ElephantSound;
  delete OctopusSound;
  delete SoundDevice;
  Bird = Lion = Elephant = Octopus = nullptr;
  BackSurface = nullptr;
  Screen = nullptr;
  BirdSound = LionSound = ElephantSound = OctopusSound = nullptr;
  SoundDevice = nullptr;
}
