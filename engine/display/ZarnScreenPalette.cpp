// The 8-bit palette (loaded from a bitmap, read and written entry by entry, faded in 83 timed
// steps) and the picture fades of deeper displays.
#include <cstring>
#include <new>

#include "display/ZarnDirectDraw.h"
#include "display/ZarnScreen.h"

namespace {

// Each fade is exactly this many steps. Every step moves a byte by at most 3 levels, waits for the
// delay and writes the palette once.
constexpr int kFadeSteps = 83;

// Moves 3 levels toward the target and snaps to it once within 5. For example, 100 toward 200
// gives 103, and 197 gives 200.
BYTE Towards(BYTE value, BYTE target) {
  int v = value, t = target;
  if (v > t + 5) return static_cast<BYTE>(v - 3);
  if (v < t - 5) return static_cast<BYTE>(v + 3);
  return target;
}

// For example, 7 becomes 4, and 4 becomes 0.
BYTE Darker(BYTE value) { return value <= 5 ? 0 : static_cast<BYTE>(value - 3); }

// The off-screen picture a fade of a deeper display works from, the back buffer's size; null
// with the error in *hr when it cannot be made.
ZarnSurface* FadePicture(ZarnScreen* screen, int w, int h, int* hr) {
  // The caller owns the picture and deletes it. A failed allocation reports -1, and a failed
  // Create returns its own result.
  ZarnSurface* picture = new (std::nothrow) ZarnSurface();
  if (!picture) {
    *hr = -1;
    return nullptr;
  }
  *hr = picture->Create(screen, w, h, 1);
  if (*hr != DD_OK) {
    delete picture;
    return nullptr;
  }
  return picture;
}

// Unsigned differences, so a start just before the timer wraps waits as long as any other.
void BusyWait(DWORD delay) {
  // timeGetTime counts milliseconds. The loop holds the thread and a processor for the whole
  // delay.
  const DWORD start = timeGetTime();
  while (static_cast<DWORD>(timeGetTime() - start) < delay) {
  }
}

// Entries 1 to 255 towards the target's (or to black without a target); entry 0 and every
// flags byte stay.
HRESULT FadePalette(IDirectDrawPalette* palette, const PALETTEENTRY* target, DWORD delay) {
  PALETTEENTRY work[256];
  // Entry 0 and the flags are read once here and written back unchanged on every step. The first
  // failing read or write ends the fade where it stands and is returned.
  HRESULT hr = palette->GetEntries(0, 0, 256, work);
  if (hr != DD_OK) return hr;
  for (int step = 1; step <= kFadeSteps; ++step) {
    for (int i = 1; i < 256; ++i) {
      PALETTEENTRY& e = work[i];
      if (target) {
        e.peRed = Towards(e.peRed, target[i].peRed);
        e.peGreen = Towards(e.peGreen, target[i].peGreen);
        e.peBlue = Towards(e.peBlue, target[i].peBlue);
      } else {
        e.peRed = Darker(e.peRed);
        e.peGreen = Darker(e.peGreen);
        e.peBlue = Darker(e.peBlue);
      }
    }
    BusyWait(delay);
    hr = palette->SetEntries(0, 0, 256, work);
    if (hr != DD_OK) return hr;
  }
  return hr;
}

bool ValidRange(int start, int count) {
  // Written as 256 - start so start + count cannot overflow. For example, start 250 allows counts
  // 0 to 6, and start 256 allows only 0.
  return start >= 0 && count >= 0 && start <= 256 && count <= 256 - start;
}

// Levels a picture-fade step moves: about 512 x (the step's milliseconds) / (speed + 1), at
// least 2 and at most 512.
int LevelStep(WORD speed, DWORD elapsed) {
  float x = 256.0f;  // a step that took no time at all
  // For example, speed 99 and a 10 ms step give x = 100 / 10 = 10, so 512 / 10 = 51 levels.
  if (elapsed) x = static_cast<float>(speed + 1) / static_cast<float>(elapsed);
  if (x < 1.0f) x = 1.0f;
  if (x > 256.0f) x = 256.0f;
  return static_cast<int>(512.0 / x);
}

}  // namespace

