// The executable's resources: a compiled-in table, filled per executable by the build
// (zarn_add_resources in CMake) or by tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn {

struct ResourceEntry {
  const char* name;      // resource name; null when the resource has a numeric id
  unsigned id;           // numeric id when name is null
  const char* typeName;  // type name ("WAV"); null when the type is numeric
  unsigned typeId;       // numeric type (2 = bitmap) when typeName is null
  const unsigned char* data;
  size_t size;
};

// Adds entries to the process's table; the entries must outlive their use.
void RegisterResources(const ResourceEntry* entries, size_t count);

namespace testing {
// Adds one resource whose bytes the table keeps a copy of; forgotten by UseHeadless.
void AddResource(const char* name, const char* typeName, unsigned typeId, const void* data,
                 size_t size);
}  // namespace testing

}  // namespace zarn
