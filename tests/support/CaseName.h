// Names each instance of a parameterised test after its case's `name`.
#pragma once

#include <string>

namespace test_support {

struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace test_support
