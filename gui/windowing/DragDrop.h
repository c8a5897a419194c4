// Drag and drop without the platform: a source offers data by type name, a target
// answers each step of a drag over it with the operation it would perform, and the
// data travels through a clipboard written by providers and read by receivers.
// Type names are plain text; the platform layer maps them to its own formats.
#pragma once

#include "core/Geometry2D.h"
#include "core/ValueIterator.h"
#include "gui/windowing/Events.h"

namespace Wexel::Graphics {
class I2DGraphics;
}  // namespace Wexel::Graphics

namespace Wexel::System {
class IClipboard;
}  // namespace Wexel::System

namespace Wexel::GUI {

// Bits: a set of allowed operations combines them.
enum DragDropOperation : int { kDragDropNone = 0, kDragDropCopy = 1, kDragDropMove = 2, kDragDropLink = 4 };

class IClipboardDataProvider {
 public:
  // A new iterator over the type names it writes; the caller deletes it.
  virtual Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const = 0;
  // Writes the data of that type into the clipboard.
  virtual bool SaveDataForType(System::IClipboard& clipboard, const char* type) const = 0;
  virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver {
 public:
  virtual Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const = 0;
  // The clipboard holds something it can take.
  virtual bool CanLoadData(System::IClipboard& clipboard) = 0;
  virtual bool LoadData(System::IClipboard& clipboard) = 0;
  virtual ~IClipboardDataReceiver() = default;
};

// Points are in the client coordinates of the widget the source is registered with.
class IDragDropSource : public virtual IClipboardDataProvider {
 public:
  // Whether a drag may start at the point.
  virtual bool HitTest(const Core::C2DPoint& point) = 0;
  // Shown under the pointer during the drag; null for none.
  virtual Graphics::I2DGraphics* GetDragImage() = 0;
  // The image's top-left corner, in the coordinates of the mouse events.
  virtual Core::C2DPoint GetDragImageOrigin() = 0;
  virtual bool HasDataType(const char* type) = 0;
  // The allowed operations; 0 cancels the drag.
  virtual int BeginDrag(const IMouseEvent& event) = 0;
  // The operation the pointer offers now; true when the source has set the cursor itself.
  virtual bool GiveFeedback(DragDropOperation operation) = 0;
  // 0 when the drag was cancelled or refused.
  virtual void EndDrag(DragDropOperation operation) = 0;
};

// Each step answers with the operation the target would perform (0: none).
class IDragDropTarget {
 public:
  virtual bool HitTest(const Core::C2DPoint& point) = 0;
  // The type names it takes; a new iterator the caller deletes.
  virtual Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const = 0;
  virtual DragDropOperation DragEnter(System::IClipboard& clipboard, const IMouseEvent& event,
                                      int allowed) = 0;
  virtual DragDropOperation DragOver(System::IClipboard& clipboard, const IMouseEvent& event,
                                     int allowed) = 0;
  // The drag left the target, or ended elsewhere.
  virtual void DragLeave() = 0;
  // Asked right before the drop.
  virtual DragDropOperation CanDrop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) = 0;
  // Returns what was done.
  virtual DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) = 0;
  virtual ~IDragDropTarget() = default;
};

}  // namespace Wexel::GUI
