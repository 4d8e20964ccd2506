// The bytes of a stream for one reader: a memory stream's block is read in place, any other
// stream into a copy. Either way the stream moves on as a Read of the same count would.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ole.h"

namespace zarn::ole {

class StreamBytes {
 public:
  StreamBytes(IStream* stream, ULONG count);
  ~StreamBytes();
  StreamBytes(const StreamBytes&) = delete;
  StreamBytes& operator=(const StreamBytes&) = delete;

  // Null when no memory could be had for a copy.
  const uint8_t* data() const { return data_; }
  ULONG size() const { return size_; }

 private:
  IStream* stream_ = nullptr;  // a memory stream whose block is held locked
  std::unique_ptr<uint8_t[]> owned_;
  const uint8_t* data_ = nullptr;
  ULONG size_ = 0;
};

}  // namespace zarn::ole
