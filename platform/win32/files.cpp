// Kernel file services on the host's files. A handle is a small object of ours; positions and
// sizes are 64-bit underneath and reach callers as the platform gives them (low half as the
// result, high half through the optional out pointer).
//
// Failure injection sites: "CreateFileA", "ReadFile", "WriteFile" make the call fail;
// "ReadFile.short" and "WriteFile.short" make it move only half of the bytes asked for (and
// succeed), so that callers' checks of the count can be tested.
//
// A file that cannot be opened or read gets one line on the debugger output with its name and
// the reason, so that a program started without its data can be told apart from one that draws
// black. Each name is told once a run: a picture that falls back to a resource of its name is
// looked for as a file at every load.
#include "host/common/files.h"

#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/diagnostics.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "win32/internal.h"

namespace {

struct FileObject {
  int fd = -1;
  bool read = false;
  bool write = false;
  std::string name;
};

// Live handles, so that a stale or foreign handle is refused instead of followed.
struct Registry {
  std::mutex lock;
  std::unordered_set<FileObject*> live;
};
Registry& Files() {
  static Registry* registry = new Registry;  // outlives every static destructor
  return *registry;
}

void TellFailure(const char* what, const std::string& name) {
  zarn::TellOnce(std::string(what) + " \"" + name + "\": " + zarn::host::LastFileError());
}

FileObject* Lookup(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  auto* object = static_cast<FileObject*>(handle);
  Registry& r = Files();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.live.count(object) ? object : nullptr;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*shareMode*/, SECURITY_ATTRIBUTES*,
                   DWORD disposition, DWORD /*flags*/, HANDLE /*templateFile*/) {
  // Share modes are not enforced: Linux has no mandatory sharing between processes.
  if (zarn::FaultHit("CreateFileA")) return INVALID_HANDLE_VALUE;
  using zarn::host::FileCreate;
  FileCreate create;
  switch (disposition) {
    case CREATE_NEW: create = FileCreate::New; break;
    case CREATE_ALWAYS: create = FileCreate::Always; break;
    case OPEN_EXISTING: create = FileCreate::Existing; break;
    case OPEN_ALWAYS: create = FileCreate::OpenOrCreate; break;
    case TRUNCATE_EXISTING:
      if (!(access & GENERIC_WRITE)) return INVALID_HANDLE_VALUE;
      create = FileCreate::Truncate;
      break;
    default: return INVALID_HANDLE_VALUE;
  }
  bool read = (access & GENERIC_READ) != 0;
  bool write = (access & GENERIC_WRITE) != 0;
  // A handle without data access still names the file: open it for reading underneath.
  int fd = zarn::host::OpenFile(name, read || !write, write, create);
  if (fd < 0) {
    if (name) TellFailure("cannot open", name);
    return INVALID_HANDLE_VALUE;
  }
  auto* object = new FileObject{fd, read, write, name};
  Registry& r = Files();
  std::lock_guard<std::mutex> guard(r.lock);
  r.live.insert(object);
  return object;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* /*overlapped*/) {
  if (read) *read = 0;
  FileObject* object = Lookup(file);
  if (!object || !object->read || (!buffer && toRead)) return FALSE;
  if (zarn::FaultHit("ReadFile")) return FALSE;
  DWORD count = toRead;
  if (zarn::FaultHit("ReadFile.short")) count = toRead / 2;
  int64_t got = zarn::host::ReadFully(object->fd, buffer, count);
  if (got < 0) {
    TellFailure("cannot read", object->name);
    return FALSE;
  }
  if (read) *read = static_cast<DWORD>(got);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* /*overlapped*/) {
  if (written) *written = 0;
  FileObject* object = Lookup(file);
  if (!object || !object->write || (!buffer && toWrite)) return FALSE;
  if (zarn::FaultHit("WriteFile")) return FALSE;
  DWORD count = toWrite;
  if (zarn::FaultHit("WriteFile.short")) count = toWrite / 2;
  int64_t put = zarn::host::WriteFully(object->fd, buffer, count);
  if (put < 0) return FALSE;
  if (written) *written = static_cast<DWORD>(put);
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  FileObject* object = Lookup(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  using zarn::host::SeekFrom;
  SeekFrom from;
  switch (moveMethod) {
    case FILE_BEGIN: from = SeekFrom::Start; break;
    case FILE_CURRENT: from = SeekFrom::Current; break;
    case FILE_END: from = SeekFrom::End; break;
    default: return INVALID_SET_FILE_POINTER;
  }
  // Without the high half the distance is a signed 32-bit value and the result must fit in
  // 32 bits; with it the two halves form one signed 64-bit distance.
  int64_t offset = distance;
  if (distanceHigh) {
    offset =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                             static_cast<uint32_t>(distance));
  }
  int64_t base = 0;
  if (from == SeekFrom::Current) base = zarn::host::SeekFile(object->fd, 0, SeekFrom::Current);
  if (from == SeekFrom::End) base = zarn::host::FileLength(object->fd);
  if (base < 0) return INVALID_SET_FILE_POINTER;
  // Negative targets and overflow are refused before the position moves.
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
    return INVALID_SET_FILE_POINTER;
  int64_t target = base + offset;
  if (!distanceHigh && target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER))
    return INVALID_SET_FILE_POINTER;
  int64_t now = zarn::host::SeekFile(object->fd, target, SeekFrom::Start);
  if (now < 0) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(now) >> 32);
  return static_cast<DWORD>(static_cast<uint64_t>(now) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  FileObject* object = Lookup(file);
  int64_t length = object ? zarn::host::FileLength(object->fd) : -1;
  if (length < 0) {
    if (sizeHigh) *sizeHigh = 0;
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(length) >> 32);
  return static_cast<DWORD>(static_cast<uint64_t>(length) & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE object) {
  if (!object || object == INVALID_HANDLE_VALUE) return FALSE;
  auto* file = static_cast<FileObject*>(object);
  {
    Registry& r = Files();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.live.erase(file)) return FALSE;
  }
  zarn::host::CloseFile(file->fd);
  delete file;
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) { return zarn::host::RemoveFile(name) ? TRUE : FALSE; }
