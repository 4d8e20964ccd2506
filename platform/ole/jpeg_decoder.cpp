#include "ole/jpeg_decoder.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace zarn::ole {
namespace {

// Damaged files can make libjpeg warn at every block or add scans without end; past these
// counts the file is refused instead of decoded for ever.
constexpr int kMaxWarnings = 1000;
constexpr int kMaxScans = 1000;

struct Guard {
  jpeg_error_mgr error;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  int warnings = 0;
};

Guard* GuardOf(j_common_ptr info) { return reinterpret_cast<Guard*>(info->err); }

// libjpeg's own handler exits the program; ours returns to DecodeJpeg.
void OnError(j_common_ptr info) { std::longjmp(GuardOf(info)->jump, 1); }

void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && ++GuardOf(info)->warnings > kMaxWarnings) std::longjmp(GuardOf(info)->jump, 1);
}

void Silent(j_common_ptr) {}

bool Deliver(DecodedPicture* out, uint8_t* rows, int width, int height, long pitch) {
  out->width = width;
  out->height = height;
  out->pitch = pitch;
  out->rows.reset(rows);
  return true;
}

void OnProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxScans) std::longjmp(GuardOf(info)->jump, 1);
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture* out) {
  if (!data || !size || !out) return false;
  jpeg_decompress_struct info;
  Guard guard;
  info.err = jpeg_std_error(&guard.error);
  guard.error.error_exit = OnError;
  guard.error.emit_message = OnMessage;
  guard.error.output_message = Silent;
  guard.progress.progress_monitor = OnProgress;
  // Set after setjmp and read after a jump back: volatile, so the jump cannot lose them.
  uint8_t* volatile rows = nullptr;
  volatile bool complete = false;  // every row decoded: an error after that loses nothing
  volatile int keptWidth = 0, keptHeight = 0;
  volatile long keptPitch = 0;
  if (setjmp(guard.jump)) {
    jpeg_destroy_decompress(&info);
    if (!complete) {
      delete[] rows;
      return false;
    }
    return Deliver(out, rows, keptWidth, keptHeight, keptPitch);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const int64_t w = info.image_width;
  const int64_t h = info.image_height;
  const int64_t pitch = (w * 3 + 3) / 4 * 4;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || pitch * h > kMaxPixelBytes) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Huffman coding spends at least a bit on every 8 x 8 block of the full-size component, so
  // data too short for that many blocks cannot be the picture its header claims (a lying
  // header, or a file cut far short): refused before room is made for it. Arithmetic coding
  // can spend less, and only the size limits bound it.
  if (!info.arith_code && (w + 7) / 8 * ((h + 7) / 8) > static_cast<int64_t>(size) * 8) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // CMYK and YCCK pictures would need a colour conversion libjpeg does not make: refused.
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
      info.jpeg_color_space != JCS_RGB) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGR;
  info.progress = &guard.progress;
  jpeg_start_decompress(&info);
  // Not cleared first: libjpeg writes every row it decodes, and only what it leaves (the
  // padding, and rows it could not reach) is cleared afterwards.
  rows = new (std::nothrow) uint8_t[static_cast<size_t>(pitch * h)];
  if (!rows) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Several rows a call: libjpeg then upsamples and converts colours straight into them
  // instead of through its own row buffer.
  constexpr int kRowsPerCall = 16;
  JSAMPROW batch[kRowsPerCall];
  while (info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i)
      batch[i] = rows + static_cast<size_t>(first + i) * static_cast<size_t>(pitch);
    if (jpeg_read_scanlines(&info, batch, count) == 0) break;  // no progress: keep what there is
  }
  const int64_t decoded = info.output_scanline;
  std::memset(rows + decoded * pitch, 0, static_cast<size_t>((h - decoded) * pitch));
  if (pitch > w * 3)
    for (int64_t y = 0; y < decoded; ++y)
      std::memset(rows + y * pitch + w * 3, 0, static_cast<size_t>(pitch - w * 3));
  if (info.output_scanline == info.output_height) {
    keptWidth = static_cast<int>(w);
    keptHeight = static_cast<int>(h);
    keptPitch = static_cast<long>(pitch);
    complete = true;
    jpeg_finish_decompress(&info);  // may still fail on what follows the picture
  }
  jpeg_destroy_decompress(&info);
  return Deliver(out, rows, static_cast<int>(w), static_cast<int>(h), static_cast<long>(pitch));
}

}  // namespace zarn::ole
