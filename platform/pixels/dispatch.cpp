// The choice of form: the processor's features, ZARN_PIXEL_FORM, and the table of entry
// points of every form, each filled from the one below it.
#include "pixels/dispatch.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "pixels/blend_forms.h"
#include "pixels/convert_forms.h"
#include "pixels/fill_forms.h"
#include "pixels/rotate_forms.h"
#include "pixels/stretch_forms.h"

namespace zarn::pixels {
namespace {

// ZARN_PIXEL_FORM's words, in the order of Form.
constexpr const char* kNames[] = {"scalar", "sse2", "ssse3", "avx2", "avx512"};
constexpr int kFormCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);

Form Detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2"))
    return Form::kAvx512;
  if (__builtin_cpu_supports("avx2")) return Form::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return Form::kSsse3;
  if (__builtin_cpu_supports("sse2")) return Form::kSse2;
#endif
  return Form::kScalar;
}

// "a, b or c" of the forms up to `last`.
std::string NamesUpTo(Form last) {
  std::string names;
  const int n = static_cast<int>(last) + 1;
  for (int f = 0; f < n; ++f)
    names += (f == 0 ? "" : f + 1 == n ? " or " : ", ") + std::string(kNames[f]);
  return names;
}

// A form's own conversions: those of its row table that are not null.
void TakeRows(const ConvertRowFunction* rows, Kernels* k) {
  for (int c = 0; c < kConversionCount; ++c)
    if (rows[c]) k->convert[c] = rows[c];
}

// The kernels `form` has of its own, written over the table of the form below it. A kernel by
// pixel size is set for the sizes the form has a kernel for.
void AddOwn(Form form, Kernels* k) {
  k->form = form;
  switch (form) {
    case Form::kScalar:
      TakeRows(kScalarRows, k);
      k->interleave4 = scalar::Interleave4;
      k->copyRows = scalar::CopyRows;
      k->copyRuns = scalar::CopyRuns;
      k->fill = scalar::Fill;
      k->mixRows = scalar::MixRows;
      for (int b = 0; b < 4; ++b) {
        k->copyKeyed[b] = scalar::CopyKeyed;
        k->keptRuns[b] = scalar::KeptRuns;
        k->stretch[b] = scalar::Stretch;
        k->rotated[b][0] = scalar::RotatedRowFor(b + 1, false);
        k->rotated[b][1] = scalar::RotatedRowFor(b + 1, true);
      }
      return;
#if defined(__SSE2__)
    case Form::kSse2:
      TakeRows(convert_detail::Sse2Rows(), k);
      k->interleave4 = sse2::Interleave4;
      k->copyRows = sse2::CopyRows;
      k->copyKeyed[0] = k->copyKeyed[1] = k->copyKeyed[3] = sse2::CopyKeyed;
      k->keptRuns[0] = k->keptRuns[1] = k->keptRuns[3] = sse2::KeptRuns;
      k->copyRuns = sse2::CopyRuns;
      k->fill = sse2::Fill;
      k->mixRows = sse2::MixRows;
      return;
#endif
#if defined(__x86_64__) || defined(__i386__)
    // Their files are built for x86 alone.
    case Form::kSsse3:
      TakeRows(convert_detail::Ssse3Rows(), k);
      k->copyKeyed[2] = ssse3::CopyKeyed;
      k->stretch[0] = k->stretch[1] = k->stretch[3] = ssse3::Stretch;
      return;
    case Form::kAvx2:
      TakeRows(convert_detail::Avx2Rows(), k);
      k->copyRows = avx2::CopyRows;
      k->copyKeyed[0] = k->copyKeyed[1] = k->copyKeyed[3] = avx2::CopyKeyed;
      k->keptRuns[0] = k->keptRuns[1] = k->keptRuns[3] = avx2::KeptRuns;
      k->copyRuns = avx2::CopyRuns;
      k->fill = avx2::Fill;
      k->mixRows = avx2::MixRows;
      for (int b : {1, 2, 4}) {
        k->rotated[b - 1][0] = avx2::RotatedRowFor(b, false);
        k->rotated[b - 1][1] = avx2::RotatedRowFor(b, true);
      }
      return;
    case Form::kAvx512: k->copyRows = avx512::CopyRows; return;
#endif
    default: return;
  }
}

struct Forms {
  Form processor, best;
  Kernels tables[kFormCount];
};

const Forms& Made() {
  static const Forms forms = [] {
    Forms f{};
    f.processor = Detect();
    std::string problem;
    if (!ReadFormSetting(std::getenv("ZARN_PIXEL_FORM"), f.processor, &f.best, &problem))
      host::Refuse({problem});
    // Forms above the best are never used and stay empty.
    for (int i = 0; i <= static_cast<int>(f.best); ++i) {
      if (i > 0) f.tables[i] = f.tables[i - 1];
      AddOwn(static_cast<Form>(i), &f.tables[i]);
    }
    return f;
  }();
  return forms;
}

}  // namespace

namespace detail {
// Null until the first kernel or the program's start (win32/entry.cpp) fills the tables.
const Kernels* active = nullptr;

const Kernels* Start() {
  const Forms& forms = Made();
  active = &forms.tables[static_cast<int>(forms.best)];
  return active;
}

}  // namespace detail

bool ReadFormSetting(const char* text, Form processor, Form* form, std::string* problem) {
  if (!text || !*text) {
    *form = processor;
    return true;
  }
  for (int f = 0; f < kFormCount; ++f) {
    if (strcasecmp(text, kNames[f]) != 0) continue;
    if (f > static_cast<int>(processor)) {
      *problem = "ZARN_PIXEL_FORM='" + std::string(text) +
                 "' cannot be used: this processor has no " + kNames[f] + "; use " +
                 NamesUpTo(processor);
      return false;
    }
    *form = static_cast<Form>(f);
    return true;
  }
  *problem =
      "ZARN_PIXEL_FORM='" + std::string(text) + "' cannot be read; use " + NamesUpTo(Form::kAvx512);
  return false;
}

Form ProcessorForm() { return Made().processor; }
// The tables are made and the setting read at the first call of any of these.
Form BestForm() { return Made().best; }

bool Supported(Form form) {
  return static_cast<int>(form) >= 0 && static_cast<int>(form) <= static_cast<int>(BestForm());
}

std::vector<Form> SupportedForms() {
  std::vector<Form> forms;
  for (int f = 0; f <= static_cast<int>(BestForm()); ++f) forms.push_back(static_cast<Form>(f));
  return forms;
}

const char* FormName(Form form) {
  const int f = static_cast<int>(form);
  return f >= 0 && f < kFormCount ? kNames[f] : "?";
}

const Kernels& KernelsOf(Form form) {
  return Made().tables[static_cast<int>(Supported(form) ? form : BestForm())];
}

Form ActiveForm() { return Active().form; }

Form UseForm(Form form) {
  const Form before = ActiveForm();
  detail::active = &KernelsOf(form);
  return before;
}

}  // namespace zarn::pixels
