/*
 * Implements the tile sheet. Create loads a surface through the base class, then Cut divides its
 * picture into block rectangles numbered row by row. Cell values >= 0 name blocks directly, while
 * negative values name animations, which GetAnimTile resolves against the one tick that
 * NextAnimTick advances. DrawTile blits one resolved block by draw type, and Batch locks both
 * surfaces once to copy many blocks' pixels itself. LoadAnims and SaveAnims move the animation
 * table as a count followed by 24-byte little-endian records, each followed by its frame list.
 */
#include "sprite/ZarnTile.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/pixels/copy.h"

namespace {

// One saved animation record is six 4-byte fields, including the unused pointer slot at offset 16.
constexpr int kRecordBytes = 24;

// Assembles bytes least significant first, whatever the host's byte order: bytes 01 02 00 00 give
// 0x0201 = 513.
int32_t ReadLE32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

void WriteLE32(unsigned char* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// On a short read *out is left untouched and false is returned.
bool ReadInt(FILE* stream, int32_t* out) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, stream) != 4) return false;
  *out = ReadLE32(bytes);
  return true;
}

bool WriteInt(FILE* stream, int32_t value) {
  unsigned char bytes[4];
  WriteLE32(bytes, value);
  return std::fwrite(bytes, 1, 4, stream) == 4;
}

// Null when the allocation fails. Both callers ensure count >= 1.
int32_t* CopyFrames(const int32_t* frames, int count) {
  int32_t* copy = new (std::nothrow) int32_t[count];
  if (copy) std::memcpy(copy, frames, sizeof(int32_t) * static_cast<size_t>(count));
  return copy;
}

// A damaged block loads nothing: what was read so far is freed here.
struct PendingAnims {
  std::vector<TileAnim> anims;
  // Frees every frames array collected so far. LoadAnims clears the vector once the table owns
  // them, so a successful load frees nothing here.
  ~PendingAnims() {
    for (TileAnim& a : anims) delete[] a.frames;
  }
};

}  // namespace

ZarnTile::ZarnTile()
    : anims(nullptr),
      animCount(0),
      tick(0),
      blockWidth(0),
      blockHeight(0),
      blockCount(0),
      blocksPerRow(0),
      blocksPerColumn(0),
      blockRects(nullptr) {}

// The sheet owns blockRects and every animation's frames array.
ZarnTile::~ZarnTile() {
  delete[] blockRects;
  FreeAnims();
}

// Leaves an empty table with a null pointer, so a later call, or the destructor after LoadAnims,
// frees nothing twice.
void ZarnTile::FreeAnims() {
  for (int i = 0; i < animCount; ++i) delete[] anims[i].frames;
  delete[] anims;
  anims = nullptr;
  animCount = 0;
}

// Arguments are checked before the base surface is made. When Cut then fails, the surface stays as
// it was made.
int ZarnTile::Create(ZarnScreen* screen, const char* file, int bw, int bh, int count,
                     BYTE memType) {
  if (!file || bw < 1 || bh < 1 || count < 0) return 0;
  if (ZarnSurface::Create(screen, file, memType) < 0) return 0;
  return Cut(bw, bh, count);
}

int ZarnTile::Create(ZarnScreen* screen, LONG size, ZarnFile* file, int bw, int bh, int count,
                     BYTE memType) {
  if (!file || bw < 1 || bh < 1 || count < 0) return 0;
  if (ZarnSurface::Create(screen, size, file, memType) < 0) return 0;
  return Cut(bw, bh, count);
}

int ZarnTile::Create(ZarnScreen* screen, LONG size, void* memory, int bw, int bh, int count,
                     BYTE memType) {
  if (!memory || bw < 1 || bh < 1 || count < 0) return 0;
  if (ZarnSurface::Create(screen, size, static_cast<const void*>(memory), memType) < 0) return 0;
  return Cut(bw, bh, count);
}

