// Plain and keyed copies of pixel rows: the one-to-one blits of the display stand-in and the
// engine's software copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pixels/key.h"

namespace zarn::pixels {

// Copies h rows of rowBytes bytes, each row `pitch` bytes after the one before. Source and
// destination must not overlap in memory.
void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h);

// As CopyRows, for two rectangles of one picture that may overlap: each row moves as with
// memmove, and the rows go in the order that reads every row before it is overwritten.
void MoveRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h);

// Copies w x h pixels of `bytes` bytes (1 to 4), leaving out keyed pixels (key.h; low and high
// within the pixel's bits, as KeyRangeOf gives them; an empty key leaves out none). A copied
// 32-bit pixel is written as its value and-ed with `written`; smaller pixels are written whole.
// Source and destination must not overlap in memory.
void CopyKeyed(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch, int w,
               int h, int bytes, const Key& key, uint32_t written = 0xFFFFFFFFu);

// Where a row of w pixels (w at most 65535) keeps its pixels under `key`, those CopyKeyed
// copies: its runs of kept pixels as [start, end) column pairs, in order, written to `bounds`,
// which has room for w + 1 values. Returns the number of runs. An empty key keeps every pixel.
int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds);

// A picture's runs of kept pixels, row by row: the runs of row y are the pairs first[y] to
// first[y + 1] - 1 of `bounds` (values 2 first[y] onwards), as KeptRuns gives them.
struct RunTable {
  const uint32_t* first;
  const uint16_t* bounds;
};

// CopyKeyed of the w x h pixels at (left, top) of `picture` (its top-left pixel; `runs` made
// from it under the key, and the picture unchanged since) to `dst`, 32-bit pixels written
// whole: only the kept pixels are read and written.
void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes);

}  // namespace zarn::pixels
