#include <gtest/gtest.h>

#include "platform/pixels/cpu.h"

namespace zarn::pixels {
namespace {

TEST(PixelForms, ScalarAlwaysAndSse2OnX86) {
  const std::vector<Form> forms = SupportedForms();
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.front(), Form::kScalar);
  EXPECT_EQ(forms.back(), BestForm());
#if defined(__x86_64__)
  EXPECT_TRUE(Supported(Form::kSse2));
#endif
  EXPECT_EQ(ActiveForm(), BestForm());
}

TEST(PixelForms, UseFormSwitchesAndLowersUnsupported) {
  const Form before = UseForm(Form::kScalar);
  EXPECT_EQ(ActiveForm(), Form::kScalar);
  UseForm(Form::kAvx2);
  EXPECT_EQ(ActiveForm(), Supported(Form::kAvx2) ? Form::kAvx2 : BestForm());
  UseForm(before);
  EXPECT_EQ(ActiveForm(), before);
}

}  // namespace
}  // namespace zarn::pixels
