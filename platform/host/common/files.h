// Plain file access on the real machine (POSIX), for the platform's file services. Reads and
// writes move the whole count unless the file ends or the call fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zarn::host {

enum class FileCreate {
  New,           // create; fail when the file exists
  Always,        // create or truncate
  Existing,      // open; fail when the file is missing
  OpenOrCreate,  // open, creating it empty when missing; never truncates
  Truncate,      // open an existing file and truncate it
};

// A descriptor, or -1. Directories and other non-regular files are refused (a named pipe
// without a writer among them, without waiting for one).
int OpenFile(const char* path, bool read, bool write, FileCreate create);
void CloseFile(int fd);

// Bytes moved (fewer only at the end of the file), or -1 on failure.
int64_t ReadFully(int fd, void* buffer, size_t count);
int64_t WriteFully(int fd, const void* buffer, size_t count);

enum class SeekFrom { Start, Current, End };
// The new position, or -1 (a negative result position fails and leaves the position).
int64_t SeekFile(int fd, int64_t offset, SeekFrom from);
// The length, or -1.
int64_t FileLength(int fd);

bool RemoveFile(const char* path);

// Makes the folder `path` and every folder above it that is missing; true when it is there
// afterwards. Otherwise `reason` says why, in the system's words.
bool MakeFolders(const std::string& path, std::string* reason);

// Writes the file at `path` under a hidden name beside it (".name"), then renames it into
// place, so that whoever watches the folder only ever finds it whole. `write` writes the file
// at the path it is given. False when either step fails, with nothing left under the hidden
// name; `reason` then says why in the system's words, or is empty when `write` failed
// without a system error.
bool WriteThenRename(const std::string& path,
                     const std::function<bool(const std::string& part)>& write,
                     std::string* reason);

// Why the last failed OpenFile, ReadFully or WriteFully of this thread failed, in the
// system's words ("No such file or directory").
std::string LastFileError();

}  // namespace zarn::host
