#include "ddraw/Surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ddraw/Clipper.h"
#include "ddraw/DirectDraw.h"
#include "ddraw/Palette.h"
#include "gdi/pixel_buffer.h"
#include "host/host.h"
#include "platform/picture_size.h"
#include "platform/pixels/key.h"
#include "platform/testing.h"
#include "win32/internal.h"

namespace zarn::ddraw {
namespace {

// The largest picture is the largest surface, so that a lying picture header cannot ask for
// gigabytes: its pixels at 32 bits.
constexpr DWORD kMaxSide = static_cast<DWORD>(kPictureMaxSide);
constexpr long long kMaxBytes = kPictureMaxPixels * 4;

constexpr DWORD kChainOnlyCaps =
    DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The part of `from` a one-to-one copy onto `to` draws where it is clipped to `clip`.
RECT Part(const RECT& from, const RECT& to, const RECT& clip) {
  return RECT{from.left + (clip.left - to.left), from.top + (clip.top - to.top),
              from.left + (clip.right - to.left), from.top + (clip.bottom - to.top)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (Empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

// Decides where `bytes` go: the asked memory, or for the driver's choice video memory while
// the budget (and the armed faults) allow it, else system memory.
HRESULT Place(DWORD caps, long bytes, const char* videoSite, const char* systemSite, bool* video) {
  Display& d = Display::Get();
  if (caps & DDSCAPS_VIDEOMEMORY) {
    if (FaultHit(videoSite) || !d.Reserve(bytes)) return DDERR_OUTOFVIDEOMEMORY;
    *video = true;
    return DD_OK;
  }
  if (!(caps & DDSCAPS_SYSTEMMEMORY) && !FaultHit(videoSite) && d.Reserve(bytes)) {
    *video = true;
    return DD_OK;
  }
  if (FaultHit(systemSite)) return DDERR_OUTOFMEMORY;
  *video = false;
  return DD_OK;
}

// Black memory comes from calloc, which big surfaces get as fresh zero pages without a fill;
// poisoned memory is painted once by the surface. The first pixel starts a cache line, so
// rows whose pitch is a multiple of one are moved without split loads and stores.
PixelMemory Allocate(long pitch, int height) {
  constexpr size_t kLine = 64;
  const size_t bytes = static_cast<size_t>(pitch) * height + kLine - 1;
  auto* block =
      static_cast<uint8_t*>(Display::Get().poison ? std::malloc(bytes) : std::calloc(bytes, 1));
  if (!block) return PixelMemory();
  const size_t offset = (kLine - reinterpret_cast<uintptr_t>(block) % kLine) % kLine;
  return PixelMemory(block + offset, FreeBytes{offset});
}

DWORD MemoryCaps(bool video) {
  return video ? DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM : DDSCAPS_SYSTEMMEMORY;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and lifetime
// ---------------------------------------------------------------------------------------------

HRESULT Surface::Create(const DirectDraw& owner, DDSURFACEDESC2* desc, IDirectDrawSurface7** out) {
  if (!desc) return DDERR_INVALIDPARAMS;
  const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
  if ((caps & DDSCAPS_VIDEOMEMORY) && (caps & DDSCAPS_SYSTEMMEMORY)) return DDERR_INVALIDCAPS;
  if (!(caps & DDSCAPS_PRIMARYSURFACE)) return CreatePlain(*desc, out);
  // The primary takes the display's size and format.
  if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
  if (owner.Level() == 0) return DDERR_NOCOOPERATIVELEVELSET;
  if (Display::Get().Primary()) return DDERR_PRIMARYSURFACEALREADYEXISTS;
  if (caps & DDSCAPS_FLIP) return CreateChain(owner, *desc, out);
  if (caps & kChainOnlyCaps) return DDERR_INVALIDCAPS;
  return CreatePrimary(out);
}

HRESULT Surface::CreatePlain(const DDSURFACEDESC2& desc, IDirectDrawSurface7** out) {
  const DWORD caps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : 0;
  if (caps & kChainOnlyCaps) return DDERR_INVALIDCAPS;
  if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
      desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > kMaxSide ||
      desc.dwHeight > kMaxSide)
    return DDERR_INVALIDPARAMS;
  Layout layout = Display::Get().Current().layout;
  if ((desc.dwFlags & DDSD_PIXELFORMAT) && !LayoutOf(desc.ddpfPixelFormat, &layout))
    return DDERR_INVALIDPIXELFORMAT;
  const int w = static_cast<int>(desc.dwWidth);
  const int h = static_cast<int>(desc.dwHeight);
  const long pitch = PitchOf(layout, w);
  if (static_cast<long long>(pitch) * h > kMaxBytes) return DDERR_OUTOFMEMORY;
  const long bytes = pitch * h;
  bool video = false;
  HRESULT hr =
      Place(caps, bytes, "ddraw.CreateSurface.video", "ddraw.CreateSurface.system", &video);
  if (FAILED(hr)) return hr;
  auto memory = Allocate(pitch, h);
  if (!memory) {
    if (video) Display::Get().Give(bytes);
    return DDERR_OUTOFMEMORY;
  }
  auto* s =
      new Surface(Role::Plain, layout, w, h, pitch, std::move(memory), video, video ? bytes : 0,
                  DDSCAPS_OFFSCREENPLAIN | (caps & DDSCAPS_3DDEVICE) | MemoryCaps(video));
  // A description that came from a Lock carries a pitch and memory: never taken over.
  if (desc.dwFlags & DDSD_CKSRCBLT) {
    s->hasSourceKey_ = true;
    s->sourceKey_ = desc.ddckCKSrcBlt;
    s->KeyChanged();
  }
  *out = s;
  return DD_OK;
}

HRESULT Surface::CreatePrimary(IDirectDrawSurface7** out) {
  Display& d = Display::Get();
  const DisplayConfig c = d.Current();
  if (FaultHit("ddraw.CreateSurface.primary")) return DDERR_OUTOFVIDEOMEMORY;
  const long pitch = PitchOf(c.layout, c.width);
  auto memory = Allocate(pitch, c.height);
  if (!memory) return DDERR_OUTOFMEMORY;
  // The display's own memory: not counted against the budget.
  auto* s = new Surface(
      Role::Primary, c.layout, c.width, c.height, pitch, std::move(memory), true, 0,
      DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE | MemoryCaps(true));
  d.SetPrimary(s);
  *out = s;
  return DD_OK;
}

HRESULT Surface::CreateChain(const DirectDraw& owner, const DDSURFACEDESC2& desc,
                             IDirectDrawSurface7** out) {
  const DWORD caps = desc.ddsCaps.dwCaps;
  if (!(caps & DDSCAPS_COMPLEX) || !(desc.dwFlags & DDSD_BACKBUFFERCOUNT) ||
      desc.dwBackBufferCount == 0)
    return DDERR_INVALIDPARAMS;
  if (desc.dwBackBufferCount > 1) return DDERR_UNSUPPORTED;
  if (!owner.Exclusive()) return DDERR_NOEXCLUSIVEMODE;
  Display& d = Display::Get();
  if (!d.ModeSet()) return DDERR_INVALIDMODE;
  const DisplayConfig c = d.Current();
  const long pitch = PitchOf(c.layout, c.width);
  const long each = pitch * c.height;
  bool video = false;
  HRESULT hr = Place(caps, 2 * each, "ddraw.CreateSurface.chainVideo",
                     "ddraw.CreateSurface.chainSystem", &video);
  if (FAILED(hr)) return hr;
  auto frontMemory = Allocate(pitch, c.height);
  auto backMemory = Allocate(pitch, c.height);
  if (!frontMemory || !backMemory) {
    if (video) d.Give(2 * each);
    return DDERR_OUTOFMEMORY;
  }
  const DWORD shared =
      DDSCAPS_FLIP | DDSCAPS_COMPLEX | (caps & DDSCAPS_3DDEVICE) | MemoryCaps(video);
  auto* front = new Surface(
      Role::Front, c.layout, c.width, c.height, pitch, std::move(frontMemory), video,
      video ? each : 0, shared | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE);
  auto* back = new Surface(Role::Back, c.layout, c.width, c.height, pitch, std::move(backMemory),
                           video, video ? each : 0, shared | DDSCAPS_BACKBUFFER);
  front->back_ = back;
  back->front_ = front;
  d.SetPrimary(front);
  *out = front;
  return DD_OK;
}

Surface::Surface(Role role, Layout layout, int width, int height, long pitch, PixelMemory memory,
                 bool video, long videoBytes, DWORD caps)
    : role_(role),
      layout_(layout),
      bytes_(BytesOf(layout)),
      width_(width),
      height_(height),
      pitch_(pitch),
      memory_(std::move(memory)),
      video_(video),
      videoBytes_(videoBytes),
      caps_(caps) {
  Display& d = Display::Get();
  config_ = d.Current();
  session_ = d.Owner() ? d.Session() : 0;
  d.Add(this);
  if (d.poison) Paint();
}

Surface::~Surface() {
  Changing();
  if (dc_) ReleaseDC(dc_);
  if (back_) {
    Surface* back = back_;
    back_ = nullptr;
    back->front_ = nullptr;
    back->Release();
  }
  if (front_) {
    front_->back_ = nullptr;
    front_->described_ = false;
  }
  if (clipper_) clipper_->Release();
  if (palette_) palette_->Release();
  Display& d = Display::Get();
  d.Give(videoBytes_);
  d.Remove(this);
}

HRESULT Surface::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IDirectDrawSurface7) return E_NOINTERFACE;
  *out = static_cast<IDirectDrawSurface7*>(this);
  AddRef();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------------------------

void Surface::Paint() {
  drawnUnshown_ = false;
  Changing();
  if (!Display::Get().poison) {
    std::memset(memory_.get(), 0, static_cast<size_t>(pitch_) * height_);
    return;
  }
  // The row padding gets a byte pattern of its own, so overruns past a row show too.
  Fill(View(), Bounds(), PoisonOf(layout_));
  const long row = static_cast<long>(width_) * bytes_;
  for (int y = 0; y < height_; ++y)
    std::memset(memory_.get() + y * pitch_ + row, 0xCD, static_cast<size_t>(pitch_ - row));
}

void Surface::Describe(DDSURFACEDESC2* desc) const {
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = sizeof *desc;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  desc->lPitch = pitch_;
  if (role_ == Role::Front) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = back_ ? 1 : 0;
  }
  if (hasSourceKey_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = sourceKey_;
  }
  ddraw::Describe(layout_, &desc->ddpfPixelFormat);
  desc->ddsCaps.dwCaps = caps_;
}

HRESULT Surface::Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  if (locked_ || dc_) return DDERR_SURFACEBUSY;
  // The whole surface, as most locks ask, needs no test.
  long offset = 0;
  if (rect) {
    if (!Contains(*rect)) return DDERR_INVALIDRECT;
    offset = rect->top * pitch_ + static_cast<long>(rect->left) * bytes_;
  }
  if (!(flags & DDLOCK_WAIT) && FaultHit("ddraw.Lock.busy")) return DDERR_WASSTILLDRAWING;
  if (FaultHit("ddraw.Lock")) return DDERR_GENERIC;
  *desc = Description();
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = memory_.get() + offset;
  locked_ = true;
  Changing();
  return DD_OK;
}

HRESULT Surface::Unlock(const RECT*) {
  if (!locked_) return DDERR_NOTLOCKED;
  // A lost surface's lock is gone with its memory: the caller hears of the loss, and the
  // surface is unlocked either way, so it can be restored and locked again.
  locked_ = false;
  if (lost_) return DDERR_SURFACELOST;
  Drawn();
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = Description();
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* format) {
  if (!format) return DDERR_INVALIDPARAMS;
  ddraw::Describe(layout_, format);
  return DD_OK;
}

HRESULT Surface::GetCaps(DDSCAPS2* caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  std::memset(caps, 0, sizeof *caps);
  caps->dwCaps = caps_;
  return DD_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (lost_) return DDERR_SURFACELOST;
  if (dc_) return DDERR_DCALREADYCREATED;
  if (locked_) return DDERR_SURFACEBUSY;
  if (FaultHit("ddraw.GetDC")) return DDERR_CANTCREATEDC;
  gdi::PixelBuffer buffer;
  buffer.bits = memory_.get();
  buffer.pitch = pitch_;
  buffer.width = width_;
  buffer.height = height_;
  buffer.bitCount = BitCountOf(layout_);
  DDPIXELFORMAT format;
  ddraw::Describe(layout_, &format);
  buffer.redMask = format.dwRBitMask;
  buffer.greenMask = format.dwGBitMask;
  buffer.blueMask = format.dwBBitMask;
  Palette* palette = layout_ == Layout::Indexed8 ? ShownPalette() : nullptr;
  if (palette) buffer.palette = palette->Entries();
  HDC made = gdi::CreateBufferDC(buffer);
  if (!made) return DDERR_CANTCREATEDC;
  // The context reads the palette's entries while it lives.
  if (palette) {
    palette->AddRef();
    dcPalette_ = palette;
  }
  dc_ = made;
  *dc = made;
  Changing();
  return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  if (!dc_) return DDERR_NODC;
  if (dc != dc_) return DDERR_INVALIDPARAMS;
  gdi::ReleaseBufferDC(dc_);
  dc_ = nullptr;
  if (dcPalette_) {
    dcPalette_->Release();
    dcPalette_ = nullptr;
  }
  if (!lost_) Drawn();
  return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Lost surfaces
// ---------------------------------------------------------------------------------------------

void Surface::LoseChain() {
  MarkLost();
  if (back_) back_->MarkLost();
  if (front_) front_->MarkLost();
}

HRESULT Surface::Restorable() const {
  const Display& d = Display::Get();
  if (d.Current() != config_) return DDERR_WRONGMODE;
  if (session_ != 0 && (!d.Owner() || d.Session() != session_)) return DDERR_WRONGMODE;
  // A full-screen program gets its surfaces back only while it is in front.
  if (d.Owner() && !win32::ApplicationActive()) return DDERR_WRONGMODE;
  return DD_OK;
}

HRESULT Surface::Restore() {
  // The chain comes back as a whole, through its front.
  Surface* front = role_ == Role::Back && front_ ? front_ : this;
  Surface* back = front->back_;
  if (!front->lost_ && !(back && back->lost_)) return DD_OK;
  if (FaultHit("ddraw.Restore")) return DDERR_GENERIC;
  HRESULT hr = front->Restorable();
  if (FAILED(hr)) return hr;
  for (Surface* s : {front, back}) {
    if (s && s->lost_) {
      s->lost_ = false;
      s->Paint();
    }
  }
  return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Attachments: chain, clipper, palette, colour keys
// ---------------------------------------------------------------------------------------------

HRESULT Surface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) {
  if (!caps || !surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (FaultHit("ddraw.GetAttachedSurface")) return DDERR_NOTFOUND;
  if (!back_ || caps->dwCaps == 0 || (back_->caps_ & caps->dwCaps) != caps->dwCaps)
    return DDERR_NOTFOUND;
  back_->AddRef();
  *surface = back_;
  return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper) {
  Clipper* c = nullptr;
  if (clipper && !(c = dynamic_cast<Clipper*>(clipper))) return DDERR_INVALIDOBJECT;
  if (FaultHit("ddraw.SetClipper")) return DDERR_GENERIC;
  if (c) c->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = c;
  return DD_OK;
}

HRESULT Surface::GetClipper(IDirectDrawClipper** clipper) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = clipper_;
  if (!clipper_) return DDERR_NOCLIPPERATTACHED;
  clipper_->AddRef();
  return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
  Palette* p = nullptr;
  if (palette && !(p = dynamic_cast<Palette*>(palette))) return DDERR_INVALIDOBJECT;
  if (p && layout_ != Layout::Indexed8) return DDERR_NOTPALETTIZED;
  if (FaultHit("ddraw.SetPalette")) return DDERR_GENERIC;
  if (p) p->AddRef();
  if (palette_) palette_->Release();
  palette_ = p;
  if (p) PaletteChanged(p);
  return DD_OK;
}

HRESULT Surface::GetPalette(IDirectDrawPalette** palette) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = palette_;
  if (!palette_) return DDERR_NOPALETTEATTACHED;
  palette_->AddRef();
  return DD_OK;
}

void Surface::PaletteChanged(const Palette* palette) {
  if (palette == palette_ && layout_ == Layout::Indexed8 && !lost_ &&
      (role_ == Role::Front || role_ == Role::Primary))
    Show(false);
}

HRESULT Surface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  const DWORD which = flags & (DDCKEY_SRCBLT | DDCKEY_DESTBLT);
  if ((flags & ~which) || (which != DDCKEY_SRCBLT && which != DDCKEY_DESTBLT))
    return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.SetColorKey")) return DDERR_GENERIC;
  bool& has = which == DDCKEY_SRCBLT ? hasSourceKey_ : hasDestKey_;
  DDCOLORKEY& value = which == DDCKEY_SRCBLT ? sourceKey_ : destKey_;
  has = key != nullptr;
  value = key ? *key : DDCOLORKEY{};
  KeyChanged();
  return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!key || (flags != DDCKEY_SRCBLT && flags != DDCKEY_DESTBLT)) return DDERR_INVALIDPARAMS;
  const bool has = flags == DDCKEY_SRCBLT ? hasSourceKey_ : hasDestKey_;
  if (!has) return DDERR_NOCOLORKEY;
  *key = flags == DDCKEY_SRCBLT ? sourceKey_ : destKey_;
  return DD_OK;
}

