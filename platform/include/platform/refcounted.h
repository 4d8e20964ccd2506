// The reference count behind every object the stand-in hands out through an interface.
#pragma once

#include <atomic>

#include "platform/win32.h"

namespace zarn {

// Implements AddRef and Release for the interfaces an object offers. The count starts at one,
// owned by whoever created the object; the last Release deletes it.
template <typename... Interfaces>
class RefCounted : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace zarn
