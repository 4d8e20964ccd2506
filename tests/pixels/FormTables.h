// Helpers for the tables that hold every vector form of a row kernel to its scalar form.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pixels/cpu.h"

namespace zarn::pixels::tables {

// The five pixel formats: the type the engine names them by, bytes a pixel, the largest value
// (5-5-5: of its colour bits), the bits a key compares and a key colour.
struct Format {
  const char* name;
  int type;
  int bytes;
  uint32_t max;
  uint32_t keyMask;
  uint32_t key;
};
inline const Format kFormats[] = {
    {"8-bit", 8, 1, 0xFFu, 0xFFu, 0xE3u},
    {"5-5-5", 15, 2, 0x7FFFu, 0xFFFFu, 0x7C1Fu},
    {"5-6-5", 16, 2, 0xFFFFu, 0xFFFFu, 0xF81Fu},
    {"24-bit", 24, 3, 0xFFFFFFu, 0xFFFFFFu, 0xFF00FFu},
    {"32-bit", 32, 4, 0xFFFFFFFFu, 0xFFFFFFu, 0xFF00FFu},
};

// Every supported form but the scalar one, which is the reference.
inline std::vector<Form> VectorForms() {
  std::vector<Form> forms = SupportedForms();
  forms.erase(forms.begin());
  return forms;
}

// Makes the kernels use one form while it lives.
class FormScope {
 public:
  explicit FormScope(Form form) : before_(UseForm(form)) {}
  ~FormScope() { UseForm(before_); }
  FormScope(const FormScope&) = delete;
  FormScope& operator=(const FormScope&) = delete;

 private:
  Form before_;
};

// A w x h rectangle of pixels in a buffer sized exactly to it: `offset` pixels before each row
// and nothing after the last pixel, so that a read or write past the rectangle's end leaves
// the buffer (and the sanitizer build stops there), and a write before it changes a pixel the
// scalar form leaves alone.
struct Plane {
  Plane(int w, int h, int offset, int bytes)
      : width(w),
        height(h),
        offset(offset),
        bytes(bytes),
        pitch(static_cast<ptrdiff_t>(offset + w) * bytes),
        data(static_cast<size_t>(pitch) * h) {}
  uint8_t* At(int x, int y) { return data.data() + y * pitch + (offset + x) * bytes; }
  const uint8_t* At(int x, int y) const { return data.data() + y * pitch + (offset + x) * bytes; }
  uint32_t Get(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, At(x, y), bytes);
    return v;
  }
  void Set(int x, int y, uint32_t v) { std::memcpy(At(x, y), &v, bytes); }
  // Every byte of the buffer, the columns before the rectangle included.
  void Scatter(uint32_t seed) {
    for (uint8_t& b : data) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
  }

  int width, height, offset, bytes;
  ptrdiff_t pitch;
  std::vector<uint8_t> data;
};

// A Plane's pixels in memory that ends where the process may not read: the page after the
// last pixel is closed, so a read past it stops the test at once, even by instructions the
// sanitizer does not watch (vector gathers).
class GuardedPlane {
 public:
  GuardedPlane(int w, int h, int offset, int bytes) : plane_(w, h, offset, bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = plane_.data.size();
    mapped_ = (size_ + page - 1) / page * page + page;
    void* at = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
      ADD_FAILURE() << "no memory for a guarded plane";
      at = nullptr;
      mapped_ = 0;
      return;
    }
    base_ = static_cast<uint8_t*>(at);
    mprotect(base_ + mapped_ - page, page, PROT_NONE);
    data_ = base_ + mapped_ - page - size_;
  }
  ~GuardedPlane() {
    if (base_) munmap(base_, mapped_);
  }
  GuardedPlane(const GuardedPlane&) = delete;
  GuardedPlane& operator=(const GuardedPlane&) = delete;

  // Paints through an ordinary plane, then takes its bytes.
  template <class Paint>
  void Fill(Paint paint) {
    paint(&plane_);
    if (data_) std::memcpy(data_, plane_.data.data(), size_);
  }
  const uint8_t* At(int x, int y) const { return data_ + (plane_.At(x, y) - plane_.data.data()); }
  const uint8_t* End() const { return data_ + size_; }
  ptrdiff_t Pitch() const { return plane_.pitch; }
  const Plane& Painted() const { return plane_; }

 private:
  Plane plane_;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0, mapped_ = 0;
};

// A small deterministic generator.
class Numbers {
 public:
  explicit Numbers(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ ^ (state_ >> 15);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

// Collects the cases where a form differs from the scalar one; reports the first few.
class Mismatches {
 public:
  template <class Describe>
  void Check(bool same, Describe describe) {
    if (same) return;
    if (count_++ < 8) {
      std::ostringstream out;
      describe(out);
      first_ += out.str() + "\n";
    }
  }
  ~Mismatches() { EXPECT_EQ(count_, 0) << "forms that differ from the scalar form:\n" << first_; }

 private:
  int count_ = 0;
  std::string first_;
};

// Runs `kernel` (which draws into the plane it is given) on copies of `start` under the scalar
// form and under `form`; true when both leave the same bytes.
template <class Kernel>
bool SameAsScalar(Form form, const Plane& start, Kernel kernel) {
  Plane want = start, got = start;
  {
    FormScope scope(Form::kScalar);
    kernel(&want);
  }
  {
    FormScope scope(form);
    kernel(&got);
  }
  return want.data == got.data;
}

}  // namespace zarn::pixels::tables
