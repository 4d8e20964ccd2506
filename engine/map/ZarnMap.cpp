#include "map/ZarnMap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "display/ZarnScreen.h"
#include "display/ZarnSurface.h"
#include "platform/diagnostics.h"
#include "platform/temporary_file.h"
#include "platform/win32.h"
#include "sprite/Saturate.h"
#include "sprite/ZarnTile.h"

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

using zarn::Saturate;

// Cells across a length, rounded up.
int CountUp(int length, int tile) { return length / tile + (length % tile ? 1 : 0); }

int32_t ReadLE32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

bool WriteInt(FILE* file, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  return std::fwrite(b, 1, 4, file) == 4;
}

// Bytes from the stream's position to its end; -1 when the stream cannot tell.
int64_t BytesLeft(FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return static_cast<int64_t>(end) - here;
}

// The bytes of a file to be written.
struct Span {
  const unsigned char* data;
  size_t size;
};

// Moves the handle to `at` from the file's start.
bool SeekTo(HANDLE file, uint64_t at) {
  LONG high = static_cast<LONG>(at >> 32);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(at & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low) == at;
}

// Bounded pieces, so that every call's count fits a DWORD.
constexpr size_t kPiece = size_t(1) << 16;

// All `size` bytes at `data` through `move` (ReadFile or WriteFile) at the handle's position;
// false when a call fails or moves fewer bytes than asked: the file ends, or the disk is full.
template <class Byte, class Move>
bool MoveAll(HANDLE file, Byte* data, uintmax_t size, Move move) {
  while (size > 0) {
    const DWORD n = static_cast<DWORD>(size < kPiece ? size : kPiece);
    DWORD moved = 0;
    if (!move(file, data, n, &moved, nullptr) || moved != n) return false;
    data += n;
    size -= n;
  }
  return true;
}

bool WriteAll(HANDLE file, const unsigned char* data, uintmax_t size) {
  return MoveAll(file, data, size, WriteFile);
}

// `size` bytes from the handle's position into *out; false when the file holds fewer or no
// memory holds them.
bool ReadInto(HANDLE file, uintmax_t size, std::vector<unsigned char>* out) {
  try {
    out->resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return MoveAll(file, out->data(), size, ReadFile);
}

// `bytes` as the whole of the existing file `path`, through the platform's files.
bool WriteFileAt(const std::string& path, Span bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(file, bytes.data, bytes.size);
  CloseHandle(file);
  return written;
}

enum class InPlace { kWritten, kUnchanged, kDamaged };

// Writes `bytes` over the contents of the existing file `path`, so that every name it has shows
// them, and gives it back its old contents when a write fails. Only growing the file takes room
// on the disk, so the part past its old end is written first: a full disk refuses that, and
// cutting the file back undoes it. Overwriting what it held needs no room; should a write fail
// there anyway, the old bytes, read beforehand, are written back.
InPlace Overwrite(const std::string& path, Span bytes) {
  namespace fs = std::filesystem;
  std::error_code error;
  const uintmax_t oldSize = fs::file_size(path, error);
  if (error) return InPlace::kUnchanged;
  const uintmax_t newSize = bytes.size;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return InPlace::kUnchanged;
  // What the new bytes will cover; at most the size of the map itself.
  std::vector<unsigned char> old;
  if (!ReadInto(file, oldSize < newSize ? oldSize : newSize, &old)) {
    CloseHandle(file);
    return InPlace::kUnchanged;
  }
  bool ok = true;
  if (newSize > oldSize)
    ok = SeekTo(file, oldSize) && WriteAll(file, bytes.data + oldSize, newSize - oldSize);
  const bool grown = ok;
  if (ok) ok = SeekTo(file, 0) && WriteAll(file, bytes.data, old.size());
  if (ok && newSize < oldSize) {
    fs::resize_file(path, newSize, error);
    ok = !error;
  }
  if (ok) {
    CloseHandle(file);
    return InPlace::kWritten;
  }
  // Back as it was: its old bytes where the new ones may have gone, and its old length.
  bool back = !grown || (SeekTo(file, 0) && WriteAll(file, old.data(), old.size()));
  CloseHandle(file);
  fs::resize_file(path, oldSize, error);
  back = back && !error;
  return back ? InPlace::kUnchanged : InPlace::kDamaged;
}

}  // namespace

