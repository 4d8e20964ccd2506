// Drawing pieces that several pictures share: landscape layers, clouds and trees.
#pragma once

#include <functional>

#include "Canvas.h"
#include "Rng.h"

namespace zarn::makedata {

// Everything below the curve y = ridge(x) gets colour(x, y, depth), where depth is the
// distance below the ridge; the ridge line itself is anti-aliased.
void PaintBelow(Canvas& canvas, const std::function<double(double)>& ridge,
                const std::function<Rgb(int, int, double)>& colour);

// A soft cumulus cloud about `size` pixels wide, lit from above.
void Cloud(Canvas& canvas, Rng& rng, double cx, double cy, double size, Rgb light, Rgb shadow,
           double alpha = 0.92);

// A broad-leaved tree standing at (x, baseY), lit from the right.
void LeafyTree(Canvas& canvas, Rng& rng, double x, double baseY, double height, Rgb leaf,
               Rgb trunk);

// A fir tree standing at (x, baseY).
void Conifer(Canvas& canvas, double x, double baseY, double height, Rgb colour);

// A tree seen from straight above: a round crown with a shadow to its lower left.
void TreeFromAbove(Canvas& canvas, Rng& rng, double cx, double cy, double r, Rgb leaf);

// A stone seen from above: an irregular lit blob.
void StoneFromAbove(Canvas& canvas, Rng& rng, double cx, double cy, double r, Rgb colour);

// A stroke along `points` whose width goes from `from` to `to`, with a round start.
void Tapered(Canvas& canvas, const std::vector<Point>& points, double from, double to, Rgb colour);
std::vector<Point> TaperedOutline(const std::vector<Point>& points, double from, double to);

}  // namespace zarn::makedata
