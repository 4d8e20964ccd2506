// The forms of the plain and keyed copies; dispatch.cpp lists them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pixels/copy.h"

namespace zarn::pixels {

struct KeyedJob {
  uint8_t* dst;
  ptrdiff_t dstPitch;
  const uint8_t* src;
  ptrdiff_t srcPitch;
  int w, h, bytes;
  Key key;
  uint32_t written;
};

// Rows longer than this go to memcpy, which moves long blocks faster than a vector loop.
constexpr size_t kLongRow = 2048;
// A row shorter than 16 bytes.
void CopyShortRow(uint8_t* d, const uint8_t* s, size_t n);

namespace scalar {
void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h);
void CopyKeyed(const KeyedJob& job);
// Columns [from, w) of every row.
void CopyKeyedColumns(const KeyedJob& job, int from);
int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds);
void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes);
}  // namespace scalar

namespace sse2 {
void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h);
// These two: 8-, 16- and 32-bit pixels.
void CopyKeyed(const KeyedJob& job);
int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds);
void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes);
}  // namespace sse2

namespace ssse3 {
// 24-bit pixels.
void CopyKeyed(const KeyedJob& job);
}  // namespace ssse3

namespace avx2 {
void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h);
// These two: 8-, 16- and 32-bit pixels.
void CopyKeyed(const KeyedJob& job);
int KeptRuns(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds);
void CopyRuns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture, ptrdiff_t picturePitch,
              const RunTable& runs, int left, int top, int w, int h, int bytes);
}  // namespace avx2

namespace avx512 {
void CopyRows(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcPitch,
              size_t rowBytes, int h);
}  // namespace avx512

}  // namespace zarn::pixels
