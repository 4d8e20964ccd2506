// JPEG files made and read with libjpeg-turbo directly: test inputs, and the reference the
// picture loader's output is held against.
#pragma once

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace jpegfiles {

// Jfif makes libjpeg write its JFIF header; Exif turns that header off, and Encode writes an APP1
// marker after compression starts instead.
enum class Marker { Jfif, Exif };

// How a file is coded, beyond libjpeg's defaults (Huffman, one scan, colour at 4:2:0).
struct Coding {
  int quality = 90;
  Marker marker = Marker::Jfif;
  bool grey = false;
  // jpeg_set_defaults samples the first (luma) component at 2x2 and the chroma components at 1x1,
  // so setting only component 0 to 1x1 makes all three full size.
  bool fullSizeColour = false;  // all three components at full size (4:4:4)
  bool arithmetic = false;
  bool progressive = false;           // libjpeg's own progression
  // When not empty, these scans replace any progression `progressive` set up, because they are
  // assigned after jpeg_simple_progression.
  std::vector<jpeg_scan_info> scans;  // or a script of one's own
};

// rgb: width x height values 0x00RRGGBB, top row first.
inline std::vector<uint8_t> Encode(int width, int height, const std::vector<uint32_t>& rgb,
                                   const Coding& coding) {
  const bool grey = coding.grey;
  const Marker marker = coding.marker;
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that must be set first; everything below overrides
  // the defaults, so it must come after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, coding.quality, TRUE);
  info.write_JFIF_header = marker == Marker::Jfif ? TRUE : FALSE;
  if (coding.fullSizeColour && !grey) info.comp_info[0].h_samp_factor = 1;
  if (coding.fullSizeColour && !grey) info.comp_info[0].v_samp_factor = 1;
  info.arith_code = coding.arithmetic ? TRUE : FALSE;
  if (coding.progressive) jpeg_simple_progression(&info);
  // libjpeg keeps only a pointer into coding.scans, which stays valid for the whole call.
  if (!coding.scans.empty()) {
    info.scan_info = coding.scans.data();
    info.num_scans = static_cast<int>(coding.scans.size());
  }
  // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline, so the
  // Exif marker goes here.
  jpeg_start_compress(&info, TRUE);
  if (marker == Marker::Exif) {
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
  }
  // One RGB line; a grey file fills only its first `width` bytes. rgb must hold width x height
  // values.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = rgb.data() + static_cast<size_t>(info.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      if (grey) {
        // A grey pixel is the value's low byte: 0x00123456 is coded as 0x56.
        row[x] = static_cast<uint8_t>(src[x]);
      } else {
        row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(src[x]);
      }
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  // The size is final only after jpeg_finish_compress; the buffer jpeg_mem_dest allocated is
  // copied out, then released with free.
  std::vector<uint8_t> file(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return file;
}

// The common case: default coding, with only quality, marker and grey chosen.
inline std::vector<uint8_t> Encode(int width, int height, const std::vector<uint32_t>& rgb,
                                   int quality = 90, Marker marker = Marker::Jfif,
                                   bool grey = false) {
  Coding coding;
  coding.quality = quality;
  coding.marker = marker;
  coding.grey = grey;
  return Encode(width, height, rgb, coding);
}

namespace detail {
// base must stay the first member: libjpeg hands back info->err, which points at base, and Fail
// casts it to the whole Error to reach the jump buffer.
struct Error {
  jpeg_error_mgr base;
  jmp_buf jump;
};
// Replaces libjpeg's error_exit, which by default ends the process, with a jump back to Decode's
// setjmp.
inline void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Error*>(info->err)->jump, 1); }
// Keeps libjpeg's warnings and errors out of the test output.
inline void Quiet(j_common_ptr) {}
}  // namespace detail

// Decoded with libjpeg's default settings into 0x00RRGGBB, top row first; empty when
// libjpeg refuses the file.
inline std::vector<uint32_t> Decode(const std::vector<uint8_t>& file, int* width, int* height) {
  jpeg_decompress_struct info;
  detail::Error error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = detail::Fail;
  error.base.output_message = detail::Quiet;
  // The vector lives on the heap behind a volatile pointer, so a longjmp skips no destructor and
  // the error path can still delete it.
  std::vector<uint32_t>* volatile out = new std::vector<uint32_t>;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    delete out;
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  // Set after jpeg_read_header, which chooses the default output space; a grey file therefore also
  // comes out as three equal channels.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::vector<uint8_t> row(static_cast<size_t>(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW p = row.data();
    // If a read yields no line, decoding stops and the result holds fewer than width x height
    // values.
    if (jpeg_read_scanlines(&info, &p, 1) != 1) break;
    for (size_t x = 0; x < info.output_width; ++x)
      out->push_back(static_cast<uint32_t>(row[3 * x]) << 16 | row[3 * x + 1] << 8 |
                     row[3 * x + 2]);
  }
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  // The contents are moved out before the heap vector is deleted.
  std::vector<uint32_t> result = std::move(*out);
  delete out;
  return result;
}

}  // namespace jpegfiles
