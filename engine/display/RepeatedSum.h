// Repeated floating-point addition, taken without making every addition: the lines walk
// their position by adding a slope once a pixel, and a walk cut to the surface must start
// where all the additions before the cut would have taken it.
#pragma once

#include <cmath>
#include <cstdint>

namespace zarn {

// What adding `step` to `value` `times` times gives, each sum rounded as a double addition
// rounds it, without making every addition. While the running value stays between two powers
// of two (on one side of zero) every sum is rounded to the same spacing, so once two additions
// in a row have added the same amount (the rounding of a tie settles after two at most), every
// later one there adds it too: those are taken as one exact multiplication.
inline double AddRepeatedly(double value, double step, int64_t times) {
  while (times > 0) {
    if (times < 3) {
      for (; times > 0; --times) value += step;
      break;
    }
    const double a = value + step, b = a + step, c = b + step;
    times -= 3;
    value = c;
    const double added = b - a;  // exact where it is used: a and c share a binade
    if (added != c - b) continue;
    if (added == 0) break;  // the sum no longer moves
    int ea = 0, ec = 0;
    if (a == 0 || std::signbit(a) != std::signbit(c) || !std::isfinite(c)) continue;
    std::frexp(a, &ea);
    std::frexp(c, &ec);
    if (ea != ec) continue;
    // The additions that keep the value inside [2^(ec - 1), 2^ec), two short of its edge.
    const double size = std::fabs(c);
    const bool growing = std::signbit(added) == std::signbit(c);
    const double room = growing ? std::ldexp(1.0, ec) - size : size - std::ldexp(1.0, ec - 1);
    const double fit = std::floor(room / std::fabs(added)) - 2;
    if (fit < 1) continue;
    const int64_t n = fit < static_cast<double>(times) ? static_cast<int64_t>(fit) : times;
    value = c + static_cast<double>(n) * added;  // a multiple of the spacing inside the range
    times -= n;
  }
  return value;
}

}  // namespace zarn
