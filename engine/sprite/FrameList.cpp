/*
 * Keeps two parallel arrays, frames and delays, with capacity entries of which count are in use,
 * plus a position: index of the current entry, tick counting Step calls on it, and loops counting
 * wraps. Step is the only call that moves index forward; Reset and the copy constructor leave it
 * at -1, before the first entry.
 */
#include "sprite/FrameList.h"

#include <cstddef>
#include <new>

namespace {
constexpr int kDefaultDelay = 20;
}

FrameList::FrameList()
    : index(-1), tick(0), loops(0), capacity(0), count(0), frames(nullptr), delays(nullptr) {}

// If Allocate fails, capacity stays 0, AddFrame returns false and the list is empty.
FrameList::FrameList(int frame, int delay) : FrameList() {
  Allocate(1);
  AddFrame(frame, delay);
}

FrameList::FrameList(int first, int n, int delay) : FrameList() {
  Allocate(n);
  AddFrames(first, n, delay);
}

FrameList::FrameList(const FrameList& other) : FrameList() {
  Allocate(other.capacity);
  for (int i = 0; i < other.count && i < capacity; ++i) AddFrame(other.frames[i], other.delays[i]);
}

FrameList::~FrameList() {
  delete[] frames;
  delete[] delays;
}

// A failed allocation keeps the old arrays and entries; shrinking drops the entries past n, and
// Positioned then treats an index beyond them as off the list.
void FrameList::Allocate(int n) {
  if (n < 0) return;
  int32_t* newFrames = new (std::nothrow) int32_t[static_cast<size_t>(n)];
  int32_t* newDelays = new (std::nothrow) int32_t[static_cast<size_t>(n)];
  if (!newFrames || !newDelays) {
    delete[] newFrames;
    delete[] newDelays;
    return;
  }
  const int kept = count < n ? count : n;
  for (int i = 0; i < kept; ++i) {
    newFrames[i] = frames[i];
    newDelays[i] = delays[i];
  }
  delete[] frames;
  delete[] delays;
  frames = newFrames;
  delays = newDelays;
  capacity = n;
  count = kept;
}

bool FrameList::AddFrame(int frame, int delay) {
  if (count >= capacity) return false;
  frames[count] = frame;
  delays[count] = delay;
  ++count;
  return true;
}

bool FrameList::AddFrame(int frame) {
  return AddFrame(frame, count > 0 ? delays[count - 1] : kDefaultDelay);
}

bool FrameList::AddFrames(int first, int n, int delay) {
  // Entries past the largest int would have no block index.
  if (n < 0 || n > capacity - count || int64_t{first} + n - 1 > INT32_MAX) return false;
  for (int i = 0; i < n; ++i) AddFrame(first + i, delay);
  return true;
}

void FrameList::Reset() {
  index = -1;
  tick = 0;
  loops = 0;
}

int FrameList::Step() {
  if (count <= 0) return 0;     // nothing to show
  if (!Positioned()) tick = 0;  // the entry it stood on is gone: go on to the next
  int result = 0;
  // With delays {3}: after Reset the first Step moves to index 0 and returns 1, the next two
  // return 0, and the fourth wraps to index 0, adds a loop and returns 2, so the entry stays three
  // Steps; a delay of 1 or less moves on every Step.
  if (tick == 0) {
    ++index;
    result = 1;
    if (index >= count) {
      index = 0;
      ++loops;
      result = 2;
    }
  }
  ++tick;
  if (tick >= delays[index]) tick = 0;
  return result;
}

int FrameList::GetFrame() { return Positioned() ? frames[index] : -1; }

int FrameList::GetDelay() { return Positioned() ? delays[index] : -1; }

int FrameList::GetFrameAt(int i) { return i >= 0 && i < count ? frames[i] : -1; }

int FrameList::GetDelayAt(int i) { return i >= 0 && i < count ? delays[i] : -1; }

bool FrameList::SetFrameAt(int i, int frame) {
  if (i < 0 || i >= count) return false;
  frames[i] = frame;
  return true;
}

bool FrameList::SetDelayAt(int i, int delay) {
  if (i < 0 || i >= count) return false;
  delays[i] = delay;
  return true;
}
