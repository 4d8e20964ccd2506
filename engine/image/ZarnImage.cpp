#include "image/ZarnImage.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "image/ZarnFile.h"
#include "image/ZarnImageBMP.h"
#include "image/ZarnImageJPG.h"
#include "image/ZarnImagePCX.h"
#include "image/ZarnImagePSD.h"
#include "image/ZarnImageTGA.h"
#include "platform/diagnostics.h"

namespace {

constexpr int kHeadBytes = 256;
constexpr int kTailBytes = 64;
// The largest picture file read into memory.
constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

std::unique_ptr<ZarnImageBase> MakeReader(int imageType) {
  switch (imageType) {
    case ZarnImageTypeBMP: return std::unique_ptr<ZarnImageBase>(new (std::nothrow) ZarnImageBMP);
    case ZarnImageTypePSD: return std::unique_ptr<ZarnImageBase>(new (std::nothrow) ZarnImagePSD);
    case ZarnImageTypeTGA: return std::unique_ptr<ZarnImageBase>(new (std::nothrow) ZarnImageTGA);
    case ZarnImageTypePCX: return std::unique_ptr<ZarnImageBase>(new (std::nothrow) ZarnImagePCX);
    case ZarnImageTypeJPG: return std::unique_ptr<ZarnImageBase>(new (std::nothrow) ZarnImageJPG);
    default: return nullptr;
  }
}

// A zeroed buffer of count bytes, or null when the count is not a picture file's.
std::unique_ptr<BYTE[]> FileBuffer(int64_t count) {
  if (count <= 0 || count > kMaxFileBytes) return nullptr;
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[static_cast<size_t>(count)]());
}

// A failed load tells what it read and why.
IDirectDrawSurface7* Reported(IDirectDrawSurface7* surface, zarn::LoadReport& report) {
  if (!surface) report.Failed();
  return surface;
}

}  // namespace

int ZarnImage::DetectImageType(int size, const BYTE* data) {
  if (!data || size <= 0) return ZarnImageTypeDetect;
  const int headLength = size < kHeadBytes ? size : kHeadBytes;
  const int tailLength = size < kTailBytes ? size : kTailBytes;
  const BYTE* tail = data + size - tailLength;
  // The order matters: a file that ends in the TGA footer is TGA whatever it begins with.
  ZarnImageTGA tga;
  ZarnImageBMP bmp;
  ZarnImagePSD psd;
  ZarnImagePCX pcx;
  ZarnImageJPG jpg;
  const std::pair<ZarnImageBase*, int> readers[] = {
      {&tga, ZarnImageTypeTGA}, {&bmp, ZarnImageTypeBMP}, {&psd, ZarnImageTypePSD},
      {&pcx, ZarnImageTypePCX}, {&jpg, ZarnImageTypeJPG},
  };
  for (const auto& r : readers) {
    if (r.first->CheckSignature(data, headLength, tail, tailLength)) return r.second;
  }
  return ZarnImageTypeDetect;
}

IDirectDrawSurface7* ZarnImage::Decode(IDirectDraw7* directDraw, int size, const BYTE* data,
                                       BYTE memoryType, int imageType) {
  // Called by the other forms too, which then name what they read instead.
  auto report = zarn::LoadReport::Bytes("picture", "from memory");
  if (imageType == ZarnImageTypeDetect) {
    imageType = DetectImageType(size, data);
    if (imageType == ZarnImageTypeDetect) {
      OutputDebugStringA("Error: ZarnImage - Unsupported Image type.");
      zarn::Refuse(data && size > 0 ? zarn::Refusal::kUnsupported : zarn::Refusal::kCutShort);
      report.Failed();
      return nullptr;
    }
  }
  if (!data || size <= 0) return nullptr;
  std::unique_ptr<ZarnImageBase> reader = MakeReader(imageType);
  if (!reader) return nullptr;
  return Reported(reader->ReadImage(directDraw, size, data, memoryType), report);
}

IDirectDrawSurface7* ZarnImage::ReadImage(IDirectDraw7* directDraw, int size, const BYTE* data,
                                          BYTE memoryType, int imageType) {
  return Decode(directDraw, size, data, memoryType, imageType);
}

IDirectDrawSurface7* ZarnImage::ReadImage(IDirectDraw7* directDraw, const char* fileName,
                                          BYTE memoryType, int imageType) {
  ZarnFile file;
  // The file service names a file it cannot open or read.
  if (file.OpenRead(fileName) != 0) return nullptr;
  auto report = zarn::LoadReport::File("picture", fileName);
  const DWORD length = file.GetSize();
  // An empty file is a picture of no known type.
  if (length == 0) return Reported(Decode(directDraw, 0, nullptr, memoryType, imageType), report);
  std::unique_ptr<BYTE[]> buffer = FileBuffer(length);
  if (!buffer) {
    zarn::Refuse(length > kMaxFileBytes ? zarn::Refusal::kTooLarge : zarn::Refusal::kOutOfMemory);
    return Reported(nullptr, report);
  }
  const DWORD got = file.Read(buffer.get(), length);
  if (got != length) {
    // Shorter than its length said a moment ago (a failed read the file service names).
    if (got > 0) zarn::Refuse(zarn::Refusal::kCutShort);
    return Reported(nullptr, report);
  }
  file.Close();
  return Reported(Decode(directDraw, static_cast<int>(length), buffer.get(), memoryType, imageType),
                  report);
}

IDirectDrawSurface7* ZarnImage::ReadImage(IDirectDraw7* directDraw, int size, ZarnFile* file,
                                          BYTE memoryType, int imageType) {
  if (!file || size < 0) return nullptr;
  auto report = zarn::LoadReport::Bytes("picture", "from an open file");
  int64_t count = size;
  if (count == 0) {
    // The whole length, wherever the file stands: what lies before the position is not read,
    // and the unread end of the buffer stays zero.
    const DWORD position = file->Tell();
    count = file->GetSize();
    file->Seek(static_cast<LONG>(position), FILE_BEGIN);
  }
  std::unique_ptr<BYTE[]> buffer = FileBuffer(count);
  if (!buffer || file->Read(buffer.get(), static_cast<DWORD>(count)) == 0) return nullptr;
  return Reported(Decode(directDraw, static_cast<int>(count), buffer.get(), memoryType, imageType),
                  report);
}

IDirectDrawSurface7* ZarnImage::ReadImage(IDirectDraw7* directDraw, int size, FILE* stream,
                                          BYTE memoryType, int imageType) {
  if (!stream || size < 0) return nullptr;
  auto report = zarn::LoadReport::Bytes("picture", "from a stream");
  int64_t count = size;
  if (count == 0) {
    const long position = std::ftell(stream);
    if (position < 0 || std::ferror(stream)) return nullptr;
    if (std::fseek(stream, 0, SEEK_END) != 0 || std::ferror(stream)) return nullptr;
    const long end = std::ftell(stream);
    if (end < 0 || std::ferror(stream)) return nullptr;
    if (std::fseek(stream, position, SEEK_SET) != 0 || std::ferror(stream)) return nullptr;
    count = end;
  }
  std::unique_ptr<BYTE[]> buffer = FileBuffer(count);
  if (!buffer) return nullptr;
  const size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(count), stream);
  if (std::ferror(stream) || got == 0) return nullptr;
  return Reported(Decode(directDraw, static_cast<int>(count), buffer.get(), memoryType, imageType),
                  report);
}
