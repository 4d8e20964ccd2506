// A sprite animation: entries of a block index and the number of Step calls it stays, played
// one Step per game frame. Reset positions it before its first entry.
#pragma once

#include <cstdint>

class FrameList {
 public:
  FrameList();
  FrameList(int frame, int delay);
  FrameList(int first, int count, int delay);
  // Copies the entries and the capacity, not the position: Reset the copy before use.
  FrameList(const FrameList& other);
  FrameList& operator=(const FrameList&) = delete;
  ~FrameList();

  // New arrays of that capacity; entries that fit are kept.
  void Allocate(int capacity);
  // False, with nothing changed, when the entries do not fit.
  bool AddFrame(int frame, int delay);
  bool AddFrame(int frame);  // with the last entry's delay, or 20 on an empty list
  bool AddFrames(int first, int n, int delay);

  void Reset();
  // 0 the same entry stays, 1 the next entry began, 2 the list wrapped to its first entry.
  int Step();
  // The current entry's block index and delay; -1 before the first Step or without entries.
  int GetFrame();
  int GetDelay();
  // -1 outside 0 to count - 1.
  int GetFrameAt(int i);
  int GetDelayAt(int i);
  bool SetFrameAt(int i, int frame);
  bool SetDelayAt(int i, int delay);
  int GetLoops() { return loops; }
  int GetCount() { return count; }
  int GetCapacity() { return capacity; }

 private:
  bool Positioned() const { return index >= 0 && index < count; }

  int32_t index;
  int32_t tick;
  int32_t loops;
  int32_t capacity;
  int32_t count;
  int32_t* frames;
  int32_t* delays;
};