ZarnMap::ZarnMap(ZarnTile* tileSet, ZarnScreen* screen)
    : posX(0),
      posY(0),
      cols(0),
      rows(0),
      tileWidth(0),
      tileHeight(0),
      pixelWidth(0),
      pixelHeight(0),
      viewLeft(0),
      viewTop(0),
      viewCols(0),
      viewRows(0),
      screenWidth(0),
      screenHeight(0),
      cellCount(0),
      cells(nullptr),
      tiles(nullptr),
      wrap(0),
      cellsHeld(0) {
  // The display's size is its back buffer's, full screen and windowed alike.
  ZarnSurface* back = screen ? screen->BackBuffer() : nullptr;
  if (back) {
    screenWidth = back->GetWidth();
    screenHeight = back->GetHeight();
  }
  ZarnMap::SetTileSet(tileSet);
}

ZarnMap::~ZarnMap() {
  delete[] cells;
  tiles = nullptr;
}

void ZarnMap::ViewCountsFromDisplay() {
  if (!HasTileSize()) {
    viewCols = 0;
    viewRows = 0;
    return;
  }
  viewCols = CountUp(screenWidth, tileWidth);
  viewRows = CountUp(screenHeight, tileHeight);
}

int ZarnMap::Create(int newCols, int newRows, int fill) {
  const int64_t count = static_cast<int64_t>(newCols) * newRows;
  const int64_t widthPx = static_cast<int64_t>(tileWidth) * newCols;
  const int64_t heightPx = static_cast<int64_t>(tileHeight) * newRows;
  if (newCols < 0 || newRows < 0 || count > kIntMax || widthPx > kIntMax || heightPx > kIntMax)
    return 0;
  pixelWidth = static_cast<int32_t>(widthPx);
  pixelHeight = static_cast<int32_t>(heightPx);
  cols = newCols;
  rows = newRows;
  ViewCountsFromDisplay();
  cellCount = static_cast<int32_t>(count);
  return CreateCells(cellCount, fill);
}

int ZarnMap::CreateCells(int count, int fill) {
  if (loading && !loading->replaced) {
    loading->cells = cells;
    loading->cellsHeld = cellsHeld;
    loading->replaced = true;
  } else {
    delete[] cells;
  }
  cells = nullptr;
  cellsHeld = 0;
  if (count < 0) return 0;
  if (count == 0) return 1;  // an empty map holds no cells
  cells = new (std::nothrow) ZarnMapCell[static_cast<size_t>(count)];
  if (!cells) return 0;
  cellsHeld = count;
  for (int i = 0; i < count; ++i) cells[i].SetTile(fill);
  return 1;
}

ZarnMapCell* ZarnMap::CellAt(int col, int row) {
  if (!cells || col < 0 || col >= cols || row < 0 || row >= rows) return nullptr;
  const int64_t i = static_cast<int64_t>(row) * cols + col;
  return i < cellsHeld ? &cells[i] : nullptr;
}

int ZarnMap::Load(const char* path) {
  if (!path) return 0;
  auto report = zarn::LoadReport::File("map", path);
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    report.CannotOpen(errno);
    return 0;
  }
  Kept kept{cols, rows, pixelWidth, pixelHeight, viewCols, viewRows, cellCount, nullptr, 0, false};
  loading = &kept;
  int result = ReadFrom(file);
  // The tile set's animations are replaced only by a whole block, so they stay as they were
  // when this fails.
  if (result == 1 && tiles) result = tiles->LoadAnims(file);
  std::fclose(file);
  if (result != 1) {
    report.Failed();
    UndoLoad();
  }
  loading = nullptr;
  if (result == 1) delete[] kept.cells;
  return result;
}

void ZarnMap::UndoLoad() {
  const Kept& kept = *loading;
  cols = kept.cols;
  rows = kept.rows;
  pixelWidth = kept.pixelWidth;
  pixelHeight = kept.pixelHeight;
  viewCols = kept.viewCols;
  viewRows = kept.viewRows;
  cellCount = kept.cellCount;
  if (!kept.replaced) return;
  delete[] cells;
  cells = kept.cells;
  cellsHeld = kept.cellsHeld;
}

int ZarnMap::ReadFrom(FILE* file) {
  if (!file) return 0;
  // Load comes through here, and names its file instead.
  auto report = zarn::LoadReport::Bytes("map", "from a stream");
  const int result = ReadCells(file);
  if (result != 1) report.Failed();
  return result;
}