const KeptRuns* Surface::RunsFor(const KeyRange& key) {
  if (runs_) {
    const KeyRange& k = runs_->key;
    return k.mask == key.mask && k.low == key.low && k.high == key.high ? runs_.get() : nullptr;
  }
  if (keyedCopies_ >= 2 || ++keyedCopies_ < 2) return nullptr;
  auto runs = std::make_unique<KeptRuns>();
  if (FindKeptRuns(View(), key, runs.get())) runs_ = std::move(runs);
  return runs_.get();
}

void Surface::DropRuns() { runs_.reset(); }

void Surface::KeyChanged() {
  // The engine's rule: the pixel's key bits in the range as given, so key bits beyond them
  // (a key wider than the pixel, a 32-bit key with a fourth byte) match no pixel.
  const pixels::Key range =
      pixels::KeyRangeOf(bytes_, sourceKey_.dwColorSpaceLowValue, sourceKey_.dwColorSpaceHighValue);
  sourceRange_.on = hasSourceKey_ && range.low <= range.high;
  sourceRange_.mask = range.mask;
  sourceRange_.low = range.low;
  sourceRange_.high = range.high;
  ForgetRuns();
  described_ = false;
}

// ---------------------------------------------------------------------------------------------
// Blits and flips
// ---------------------------------------------------------------------------------------------