// Example: a 100x64 picture with 32x32 blocks and count 0 gives perRow 3, perColumn 2 and count 6.
// The rectangles start at x 0, 32 and 64 on y 0, and at x 0, 32 and 64 on y 32.
int ZarnTile::Cut(int bw, int bh, int count) {
  const int perRow = width / bw, perColumn = height / bh;
  if (count == 0) count = perRow * perColumn;  // at most the picture's pixel count
  // The row test compares unsigned, so blocks wider than the picture all stay in row 0. Every
  // rectangle must fit in the coordinate range: a cut reaching past it is refused.
  const bool oneRow = bw > width;
  // oneRow also keeps perRow, which is 0 then, out of the division. Example: width 20, bw 32 and
  // count 3 put blocks at x 0, 32 and 64, reaching 96.
  const int64_t rowsUsed = oneRow ? 1 : (int64_t{count} + perRow - 1) / perRow;
  const int64_t reachX = oneRow ? int64_t{count} * bw : width;
  if (reachX > INT32_MAX || rowsUsed * bh > INT32_MAX) return 0;
  // The array is zero-initialised. A count that resolves to 0 still gets a non-null zero-length
  // array.
  RECT* rects = new (std::nothrow) RECT[static_cast<size_t>(count)]();
  if (!rects) return 0;
  // The fields change only after every refusal point, so a refused cut keeps the previous cut
  // whole.
  blockWidth = bw;
  blockHeight = bh;
  blocksPerRow = perRow;
  blocksPerColumn = perColumn;
  delete[] blockRects;
  blockRects = rects;
  blockCount = count;
  // For the 100-wide example lastX is 68: after the block at 64, x becomes 96 > 68 and the next
  // block wraps to the next row.
  const uint32_t lastX = static_cast<uint32_t>(width - bw);
  int x = 0, y = 0;
  for (int b = 0; b < count; ++b) {
    if (static_cast<uint32_t>(x) > lastX) {
      x = 0;
      y += bh;
    }
    blockRects[b] = RECT{x, y, x + bw, y + bh};
    x += bw;
  }
  return 1;
}

RECT* ZarnTile::GetBlockRect(int block) {
  if (block < 0 || block >= blockCount || !blockRects) return nullptr;
  return &blockRects[block];
}

// The caller's frames are copied, so the caller keeps its array. Block numbers are not checked
// against the sheet here.
int ZarnTile::AddAnim(int delay, int pause, int reserved, int pingPong, const int* frames,
                      int frameCount) {
  // A delay below 1 or an empty list would leave the clock nothing to divide by.
  if (delay < 1 || frameCount < 1 || !frames) return 0;
  TileAnim* table = new (std::nothrow) TileAnim[static_cast<size_t>(animCount) + 1];
  if (!table) return 0;
  int32_t* copy = CopyFrames(frames, frameCount);
  if (!copy) {
    delete[] table;
    return 0;
  }
  // The entries are copied as plain structs, so each frames pointer moves to the new table.
  // Deleting the old array afterwards frees only the array, not the frames.
  for (int i = 0; i < animCount; ++i) table[i] = anims[i];
  table[animCount] = TileAnim{delay, pause, reserved, pingPong, copy, frameCount};
  delete[] anims;
  anims = table;
  return ++animCount;
}

// Example: first 4 and count 3 add the frames {4, 5, 6}.
int ZarnTile::AddAnimRange(int delay, int pause, int reserved, int pingPong, int first, int count) {
  // A range reaching past the largest int has no last block.
  if (count < 1 || int64_t{first} + count - 1 > INT32_MAX) return 0;
  int* frames = new (std::nothrow) int[static_cast<size_t>(count)];
  if (!frames) return 0;
  for (int i = 0; i < count; ++i) frames[i] = first + i;
  const int made = AddAnim(delay, pause, reserved, pingPong, frames, count);
  delete[] frames;
  return made ? animCount : 0;
}

// pos may equal frameCount to append. Example: frames {4, 5}, pos 1 and block 9 give {4, 9, 5}.
int ZarnTile::InsertAnimFrame(int anim, int pos, int block) {
  if (anim < 0 || anim >= animCount) return 0;
  TileAnim& a = anims[anim];
  if (pos < 0 || pos > a.frameCount) return 0;
  int32_t* frames = new (std::nothrow) int32_t[static_cast<size_t>(a.frameCount) + 1];
  if (!frames) return 0;
  for (int i = 0; i < pos; ++i) frames[i] = a.frames[i];
  frames[pos] = block;
  for (int i = pos; i < a.frameCount; ++i) frames[i + 1] = a.frames[i];
  delete[] a.frames;
  a.frames = frames;
  ++a.frameCount;
  return 1;
}

