// The row kernels (conversions, copies, keyed copies, fills, stretch rows, blends, shades,
// rotated spans) come in several forms: the scalar one, which is the reference, and vector
// forms for processors that have the instructions. Every form gives exactly the scalar
// result. The form is chosen once from what the processor has, lowered by the host setting
// ZARN_PIXEL_FORM where it asks; tests may choose another.
#pragma once

#include <vector>

namespace zarn::pixels {

// kAvx512: AVX-512 with byte and word lanes (F, BW and VL), and AVX2 with it.
enum class Form { kScalar = 0, kSse2 = 1, kSsse3 = 2, kAvx2 = 3, kAvx512 = 4 };

// The best form this processor runs (SSE2 at least on x86-64).
Form ProcessorForm();
// The best form this run uses: the processor's, or the lower one ZARN_PIXEL_FORM asks for.
Form BestForm();
bool Supported(Form form);
// Every supported form, scalar first.
std::vector<Form> SupportedForms();
// The form's name as ZARN_PIXEL_FORM takes it.
const char* FormName(Form form);

// The form the kernels use now.
Form ActiveForm();
// Tests and benchmarks: makes the kernels use `form` (an unsupported one is lowered to the
// best supported). Returns the form used before.
Form UseForm(Form form);

}  // namespace zarn::pixels
