// The picture loader as the engine uses it: memory streams over global memory blocks and
// pictures loaded from a stream, which draw themselves into a device context. Our own
// declarations. The loader reads JPEG files.
#pragma once

#include "platform/win32.h"

// Picture sizes and positions in HIMETRIC: hundredths of a millimetre, y growing upward.
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STG_E_INVALIDPOINTER ZARN_HR(0x80030009u)
#define STG_E_INVALIDFUNCTION ZARN_HR(0x80030001u)
#define STG_E_MEDIUMFULL ZARN_HR(0x80030070u)
#define CTL_E_INVALIDPICTURE ZARN_HR(0x800A01E1u)

struct IStream : IUnknown {
  // Reads up to count bytes; *read (when given) gets the number read. S_FALSE when fewer.
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  // Writes count bytes at the position, growing the stream as needed.
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
  // Moves by offset from STREAM_SEEK_SET, _CUR or _END; *position (when given) gets the
  // new position.
  virtual HRESULT Seek(LONGLONG offset, DWORD origin, ULONGLONG* position) = 0;
  virtual HRESULT GetSize(ULONGLONG* size) = 0;
};
typedef IStream* LPSTREAM;

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1

struct IPicture : IUnknown {
  virtual HRESULT get_Type(SHORT* type) = 0;
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
  // Draws the source rectangle (HIMETRIC, from the picture's bottom-left corner; a negative
  // extent runs the other way) scaled into x, y, cx, cy of the device context.
  virtual HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                         OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                         LPCRECT bounds) = 0;
};
typedef IPicture* LPPICTURE;

extern const IID IID_IStream;
extern const IID IID_IPicture;

// A stream over the block (a new empty one when memory is null); with deleteOnRelease the
// stream owns the block and frees it when the last reference goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);
// Reads size bytes (0: the rest of the stream) from the stream's position and makes a
// picture of them.
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode, REFIID iid, void** picture);
