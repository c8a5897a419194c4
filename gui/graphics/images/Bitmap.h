// Bitmaps: holders of one shared native bitmap, and the read-only images of them.
#pragma once

#include <cairo.h>

#include "core/Geometry2D.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/NativeObjects.h"
#include "gui/graphics/surface/SharedHandle.h"

namespace Wexel::Graphics {

class IDrawSurface;
class ISharedImage;

class IBitmap {
 public:
  virtual NativeBitmap* GetHandle() const = 0;
  // Width and height; (0, 0) without a bitmap.
  virtual Core::C2DSize GetSize() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  // The top row's memory; null without pixel memory.
  virtual const void* GetBits() const = 0;
  virtual void* GetBits() = 0;
  // A new drawing surface over the pixels, owned by the caller; null when none can be made.
  virtual IDrawSurface* CreateDrawSurface() const = 0;
  virtual void Clear() = 0;
  virtual ISharedImage* CreateImage() const = 0;
  virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
  virtual ~IBitmap() = default;
};

class ISharedBitmap : public virtual IBitmap {
 public:
  // A new holder of the same record, owned by the caller.
  virtual ISharedBitmap* Clone() const = 0;
  virtual int GetShareCount() const = 0;
};

class CBitmap : public virtual IBitmap {
 public:
  // A new record owning the handle (null allowed).
  explicit CBitmap(NativeBitmap* handle = nullptr);
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;
  ~CBitmap() override;

  NativeBitmap* GetHandle() const override;
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;
  const void* GetBits() const override;
  void* GetBits() override;
  IDrawSurface* CreateDrawSurface() const override;
  void Clear() override;
  ISharedImage* CreateImage() const override;
  IRGBPixelAccess* CreatePixelAccess() const override;

  // A new record owning handle replaces this bitmap's; other holders keep the old one.
  virtual void SetHandle(NativeBitmap* handle);

 protected:
  explicit CBitmap(CSharedHandle* joined);
  CSharedHandle* m_record;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap {
 public:
  explicit CSharedBitmap(NativeBitmap* handle = nullptr) : CBitmap(handle) {}
  // Joins an existing record.
  explicit CSharedBitmap(CSharedHandle* record) : CBitmap(record) {}
  ISharedBitmap* Clone() const override;
  int GetShareCount() const override;
};

class CDIBBitmap : public CSharedBitmap {
 public:
  // A blank top-down bitmap; empty when width or height is 0 or less.
  CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel);
  // The depth asked for, also when empty.
  int GetBitsPerPixel() const override;
  void SetHandle(NativeBitmap* handle) override;
  // A new blank bitmap of the same depth when the size differs; empty for a width or
  // height of 0 or less. Old pixels are not copied.
  void SetSize(const Core::C2DSize& size);

 private:
  int m_depth;
};

// A bitmap view of a cairo image surface (one reference held).
class CCairoBitmap : public virtual IBitmap {
 public:
  explicit CCairoBitmap(cairo_surface_t* surface);
  CCairoBitmap(const CCairoBitmap&) = delete;
  CCairoBitmap& operator=(const CCairoBitmap&) = delete;
  ~CCairoBitmap() override;

  cairo_surface_t* GetSurface() const noexcept { return m_surface; }
  NativeBitmap* GetHandle() const override { return nullptr; }
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;
  const void* GetBits() const override;
  void* GetBits() override;
  IDrawSurface* CreateDrawSurface() const override;
  void Clear() override;
  ISharedImage* CreateImage() const override { return nullptr; }
  IRGBPixelAccess* CreatePixelAccess() const override;

 private:
  cairo_surface_t* m_surface;
};

class CBitmapAdapter : public CBitmap {
 public:
  explicit CBitmapAdapter(NativeBitmap* handle = nullptr) : CBitmap(handle) {}
  // Takes the handle out: the caller owns it and the record keeps null.
  virtual NativeBitmap* Detach();
  // The handle outlives the record.
  void DisownHandle() noexcept { m_record->owns = false; }
};

class IImage {
 public:
  virtual NativeBitmap* GetHandle() const = 0;
  virtual NativeBitmap* GetHandle() = 0;
  virtual Core::C2DSize GetSize() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage {
 public:
  virtual ISharedImage* Clone() const = 0;
  virtual int GetShareCount() const = 0;
};

class CImage : public virtual IImage {
 public:
  explicit CImage(NativeBitmap* handle = nullptr);
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;
  ~CImage() override;
  NativeBitmap* GetHandle() const override;
  NativeBitmap* GetHandle() override;
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;

 protected:
  explicit CImage(CSharedHandle* joined);
  CSharedHandle* m_record;
};

class CSharedImage : public CImage, public virtual ISharedImage {
 public:
  explicit CSharedImage(NativeBitmap* handle = nullptr) : CImage(handle) {}
  explicit CSharedImage(CSharedHandle* record) : CImage(record) {}
  ISharedImage* Clone() const override;
  int GetShareCount() const override;
};

// The row bytes that Clear sets to zero for a depth (0 for depths it leaves alone).
int ClearRowBytes(int width, int depth);

}  // namespace Wexel::Graphics
