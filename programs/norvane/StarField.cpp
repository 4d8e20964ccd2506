/*
 * Keeps an array of stars on one surface. Create scatters them with a random position, speed,
 * colour and size. Each Update moves every star by its speed in the set direction; a star that
 * passes an edge comes back at the opposite edge on a new random line. Draw plots all of them
 * under a single lock of the surface.
 */
#include "StarField.h"

#include <cstdlib>

#include "display/ZarnSurface.h"

StarField::StarField() : count(0), stars(nullptr), target(nullptr), direction(1) {}

StarField::~StarField() { delete[] stars; }

void StarField::Create(ZarnSurface* surface, int n) {
  // Create may be called again, so the old array goes first; clearing the pointer keeps an early
  // return below from leaving it dangling.
  delete[] stars;
  stars = nullptr;
  target = surface;
  // A negative count counts as zero and leaves stars null.
  count = n > 0 ? n : 0;
  if (count == 0) return;
  stars = new Star[count];
  // A field needs a surface with room for it: rand() % 0 is undefined.
  int width = target ? target->GetWidth() : 0;
  int height = target ? target->GetHeight() : 0;
  if (width <= 0 || height <= 0) {
    // The array stays allocated and is freed by the next Create or the destructor.
    count = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    Star& s = stars[i];
    s.x = std::rand() % width;
    s.y = std::rand() % height;
    s.speed = std::rand() % 3 + 1;
    // Outcomes 6 to 9 of ten each pick their own colour, and the other six take 0xFFFF.
    switch (std::rand() % 10) {
      case 6: s.colour = 0x575AC; break;
      case 7: s.colour = 0x38E70; break;
      case 8: s.colour = 0x379FF; break;
      case 9: s.colour = 0x7FFF6; break;
      default: s.colour = 0xFFFF; break;
    }
    // Only 8 and 9 of ten exceed 7, so about one star in five gets the plus shape.
    s.size = std::rand() % 10 > 7 ? 2 : 1;
  }
}

void StarField::SetDirection(int d) { direction = d; }

void StarField::Update() {
  if (!target) return;
  for (int i = 0; i < count; ++i) {
    Star& s = stars[i];
    // Any direction outside 0 to 3 leaves the stars where they are.
    switch (direction) {
      case 0:
        s.y -= s.speed;
        if (s.y < 0) {
          // For example, a star at y 1 with speed 3 reaches -2 and restarts at the bottom edge in
          // a new random column.
          s.y = target->GetHeight();
          s.x = std::rand() % target->GetWidth();
        }
        break;
      case 1:
        s.x += s.speed;
        if (s.x > target->GetWidth()) {
          s.x = 0;
          s.y = std::rand() % target->GetHeight();
        }
        break;
      case 2:
        s.y += s.speed;
        if (s.y > target->GetHeight()) {
          s.y = 0;
          s.x = std::rand() % target->GetWidth();
        }
        break;
      case 3:
        s.x -= s.speed;
        if (s.x < 0) {
          s.x = target->GetWidth();
          s.y = std::rand() % target->GetHeight();
        }
        break;
      default: break;
    }
  }
}

void StarField::Draw() {
  // Drawing through a failed lock would write through a null surface pointer.
  if (!target || target->Lock() < 0) return;
  for (int i = 0; i < count; ++i) {
    const Star& s = stars[i];
    target->PutPixel(s.x, s.y, s.colour);
    if (s.size > 1) {
      target->BlendPixel(s.x - 1, s.y, s.colour, 90);
      target->BlendPixel(s.x + 1, s.y, s.colour, 90);
      target->BlendPixel(s.x, s.y - 1, s.colour, 90);
      target->BlendPixel(s.x, s.y + 1, s.colour, 90);
    }
  }
  target->Unlock();
}