// Later animations move down one place, so a cell value -1 - i for i > anim afterwards names the
// next animation. Removing the only animation leaves a null table.
int ZarnTile::RemoveAnim(int anim) {
  if (anim < 0 || anim >= animCount) return 0;
  TileAnim* table = nullptr;
  if (animCount > 1) {
    table = new (std::nothrow) TileAnim[static_cast<size_t>(animCount) - 1];
    if (!table) return 0;
    for (int i = 0, j = 0; i < animCount; ++i)
      if (i != anim) table[j++] = anims[i];
  }
  delete[] anims[anim].frames;
  delete[] anims;
  anims = table;
  --animCount;
  return 1;
}

int ZarnTile::RemoveAnimFrame(int anim, int pos) {
  if (anim < 0 || anim >= animCount) return 0;
  TileAnim& a = anims[anim];
  // The last frame stays, so every animation keeps frameCount >= 1, which GetAnimTile indexes.
  if (pos < 0 || pos >= a.frameCount || a.frameCount <= 1) return 0;
  int32_t* frames = new (std::nothrow) int32_t[static_cast<size_t>(a.frameCount) - 1];
  if (!frames) return 0;
  for (int i = 0, j = 0; i < a.frameCount; ++i)
    if (i != pos) frames[j++] = a.frames[i];
  delete[] a.frames;
  a.frames = frames;
  --a.frameCount;
  return 1;
}

// Example: value -1 is animation 0. With frames {4, 5, 6}, delay 2, pause 1 and pingPong set, n is
// 3 and cycle is 5. Tick 7 gives step 3 and s 3, so t is 1 and block 5 is returned.
int ZarnTile::GetAnimTile(int value) {
  if (value >= 0) return value;
  // -1 - value cannot overflow for any negative int.
  const int a = -1 - value;
  if (a >= animCount) return 0;
  const TileAnim& anim = anims[a];
  // Wide arithmetic: a loaded pause may be any int.
  const int64_t n = anim.frameCount;
  // tick never goes below 0 and delay is at least 1, so step and s are never negative.
  const int64_t step = tick / anim.delay;
  const int64_t cycle = anim.pingPong ? 2 * n - 2 + anim.pause : n + anim.pause;
  // A single ping-pong frame without pause, or a negative pause, leaves no cycle to run.
  if (cycle <= 0) return anim.frames[0];
  const int64_t s = step % cycle;
  if (s < n) return anim.frames[s];
  const int64_t t = 2 * n - 2 - s;
  return anim.pingPong && t >= 0 ? anim.frames[t] : anim.frames[0];
}

// Value 0 is an empty cell. Values at or above blockCount come back undrawn, and the resolved
// block is checked again because animation frames are never checked against the sheet.
int ZarnTile::DrawTile(int x, int y, ZarnSurface* dest, int drawType, int value) {
  if (value == 0) return 0;
  if (value >= blockCount) return value;
  const int b = GetAnimTile(value);
  if (b < 0 || b >= blockCount || !dest) return b;
  const RECT* src = &blockRects[b];
  switch (drawType) {
    case 0: return BlitOpaque(dest, x, y, src);
    case 2: return BlitOpaqueHalf(dest, x, y, src);
    case 11: return BlitOpaqueBlend(dest, x, y, src, 25);
    case 100: return BlitKeyed(dest, x, y, src);
    case 102: return BlitKeyedHalf(dest, x, y, src);
    case 111: return BlitKeyedBlend(dest, x, y, src, 25);
    default: return b;
  }
}

// The clock is ignored: an animation shows its first frame, which then passes through all of
// DrawTile's checks.
void ZarnTile::DrawTileFirstFrame(int x, int y, ZarnSurface* dest, int drawType, int value) {
  if (value == 0) return;
  if (value < 0) {
    const int a = -1 - value;
    if (a >= animCount) return;
    value = anims[a].frames[0];
  }
  DrawTile(x, y, dest, drawType, value);
}

