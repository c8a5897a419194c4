/*
 * Keeps an array of owned image elements and forwards drawing, size and hit questions to the one
 * at a given index. Lookups go through Entry, which turns a bad index into null, so a bad index
 * and an empty slot behave alike. Each element owns clones of its bitmap and mask, and its class
 * decides whether a stored alpha is multiplied into the drawing. Replace checks nothing and takes
 * ownership of the element, so its callers must make sure the index is in range.
 */
#include "gui/graphics/images/ImageCatalog.h"

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/BitmapOperations.h"
#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::Graphics {

CImageElement::CImageElement(const ISharedBitmap& image, const ISharedBitmap* mask)
    : m_image(image.Clone()), m_mask(mask ? mask->Clone() : nullptr) {}

CImageElement::~CImageElement() {
  delete m_mask;
  delete m_image;
}

void CImageElement::DrawFrom(IDrawSurface& surface, const Rectangle& source, const XYCoordinates& destination,
                             double opacity) {
  // Transform, source and clip all change the surface's state, hence the save and restore around
  // them. The clip follows the translation, so its rectangle starts at 0, 0 yet lands on
  // destination; without it the paint would not be limited to the size of source.
  surface.SaveState();
  surface.GetTransform().Translate(destination.x, destination.y);
  surface.GetSource().SetBitmap(*m_image, source.origin.x, source.origin.y, kExtendNone, kFilterBilinear);
  ClipToArea(surface, {{0, 0}, source.size});
  surface.PaintWithAlpha(opacity);
  surface.RestoreState();
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                   const Core::C2DPoint& destination, double opacity) {
  DrawBitmapPart(GetImage(), surface, source, destination, opacity);
}

void CNormalImageElement::DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) {
  DrawBitmap(GetImage(), surface, destination, opacity);
}

void CAlphaImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                  const Core::C2DPoint& destination, double opacity) {
  // The element's alpha and the caller's opacity merge into one rounded byte: alpha 200 at opacity
  // 0.5 gives int(100.5) = 100.
  DrawBitmapPartWithAlpha(GetImage(), surface, source, destination, AlphaByte(opacity));
}

void CAlphaImageElement::DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) {
  DrawBitmapWithAlpha(GetImage(), surface, destination, AlphaByte(opacity));
}

CImageCatalog::CImageCatalog(int count) : m_entries(count < 0 ? 0 : count) {
  // Null marks an empty slot. The destructor deletes every slot, so none may hold an indeterminate
  // pointer.
  for (auto& entry : m_entries) entry = nullptr;
}

CImageCatalog::~CImageCatalog() {
  for (auto* entry : m_entries) delete entry;
}

CImageElement* CImageCatalog::Entry(int index) const {
  return index >= 0 && index < m_entries.GetCount() ? m_entries[index] : nullptr;
}

void CImageCatalog::Replace(int index, CImageElement* element) {
  delete m_entries[index];
  m_entries[index] = element;
}

void CImageCatalog::SetImage(int index, const ISharedBitmap& bitmap, const ISharedBitmap* mask) {
  // The new element is built, and its clones taken, before Replace deletes the old one, so bitmap
  // and mask are still alive here even if they belong to the entry being replaced.
  if (index >= 0 && index < GetCount()) Replace(index, new CNormalImageElement(bitmap, mask));
}

void CImageCatalog::SetAlphaImage(int index, const ISharedBitmap& bitmap, const ISharedBitmap* mask,
                                  std::uint8_t alpha) {
  if (index >= 0 && index < GetCount()) Replace(index, new CAlphaImageElement(bitmap, mask, alpha));
}

void CImageCatalog::GetImageSize(Core::C2DSize& size, int index) const {
  const CImageElement* entry = Entry(index);
  size = entry ? entry->GetImage().GetSize() : Core::C2DSize{};
}

ISharedBitmap* CImageCatalog::GetImage(int index) const {
  const CImageElement* entry = Entry(index);
  // The entry keeps ownership, so the pointer must not be used after that entry is replaced or
  // removed.
  return entry ? &entry->GetImage() : nullptr;
}

bool CImageCatalog::HasAlpha(int index) const {
  const CImageElement* entry = Entry(index);
  // An empty slot paints nothing, so it counts as see-through.
  return !entry || entry->HasAlpha();
}

void CImageCatalog::DrawFrom(int index, IDrawSurface& surface, const Rectangle& source,
                             const XYCoordinates& destination, double opacity) {
  if (CImageElement* entry = Entry(index)) entry->DrawFrom(surface, source, destination, opacity);
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination, double opacity) {
  if (CImageElement* entry = Entry(index)) entry->DrawPart(surface, source, destination, opacity);
}

bool CImageCatalog::IsSameImage(int a, int b) const {
  const CImageElement* first = Entry(a);
  const CImageElement* second = Entry(b);
  // Handles are compared, not pixels. An empty entry matches nothing, not even itself.
  return first && second && first->GetImage().GetHandle() == second->GetImage().GetHandle();
}

bool CImageCatalog::HitTest(int index, const Core::C2DPoint& point, float threshold,
                            const Core::C2DPoint& origin) const {
  const CImageElement* entry = Entry(index);
  if (!entry) return false;
  const Core::C2DPoint local{point.x - origin.x, point.y - origin.y};
  ISharedBitmap* mask = entry->GetMask();
  // A mask, when present, sets the hit area by its own size, even if the image's size differs. The
  // bounds check below also keeps the pixel read inside the mask.
  const Core::C2DSize size = mask ? mask->GetSize() : entry->GetImage().GetSize();
  if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height) return false;
  if (!mask) return true;
  const CRGBColor c = GetPixelColor(*mask, local);
  // Green weighs double and the shift divides by 4: red 200, green 100, blue 0 give 400 >> 2 =
  // 100, about 0.39 of full scale, which hits at threshold 0.2. The comparison is strict, so a
  // black mask pixel misses even at threshold 0.
  const int grey = (c.red + 2 * c.green + c.blue) >> 2;
  return threshold < float(grey) * (1.0f / 255.0f);
}

void CDynamicImageCatalog::SetCount(int count) {
  if (count < 0) count = 0;
  const int old = GetCount();
  // Shrinking from 5 to 3 deletes entries 3 and 4 while their slots still exist; after the resize
  // their pointers would be out of reach.
  for (int i = count; i < old; ++i) Replace(i, nullptr);
  m_entries.Resize(count, true);
  // Growing from 3 to 5 sets slots 3 and 4 to null, which Entry and the destructor rely on.
  for (int i = old; i < count; ++i) m_entries[i] = nullptr;
}

}  // namespace Wexel::Graphics