HRESULT Surface::ClipToClipper(const RECT& asked, RECT* out) const {
  if (asked.right < asked.left || asked.bottom < asked.top) return DDERR_INVALIDRECT;
  // With a clipper the rectangle may reach anywhere: only the surface (and on the primary
  // the window's client area) is drawn.
  RECT r = Intersect(asked, Bounds());
  RECT area;
  if ((role_ == Role::Primary || role_ == Role::Front) && clipper_->ClientArea(&area))
    r = Intersect(r, area);
  *out = r;
  return DD_OK;
}

void Surface::Draw(Surface* source, RECT from, const RECT& to, const RECT& clip, bool mirrorX,
                   bool mirrorY, const KeyRange& key) {
  Changing();
  PixelView src = source->View();
  const bool oneToOne = !mirrorX && !mirrorY && from.right - from.left == to.right - to.left &&
                        from.bottom - from.top == to.bottom - to.top;
  std::vector<uint8_t> copy;
  if (source == this && !Empty(Intersect(from, clip)) && (key.on || !oneToOne)) {
    // Work from a copy where reading and writing the same pixels would interfere.
    const int w = from.right - from.left, h = from.bottom - from.top;
    copy.resize(static_cast<size_t>(w) * h * src.bytes);
    PixelView tmp{copy.data(), static_cast<long>(w) * src.bytes, w, h, src.bytes};
    Copy(tmp, 0, 0, src, from);
    src = tmp;
    from = RECT{0, 0, w, h};
  }
  if (oneToOne) {
    CopyOneToOne(source == this ? nullptr : source, src, Part(from, to, clip), clip.left, clip.top,
                 key);
    return;
  }
  Stretch job;
  job.from = from;
  job.to = to;
  job.clip = clip;
  job.mirrorX = mirrorX;
  job.mirrorY = mirrorY;
  job.key = key;
  StretchCopy(View(), src, job);
}

