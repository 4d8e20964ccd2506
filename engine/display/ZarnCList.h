// A doubly linked list whose links live in the items (GetNext/SetNext, GetPrev/SetPrev). It
// never owns its items: it deletes them only when Remove or Clear is asked to. Each item
// carries the list it is in (GetList/SetList), so adding an item twice or removing one that
// is not in the list changes nothing.
#pragma once

#include <cstdint>

template <class T>
class ZarnCList {
 public:
  ZarnCList() : first(nullptr), last(nullptr), count(0) {}
  ZarnCList(const ZarnCList&) = delete;
  ZarnCList& operator=(const ZarnCList&) = delete;
  virtual ~ZarnCList() { Clear(0); }

  // Appends the item (atTail nonzero) or puts it in front.
  void Add(T* item, int atTail) {
    if (!item || item->GetList()) return;
    item->SetList(this);
    if (!first) {
      item->SetNext(nullptr);
      item->SetPrev(nullptr);
      first = last = item;
    } else if (atTail) {
      item->SetPrev(last);
      item->SetNext(nullptr);
      last->SetNext(item);
      last = item;
    } else {
      item->SetNext(first);
      item->SetPrev(nullptr);
      first->SetPrev(item);
      first = item;
    }
    ++count;
  }

  // Unlinks the item the iterator holds (and deletes it when deleteItem is 1); the iterator
  // then holds the item before it, which is also the result. An item of another list, or of
  // none, is left alone and the result is null.
  T* Remove(T** iterator, int deleteItem) {
    if (!iterator || !*iterator) return nullptr;
    T* item = *iterator;
    if (item->GetList() != this) return nullptr;
    T* before = item->GetPrev();
    T* after = item->GetNext();
    if (before)
      before->SetNext(after);
    else
      first = after;
    if (after)
      after->SetPrev(before);
    else
      last = before;
    Detach(item);
    --count;
    if (deleteItem == 1) delete item;
    *iterator = before;
    return before;
  }

  // Empties the list; with deleteItems 1 every item is deleted as well.
  void Clear(int deleteItems) {
    T* item = first;
    first = last = nullptr;
    count = 0;
    while (item) {
      T* after = item->GetNext();
      Detach(item);
      if (deleteItems == 1) delete item;
      item = after;
    }
  }

  T* GetFirst() { return first; }
  T* GetLast() { return last; }
  int GetCount() const { return count; }

  T* Next(T** iterator) {
    if (!iterator) return nullptr;
    if (*iterator) *iterator = (*iterator)->GetNext();
    return *iterator;
  }

 private:
  static void Detach(T* item) {
    item->SetNext(nullptr);
    item->SetPrev(nullptr);
    item->SetList(nullptr);
  }

  T* first;
  T* last;
  int32_t count;
};
