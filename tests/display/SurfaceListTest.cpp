// The intrusive surface list, and the screen's registration of its surfaces.
#include <memory>
#include <vector>

#include "DisplayTest.h"
#include "display/ZarnCList.h"

namespace display_test {
namespace {

// A list item that records its deletion.
struct Item {
  // Gives ZarnCList what it needs from an item: next and previous links and a tag for the list
  // that holds the item. The log pointer is optional, so stack items can be built without one and
  // record nothing.
  explicit Item(int n, std::vector<int>* log = nullptr) : id(n), deleted(log) {}
  // The destructor is virtual and, when a log was given, appends the id. Tests read the log to see
  // which items were deleted and in what order.
  virtual ~Item() {
    if (deleted) deleted->push_back(id);
  }
  Item* GetNext() { return next; }
  Item* GetPrev() { return prev; }
  void SetNext(Item* i) { next = i; }
  void SetPrev(Item* i) { prev = i; }
  const void* GetList() const { return list; }
  void SetList(const void* l) { list = l; }

  int id;
  std::vector<int>* deleted;
  Item* next = nullptr;
  Item* prev = nullptr;
  // Starts null. The RemoveHandsBackThePreviousItem cases expect an item tagged by another list,
  // or by no list, to be left alone by Remove.
  const void* list = nullptr;
};

// Walks forward with Next, which moves the cursor in place, then walks backward from GetLast
// through GetPrev. Inserting each id at the front on the way back rebuilds the forward order, so a
// broken back link or a wrong GetCount fails the calling test. Returns the forward ids.
std::vector<int> Order(ZarnCList<Item>& list) {
  std::vector<int> out;
  for (Item* i = list.GetFirst(); i; list.Next(&i)) out.push_back(i->id);
  // The backward links agree.
  std::vector<int> back;
  for (Item* i = list.GetLast(); i; i = i->GetPrev()) back.insert(back.begin(), i->id);
  EXPECT_EQ(out, back);
  EXPECT_EQ(static_cast<int>(out.size()), list.GetCount());
  return out;
}

// The second argument of Add picks the end: 1 appends and 0 prepends. Trace: a alone; b at the
// tail gives 1,2; c at the head gives 3,1,2. The null item and the second add of b leave the list
// unchanged.
TEST(SurfaceList, AddsAtEitherEndAndIgnoresNullAndMembers) {
  Item a(1), b(2), c(3);
  ZarnCList<Item> list;
  EXPECT_EQ(list.GetFirst(), nullptr);
  list.Add(&a, 1);
  EXPECT_EQ(a.GetNext(), nullptr);
  EXPECT_EQ(a.GetPrev(), nullptr);
  list.Add(&b, 1);
  list.Add(&c, 0);
  list.Add(nullptr, 1);
  list.Add(&b, 0);  // already in: nothing changes
  EXPECT_EQ(Order(list), (std::vector<int>{3, 1, 2}));
  Item* none = nullptr;
  EXPECT_EQ(list.Next(&none), nullptr);
  Item* it = &b;
  // b is last, so Next from it gives null, just as Next from a null cursor does.
  EXPECT_EQ(list.Next(&it), nullptr);
}

TEST(SurfaceList, RemoveHandsBackThePreviousItem) {
  struct Case {
    const char* name;
    int remove;  // 0-based position, -1 an item of another list, -2 an item of none
    int before;  // id expected back, 0 for null
    std::vector<int> left;
  };
  const Case cases[] = {
      {"first", 0, 0, {2, 3}},          {"middle", 1, 1, {1, 3}},
      {"last", 2, 2, {1, 2}},           {"of another list", -1, 0, {1, 2, 3}},
      {"of no list", -2, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The items are rebuilt for each case, so links left by one case cannot reach the next.
    Item items[] = {Item(1), Item(2), Item(3)};
    Item stranger(9), loner(8);
    ZarnCList<Item> list, other;
    for (Item& i : items) list.Add(&i, 1);
    other.Add(&stranger, 1);
    Item* it = c.remove >= 0 ? &items[c.remove] : c.remove == -1 ? &stranger : &loner;
    // With 0, Remove only unlinks. It returns the item before the removed one, or null for the
    // first, and moves the cursor to that same item, as checked below.
    Item* back = list.Remove(&it, 0);
    EXPECT_EQ(back ? back->id : 0, c.before);
    if (c.remove >= 0) {
      EXPECT_EQ(it, back);
    }
    EXPECT_EQ(Order(list), c.left);
    EXPECT_EQ(other.GetCount(), 1);
    // Removing it again changes nothing.
    if (c.remove >= 0) {
      Item* again = &items[c.remove];
      EXPECT_EQ(list.Remove(&again, 0), nullptr);
      EXPECT_EQ(Order(list), c.left);
      // An item that was removed can join again, so removal leaves it free of this list.
      list.Add(&items[c.remove], 1);  // and it can join again
      EXPECT_EQ(list.GetCount(), 3);
    }
    // Clear(0) only forgets the items, which live on the stack here and must not be deleted.
    list.Clear(0);
    other.Clear(0);
  }
  ZarnCList<Item> empty;
  Item* none = nullptr;
  // Remove on an empty list returns null even with deletion asked, both for a null cursor and for
  // no cursor at all.
  EXPECT_EQ(empty.Remove(&none, 1), nullptr);
  EXPECT_EQ(empty.Remove(nullptr, 1), nullptr);
}

// The int passed to Remove and Clear decides deletion. With 1 the item is deleted through its
// virtual destructor; with 0 it is only unlinked. The log shows which happened.
TEST(SurfaceList, DeletesItemsOnlyWhenAsked) {
  std::vector<int> deleted;
  ZarnCList<Item> list;
  Item* kept[3];
  for (int i = 0; i < 3; ++i) list.Add(kept[i] = new Item(i + 1, &deleted), 1);
  Item* it = kept[1];
  list.Remove(&it, 1);
  EXPECT_EQ(deleted, (std::vector<int>{2}));
  list.Clear(0);
  EXPECT_EQ(deleted, (std::vector<int>{2}));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetFirst(), nullptr);
  // Forgotten items are free to join again, and Clear(1) deletes them in order.
  list.Add(kept[0], 1);
  list.Add(kept[2], 1);
  EXPECT_EQ(Order(list), (std::vector<int>{1, 3}));
  list.Clear(1);
  // Clear(1) deletes from head to tail, so ids 1 and 3 follow the 2 already logged.
  EXPECT_EQ(deleted, (std::vector<int>{2, 1, 3}));
  {
    Item local(5, &deleted);
    ZarnCList<Item> scoped;  // its destructor forgets, never deletes
    scoped.Add(&local, 1);
  }
  // The 5 comes from local's own destructor at the end of the block, not from the list.
  EXPECT_EQ(deleted, (std::vector<int>{2, 1, 3, 5}));
}

// ---------------------------------------------------------------------------------------------
// The screen's list of surfaces
// ---------------------------------------------------------------------------------------------

class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshMachine();
    screen = std::make_unique<ZarnScreen>();
  }
  void TearDown() override { screen.reset(); }
  // Collects the screen's surfaces in list order, using the same GetFirst/Next walk as Order.
  std::vector<ZarnSurface*> Listed() {
    std::vector<ZarnSurface*> out;
    ZarnCList<ZarnSurface>* list = screen->Surfaces();
    for (ZarnSurface* s = list->GetFirst(); s; list->Next(&s)) out.push_back(s);
    return out;
  }
  std::unique_ptr<ZarnScreen> screen;
};

