// The table of backends, from backends.def.
#include <strings.h>

#include <string>

#include "host/backend.h"

namespace zarn::host {

// Each line of backends.def expands through ZARN_BACKEND into one entry: the stringized word, its
// description and the address of its maker.
const BackendEntry kBackends[] = {
#define ZARN_BACKEND(word, description, make) {#word, (description), &(make)},
#include "host/backends.def"
#undef ZARN_BACKEND
};
const size_t kBackendCount = sizeof kBackends / sizeof kBackends[0];

// The name is compared without regard to letter case. The first match in table order wins, and an
// unknown name gives null.
const BackendEntry* FindBackend(const std::string& name) {
  for (const BackendEntry& entry : kBackends)
    if (strcasecmp(entry.name, name.c_str()) == 0) return &entry;
  return nullptr;
}

}  // namespace zarn::host