// Always inline: for a small picture, the calls on the way would cost more than the copy.
[[gnu::always_inline]] inline void Surface::CopyOneToOne(Surface* other, const PixelView& src,
                                                         const RECT& part, int x, int y,
                                                         const KeyRange& key) {
  const PixelView dst = View();
  if (!key.on) {
    Copy(dst, x, y, src, part);
    return;
  }
  // Runs pay where a copy moves more than the caches hold; drawing into itself, the picture
  // changes under its runs.
  const bool large =
      static_cast<long>(part.right - part.left) * (part.bottom - part.top) * dst.bytes >=
      Display::Get().keyedRunsFrom;
  const KeptRuns* runs = large && other ? other->RunsFor(key) : nullptr;
  if (runs)
    CopyKeptRuns(dst, x, y, src, part, *runs);
  else
    CopyKeyed(dst, x, y, src, part, key);
}

HRESULT Surface::Blt(const RECT* destRect, IDirectDrawSurface7* source, const RECT* sourceRect,
                     DWORD flags, DDBLTFX* fx) {
  const DWORD known = DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_KEYSRC | DDBLT_KEYDEST | DDBLT_WAIT;
  if (flags & ~known) return DDERR_INVALIDPARAMS;
  if (flags & DDBLT_KEYDEST) return DDERR_UNSUPPORTED;
  const bool fill = (flags & DDBLT_COLORFILL) != 0;
  if ((fill || (flags & DDBLT_DDFX)) && !fx) return DDERR_INVALIDPARAMS;
  if (fill && (flags & (DDBLT_DDFX | DDBLT_KEYSRC))) return DDERR_INVALIDPARAMS;
  Surface* src = nullptr;
  if (!fill && !(src = From(source))) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.Blt")) return DDERR_GENERIC;
  if (lost_ || (src && src->lost_)) return DDERR_SURFACELOST;
  if (Busy() || (src && src->Busy())) return DDERR_SURFACEBUSY;

  RECT clip;
  HRESULT hr = ClipDestination(destRect ? *destRect : Bounds(), &clip);
  if (FAILED(hr)) return hr;
  if (fill) {
    if (!Empty(clip)) {
      Changing();
      Fill(View(), clip, fx->dwFillColor);
      Drawn();
    }
    return DD_OK;
  }

  if (src->layout_ != layout_) return DDERR_INVALIDPIXELFORMAT;
  const RECT from = sourceRect ? *sourceRect : src->Bounds();
  if (!src->Contains(from)) return DDERR_INVALIDRECT;
  bool mirrorX = false, mirrorY = false;
  if (flags & DDBLT_DDFX) {
    if (fx->dwDDFX & ~(DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN)) return DDERR_UNSUPPORTED;
    mirrorX = (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT) != 0;
    mirrorY = (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN) != 0;
    if ((mirrorX || mirrorY) && Display::Get().refuseMirror) return DDERR_NOMIRRORHW;
  }
  KeyRange key;
  if (flags & DDBLT_KEYSRC) {
    if (!src->hasSourceKey_) return DDERR_NOCOLORKEY;
    key = src->SourceKey();
  }
  // Empty rectangles are valid and draw nothing.
  if (Empty(clip) || Empty(from)) return DD_OK;
  Draw(src, from, destRect ? *destRect : Bounds(), clip, mirrorX, mirrorY, key);
  Drawn();
  return DD_OK;
}

HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, const RECT* sourceRect,
                         DWORD flags) {
  // Every check in the order its result takes precedence; the common call passes each at one
  // branch.
  if (flags & ~(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT)) {
    const DWORD known = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DESTCOLORKEY | DDBLTFAST_WAIT;
    return (flags & ~known) ? DDERR_INVALIDPARAMS : DDERR_UNSUPPORTED;
  }
  Surface* src = From(source);
  if (!src) return DDERR_INVALIDPARAMS;
  if (FaultHit("ddraw.BltFast")) return DDERR_GENERIC;
  if (lost_ || src->lost_) return DDERR_SURFACELOST;
  if (Busy() || src->Busy()) return DDERR_SURFACEBUSY;
  if (src->layout_ != layout_) return DDERR_INVALIDPIXELFORMAT;
  const RECT from = sourceRect ? *sourceRect : src->Bounds();
  if (!src->Contains(from)) return DDERR_INVALIDRECT;
  const long long right = static_cast<long long>(x) + (from.right - from.left);
  const long long bottom = static_cast<long long>(y) + (from.bottom - from.top);
  if (!clipper_) {
    // Without a clipper the destination must hold the whole picture, which is then drawn
    // as asked.
    if (right > width_ || bottom > height_) return DDERR_INVALIDRECT;
  } else if (right > INT_MAX || bottom > INT_MAX) {
    return DDERR_INVALIDRECT;
  }
  static const KeyRange kNoKey;
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) != 0;
  if (keyed && !src->hasSourceKey_) return DDERR_NOCOLORKEY;
  const KeyRange& key = keyed ? src->SourceKey() : kNoKey;
  RECT part = from;
  int atX = static_cast<int>(x), atY = static_cast<int>(y);
  if (clipper_ || src == this) {
    const RECT to{atX, atY, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    RECT clip = to;
    // `to` is not inverted, so the clipper cannot refuse it.
    if (clipper_) ClipToClipper(to, &clip);
    if (Empty(clip) || Empty(from)) return DD_OK;
    if (src == this) {
      Draw(src, from, to, clip, false, false, key);
      Drawn();
      return DD_OK;
    }
    part = Part(from, to, clip);
    atX = clip.left;
    atY = clip.top;
  }
  if (Empty(part)) return DD_OK;
  // Nothing to stretch, mirror or read back: straight to the row kernels.
  Changing();
  CopyOneToOne(src, src->View(), part, atX, atY, key);
  Drawn();
  return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface7* target, DWORD flags) {
  if (role_ != Role::Front || !back_) return DDERR_NOTFLIPPABLE;
  if ((target && From(target) != back_) || (flags & ~(DDFLIP_WAIT | DDFLIP_NOVSYNC)))
    return DDERR_INVALIDPARAMS;
  if (lost_ || back_->lost_) {
    // The display keeps its refresh while the program's memory is gone: a flip that would
    // have waited for the vertical blank still does, so a loop paced by its flips keeps pace.
    if (!(flags & DDFLIP_NOVSYNC)) Display::Get().WaitVerticalBlank();
    return DDERR_SURFACELOST;
  }
  // Locks and device contexts point into the memory that is about to change hands.
  if (locked_ || dc_ || back_->locked_ || back_->dc_) return DDERR_SURFACEBUSY;
  if (FaultHit("ddraw.Flip")) return DDERR_GENERIC;
  std::swap(memory_, back_->memory_);
  ForgetRuns();
  back_->ForgetRuns();
  // The display flips at its vertical blank unless told not to wait for it.
  Show((flags & DDFLIP_NOVSYNC) == 0);
  return DD_OK;
}

