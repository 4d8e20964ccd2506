// Smooth value noise for textures and natural outlines.
#pragma once

#include <cstdint>

namespace zarn::makedata {

class Noise {
 public:
  // `period` > 0 makes the lattice repeat every `period` cells in x and y, so a texture
  // sampled over that many cells tiles without a seam.
  explicit Noise(uint32_t seed, int period = 0) : seed_(seed), period_(period) {}

  // Smooth noise in [0, 1] with one lattice cell per unit.
  double At(double x, double y) const;
  // Sum of `octaves` layers, each of twice the frequency and half the weight; in [0, 1].
  double Fractal(double x, double y, int octaves) const;

 private:
  double Lattice(int x, int y) const;

  uint32_t seed_;
  int period_;
};

}  // namespace zarn::makedata
