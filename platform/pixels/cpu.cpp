/*
 * Detects the highest instruction-set form once and keeps the form in use in detail::active, which
 * UseForm switches. A form counts as supported when its enum number is at most the best one's, so
 * SupportedForms lists every value from scalar up to it.
 */
#include "platform/pixels/cpu.h"

namespace zarn::pixels {
namespace {

Form Detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // AVX-512 is taken only with F, BW, VL and AVX2 all reported; missing any one drops to AVX2.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2"))
    return Form::kAvx512;
  if (__builtin_cpu_supports("avx2")) return Form::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return Form::kSsse3;
  if (__builtin_cpu_supports("sse2")) return Form::kSse2;
#endif
  return Form::kScalar;
}

}  // namespace

namespace detail {
Form active = BestForm();
}

Form BestForm() {
  static const Form best = Detect();
  return best;
}

bool Supported(Form form) { return static_cast<int>(form) <= static_cast<int>(BestForm()); }

std::vector<Form> SupportedForms() {
  std::vector<Form> forms;
  for (int f = 0; f <= static_cast<int>(BestForm()); ++f) forms.push_back(static_cast<Form>(f));
  return forms;
}

const char* FormName(Form form) {
  switch (form) {
    case Form::kScalar: return "scalar";
    case Form::kSse2: return "sse2";
    case Form::kSsse3: return "ssse3";
    case Form::kAvx2: return "avx2";
    case Form::kAvx512: return "avx512";
  }
  return "?";
}

Form UseForm(Form form) {
  const Form before = detail::active;
  // A form above the best falls back to the best; the previous form is returned so callers can
  // restore it.
  detail::active = Supported(form) ? form : BestForm();
  return before;
}

}  // namespace zarn::pixels
