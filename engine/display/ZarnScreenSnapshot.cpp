// Snapshots of every registered surface into BMP files, and reading them back. Kept apart
// because it writes with ZarnSurface::WriteBmpFile.
#include <cstdio>

#include "display/ZarnScreen.h"

int ZarnScreen::SnapshotSurfaces() {
  int result = 0;
  bool failed = false;
  ZarnSurface* surface = surfaces.GetFirst();
  for (; surface; surfaces.Next(&surface)) {
    char name[256];
    std::snprintf(name, sizeof(name), "surface%04d.bmp", surface->GetSurfaceNumber());
    int written = surface->WriteBmpFile(name);
    // Only a picture that was written is named, and the first failure is the answer.
    if (written == 1) surface->SetSaveName(name);
    if (!failed) result = written;
    if (written != 1) failed = true;
  }
  return result;
}

int ZarnScreen::RestoreSnapshots() {
  int result = 0;
  bool failed = false;
  ZarnSurface* surface = surfaces.GetFirst();
  for (; surface; surfaces.Next(&surface)) {
    surface->Restore();
    int reloaded = surface->Reload(surface->GetSaveName());
    // The file is the only copy of the picture until it has been read back.
    if (reloaded == 0) std::remove(surface->GetSaveName());
    if (!failed) result = reloaded;
    if (reloaded != 0) failed = true;
  }
  return result;
}
