/*
 * Value noise that is the same for the same seed and cell. Lattice hashes the seed and an integer
 * cell corner to a value in [0, 1]. At blends the four corners around a point with smoothstep
 * weights. Fractal averages fresh Noise layers of rising frequency.
 */
#include "Noise.h"

#include <cmath>

namespace zarn::makedata {

double Noise::Lattice(int x, int y) const {
  if (period_ > 0) {
    // Wraps negative cells as well: with period 8, x = -3 gives ((-3 % 8) + 8) % 8 = 5, so cells
    // -3 and 5 share a value.
    x = ((x % period_) + period_) % period_;
    y = ((y % period_) + period_) % period_;
  }
  uint32_t h = seed_ * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double Noise::At(double x, double y) const {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  // Smoothstep keeps the lattice from showing as creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = Lattice(ix, iy), b = Lattice(ix + 1, iy);
  double c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
  double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

double Noise::Fractal(double x, double y, int octaves) const {
  double sum = 0, weight = 1, total = 0, scale = 1;
  for (int i = 0; i < octaves; ++i) {
    // Each layer gets its own seed. Octave i samples at 2^i times the coordinates, so its period
    // is 2^i times larger and the sum still repeats every `period` units.
    Noise layer(seed_ + 1013u * i, period_ > 0 ? period_ << i : 0);
    sum += layer.At(x * scale, y * scale) * weight;
    total += weight;
    weight *= 0.5;
    scale *= 2;
  }
  return sum / total;
}

}  // namespace zarn::makedata