// Every early return leaves ready false, so the destructor unlocks nothing.
ZarnTile::Batch::Batch(ZarnTile* sheet, ZarnSurface* dest, int drawType)
    : sheet(sheet), dest(dest), keyed(drawType == 100) {
  if ((drawType != 0 && drawType != 100) || !sheet || !dest || dest == sheet) return;
  IDirectDrawSurface7* from = sheet->GetDDS();
  IDirectDrawSurface7* to = dest->GetDDS();
  if (!from || !to || from->IsLost() != DD_OK || to->IsLost() != DD_OK) return;
  // A surface already locked or holding a device context is busy for the display's blit.
  if (sheet->GetLockCount() > 0 || dest->GetLockCount() > 0) return;
  DDPIXELFORMAT a{}, b{};
  a.dwSize = b.dwSize = sizeof(DDPIXELFORMAT);
  // The formats must match byte for byte, so that a raw copy of rows gives the pixels the
  // display's blit would.
  if (from->GetPixelFormat(&a) != DD_OK || to->GetPixelFormat(&b) != DD_OK ||
      std::memcmp(&a, &b, sizeof a) != 0)
    return;
  // Example: 16 bits per pixel give 2 bytes. Formats below 8 bits give 0 and are refused.
  bytes = static_cast<int>(a.dwRGBBitCount / 8);
  if (bytes < 1 || bytes > 4) return;
  IDirectDrawClipper* clipper = nullptr;
  // Any result other than "no clipper", success included, refuses the batch. The clipper's
  // reference is released first.
  if (to->GetClipper(&clipper) != DDERR_NOCLIPPERATTACHED) {
    if (clipper) clipper->Release();
    return;
  }
  if (keyed) {
    // The display's key, which the keyed blit compares with; a sheet drawn keyed for the first
    // time has none yet, and its blit sets one.
    DDCOLORKEY k;
    if (from->GetColorKey(DDCKEY_SRCBLT, &k) != DD_OK) return;
    key = zarn::pixels::KeyRangeOf(bytes, k.dwColorSpaceLowValue, k.dwColorSpaceHighValue);
  }
  // Drawing is allowed only when LockBoth reports 0.
  ready = LockBoth(sheet, dest) == 0;
}

ZarnTile::Batch::~Batch() {
  if (ready) UnlockBoth(sheet, dest);
}

// The checks mirror DrawTile. The qualified call uses this class's GetAnimTile directly, never a
// subclass override.
void ZarnTile::Batch::Draw(int x, int y, int value) {
  if (!ready || value == 0 || value >= sheet->blockCount) return;
  const int b = sheet->ZarnTile::GetAnimTile(value);
  if (b < 0 || b >= sheet->blockCount) return;
  RECT src = sheet->blockRects[b];
  // ClipBlit may move x, y and src. False means nothing is left to copy.
  if (!sheet->ClipBlit(dest, &x, &y, &src)) return;
  const int w = src.right - src.left, h = src.bottom - src.top;
  // Example: pitch 640, bytes 2 and src at (32, 16) give an offset of 16 * 640 + 32 * 2 = 10304.
  // Widening to ptrdiff_t keeps large offsets out of int arithmetic.
  const uint8_t* s = static_cast<const uint8_t*>(sheet->GetSurfacePointer()) +
                     static_cast<ptrdiff_t>(src.top) * sheet->GetPitch() +
                     static_cast<ptrdiff_t>(src.left) * bytes;
  uint8_t* d = static_cast<uint8_t*>(dest->GetSurfacePointer()) +
               static_cast<ptrdiff_t>(y) * dest->GetPitch() + static_cast<ptrdiff_t>(x) * bytes;
  if (keyed)
    zarn::pixels::CopyKeyed(d, dest->GetPitch(), s, sheet->GetPitch(), w, h, bytes, key);
  else
    zarn::pixels::CopyRows(d, dest->GetPitch(), s, sheet->GetPitch(),
                           static_cast<size_t>(w) * bytes, h);
}

// Every animation of the sheet shares this one clock, so one call advances them all.
void ZarnTile::NextAnimTick() {
  // Wrapping to 0 instead of past the largest int keeps every step count non-negative.
  tick = tick == INT32_MAX ? 0 : tick + 1;
}

