#include "ole/jpeg_decoder.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/diagnostics.h"
#include "platform/picture_size.h"

namespace zarn::ole {
namespace {

// Damaged files can make libjpeg warn at every block; past this count the file is refused
// instead of decoded for ever.
constexpr int kMaxWarnings = 1000;

struct Guard {
  jpeg_error_mgr error;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  int warnings = 0;
  Refusal reason = Refusal::kDamaged;  // why a jump back refuses the file
  int scan = 0;                        // the scan counted last
  int64_t blockVisits = 0;             // blocks of every scan so far
  int64_t maxBlockVisits = 0;
};

Guard* GuardOf(j_common_ptr info) { return reinterpret_cast<Guard*>(info->err); }

[[noreturn]] void Stop(j_common_ptr info, Refusal reason) {
  GuardOf(info)->reason = reason;
  std::longjmp(GuardOf(info)->jump, 1);
}

// libjpeg's own handler exits the program; ours returns to DecodeJpeg. Its memory manager
// fails when a picture needs more than the limit: that picture is too large, anything else
// damaged.
void OnError(j_common_ptr info) {
  const int code = info->err->msg_code;
  Stop(info, code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? Refusal::kTooLarge
                                                                         : Refusal::kDamaged);
}

void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && ++GuardOf(info)->warnings > kMaxWarnings) Stop(info, Refusal::kDamaged);
}

void Silent(j_common_ptr) {}

bool Deliver(DecodedPicture* out, uint8_t* rows, int width, int height, long pitch) {
  out->width = width;
  out->height = height;
  out->pitch = pitch;
  out->rows.reset(rows);
  return true;
}

// Called before each piece of input is decoded: a new scan adds its blocks to the work, and
// a file whose scans pass over the picture more often than allowed is refused there.
void OnProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  Guard* g = GuardOf(info);
  if (d->input_scan_number == g->scan) return;
  g->scan = d->input_scan_number;
  g->blockVisits += int64_t{d->MCUs_per_row} * d->MCU_rows_in_scan * d->blocks_in_MCU;
  if (g->blockVisits > g->maxBlockVisits) Stop(info, Refusal::kTooLarge);
}

// Blocks of every component, as coded.
int64_t BlocksOf(const jpeg_decompress_struct& info) {
  int64_t blocks = 0;
  for (int c = 0; c < info.num_components; ++c)
    blocks += int64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
  return blocks;
}

// Blocks that the file's scans pass over, all scans together, from a walk over its markers
// before anything is decoded: marker segments are skipped by their length, and entropy-coded
// data holds no marker but stuffed zeros and restarts. Each scan counts the blocks of its
// components. -1 for a scan header libjpeg would refuse once it got there, so that a file
// damaged in its last scan is refused before room is made for the picture too.
int64_t ScanBlocks(const uint8_t* data, size_t size, const jpeg_decompress_struct& info) {
  auto blocksOf = [&info](int id) {
    for (int c = 0; c < info.num_components; ++c)
      if (info.comp_info[c].component_id == id)
        return int64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    return int64_t{-1};
  };
  // libjpeg's rules for a scan header: its length, components the frame has, and in a
  // progressive file a first coefficient alone or a band of one component, refined a bit
  // at a time.
  auto scanBlocks = [&](const uint8_t* sos, size_t length) {
    const int components = sos[0];
    if (components < 1 || components > 4 || length != 6 + 2 * size_t(components))
      return int64_t{-1};
    int64_t blocks = 0;
    for (int i = 0; i < components; ++i) {
      const int64_t b = blocksOf(sos[1 + 2 * i]);
      if (b < 0) return int64_t{-1};
      blocks += b;
    }
    const uint8_t* p = sos + 1 + 2 * components;
    const int ss = p[0], se = p[1], ah = p[2] >> 4, al = p[2] & 15;
    if (info.progressive_mode) {
      const bool band = ss == 0 ? se == 0 : ss <= se && se < 64 && components == 1;
      if (!band || (ah != 0 && al != ah - 1) || al > 13) return int64_t{-1};
    }
    return blocks;
  };
  int64_t total = 0;
  size_t pos = 2;  // behind the start of image
  while (pos + 1 < size) {
    const void* next = std::memchr(data + pos, 0xFF, size - pos - 1);
    if (!next) break;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(next) - data);
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++pos;
      continue;
    }
    pos += 2;
    // Stuffed zeros, restarts, TEM and a stray start of image stand alone.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (marker == 0xD9 || pos + 2 > size) break;  // end of image
    const size_t length = size_t{data[pos]} << 8 | data[pos + 1];
    if (length < 2) break;  // libjpeg refuses it
    if (marker == 0xDA && pos + length <= size) {
      const int64_t blocks = length >= 3 ? scanBlocks(data + pos + 2, length) : -1;
      if (blocks < 0) return -1;
      total += blocks;
    }
    pos += length;
  }
  return total;
}

}  // namespace

long JpegWorkMemoryLimit() {
  // Every coefficient of the largest picture in three full-size components (64 coefficients
  // of 2 bytes for each 64 pixels of each), and a quarter of a byte a pixel for libjpeg's
  // rows and tables (16 MiB at the display's limit).
  const int64_t pixels = CurrentPictureSizeLimit().maxPixels;
  return static_cast<long>(pixels * 6 + pixels / 4);
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture* out) {
  if (!data || !size || !out) return Refuse(Refusal::kCutShort);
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
      return Refuse(guard.reason);
    }
    return Deliver(out, rows, keptWidth, keptHeight, keptPitch);
  }
  jpeg_create_decompress(&info);
  // A progressive picture keeps every coefficient of every block (128 bytes a block) while
  // it is read: beyond this, libjpeg fails instead of taking more.
  info.mem->max_memory_to_use = JpegWorkMemoryLimit();
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const int64_t w = info.image_width;
  const int64_t h = info.image_height;
  const int64_t pitch = (w * 3 + 3) / 4 * 4;
  auto refuse = [&info](Refusal reason) {
    jpeg_destroy_decompress(&info);
    return Refuse(reason);
  };
  if (!PictureSizeAllowed(w, h)) return refuse(Refusal::kTooLarge);
  // Every block of every component costs at least a bit (Huffman coding spends one on each
  // block's first coefficient, and arithmetic coding that spends less holds too little to be
  // worth the work), so data too short for that many blocks cannot be the picture its header
  // claims (a lying header, or a file cut far short): refused before room is made for it.
  const int64_t blocks = BlocksOf(info);
  if (blocks > static_cast<int64_t>(size) * 8) return refuse(Refusal::kCutShort);
  // CMYK and YCCK pictures would need a colour conversion libjpeg does not make: refused.
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
      info.jpeg_color_space != JCS_RGB)
    return refuse(Refusal::kUnsupported);
  // A file whose scans would pass over its blocks more often than allowed is refused before
  // any is decoded; libjpeg's own count of the scans it reads holds it to that while it does.
  guard.maxBlockVisits = blocks * kMaxBlockPasses;
  const int64_t scanned = ScanBlocks(data, size, info);
  if (scanned < 0) return refuse(Refusal::kDamaged);
  if (scanned > guard.maxBlockVisits) return refuse(Refusal::kTooLarge);
  info.out_color_space = JCS_EXT_BGR;
  info.progress = &guard.progress;
  jpeg_start_decompress(&info);
  // Not cleared first: libjpeg writes every row it decodes, and only what it leaves (the
  // padding, and rows it could not reach) is cleared afterwards.
  rows = new (std::nothrow) uint8_t[static_cast<size_t>(pitch * h)];
  if (!rows) return refuse(Refusal::kOutOfMemory);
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