// Each surface created with a valid size joins the tail and takes the next number. A negative
// width is refused, and that surface gets no number and no place in the list.
TEST_F(Registration, CreatedSurfacesJoinAtTheTailWithRisingNumbers) {
  ZarnSurface a, b, c;
  ASSERT_EQ(a.Create(screen.get(), 4, 4, 1), DD_OK);
  ASSERT_EQ(b.Create(screen.get(), 4, 4, 2), DD_OK);
  EXPECT_EQ(c.Create(screen.get(), -4, 4, 1) < 0, true);  // refused: not listed, not numbered
  EXPECT_EQ(c.GetSurfaceNumber(), -1);
  EXPECT_EQ(Listed(), (std::vector<ZarnSurface*>{&a, &b}));
  EXPECT_GT(a.GetSurfaceNumber(), 0);
  EXPECT_EQ(b.GetSurfaceNumber(), a.GetSurfaceNumber() + 1);
  // A surface is created once.
  EXPECT_EQ(a.Create(screen.get(), 8, 8, 1), DDERR_ALREADYINITIALIZED);
  // The refused second Create leaves the first size of 4 in place.
  EXPECT_EQ(a.GetWidth(), 4);
  EXPECT_EQ(Listed().size(), 2u);
}

// Deleting a listed surface takes it out of the list. UnregisterSurface hands back the item before
// the one removed, as Remove does: a for c, and null once c is gone.
TEST_F(Registration, DeletedSurfacesLeaveAndForgottenOnesLeaveNothingBehind) {
  auto* a = new ZarnSurface();
  auto* b = new ZarnSurface();
  auto* c = new ZarnSurface();
  for (ZarnSurface* s : {a, b, c}) ASSERT_EQ(s->Create(screen.get(), 4, 4, 1), DD_OK);
  delete b;
  EXPECT_EQ(Listed(), (std::vector<ZarnSurface*>{a, c}));
  EXPECT_EQ(screen->UnregisterSurface(c), a);
  EXPECT_EQ(Listed(), (std::vector<ZarnSurface*>{a}));
  EXPECT_EQ(screen->UnregisterSurface(c), nullptr);  // not in the list any more

  // Forgets without deleting: a and c stay alive, and their later deletes must not disturb the
  // list that by then holds only d.
  screen->ForgetAllSurfaces();
  EXPECT_TRUE(Listed().empty());
  delete a;  // no longer listed: the list stays empty and consistent
  EXPECT_EQ(screen->Surfaces()->GetCount(), 0);
  ZarnSurface d;
  ASSERT_EQ(d.Create(screen.get(), 4, 4, 1), DD_OK);
  EXPECT_EQ(Listed(), (std::vector<ZarnSurface*>{&d}));
  delete c;
  EXPECT_EQ(Listed(), (std::vector<ZarnSurface*>{&d}));
}

// The test keeps no pointer to these surfaces, so only Clear(1) on the screen's list frees them.
TEST_F(Registration, ClearingWithDeletionDeletesEverySurface) {
  for (int i = 0; i < 3; ++i) {
    auto* s = new ZarnSurface();
    ASSERT_EQ(s->Create(screen.get(), 4, 4, 1), DD_OK);
  }
  screen->Surfaces()->Clear(1);  // LeakSanitizer sees any surface left behind
  EXPECT_TRUE(Listed().empty());
}

}  // namespace
}  // namespace display_test