int ZarnTile::LoadAnims(FILE* stream) {
  // The table is replaced only once the whole block has been read: a damaged block leaves
  // the animations as they were.
  if (!stream || std::feof(stream)) {
    // A null or already-ended stream counts as a file with no animation block: the table is
    // emptied and the load succeeds.
    FreeAnims();
    return 1;
  }
  unsigned char head[4];
  const size_t got = std::fread(head, 1, 4, stream);
  if (got == 0) {  // the file ended right after the cells
    FreeAnims();
    return 1;
  }
  using zarn::Refusal;
  using zarn::Refuse;
  // One to three bytes means the count itself was cut short.
  if (got != 4) return Refuse(Refusal::kCutShort);
  const int32_t count = ReadLE32(head);
  if (count < 0) return Refuse(Refusal::kDamaged);
  // Records are taken one by one as the stream really holds them, so a lying count meets the
  // end of the stream instead of a huge allocation.
  PendingAnims pending;
  for (int32_t i = 0; i < count; ++i) {
    unsigned char record[kRecordBytes];
    if (std::fread(record, 1, kRecordBytes, stream) != kRecordBytes)
      return Refuse(Refusal::kCutShort);
    // The fields are delay, pause, reserved and pingPong, then the ignored pointer slot at offset
    // 16, then frameCount at offset 20.
    TileAnim a{ReadLE32(record), ReadLE32(record + 4), ReadLE32(record + 8), ReadLE32(record + 12),
               nullptr,          ReadLE32(record + 20)};
    if (a.delay < 1 || a.frameCount < 1) return Refuse(Refusal::kDamaged);
    std::vector<int32_t> frames;
    constexpr int32_t kChunk = 1024;
    // Frames are read in chunks of 1024, so the vector grows only as data really arrives. Example:
    // frameCount 2500 reads 1024, 1024, then 452.
    for (int32_t done = 0; done < a.frameCount;) {
      const int32_t n = a.frameCount - done < kChunk ? a.frameCount - done : kChunk;
      frames.resize(static_cast<size_t>(done) + static_cast<size_t>(n));
      for (int32_t k = 0; k < n; ++k)
        if (!ReadInt(stream, &frames[static_cast<size_t>(done) + static_cast<size_t>(k)]))
          return Refuse(Refusal::kCutShort);
      done += n;
    }
    a.frames = CopyFrames(frames.data(), a.frameCount);
    if (!a.frames) return Refuse(Refusal::kOutOfMemory);
    pending.anims.push_back(a);
  }
  // A count of 0 leaves a null table and animCount 0.
  TileAnim* table = nullptr;
  if (count > 0) {
    table = new (std::nothrow) TileAnim[static_cast<size_t>(count)];
    if (!table) return Refuse(Refusal::kOutOfMemory);
    for (int32_t i = 0; i < count; ++i) table[i] = pending.anims[static_cast<size_t>(i)];
  }
  // Clearing before the function returns keeps PendingAnims' destructor from freeing frames the
  // new table now owns.
  pending.anims.clear();  // the table owns the frames now
  FreeAnims();
  anims = table;
  animCount = count;
  return 1;
}

// The layout written is the one LoadAnims reads. A failed write returns 0 with part of the block
// already in the stream.
int ZarnTile::SaveAnims(FILE* stream) {
  if (!stream) return 0;
  if (!WriteInt(stream, animCount)) return 0;
  for (int i = 0; i < animCount; ++i) {
    const TileAnim& a = anims[i];
    unsigned char record[kRecordBytes];
    WriteLE32(record, a.delay);
    WriteLE32(record + 4, a.pause);
    WriteLE32(record + 8, a.reserved);
    WriteLE32(record + 12, a.pingPong);
    WriteLE32(record + 16, 0);  // the frames pointer's slot; readers ignore it
    WriteLE32(record + 20, a.frameCount);
    if (std::fwrite(record, 1, kRecordBytes, stream) != kRecordBytes) return 0;
    for (int k = 0; k < a.frameCount; ++k)
      if (!WriteInt(stream, a.frames[k])) return 0;
  }
  return 1;
}

int ZarnTile::GetAnimCount() { return animCount; }

// The pointer is into the table itself. Any AddAnim, RemoveAnim or LoadAnims that replaces the
// table leaves it dangling.
TileAnim* ZarnTile::GetAnim(int i) {
  if (i < 0 || i >= animCount) return nullptr;
  return &anims[i];
}