HRESULT ZarnScreen::LoadPaletteFrom(const char* name) {
  if (!name || !IsOpen() || !directDraw) return -1;
  // The current palette stays until a new one has been made.
  IDirectDrawPalette* made = nullptr;
  // A non-negative loader result other than DD_OK is passed on to the caller.
  HRESULT hr = LoadPaletteFromBitmap(directDraw, &made, name);
  if (hr < 0 || !made) return hr < 0 ? hr : DDERR_GENERIC;
  if (palette) palette->Release();
  palette = made;
  if (frontBuffer->dds) frontBuffer->dds->SetPalette(palette);
  return hr;
}

HRESULT ZarnScreen::SetPaletteEntry(int index, int red, int green, int blue) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  if (index < 0 || index > 255) return DDERR_INVALIDPARAMS;
  PALETTEENTRY e;
  // Read, change, write: the entry's peFlags are kept. Values are cut to their low byte, so 300
  // becomes 44.
  HRESULT hr = palette->GetEntries(0, static_cast<DWORD>(index), 1, &e);
  if (hr != DD_OK) return hr;
  e.peRed = static_cast<BYTE>(red);
  e.peGreen = static_cast<BYTE>(green);
  e.peBlue = static_cast<BYTE>(blue);
  return palette->SetEntries(0, static_cast<DWORD>(index), 1, &e);
}

HRESULT ZarnScreen::GetPaletteEntry(int index, int* red, int* green, int* blue) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  if (index < 0 || index > 255) return DDERR_INVALIDPARAMS;
  PALETTEENTRY e;
  HRESULT hr = palette->GetEntries(0, static_cast<DWORD>(index), 1, &e);
  if (hr != DD_OK) return hr;
  if (red) *red = e.peRed;
  if (green) *green = e.peGreen;
  if (blue) *blue = e.peBlue;
  return hr;
}

HRESULT ZarnScreen::SetPalette(int start, int count, PALETTEENTRY* entries) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  if (!ValidRange(start, count)) return DDERR_INVALIDPARAMS;
  // The pointer goes straight to DirectDraw and must hold count entries.
  return palette->SetEntries(0, static_cast<DWORD>(start), static_cast<DWORD>(count), entries);
}

HRESULT ZarnScreen::GetPalette(int start, int count, PALETTEENTRY* entries) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  if (!ValidRange(start, count)) return DDERR_INVALIDPARAMS;
  return palette->GetEntries(0, static_cast<DWORD>(start), static_cast<DWORD>(count), entries);
}

HRESULT ZarnScreen::FillPaletteRange(int red, int green, int blue) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  PALETTEENTRY work[256];
  HRESULT hr = palette->GetEntries(0, 0, 256, work);
  if (hr != DD_OK) return hr;
  // Entry 0 and every flags byte keep their values.
  for (int i = 1; i < 256; ++i) {
    work[i].peRed = static_cast<BYTE>(red);
    work[i].peGreen = static_cast<BYTE>(green);
    work[i].peBlue = static_cast<BYTE>(blue);
  }
  return palette->SetEntries(0, 0, 256, work);
}

HRESULT ZarnScreen::MakeGreyPalette() {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  PALETTEENTRY work[256];
  HRESULT hr = palette->GetEntries(0, 0, 256, work);
  if (hr != DD_OK) return hr;
  for (int i = 1; i < 256; ++i) {
    PALETTEENTRY& e = work[i];
    // The plain mean of the three channels, so pure red (255, 0, 0) becomes grey 85.
    BYTE grey = static_cast<BYTE>((e.peRed + e.peGreen + e.peBlue) / 3);
    e.peRed = e.peGreen = e.peBlue = grey;
  }
  return palette->SetEntries(0, 0, 256, work);
}