int ZarnMap::ReadCells(FILE* file) {
  using zarn::Refusal;
  using zarn::Refuse;
  unsigned char head[8];
  if (std::fread(head, 1, 8, file) != 8) return Refuse(Refusal::kCutShort);
  const int32_t newCols = ReadLE32(head), newRows = ReadLE32(head + 4);
  if (newCols < 0 || newRows < 0) return Refuse(Refusal::kDamaged);
  const int64_t left = BytesLeft(file);
  if (left < 0) return ReadCellsUnseekable(file, newCols, newRows);
  // A header promising more cells than the stream holds gets no array of that size.
  if (static_cast<int64_t>(newCols) * newRows > left / 4) return Refuse(Refusal::kCutShort);
  if (!Create(newCols, newRows, 0)) return Refuse(Refusal::kTooLarge);
  for (int i = 0; i < cellsHeld; ++i)
    if (cells[i].ReadFrom(file) != 1) return Refuse(Refusal::kCutShort);
  return 1;
}

int ZarnMap::ReadCellsUnseekable(FILE* file, int newCols, int newRows) {
  const int64_t count = static_cast<int64_t>(newCols) * newRows;
  if (count > kIntMax) return zarn::Refuse(zarn::Refusal::kTooLarge);
  // Read in chunks, so that memory grows only with what the stream really holds.
  std::vector<int32_t> values;
  constexpr int64_t kChunk = 4096;
  unsigned char bytes[kChunk * 4];
  while (static_cast<int64_t>(values.size()) < count) {
    const int64_t n = count - static_cast<int64_t>(values.size()) < kChunk
                          ? count - static_cast<int64_t>(values.size())
                          : kChunk;
    if (std::fread(bytes, 4, static_cast<size_t>(n), file) != static_cast<size_t>(n))
      return zarn::Refuse(zarn::Refusal::kCutShort);
    for (int64_t k = 0; k < n; ++k) values.push_back(ReadLE32(bytes + 4 * k));
  }
  if (!Create(newCols, newRows, 0)) return zarn::Refuse(zarn::Refusal::kTooLarge);
  for (int i = 0; i < cellsHeld; ++i) cells[i].SetTile(values[static_cast<size_t>(i)]);
  return 1;
}

int ZarnMap::Save(const char* path) {
  if (!path) return 0;
  namespace fs = std::filesystem;
  std::error_code error;
  // A link is followed: its target is the file saved.
  fs::path real = path;
  const fs::file_status own = fs::symlink_status(real, error);
  const bool exists = fs::exists(own);
  if (fs::is_symlink(own)) {
    fs::path target = fs::canonical(real, error);
    if (!error) real = target;
  }
  const fs::file_status status = fs::symlink_status(real, error);
  const bool regular = exists && fs::is_regular_file(status);
  // A file this process may not write is not replaced either, as writing it would fail. Opened
  // to append, it is not changed.
  if (regular) {
    FILE* probe = std::fopen(real.c_str(), "ab");
    if (!probe) return 0;
    std::fclose(probe);
  }

  // The new file, whole, before any file is touched: a map that cannot be written changes
  // nothing on the disk.
  char* data = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (!memory) return 0;
  int result = WriteTo(memory);
  if (result && tiles) result = tiles->SaveAnims(memory);
  if (std::fclose(memory) != 0) result = 0;
  const std::unique_ptr<char, void (*)(void*)> held(data, std::free);
  if (!result) return 0;
  const Span bytes{reinterpret_cast<const unsigned char*>(data), size};

  // Anything but a regular file (a device, a pipe, a link to nothing) takes the bytes as a
  // stream.
  if (exists && !regular) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return 0;
    const bool written = std::fwrite(bytes.data, 1, bytes.size, out) == bytes.size;
    return std::fclose(out) == 0 && written ? 1 : 0;
  }

  // A successor is written beside the file first, so that a full disk fails the save before
  // the file is touched. A file with a single name is then replaced by it, with its permission
  // bits; a file with other names is written over in place, so that every name shows the new
  // map. Where the folder takes no new file (or its name leaves no room for one beside it),
  // the file is written in place without it.
  const bool single = !exists || fs::hard_link_count(real, error) == 1;
  int why = 0;
  std::string temp = zarn::CreateTemporaryBeside(real.parent_path(), &why);
  if (temp.empty() && why != EACCES && why != EPERM && why != ENAMETOOLONG && why != EROFS)
    return 0;
  bool replace = single && !temp.empty();
  if (replace && exists) {
    fs::permissions(temp, status.permissions(), error);
    replace = !error;  // a successor without them would change the file: written in place
  }
  if (!temp.empty() && !WriteFileAt(temp, bytes)) {
    std::remove(temp.c_str());
    return 0;
  }
  if (replace) {
    if (std::rename(temp.c_str(), real.c_str()) == 0) return 1;
    std::remove(temp.c_str());
    return 0;
  }
  if (!exists) return 0;  // nothing to write over, and nowhere to write a new file
  const InPlace done = Overwrite(real.string(), bytes);
  if (done == InPlace::kDamaged) {
    // The old map could not be given back: the new one stays beside it, complete, if it could
    // be written there.
    std::string line = "map save: \"" + real.string() + "\" is damaged";
    if (!temp.empty()) line += "; the map is in \"" + temp + "\"";
    OutputDebugStringA((line + "\n").c_str());
    return 0;
  }
  if (!temp.empty()) std::remove(temp.c_str());
  return done == InPlace::kWritten ? 1 : 0;
}

