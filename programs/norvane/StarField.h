// A field of stars drifting across a surface, drawn pixel by pixel.
#pragma once

#include <cstdint>

class ZarnSurface;

struct Star {
  int32_t x;
  int32_t y;
  int32_t speed;    // pixels per Update: 1, 2 or 3
  uint32_t colour;  // raw pixel value
  int32_t size;     // 1: one pixel; 2: a plus shape with blended arms
};

class StarField {
 public:
  StarField();
  ~StarField();
  StarField(const StarField&) = delete;
  StarField& operator=(const StarField&) = delete;

  void Create(ZarnSurface* target, int count);
  void SetDirection(int direction);  // 0 up, 1 right, 2 down, 3 left
  void Update();
  void Draw();

  // Public, as the program's own plain record of the field.
  int32_t count;
  Star* stars;
  ZarnSurface* target;
  int32_t direction;
};
