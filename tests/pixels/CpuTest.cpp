/*
 * Checks how the program chooses and switches its pixel kernel forms. SupportedForms runs from
 * scalar up to BestForm, and BestForm never exceeds ProcessorForm. UseForm switches the active
 * form, falls back to BestForm on an unsupported request, and returns the previous form so a test
 * can restore it. Every supported form must fill every slot of its kernel table. The
 * ZARN_PIXEL_FORM text is read against a given processor form and either yields a form or a
 * message.
 */
#include <gtest/gtest.h>

#include <string>

#include "pixels/dispatch.h"
#include "platform/pixels/cpu.h"

namespace zarn::pixels {
namespace {

TEST(PixelForms, ScalarAlwaysAndSse2OnX86) {
  const std::vector<Form> forms = SupportedForms();
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.front(), Form::kScalar);
  EXPECT_EQ(forms.back(), BestForm());
  // Forms are compared as integers, so the enum order ranks the forms by capability.
  EXPECT_LE(static_cast<int>(BestForm()), static_cast<int>(ProcessorForm()));
#if defined(__x86_64__)
  // Every x86-64 processor has SSE2.
  EXPECT_GE(static_cast<int>(ProcessorForm()), static_cast<int>(Form::kSse2));
#endif
  EXPECT_EQ(ActiveForm(), BestForm());
}

TEST(PixelForms, UseFormSwitchesAndLowersUnsupported) {
  // The returned previous form is restored at the end, so later tests see the form they started
  // with.
  const Form before = UseForm(Form::kScalar);
  EXPECT_EQ(ActiveForm(), Form::kScalar);
  UseForm(Form::kAvx2);
  // An unsupported request leaves BestForm active rather than failing.
  EXPECT_EQ(ActiveForm(), Supported(Form::kAvx2) ? Form::kAvx2 : BestForm());
  UseForm(before);
  EXPECT_EQ(ActiveForm(), before);
}

// A form without a kernel of its own runs the one of the form below: every supported form's
// table is whole.
TEST(PixelForms, EveryFormHasEveryKernel) {
  for (Form form : SupportedForms()) {
    SCOPED_TRACE(FormName(form));
    // Each slot of the table must be set, including the per-byte-width and keyed variants.
    const Kernels& k = KernelsOf(form);
    EXPECT_EQ(k.form, form);
    for (int c = 0; c < kConversionCount; ++c) EXPECT_NE(k.convert[c], nullptr) << c;
    EXPECT_NE(k.interleave4, nullptr);
    EXPECT_NE(k.copyRows, nullptr);
    EXPECT_NE(k.copyRuns, nullptr);
    EXPECT_NE(k.fill, nullptr);
    EXPECT_NE(k.mixRows, nullptr);
    for (int b = 0; b < 4; ++b) {
      EXPECT_NE(k.copyKeyed[b], nullptr) << b + 1 << " bytes";
      EXPECT_NE(k.keptRuns[b], nullptr) << b + 1 << " bytes";
      EXPECT_NE(k.stretch[b], nullptr) << b + 1 << " bytes";
      EXPECT_NE(k.rotated[b][0], nullptr) << b + 1 << " bytes";
      EXPECT_NE(k.rotated[b][1], nullptr) << b + 1 << " bytes, keyed";
    }
  }
}

// ZARN_PIXEL_FORM: each form by name on a processor that runs it; above the processor, or a
// word it does not know, refused with the setting, the value and the forms it may take.
TEST(PixelForms, TheSettingTakesTheFormsTheProcessorRuns) {
  struct Case {
    const char* text;
    Form processor;
    bool taken;
    Form form;             // when taken
    const char* accepted;  // else: part of the message
  };
  const Case cases[] = {
      {nullptr, Form::kAvx2, true, Form::kAvx2, ""},
      {"", Form::kSsse3, true, Form::kSsse3, ""},
      {"scalar", Form::kAvx512, true, Form::kScalar, ""},
      {"sse2", Form::kAvx2, true, Form::kSse2, ""},
      {"SSSE3", Form::kAvx2, true, Form::kSsse3, ""},
      {"avx2", Form::kAvx2, true, Form::kAvx2, ""},
      {"avx512", Form::kAvx512, true, Form::kAvx512, ""},
      {"scalar", Form::kScalar, true, Form::kScalar, ""},
      {"avx512", Form::kAvx2, false, Form::kScalar,
       "cannot be used: this processor has no avx512; use scalar, sse2, ssse3 or avx2"},
      {"sse2", Form::kScalar, false, Form::kScalar, "has no sse2; use scalar"},
      {"avx", Form::kAvx2, false, Form::kScalar,
       "cannot be read; use scalar, sse2, ssse3, avx2 or avx512"},
      {"avx2 ", Form::kAvx2, false, Form::kScalar, "cannot be read"},
      {"3", Form::kAvx2, false, Form::kScalar, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(not set)") + " on " + FormName(c.processor));
    Form form = Form::kScalar;
    std::string problem;
    // On success the form is written and problem stays empty; on refusal problem carries the
    // message.
    ASSERT_EQ(ReadFormSetting(c.text, c.processor, &form, &problem), c.taken) << problem;
    if (c.taken) {
      EXPECT_EQ(form, c.form);
      EXPECT_TRUE(problem.empty());
    } else {
      // The message quotes the setting's name with the raw text in single quotes.
      EXPECT_NE(problem.find(std::string("ZARN_PIXEL_FORM='") + c.text + "'"), std::string::npos)
          << problem;
      EXPECT_NE(problem.find(c.accepted), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace zarn::pixels
