// FindResourceA and friends over the compiled-in resource table.
#include "platform/resources.h"

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "win32/internal.h"

namespace {

// Entries point into memory they do not own. Built-in ones point into the registered data, and
// added ones point into addedData and addedNames. The strings are held on the heap so their c_str
// stays put when the vector grows.
struct Table {
  std::vector<zarn::ResourceEntry> entries;  // built in (never reset)
  std::vector<zarn::ResourceEntry> added;    // added by tests
  std::vector<std::unique_ptr<std::vector<unsigned char>>> addedData;
  std::vector<std::unique_ptr<std::string>> addedNames;
};

// A function-local static is built on first use, so it is ready whatever order static initializers
// run in.
Table& T() {
  static Table table;
  return table;
}

// An integer id matches only a nameless entry with that id. Otherwise a nameless entry matches "#"
// plus its decimal id, so id 42 answers "#42" but not "#042". Named entries compare ignoring case.
bool NameMatches(const char* entryName, unsigned entryId, LPCSTR asked) {
  if (IS_INTRESOURCE(asked)) return !entryName && entryId == reinterpret_cast<uintptr_t>(asked);
  if (!entryName) {
    // "#123" names a numeric id.
    return asked[0] == '#' && std::to_string(entryId) == asked + 1;
  }
  return strcasecmp(entryName, asked) == 0;
}

const zarn::ResourceEntry* Lookup(LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  // Test additions are searched first, so one with the same name and type shadows a built-in
  // entry.
  for (auto* list : {&T().added, &T().entries})
    for (const zarn::ResourceEntry& e : *list)
      if (NameMatches(e.name, e.id, name) && NameMatches(e.typeName, e.typeId, type)) return &e;
  return nullptr;
}

// Clears the added entries together with the storage they point into; built-in entries stay.
void ForgetAdded() {
  T().added.clear();
  T().addedData.clear();
  T().addedNames.clear();
}

const bool kRegistered = (zarn::win32::AddResetHook(ForgetAdded), true);

}  // namespace

namespace zarn {
// Only the entry structs are copied: the names and bytes they point to must stay alive for as long
// as lookups can reach them.
void RegisterResources(const ResourceEntry* entries, size_t count) {
  (void)kRegistered;
  for (size_t i = 0; i < count; ++i) T().entries.push_back(entries[i]);
}

namespace testing {
void AddResource(const char* name, const char* typeName, unsigned typeId, const void* data,
                 size_t size) {
  auto bytes = std::make_unique<std::vector<unsigned char>>(
      static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  auto nameCopy = std::make_unique<std::string>(name ? name : "");
  auto typeCopy = std::make_unique<std::string>(typeName ? typeName : "");
  // A null name or type name stays null, so matching falls to the numeric id: 0 for the name and
  // typeId for the type.
  ResourceEntry e{name ? nameCopy->c_str() : nullptr,
                  0,
                  typeName ? typeCopy->c_str() : nullptr,
                  typeId,
                  bytes->data(),
                  bytes->size()};
  T().added.push_back(e);
  T().addedData.push_back(std::move(bytes));
  T().addedNames.push_back(std::move(nameCopy));
  T().addedNames.push_back(std::move(typeCopy));
}
}  // namespace testing
}  // namespace zarn

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  // Only the program's own module carries resources.
  if (module && module != zarn::win32::ProgramInstance()) return nullptr;
  // The handle is the entry's own address. LoadResource passes it on and LockResource reads its
  // data, so nothing is copied.
  return reinterpret_cast<HRSRC>(const_cast<zarn::ResourceEntry*>(Lookup(name, type)));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource || zarn::FaultHit("LoadResource")) return nullptr;
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL data) {
  if (!data || zarn::FaultHit("LockResource")) return nullptr;
  return const_cast<unsigned char*>(static_cast<zarn::ResourceEntry*>(data)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) return 0;
  return static_cast<DWORD>(reinterpret_cast<zarn::ResourceEntry*>(resource)->size);
}

// Any name gives null; only the null name yields the program instance.
HMODULE GetModuleHandleA(LPCSTR name) { return name ? nullptr : zarn::win32::ProgramInstance(); }
