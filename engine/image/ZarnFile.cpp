/*
 * Wraps a Win32 file handle, with INVALID_HANDLE_VALUE marking a closed file so that every call on
 * it returns early. Open closes any handle already held before making a new one, and the
 * destructor closes whatever is left. The typed reads and writes turn values into little-endian
 * bytes and pass them through Read and Write, so their results count bytes the same way.
 */
#include "image/ZarnFile.h"

#include <type_traits>

namespace {

// Typed values are little-endian whatever the machine; a value that cannot be read whole is 0.
template <typename T>
T ReadValue(ZarnFile& file) {
  unsigned char bytes[sizeof(T)] = {};
  // A short read, such as 2 of 4 bytes at the end of the file, gives 0 rather than a partial
  // value.
  if (file.Read(bytes, sizeof(T)) != sizeof(T)) return T(0);
  uint64_t v = 0;
  // Byte i lands at bit 8 * i: bytes 01 02 read as int16 give 0x0201.
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return static_cast<T>(v);
}

template <typename T>
DWORD WriteValue(ZarnFile& file, T value) {
  unsigned char bytes[sizeof(T)];
  // Going through the unsigned type of the same width means -2 as int16 is written as FE FF.
  const auto v = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  return file.Write(bytes, sizeof(T));
}

}  // namespace

ZarnFile::ZarnFile() : handle(INVALID_HANDLE_VALUE) {}

ZarnFile::~ZarnFile() { Close(); }

int ZarnFile::Open(const char* name, DWORD access, DWORD shareMode, DWORD creationDisposition) {
  // When the open fails, the object is left closed rather than holding the old handle.
  Close();
  handle = CreateFileA(name, access, shareMode, nullptr, creationDisposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  return handle == INVALID_HANDLE_VALUE ? -1 : 0;
}

int ZarnFile::OpenRead(const char* name) {
  return Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

// OPEN_ALWAYS creates a missing file and keeps an existing one without truncating it, so writes
// overwrite it from the start.
int ZarnFile::OpenWrite(const char* name) { return Open(name, GENERIC_WRITE, 0, OPEN_ALWAYS); }

int ZarnFile::OpenReadWrite(const char* name) {
  return Open(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
}

void ZarnFile::Close() {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  // Resetting the handle lets Close run again, as the destructor does after an explicit Close.
  handle = INVALID_HANDLE_VALUE;
}

DWORD ZarnFile::Tell() {
  if (handle == INVALID_HANDLE_VALUE) return 0;
  // With no high word asked for, only the low 32 bits of the position come back.
  return SetFilePointer(handle, 0, nullptr, FILE_CURRENT);
}

DWORD ZarnFile::Seek(LONG distance, DWORD moveMethod) {
  if (handle == INVALID_HANDLE_VALUE) return 0;
  return SetFilePointer(handle, distance, nullptr, moveMethod);
}

void ZarnFile::SeekToStart() {
  if (handle != INVALID_HANDLE_VALUE) Seek(0, FILE_BEGIN);
}

void ZarnFile::SeekToEnd() {
  if (handle != INVALID_HANDLE_VALUE) Seek(0, FILE_END);
}

DWORD ZarnFile::GetSize() {
  if (handle == INVALID_HANDLE_VALUE) return 0;
  return GetFileSize(handle, nullptr);
}

DWORD ZarnFile::Read(void* buffer, DWORD count) {
  if (handle == INVALID_HANDLE_VALUE) return 0;
  DWORD done = 0;
  // A failed ReadFile counts as nothing read.
  if (!ReadFile(handle, buffer, count, &done, nullptr)) return 0;
  return done;
}

DWORD ZarnFile::Write(const void* buffer, DWORD count) {
  if (handle == INVALID_HANDLE_VALUE) return 0;
  DWORD done = 0;
  if (!WriteFile(handle, buffer, count, &done, nullptr)) return 0;
  return done;
}

// Each width is fixed, so ReadLong always takes 4 bytes whatever the platform's LONG is.
char ZarnFile::ReadChar() { return ReadValue<char>(*this); }
unsigned char ZarnFile::ReadUChar() { return ReadValue<unsigned char>(*this); }
short ZarnFile::ReadShort() { return ReadValue<int16_t>(*this); }
unsigned short ZarnFile::ReadUShort() { return ReadValue<uint16_t>(*this); }
LONG ZarnFile::ReadLong() { return ReadValue<int32_t>(*this); }
ULONG ZarnFile::ReadULong() { return ReadValue<uint32_t>(*this); }
int64_t ZarnFile::ReadInt64() { return ReadValue<int64_t>(*this); }
uint64_t ZarnFile::ReadUInt64() { return ReadValue<uint64_t>(*this); }

DWORD ZarnFile::WriteChar(char value) { return WriteValue(*this, value); }
DWORD ZarnFile::WriteUChar(unsigned char value) { return WriteValue(*this, value); }
DWORD ZarnFile::WriteShort(short value) { return WriteValue<int16_t>(*this, value); }
DWORD ZarnFile::WriteUShort(unsigned short value) { return WriteValue<uint16_t>(*this, value); }
DWORD ZarnFile::WriteLong(LONG value) { return WriteValue<int32_t>(*this, value); }
DWORD ZarnFile::WriteULong(ULONG value) { return WriteValue<uint32_t>(*this, value); }
DWORD ZarnFile::WriteInt64(int64_t value) { return WriteValue(*this, value); }
DWORD ZarnFile::WriteUInt64(uint64_t value) { return WriteValue(*this, value); }