bool Surface::ShowDrawn() {
  if (!drawnUnshown_ || lost_) return false;
  Show(true);
  return true;
}

Palette* Surface::ShownPalette() const {
  if (palette_) return palette_;
  const Surface* primary = Display::Get().Primary();
  return primary && primary != this ? primary->palette_ : nullptr;
}

void Surface::Show(bool paced) {
  drawnUnshown_ = false;
  host::Frame f;
  f.pixels = memory_.get();
  f.width = width_;
  f.height = height_;
  f.pitch = pitch_;
  f.layout = layout_;
  uint32_t rgb[256];
  if (layout_ == Layout::Indexed8) {
    // Without a palette the display shows the colours GDI draws with.
    if (palette_)
      palette_->ToRgb(rgb);
    else
      Palette::DefaultRgb(rgb);
    f.palette = rgb;
  }
  RECT area;
  if (role_ == Role::Primary && clipper_ && clipper_->ClientArea(&area)) {
    // What the window shows of the desktop.
    area = Intersect(area, Bounds());
    if (Empty(area)) return;
    f.regionX = area.left;
    f.regionY = area.top;
    f.regionW = area.right - area.left;
    f.regionH = area.bottom - area.top;
  }
  host::Get().Present(f, paced);
  // Shown while a lock or a device context still writes into it: the host heard of that
  // change before this frame, so it is told again, and keeps the frame as it is now.
  if (Busy()) Changing();
}

}  // namespace zarn::ddraw
