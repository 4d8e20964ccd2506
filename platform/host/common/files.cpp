// POSIX file calls behind the platform's file services.
#include "host/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace zarn::host {
namespace {

// errno of the last failure, or kNotRegular.
constexpr int kNotRegular = -1;
// Kept per thread, so a failure on one thread cannot replace what LastFileError reports on
// another. kNotRegular is negative, a value no errno takes.
thread_local int lastError = 0;

// Records the error and returns -1, so each failing path can return its result directly.
int Fail(int error) {
  lastError = error;
  return -1;
}

}  // namespace

int OpenFile(const char* path, bool read, bool write, FileCreate create) {
  if (!path || (!read && !write)) return Fail(EINVAL);
  if (!*path) return Fail(ENOENT);
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (create) {
    case FileCreate::New: flags |= O_CREAT | O_EXCL; break;
    case FileCreate::Always: flags |= O_CREAT | O_TRUNC; break;
    case FileCreate::Existing: break;
    case FileCreate::OpenOrCreate: flags |= O_CREAT; break;
    case FileCreate::Truncate: flags |= O_TRUNC; break;
  }
  // Truncating a file opened only for reading is undefined in POSIX: refuse it.
  if (!write && (flags & O_TRUNC)) return Fail(EINVAL);
  // Without O_NONBLOCK, opening a named pipe would wait for its other end for ever.
  int fd;
  // Retried when a signal interrupts open. O_CLOEXEC keeps the descriptor out of programs the
  // process executes.
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(errno);
  struct stat st;
  // Checked in this order: fstat failing, a directory (EISDIR), any other non-regular file
  // (kNotRegular), then clearing O_NONBLOCK so that later reads and writes block as usual. The
  // first check that applies gives the error.
  int error = ::fstat(fd, &st) != 0                                           ? errno
              : S_ISDIR(st.st_mode)                                           ? EISDIR
              : !S_ISREG(st.st_mode)                                          ? kNotRegular
              : ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ? errno
                                                                              : 0;
  // The descriptor is closed before failing, so a refused file leaves no open descriptor.
  if (error != 0) {
    ::close(fd);
    return Fail(error);
  }
  return fd;
}

void CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

int64_t ReadFully(int fd, void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // One call moves at most about 2 GiB; loop for the rest.
    size_t part = count - done;
    // The 1 GiB cap (1 << 30) keeps each request under that limit. A 3 GiB read becomes three
    // calls, or fewer if the file ends first.
    if (part > (1u << 30)) part = 1u << 30;
    ssize_t got = ::read(fd, out + done, part);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // Zero bytes means end of file: the count so far is returned, which may be short of `count`.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t WriteFully(int fd, const void* buffer, size_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    size_t part = count - done;
    if (part > (1u << 30)) part = 1u << 30;
    // A partial write is normal: the loop resumes at `done`, and EINTR retries the same part.
    ssize_t put = ::write(fd, in + done, part);
    if (put < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (put == 0) return Fail(ENOSPC);  // no progress: the device is full
    done += static_cast<size_t>(put);
  }
  return static_cast<int64_t>(done);
}

int64_t SeekFile(int fd, int64_t offset, SeekFrom from) {
  int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fd, static_cast<off_t>(offset), whence);
  // Any lseek failure maps to -1 without going through Fail, so lastError keeps its earlier value.
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t FileLength(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// A null or empty path is refused before unlink is reached.
bool RemoveFile(const char* path) { return path && *path && ::unlink(path) == 0; }

bool MakeFolders(const std::string& path, std::string* reason) {
  std::string failure;
  // Each folder on the way, from the top; one that is there already is passed.
  for (size_t end = path.find_first_not_of('/'); end != std::string::npos && failure.empty();) {
    // For "a/b/c" the parts are "a", "a/b", and then "a/b/c", when find returns npos and substr
    // takes the rest.
    end = path.find('/', end);
    const std::string part = path.substr(0, end);
    // EEXIST is passed over even when the thing there is not a folder; the stat below catches that
    // case with ENOTDIR.
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) failure = std::strerror(errno);
    if (end != std::string::npos) end = path.find_first_not_of('/', end);
  }
  if (failure.empty()) {
    struct stat st;
    // An empty path is checked as ".", so it succeeds when the current folder exists.
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0)
      failure = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
      failure = std::strerror(ENOTDIR);
  }
  if (reason) *reason = failure;
  return failure.empty();
}

bool WriteThenRename(const std::string& path,
                     const std::function<bool(const std::string& part)>& write,
                     std::string* reason) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  // For "dir/name.bmp" the hidden name is "dir/.name.bmp". Without a slash, "." goes in front of
  // the whole path.
  const std::string part = path.substr(0, name) + "." + path.substr(name);
  // Cleared first, so a `write` that fails without setting errno leaves `reason` empty.
  errno = 0;
  if (write(part) && std::rename(part.c_str(), path.c_str()) == 0) return true;
  if (reason) *reason = errno ? std::strerror(errno) : "";
  // The hidden file is removed whether `write` or rename failed. If it was never made, remove
  // fails and that is ignored.
  std::remove(part.c_str());
  return false;
}

std::string LastFileError() {
  // kNotRegular has no strerror text, so it gets its own words.
  if (lastError == kNotRegular) return "not a regular file";
  return std::strerror(lastError);
}

}  // namespace zarn::host
