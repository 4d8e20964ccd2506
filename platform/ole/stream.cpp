// Memory streams over global memory blocks. Failure injection site: "CreateStreamOnHGlobal".
#include "ole/stream.h"

#include <cstring>
#include <new>

#include "platform/ole.h"
#include "platform/refcounted.h"
#include "platform/testing.h"

const IID IID_IStream = {
    0x7a617201, 0x0001, 0x4f4c, {0x45, 0x53, 0x54, 0x52, 0x45, 0x41, 0x4d, 0x00}};

namespace {

// Holds a position that Seek may move past the block's end; Read there gives nothing, and Write
// grows the block only when the stream owns it.
class GlobalStream : public zarn::RefCounted<IStream> {
 public:
  GlobalStream(HGLOBAL block, bool owned) : block_(block), owned_(owned) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IStream) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IStream*>(this);
    return S_OK;
  }

  // Copies the lesser of count and the bytes left after the position; for example, size 10,
  // position 8 and count 5 give 2 bytes and S_FALSE.
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    const ULONGLONG size = GlobalSize(block_);
    ULONG n = 0;
    if (position_ < size) {
      const ULONGLONG left = size - position_;
      n = left < count ? static_cast<ULONG>(left) : count;
    }
    if (n) {
      auto* bytes = static_cast<const unsigned char*>(GlobalLock(block_));
      // A failed lock returns with *read at 0 and the position unchanged.
      if (!bytes) return E_FAIL;
      std::memcpy(buffer, bytes + position_, n);
      GlobalUnlock(block_);
      position_ += n;
    }
    if (read) *read = n;
    return n == count ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    if (count == 0) return S_OK;
    // A write that starts past the end grows the block to exactly end, and Grow's zero-filled
    // block leaves the gap as zeros.
    const ULONGLONG end = position_ + count;
    if (end > GlobalSize(block_) && !Grow(end)) return STG_E_MEDIUMFULL;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block_));
    if (!bytes) return E_FAIL;
    std::memcpy(bytes + position_, buffer, count);
    GlobalUnlock(block_);
    position_ = end;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Seek(LONGLONG offset, DWORD origin, ULONGLONG* position) override {
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(GlobalSize(block_)); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // Refuses positions below zero and sums past INT64_MAX, so position_ always fits a LONGLONG
    // and the STREAM_SEEK_CUR cast stays exact; positions beyond the block's size are allowed.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
      return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(base + offset);
    if (position) *position = position_;
    return S_OK;
  }

  HRESULT GetSize(ULONGLONG* size) override {
    if (!size) return STG_E_INVALIDPOINTER;
    *size = GlobalSize(block_);
    return S_OK;
  }

  // The bytes Read(count) would give, in place: the block stays locked until EndBorrow.
  bool Borrow(ULONG count, const uint8_t** data, ULONG* got) {
    // Same count as Read: zero when the position is at or past the end, yet the block is still
    // locked and true returned, so each successful Borrow needs one EndBorrow.
    const ULONGLONG size = GlobalSize(block_);
    const ULONGLONG left = position_ < size ? size - position_ : 0;
    const ULONG n = left < count ? static_cast<ULONG>(left) : count;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block_));
    if (!bytes) return false;
    *data = bytes + position_;
    *got = n;
    // Moves the position before the caller reads the bytes, leaving the stream just after them as
    // Read would.
    position_ += n;
    return true;
  }
  void EndBorrow() { GlobalUnlock(block_); }

 private:
  ~GlobalStream() override {
    if (owned_) GlobalFree(block_);
  }

  // Only a block the stream owns may be replaced by a larger one.
  bool Grow(ULONGLONG size) {
    // Caps the block at 2^31 bytes and replaces it with a new zero-filled block holding the old
    // contents, so pointers from earlier locks must not outlive a Write.
    if (!owned_ || size > (ULONGLONG{1} << 31)) return false;
    HGLOBAL bigger = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    if (!bigger) return false;
    const SIZE_T old = GlobalSize(block_);
    if (old) {
      void* from = GlobalLock(block_);
      void* to = GlobalLock(bigger);
      if (from && to) std::memcpy(to, from, old);
      GlobalUnlock(block_);
      GlobalUnlock(bigger);
    }
    GlobalFree(block_);
    block_ = bigger;
    return true;
  }

  HGLOBAL block_;
  // Decides both Grow and whether the destructor frees block_.
  bool owned_;
  ULONGLONG position_ = 0;
};

}  // namespace

namespace zarn::ole {

StreamBytes::StreamBytes(IStream* stream, ULONG count) {
  // A successful Borrow keeps the block locked and the stream referenced until the destructor; if
  // it fails, the bytes are copied as for any other stream.
  auto* global = dynamic_cast<GlobalStream*>(stream);
  if (global && global->Borrow(count, &data_, &size_)) {
    stream->AddRef();
    stream_ = stream;
    return;
  }
  // Any other stream is read into a copy.
  owned_.reset(new (std::nothrow) uint8_t[count]);
  if (!owned_) return;
  ULONG got = 0;
  // A failed Read counts as zero bytes, so the caller sees size 0; a short read keeps only what
  // arrived.
  if (FAILED(stream->Read(owned_.get(), count, &got))) got = 0;
  data_ = owned_.get();
  size_ = got;
}

StreamBytes::~StreamBytes() {
  if (!stream_) return;
  // stream_ is set only after a successful Borrow on a GlobalStream, so this cast finds one.
  dynamic_cast<GlobalStream*>(stream_)->EndBorrow();
  stream_->Release();
}

}  // namespace zarn::ole

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (zarn::FaultHit("CreateStreamOnHGlobal")) return E_OUTOFMEMORY;
  // On failure a block given by the caller stays the caller's.
  const bool madeHere = memory == nullptr;
  if (madeHere) {
    memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!memory) return E_OUTOFMEMORY;
  }
  auto* made = new (std::nothrow) GlobalStream(memory, madeHere || deleteOnRelease != FALSE);
  if (!made) {
    if (madeHere) GlobalFree(memory);
    return E_OUTOFMEMORY;
  }
  *stream = made;
  return S_OK;
}
