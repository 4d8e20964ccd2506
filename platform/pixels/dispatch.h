// The one dispatch of the row kernels: a table of entry points per form, filled once from the
// processor's features. A form takes the entries of the form below it and replaces those it
// has a kernel of its own for, so a form missing a kernel runs the next form below that has
// one. Every public kernel calls through Active(); tests and benchmarks change it with UseForm
// (cpu.h), and ZARN_PIXEL_FORM caps it for a whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "copy_forms.h"
#include "platform/pixels/blend.h"
#include "platform/pixels/convert.h"
#include "platform/pixels/cpu.h"
#include "platform/pixels/rotate.h"
#include "platform/pixels/stretch.h"

namespace zarn::pixels {

using InterleaveFn = void (*)(const uint8_t* const planes[4], int count, uint8_t* dest);
using CopyRowsFn = void (*)(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src,
                            ptrdiff_t srcPitch, size_t rowBytes, int h);
using KeyedFn = void (*)(const KeyedJob& job);
using KeptRunsFn = int (*)(const uint8_t* row, int w, int bytes, const Key& key, uint16_t* bounds);
using CopyRunsFn = void (*)(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* picture,
                            ptrdiff_t picturePitch, const RunTable& runs, int left, int top, int w,
                            int h, int bytes);
using FillFn = void (*)(uint8_t* dst, ptrdiff_t pitch, int w, int h, int bytes, uint32_t value);
using MixFn = void (*)(const MixJob& job);
using StretchFn = void (*)(const StretchJob& job);

// Entries by pixel size are indexed by bytes - 1. The public functions check their arguments
// before they call an entry.
struct Kernels {
  Form form;
  ConvertRowFunction convert[kConversionCount];
  InterleaveFn interleave4;
  CopyRowsFn copyRows;
  KeyedFn copyKeyed[4];
  KeptRunsFn keptRuns[4];
  CopyRunsFn copyRuns;
  FillFn fill;
  MixFn mixRows;
  StretchFn stretch[4];
  RotatedRowFn rotated[4][2];  // [bytes - 1][keyed]
};

namespace detail {
extern const Kernels* active;
// Makes the tables on first use and sets `active` to the best form's.
const Kernels* Start();
}  // namespace detail

// The table of the form in use.
inline const Kernels& Active() {
  const Kernels* k = detail::active;
  return k ? *k : *detail::Start();
}

// The table a given form runs (an unsupported form is lowered to the best supported).
const Kernels& KernelsOf(Form form);

// ZARN_PIXEL_FORM's value (null or empty when it is not set) on a processor whose best form is
// `processor`: true with the highest form the run may use in *form, or false with a line for
// the user in *problem naming the setting, the value and the values it takes.
bool ReadFormSetting(const char* text, Form processor, Form* form, std::string* problem);

}  // namespace zarn::pixels
