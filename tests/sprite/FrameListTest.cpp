// Frame lists: stepping through entries with their delays, wrapping and counting loops,
// building and copying lists.
#include <gtest/gtest.h>

#include <vector>

#include "sprite/FrameList.h"

namespace {

// Parallel records of one play-through, one element per Step call: what Step returned, and the
// frame shown after it.
struct Played {
  std::vector<int> frames;
  std::vector<int> results;
};

// Plays from wherever the list stands, without resetting it, so callers Reset first; frames[i] is
// read after call i + 1.
Played Play(FrameList& list, int steps) {
  Played p;
  for (int i = 0; i < steps; ++i) {
    p.results.push_back(list.Step());
    p.frames.push_back(list.GetFrame());
  }
  return p;
}

// Results: 1 on moving to a new entry, 0 while staying, 2 on wrapping back to the first entry. For
// "two and one", 10 stays two calls and 11 one, so call 4 wraps with 2.
TEST(FrameListTest, EntriesStayForTheirDelay) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> entries;  // frame, delay
    std::vector<int> frames;
    std::vector<int> results;
  } cases[] = {
      {"two and one", {{10, 2}, {11, 1}}, {10, 10, 11, 10, 10, 11}, {1, 0, 1, 2, 0, 1}},
      {"delays 0 and -5 last one call", {{1, 0}, {2, -5}, {3, 1}}, {1, 2, 3, 1}, {1, 1, 1, 2}},
      {"a single entry wraps onto itself", {{7, 2}}, {7, 7, 7, 7, 7}, {1, 0, 2, 0, 2}},
  };
  for (const auto& c : cases) {
    FrameList list;
    list.Allocate(static_cast<int>(c.entries.size()));
    for (const auto& e : c.entries) ASSERT_TRUE(list.AddFrame(e.first, e.second));
    // After Reset the position lies before the first entry, so the first Step returns 1 and shows
    // the first frame.
    list.Reset();
    const Played p = Play(list, static_cast<int>(c.frames.size()));
    EXPECT_EQ(p.frames, c.frames) << c.name;
    EXPECT_EQ(p.results, c.results) << c.name;
  }
}

// Seven entries of delay 6 fill 42 calls, so the wraps fall on calls 43, 85 and 127. Call n of the
// first loop shows (n - 1) / 6, which runs 0 to 6.
TEST(FrameListTest, RangeListWrapsEvery42Calls) {
  FrameList list(0, 7, 6);
  list.Reset();
  std::vector<int> wraps;
  for (int call = 1; call <= 130; ++call) {
    const int r = list.Step();
    if (call <= 42) {
      EXPECT_EQ(list.GetFrame(), (call - 1) / 6) << call;
    }
    if (r == 2) wraps.push_back(call);
  }
  EXPECT_EQ(wraps, (std::vector<int>{43, 85, 127}));
  // Each wrap adds one loop; Reset sets the count back to 0.
  EXPECT_EQ(list.GetLoops(), 3);
  EXPECT_EQ(list.GetDelay(), 6);
  list.Reset();
  EXPECT_EQ(list.GetLoops(), 0);
  EXPECT_EQ(list.GetFrame(), -1);  // before the first entry
  EXPECT_EQ(list.Step(), 1);
  EXPECT_EQ(list.GetFrame(), 0);
}

