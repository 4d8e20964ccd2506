// Global memory blocks. A movable block is reached only through GlobalLock; a fixed block's
// handle is its own address, as on the platform. Failure injection site: "GlobalAlloc".
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

struct Block {
  unsigned char* data = nullptr;
  SIZE_T size = 0;
  bool movable = false;
  int locks = 0;
};

struct Registry {
  std::mutex lock;
  std::unordered_map<HGLOBAL, Block*> blocks;
};
Registry& Blocks() {
  static Registry* registry = new Registry;  // outlives every static destructor
  return *registry;
}

Block* Find(HGLOBAL handle) {
  if (!handle) return nullptr;
  Registry& r = Blocks();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.blocks.find(handle);
  return it == r.blocks.end() ? nullptr : it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (zarn::FaultHit("GlobalAlloc")) return nullptr;
  auto* block = new (std::nothrow) Block;
  if (!block) return nullptr;
  // One spare byte keeps a zero-sized block a distinct address.
  block->data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes + 1, 1)
                                                                    : std::malloc(bytes + 1));
  if (!block->data || bytes + 1 == 0) {
    std::free(block->data);
    delete block;
    return nullptr;
  }
  block->size = bytes;
  block->movable = (flags & GMEM_MOVEABLE) != 0;
  HGLOBAL handle = block->movable ? static_cast<HGLOBAL>(block) : static_cast<HGLOBAL>(block->data);
  Registry& r = Blocks();
  std::lock_guard<std::mutex> guard(r.lock);
  r.blocks[handle] = block;
  return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
  Block* block = Find(memory);
  if (!block) return nullptr;
  if (block->movable) {
    // An empty movable block has no memory to lock.
    if (block->size == 0) return nullptr;
    ++block->locks;
  }
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Block* block = Find(memory);
  if (!block || !block->movable || block->locks == 0) return FALSE;
  // TRUE while the block stays locked.
  return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  Block* block = nullptr;
  {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.blocks.find(memory);
    if (it == r.blocks.end()) return memory;  // failure gives the handle back
    block = it->second;
    r.blocks.erase(it);
  }
  std::free(block->data);
  delete block;
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  Block* block = Find(memory);
  return block ? block->size : 0;
}