HRESULT ZarnScreen::FadePaletteIn(DWORD delay, PALETTEENTRY* target) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  // The target must hold 256 entries; its entry 0 is never read.
  if (!target) return DDERR_INVALIDPARAMS;
  return FadePalette(palette, target, delay);
}

HRESULT ZarnScreen::FadePaletteOut(DWORD delay) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  return FadePalette(palette, nullptr, delay);
}

HRESULT ZarnScreen::FadePaletteTo(int red, int green, int blue, DWORD delay) {
  if (!palette) return DDERR_NOPALETTEATTACHED;
  PALETTEENTRY target[256];
  for (PALETTEENTRY& e : target)
    e = PALETTEENTRY{static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue), 0};
  return FadePalette(palette, target, delay);
}

int ZarnScreen::FadeFromBlack(WORD speed) {
  if (!IsOpen()) return -1;
  // Depths of 8 bits or fewer return 0 at once; the palette fades serve those.
  if (bitsPerPixel <= 8) return 0;
  const int w = backBuffer->GetWidth(), h = backBuffer->GetHeight();
  RECT whole{0, 0, w, h};
  int hr = 0;
  ZarnSurface* picture = FadePicture(this, w, h, &hr);
  if (!picture) return hr;
  // Any negative result counts as a failure and deletes the picture, so each caller must return
  // right after.
  auto failed = [&](int result) {
    if (result >= 0) return false;
    delete picture;
    hr = result;
    return true;
  };
  // The picture is kept off-screen; then black is shown, and each step draws the picture at a
  // rising level and flips.
  if (failed(backBuffer->BlitOpaque(picture, 0, 0, &whole))) return hr;
  if (failed(backBuffer->Fill(0)) || failed(Flip(1, 0, 0))) return hr;
  int level = 0;
  do {
    const DWORD t0 = timeGetTime();
    if (failed(picture->BlitOpaqueFade(backBuffer, 0, 0, &whole, static_cast<WORD>(level))))
      return hr;
    if (failed(Flip(1, 0, 0))) return hr;
    // Each step adds about 512 x elapsed / (speed + 1) levels, so 256 levels take about (speed +
    // 1) / 2 ms. For example, speed 999 gives about half a second.
    level += LevelStep(speed, timeGetTime() - t0);
  } while (level < 256);
  // The last pass draws the picture at full level, since the loop may stop with a level above 256.
  if (failed(picture->BlitOpaque(backBuffer, 0, 0, &whole)) || failed(Flip(1, 0, 0))) return hr;
  delete picture;
  return 0;
}

int ZarnScreen::FadeToBlack(WORD speed) {
  if (!IsOpen()) return -1;
  if (bitsPerPixel <= 8) return 0;
  const int w = backBuffer->GetWidth(), h = backBuffer->GetHeight();
  RECT visible;
  if (fullScreen)
    visible = *frontBuffer->GetClipRect();
  else if (!ClientAreaOnScreen(&visible))
    return DDERR_NOHWND;  // no window shows a picture to fade
  int hr = 0;
  ZarnSurface* picture = FadePicture(this, w, h, &hr);
  if (!picture) return hr;
  // Unlike FadeFromBlack, the blits and flips here are not checked, and the method always ends by
  // showing a cleared black back buffer.
  frontBuffer->BlitOpaque(picture, 0, 0, &visible);
  RECT whole{0, 0, w, h};
  int level = 256;
  do {
    const DWORD t0 = timeGetTime();
    picture->BlitOpaqueFade(backBuffer, 0, 0, &whole, static_cast<WORD>(level));
    Flip(1, 0, 0);
    level -= LevelStep(speed, timeGetTime() - t0);
  } while (level > 0);
  delete picture;
  backBuffer->Fill(0);
  Flip(1, 0, 0);
  return 0;
}