int ZarnMap::WriteTo(FILE* file) {
  if (!file) return 0;
  const int64_t count = static_cast<int64_t>(cols) * rows;
  if (count > cellsHeld) return 0;  // the cells are missing: there is no map to write
  if (!WriteInt(file, cols) || !WriteInt(file, rows)) return 0;
  cellCount = static_cast<int32_t>(count);
  for (int i = 0; i < cellCount; ++i)
    if (cells[i].WriteTo(file) != 1) return 0;
  return 1;
}

void ZarnMap::Clear() {
  for (int i = 0; i < cellsHeld; ++i) cells[i].SetTile(0);
}

void ZarnMap::Fill(int value) {
  for (int i = 0; i < cellsHeld; ++i) cells[i].SetTile(value);
}

void ZarnMap::DrawCells(ZarnSurface* dest, int drawType, int wrapping) {
  if (!dest || !tiles || !HasTileSize() || !cells) return;
  // A sheet that is exactly a ZarnTile draws its own way, without virtual dispatch, and its
  // empty cells, which it would draw as nothing, are passed over.
  const bool plainSheet = typeid(*tiles) == typeid(ZarnTile);
  // Its opaque and keyed cells go straight into both surfaces, locked once for the map.
  ZarnTile::Batch batch(plainSheet ? tiles : nullptr, dest, drawType);
  const int startRow = posY / tileHeight, rowOffset = posY % tileHeight;
  const int startCol = posX / tileWidth, colOffset = posX % tileWidth;
  int row = startRow;
  int64_t y = viewTop;
  for (int64_t j = 0; j < static_cast<int64_t>(viewRows) + 1; ++j) {
    // The row's cells, found once: columns [0, held) of it are in the map and the array;
    // cells outside (a scroll position beyond the map) draw as empty.
    const int64_t rowStart = static_cast<int64_t>(row) * cols;
    int held = 0;
    if (row >= 0 && row < rows && rowStart < cellsHeld)
      held = static_cast<int>(cellsHeld - rowStart < cols ? cellsHeld - rowStart : cols);
    ZarnMapCell* line = held > 0 ? cells + rowStart : nullptr;
    const int top = Saturate(y - rowOffset);
    int col = startCol;
    int64_t x = viewLeft;
    for (int64_t i = 0; i < static_cast<int64_t>(viewCols) + 1; ++i) {
      const int value = col >= 0 && col < held ? line[col].ZarnMapCell::GetTile() : 0;
      if (!plainSheet)
        tiles->DrawTile(Saturate(x - colOffset), top, dest, drawType, value);
      else if (value != 0 && batch.Ready())
        batch.Draw(Saturate(x - colOffset), top, value);
      else if (value != 0)
        tiles->ZarnTile::DrawTile(Saturate(x - colOffset), top, dest, drawType, value);
      ++col;
      x += tileWidth;
      if (col >= cols) {
        if (!wrapping) break;
        col = 0;
      }
    }
    ++row;
    if (row >= rows) {
      if (!wrapping) break;
      row = 0;
    }
    y += tileHeight;
  }
}

void ZarnMap::Draw(ZarnSurface* dest, int drawType, int wrapping) {
  DrawCells(dest, drawType, wrapping);
}

void ZarnMap::DrawKeyed(ZarnSurface* dest) { DrawCells(dest, 100, 1); }

