// A thin wrapper of a file handle. Every operation on a closed file is harmless; the counting
// reads and writes then give 0. Typed values are little-endian.
#pragma once

#include <cstdint>

#include "platform/win32.h"

class ZarnFile {
 public:
  ZarnFile();
  virtual ~ZarnFile();

  int Open(const char* name, DWORD access, DWORD shareMode, DWORD creationDisposition);
  int OpenRead(const char* name);
  int OpenWrite(const char* name);
  int OpenReadWrite(const char* name);
  void Close();

  DWORD Tell();
  DWORD Seek(LONG distance, DWORD moveMethod);
  void SeekToStart();
  void SeekToEnd();
  DWORD GetSize();

  DWORD Read(void* buffer, DWORD count);
  DWORD Write(const void* buffer, DWORD count);

  char ReadChar();
  unsigned char ReadUChar();
  short ReadShort();
  unsigned short ReadUShort();
  LONG ReadLong();
  ULONG ReadULong();
  int64_t ReadInt64();
  uint64_t ReadUInt64();

  DWORD WriteChar(char value);
  DWORD WriteUChar(unsigned char value);
  DWORD WriteShort(short value);
  DWORD WriteUShort(unsigned short value);
  DWORD WriteLong(LONG value);
  DWORD WriteULong(ULONG value);
  DWORD WriteInt64(int64_t value);
  DWORD WriteUInt64(uint64_t value);

 private:
  HANDLE handle;
};