TEST(FrameListTest, BuildsWithinItsCapacity) {
  FrameList list;
  list.Allocate(4);
  // A frame added without a delay takes the last entry's delay, or 20 when the list is empty.
  EXPECT_TRUE(list.AddFrame(5));  // an empty list's delay is 20
  EXPECT_EQ(list.GetDelayAt(0), 20);
  EXPECT_TRUE(list.AddFrame(6, 3));
  EXPECT_TRUE(list.AddFrame(7));  // the last entry's delay
  EXPECT_EQ(list.GetDelayAt(2), 3);
  // Adding a run is all or nothing: one free slot cannot take two frames, so the count stays 3.
  EXPECT_FALSE(list.AddFrames(8, 2, 1));  // two do not fit: neither is added
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_FALSE(list.AddFrames(8, -1, 1));
  EXPECT_TRUE(list.AddFrames(8, 1, 9));
  EXPECT_FALSE(list.AddFrame(9, 1));
  EXPECT_EQ(list.GetCount(), 4);

  EXPECT_EQ(list.GetFrameAt(3), 8);
  EXPECT_EQ(list.GetFrameAt(4), -1);
  EXPECT_EQ(list.GetFrameAt(-1), -1);
  EXPECT_EQ(list.GetDelayAt(4), -1);
  EXPECT_TRUE(list.SetFrameAt(0, 50));
  EXPECT_TRUE(list.SetDelayAt(0, 2));
  EXPECT_FALSE(list.SetFrameAt(4, 1));
  EXPECT_FALSE(list.SetDelayAt(-1, 1));
  EXPECT_EQ(list.GetFrameAt(0), 50);

  // Entries past the largest block index are refused, all of them.
  FrameList high;
  high.Allocate(3);
  // Three frames from INT32_MAX - 1 would need INT32_MAX + 1, so none are added; starting at
  // INT32_MAX - 2 ends exactly at INT32_MAX.
  EXPECT_FALSE(high.AddFrames(INT32_MAX - 1, 3, 1));
  EXPECT_EQ(high.GetCount(), 0);
  EXPECT_TRUE(high.AddFrames(INT32_MAX - 2, 3, 1));
  EXPECT_EQ(high.GetFrameAt(2), INT32_MAX);
  EXPECT_EQ(FrameList(INT32_MAX, 2, 1).GetCount(), 0);

  // The two-argument form holds a single entry, with capacity 1.
  FrameList one(3, 4);
  EXPECT_EQ(one.GetCapacity(), 1);
  EXPECT_EQ(one.GetFrameAt(0), 3);
  EXPECT_EQ(one.GetDelayAt(0), 4);
}

TEST(FrameListTest, CopiesEntriesNotThePosition) {
  FrameList source;
  source.Allocate(5);
  source.AddFrame(1, 2);
  source.AddFrame(2);
  source.AddFrame(3);
  source.Reset();
  source.Step();
  source.Step();
  source.Step();
  // The copy takes the capacity and entries but starts before its first entry. Adding to it leaves
  // the source's count at 3.
  FrameList copy(source);
  EXPECT_EQ(copy.GetCapacity(), 5);
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetFrame(), -1);
  EXPECT_EQ(copy.Step(), 1);
  EXPECT_EQ(copy.GetFrame(), 1);
  EXPECT_TRUE(copy.AddFrame(4));
  EXPECT_EQ(source.GetCount(), 3);
}

TEST(FrameListTest, EmptyListsShowNothing) {
  FrameList empty;
  EXPECT_EQ(empty.Step(), 0);
  EXPECT_EQ(empty.GetFrame(), -1);
  EXPECT_EQ(empty.GetDelay(), -1);
  EXPECT_FALSE(empty.AddFrame(1));
  FrameList none(5, 0, 3);
  none.Reset();
  EXPECT_EQ(none.Step(), 0);
  EXPECT_EQ(none.GetFrame(), -1);
  FrameList negative(5, -3, 3);
  EXPECT_EQ(negative.GetCapacity(), 0);
}

TEST(FrameListTest, ReallocatingKeepsWhatFits) {
  FrameList list(10, 4, 1);
  list.Reset();
  // With delay 1 each call moves one entry, so four calls reach frame 13. Shrinking to two entries
  // drops that entry, so the next Step wraps back to 10.
  for (int i = 0; i < 4; ++i) list.Step();  // on the last entry
  list.Allocate(2);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetFrameAt(1), 11);
  EXPECT_EQ(list.GetFrame(), -1);  // its entry is gone
  EXPECT_EQ(list.Step(), 2);       // so it starts again
  EXPECT_EQ(list.GetFrame(), 10);
}

}  // namespace