void ZarnMap::DrawClipped(ZarnSurface* dest, const RECT* clip) {
  if (!dest) return;
  const RECT saved = *dest->GetClipRect();
  if (clip) dest->SetClipRect(clip);
  DrawCells(dest, 0, 1);
  *dest->GetClipRect() = saved;
}

void ZarnMap::Animate() {
  if (tiles) tiles->NextAnimTick();
}

void ZarnMap::MoveTo(int x, int y) {
  posX = x;
  posY = y;
}

int ZarnMap::GetPosX() { return posX; }

int ZarnMap::GetPosY() { return posY; }

void ZarnMap::ScrollUp(int n) {
  const int64_t h = static_cast<int64_t>(rows) * tileHeight;
  int64_t p = static_cast<int64_t>(posY) - n;
  if (p < 0) p = wrap ? p + h : 0;
  posY = Saturate(p);
}

void ZarnMap::ScrollDown(int n) {
  const int64_t h = static_cast<int64_t>(rows) * tileHeight;
  int64_t p = static_cast<int64_t>(posY) + n;
  if (wrap) {
    if (p >= h) p -= h;
  } else {
    const int64_t limit = h - screenHeight;
    if (p > limit) p = limit < 0 ? 0 : limit;
  }
  posY = Saturate(p);
}

void ZarnMap::ScrollLeft(int n) {
  const int64_t w = static_cast<int64_t>(cols) * tileWidth;
  int64_t p = static_cast<int64_t>(posX) - n;
  if (p < 0) p = wrap ? p + w : 0;
  posX = Saturate(p);
}

void ZarnMap::ScrollRight(int n) {
  const int64_t w = static_cast<int64_t>(cols) * tileWidth;
  int64_t p = static_cast<int64_t>(posX) + n;
  if (wrap) {
    if (p >= w) p -= w;
  } else {
    const int64_t limit = w - screenWidth;
    if (p > limit) p = limit < 0 ? 0 : limit;
  }
  posX = Saturate(p);
}

void ZarnMap::SetViewTiles(int newCols, int newRows) {
  viewCols = newCols;
  viewRows = newRows;
}

void ZarnMap::SetViewRect(const RECT* rect) {
  if (!rect) return;
  viewLeft = rect->left;
  viewTop = rect->top;
  if (!HasTileSize()) {
    viewCols = 0;
    viewRows = 0;
    return;
  }
  viewCols = Saturate((static_cast<int64_t>(rect->right) - rect->left) / tileWidth + 1);
  viewRows = Saturate((static_cast<int64_t>(rect->bottom) - rect->top) / tileHeight + 1);
}

RECT ZarnMap::GetCellRect(int col, int row) {
  const int64_t left = static_cast<int64_t>(col) * tileWidth - posX;
  const int64_t top = static_cast<int64_t>(row) * tileHeight - posY;
  return RECT{Saturate(left), Saturate(top), Saturate(left + tileWidth),
              Saturate(top + tileHeight)};
}

int ZarnMap::GetTile(int col, int row) {
  ZarnMapCell* cell = CellAt(col, row);
  return cell ? cell->GetTile() : 0;
}

ZarnMapCell* ZarnMap::GetCell(int col, int row) { return CellAt(col, row); }

void ZarnMap::SetTile(int col, int row, int value) {
  if (ZarnMapCell* cell = CellAt(col, row)) cell->SetTile(value);
}

void ZarnMap::SetTileSet(ZarnTile* tileSet) {
  tiles = tileSet;
  tileWidth = tiles ? tiles->GetBlockWidth() : 0;
  tileHeight = tiles ? tiles->GetBlockHeight() : 0;
  ViewCountsFromDisplay();
}

int ZarnMap::GetWidth() { return cols; }
int ZarnMap::GetHeight() { return rows; }
int ZarnMap::GetCellCount() { return cellCount; }
int ZarnMap::GetPixelWidth() { return pixelWidth; }
int ZarnMap::GetPixelHeight() { return pixelHeight; }
int ZarnMap::GetTileWidth() { return tileWidth; }
int ZarnMap::GetTileHeight() { return tileHeight; }
int ZarnMap::GetScreenWidth() { return screenWidth; }
int ZarnMap::GetScreenHeight() { return screenHeight; }
int ZarnMap::GetViewCols() { return viewCols; }
int ZarnMap::GetViewRows() { return viewRows; }

void ZarnMap::SetWrap(int mode) { wrap = mode; }
