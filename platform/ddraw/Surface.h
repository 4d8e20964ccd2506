// A surface: pixels in ordinary memory in one of the five formats, with the platform's
// lock, blits, colour keys, clipper, palette, device context and lost state.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ddraw/Blitter.h"
#include "ddraw/Display.h"
#include "ddraw/Formats.h"
#include "platform/ddraw.h"
#include "platform/refcounted.h"

namespace zarn::ddraw {

class Clipper;
class DirectDraw;
class Palette;

// Surface memory, from malloc or calloc, its first pixel `offset` bytes into the block.
struct FreeBytes {
  size_t offset = 0;
  void operator()(uint8_t* p) const { std::free(p - offset); }
};
using PixelMemory = std::unique_ptr<uint8_t[], FreeBytes>;

class Surface final : public zarn::RefCounted<IDirectDrawSurface7> {
 public:
  // Plain: off-screen. Primary: the single primary surface (the desktop when windowed).
  // Front and Back: the flip chain.
  enum class Role { Plain, Primary, Front, Back };

  static HRESULT Create(const DirectDraw& owner, DDSURFACEDESC2* desc, IDirectDrawSurface7** out);
  // The surface behind an interface this stand-in handed out; null for anything else. Surface
  // is final: comparing the exact type is enough, and cheaper than a cast search. Inline, as
  // every blit asks it.
  static Surface* From(IDirectDrawSurface7* surface) {
    return surface && typeid(*surface) == typeid(Surface) ? static_cast<Surface*>(surface)
                                                          : nullptr;
  }

  // For the display.
  bool Losable() const { return role_ != Role::Plain || video_; }
  void MarkLost() {
    lost_ = true;
    ForgetRuns();
  }
  void LoseChain();  // this surface and its chain partner
  void ForgetVideoMemory() { videoBytes_ = 0; }
  void PaletteChanged(const Palette* palette);
  // Shows what was drawn into the front buffer since it was last shown, pacing to the
  // vertical blank; false when there is nothing to show.
  bool ShowDrawn();

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** out) override;

  // IDirectDrawSurface7
  HRESULT Blt(const RECT* destRect, IDirectDrawSurface7* source, const RECT* sourceRect,
              DWORD flags, DDBLTFX* fx) override;
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, const RECT* sourceRect,
                  DWORD flags) override;
  HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) override;
  HRESULT GetCaps(DDSCAPS2* caps) override;
  HRESULT GetClipper(IDirectDrawClipper** clipper) override;
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT GetPalette(IDirectDrawPalette** palette) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT IsLost() override { return lost_ ? DDERR_SURFACELOST : DD_OK; }
  HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT Restore() override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT Unlock(const RECT* rect) override;

 private:
  Surface(Role role, Layout layout, int width, int height, long pitch, PixelMemory memory,
          bool video, long videoBytes, DWORD caps);
  ~Surface() override;

  static HRESULT CreatePlain(const DDSURFACEDESC2& desc, IDirectDrawSurface7** out);
  static HRESULT CreatePrimary(IDirectDrawSurface7** out);
  static HRESULT CreateChain(const DirectDraw& owner, const DDSURFACEDESC2& desc,
                             IDirectDrawSurface7** out);

  RECT Bounds() const { return RECT{0, 0, width_, height_}; }
  bool Contains(const RECT& r) const {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           r.right <= width_ && r.bottom <= height_;
  }
  PixelView View() const { return PixelView{memory_.get(), pitch_, width_, height_, bytes_}; }
  bool Busy() const { return locked_ || dc_ != nullptr; }
  void Paint();  // what new and restored memory holds
  // The memory is about to be written or freed: the host, which may still be showing it as
  // the last frame, keeps its own copy first. Only the primary and the flip chain's front are
  // ever shown (a flip hands the front's old memory to the back as the new front is shown), so
  // the blits into back buffers and off-screen surfaces ask nothing of the host.
  // The kept runs of its picture go with it.
  // Inline with the common case first, as every blit and lock calls it.
  void Changing() {
    ForgetRuns();
    if (Shown()) host::Get().BeforeChange(memory_.get());
  }
  bool Shown() const { return role_ == Role::Front || role_ == Role::Primary; }
  void ForgetRuns() {
    keyedCopies_ = 0;
    if (runs_) DropRuns();
  }
  void DropRuns();
  // The runs of this picture under `key` from its second keyed copy since its memory last
  // changed, so that a picture drawn keyed once costs nothing more; null before, and where
  // runs would not pay.
  const KeptRuns* RunsFor(const KeyRange& key);
  void Describe(DDSURFACEDESC2* desc) const;
  // Made once and again only after what it says changed (the source key, the chain).
  const DDSURFACEDESC2& Description() {
    if (!described_) {
      Describe(&description_);
      described_ = true;
    }
    return description_;
  }
  HRESULT Restorable() const;
  // The part of `asked` a blit draws; without a clipper `asked` must lie on the surface.
  HRESULT ClipDestination(const RECT& asked, RECT* out) const {
    if (clipper_) return ClipToClipper(asked, out);
    if (!Contains(asked)) return DDERR_INVALIDRECT;
    *out = asked;
    return DD_OK;
  }
  HRESULT ClipToClipper(const RECT& asked, RECT* out) const;
  // The source key as the blits take it, found again at every change of the key.
  const KeyRange& SourceKey() const { return sourceRange_; }
  void KeyChanged();
  void Draw(Surface* source, RECT from, const RECT& to, const RECT& clip, bool mirrorX,
            bool mirrorY, const KeyRange& key);
  // Rectangle `part` of `src` to (x, y), one to one; `other` is the surface src views, or null
  // for memory of its own (this surface's picture copied aside).
  void CopyOneToOne(Surface* other, const PixelView& src, const RECT& part, int x, int y,
                    const KeyRange& key);
  // What the user sees may have changed. The windowed primary goes to the desktop at once;
  // the display shows the flip chain's front at its next refresh.
  void Drawn() {
    if (role_ == Role::Primary) Show(false);
    if (role_ == Role::Front) drawnUnshown_ = true;
  }
  void Show(bool paced);          // hands this surface's pixels to the host
  Palette* ShownPalette() const;  // the palette an 8-bit device context draws with

  Role role_;
  const Layout layout_;
  const int bytes_;  // a pixel's
  int width_;
  int height_;
  long pitch_;
  PixelMemory memory_;
  bool video_;
  long videoBytes_;  // counted against the budget
  DWORD caps_;
  DisplayConfig config_;  // the display it was made for
  uint64_t session_;      // the exclusive session it was made in, 0 for none
  bool lost_ = false;
  bool locked_ = false;
  bool drawnUnshown_ = false;  // Front: drawn into since the display last showed it
  HDC dc_ = nullptr;
  Palette* dcPalette_ = nullptr;  // kept alive while the device context draws with it
  bool hasSourceKey_ = false;
  DDCOLORKEY sourceKey_{};
  KeyRange sourceRange_;
  bool hasDestKey_ = false;
  DDCOLORKEY destKey_{};
  Clipper* clipper_ = nullptr;
  Palette* palette_ = nullptr;
  Surface* back_ = nullptr;   // Front: the back buffer, one reference held
  Surface* front_ = nullptr;  // Back: its front buffer, no reference
  DDSURFACEDESC2 description_{};
  bool described_ = false;
  int keyedCopies_ = 0;  // keyed copies from it since its memory last changed, up to 2
  std::unique_ptr<KeptRuns> runs_;
};

}  // namespace zarn::ddraw
